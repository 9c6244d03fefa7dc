/*
 * Runs the main menu, from its widgets to the questions that lead into a campaign, and registers
 * the game's screens with the shell. on_resources_ready builds the widgets from the skin,
 * on_calculate and on_screen_control_draw advance and draw them, and uninit takes them down; many
 * may be null, so users test them. Play passes the mode question, game_start and the continue
 * question before a campaign screen opens. The paths that enter a game set m_leaving, which makes
 * on_hidden release the menu. The session is looked up anew for each action and is not kept in the
 * menu.
 */
#include "game/menu/menu_screens.h"
#include "game/menu/hover_brackets.h"

#include <algorithm>

#include "data_access/config.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "engine/resource_manager.h"
#include "engine/properties/property_holders.h"
#include "engine/properties/property_registry.h"
#include "engine/properties/property_wnd.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/flow/comics_screen.h"
#include "game/flow/flow_screens.h"
#include "game/flow/records_screens.h"
#include "game/gui/engine_seams.h"
#include "game/logic/install.h"
#include "game/flow/minigame_host/minigame_screen.h"
#include "game/flow/story/dialog_screen.h"
#include "game/level/game_save_context.h"
#include "game/level/game_screen.h"
#include "game/logic/game/game.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "game/shell/screen_data.h"
#include "k/io/stream.h"
#include "game/level/view/change_location.h"
#include "game/menu/campaign_manager.h"
#include "game/menu/diary_screen.h"
#include "game/menu/gallery_pictures.h"
#include "game/menu/gallery_screens.h"
#include "game/menu/options_screen.h"
#include "game/menu/painter.h"
#include "game/menu/player_screens.h"
#include "game/menu/trophy_screen.h"
#include "game/scene/brush/brush_effect_editor.h"
#include "game/gui/input_control.h"
#include "game/scene/brush/push_effects.h"
#include "game/scene/presentations/register_presentation_drawers.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "k/log.h"
#include "k/io/file.h"
#include "engine/a3d/animation_render.h"
#include "engine/app.h"
#include "engine/gui/static_text.h"
#include "engine/gui/button.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/gui/universal_drawer.h"
#include "imaging/images/image.h"
#include "platform/os/shell.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace korvo::game::menu {
namespace {

engine::ConfigValueReadOnly<std::string> cfg_start_game_action("debug/@start_game_action", "");
engine::ConfigValueReadOnly<std::string> cfg_start_level_id("debug/@start_level_id", "");
engine::ConfigValueReadOnly<bool> cfg_play_all_game_actions("debug/@play_all_game_actions", false);

engine::ConfigValueReadOnly<int> cfg_screen_lx("screen/@lx", 1024);
engine::ConfigValueReadOnly<int> cfg_screen_ly("screen/@ly", 768);
engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);

// Belongs to the program and not to a screen, so a menu made a second time does not repeat the
// debug start.
bool g_debug_start_done = false;

MainMenuScreen::HourSource& hour_source()
{
    // Made at the first call, so a source can be set regardless of the order in which globals are
    // constructed.
    static MainMenuScreen::HourSource source;
    return source;
}

int local_hour()
{
    // An empty source falls through to the clock, so setting an empty one brings the real time
    // back.
    if (hour_source())
        return hour_source()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills this local structure, where localtime would use a static one shared by the
    // whole program.
    localtime_r(&now, &local);
    return local.tm_hour;
}

float step_seconds()
{
    const engine::App* application = engine::app();
    // A step of 16 ms gives 0.016. Without an application the step is 0, and the menu's animations
    // stand still.
    return float(application ? application->step_ms() : 0) / 1000.0f;
}

const char* const copyright_key = "root/app/@copyright";

// The two parts are joined as they are, so the leaf must bring its own leading slash.
std::string menu_path(const char* leaf) { return std::string(MainMenuScreen::node) + leaf; }

korvo::LogChannel log_menu("Game.Menu", korvo::log_kind_error);

core::Session* current_session()
{
    // Null without a session controller; the menu then behaves as if no player were logged in.
    shell::SessionControllerBase* controller = shell::session_controller();
    return controller ? &controller->session() : nullptr;
}

bool debug_start_wanted()
{
    // Any one of the three settings is enough. Only whether they are set counts here; the action
    // or level they name is not looked at.
    return !cfg_start_game_action.get().empty() || !cfg_start_level_id.get().empty() || cfg_play_all_game_actions.get();
}

} // namespace

// ---- MainMenuScreen ----

constexpr const char* recalc_command = "Recalc";

// Rewrites a property's text from the numbers read out of it. True means that the property was
// found, not that its text changed.
bool recalc_property(const std::string& manager_id, const std::string& path)
{
    const std::size_t at = path.rfind("/@");
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    const std::string group = at != std::string::npos ? path.substr(0, at) : path.substr(0, slash);
    const std::string name = at != std::string::npos ? path.substr(at + 2) : path.substr(slash + 1);
    const auto selecter = engine::PropertyManagerSelecter::instance();
    if (!selecter)
        return false;
    // The manager, the group and the property may each be absent; any of them missing ends in
    // null, so that the next manager can be tried.
    const auto find = [&](const std::string& id) -> properties::Property* {
        properties::PropertyManager* manager = selecter->find(id);
        properties::Properties* properties = manager ? manager->properties(group) : nullptr;
        return properties ? properties->property(name) : nullptr;
    };
    properties::Property* property = find(manager_id);
    // The manager named by the caller goes first; the language manager is asked only when that one
    // lacks the property.
    if (!property)
        property = find(engine::lang_property_manager_id);
    if (!property)
        return false;
    const std::string& text = property->value();
    // A semicolon marks the text as a point. Text that does not parse as one is left as it was,
    // and it must not reach the number branch, which would cut it down to its first number.
    if (text.find(';') != std::string::npos) {
        math::Point2<int> point;
        if (properties::parse_point(text, point))
            property->set_value(std::to_string(point.x) + "; " + std::to_string(point.y));
        return true;
    }
    // strtol takes the leading digits and stops: "12px" becomes "12", and text without a leading
    // number becomes "0". Run on a property that holds words, this replaces them.
    property->set_value(std::to_string(std::strtol(text.c_str(), nullptr, 10)));
    return true;
}

MainMenuScreen::MainMenuScreen() : m_images(std::make_unique<gui::ImagesCache>())
{
    // A developer's aid: the property window offers "Recalc" on the menu's properties.
    m_property_commands = engine::PropertyWnd::instance().add_listener(
        [](const std::string&, const std::string&, std::vector<std::string>& commands) {
            commands.push_back(recalc_command);
        },
        [](const std::string& command, const std::string& path, const std::string& manager_id, const std::string&) {
            // Neither of the two functions captures the menu, so they do not depend on its
            // lifetime; the destructor still removes them, or each new menu would add another
            // "Recalc".
            if (command == recalc_command)
                recalc_property(manager_id, path);
        });
}

void MainMenuScreen::set_hour_source(HourSource source) { hour_source() = std::move(source); }
MainMenuScreen::~MainMenuScreen()
{
    // Unlike instance, existing may answer null, in which case there is no listener left to
    // remove.
    if (engine::PropertyWnd* window = engine::PropertyWnd::existing())
        window->remove_listener(m_property_commands);
}

void MainMenuScreen::build_painter()
{
    // An earlier board is saved and dropped first, so building twice does not lose the picture on
    // it.
    drop_painter();
    const engine::Skin* common = engine::common_skin();
    // Without a place in the common skin there is no board: m_painter stays null, and the other
    // methods test for that.
    if (!common || !common->value_exist(painter_node, "position"))
        return;
    m_painter = std::make_unique<Painter>(control(), painter_node);
    m_painter->init(*this);
    // The player logged in before this board was made: the login that loads the
    // picture has passed.
    if (core::Session* session = current_session(); session && session->has_current_profile())
        m_painter->load_image();
}

void MainMenuScreen::drop_painter()
{
    if (!m_painter)
        return;
    // The picture is saved before the board goes, and only while a profile is logged in; without
    // one it is discarded.
    if (core::Session* session = current_session(); session && session->has_current_profile())
        m_painter->save_image();
    m_painter.reset();
}

bool MainMenuScreen::debug_start_done() { return g_debug_start_done; }
void MainMenuScreen::reset_debug_start_for_tests() { g_debug_start_done = false; }

namespace {
bool resource_list_has_group(const engine::Skin* skin, const std::string& group)
{
    // A missing skin or manifest counts as a skin without the group, so callers may pass a null
    // skin.
    if (!skin || !skin->manifest())
        return false;
    const std::vector<std::string> groups = skin->manifest()->group_names();
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}
} // namespace

void MainMenuScreen::on_resources_ready()
{
    // uninit releases this group under the same test, so loading and releasing stay paired and a
    // skin without the group is left alone in both places.
    if (const engine::Skin* skin = engine::skin(); resource_list_has_group(skin, resource_group_name))
        shell::load_resource_group_now(skin, resource_group_name);
    shell::MainMenuScreen::on_resources_ready();
    // Play and options are made unconditionally. The buttons after them go through placed_button
    // and stay null where the skin gives them no position, so their handlers are set inside the
    // test. The handlers capture this, so no button may outlive the screen.
    m_play = std::make_unique<engine::ImageTextPushButton>(&control(), play_node);
    m_play->set_on_click([this] { play(); });
    m_options = std::make_unique<engine::ImageTextPushButton>(&control(), options_node);
    m_options->set_on_click([this] { open_options(); });
    if ((m_players = placed_button(players_node)))
        m_players->set_on_click([this] { open_players(); });
    if ((m_records = placed_button(records_node)))
        m_records->set_on_click([this] { open_records(); });
    if ((m_gallery = placed_button(gallery_node)))
        m_gallery->set_on_click([this] { open_galleries(); });
    if ((m_diary = placed_button(diary_node)))
        m_diary->set_on_click([this] { open_diary(); });
    if ((m_trophy_room = placed_button(trophy_room_node)))
        m_trophy_room->set_on_click([this] { open_trophy_room(); });
    if ((m_exit = placed_button(exit_node)))
        m_exit->set_on_click([this] { quit(); });
    if (const engine::Skin* skin = engine::skin(); skin && skin->value_exist(player_line_node, "position"))
        m_player_line = shell::make_skin_title(player_line_node);
    // Forgets the name shown last, or update_player_line would take the newly made line for up to
    // date and leave the name out.
    m_player_shown.clear();
    update_player_line();
    m_keys = std::make_unique<gui::InputControl>();
    m_keys->set_on_key_press([this](int key) { on_key(key); });
    m_keys->attach_to(control());
    load_logos();
    build_painter();
    // These pictures are optional: a null title is skipped when drawing, and with one bracket
    // missing neither is drawn.
    m_title_image = m_images->load_image(title_image_path, lib::no_check);
    m_bracket_left = m_images->load_image(bracket_left, lib::no_check);
    m_bracket_right = m_images->load_image(bracket_right, lib::no_check);
    if (const engine::Skin* skin = engine::skin()) {
        // The logo button only where both of its looks are there.
        auto normal = skin->get_image("fsdata/logo_na", true);
        auto lit = skin->get_image("fsdata/logo_a", true);
        if (normal && lit) {
            m_logo_button = std::make_unique<engine::ImagePushButton>(&control(), menu_path("/logo_button"),
                                                                      "common_property_manager_id");
            // Two pictures cover the four states: disabled looks like normal, and selected looks
            // like active.
            m_logo_button->set_normal_image(normal);
            m_logo_button->set_disabled_image(normal);
            m_logo_button->set_active_image(lit);
            m_logo_button->set_selected_image(lit);
            m_logo_button->set_on_click([this] { open_website(); });
        }
        m_copyright = std::make_unique<engine::StaticText>(&control());
        // The line spans the full width, so that centring its text centres it on the screen, and
        // it rests on the bottom edge: with the default height of 768 and a font 16 high it starts
        // at 752. Without the font the control keeps its initial place and size.
        if (auto font = skin->font_by_path("data/gui/fonts/arial.txt")) {
            m_copyright->set_font(font);
            m_copyright->set_position({0, cfg_screen_ly.get() - font->height()});
            m_copyright->set_dimensions({cfg_screen_lx.get(), font->height()});
        }
        m_copyright->set_color(fw::Color(255, 255, 255, 255));
        m_copyright->spot().set_horizontal_alignment(engine::TextSpot::align_center);
        if (skin->text_exist(copyright_key))
            m_copyright->set_text(skin->text(copyright_key));
    }
    load_strings();
    load_background_animation();
}

void MainMenuScreen::load_background_animation()
{
    // The clock picks the day or the night; without a night animation the day's plays.
    const int hour = local_hour();
    // Night runs from 20:00 up to, but not including, 6:00: the hours 20 and 5 are night, 19 and 6
    // are day. The two halves are joined by "or" because the span crosses midnight.
    const bool night = hour >= 20 || hour < 6;
    // Path and animation are cleared together, so when nothing loads the menu has neither, instead
    // of keeping the previous pair.
    m_animation.reset();
    m_animation_path.clear();
    // By day both entries are the same path, so a missing day animation is merely tried twice.
    for (const char* path : {night ? night_animation : day_animation, day_animation}) {
        if (auto animation = m_images->load_a3d(path, lib::no_check)) {
            m_animation = std::make_shared<engine::a3d::AnimationRender>();
            m_animation->set_animation(std::move(animation));
            m_animation_path = path;
            return;
        }
    }
}

void MainMenuScreen::load_strings()
{
    m_strings.clear();
    const engine::Skin* skin = engine::skin();
    if (!skin)
        return;
    // Read by consecutive index: the first one missing ends the lines.
    for (int i = 0;; ++i) {
        // With string0, string1 and string3 in the skin, the loop stops at string2 and string3 is
        // never read, so the numbering must have no gaps.
        const std::string line = menu_path("/strings/string") + std::to_string(i);
        if (!skin->value_exist(line, "position"))
            break;
        auto spot = std::make_unique<engine::StringSpot>();
        spot->set_font(skin->font_by_node(line));
        spot->set_color(skin->color(line));
        spot->set_rotation(skin->float_value(line, "angle", 0.f));
        spot->set_centered(skin->value_exist(line, "centering") && skin->boolean(line, "centering", false));
        spot->set_text(skin->text(line));
        spot->set_position(skin->position(line));
        m_strings.push_back(std::move(spot));
    }
}

void MainMenuScreen::load_logos()
{
    const engine::Skin* skin = engine::skin();
    // Both drawers are made even without a skin; a position is applied only where the skin has one
    // for that logo.
    m_publisher_logo = std::make_unique<gui::UniversalDrawer>();
    m_developer_logo = std::make_unique<gui::UniversalDrawer>();
    m_publisher_logo->load(publisher_logo_path, m_images.get(), false);
    m_developer_logo->load(developer_logo_path, m_images.get(), false);
    if (skin && skin->value_exist(menu_path("/publisher"), "position"))
        m_publisher_logo->set_pos(skin->position(menu_path("/publisher")));
    if (skin && skin->value_exist(menu_path("/developer"), "position"))
        m_developer_logo->set_pos(skin->position(menu_path("/developer")));
}

void MainMenuScreen::open_website()
{
    // A web link from the shortcut file only; anything else is refused by the opener.
    if (std::filesystem::exists(website_link_file))
        platform::os::shell_open(website_link_file);
}

std::unique_ptr<engine::ImageTextPushButton> MainMenuScreen::placed_button(const char* skin_node)
{
    const engine::Skin* skin = engine::skin();
    // The position decides whether a skin has the button at all. Callers keep the null, and the
    // code that enables or brackets the button allows for it.
    if (!skin || !skin->value_exist(skin_node, "position"))
        return nullptr;
    return std::make_unique<engine::ImageTextPushButton>(&control(), skin_node);
}

std::wstring MainMenuScreen::player_line_text() const { return m_player_line ? m_player_line->text() : std::wstring(); }

void MainMenuScreen::update_player_line()
{
    core::Session* session = current_session();
    const std::string name = session && session->has_current_profile() && session->current_profile()
                                 ? session->current_profile()->name()
                                 : std::string();
    // This runs at every step, so an unchanged name returns before any text is looked up or built.
    if (!m_player_line || name == m_player_shown)
        return;
    m_player_shown = name;
    const engine::Skin* skin = engine::skin();
    // With nobody logged in the line is blank, so the bare placeholder is not shown after a player
    // leaves.
    std::wstring line = name.empty() || !skin ? std::wstring() : skin->text(player_line_node);
    const std::wstring placeholder = L"%name%";
    // "Player: %name%" with the name Ann reads "Player: Ann". Only the first placeholder is
    // replaced, and a text without one is shown unchanged.
    if (const std::size_t at = line.find(placeholder); at != std::wstring::npos)
        line.replace(at, placeholder.size(), korvo::to_wide(name));
    m_player_line->set_text(line);
}

void MainMenuScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    // The order of the calls is from back to front: the animation and the strings lie beneath
    // whatever the base class draws, the title picture covers the painter's board, and the
    // brackets come last.
    if (m_animation)
        m_animation->render(graphics);
    for (const auto& line : m_strings)
        line->draw(graphics);
    shell::MainMenuScreen::on_screen_control_draw(graphics);
    if (m_painter)
        m_painter->draw(graphics);
    if (m_title_image)
        graphics.DrawImage(m_title_image.get(), 0.f, 0.f);
    if (m_player_line)
        m_player_line->draw(graphics);
    if (m_publisher_logo)
        m_publisher_logo->draw(graphics);
    if (m_developer_logo)
        m_developer_logo->draw(graphics);
    draw_version(graphics);
    draw_brackets(graphics);
}

void MainMenuScreen::draw_version(fw::Graphics& graphics)
{
    const engine::Skin* common = engine::common_skin();
    const engine::App* application = engine::app();
    const std::string version_node = menu_path("/version");
    const std::shared_ptr<fw::Font> font = common ? common->font_by_node(version_node + "/font") : nullptr;
    // A null font also covers a missing common skin, so common needs no test of its own further
    // down.
    if (!font || !application)
        return;
    // Against the right edge of the design screen, whatever x the skin gives.
    const std::wstring text = korvo::to_wide(application->product_version());
    // With the default width of 1024 a text 100 wide starts at 924; a longer version text grows to
    // the left and keeps its right edge.
    const int x = cfg_screen_lx.get() - font->string_width(text);
    font->DrawString(&graphics, x, common->position(version_node).y, text, common->color(version_node),
                     fw::Rect(0, 0, cfg_screen_lx.get(), cfg_screen_ly.get()));
}

void MainMenuScreen::draw_brackets(fw::Graphics& graphics)
{
    // The player's own switch has no brackets.
    draw_hover_brackets(graphics,
                        {m_play.get(), m_options.get(), m_records.get(), m_exit.get(), m_trophy_room.get(),
                         m_gallery.get()},
                        m_bracket_left.get(), m_bracket_right.get());
}

core::Session* MainMenuScreen::session_for_choice()
{
    core::Session* session = current_session();
    // Without a player the click is used up by check_player, and null is returned even if that
    // logs the last player in at once; the player has to click again.
    if (!session || !session->has_current_profile()) {
        check_player();
        return nullptr;
    }
    // A dialog may lie over the menu while its buttons still receive clicks; the choice is then
    // dropped.
    return is_top() ? session : nullptr;
}

void MainMenuScreen::open_players()
{
    // Choosing a player must work with nobody logged in, so this tests is_top directly and does
    // not go through session_for_choice.
    if (is_top())
        shell::push_modal_screen(std::make_shared<SelectPlayerScreen>());
}

void MainMenuScreen::open_records()
{
    if (is_top())
        shell::push_modal_screen(flow::create_best_results_screen());
}

void MainMenuScreen::quit()
{
    // The question Esc asks, and only from the menu itself: a click through a dialog over
    // it asks nothing.
    if (is_top())
        on_escape();
}

void MainMenuScreen::on_key(int key)
{
    // The developer's brush tuning screen opens over the menu.
    if (key == key_brush_editor && scene::brush_effect_editing_enabled() && is_top())
        shell::push_screen(scene::create_brush_effect_editor());
}

void MainMenuScreen::on_activated()
{
    shell::MainMenuScreen::on_activated();
    // Done at each activation and not just at the start, so a menu that becomes active again
    // without a player asks again.
    check_player();
    // Asked again at each activation, so the button follows what galleries_have_pictures answers
    // at that time.
    if (m_gallery)
        m_gallery->set_enabled(galleries_have_pictures());
}

void MainMenuScreen::on_hidden()
{
    shell::MainMenuScreen::on_hidden();
    // A game has begun: what the menu holds is not needed until it shows again.
    if (m_leaving)
        uninit_if_inited();
}

void MainMenuScreen::uninit()
{
    // Reset here, so that a menu shown again after a game is not released the next time another
    // screen hides it.
    m_leaving = false;
    // Goes before the rest because it still has to save the player's picture.
    drop_painter();
    // The list holds addresses, since unique pointers cannot be copied into it. A button added to
    // the menu has to be added here too, or it survives the release of its resources.
    for (auto* button : {&m_play, &m_options, &m_players, &m_records, &m_gallery, &m_diary, &m_trophy_room, &m_exit})
        button->reset();
    m_player_line.reset();
    m_player_shown.clear();
    m_keys.reset();
    m_animation.reset();
    m_animation_path.clear();
    m_strings.clear();
    m_publisher_logo.reset();
    m_developer_logo.reset();
    m_logo_button.reset();
    m_copyright.reset();
    m_title_image.reset();
    m_bracket_left.reset();
    m_bracket_right.reset();
    // Comes after the resets, so the widgets are gone before the group they may draw from.
    // m_images is kept on purpose: only the constructor makes it, and the next on_resources_ready
    // loads through it.
    if (const engine::Skin* skin = engine::skin(); resource_list_has_group(skin, resource_group_name))
        skin->release_resources(resource_group_name);
    shell::MainMenuScreen::uninit();
}

void MainMenuScreen::on_deactivated()
{
    shell::MainMenuScreen::on_deactivated();
    if (m_painter)
        m_painter->on_deactivated();
}

void MainMenuScreen::open_galleries()
{
    // Here the session itself is not needed; the call stands for its two conditions, a logged in
    // player and the menu on top.
    if (!session_for_choice())
        return;
    if (galleries_enabled())
        shell::push_screen(create_galleries_manager_screen());
    else
        shell::push_screen(create_gallery_screen(-1));
}

void MainMenuScreen::open_diary()
{
    if (session_for_choice())
        shell::push_modal_screen(std::make_shared<DiaryScreen>());
}

void MainMenuScreen::open_trophy_room()
{
    if (session_for_choice())
        shell::push_screen(create_trophy_screen_view(false));
}

void MainMenuScreen::check_player()
{
    core::Session* session = current_session();
    if (!session || session->has_current_profile())
        return;
    core::ProfilesList& profiles = session->profiles();
    if (profiles.size() == 0) {
        // The first player: there is nobody to go back to.
        shell::push_modal_screen(std::make_shared<NewPlayerScreen>(false));
        return;
    }
    // The player of the last run is logged in without a question. A remembered name that matches
    // no profile leads to the list of players instead.
    if (const core::ProfilePtr last = profiles.find(session->last_logged_profile_name()))
        session->set_current_profile(last);
    else
        shell::push_modal_screen(std::make_shared<SelectPlayerScreen>());
}

void MainMenuScreen::on_calculate()
{
    shell::MainMenuScreen::on_calculate();
    const float dt = step_seconds();
    if (m_animation)
        m_animation->update(dt);
    if (m_publisher_logo)
        m_publisher_logo->update(dt);
    if (m_developer_logo)
        m_developer_logo->update(dt);
    if (m_painter)
        m_painter->update();
    // The name is compared at each step, so a change of player shows up without the other screens
    // having to tell the menu.
    update_player_line();
    // The flag is tested first, so after the debug start the settings are no longer read. Waiting
    // for the top place lets a dialog about players finish first.
    if (!g_debug_start_done && debug_start_wanted() && is_top())
        run_debug_start();
}

void MainMenuScreen::run_debug_start()
{
    core::Session* session = current_session();
    // Returns before the flag is set, so until a player is logged in on_calculate tries again at
    // the next step.
    if (!session || !session->has_current_profile())
        return;
    // Set before a screen is pushed, so that returning to the menu does not start the game again.
    g_debug_start_done = true;
    if (const core::CampaignPlayerPtr player = session->current_player())
        begin_campaign_anew(*session, *player);
    if (campaign_map_enabled())
        shell::push_screen(std::make_shared<CampaignScreen>(true));
    else
        shell::push_screen(create_trophy_screen_campaign(false));
}

void MainMenuScreen::begin_campaign_anew(core::Session& session, core::CampaignPlayer& player)
{
    // The saves belong to the campaign being given up, so they go together with its progress. The
    // profiles are not written here; game_start and start_new_game save them after this call.
    session.remove_player_saves();
    player.new_campaign(session.campaign());
}

void MainMenuScreen::play()
{
    core::Session* session = session_for_choice();
    const core::CampaignPlayerPtr player = core::current_player_of(session);
    if (!player)
        return;
    if (player->mode_choice) {
        auto ask = flow::create_select_game_mode_screen();
        // The true makes on_game_mode_choice take the question off the screen stack itself.
        ask->set_notify([this](flow::SelectGameModeScreen::ButtonId id) { on_game_mode_choice(true, id); });
        shell::push_modal_screen(ask);
        return;
    }
    // Without the question the player gets mode 0, the same value that an answer other than single
    // or back gives.
    player->game_mode = 0;
    game_start();
}

void MainMenuScreen::on_game_mode_choice(bool close, flow::SelectGameModeScreen::ButtonId id)
{
    // The question closes before the answer is looked at, so Back closes it too, and whatever
    // game_start opens lies over the menu and not over the question.
    if (close)
        shell::pop_screen();
    const core::CampaignPlayerPtr player = core::current_player_of(current_session());
    if (!player || id == flow::SelectGameModeScreen::id_back)
        return;
    player->game_mode = id == flow::SelectGameModeScreen::id_single ? 1 : 0;
    game_start();
}

void MainMenuScreen::game_start()
{
    core::Session* session = current_session();
    const core::CampaignPlayerPtr player = core::current_player_of(session);
    core::CampaignProgressBase* progress = core::current_progress_of(session);
    if (!player || !progress)
        return;
    // A campaign played to its end begins anew.
    core::CampaignBase* campaign = session->campaign();
    // No active level left in a campaign that has levels means it was played through. The test for
    // level ids keeps a campaign without any levels from being started anew at each click on Play.
    if (progress->levels_active().empty() && campaign && !campaign->level_ids().empty()) {
        begin_campaign_anew(*session, *player);
        // A failed save is logged and the game goes on; the new campaign then exists in memory
        // only.
        if (!session->profiles().save())
            log_menu.entry() << "the player profiles could not be saved" << std::endl;
        // Fetched again, because new_campaign may have replaced the progress that the old pointer
        // refers to.
        progress = core::current_progress_of(session);
    }
    // Progress already made brings up the question; otherwise the new game opens directly. The
    // answer arrives later through on_continue_choice, so nothing may follow the push here.
    if (progress && progress->started()) {
        auto ask = flow::create_continue_saved_game_screen();
        ask->set_notify([this](flow::ContinueSavedGameScreen::ButtonId id) { on_continue_choice(id); });
        shell::push_modal_screen(ask);
        return;
    }
    open_new_game();
}

void MainMenuScreen::open_new_game()
{
    // Has to be set before a screen is pushed, because the push can hide the menu, and on_hidden
    // reads the flag.
    m_leaving = true;
    if (flow::ComicsScreen::has_comics(flow::ComicsScreen::start_images_folder,
                                      flow::ComicsScreen::start_fragments_path)) {
        // The comics call start_game later, when uninit may already have emptied the menu;
        // start_game uses none of the widgets, so it does not depend on them.
        shell::push_screen(flow::create_comics_screen(flow::ComicsScreen::start_images_folder,
                                                   flow::ComicsScreen::start_fragments_path, [this] { start_game(); }));
        return;
    }
    start_game();
}

void MainMenuScreen::start_game()
{
    if (campaign_map_enabled())
        shell::push_screen(std::make_shared<CampaignScreen>(false));
    else
        shell::push_screen(create_trophy_screen_campaign(false));
}

void MainMenuScreen::on_continue_choice(flow::ContinueSavedGameScreen::ButtonId id)
{
    switch (id) {
    case flow::ContinueSavedGameScreen::id_cancel:
        // Cancel leaves m_leaving false, so the menu stays as it was.
        shell::pop_screen();
        return;
    case flow::ContinueSavedGameScreen::id_load_saved_game: {
        // Set in this branch and not before the question, so that cancelling does not mark the
        // menu for release.
        m_leaving = true;
        shell::pop_screen();
        core::CampaignProgressBase* progress = core::current_progress_of(current_session());
        // With a current level in the progress the map is opened with true, as by the debug start;
        // with an empty id, or without progress, it is opened with false, as for a new game.
        const bool level_current = progress && !progress->level_id_curr().empty();
        if (campaign_map_enabled())
            shell::push_screen(std::make_shared<CampaignScreen>(level_current));
        else
            shell::push_screen(create_trophy_screen_campaign(true));
        return;
    }
    case flow::ContinueSavedGameScreen::id_start_new_game: {
        // Giving up the saved game is asked once more; No goes back to the question.
        auto confirm = std::make_shared<shell::ScreenWithTextAndButtons>(confirm_start_new_game_node);
        // The continue question stays open beneath the confirmation, which is why cancel needs no
        // handler: closing the confirmation uncovers it again.
        confirm->add_button("ok", [this] { start_new_game(); }, true);
        confirm->add_button("cancel", nullptr, true);
        shell::push_modal_screen(confirm);
        return;
    }
    }
}

void MainMenuScreen::start_new_game()
{
    // The confirmation has closed itself: this takes the continue question away.
    shell::pop_screen();
    core::Session* session = current_session();
    if (!session)
        return;
    const core::CampaignPlayerPtr player = core::current_player_of(session);
    // soft_check hands its condition back, so one test both reports a missing player and picks the
    // branch. The saves are removed either way; only the campaign needs a player to begin anew.
    if (soft_check(player != nullptr, "player()")) {
        begin_campaign_anew(*session, *player);
        if (!session->profiles().save())
            log_menu.entry() << "the player profiles could not be saved" << std::endl;
    } else {
        session->remove_player_saves();
    }
    open_new_game();
}

void MainMenuScreen::open_options()
{
    if (is_top())
        shell::push_modal_screen(std::make_shared<OptionsScreen>(shell::screen_system()));
}

namespace {

// The campaign map's tooltips tell how many objects a saved level has left: a scratch
// game is restored from the saved game, never attached to anything. A saved game that
// cannot be read answers -1 and is left where it is for the level itself to judge.
int read_saved_objs_left(const std::string& path)
{
    io::IFStream in;
    // The tests run from left to right, so an empty path or a missing file ends here without an
    // attempt to open it.
    if (path.empty() || !file_exists(path) || !in.open(path)) {
        log_menu.entry() << "cannot open the saved game " << path << std::endl;
        return -1;
    }
    try {
        // Turned on only after the file is open: a failure to open is answered above, while a read
        // that fails later throws and ends in the handler below.
        in.exceptions(io::Stream::badbit | io::Stream::failbit);
        shell::LevelPath saved_level;
        logic::Game game;
        // The level reference stands ahead of the game in the stream, so it has to be read off
        // first for restore to begin at the right place.
        level::GameSaveContext(saved_level, game).load_level_reference(in);
        game.restore(in, false);
        const logic::TaskList* list = game.task_list().get();
        // A game without a task list has 0 objects left, which is a valid answer and differs from
        // the -1 of a game that could not be read.
        return list ? static_cast<int>(logic::objs_left_num(*list)) : 0;
    } catch (const std::exception& e) {
        log_menu.entry() << "the saved game " << path << " cannot be read (" << e.what() << ")" << std::endl;
    }
    // Reached only from the handler, since the try block returns on success.
    return -1;
}

} // namespace

void install_menu_screens()
{
    // The reader and the maker are handed over as functions, so no saved game is read and no menu
    // is made until somebody calls them.
    CampaignScreen::set_objs_left_reader(read_saved_objs_left);
    shell::set_main_menu_maker([] { return std::make_shared<MainMenuScreen>(); });
    install_options_screen();
}

void install_game_screens()
{
    // The level logic's generators and modes, and the engine's sound and skin values
    // behind the logic's seams.
    logic::install_level_logic();
    gui::install_engine_seams();
    scene::register_effect_presentation_drawers();
    scene::install_push_screen_effects();
    flow::install_flow_screens();
    flow::register_minigame_screens();
    flow::register_story_screens();
    level::install_level_screens();
    // The menu's own installation is included, so a program that calls this function needs no
    // separate call for it.
    install_menu_screens();
}

} // namespace korvo::game::menu
