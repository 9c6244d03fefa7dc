#include "game/menu/options_screen.h"

#include "engine/gui/check_button.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/slidebar.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "engine/sound.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "game/menu/credits_screen.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"

namespace korvo::game::menu {

using shell::BasicModalScreen;
using shell::ScreenRequest;
using shell::ScreenSystem;
using shell::load_resource_group_now;
using shell::make_skin_title;
using shell::register_named_screen;
using shell::screen_options;
using shell::screen_system;

namespace {

std::string at_node(const char* child) { return std::string(OptionsScreen::node) + child; }

} // namespace

OptionsScreen::OptionsScreen(ScreenSystem* screens) : BasicModalScreen(node), m_screens(screens), m_options(screens)
{
    set_resource_group(resource_group_name);
}

OptionsScreen::~OptionsScreen() = default;

bool OptionsScreen::application_windowed() const { return !m_screens || m_screens->is_windowed(); }

void OptionsScreen::on_resources_ready()
{
    // The panel and the controls' images are listed in the resource list's group of that
    // name: loaded before the base starts the root control, which takes its panel then.
    load_resource_group_now(engine::skin(), resource_group_name);
    BasicModalScreen::on_resources_ready();
    m_title = make_skin_title(at_node("/title"));
    m_music = std::make_unique<engine::Slidebar>(control().widget(), at_node("/music"));
    m_sound = std::make_unique<engine::Slidebar>(control().widget(), at_node("/sound"));
    m_ok = std::make_unique<engine::ImageTextPushButton>(&control(), at_node("/ok"));
    m_credits = std::make_unique<engine::ImageTextPushButton>(&control(), at_node("/credits"));
    m_full_screen = std::make_unique<engine::ImageCheckButton>(&control(), at_node("/full-screen"));
    m_custom_cursors = std::make_unique<engine::ImageCheckButton>(&control(), at_node("/custom-cursors"));

    // The record follows the real mode before anything is shown.
    m_options.set_full_screen(!application_windowed());

    m_ok->set_on_click([this] { on_escape(); });
    m_credits->set_on_click([this] { open_credits(); });
    m_full_screen->set_on_change([this](bool on) { on_full_screen_changed(on); });
    m_custom_cursors->set_on_change([this](bool on) { on_custom_cursors_changed(on); });
    m_music->set_on_change([this](double percent) { on_music_volume_changed(static_cast<int>(percent)); });
    m_sound->set_on_change(
        [this](double percent) { on_sound_volume_changed(static_cast<int>(percent), m_sound->is_dragging()); });

    // A check button set to another state tells its handler, so opening the screen
    // writes the options once; a slider set here tells nobody.
    m_full_screen->set_checked(!application_windowed());
    m_custom_cursors->set_checked(m_screens ? m_screens->custom_cursors_enabled() : m_options.custom_cursors());
    m_music->set_percent(m_options.music_volume());
    m_sound->set_percent(m_options.sound_volume());
}

void OptionsScreen::on_calculate()
{
    BasicModalScreen::on_calculate();
    // A mode switched elsewhere (the framework's own switch) is followed, and written.
    if (m_full_screen && m_full_screen->is_checked() == application_windowed())
        m_full_screen->set_checked(!application_windowed());
}

void OptionsScreen::on_escape()
{
    if (m_closing)
        return;
    m_closing = true;
    start_hide(true);
}

void OptionsScreen::on_full_screen_changed(bool on)
{
    m_options.set_full_screen(on);
    m_options.apply_and_save();
}

void OptionsScreen::on_custom_cursors_changed(bool on)
{
    m_options.set_custom_cursors(on);
    m_options.apply_and_save();
}

void OptionsScreen::on_music_volume_changed(int percent)
{
    m_options.set_music_volume(percent);
    m_options.apply_and_save();
}

void OptionsScreen::on_sound_volume_changed(int percent, bool dragging)
{
    m_options.set_sound_volume(percent);
    m_options.apply_and_save();
    // The slider tells every step of a drag and once more on release: the sample plays
    // once per release or click on the track.
    if (dragging)
        return;
    if (const engine::Skin* skin = engine::skin()) {
        const std::string sample = skin->string(at_node("/measuring-sound"), "path", "");
        if (!sample.empty())
            engine::play_sound_file(sample, false, false);
    }
}

void OptionsScreen::open_credits()
{
    // Not modal: the credits cover the whole screen, and closing them comes back here.
    if (is_top() && !m_closing)
        push_screen(std::make_shared<CreditsScreen>());
}

void OptionsScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    BasicModalScreen::on_screen_control_draw(graphics);
    if (m_title)
        m_title->draw(graphics);
    draw_titles(graphics);
}

void OptionsScreen::draw_titles(fw::Graphics& graphics) const
{
    const engine::Skin* skin = engine::skin();
    if (!skin || !m_full_screen || !m_custom_cursors)
        return;
    // Volume titles: each at its baseline point, in its colour.
    graphics.SetFont(skin->font_by_node(at_node("/volumes_titles/font")));
    for (const char* volume : {"/sound", "/music"}) {
        const std::string title = at_node(volume) + "/title";
        graphics.SetColor(skin->color(title));
        const math::Point2<int> at = skin->position(title);
        graphics.DrawString(skin->text(at_node(volume)), at.x, at.y);
    }
    // Check-box titles: beside their boxes, a font's height below each box's top.
    const std::string checks = at_node("/check_boxes_titles");
    const std::shared_ptr<fw::Font> font = skin->font_by_node(checks + "/font");
    graphics.SetFont(font);
    graphics.SetColor(skin->color(checks));
    const int x = skin->int_value(checks, "x", 0);
    const int height = font ? font->height() : 0;
    graphics.DrawString(skin->text(at_node("/full-screen")), x, m_full_screen->position().y + height);
    graphics.DrawString(skin->text(at_node("/custom_cursors")), x, m_custom_cursors->position().y + height);
}

void install_options_screen()
{
    register_named_screen(screen_options,
                          [](const ScreenRequest&) { return std::make_shared<OptionsScreen>(screen_system()); });
}

} // namespace korvo::game::menu
