/*
 * Puts one picture with a text over it on the screen and turns the first accepted click into
 * sub-quest actions, a close and one report. The constructor builds the page and hands it to the
 * quest dialog, which passes phrase data back through the page's callback, so the content is fixed
 * before the screen is activated. Activation stamps a start time, and the end compares the time
 * elapsed since then with a skip window to choose the notify. Button and stray clicks meet in the
 * same ending, guarded by one flag.
 */
#include "game/flow/story/scenario_action_screen.h"

#include "data_access/config.h"
#include "engine/gui/button.h"
#include "game/flow/story/dialog_screen.h"
#include "engine/gui/image_spot.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_spot.h"
#include "engine/properties/property_registry.h"
#include "framework/app_base.h"
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "game/lib/value_parse.h"
#include "game/shell/screen_factory.h"
#include "imaging/images/image.h"
#include "k/log.h"

#include <exception>
#include <limits>
#include <stdexcept>

namespace korvo::game::flow {

using shell::BasicScreen;
using shell::draw_screens_loader_info;

namespace {

const std::string root = ScenarioActionScreen::node;

engine::ConfigValueReadOnly<bool> cfg_debug_out("debug/@debug_out", false);

// Seconds as a float, divided in double first. With no application instance it is 0 at each call,
// so the elapsed time is 0 too and an end falls inside the skip window if one is set.
float app_time()
{
    const fw::AppBase* app = fw::AppBase::instance();
    return app ? float(double(app->now_ms()) / 1000.0) : 0.0f;
}

} // namespace

// Owned by the screen and holding a plain reference back to it, so it must not outlive the screen.
class ScenarioActionScreen::DialogPage : public core::quests::QuestDialogEvents {
public:
    DialogPage(ScenarioActionScreen& screen, std::string picture_path)
        : m_picture_path(std::move(picture_path)), m_screen(screen), m_picture(std::make_shared<engine::ImageSpot>()),
          m_text(std::make_shared<engine::TextSpot>())
    {
        engine::Control* parent = &screen.control();
        // Without a skin the text keeps its default place and font; the button is still created.
        if (const engine::Skin* skin = engine::skin()) {
            place_from_skin(*skin, root + "/text", *m_text);
            if (auto font = skin->font_no_throw("root/quests/font"))
                m_text->set_font(font);
        }
        m_next = std::make_shared<engine::ImagePushButton>(parent, root + "/next", engine::lang_property_manager_id);
        m_next->set_on_click([this] { m_screen.finish(); });
    }

    void fill_phrase(const core::quests::QuestDialogPhrase& phrase, const std::string& text_key) override
    {
        std::shared_ptr<fw::Image> image;
        try {
            image = m_images.load_image(m_picture_path, lib::no_check);
        } catch (const std::exception&) {
            throw std::runtime_error("Can not load image: " + m_picture_path);
        }
        m_picture->set_image(image);
        // Sized after the image is set, since the rectangle takes the image's own dimensions: it
        // is drawn from the top left corner, unscaled.
        m_picture->set_rect({0, 0}, m_picture->image_dimensions());
        const engine::Skin* skin = engine::skin();
        if (skin) {
            if (skin->value_exist(root + "/text", "color"))
                m_text->set_color(skin->color(root + "/text"));
            std::string offset;
            if (skin->try_string(root + "/text", "paragraph_offset", offset)) {
                const auto [x, y] = lib::vector2i_from_string(offset, true);
                m_text->set_indent({x, y});
            }
        }
        // The model holds the language file's text already.
        m_text->set_text(phrase.text);
        // Replaces the dialog key that the constructor stored as a starting value.
        m_screen.m_current_text_key = text_key;
    }

    // Picture first, so that the text lies over it.
    void draw(fw::Graphics& graphics)
    {
        m_picture->draw(graphics);
        m_text->draw(graphics);
    }

    std::string m_picture_path;
    ScenarioActionScreen& m_screen;
    std::shared_ptr<engine::ImageSpot> m_picture;
    std::shared_ptr<engine::TextSpot> m_text;
    std::shared_ptr<engine::ImagePushButton> m_next;
    gui::ImagesCache m_images;
};

// The infinities are the "not yet" values. A window of minus infinity is never greater than an
// elapsed time, so the complete notify is chosen until a skip notify is set. Once the window is
// 0.5, an end before activation has an elapsed time of minus infinity and counts as skipped.
ScenarioActionScreen::ScenarioActionScreen(core::quests::SubQuest* sub_quest, std::string picture_path,
                                           core::quests::QuestsEvents& events)
    : BasicScreen(root), m_events(events), m_sub_quest(sub_quest),
      m_activation_time(std::numeric_limits<float>::infinity()), m_skip_window(-std::numeric_limits<float>::infinity())
{
    m_dialog_key = m_sub_quest ? core::quests::dialog_key(*m_sub_quest) : std::string();
    m_page = std::make_shared<DialogPage>(*this, std::move(picture_path));
    // Must precede the fill, which may store the phrase's key here; set afterwards, it would
    // overwrite that key.
    m_current_text_key = m_dialog_key;
    if (const core::quests::QuestDialog* dialog = m_sub_quest ? m_sub_quest->dialog() : nullptr) {
        // A copy, so that nothing done to the key during the fill reaches the member.
        std::string key = m_dialog_key;
        try {
            dialog->fill(*m_page, 0, key);
        } catch (const std::exception& e) {
            // The text still shows; the picture is missing.
            default_error_channel.entry() << e.what() << std::endl;
        }
    } else {
        soft_check_failed("dialog");
    }
}

ScenarioActionScreen::~ScenarioActionScreen() = default;

void ScenarioActionScreen::set_skip_notify(std::function<void()> notify)
{
    m_skip_notify = std::move(notify);
    m_skip_window = skip_window_seconds;
}

void ScenarioActionScreen::on_activated()
{
    BasicScreen::on_activated();
    // Each activation restarts the skip window.
    m_activation_time = app_time();
}

void ScenarioActionScreen::on_select()
{
    BasicScreen::on_select();
    finish();
}

void ScenarioActionScreen::finish()
{
    // The close is applied at the next step: a second click before it ends nothing.
    if (m_finished)
        return;
    // Set before the actions and the notify run, so that a call back into this method from either
    // returns at once.
    m_finished = true;
    if (m_sub_quest)
        m_sub_quest->run_actions(m_events);
    close();
    // True when exactly one of the two notifies is set; both or neither pass.
    if (!m_skip_notify != !m_complete_notify)
        soft_check_failed("!(!m_skip_notify ^ !m_complete_notify)");
    // Activated at 12.0 with a window of 0.5, an end at 12.3 gives 0.3 and picks the skip notify;
    // at 12.6 it gives 0.6 and picks the complete one. The chosen one may be empty, and then
    // nothing is called.
    const auto& notify = app_time() - m_activation_time < m_skip_window ? m_skip_notify : m_complete_notify;
    if (notify)
        notify();
}

void ScenarioActionScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    BasicScreen::on_screen_control_draw(graphics);
    m_page->draw(graphics);
    if (cfg_debug_out.get())
        draw_screens_loader_info(graphics);
}

// These accessors need the page's full definition, which the header only declares. The references
// stay valid while the page holds the objects.
engine::ImageSpot& ScenarioActionScreen::picture() const { return *m_page->m_picture; }
engine::TextSpot& ScenarioActionScreen::text() const { return *m_page->m_text; }
engine::ImagePushButton& ScenarioActionScreen::next() const { return *m_page->m_next; }

} // namespace korvo::game::flow
