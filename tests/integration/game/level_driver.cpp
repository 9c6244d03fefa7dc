#include "level_driver.h"

#include "game/flow/empty_screen.h"
#include "game/flow/level_complete_screen.h"
#include "game/gui/tooltips.h"
#include "game/level/game_desktop.h"
#include "game/level/desktop/desktop_renderers.h"
#include "game/level/desktop/level_end.h"
#include "game/level/desktop/desktop_effects.h"
#include "game/level/desktop/desktop_view.h"
#include "game/level/game_screen.h"
#include "game/level/hud/interface.h"
#include "game/level/hud/task_list_interface.h"
#include "game/scene/effects/click_marks.h"
#include "game/scene/fairy/fairies_manager.h"
#include "game/scene/fairy/fairy_renderer.h"
#include "game/scene/ghosts/ghost_renderer.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/game/game.h"
#include "engine/gui/control.h"
#include "engine/gui/text_button.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/shape.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/level/plane.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasks/task_analysis.h"
#include "platform/window/keys.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace korvo::test {

namespace level = game::level;
namespace scene = game::scene;
namespace flow = game::flow;
using game::logic::Game;
using platform::os::MessageType;

namespace {

// Play seconds between two bad clicks, well above the span in which three make a foul.
constexpr float bad_click_spacing = 3.0f;
// Play seconds a done element's cell may take to leave the panel: its object's flight to
// the cell and the cell's disappearance take well under this at any game speed.
constexpr float cell_leaving_time = 12.0f;
// Steps a tip's press may take to spend the charge.
constexpr int tip_spending_steps = 60;
// Steps a fairy may take to come into reach, and once caught to reach the tip button and go.
constexpr int fairy_steps = 600;
// The pointer's own picture is drawn below and to the right of its point.
constexpr int cursor_left = 16, cursor_right = 48;

math::Point2<int> logical_of_scene(const level::GameDesktop& desktop, const math::Point2F& scene)
{
    // The desktop shows the scene point s at its own place plus (x, y) + s * (w, h).
    const level::ViewRect view = desktop.desktop_view().view();
    const math::Point2<int> origin = desktop.absolute_position();
    return {origin.x + static_cast<int>(std::lround(view.x + scene.x * view.w)),
            origin.y + static_cast<int>(std::lround(view.y + scene.y * view.h))};
}

// A person can click a scene point that shows on the desktop, outside the HUD's panel.
bool hud_covers(const level::GameDesktop& desktop, const math::Point2F& scene)
{
    const math::Point2<int> at = logical_of_scene(desktop, scene);
    const math::Point2<int> origin = desktop.absolute_position();
    if (at.x < origin.x || at.y < origin.y || at.x >= origin.x + desktop.dimensions().x ||
        at.y >= origin.y + desktop.dimensions().y)
        return true;
    const level::Interface* hud = desktop.interface();
    return hud && hud->contains_point(at);
}

// The same place of another window of the differences mode, when it shows.
std::optional<math::Point2F> twin_to_click(const Game& game, const level::GameDesktop& desktop, const math::Point2F& p)
{
    for (const auto& here : game.windows())
        if (here.contains(p))
            for (const auto& there : game.windows())
                if (!(there == here))
                    if (const math::Point2F twin = there.to_screen(here.to_window(p)); !hud_covers(desktop, twin))
                        return twin;
    return std::nullopt;
}

// Where a person clicks for a scene point: the point itself when it shows, else, in the
// differences mode, the same place of another window that shows (the logic compares the
// two windows, so either place takes the difference); none when no such place shows.
// With `twin_first` the differences mode clicks the other window's place when it shows.
std::optional<math::Point2F> point_to_click(const Game& game, const level::GameDesktop& desktop, const math::Point2F& p,
                                            bool twin_first = false)
{
    const bool differences = game.play_mode() == Game::search_differences;
    if (differences && twin_first)
        if (const std::optional<math::Point2F> twin = twin_to_click(game, desktop, p))
            return twin;
    if (!hud_covers(desktop, p))
        return p;
    if (!differences)
        return std::nullopt;
    return twin_to_click(game, desktop, p);
}

// The mission completes as through the developer's complete key: the level's end does
// not wait for the cells of the elements still open.
void complete_through_the_logic(level::GameDesktop& desktop)
{
    desktop.level_end().set_complete_allowed();
    desktop.game().mission()->do_complete();
}

// The list shows one counter cell for all its elements (the differences, counted pairs):
// a take completes an element without a cell of its own leaving.
bool one_counter_cell(const game::logic::TaskList& list)
{
    if (list.type() == game::logic::task_list_type_differences)
        return true;
    const auto* pairs = dynamic_cast<const game::logic::TasksListPairs*>(&list);
    return pairs && pairs->task_mode() == game::logic::pairs_task_mode_num;
}

game::headless::Reachable reachable_on(const Game& game, const level::GameDesktop& desktop)
{
    return [&game, &desktop](const math::Point2F& p) { return point_to_click(game, desktop, p).has_value(); };
}

} // namespace

platform::os::Point LevelDriver::parking_point(const level::GameDesktop& desktop) const
{
    const math::Point2<int> origin = desktop.absolute_position();
    const level::Interface* hud = desktop.interface();
    const level::HudRect panel = hud ? hud->background_rect() : level::HudRect{};
    // Low on the panel, between its buttons; without a HUD the desktop's lower corner.
    const math::Point2<int> at = panel.bottom > panel.top
                                     ? math::Point2<int>{(panel.left + panel.right) / 2, panel.bottom - 12}
                                     : math::Point2<int>{origin.x + 4, origin.y + desktop.dimensions().y - 4};
    return window_point_of_logical(m_app, at);
}

platform::os::Point window_point_of_logical(const ScriptedGame& app, const math::Point2<int>& logical)
{
    const platform::os::Point point{logical.x, logical.y};
    return app.window() ? app.window()->to_client(point) : point;
}

platform::os::Point window_point_of_scene(const ScriptedGame& app, const level::GameDesktop& desktop,
                                          const math::Point2F& scene)
{
    return window_point_of_logical(app, logical_of_scene(desktop, scene));
}

level::GameScreen* LevelDriver::level() const
{
    level::GameScreen* screen = m_app.top<level::GameScreen>();
    return screen && screen->desktop() && screen->desktop()->game().task_list() ? screen : nullptr;
}

DriveReport LevelDriver::play(const DriveOptions& options)
{
    DriveReport report;
    m_options = &options;
    level::GameScreen* first = level();
    if (!first) {
        report.failure = "no level on top but " + m_app.top_name();
        return report;
    }
    const int initial = game::headless::objs_asked(*first->desktop()->game().task_list());
    // Their spots are drawn from a copy: the rest of the run draws as it would without them.
    const Random drawn_before = m_random;
    for (int click = 0; click < options.bad_clicks_at_start && level() == first; ++click)
        bad_click(*first->desktop(), report, options);
    m_random = drawn_before;
    m_leaving.clear();
    std::uint64_t mark = ~std::uint64_t(0);
    int still = 0, away = 0, out_of_reach = 0;
    while (report.failure.empty()) {
        level::GameScreen* screen = level();
        if (!screen) {
            if (m_app.top<flow::EmptyScreen>()) {
                if (!close_lesson(report, options))
                    report.failure = "a lesson's overlay stays after its OK";
                continue;
            }
            if (m_app.top<flow::LevelCompleteScreen>()) {
                report.complete = true;
                check_cells_leaving(0.0f, true, report);
                return report;
            }
            // A message or a confirmation above the level: a person reads it and closes it.
            if (++away > options.steps_before_dismissing) {
                report.dismissed.push_back(m_app.top_name());
                m_app.input.key(platform::os::vk::enter);
                away = 0;
                if (report.dismissed.size() > 20)
                    report.failure = "the screens above the level keep coming: " + m_app.top_name();
                continue;
            }
            m_app.step();
            continue;
        }
        away = 0;
        level::GameDesktop& desktop = *screen->desktop();
        Game& game = desktop.game();
        if (game.mission() && game.mission()->state() == game::logic::Mission::complete) {
            // The level's screen stays until the complete screen comes over it.
            if (!m_app.step_until([&] { return m_app.top<flow::LevelCompleteScreen>() != nullptr; }, 1200))
                report.failure = "the mission completed but no complete screen came, top " + m_app.top_name();
            report.complete = report.failure.empty();
            check_cells_leaving(0.0f, true, report);
            return report;
        }
        if (game.mission() && game.mission()->state() == game::logic::Mission::failed) {
            report.failure = "the mission failed";
            return report;
        }
        check_cells_leaving(game.play_time(), false, report);
        const game::logic::TaskList& list = *game.task_list();
        const std::uint64_t now = (std::uint64_t(list.num_not_expired_elements()) << 32) |
                                  static_cast<std::uint32_t>(game::headless::objs_asked(list));
        still = now == mark ? still + 1 : 0;
        mark = now;
        if (still > options.stuck_steps) {
            if (!options.complete_out_of_reach || !report.out_of_reach.empty()) {
                report.failure = stuck_report(desktop);
                return report;
            }
            // Some of what is left cannot be clicked (a pair of which one lies out of reach).
            report.out_of_reach = stuck_report(desktop);
            complete_through_the_logic(desktop);
            continue;
        }
        if (options.stop_half_way && initial > 1 && game::headless::objs_asked(list) <= initial / 2) {
            report.half_way = true;
            // The cells of the last takes leave before the level is left.
            for (int step = 0; step < options.stuck_steps && !m_leaving.empty() && level() == screen; ++step) {
                m_app.step();
                check_cells_leaving(game.play_time(), false, report);
            }
            return report;
        }
        if (catch_fairy(desktop, report))
            continue;
        if (options.bad_click_every > 0 && m_takes_since_bad >= options.bad_click_every &&
            game.play_time() - m_last_bad_click >= bad_click_spacing) {
            bad_click(desktop, report, options);
            continue;
        }
        if (options.tip_every > 0 && m_takes_since_tip >= options.tip_every && game.tip_charged())
            tip_click(desktop, report);
        // The tip may have closed the level's screen's turn: look again from the top.
        if (level() != screen)
            continue;
        if (take_next(desktop, options, report))
            continue;
        if (!report.failure.empty())
            break;
        m_plan = game::headless::plan_for_shown_element(game, m_random, reachable_on(game, desktop));
        m_pair_picked = false;
        if (!m_plan.empty()) {
            out_of_reach = 0;
            continue;
        }
        m_app.step();
        if (options.complete_out_of_reach && report.out_of_reach.empty() &&
            ++out_of_reach > options.steps_out_of_reach) {
            // What is left cannot be clicked through the window: noted, and the mission is
            // completed through the logic so that the campaign goes on.
            report.out_of_reach = stuck_report(desktop);
            complete_through_the_logic(desktop);
        }
    }
    return report;
}

bool LevelDriver::take_next(level::GameDesktop& desktop, const DriveOptions& options, DriveReport& report)
{
    Game& game = desktop.game();
    level::GameScreen* screen = level();
    const game::headless::Reachable reachable = reachable_on(game, desktop);
    while (!m_plan.empty()) {
        const game::headless::PlanStep step = m_plan.front();
        m_plan.erase(m_plan.begin());
        std::shared_ptr<game::logic::MaterialObj> obj = step.first.lock();
        if (!obj || game.is_removed(*obj))
            continue;
        if (step.second == game::logic::move_obj_action) {
            std::ostringstream out;
            out << "a move of " << obj->obj_data_id() << " is the only way: the driver does not drag";
            report.failure = out.str();
            return false;
        }
        const std::optional<math::Point2F> at = game::headless::click_point(game, obj, reachable);
        if (!at)
            continue;
        const math::RectF box = obj->shape()->bounding_rect();
        // A take of the differences clicks the other picture's place once the object's own
        // picture has taken one: the level puts each difference in either picture at random,
        // and a run clicks both whichever they are.
        const bool own_picture_took =
            report.windows_that_took.count(game::logic::find_box_containing(game.windows(), *at)) > 0;
        const math::Point2F clicked_at = *point_to_click(game, desktop, *at, own_picture_took);
        const platform::os::Point click = window_point_of_scene(m_app, desktop, clicked_at);
        const platform::os::Point top_left = window_point_of_scene(m_app, desktop, {box.left, box.top});
        const platform::os::Point bottom_right = window_point_of_scene(m_app, desktop, {box.right, box.bottom});

        const int asked = game::headless::objs_asked(*game.task_list());
        const std::uint32_t left = game.task_list()->num_not_expired_elements();
        const std::weak_ptr<game::logic::TaskList> list_before = game.task_list();
        const auto open_cells = cells_of_open_elements(desktop);

        // The pointer rests on the HUD's panel in both frames, away from the object, so
        // that only the take changes what shows of it.
        const platform::os::Point park = parking_point(desktop);
        m_app.input.move_mouse(park.x, park.y);
        const std::optional<GameFrame> before = options.check_pixels ? m_app.frame() : std::nullopt;
        m_app.input.move_mouse(click.x, click.y);
        m_app.input.mouse(MessageType::button_down, click.x, click.y);
        m_app.input.mouse(MessageType::button_up, click.x, click.y);
        m_app.input.move_mouse(park.x, park.y);
        ++report.takes;
        ++m_takes_since_bad;
        ++m_takes_since_tip;
        // The level may leave in these steps (its last take): it is read while it lives.
        // Nor does the driver keep the object: the logic lets go of a taken one, and with
        // it goes its picture.
        const std::weak_ptr<level::GameDesktop> alive = screen->desktop();
        const std::weak_ptr<game::logic::MaterialObj> clicked = obj;
        // A click on a place of the differences may take the object of the other window,
        // which need not show: there only a change proves the take.
        const bool may_change_elsewhere = game.play_mode() == Game::search_differences;
        obj.reset();
        m_app.steps(options.steps_after_take);
        if (const std::shared_ptr<level::GameDesktop> still = alive.lock()) {
            Game& now = still->game();
            const bool took = !now.task_list() || game::headless::objs_asked(*now.task_list()) < asked ||
                              now.task_list()->num_not_expired_elements() < left || clicked.expired() ||
                              now.is_removed(*clicked.lock());
            // The first click of a pair only picks its object; the second takes both.
            const bool picked = now.play_mode() == Game::search_pairs && !m_pair_picked;
            m_pair_picked = picked && !took;
            if (m_pair_picked)
                return true;
            if (!took)
                ++report.missed;
            report.windows = now.windows().size();
            if (took)
                report.windows_that_took.insert(game::logic::find_box_containing(now.windows(), clicked_at));
            if (took && may_change_elsewhere) {
                ++report.differences_found;
                report.difference_marks = 0;
                for (const auto& renderer : still->renderers().list()) {
                    const auto* mark = dynamic_cast<const scene::DifferenceMarkRenderer*>(renderer.get());
                    if (!mark)
                        continue;
                    ++report.difference_marks;
                    std::set<int> pictures;
                    for (const math::RectF& ring : mark->boxes())
                        pictures.insert(game::logic::find_box_containing(
                            now.windows(), {(ring.left + ring.right) / 2.f, (ring.top + ring.bottom) / 2.f}));
                    report.marks_on_both_pictures = report.marks_on_both_pictures && pictures == std::set<int>{0, 1};
                }
            }
            // Each element the take completed: its cell is to leave the panel.
            if (const auto list = list_before.lock(); list && list == now.task_list())
                for (const auto& [index, cell] : open_cells)
                    if (list->element_expired(index))
                        m_leaving.push_back({cell, now.play_time()});
        }
        if (!before)
            return true;
        const std::optional<GameFrame> after = m_app.frame();
        if (!after)
            return true;
        // The rectangle without the pointer's picture where it rests.
        int changed = 0, compared = 0;
        for (int y = std::max(0, top_left.y); y < std::min(bottom_right.y, after->height); ++y)
            for (int x = std::max(0, top_left.x); x < std::min(bottom_right.x, after->width); ++x) {
                if (x >= park.x - cursor_left && x < park.x + cursor_right && y >= park.y - cursor_left &&
                    y < park.y + cursor_right)
                    continue;
                ++compared;
                changed += before->at(x, y) != after->at(x, y);
            }
        if (compared < 16 || (changed == 0 && may_change_elsewhere))
            ++report.takes_not_compared;
        else if (changed == 0)
            ++report.takes_without_change;
        return true;
    }
    return false;
}

bool LevelDriver::close_lesson(DriveReport& report, const DriveOptions& options)
{
    ++report.lessons;
    m_app.steps(10);
    if (options.on_lesson)
        options.on_lesson();
    for (int tooltip = 0; tooltip < 8; ++tooltip) {
        flow::EmptyScreen* overlay = m_app.top<flow::EmptyScreen>();
        if (!overlay)
            return true;
        const auto open = std::find_if(overlay->tooltips().begin(), overlay->tooltips().end(),
                                       [](const auto& t) { return t && !t->closed(); });
        if (open == overlay->tooltips().end())
            break;
        const engine::Control& ok = (*open)->button();
        const auto at = ok.absolute_position();
        const auto size = ok.dimensions();
        const platform::os::Point p = window_point_of_logical(m_app, {at.x + size.x / 2, at.y + size.y / 2});
        m_app.input.click(p.x, p.y);
        m_app.steps(3);
    }
    return m_app.step_until([&] { return m_app.top<flow::EmptyScreen>() == nullptr; }, 200);
}

void LevelDriver::bad_click(level::GameDesktop& desktop, DriveReport& report, const DriveOptions& options)
{
    Game& game = desktop.game();
    m_takes_since_bad = 0;
    // A click of the differences mode is tested around the pointer in both windows: no
    // spot is sure to take nothing, so that mode gets no bad clicks.
    if (game.play_mode() == Game::search_differences)
        return;
    if (game::headless::objs_asked(*game.task_list()) == 0)
        return;
    const std::optional<math::Point2F> at =
        game::headless::free_point(game, m_random, [&desktop](const math::Point2F& p) { return !hud_covers(desktop, p); });
    if (!at)
        return;
    // What lies at the point: a take by this click removes one of them. The count of
    // objects asked for is no measure, as a take before may land during the click.
    std::vector<std::weak_ptr<game::logic::MaterialObj>> under = game.objs_map().find(game, *at);
    const platform::os::Point click = window_point_of_scene(m_app, desktop, *at);
    m_app.input.click(click.x, click.y);
    ++report.bad_clicks;
    if (std::any_of(under.begin(), under.end(), [&game](const std::weak_ptr<game::logic::MaterialObj>& weak) {
            const auto obj = weak.lock();
            return !obj || game.is_removed(*obj);
        }))
        ++report.bad_clicks_that_took;
    m_last_bad_click = game.play_time();
    m_app.steps(2);
    if (options.on_bad_click)
        options.on_bad_click();
}

namespace {

// The point of the button that takes a click nearest to its middle: the button's picture
// (its hit mask) need not fill its rectangle.
std::optional<math::Point2<int>> point_on_button(engine::Control& button)
{
    const math::Point2<int> origin = button.absolute_position();
    const math::Dimensions2<int> size = button.dimensions();
    const math::Point2<int> middle{origin.x + size.x / 2, origin.y + size.y / 2};
    std::optional<math::Point2<int>> best;
    long best_distance = 0;
    for (int y = origin.y; y < origin.y + size.y; ++y)
        for (int x = origin.x; x < origin.x + size.x; ++x) {
            const long dx = x - middle.x, dy = y - middle.y, distance = dx * dx + dy * dy;
            if ((!best || distance < best_distance) && button.is_point_inside({x, y})) {
                best = math::Point2<int>{x, y};
                best_distance = distance;
            }
        }
    return best;
}

} // namespace

void LevelDriver::click_ghosts_away(level::GameDesktop& desktop)
{
    // A big ghost holds the HUD's buttons but the menu: a player clicks it away first.
    for (int tries = 0; tries < 600 && desktop.has_ghosts(); ++tries) {
        const auto ghosts = desktop.renderers().living_ghosts();
        if (ghosts.empty())
            break;
        const math::Point2F at = ghosts.front()->ghost().position();
        if (ghosts.front()->hit_test(at)) {
            const platform::os::Point click = window_point_of_scene(m_app, desktop, at);
            m_app.input.click(click.x, click.y);
        } else {
            m_app.steps(1);
        }
    }
}

bool LevelDriver::catch_fairy(level::GameDesktop& desktop, DriveReport& report)
{
    // A fairy keeps every click within its reach from the level, and a caught one still
    // does on its way to the tip button: a player catches her when she comes and lets her
    // go before clicking on.
    const std::weak_ptr<scene::FairyRenderer> seen = desktop.effects().fairies().last_fairy();
    if (seen.expired())
        return false;
    const std::weak_ptr<level::GameDesktop> alive = level() ? level()->desktop() : nullptr;
    bool clicked = false;
    for (int step = 0; step < fairy_steps; ++step) {
        // Her lesson may come as she flies in: read and closed, then she is caught.
        if (m_app.top<flow::EmptyScreen>()) {
            if (!close_lesson(report, *m_options))
                break;
            continue;
        }
        const std::shared_ptr<scene::FairyRenderer> fairy = seen.lock();
        if (!fairy || alive.expired() || level() == nullptr || level()->desktop() != alive.lock())
            break;
        // She enters from off the screen: a click reaches her only where the desktop shows.
        if (!fairy->caught() && !hud_covers(desktop, fairy->position())) {
            const platform::os::Point click = window_point_of_scene(m_app, desktop, fairy->position());
            m_app.input.click(click.x, click.y);
            clicked = true;
            if (fairy->caught())
                ++report.fairies_caught;
            continue;
        }
        m_app.steps(1);
    }
    if (!seen.expired())
        report.failure = clicked ? "a fairy stays though clicked" : "a fairy stays out of reach";
    return true;
}

void LevelDriver::tip_click(level::GameDesktop& desktop, DriveReport& report)
{
    click_ghosts_away(desktop);
    level::Interface* hud = desktop.interface();
    m_takes_since_tip = 0;
    if (!hud || !hud->tip_button() || !hud->tip_button()->is_visible())
        return;
    const std::optional<math::Point2<int>> at = point_on_button(*hud->tip_button());
    if (!at)
        return;
    const platform::os::Point click = window_point_of_logical(m_app, *at);
    const float charge = desktop.game().tip_progress();
    const std::weak_ptr<level::GameDesktop> alive = level() ? level()->desktop() : nullptr;
    m_app.input.click(click.x, click.y);
    ++report.tip_clicks;
    // The tip spends its charge once the button's press has gone through the HUD: a few
    // steps, not at once.
    const bool spent = m_app.step_until(
        [&] {
            const auto still = alive.lock();
            return !still || level() == nullptr || level()->desktop() != still || still->game().tip_progress() < charge;
        },
        tip_spending_steps);
    if (!spent)
        ++report.tips_not_used;
    // The tip points at objects of its own choice; the next plan starts from what shows.
    m_plan.clear();
    m_pair_picked = false;
}

std::vector<std::pair<std::uint32_t, std::weak_ptr<level::TaskElementInterface>>>
LevelDriver::cells_of_open_elements(level::GameDesktop& desktop) const
{
    std::vector<std::pair<std::uint32_t, std::weak_ptr<level::TaskElementInterface>>> cells;
    const game::logic::TaskList* list = desktop.game().task_list().get();
    if (!list || !desktop.interface() || one_counter_cell(*list))
        return cells;
    const level::TaskListInterface& panel = desktop.interface()->task_list_interface();
    for (std::uint32_t index : game::headless::shown_elements(*list))
        if (!list->element_expired(index))
            if (const auto cell = panel.find_element(static_cast<int>(index)))
                cells.emplace_back(index, cell);
    return cells;
}

void LevelDriver::check_cells_leaving(float play_time, bool level_ended, DriveReport& report)
{
    auto settled = [&](const LeavingCell& leaving) {
        const auto cell = leaving.cell.lock();
        if (!cell || cell->state() == level::TaskElementInterface::finished) {
            ++report.cells_left;
            return true;
        }
        if (level_ended || play_time - leaving.taken_at > cell_leaving_time) {
            ++report.cells_stayed;
            return true;
        }
        return false;
    };
    m_leaving.erase(std::remove_if(m_leaving.begin(), m_leaving.end(), settled), m_leaving.end());
}

std::string LevelDriver::stuck_report(level::GameDesktop& desktop) const
{
    Game& game = desktop.game();
    const game::logic::TaskList& list = *game.task_list();
    std::ostringstream out;
    out << "no progress: " << list.num_not_expired_elements() << " element(s) left, "
        << game::headless::objs_asked(list) << " object(s) asked; shown:";
    for (std::uint32_t index : game::headless::shown_elements(list)) {
        out << " [" << index;
        for (const auto& variant : game::logic::objs_for_task_element(game, list, index, false))
            for (const auto& action : variant) {
                out << " " << action.first->obj_data_id() << "/" << action.second;
                if (action.first->shape()) {
                    const math::RectF box = action.first->shape()->bounding_rect();
                    out << " at " << box.left << "," << box.top << "-" << box.right << "," << box.bottom;
                }
                if (!game::headless::click_point(game, action.first))
                    out << " (no visible point)";
                else if (!game::headless::click_point(game, action.first, reachable_on(game, desktop)))
                    out << " (off the screen or under the HUD)";
            }
        out << "]";
    }
    return out.str();
}

} // namespace korvo::test
