#pragma once
// What becomes of the player's saved game of a level as it is played: whether the level
// is resumed from it or begun anew, when it is written (at the level's start, after every
// step worth keeping, when the level is left in progress), when it goes (the level has
// ended) and what a restart puts back. LevelSaves does the file work; this decides.
//
// A level is in progress from its start until its mission is complete or lost; a lost one
// is never saved, since it would be lost again the moment it was resumed.
//
//   LevelProgress progress(host);      // host: the desktop, or a test's stand-in
//   progress.resume_or_begin();        // setting the level up
//   progress.keep_after_frame();       // the player took a step; kept by keep_if_due()
//   progress.restart_level();
#include <cstdint>
#include <limits>
#include <optional>

namespace korvo::game::level {

// What the decisions are given by the desktop that plays the level.
class LevelProgressHost {
public:
    virtual ~LevelProgressHost() = default;

    // ---- the level ----
    virtual bool has_level_info() const = 0;
    // A level with an id played as a game, not edited.
    virtual bool level_in_play() const = 0;
    // A session to keep files in; a desktop shown without one keeps nothing.
    virtual bool has_session() const = 0;
    // The mission's state (logic::Mission::State); none without a mission.
    virtual std::optional<std::int32_t> mission_state() const = 0;
    // The fouls the player's campaign data leaves on the level; none without that data.
    virtual std::optional<int> level_fouls_left() const = 0;
    // The level's end has handled a failure: the player's data is back at the level's start.
    virtual bool failure_handled() const = 0;

    // ---- the files (the saves) ----
    // A file lies where the level's saved game would (whatever its id).
    virtual bool saved_game_exists() const = 0;
    // A saved game the saves may read: an id that cannot name a file has none (logged).
    virtual bool has_saved_game() const = 0;
    virtual bool load_level_state() = 0;
    virtual bool save_level_state() = 0;
    virtual void remove_saved_game() = 0;
    virtual bool save_state_for_level_restart() = 0;
    virtual bool load_state_for_level_restart() = 0;
    // The player's profiles written, when someone is logged in.
    virtual void save_profiles() = 0;

    // ---- the level's game ----
    // The game emptied, before a saved game is read over it.
    virtual void reset_game() = 0;
    // The scene's renderers dropped, before another game replaces the one they draw.
    virtual void clear_renderers() = 0;
    // The level's game made from its files (a level that cannot be read is left without one).
    virtual void create_new_game() = 0;
    // The level's game replaced in play: resumed from its saved game or begun anew.
    virtual void game_replaced(bool resumed) = 0;
    // What the level announced for later (screens, mini-games) is not wanted any more.
    virtual void cancel_announced() = 0;
    // The level set up again from its record, as at its first start.
    virtual void set_level_anew() = 0;
};

class LevelProgress {
public:
    explicit LevelProgress(LevelProgressHost& host) : m_host(host) {}

    // ---- the level's start ----
    // Restores the saved game of the level in play and deletes it (the level saves itself
    // again as it goes); without one, or with one that cannot be read, the restart copy is
    // made and the level begins anew. True when it was resumed.
    bool resume_or_begin();
    // The level has started at this moment of its clock.
    void note_started(float play_time);
    bool started() const { return m_started; }
    float start_time() const { return m_start_time; }

    // ---- the level as it stands ----
    // Lost: its mission failed, or its last foul taken after the mission's last step.
    bool level_lost() const;
    // Started, neither complete nor lost, and no failure has put the player back at its start.
    bool level_in_progress() const;

    // ---- keeping it ----
    // The saved game of a level still being played.
    void save_if_in_progress();
    // The level's saved game and the player's profiles written now, so that a run that
    // ends without its exit resumes the level as it stands.
    void keep_progress();
    // The player took a step worth keeping: kept at the end of the frame.
    void keep_after_frame() { m_keep_due = true; }
    void keep_if_due();
    // A level that has ended is not resumed at the next start.
    void drop_saved_game();
    // The developer's read-back: the saved game over the level in play; false (and nothing
    // changed) without one, and false with the level begun anew when it cannot be read.
    bool load_saved_level();

    // ---- leaving and restarting ----
    // A lost level gives the player back the files of its start (the restart copy, used up).
    void restore_level_start();
    // The game emptied and the level no longer started.
    void reset_level();
    // Back to the level's start: the player's data and results of that moment, a new game.
    void restart_level();
    // The desktop goes: a level left in play is resumed at the next start; one that has
    // ended leaves none of the saved games it wrote as it went.
    void leave();

private:
    LevelProgressHost& m_host;
    bool m_started = false;
    float m_start_time = std::numeric_limits<float>::infinity();
    bool m_keep_due = false;
};

} // namespace korvo::game::level
