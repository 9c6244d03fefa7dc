/*
 * Shows a story dialog page by page, with its talker, text, voice and buttons. DialogScreen
 * decides where to go and closes through end(); its DialogPage holds what is seen and heard. On
 * each step on_calculate() calls the page's update(), which runs the opening and the fades and may
 * call on_next() itself. A page change has two stages: go_to_page() sets the target and starts the
 * fade out, then show_page_reached() fills the page once the old text is invisible. Until the
 * opening animation has finished, m_ready is false and talker, text, voice and buttons wait.
 */
#include "game/flow/story/dialog_screen.h"

#include "data_access/config.h"
#include "engine/app.h"
#include "engine/a3d/animation_render.h"
#include "engine/gui/button.h"
#include "engine/gui/image_spot.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/table_layout.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "engine/gui/text_spot_prop.h"
#include "engine/properties/property_holders.h"
#include "engine/properties/property_registry.h"
#include "engine/properties/property_tree.h"
#include "engine/sound.h"
#include "framework/app_base.h"
#include "framework/graphics.h"
#include "game/flow/story/animation_a3d_screen.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/gui/story_dialogs.h"
#include "game/lib/value_parse.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"
#include "imaging/images/image.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvo::game::flow {

using shell::BasicScreen;
using shell::DialogScreenData;
using shell::ScreenDataPtr;
using shell::ScreenMaker;
using shell::ScreenPtr;
using shell::screen_data_animation;
using shell::screen_data_dialog;
using shell::with_player_name;

namespace {

const std::string root = "menu/quest_dialog";
const std::string opening_animation_path = std::string("data/Gui/Screens/Dialog/") + "/output_borders/animation.a3d";
const std::string talkers_folder = "data/Gui/talkers/";
const std::string talker_names_key = "menu/dialogs/talkers/";
const std::string quests_font = "root/quests/font";
// Stands for "not started" in the page's countdown: infinity stays infinity however much is
// subtracted, so the countdown runs only after update() has seen a voice end.
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float opaque = 255.0f;
constexpr float shortest_voice_seconds = 0.01f;

engine::ConfigValueReadOnly<std::string> cfg_default_voice("debug/@dialog_voice_file_path_default", "");
engine::ConfigValueReadOnly<bool> cfg_no_placeholder_voices("debug/@dialog_voices_not_create_empty_wav", false);
engine::ConfigValueReadOnly<bool> cfg_debug_out("debug/@debug_out", false);
// The dialog's id over the screen, for finding which dialog of the story plays.
engine::ConfigValueReadOnly<bool> cfg_draw_dialog_name("debug/@draw_dialog_name", false);
engine::ConfigValueReadOnly<std::string> cfg_dialog_name_pos("debug/@dialog_name_pos", "0;20");

// Loaded and playing are tracked apart, because a sound can be held without an instance when it is
// too short or did not start.
const std::uint32_t no_voice_instance = static_cast<std::uint32_t>(engine::incorrect_sound_instance_id());
constexpr int no_voice_sound = -1;

// Seconds of the application loop's own clock, the one its steps advance (and a test
// drives), so that the skip window counts what the player saw.
float app_time()
{
    const fw::AppBase* app = fw::AppBase::instance();
    return app ? float(double(app->now_ms()) / 1000.0) : 0.0f;
}

// A layout value that the language's property file does not give starts as the skin's,
// so that the spot and the property the layout editor shows agree.
void seed_property(korvo::properties::PropertyHolder& holder, const std::string& name, const std::string& text)
{
    korvo::properties::Properties* group = holder.properties();
    korvo::properties::Property* property = group ? group->property(name) : nullptr;
    // Only a property still at its default takes the skin's text, so a value changed by the
    // language's file wins over the skin. A missing group or property is passed over.
    if (property && property->has_default() && property->value() == property->default_value())
        property->set_value(text);
}

// A text bound to its language key under the skin node, laid out by that node, with the
// dialogs' font; what it shows names the logged-in player where the text says %name%.
std::shared_ptr<engine::TextSpotProp> make_text_spot(engine::Control& parent, const std::string& skin_path)
{
    // The skin's layout is read before the binding exists: the skin answers from the
    // language's properties first, where the binding makes its group.
    const engine::Skin* skin = engine::skin();
    std::vector<std::pair<std::string, std::string>> place, style;
    if (skin) {
        if (skin->value_exist(skin_path, "position")) {
            const auto at = skin->position(skin_path);
            place.emplace_back("position", korvo::properties::pair_to_string(at.x, at.y));
        }
        if (skin->value_exist(skin_path, "dimensions")) {
            const auto size = skin->dimensions(skin_path);
            place.emplace_back("dimensions", korvo::properties::pair_to_string(size.x, size.y));
        }
        if (skin->value_exist(skin_path, "color"))
            style.emplace_back("color", korvo::properties::color_to_string(skin->color(skin_path)));
    }
    auto bound = std::make_shared<engine::TextSpotProp>(&parent, skin_path, std::string(),
                                                        engine::lang_property_manager_id,
                                                        engine::lang_property_manager_id);
    bound->set_shown_text([](std::wstring text) { return with_player_name(std::move(text)); });
    for (const auto& [name, text] : place)
        seed_property(bound->spot_holder(), name, text);
    for (const auto& [name, text] : style)
        seed_property(bound->style_holder(), name, text);
    if (skin)
        if (auto font = skin->font_no_throw(quests_font))
            bound->spot()->set_font(font);
    return bound;
}

fw::Color with_alpha(fw::Color colour, float alpha)
{
    colour.m_alpha = static_cast<std::int32_t>(alpha);
    return colour;
}

gui::ImagesCache& images(DialogScreenData& data) { return data.images_cache(); }

} // namespace

std::string quest_dialog_skin_path() { return root; }

// Changes only what the node gives: with a position but no dimensions the spot moves and keeps its
// size.
void place_from_skin(const engine::Skin& skin, const std::string& skin_path, engine::TextSpot& spot)
{
    if (skin.value_exist(skin_path, "position"))
        spot.set_position(skin.position(skin_path));
    if (skin.value_exist(skin_path, "dimensions"))
        spot.set_dimensions(skin.dimensions(skin_path));
}

// ---- DialogScreen ----

DialogScreen::DialogScreen(std::shared_ptr<DialogScreenData> data)
    : BasicScreen(root), m_data(std::move(data)), m_dialog_id(m_data ? m_data->dialog_id() : std::string())
{
    m_sub_quest = m_data ? m_data->dialog() : nullptr;
    if (!m_sub_quest)
        soft_check_failed("data.dialog");
    else
        m_dialog = m_sub_quest->dialog();
    // Without a sub-quest the key is empty and the group is plain "dialog_"; the screen still
    // stands until on_calculate() ends it.
    m_dialog_key = m_sub_quest ? core::quests::dialog_key(*m_sub_quest) : std::string();
    set_resource_group("dialog_" + m_dialog_key);
}

DialogScreen::~DialogScreen()
{
    if (m_page)
        m_page->stop_voice();
}

void DialogScreen::on_activated()
{
    default_info_channel.entry() << "DialogScreen::on_activated(), dialog_id = \"" << m_dialog_id << "\"\n";
    BasicScreen::on_activated();
}

void DialogScreen::on_deactivated()
{
    BasicScreen::on_deactivated();
    if (m_page) {
        // stop_voice() also forgets the instance, so update() does not take the interruption for a
        // finished voice and start the countdown to the next page.
        m_page->stop_voice();
        m_page->m_talk_state = DialogPage::talk_idle;
    }
}

void DialogScreen::on_calculate()
{
    BasicScreen::on_calculate();
    // A dialog that is not there has nothing to show: it ends at once, so whoever
    // opened it goes on.
    if (!m_dialog || m_dialog->pages() == 0) {
        // Waits until the screen is on top, and tests m_ended because further steps may come
        // before the close is applied.
        if (!m_ended && is_top())
            end(false);
        return;
    }
    if (m_page) {
        const engine::App* app = engine::app();
        m_page->update(app ? float(app->step_ms()) / 1000.0f : 0.0f);
    }
}

// Loads each talker's still picture and idle animation before the first page and holds them in
// maps by name, so a talker with several phrases takes one entry. A talker may have just one of
// the two, so a file that gives nothing is passed over here; load_talker() reports a talker with
// neither. Talk animations and the backgrounds of later pages are loaded when their page is
// filled.
void DialogScreen::hold_talker_media()
{
    gui::ImagesCache& cache = images(*m_data);
    for (const auto& [phrase, question] : m_dialog->elements()) {
        if (!phrase || phrase->talker.empty())
            continue;
        const std::string path = talkers_folder + phrase->talker;
        if (auto image = cache.load_image(path, lib::no_check))
            m_talker_images[phrase->talker] = image;
        if (auto animation = cache.load_a3d(path + ".a3d", lib::no_check))
            m_talker_animations[phrase->talker] = animation;
    }
    if (const core::quests::QuestDialogPhrase* first = m_dialog->phrase(0))
        if (!first->background.empty())
            if (auto background = cache.load_image(first->background, lib::no_check))
                m_backgrounds.push_back(background);
}

void DialogScreen::on_resources_ready()
{
    BasicScreen::on_resources_ready();
    if (!m_data || !m_dialog || m_dialog->pages() == 0)
        return;
    m_data->load();
    // Must be set before the page is made: the page's constructor reads it and decides by it
    // whether the page is ready at once.
    m_opening_animation = images(*m_data).load_a3d(opening_animation_path, lib::no_check);
    hold_talker_media();
    m_current_text_key = m_dialog_key;
    m_page = std::make_shared<DialogPage>(*this, *m_dialog, 0, m_data->flag() != 0);
    std::string key = m_dialog_key;
    m_dialog->fill(*m_page, 0, key);
    m_page->update_buttons();
    m_page->m_page_shown_time = app_time();
    // Remembered before the first draw, which may put a page's own picture in its place.
    m_default_background = control().background_image();
}

void DialogScreen::on_select()
{
    BasicScreen::on_select();
    if (m_page && !m_ended)
        m_page->on_click();
}

void DialogScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    BasicScreen::on_screen_control_draw(graphics);
    if (m_page) {
        // Set on each draw because pages differ: one without a picture must bring the screen's own
        // background back instead of keeping the previous page's.
        control().set_background_image(m_page->background() ? m_page->background() : m_default_background);
        m_page->draw(graphics);
    }
    if (cfg_draw_dialog_name.get()) {
        const auto [x, y] = lib::vector2i_from_string(cfg_dialog_name_pos.get(), false);
        gui::draw_debug_text(graphics, std::wstring(m_dialog_id.begin(), m_dialog_id.end()), x, y);
    }
}

// Counts from the moment the page was filled, not from the click that asked for it, so the fade
// out does not use up the new page's skip window.
float DialogScreen::seconds_on_page() const { return m_page ? app_time() - m_page->page_shown_time() : infinity; }

// Reached from the button, from on_click() and from the page's own countdown. Within the window
// the dialog ends as skipped; later it moves one page on. On the last page it then does nothing,
// since leaving is on_ok()'s part.
void DialogScreen::on_next()
{
    if (!m_page || m_ended)
        return;
    if (seconds_on_page() < skip_window_seconds) {
        end(true);
        return;
    }
    if (m_page->current_index() + 1 < m_dialog->pages())
        m_page->go_to_page(m_page->current_index() + 1);
}

void DialogScreen::on_prev()
{
    if (m_page && !m_ended && m_page->current_index() > 0)
        m_page->go_to_page(m_page->current_index() - 1);
}

void DialogScreen::on_ok()
{
    if (!m_page) {
        soft_check_failed("m_dialog_page");
        end(false);
        return;
    }
    // Pressed within the window, the button still closes the dialog but reports it as skipped.
    end(seconds_on_page() < skip_window_seconds);
}

void DialogScreen::on_skip()
{
    if (!m_page) {
        soft_check_failed("m_dialog_page");
        end(true);
        return;
    }
    const bool on_last_page = m_page->current_index() + 1 == m_dialog->pages();
    // Counts as not skipped only when the last page has stood for the whole window. In a dialog of
    // three pages, a press on the second is a skip however long it was read.
    end(!(on_last_page && seconds_on_page() >= skip_window_seconds));
}

void DialogScreen::end(bool skipped)
{
    // A second click before the close has been applied must not report twice.
    if (m_ended)
        return;
    m_ended = true;
    if (m_page)
        m_page->stop_voice();
    // The notify comes last, with the voice silent and the close already asked for, so that
    // whatever it starts does not meet a dialog still talking.
    close();
    if (m_data && m_data->complete_notify())
        m_data->complete_notify()(skipped);
}

// ---- DialogPage ----

DialogScreen::DialogPage::DialogPage(DialogScreen& screen, const core::quests::QuestDialog& dialog,
                                     std::size_t first_index, bool borders_closed)
    : m_screen(screen), m_dialog(dialog), m_page_shown_time(infinity), m_cur_page(first_index),
      m_talker_image(std::make_shared<engine::ImageSpot>()), m_voice_instance(no_voice_instance),
      m_auto_change_countdown(infinity)
{
    engine::Control* parent = &screen.control();
    m_next = std::make_shared<engine::ImagePushButton>(parent, root + "/next", engine::lang_property_manager_id);
    m_prev = std::make_shared<engine::ImagePushButton>(parent, root + "/prev", engine::lang_property_manager_id);
    m_skip = std::make_shared<engine::ImageTextPushButton>(parent, root + "/skip_dialog");
    m_ok = std::make_shared<engine::ImageTextPushButton>(parent, root + "/ok");
    m_next->set_on_click([this] { m_screen.on_next(); });
    m_prev->set_on_click([this] { m_screen.on_prev(); });
    m_skip->set_on_click([this] { m_screen.on_skip(); });
    m_ok->set_on_click([this] { m_screen.on_ok(); });
    m_talker_name = make_text_spot(*parent, root + "/talker_name");
    m_phrase_text = make_text_spot(*parent, root + "/text");
    if (const engine::Skin* skin = engine::skin()) {
        if (skin->text_exist("menu/buttons/ok"))
            m_ok->set_caption(skin->text("menu/buttons/ok"));
        m_page_changing_time = skin->float_value(root, "page_changing_time", m_page_changing_time);
        m_auto_change_time = skin->float_value(root, "page_auto_change_after_voice_finish_time", m_auto_change_time);
    }
    if (screen.m_opening_animation) {
        m_opening_render = std::make_shared<engine::a3d::AnimationRender>();
        m_opening_render->set_animation(screen.m_opening_animation);
        // With the flag set the opening stands at its end from the start, but update() must still
        // see it finished before m_ready rises and the voice begins.
        if (borders_closed)
            m_opening_render->set_time(m_opening_render->play_time());
    }
    // Without an opening animation nothing would raise m_ready later, so the page is ready from
    // the start.
    m_ready = !m_opening_render;
    m_borders_closed = borders_closed;
}

DialogScreen::DialogPage::~DialogPage() { stop_voice(); }

engine::TextSpot& DialogScreen::DialogPage::talker_name() const { return *m_talker_name->spot(); }
engine::TextSpot& DialogScreen::DialogPage::phrase_text() const { return *m_phrase_text->spot(); }

bool DialogScreen::DialogPage::has_idle_render() const { return m_idle_render && m_idle_render->has_animation(); }
bool DialogScreen::DialogPage::has_talk_render() const { return m_talk_render && m_talk_render->has_animation(); }

void DialogScreen::DialogPage::load_talker(const std::string& talker)
{
    gui::ImagesCache& cache = images(*m_screen.m_data);
    const std::string path = talkers_folder + talker;
    // Both are dropped first, so that a talker without animations does not keep the previous
    // talker's.
    m_idle_render.reset();
    m_talk_render.reset();
    if (auto idle = cache.load_a3d(path + ".a3d", lib::no_check)) {
        m_idle_render = std::make_shared<engine::a3d::AnimationRender>();
        m_idle_render->set_animation(idle);
    }
    if (auto talk = cache.load_a3d(path + "_talk.a3d", lib::no_check)) {
        m_talk_render = std::make_shared<engine::a3d::AnimationRender>();
        m_talk_render->set_animation(talk);
    }
    // An animated talker draws no still picture.
    m_talker_image->set_image(m_idle_render ? nullptr : cache.load_image(path, lib::no_check));
    if (m_talker_image->image()) {
        m_talker_image->set_dimensions(m_talker_image->image_dimensions());
        if (const engine::Skin* skin = engine::skin())
            m_talker_image->set_position(skin->position(root + "/talker"));
    } else if (!m_idle_render) {
        soft_check_failed("Нет ни картинки ни a3d для talker = ", talker);
    }
}

// Expects m_cur_page to be this phrase's page already: start_voice() looks the voice up by that
// index, not from the argument.
void DialogScreen::DialogPage::fill_phrase(const core::quests::QuestDialogPhrase& phrase, const std::string& text_key)
{
    m_screen.m_current_text_key = text_key;
    m_current_talker = phrase.talker;
    m_talk_state = talk_idle;
    load_talker(phrase.talker);
    const engine::Skin* skin = engine::skin();
    const std::string name_key = talker_names_key + phrase.talker;
    // A talker without a name in the language texts shows none (and gets no empty entry).
    if (skin && skin->text_exist(name_key)) {
        m_talker_name->set_text_path(name_key);
    } else {
        m_talker_name->set_text_path(std::string());
        m_talker_name->set_text(std::wstring());
    }
    // The current alpha is put in here because apply_alphas() leaves the name alone when the
    // talker stays the same.
    if (skin && skin->value_exist(root + "/talker_name", "color"))
        talker_name().set_color(with_alpha(skin->color(root + "/talker_name"), m_talker_alpha));
    engine::TextSpot& text = phrase_text();
    if (skin) {
        if (auto font = skin->font_no_throw(quests_font))
            text.set_font(font);
        if (skin->value_exist(root + "/text", "color"))
            text.set_color(skin->color(root + "/text"));
        std::string offset;
        if (skin->try_string(root + "/text", "paragraph_offset", offset)) {
            const auto [x, y] = lib::vector2i_from_string(offset, true);
            text.set_indent({x, y});
        }
    }
    // The model's text, then the key: the language text under the key shows when there
    // is one, else the model's text becomes it.
    m_phrase_text->set_text(phrase.text);
    m_phrase_text->set_text_path(text_key);
    m_background = phrase.background.empty()
                       ? nullptr
                       : images(*m_screen.m_data).load_image(phrase.background, lib::check_existance);
    // The text's colour may just have been reset to the skin's, alpha included; this puts the
    // fade's value back before the next draw.
    apply_alphas();
    // The old voice must go before a new one starts: start_voice() overwrites the ids, and the old
    // sound could then be neither stopped nor released. While the borders are still opening no
    // voice starts here; update() starts it when they are done.
    stop_voice();
    if (m_ready)
        start_voice();
}

// Differs from a phrase in taking the talker's picture from the skin and the text's place from a
// table. It starts no voice, and binds the text to the key that the screen holds at that moment.
void DialogScreen::DialogPage::fill_question(const core::quests::QuestDialogQuestion& question)
{
    const engine::Skin* skin = engine::skin();
    m_talker_image->set_image(skin ? skin->image_no_throw("root/quests/talkers/" + question.phrase.talker) : nullptr);
    if (!m_talker_image->image())
        soft_check_failed("m_talker_image_drawer.image()");
    else {
        // The image can only have come from the skin, so skin is not null on this branch.
        m_talker_image->set_dimensions(m_talker_image->image_dimensions());
        m_talker_image->set_position(skin->position(root + "/talker"));
    }
    engine::TextSpot& text = phrase_text();
    if (skin) {
        if (auto font = skin->font_no_throw(quests_font))
            text.set_font(font);
        if (skin->value_exist(root + "/text", "color"))
            text.set_color(skin->color(root + "/text"));
    }
    m_phrase_text->set_text(question.phrase.text);
    m_phrase_text->set_text_path(m_screen.m_current_text_key);
    // The question stands where the skin file's talk table puts its text cell.
    engine::TableLayout table(engine::skin_file(), root + "/talk_table");
    table.bind_spot(&text, "text");
    table.layout();
    apply_alphas();
}

void DialogScreen::DialogPage::start_voice()
{
    const core::quests::QuestDialogPhrase* phrase =
        m_cur_page < m_dialog.pages() ? m_dialog.phrase(m_cur_page) : nullptr;
    if (!phrase) {
        soft_check_failed("m_cur_page < m_dialog.pages() && m_dialog.phrase(m_cur_page)");
        return;
    }
    // The phrase's own file wins; the configured default stands in for a phrase that names none,
    // and with both empty no sound is loaded.
    const std::string path = phrase->voice_file_path.empty() ? cfg_default_voice.get() : phrase->voice_file_path;
    if (!path.empty()) {
        m_voice_sound = gui::load_sound(path, !cfg_no_placeholder_voices.get(), lib::no_check);
        if (m_voice_sound == no_voice_sound)
            soft_check_failed("Не загрузилась озвучка, file_path = ", path);
        else if (engine::sound_length(m_voice_sound) >= shortest_voice_seconds) {
            // A sound of 0.005 seconds is under the limit of 0.01 and does not get here: it stays
            // loaded without an instance, so update() has no ending from which to start the
            // countdown.
            m_voice_instance = engine::play_sound(m_voice_sound, false);
            if (m_voice_instance == no_voice_instance)
                soft_check_failed("voice_sound_instance_id != incorrect_sound_instance_id()");
        }
    }
    // A phrase without a voice still talks: the talker's lips move while it is read.
    m_talk_state = talk_talking;
}

// May be called again and again: the ids are reset, so a second call returns at once. A sound that
// was loaded but never played is still released, and a playing one is stopped before its release.
void DialogScreen::DialogPage::stop_voice()
{
    if (m_voice_sound == no_voice_sound)
        return;
    if (m_voice_instance != no_voice_instance)
        engine::stop_sound(m_voice_instance);
    engine::release_sound(m_voice_sound);
    m_voice_sound = no_voice_sound;
    m_voice_instance = no_voice_instance;
}

// Of three pages, the middle one shows next, prev and skip, all enabled; the last also shows ok
// and disables next. A single page shows just ok. Before m_ready all four are hidden. on_click()
// and the countdown read this state through pressable(), so it must be renewed whenever m_ready or
// the filled page changes.
void DialogScreen::DialogPage::update_buttons()
{
    const std::size_t pages = m_dialog.pages();
    const bool several = m_ready && pages > 1;
    m_next->set_visible(several);
    m_prev->set_visible(several);
    m_skip->set_visible(several);
    // Adding 1 to the index, rather than taking 1 from the unsigned count, keeps a count of 0 from
    // wrapping round.
    m_ok->set_visible(m_ready && m_cur_page + 1 == pages);
    m_prev->set_enabled(m_cur_page > 0);
    m_next->set_enabled(m_cur_page + 1 < pages);
}

// Only sets the target; the old content stays on screen until it has faded. Called again during a
// fade, it changes the target and the fade goes on from its present alpha.
void DialogScreen::DialogPage::go_to_page(std::size_t index)
{
    m_auto_change_countdown = infinity;
    m_cur_page = index;
    m_page_state = page_leaving;
    const core::quests::QuestDialogPhrase* target = index < m_dialog.pages() ? m_dialog.phrase(index) : nullptr;
    // Compared with m_current_talker, the one still shown, so that a talker who goes on speaking
    // stays visible while only the text fades.
    if (target)
        m_talker_changes = target->talker != m_current_talker;
    else
        soft_check_failed("phrase_dst");
}

// Runs when the text's alpha has reached 0, so the new content is swapped in unseen.
// m_talker_changes keeps its value, because a new talker must now fade in as the old one faded
// out.
void DialogScreen::DialogPage::show_page_reached()
{
    m_page_state = page_showing;
    std::string key = m_screen.m_dialog_key;
    m_screen.m_current_text_key = key;
    m_dialog.fill(*this, m_cur_page, key);
    update_buttons();
    m_page_shown_time = app_time();
    m_screen.m_current_text_key = key;
}

void DialogScreen::DialogPage::update(float seconds)
{
    // Happens once for a voice, as stop_voice() clears the instance. The countdown gives the
    // player m_auto_change_time seconds before the page turns by itself.
    if (m_voice_instance != no_voice_instance && !engine::is_sound_playing(m_voice_instance)) {
        stop_voice();
        m_auto_change_countdown = m_auto_change_time;
        m_talk_state = talk_idle;
    }
    if (m_opening_render) {
        m_opening_render->update(seconds);
        // The buttons and the voice, held back until now, come in the same step. The test of
        // m_ready keeps this to one time, although the finished animation goes on being updated
        // and drawn.
        if (m_opening_render->is_finished() && !m_ready) {
            m_ready = true;
            update_buttons();
            start_voice();
        }
    }
    if (m_ready) {
        // A talker without a talk animation goes on with the idle one while speaking. The
        // reference may name a null pointer, as for a talker with only a still picture, hence the
        // test below.
        auto& render = m_talk_state == talk_talking && has_talk_render() ? m_talk_render : m_idle_render;
        if (render)
            render->update(seconds);
    }
    // A full fade takes m_page_changing_time in each direction: with 0.5 and a step of 0.1 seconds
    // alpha moves by 51, so five steps cover 255. A time of 0 or less makes the change in one
    // step.
    const float step = m_page_changing_time > 0 ? seconds * opaque / m_page_changing_time : opaque;
    if (m_page_state == page_showing) {
        m_text_alpha = std::min(opaque, m_text_alpha + step);
        m_talker_alpha = std::min(opaque, m_talker_alpha + step);
        m_auto_change_countdown -= seconds;
        // On the last page next is disabled, so the dialog does not turn or close by itself and
        // waits for the player.
        if (m_auto_change_countdown <= 0 && pressable(*m_next)) {
            m_auto_change_countdown = infinity;
            m_screen.on_next();
        }
    } else {
        m_text_alpha = std::max(0.0f, m_text_alpha - step);
        if (m_talker_changes)
            m_talker_alpha = std::max(0.0f, m_talker_alpha - step);
        // A talker who stays is not waited for, since that alpha does not fall.
        if (m_text_alpha <= 0 && (!m_talker_changes || m_talker_alpha <= 0))
            show_page_reached();
    }
    apply_alphas();
}

bool DialogScreen::DialogPage::pressable(const engine::BasicButton& button)
{
    return button.is_visible() && button.is_enabled();
}

// A click during the opening only jumps to its end, and update() makes the page ready on a later
// step. After that a click stands for next while there is a further page, and for ok on the last.
void DialogScreen::DialogPage::on_click()
{
    if (m_opening_render && !m_opening_render->is_finished()) {
        m_opening_render->set_time(m_opening_render->play_time());
        return;
    }
    if (pressable(*m_next)) {
        m_screen.on_next();
        return;
    }
    if (!pressable(*m_ok)) {
        soft_check_failed("m_ok.visible() && m_ok.enabled() && m_ok.open_notify()");
        return;
    }
    m_screen.on_ok();
}

// Picture, both animations and name share one alpha, so that a talker fades as a whole; 127.5 is
// applied as 127. When the talker stays, none of them is touched and only the text changes.
void DialogScreen::DialogPage::apply_alphas()
{
    if (m_talker_changes) {
        const float alpha = std::floor(m_talker_alpha);
        m_talker_image->set_color(with_alpha(m_talker_image->color(), alpha));
        for (auto* render : {m_idle_render.get(), m_talk_render.get()})
            if (render)
                render->set_color(with_alpha(render->color(), alpha));
        talker_name().set_color(with_alpha(talker_name().color(), alpha));
    }
    phrase_text().set_color(with_alpha(phrase_text().color(), m_text_alpha));
}

// The order is the depth: the talker lies under the opening animation, the name and text above it.
// Until m_ready the opening is drawn without them.
void DialogScreen::DialogPage::draw(fw::Graphics& graphics)
{
    if (m_ready) {
        if (m_talk_state == talk_talking && has_talk_render()) {
            m_talk_render->render(graphics);
        } else {
            // After load_talker() at most one of these two has something to draw, because an idle
            // animation sets the picture to null.
            m_talker_image->draw(graphics);
            if (has_idle_render())
                m_idle_render->render(graphics);
        }
    }
    if (m_opening_render)
        m_opening_render->render(graphics);
    if (m_ready) {
        talker_name().draw(graphics);
        phrase_text().draw(graphics);
    }
    if (cfg_debug_out.get())
        draw_debug(graphics);
}

void DialogScreen::DialogPage::draw_debug(fw::Graphics& graphics) const
{
    if (m_ready)
        if (const engine::Skin* skin = engine::skin()) {
            const auto at = skin->position(root + "/text");
            const auto size = skin->dimensions(root + "/text");
            gui::ColorKept kept(graphics);
            graphics.SetColorizeImages(false);
            graphics.SetColor(fw::Color(255, 0, 0, 255));
            graphics.DrawRect(at.x, at.y, size.x, size.y);
        }
    gui::draw_debug_text(graphics, m_borders_closed ? L"output_borders_closed = 1" : L"output_borders_closed = 0", 0, 50);
}

// ---- made by the screen factory ----

ScreenMaker dialog_screen_maker()
{
    // Data of another kind, or null, casts to null, and the maker returns no screen rather than
    // one without a dialog.
    return [](const ScreenDataPtr& data) -> ScreenPtr {
        auto dialog = std::dynamic_pointer_cast<DialogScreenData>(data);
        if (!soft_check(dialog != nullptr, "dialog_data"))
            return nullptr;
        return std::make_shared<DialogScreen>(dialog);
    };
}

void register_story_screens()
{
    // The comma operator runs both registrations and then yields true. The initialiser of a local
    // static runs once, so further calls register nothing again.
    static const bool registered = (register_screen_maker(screen_data_dialog, dialog_screen_maker()),
                                    register_screen_maker(screen_data_animation, animation_a3d_screen_maker()), true);
    (void)registered;
}

} // namespace korvo::game::flow
