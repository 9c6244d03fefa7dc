#pragma once
#include "k/math/vector3.h"

// What some games offer their host beyond the frame. The host asks the running game for
// these by cast: a game without one simply does not hear the button or key, so a check
// button or developer key meant for another kind of game does nothing.
namespace korvo::game::minigames {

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

// The developer keys (cheating on) of games with a built-in editor, one operation per key;
// each does nothing unless the game gives it a meaning. The gears: E edits, P plays, G
// shows the outlines, S saves the points. The walk: F4 switches between play and edit, E
// between editing the walls and the enemy paths, S saves both scene files.
class MiniGameDeveloperKeys {
public:
    virtual ~MiniGameDeveloperKeys() = default;
    virtual void on_developer_key_e() {}
    virtual void on_developer_key_g() {}
    virtual void on_developer_key_p() {}
    virtual void on_developer_key_s() {}
    virtual void on_developer_key_f4() {}
};

// A game whose goal fills a bar: the share reached, 0 to 1 (the shifter's consumed
// elements against those it needs).
class MiniGameProgress {
public:
    virtual ~MiniGameProgress() = default;
    virtual float progress_share() const = 0;
};

// A game whose board can run out of moves (the shifter): the host asks every frame while
// the game runs on its top screen, and when no move is left it pauses the game, tells the
// player and shuffles.
class MiniGameShuffle {
public:
    virtual ~MiniGameShuffle() = default;
    virtual bool need_shuffle() const = 0;
    virtual void shuffle() = 0;
};

// The radio's on-screen controls: the player tunes a wave's length and amplitude with four
// buttons, submits it, and then holds the transmitter switch down to transmit.
class MiniGameRadioControls {
public:
    // The radio's phases, as its host reads them.
    static constexpr int state_tuning = 1;
    static constexpr int state_transmitting = 2;
    static constexpr int state_finished = 3;

    virtual ~MiniGameRadioControls() = default;
    virtual int radio_state() const = 0;
    // While tuning: 0 (the wave buttons are shown) to 255 (the switch has faded in).
    virtual float radio_fade() const = 0;
    virtual void increase_wave_length() = 0;
    virtual void decrease_wave_length() = 0;
    virtual void increase_amplitude() = 0;
    virtual void decrease_amplitude() = 0;
    virtual void submit_wave() = 0;
    virtual void transmitter_on() = 0;
    virtual void transmitter_off() = 0;
};

// The pick-lock's lock plane, which the developer buttons tilt: a unit normal and the
// in-plane axis the game computes from it.
class MiniGamePickLockControls {
public:
    virtual ~MiniGamePickLockControls() = default;
    virtual math::Vector3F plane_normal() const = 0;
    virtual void set_plane_normal(const math::Vector3F& normal) = 0;
    virtual math::Vector3F plane_first_axis() const = 0;
};

} // namespace korvo::game::minigames
