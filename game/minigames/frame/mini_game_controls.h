#pragma once
// What some games offer their host beyond the frame. The host asks the running game for
// these by cast: a game without one simply does not hear the button or key, so a check
// button or developer key meant for another kind of game does nothing.
namespace korvo::game::lib {

// The host's check button ("test_button"): the associations check their answers, the
// combination lock tests the code that is set.
class MiniGameCheckButton {
public:
    virtual ~MiniGameCheckButton() = default;
    virtual void on_check_button() = 0;
};

// The host's check switch ("test_check_button"): the pipe-move game shows or hides its
// test of the pipes laid so far.
class MiniGameTestSwitch {
public:
    virtual ~MiniGameTestSwitch() = default;
    virtual void set_test_checked(bool checked) = 0;
};

// The developer keys of games with a built-in editor (the gears' points, the walk's
// walls and paths). Each has a default that does nothing.
class MiniGameDeveloperKeys {
public:
    virtual ~MiniGameDeveloperKeys() = default;
    virtual void enter_edit_mode() {}         // E
    virtual void toggle_debug_drawing() {}    // G
    virtual void enter_play_mode() {}         // P
    virtual void save_edits() {}              // S
    virtual void toggle_editor_window() {}    // F4
};

// A game whose goal fills a bar: the share reached, 0 to 1 (the shifter's consumed
// elements against those it needs).
class MiniGameProgress {
public:
    virtual ~MiniGameProgress() = default;
    virtual float progress_share() const = 0;
};

} // namespace korvo::game::lib
