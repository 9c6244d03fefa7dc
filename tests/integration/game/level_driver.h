#pragma once
// Plays the level on the top game screen through the window, as the headless player
// plays it through the logic: it reads what the task list shows, picks the objects that
// complete a shown element, puts the pointer on a visible pixel of one (found through
// the object's real shape) and clicks there; now and then it clicks where nothing can
// be taken, or presses the HUD's tip button when the tip is charged. Every point goes
// from the scene to the logical screen (the desktop's place and its view) and on to the
// window's client area, and every click is a message in the window's queue.
#include "scripted_game.h"

#include "choices/level_choices.h"

#include "k/math/vector2.h"
#include "k/random.h"
#include "platform/window/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korvo::game::level {
class GameDesktop;
class GameScreen;
class TaskElementInterface;
} // namespace korvo::game::level

namespace korvo::test {

struct DriveOptions {
    // A click where nothing can be taken after this many takes (0: none); a few play
    // seconds apart, so that they never add up to a foul.
    int bad_click_every = 3;
    // Bad clicks one after another as the level starts, as a new player clicks about (two
    // stay below a foul).
    int bad_clicks_at_start = 0;
    // The tip button after this many takes whenever the tip is charged (0: never).
    int tip_every = 4;
    // Stop once the task asks for half the objects it asked for at the start.
    bool stop_half_way = false;
    // Frames read back around each take, to see the object's pixels change.
    bool check_pixels = true;
    // Steps after a take before its pixels are compared.
    int steps_after_take = 8;
    // Steps without progress before the level counts as stuck.
    int stuck_steps = 600;
    // Steps in which nothing shown can be clicked through the window before the mission
    // is completed through the logic (when allowed); the report says what was left.
    bool complete_out_of_reach = true;
    int steps_out_of_reach = 300;
    // Steps a screen other than the level's may stay on top before it is answered with
    // Enter, as a person closes a message.
    int steps_before_dismissing = 120;
    // Told while a lesson's overlay is up, before the player closes it.
    std::function<void()> on_lesson;
    // Told just after a bad click, while its mark is on the scene.
    std::function<void()> on_bad_click;
};

struct DriveReport {
    bool complete = false;
    bool half_way = false;
    int takes = 0;
    // Clicks on a wanted object after which the task asked for no less.
    int missed = 0;
    int bad_clicks = 0;
    // Bad clicks after which the task asked for less: something was taken after all.
    int bad_clicks_that_took = 0;
    int tip_clicks = 0;
    // Tip presses on a charged tip that left the charge as it was.
    int tips_not_used = 0;
    // Fairies caught on the scene (each waited for until she was gone).
    int fairies_caught = 0;
    // Takes whose object's rectangle showed the same pixels after as before.
    int takes_without_change = 0;
    // Takes whose object lay under the pointer's own picture: their pixels are not compared.
    int takes_not_compared = 0;
    // Elements a take completed whose own cell of the HUD's task list then left the panel,
    // and those whose cell was still there some play seconds later (or when the level ended).
    int cells_left = 0;
    int cells_stayed = 0;
    // The level's windows, and those (by index) in which a click through the window took
    // something: a differences level's two pictures both take their differences.
    std::size_t windows = 0;
    std::set<int> windows_that_took;
    // A differences level's found differences, and the rings on the scene round them
    // (each on both pictures) after the last take the level lived through.
    int differences_found = 0;
    int difference_marks = 0;
    bool marks_on_both_pictures = true;
    // Lesson overlays met, each closed by its OK button through the window.
    int lessons = 0;
    // Screens above the level that were answered with Enter, by name.
    std::vector<std::string> dismissed;
    // What was left out of reach when the mission was completed through the logic.
    std::string out_of_reach;
    // Why the level could not be played to its end; empty when it could.
    std::string failure;
};

// The window's client point of a scene point of the desktop.
platform::os::Point window_point_of_scene(const ScriptedGame& app, const game::level::GameDesktop& desktop,
                                          const math::Point2F& scene);
// The window's client point of a logical screen point.
platform::os::Point window_point_of_logical(const ScriptedGame& app, const math::Point2<int>& logical);

class LevelDriver {
public:
    LevelDriver(ScriptedGame& app, std::uint32_t seed) : m_app(app), m_random(seed) {}

    // Plays the level on top until its mission completes (the level's screen then
    // gives way to the complete screen), until half-way when asked, or until it is
    // stuck or the level's screen is gone.
    DriveReport play(const DriveOptions& options);

private:
    game::level::GameScreen* level() const;
    bool take_next(game::level::GameDesktop& desktop, const DriveOptions& options, DriveReport& report);
    void bad_click(game::level::GameDesktop& desktop, DriveReport& report, const DriveOptions& options);
    void tip_click(game::level::GameDesktop& desktop, DriveReport& report);
    void click_ghosts_away(game::level::GameDesktop& desktop);
    // Catches the fairy on the scene and waits for her to go; false when there is none.
    bool catch_fairy(game::level::GameDesktop& desktop, DriveReport& report);
    // A lesson's overlay on top: read for a while, then each tooltip's OK clicked; false
    // when the overlay would not go.
    bool close_lesson(DriveReport& report, const DriveOptions& options);
    std::string stuck_report(game::level::GameDesktop& desktop) const;
    // The cells of the shown elements not yet done, each by its element.
    std::vector<std::pair<std::uint32_t, std::weak_ptr<game::level::TaskElementInterface>>>
    cells_of_open_elements(game::level::GameDesktop& desktop) const;
    // Counts the awaited cells that have left; at the level's end (or past their time)
    // the ones still there count as stayed.
    void check_cells_leaving(float play_time, bool level_ended, DriveReport& report);
    // Where the pointer rests between clicks: on the HUD's panel, off the scene.
    platform::os::Point parking_point(const game::level::GameDesktop& desktop) const;

    ScriptedGame& m_app;
    Random m_random;
    const DriveOptions* m_options = nullptr;
    std::vector<game::headless::PlanStep> m_plan;
    int m_takes_since_bad = 0;
    int m_takes_since_tip = 0;
    float m_last_bad_click = -100.0f;
    // In the pairs mode: the last click picked the first object of a pair.
    bool m_pair_picked = false;
    // Cells whose element a take completed, with the play time of the take.
    struct LeavingCell {
        std::weak_ptr<game::level::TaskElementInterface> cell;
        float taken_at = 0.0f;
    };
    std::vector<LeavingCell> m_leaving;
};

} // namespace korvo::test
