/*
 * Shows the campaign map and keeps it in step with the player's progress. The progress names the
 * open levels, rebuild_level_buttons() turns them into buttons, and a click goes through
 * start_level() and run() to the level-action runner. The runner's notifies just set flags, which
 * on_calculate(), buttons() and on_activated() act on later. on_activated() also decides which
 * level starts without a click, and on_calculate() closes the map once no level is open. Drawing,
 * the per-step update and the background loads share one lock.
 */
#include "game/menu/campaign_screen.h"

#include "data_access/config.h"
#include "engine/a3d/animation_render.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/static_text.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "engine/gui/tooltip.h"
#include "framework/graphics.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/session.h"
#include "game/flow/flow_dialogs.h"
#include "game/flow/records_screens.h"
#include "game/gui/drawing_utils.h"
#include "game/level/view/change_location.h"
#include "game/logic/objects/game_action.h"
#include "game/menu/campaign_manager.h"
#include "game/menu/diary_screen.h"
#include "game/menu/hover_brackets.h"
#include "game/menu/level_button.h"
#include "game/menu/options_screen.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "imaging/images/image.h"
#include "k/log.h"
#include "k/substitute.h"
#include "engine/app.h"
#include "game/shell/game_app.h"

#include <algorithm>
#include <mutex>

namespace korvo::game::menu {
namespace {

// Takes precedence over the start level id below: when both are set, start_show() uses this one
// and returns.
engine::ConfigValueReadOnly<std::string> cfg_start_game_action("debug/@start_game_action", "");
engine::ConfigValueReadOnly<std::string> cfg_start_level_id("debug/@start_level_id", "");
// With this set, each activation of the map that finds no current level runs the first open one,
// so the campaign goes on without clicks.
engine::ConfigValueReadOnly<bool> cfg_play_all_game_actions("debug/@play_all_game_actions", false);
engine::ConfigValueReadOnly<bool> cfg_debug_out("debug/@debug_out", false);
engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);
engine::ConfigValueReadOnly<int> cfg_screen_ly("screen/@ly", 768);

CampaignScreen* g_instance = nullptr;
CampaignScreen::ObjsLeftReader g_objs_left_reader;
// Process-wide, so a second map made in the same run does not repeat the debug start.
bool g_debug_start_done = false;

// The map's drawing, its step and its background loads take turns.
std::recursive_mutex& map_lock()
{
    // Built on first use and shared by all maps, since it belongs to the function and not to a
    // screen.
    static std::recursive_mutex lock;
    return lock;
}

const char* const tooltip_root = "menu/campaign/tooltip";
const char* const levels_texts = "menu/campaign/levels/";

std::string path_of(const char* leaf) { return std::string(CampaignScreen::node) + leaf; }

} // namespace

CampaignScreen* CampaignScreen::instance() { return g_instance; }
void CampaignScreen::reset_debug_start_for_tests() { g_debug_start_done = false; }
// The reader is kept outside the screens and serves every map. Until one is set,
// saved_level_objs_left() gives -1 and the tooltips go without their objects line.
void CampaignScreen::set_objs_left_reader(ObjsLeftReader reader) { g_objs_left_reader = std::move(reader); }

CampaignScreen::CampaignScreen(bool start_hidden) : CampaignScreen(shell::session_controller(), start_hidden) {}

CampaignScreen::CampaignScreen(shell::SessionControllerBase* controller, bool start_hidden)
    : shell::BasicScreen(node), m_controller(controller), m_start_hidden(start_hidden),
      m_render(std::make_shared<engine::a3d::AnimationRender>())
{
    // Without a controller there is no runner, so campaign_progress() is null and run() does
    // nothing. runner() dereferences the pointer and must not be called in that case.
    if (controller) {
        m_runner = std::make_unique<CampaignManager>(*controller);
        // Just a flag: the buttons are rebuilt by the next on_calculate(), on_activated() or
        // buttons(), not inside the runner's call.
        m_runner->set_level_finished_notify([this] { m_rebuild = true; });
        // Remembered until an on_activated() finds no current level and at least one open level;
        // then the first open level runs.
        m_runner->set_dialog_text_notify([this] { m_start_first_level = true; });
        m_packets.set_sender(&controller->session().packet_sender());
        // The level's HUD asks whether it may leave for the map.
        m_packets.subscribe(logic::game_action_dyn_obj_window_shown, [this](const logic::GameAction& action) {
            // The reply is written into the action's own data, where the sender can read it after
            // the packet is handled.
            auto* answer = action.data<logic::GameActionData_Value<bool>>();
            if (!soft_check(answer != nullptr, "data"))
                return;
            answer->value = campaign_button_allowed();
        });
    }
    if (start_hidden)
        control().set_visible(false);
    m_caption = std::make_shared<engine::TextSpot>();
    register_map_access();
}

CampaignScreen::~CampaignScreen()
{
    // Another map may have been pushed since, so the pointer is cleared only if it still names
    // this one.
    if (g_instance == this)
        g_instance = nullptr;
    // The access handlers capture this, so they must be withdrawn before the object is gone.
    level::set_campaign_map_access(std::nullopt);
}

core::CampaignProgressBase* CampaignScreen::campaign_progress() const
{
    // Null without a runner or when the runner has no progress to give; callers have to test it.
    return m_runner ? m_runner->campaign_progress() : nullptr;
}

const core::ChapterDescriptor* CampaignScreen::chapter() const
{
    core::CampaignProgressBase* progress = campaign_progress();
    return progress ? progress->chapter_curr() : nullptr;
}

void CampaignScreen::register_map_access()
{
    // The level's location changes reach the map while it exists.
    level::CampaignMapAccess access;
    access.level_buttons = [this] { return level_buttons(); };
    access.level_tooltip_text = [this](const std::string& id) { return level_tooltip_text(id); };
    access.go_to_level = [this](const std::string& id) { start_level(id); };
    level::set_campaign_map_access(std::move(access));
}

void CampaignScreen::on_push()
{
    shell::BasicScreen::on_push();
    // Set on push rather than in the constructor, so a map that is built but not yet pushed is not
    // reported by instance().
    g_instance = this;
}

void CampaignScreen::on_pop()
{
    shell::BasicScreen::on_pop();
    if (g_instance == this)
        g_instance = nullptr;
}

// ---- building ----

void CampaignScreen::on_resources_ready()
{
    shell::BasicScreen::on_resources_ready();
    const engine::Skin* skin = engine::skin();
    // A button exists only where the skin gives its node a position. m_back and m_diary may
    // therefore stay null, and code that uses them must allow for it.
    const auto placed = [&](const char* leaf) -> std::unique_ptr<engine::ImageTextPushButton> {
        if (!skin || !skin->value_exist(path_of(leaf), "position"))
            return nullptr;
        return std::make_unique<engine::ImageTextPushButton>(&control(), path_of(leaf));
    };
    if ((m_back = placed("/back")))
        m_back->set_on_click([this] { on_back_button(); });
    if ((m_diary = placed("/diary")))
        m_diary->set_on_click([this] { on_diary_button(); });
    make_caption();
    load_chapter_background();
    load_chapter_animation();
}

void CampaignScreen::make_caption()
{
    const engine::Skin* skin = engine::skin();
    const std::string caption = path_of("/text_choose_level");
    // Without the text the caption stays empty, and the draw step skips an empty caption.
    if (!skin || !skin->text_exist(caption))
        return;
    m_caption->set_font(skin->font_by_node(caption));
    m_caption->set_color(skin->color(caption));
    m_caption->set_text(skin->text(caption));
    const math::Point2<int> size = control_size();
    // The order matters: the text first gets the whole control as room, fit_size() then shrinks
    // the box to the text, and only that final width can be used for centring.
    m_caption->set_dimensions({size.x, size.y});
    m_caption->fit_size();
    const math::Point2<int> centre = skin->position(caption + "/position_center_by_x");
    // The skin's x is the middle of the caption and its y is used unchanged. With x = 512 and a
    // fitted width of 200 the caption starts at 512 - 100 = 412.
    m_caption->set_position({centre.x - m_caption->dimensions().x / 2, centre.y});
}

void CampaignScreen::load_chapter_background()
{
    const std::lock_guard<std::recursive_mutex> lock(map_lock());
    const core::ChapterDescriptor* current = chapter();
    const std::string name = current ? current->background : std::string();
    // An unchanged name is skipped only if its picture is there or none is wanted. A picture that
    // failed to load is therefore tried again on the next call.
    if (name == m_background_name && (m_background || name.empty()))
        return;
    m_background_name = name;
    m_background = name.empty() ? nullptr : m_images.load_image(shell::data_path("Gui/backgrounds/" + name), lib::no_check);
}

void CampaignScreen::load_chapter_animation()
{
    const std::lock_guard<std::recursive_mutex> lock(map_lock());
    const core::ChapterDescriptor* current = chapter();
    const std::string path = current ? current->animation_3d_path : std::string();
    if (path == m_render_path)
        return;
    // Recorded before the load, unlike a check on the result: a path that fails is reported once
    // and not tried again until the chapter's path changes.
    m_render_path = path;
    if (path.empty())
        return;
    auto animation = m_images.load_a3d(path, lib::no_check);
    if (!animation) {
        soft_check_failed("background_a3d_path.empty() || animation");
        return;
    }
    m_render = std::make_shared<engine::a3d::AnimationRender>();
    m_render->set_animation(std::move(animation));
}

// ---- showing ----

void CampaignScreen::start_show()
{
    shell::BasicScreen::start_show();
    core::CampaignProgressBase* progress = campaign_progress();
    if (!progress)
        return;
    // The debug start needs a configured action or level and no level already current, so it does
    // not displace a level in progress.
    if (g_debug_start_done || (cfg_start_game_action.get().empty() && cfg_start_level_id.get().empty()) ||
        !progress->level_id_curr().empty())
        return;
    g_debug_start_done = true;
    if (!cfg_start_game_action.get().empty()) {
        core::CampaignBase* campaign = m_controller->session().campaign();
        // The configured action is wrapped in a level added to the campaign, because the runner
        // plays levels, not single actions. An empty id means no level came of it.
        const StrDup level = campaign ? campaign->add_game_level(cfg_start_game_action.get()) : StrDup();
        if (soft_check(!level.empty(), "!level_id.empty()"))
            run(level);
        // Leaves even when the level could not be made; the configured level id is not a fallback.
        return;
    }
    run(StrDup(cfg_start_level_id.get().c_str()));
}

// Tries the automatic starts in turn: the level being resumed, the chapter's own level, the first
// open level after a dialog text, then the debug play-through. The later steps ask for the current
// level again, since an earlier one may have started a level.
void CampaignScreen::on_activated()
{
    shell::BasicScreen::on_activated();
    control().set_visible(true);
    // A chapter done while the level's screens were up brings the next chapter's map.
    if (is_inited()) {
        // Before the resources are ready this is left to on_resources_ready(), which makes the
        // same two calls.
        load_chapter_background();
        load_chapter_animation();
    }
    core::CampaignProgressBase* progress = campaign_progress();
    if (!progress)
        return;
    if (m_start_hidden) {
        // Continuing a saved game: the level left current goes on from where it was,
        // and the map shows once its actions are done.
        m_start_hidden = false;
        // An empty id is ignored by run(). This branch builds no buttons; m_rebuild begins as
        // true, so the next on_calculate() or buttons() call does it.
        run(progress->level_id_curr());
    } else if (progress->level_id_curr().empty()) {
        rebuild_level_buttons();
        m_rebuild = false;
        const engine::Skin* skin = engine::skin();
        const std::string plane = path_of("/plane_above_level_buttons");
        // Loaded once and then kept; the skin is asked again only while there is no picture.
        if (!m_plane_above && skin && skin->value_exist(plane, "file_path")) {
            m_plane_above = m_images.load_image(skin->string(plane, "file_path", ""), lib::check_existance);
            m_plane_above_at = skin->position(plane);
        }
    }
    // The chapter's own level starts by itself, once per map.
    const std::vector<StrDup> active = progress->levels_active();
    // The list above and this chapter are read after a possible resume, so they reflect the
    // progress as that call left it.
    const core::ChapterDescriptor* current = progress->chapter_curr();
    const StrDup automatic = current ? current->start_level_auto() : StrDup();
    if (!automatic.empty() && progress->level_id_curr().empty() && !m_auto_started.count(automatic) &&
        std::find(active.begin(), active.end(), automatic) != active.end()) {
        // Recorded before the level runs, so an activation that arrives while it is starting finds
        // the id and does not start it a second time.
        m_auto_started.insert(automatic);
        run(automatic);
    }
    if (m_start_first_level) {
        // If a level is current or none is open, the flag stays set and a later activation tries
        // again.
        if (!soft_check(progress->level_id_curr().empty(), "campaign_progress().level_id_curr().empty()")) {
        } else if (soft_check(!active.empty(), "!levels.empty()")) {
            m_start_first_level = false;
            run(active.front());
        }
    }
    if (cfg_play_all_game_actions.get() && progress->level_id_curr().empty() && !active.empty())
        run(active.front());
}

void CampaignScreen::on_calculate()
{
    shell::BasicScreen::on_calculate();
    const engine::App* application = engine::app();
    // Milliseconds to seconds: a step of 16 ms gives 0.016. Without an application the step is 0
    // and nothing advances.
    const float dt = float(application ? application->step_ms() : 0) / 1000.f;
    {
        // Held for this block only; the closing steps below, which push and hide screens, run
        // after it is released.
        const std::lock_guard<std::recursive_mutex> lock(map_lock());
        if (m_rebuild) {
            rebuild_level_buttons();
            m_rebuild = false;
        }
        if (m_render)
            m_render->update(dt);
        for (const auto& button : m_buttons)
            button->update(dt);
    }
    core::CampaignProgressBase* progress = campaign_progress();
    // Closing waits until the map is on top and no screen change is pending, so it cannot cut in
    // while other screens are coming or going. A missing progress counts as having no open level.
    // m_closing lets this happen once.
    if (m_closing || (progress && !progress->levels_active().empty()) || !is_top() || !m_controller ||
        !m_controller->screen_system().changes_empty())
        return;
    // The campaign is over.
    m_closing = true;
    start_hide(true);
    const engine::Skin* common = engine::common_skin();
    // The results screen is opt-in: a skin that does not mention it gets false.
    if (common && common->boolean("menu/game/campaign_complete", "show_best_results_screen", false))
        m_controller->push_modal(flow::create_best_results_screen(&m_controller->session()));
    hide();
}

void CampaignScreen::on_escape()
{
    if (m_closing)
        return;
    // The same flag on_calculate() uses, so leaving by hand and closing at the campaign's end
    // cannot both run.
    m_closing = true;
    close();
}

// ---- the level buttons ----

StrDup CampaignScreen::level_button_id(StrDup level_id) const
{
    core::CampaignBase* campaign = m_controller ? m_controller->session().campaign() : nullptr;
    // Buttons are an optional ability of a campaign. A null campaign also casts to null, so both
    // cases are reported and give an empty id.
    const auto* buttons = dynamic_cast<const core::campaign::CampaignButtonsInterface*>(campaign);
    if (!soft_check(buttons != nullptr, "buttons_interface"))
        return {};
    return buttons->level_button_id(level_id);
}

// Updates the buttons in place instead of starting over. With buttons for A and B and open levels
// B and C, A's is removed, B's object is kept and C's is added at the end. m_buttons and
// m_button_levels are parallel and must change together, index for index.
void CampaignScreen::rebuild_level_buttons()
{
    core::CampaignProgressBase* progress = campaign_progress();
    if (!progress)
        return;
    const std::vector<StrDup> levels = progress->levels_active();
    std::set<std::string> ids;
    for (const auto& button : m_buttons)
        if (!ids.insert(button->button_id()).second)
            soft_check_failed("buttons_ids_exists.find(button_id) == buttons_ids_exists.end()");
    // The buttons of levels no longer open go.
    for (std::size_t i = m_buttons.size(); i-- > 0;)
        if (std::find(levels.begin(), levels.end(), m_button_levels[i]) == levels.end()) {
            // Freeing the id matters for shared buttons: if A closes while B, with the same button
            // id, is still open, the loop below can now make the button for B.
            ids.erase(m_buttons[i]->button_id());
            // The walk runs from the last index down, so an erase does not shift the entries still
            // to be visited.
            m_buttons.erase(m_buttons.begin() + std::ptrdiff_t(i));
            m_button_levels.erase(m_button_levels.begin() + std::ptrdiff_t(i));
        }
    // A level that shares its button with an earlier open level gets none of its own.
    for (const StrDup& level : levels) {
        const StrDup id = level_button_id(level);
        if (id.empty() || ids.count(id.str()))
            continue;
        auto button = create_level_button(level);
        if (!soft_check(button != nullptr, "button"))
            continue;
        m_buttons.push_back(std::move(button));
        m_button_levels.push_back(level);
        ids.insert(id.str());
    }
    const engine::Skin* common = engine::common_skin();
    // Tooltips are made anew for kept buttons too, because their text depends on the level's next
    // action and its saved game. They are on unless the common skin turns them off.
    if (!common || common->boolean(node, "level_buttons_tooltips_need", true))
        for (const auto& button : m_buttons)
            attach_level_tooltip(*button);
}

std::shared_ptr<LevelButton> CampaignScreen::create_level_button(StrDup level_id)
{
    // An empty id is the one case that returns null. Otherwise the skin node is the map's node
    // plus "/level-button/" and the id.
    const StrDup id = level_button_id(level_id);
    if (id.empty())
        return nullptr;
    auto button = std::make_shared<LevelButton>(&control(), path_of("/level-button/") + id.str(), id.str(), 0,
                                                     &m_images);
    // The click handler keeps its own copy of the id, so it does not depend on where the button
    // sits in the vectors.
    const std::string level = level_id.str();
    button->set_on_click([this, level] { start_level(level); });
    button->set_enabled(true);
    button->set_available(true);
    return button;
}

const std::vector<std::shared_ptr<LevelButton>>& CampaignScreen::buttons()
{
    // Lets a caller see current buttons even if it asks between a runner's notify and the next
    // on_calculate().
    if (m_rebuild) {
        rebuild_level_buttons();
        m_rebuild = false;
    }
    return m_buttons;
}

std::vector<std::string> CampaignScreen::level_buttons()
{
    // Called for its rebuild; the returned buttons are not needed, but m_button_levels is only up
    // to date after it.
    buttons();
    std::vector<std::string> levels;
    for (const StrDup& level : m_button_levels)
        levels.push_back(level.str());
    return levels;
}

std::wstring CampaignScreen::level_tooltip_text(const std::string& level_id) const
{
    core::CampaignProgressBase* progress = campaign_progress();
    const engine::Skin* skin = engine::skin();
    if (!progress || !skin)
        return {};
    const StrDup level(level_id.c_str());
    // The texts are keyed by button id, not level id. For button "b3" at action index 2 the key
    // tried first is "menu/campaign/levels/b3/tooltip/level_action_2", then
    // "menu/campaign/levels/b3/tooltip".
    const std::string root = levels_texts + level_button_id(level).str() + "/tooltip";
    // A level may say something else before each of its actions.
    const std::string by_action = root + "/level_action_" + std::to_string(progress->level_action_curr_index(level));
    const std::string key = skin->text_exist(by_action) ? by_action : root;
    // Tooltips are rebuilt again and again, so each missing key is reported once per run of the
    // program.
    static std::set<std::string> reported;
    if (!skin->text_exist(key) && reported.insert(key).second)
        soft_check_failed("Нет текста для level_button_tooltip, text_key = \"", key, "\"");
    return skin->text(key);
}

void CampaignScreen::attach_level_tooltip(LevelButton& button)
{
    // The level is found through the button's index, so a button must be in m_buttons before its
    // tooltip is attached; otherwise this returns without one.
    const auto at = std::find_if(m_buttons.begin(), m_buttons.end(),
                                 [&](const std::shared_ptr<LevelButton>& b) { return b.get() == &button; });
    if (at == m_buttons.end())
        return;
    const std::string level = m_button_levels[std::size_t(at - m_buttons.begin())].str();
    auto content = std::make_shared<gui::ControlsArray>(nullptr);
    // The texts are the level's own, not the language texts of the styles' nodes.
    auto description = std::make_shared<engine::StaticText>(
        nullptr, std::string(tooltip_root) + "/level_description/StaticText", level_tooltip_text(level));
    description->fit_to_text();
    const math::Dimensions2<int> size = description->dimensions();
    content->add(description, math::RectI(0, 0, size.x, size.y));
    const engine::Skin* skin = engine::skin();
    const std::string objs_left_key = std::string(levels_texts) + "tooltip/objs_left";
    if (skin && skin->text_exist(objs_left_key)) {
        // A negative count means there is nothing to tell and the line is left out. Zero is
        // reported but still shown; 5 puts "5" in place of "%value%".
        const int left = saved_level_objs_left(level);
        if (left == 0)
            soft_check_failed("В уровне осталось взять 0 предметов и будет такой тултип, возможно при невыполненном "
                              "necessary_action, возможно надо тогда 1 ставить");
        if (left >= 0) {
            TextSubstitutions subs;
            subs.set(L"%value%", left);
            auto line = std::make_shared<engine::StaticText>(nullptr, std::string(tooltip_root) + "/objs_left/StaticText",
                                                             skin->text_format(objs_left_key, subs));
            line->fit_to_text();
            // Read after the description was added, so the objects line starts where the content
            // so far ends: below a description 40 high, top is 40.
            const int top = content->dimensions().y;
            content->add(line, math::RectI(0, top, line->dimensions().x, top + line->dimensions().y));
        }
    }
    button.set_tooltip(std::make_shared<engine::Tooltip>(tooltip_root, content, "common_property_manager_id"));
}

int CampaignScreen::saved_level_objs_left(const std::string& level_id) const
{
    core::Session* session = m_controller ? &m_controller->session() : nullptr;
    const StrDup level(level_id.c_str());
    // All three are needed: a session, a saved game for this level and an installed reader. The
    // path is asked for only once the saved game is known to exist.
    if (!session || !session->saved_game_exists(level) || !g_objs_left_reader)
        return -1;
    return g_objs_left_reader(session->saved_game_path(level));
}

void CampaignScreen::start_level(const std::string& level_id)
{
    // Button clicks and the location-change access come this way and must pass the player checks.
    // The map's automatic starts call run() directly and do not.
    core::Session* session = m_controller ? &m_controller->session() : nullptr;
    const core::CampaignPlayerPtr player = core::current_player_of(session);
    if (!soft_check(player != nullptr, "player"))
        return;
    // Only the campaign mode plays a level picked on the map.
    if (player->game_mode == 0)
        run(StrDup(level_id.c_str()));
}

void CampaignScreen::run(StrDup level_id)
{
    // The one gate before the runner: callers may pass an empty id or have no runner, and nothing
    // happens.
    if (m_runner && !level_id.empty())
        m_runner->start_level(level_id);
}

bool CampaignScreen::campaign_button_allowed()
{
    core::CampaignProgressBase* progress = campaign_progress();
    if (!progress)
        return true;
    const std::vector<StrDup> active = progress->levels_active();
    // Order of the cases: no progress allows leaving, no open level forbids it, no chapter allows
    // it.
    if (active.empty())
        return false;
    const core::ChapterDescriptor* current = progress->chapter_curr();
    if (!current)
        return true;
    const StrDup automatic = current->start_level_auto();
    // With open levels A and B, an automatic level A gives false; an automatic level C, or none,
    // gives true.
    return automatic.empty() || std::find(active.begin(), active.end(), automatic) == active.end();
}

// ---- Back and the diary ----

void CampaignScreen::on_back_button()
{
    // Only the top screen opens the menu, so a second click cannot stack another one over it.
    if (!is_top() || !m_controller)
        return;
    auto menu = flow::create_game_break_screen();
    menu->set_notify([this](flow::GameBreakScreen::ButtonId choice) {
        // The menu is popped before the choice is acted on, so leaving or opening the options does
        // not happen on top of it. Any other choice just returns to the map.
        m_controller->pop();
        if (choice == flow::GameBreakScreen::id_exit)
            on_escape();
        else if (choice == flow::GameBreakScreen::id_options)
            m_controller->push_modal(std::make_shared<OptionsScreen>(shell::screen_system()));
    });
    m_controller->push_modal(menu);
}

void CampaignScreen::on_diary_button()
{
    if (is_top() && m_controller)
        m_controller->push_modal(std::make_shared<DiaryScreen>());
}

// ---- drawing ----

void CampaignScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    // Held for the whole drawing, so a chapter load cannot replace the picture or the animation
    // halfway through. The steps run from back to front, and a later one covers an earlier one
    // where they overlap.
    const std::lock_guard<std::recursive_mutex> lock(map_lock());
    if (m_background)
        graphics.DrawImage(m_background.get(), 0.f, 0.f);
    // The renderer made in the constructor has no animation yet, so its presence alone is not
    // enough to draw.
    if (m_render && m_render->has_animation())
        m_render->render(graphics);
    shell::BasicScreen::on_screen_control_draw(graphics);
    for (const auto& button : m_buttons)
        button->draw(graphics);
    if (m_plane_above)
        graphics.DrawImage(m_plane_above.get(), float(m_plane_above_at.x), float(m_plane_above_at.y));
    if (m_caption && !m_caption->text().empty())
        m_caption->draw(graphics);
    draw_brackets(graphics);
}

void CampaignScreen::draw_brackets(fw::Graphics& graphics)
{
    // The local pointers keep both pictures alive during the call below, which receives raw
    // pointers.
    const std::shared_ptr<fw::Image> left = m_images.load_image(bracket_left, lib::no_check);
    const std::shared_ptr<fw::Image> right = m_images.load_image(bracket_right, lib::no_check);
    draw_hover_brackets(graphics, {m_back.get(), m_diary.get()}, left.get(), right.get());
}

} // namespace korvo::game::menu
