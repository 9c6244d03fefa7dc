// The game's screen bases and the shell's least screens.
#include "game_screens.h"

#include "game_app.h"
#include "session_controller.h"

#include "engine/a3d/animation_render.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/screen_effect.h"
#include "engine/gui/skin.h"
#include "engine/gui/engine_screen_system.h"
#include "game/gui/cursor_manager.h"
#include "game/shell/game_screen_system.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "engine/gui/text_spot_prop.h"
#include "engine/properties/property_registry.h"
#include "framework/app_base.h"
#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "k/log.h"
#include "engine/app.h"
#include "resources/group_resource_manager.h"

#include <exception>

namespace korvo::game::shell {

namespace {

// Builds the game's dialogs and plain screens out of skin nodes. A dialog reads its wording from
// its own node and its fonts, colours and places from the shared node its "type" names, and text
// set by code before the resources arrive is kept over the skin's. Screens ask for their playlist
// on activation, but the request goes out with the next draw. Button clicks come back by index,
// closing the dialog before the notify runs where the button asks for that. Skin lookups and
// resource loading tolerate a missing skin or a failed group, leaving the screen plainer instead
// of ending it.
constexpr const char* dialogs_node = "menu/dialogs/";
korvo::LogChannel log_screens("Pelvorn.Screens", korvo::log_kind_error);
korvo::LogChannel log_screens_info("Pelvorn.Screens", korvo::log_kind_info);

std::string skin_string(const engine::Skin* skin, const std::string& node, const char* attr)
{
    return skin ? skin->string(node, attr, "") : std::string();
}

// Without an application the step counts as 10 ms, that is 0.01 seconds.
float step_seconds()
{
    const engine::App* application = engine::app();
    return float(application ? application->step_ms() : 10) / 1000.0f;
}

int logical_width()
{
    const fw::AppBase* base = fw::AppBase::instance();
    return base ? base->logical_width() : 1024;
}

int logical_height()
{
    const fw::AppBase* base = fw::AppBase::instance();
    return base ? base->logical_height() : 768;
}

} // namespace

// A node whose "type" is "small" gives "menu/dialogs/small". No type, or no skin, gives an empty
// path, which the callers take as "no shared node".
std::string screen_type_skin_path(const std::string& path)
{
    const std::string type = skin_string(engine::skin(), path, "type");
    return type.empty() ? std::string() : dialogs_node + type;
}

// The shared type node when there is one, else the dialog's own node, so the base always gets a
// usable path for a non-empty one.
std::string modal_screen_skin_path(const std::string& path)
{
    const std::string type_path = screen_type_skin_path(path);
    return type_path.empty() ? path : type_path;
}

// ---- BasicScreen ----

namespace {
// The static lives inside the function, so it is built at first use and can be set from any other
// file's static initialisation.
PushEffectFactory& push_effect_factory()
{
    static PushEffectFactory factory;
    return factory;
}
} // namespace

// Only screens constructed afterwards see the new factory, because each asks for its effect in its
// constructor.
void set_push_effect_factory(PushEffectFactory factory) { push_effect_factory() = std::move(factory); }

BasicScreen::BasicScreen(const std::string& skin_path) : engine::BasicScreen(skin_path)
{
    // The factory gets the screen while only its BasicScreen part is built. It may keep the
    // pointer, but overrides of derived classes are not in force yet.
    if (const PushEffectFactory& factory = push_effect_factory())
        m_show_effect = factory(this, skin_path);
    const engine::Skin* common = engine::common_skin();
    m_playlist = skin_string(common, skin_path, "playlist");
    m_playlist_random =
        common && common->value_exist(skin_path, "playlist_random") && common->boolean(skin_path, "playlist_random", false);
    m_play_pending = !m_playlist.empty();
}

BasicScreen::~BasicScreen() = default;

// The screen keeps ownership; the returned pointer is null when no factory was set and is valid
// only as long as the screen.
engine::ScreenEffect* BasicScreen::create_show_effect() { return m_show_effect.get(); }

void BasicScreen::set_playlist(const std::string& path, bool play_now)
{
    // The same name returns early even with play_now, so this call cannot restart or re-request
    // the present playlist.
    if (path == m_playlist)
        return;
    m_playlist = path;
    // With play_now false the name is only stored; the next activation makes it pending.
    m_play_pending = play_now;
    if (play_now)
        play_pending_playlist();
}

std::shared_ptr<engine::GrmLoadingScreen> BasicScreen::create_loading_screen()
{
    return std::make_shared<LoadingScreen>();
}

// Activation makes the playlist pending again, so a screen that comes back to the top brings its
// own music back. A screen without a playlist requests nothing and leaves the music of the screen
// before it playing.
void BasicScreen::on_activated()
{
    korvo::default_info_channel.entry() << "BasicScreen::on_activated(), skin_path = \"" << screen_skin_path() << "\""
                                        << std::endl;
    engine::BasicScreen::on_activated();
    if (!m_playlist.empty())
        m_play_pending = true;
}

void BasicScreen::on_deactivated()
{
    korvo::default_info_channel.entry() << "BasicScreen::on_deactivated(), skin_path = \"" << screen_skin_path()
                                        << "\"" << std::endl;
    engine::BasicScreen::on_deactivated();
}

void BasicScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    engine::BasicScreen::on_screen_control_draw(graphics);
    if (m_play_pending)
        play_pending_playlist();
}

// The flag drops first, so one activation makes one request and not one per frame. An empty name
// can arrive here through set_playlist("", true), and play_music then stops the music.
void BasicScreen::play_pending_playlist()
{
    m_play_pending = false;
    if (GameApp* app = game_app())
        app->play_music(m_playlist, m_playlist_random);
}

// ---- ModalScreenWithText ----

ModalScreenWithText::ModalScreenWithText(const std::string& skin_path)
    : BasicModalScreen(modal_screen_skin_path(skin_path)), m_screen_skin_path(skin_path),
      m_screen_type_skin_path(screen_type_skin_path(skin_path))
{
    // The destructor builds the same group name from m_screen_skin_path; both have to change
    // together, or the group stays loaded.
    set_resource_group("modal_screen_with_text_" + skin_path);
}

ModalScreenWithText::~ModalScreenWithText()
{
    // What the screen loaded for its node goes with it.
    if (!m_screen_skin_path.empty())
        if (const engine::Skin* skin = engine::skin())
            skin->release_resources(m_screen_skin_path);
    if (resources::GroupResourceManager* groups = engine::grm())
        groups->unload_group("modal_screen_with_text_" + m_screen_skin_path);
}

// Makes whichever spots are missing and keeps those that exist, so every method that touches the
// texts can call it first, before or after the resources are ready.
void ModalScreenWithText::make_spots()
{
    if (!m_text) {
        engine::Control* root = nullptr;
        try {
            // control() may throw while the screen has no root yet; the text property then gets a
            // null parent.
            root = &control();
        } catch (const std::exception&) {
        }
        if (engine::lang_property_manager()) {
            m_text_prop = std::make_unique<engine::TextSpotProp>(root, m_screen_skin_path + "/text", std::string(),
                                                                 engine::lang_property_manager_id,
                                                                 engine::lang_property_manager_id);
            // Shares the property's own spot, so what is set on m_text and what the property sets
            // land on the same object.
            m_text = m_text_prop->spot();
        } else {
            m_text = std::make_shared<engine::TextSpot>();
        }
    }
    if (!m_title)
        m_title = std::make_shared<engine::TextSpot>();
}

// Falls back to the logical screen width when the root is absent or still has no width, for
// example 1024 without an application.
int ModalScreenWithText::layout_width() const
{
    int width = 0;
    try {
        width = control().dimensions().x;
    } catch (const std::exception&) {
    }
    return width > 0 ? width : logical_width();
}

void ModalScreenWithText::on_resources_ready()
{
    BasicModalScreen::on_resources_ready();
    make_spots();
    // A title given before the resources were ready (the texts of another node, as the
    // mini-game host gives its complete screen) stays over the node's own.
    const std::wstring given_title = m_title ? m_title->text() : std::wstring();
    // The fresh spot drops the old title's settings; its text was saved above and is put back
    // after load_texts, which would otherwise overwrite it with the node's title.
    m_title = std::make_shared<engine::TextSpot>();
    const engine::Skin* skin = engine::skin();
    if (skin && !m_screen_skin_path.empty()) {
        // Most dialogs have no group of their own in the resource list.
        try {
            skin->load_resources(m_screen_skin_path);
        } catch (const std::exception& e) {
            log_screens_info.entry() << "no resources of " << m_screen_skin_path << ": " << e.what() << std::endl;
        }
    }
    if (skin && !m_screen_type_skin_path.empty()) {
        m_title->set_font(skin->font_by_node(m_screen_type_skin_path + "/title/font"));
        m_text->set_font(skin->font_by_node(m_screen_type_skin_path + "/text/font"));
        m_title->set_color(skin->color(m_screen_type_skin_path + "/title"));
        m_text->set_color(skin->color(m_screen_type_skin_path + "/text"));
        m_text->set_position(skin->position(m_screen_type_skin_path + "/text"));
        m_text->set_dimensions(skin->dimensions(m_screen_type_skin_path + "/text"));
        // Comes after the fonts are set, since placing the title measures its text with the font.
        load_texts(m_screen_skin_path);
    }
    if (!given_title.empty()) {
        m_title->set_text(given_title);
        // Placed again because the height measured in load_texts belonged to the node's title, not
        // to this one.
        place_title();
    }
    const std::string background = skin_string(skin, m_screen_skin_path, "background");
    if (skin && !background.empty()) {
        m_background = skin->get_image(background);
        if (m_background) {
            control().set_background_image(m_background);
            // The title was laid out with the earlier width; on_calculate gives it the new one at
            // the next step.
            control().set_dimensions({m_background->GetWidth(), m_background->GetHeight()});
        }
    }
}

// An empty text leaves the present body as it is, so this call cannot clear it.
void ModalScreenWithText::set_text(const std::wstring& text)
{
    make_spots();
    place_title();
    if (!text.empty())
        m_text->set_text(text);
}

void ModalScreenWithText::set_title(const std::wstring& title)
{
    make_spots();
    m_title->set_text(title);
    place_title();
}

// The title is always replaced, but the body only while it is empty: a text given earlier through
// set_text wins over the node's "text".
void ModalScreenWithText::load_texts(const std::string& path)
{
    make_spots();
    if (const engine::Skin* skin = engine::skin()) {
        m_title->set_text(skin->text(path + "/@title"));
        if (skin->text_exist(path + "/@text") && m_text->text().empty())
            m_text->set_text(skin->text(path + "/@text"));
    }
    place_title();
}

// Lays the title out from x = 0 over the whole layout width, at the y of the type node's title or
// at 0 without one. It has to run after each change of the title's text, since the height depends
// on it.
void ModalScreenWithText::place_title()
{
    soft_check(!m_screen_skin_path.empty(), "!m_screen_skin_path.empty()");
    soft_check(!m_screen_type_skin_path.empty(), "!m_screen_type_skin_path.empty()");
    make_spots();
    const engine::Skin* skin = engine::skin();
    const int y = skin && !m_screen_type_skin_path.empty() ? skin->position(m_screen_type_skin_path + "/title").y : 0;
    m_title->set_position({0, y});
    m_text->set_line_alignment(1);
    const int width = layout_width();
    // The width goes in first, with height 0, so that text_extent below measures the text against
    // this width; the second call then sets the measured height.
    m_title->set_dimensions({width, 0});
    m_title->set_line_alignment(1);
    m_title->set_dimensions({width, m_title->text_extent().y});
}

std::wstring ModalScreenWithText::title_text() const { return m_title ? m_title->text() : std::wstring(); }
std::wstring ModalScreenWithText::body_text() const { return m_text ? m_text->text() : std::wstring(); }

void ModalScreenWithText::on_calculate()
{
    BasicModalScreen::on_calculate();
    try {
        engine::ScreenControl& root = control();
        // A dialog covered by another screen is not drawn until it is on top again.
        if (root.is_visible() != is_top())
            root.set_visible(is_top());
    } catch (const std::exception&) {
    }
    // Follows a root whose width changed after the title was placed; the height stays as
    // place_title measured it.
    if (m_title)
        m_title->set_dimensions({layout_width(), m_title->dimensions().y});
}

void ModalScreenWithText::on_screen_control_draw(fw::Graphics& graphics)
{
    // The base draws first, so the title and the body lie over what it paints.
    BasicModalScreen::on_screen_control_draw(graphics);
    if (m_title)
        m_title->draw(graphics);
    if (m_text)
        m_text->draw(graphics);
}

// ---- ScreenWithTextAndButtons ----

ScreenWithTextAndButtons::ScreenWithTextAndButtons(const std::string& skin_path)
    : ModalScreenWithText(skin_path), m_buttons_skin_path(skin_path)
{
}

// The buttons are children of the root control, which the base releases last.
ScreenWithTextAndButtons::~ScreenWithTextAndButtons() { m_buttons.clear(); }

void ScreenWithTextAndButtons::add_button(const std::string& name, std::function<void()> notify,
                                          bool close_on_click)
{
    const std::size_t index = m_buttons.size();
    auto button = std::make_shared<engine::ImageTextPushButton>(&control(), m_buttons_skin_path + "/" + name);
    // The click carries the index, not a pointer to the entry, because a later add_button can move
    // the vector's elements. Entries are only appended until the destructor clears them, so an
    // index keeps its button.
    button->set_on_click([this, index] { on_button_click(index); });
    m_buttons.push_back({std::move(button), std::move(notify), close_on_click});
}

void ScreenWithTextAndButtons::on_button_click(std::size_t index)
{
    if (index >= m_buttons.size())
        return;
    // Copied: the notify may add buttons or end the dialog.
    const std::function<void()> notify = m_buttons[index].notify;
    // The close request goes out before the notify, so anything the notify asks of the screen
    // system follows it.
    if (m_buttons[index].close_on_click) {
        const auto* system = screen_system();
        soft_check(is_top() && system && system->changes_empty(), "is_top() && !system().has_pending_actions()");
        close();
    }
    if (notify)
        notify();
}

// Null for an index past the last button; the dialog keeps ownership.
engine::ImageTextPushButton* ScreenWithTextAndButtons::button(std::size_t index) const
{
    return index < m_buttons.size() ? m_buttons[index].button.get() : nullptr;
}

// ---- ConfirmCloseGameScreen ----

ConfirmCloseGameScreen::ConfirmCloseGameScreen() : ScreenWithTextAndButtons(node)
{
    // The answer closes the dialog itself, so the buttons do not.
    const auto on_ok = [this] { confirm(); };
    const auto on_cancel = [this] { cancel(); };
    add_button("ok", on_ok, false);
    add_button("cancel", on_cancel, false);
}

// Only the first answer counts. After confirm() a quick second click or a cancel() finds
// m_answered set and neither closes again nor runs the other function.
void ConfirmCloseGameScreen::answer(const std::function<void()>& notify)
{
    if (m_answered)
        return;
    m_answered = true;
    close();
    if (notify)
        notify();
}

void ConfirmCloseGameScreen::on_activated()
{
    ScreenWithTextAndButtons::on_activated();
    // The question needs a pointer even over a level or a mini-game that hid it; the
    // pointer is hidden again when the question goes.
    if (ScreenSystem* screens = dynamic_cast<ScreenSystem*>(screen_system()); screens && !screens->cursor_manager().is_visible()) {
        screens->cursor_manager().show();
        // Set only when this dialog showed the pointer, so one that was visible before stays
        // visible afterwards.
        m_cursor_shown = true;
    }
}

void ConfirmCloseGameScreen::on_deactivated()
{
    ScreenWithTextAndButtons::on_deactivated();
    if (m_cursor_shown) {
        // Cleared at each deactivation, so a dialog that is covered and comes back checks the
        // pointer afresh.
        m_cursor_shown = false;
        if (ScreenSystem* screens = dynamic_cast<ScreenSystem*>(screen_system()))
            screens->cursor_manager().hide();
    }
}

// Either function may be empty; the dialog then just closes.
void ConfirmCloseGameScreen::confirm() { answer(m_notify); }
void ConfirmCloseGameScreen::cancel() { answer(m_cancel); }

std::shared_ptr<ConfirmCloseGameScreen> create_confirm_close_game_screen()
{
    return std::make_shared<ConfirmCloseGameScreen>();
}

// ---- ScreenWithImage ----

ScreenWithImage::ScreenWithImage(std::shared_ptr<fw::Image> image, std::function<void()> on_click)
    : BasicScreen(std::string()), m_image(std::move(image)), m_on_click(std::move(on_click))
{
}

void ScreenWithImage::on_screen_control_draw(fw::Graphics& graphics)
{
    // The image is drawn after the base, at its own size from the top left corner; a null image
    // leaves the plain screen.
    BasicScreen::on_screen_control_draw(graphics);
    if (m_image)
        graphics.DrawImage(m_image.get(), 0.0f, 0.0f);
}

void ScreenWithImage::on_select()
{
    if (m_on_click)
        m_on_click();
}

std::shared_ptr<ScreenWithImage> make_screen_with_image(std::shared_ptr<fw::Image> image,
                                                        std::function<void()> on_click)
{
    return std::make_shared<ScreenWithImage>(std::move(image), std::move(on_click));
}

// Returns null without a skin, so callers test the title before drawing it. Font, colour, place
// and text all come from the one node and its "font" child.
std::shared_ptr<engine::TextSpot> make_skin_title(const std::string& node_path)
{
    const engine::Skin* skin = engine::skin();
    if (!skin)
        return nullptr;
    auto title = std::make_shared<engine::TextSpot>();
    title->set_font(skin->font_by_node(node_path + "/font"));
    title->set_color(skin->color(node_path));
    title->set_position(skin->position(node_path));
    title->set_dimensions(skin->dimensions(node_path));
    title->set_horizontal_alignment(1);
    title->set_text(skin->text(node_path));
    return title;
}

// ---- MainMenuScreen ----

MainMenuScreen::MainMenuScreen() : BasicScreen(node) {}
MainMenuScreen::~MainMenuScreen() = default;

void MainMenuScreen::on_resources_ready()
{
    BasicScreen::on_resources_ready();
    const engine::Skin* skin = engine::skin();
    if (!skin)
        return;
    const std::string background = skin->string(node, "background", "");
    if (!background.empty() && (m_background = skin->get_image(background)))
        control().set_background_image(m_background);
    // Set even when there is no background image, so the menu still covers the whole logical
    // screen.
    control().set_dimensions({logical_width(), logical_height()});
    m_title = make_skin_title(std::string(node) + "/title");
}

// Runs at every activation, so prepare_main_menu has to bear being called again when the player
// returns to the menu.
void MainMenuScreen::on_activated()
{
    BasicScreen::on_activated();
    if (GameApp* app = game_app())
        app->prepare_main_menu();
}

void MainMenuScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    BasicScreen::on_screen_control_draw(graphics);
    if (m_title)
        m_title->draw(graphics);
}

// Escape takes the same path as a close request for the window, so the same rules decide whether
// the question appears. The result is not used here.
void MainMenuScreen::on_escape()
{
    if (GameApp* app = game_app())
        app->on_close_request();
}

// ---- LoadingScreen ----

LoadingScreen::LoadingScreen()
{
    // Without a skin or the animation m_render stays null; the loading itself goes on, and the
    // screen draws nothing.
    if (const engine::Skin* skin = engine::skin()) {
        if (auto animation = skin->get_a3d_animation(animation_path)) {
            m_render = std::make_shared<engine::a3d::AnimationRender>();
            m_render->set_animation(std::move(animation));
        }
    }
}

LoadingScreen::~LoadingScreen() = default;

float LoadingScreen::animation_time() const { return m_render ? m_render->time() : 0.0f; }

void LoadingScreen::on_calculate()
{
    if (m_render) {
        // However long the groups take, the animation goes round.
        m_render->update(step_seconds());
        // The check follows the update, so a finished animation is back at 0 before the next draw.
        // The part of the step that ran past the end is dropped.
        if (m_render->is_finished())
            m_render->set_time(0.0f);
    }
    engine::GrmLoadingScreen::on_calculate();
}

// A group that fails is logged and the caller gets an empty Preload instead of the exception, so
// one bad group does not break the change of screens.
engine::GrmLoadingScreen::Preload LoadingScreen::start_loading(const std::set<std::string>& groups)
{
    try {
        return engine::GrmLoadingScreen::start_loading(groups);
    } catch (const std::exception& e) {
        log_screens.entry() << "the resource groups of a screen cannot be loaded: " << e.what() << std::endl;
        return {};
    }
}

// The base's drawing is not called, so the animation is all that this method puts on the screen.
void LoadingScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    if (m_render)
        m_render->render(graphics);
}

// Loads within the call and returns nothing: a failure is only logged, so the caller cannot tell
// it from success and must cope with absent images.
void load_resource_group_now(const engine::Skin* skin, const std::string& group)
{
    if (!skin)
        return;
    try {
        skin->load_resources(group);
    } catch (const std::exception& e) {
        log_screens.entry() << "the resource group " << group << ": " << e.what() << std::endl;
    }
}

} // namespace korvo::game::shell
