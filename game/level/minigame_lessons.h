#pragma once
// The lessons of a mini-game screen and of the trophy room. A reminder per mini-game
// type tells how the game is played: due when its game starts, due again a reminder
// interval of game time after its tooltip closes or the game reports progress, taught
// when the game is won or reports that the player has got it. Help repeats the running
// game's text at each press and is never taught. The pipe move's failed test, the
// radio's three transmitting steps and the pick lock's events are taught when their
// tooltips close; the trophy room's lesson shows the first time the room teaches.
//
// Times are seconds of the running game's clock, which stands still while the game is
// paused. The reminder interval is the common-skin float
// "menu/tutor/TutorLesson_MiniGame" "remind_interval", read each time it is used; the
// texts are language texts, the games' under the keys their tutor_text_path gives.
#include "game/level/tutor_lesson.h"
#include "game/logic/objects/game_packets.h"

#include "k/math/rect.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/flow/minigame_host/minigame_tutor.h"

namespace korvo::game::minigames {
class MiniGameBase;
} // namespace korvo::game::minigames

namespace korvo::game::flow {
class MiniGameScreen;
}
namespace korvo::game::level {
class Tutor;

// The lesson ids of these lessons: their indexes in the player's lesson records. A
// mini-game type's reminder is the first mini-game id plus the type.
enum MiniGameLessonId : int {
    lesson_first_mini_game = 6,
    lesson_last_mini_game = 19,
    lesson_trophy_room = 32,
    lesson_pipe_test = 34,
    lesson_pick_lock_warning_angle = 37,
    lesson_pick_lock_warning_depth = 38,
    lesson_pick_lock_iteration_success = 39,
    lesson_pick_lock_foul = 40,
    lesson_radio_transmitting = 42,
    lesson_mini_game_help = 43,
};

// The mini-game type a reminder's id teaches; an id outside the reminders is logged and
// converted all the same.
int mini_game_type_of_lesson(int lesson_id);

// The mini-game screen's lessons in the tutor's order, and the trophy room's.
std::vector<std::shared_ptr<TutorLesson>> build_mini_game_lessons();
std::vector<std::shared_ptr<TutorLesson>> build_trophy_room_lessons();

// The lesson manager of a mini-game screen: its clock is the running game's, its pause
// the game's pause counter.
class MiniGameScreenLessons : public flow::MiniGameLessons {
public:
    explicit MiniGameScreenLessons(flow::MiniGameScreen& screen);
    ~MiniGameScreenLessons() override;
    void update() override;
    Tutor& tutor() const { return *m_tutor; }

private:
    std::unique_ptr<Tutor> m_tutor;
};

// Gives the mini-game screens made from now on their lesson manager.
void install_mini_game_lessons();

// The base of the lessons of a mini-game screen: the packets they hear come from the
// session's sender while the lesson is still to be taught.
class TutorLessonMiniGameBasic : public TutorLesson {
public:
    using TutorLesson::TutorLesson;

protected:
    // The owner's rectangle on the screen, where tooltips without a pointer are centred.
    math::RectI owner_rect() const;
    // The language text that the running game gives for the type's name; none without a
    // game, or when the game gives no key in its present state.
    std::optional<std::wstring> game_text(int type);

    logic::GamePacketClient m_packets;
};

class TutorLesson_MiniGame : public TutorLessonMiniGameBasic {
public:
    explicit TutorLesson_MiniGame(int lesson_id);
    void activate() override;
    int mini_game_type() const { return m_mini_game_type; }
    float due_time() const { return m_due_time; }
    // The reminder's interval, the common skin's or 30 seconds.
    static float remind_interval();

protected:
    TutorContent content() override;

private:
    void remind_later();
    std::shared_ptr<gui::TutorTooltip> reminder_tooltip(const minigames::MiniGameBase& game,
                                                        const std::wstring& text) const;

    int m_mini_game_type;
    float m_due_time = 0.0f;
};

class TutorLesson_MiniGameHelp : public TutorLessonMiniGameBasic {
public:
    TutorLesson_MiniGameHelp();
    void activate() override;

protected:
    TutorContent content() override;

private:
    bool m_help_requested = false;
};

class TutorLesson_PipeTest : public TutorLessonMiniGameBasic {
public:
    TutorLesson_PipeTest();
    void activate() override;

protected:
    TutorContent content() override;

private:
    bool m_test_failed = false;
};

// Three steps once the radio transmits: its text, its alphabet and its switch, each
// pointing at its place with the region around it left bright.
class TutorLesson_RadioTransmitting : public TutorLessonMiniGameBasic {
public:
    static constexpr const char* node = "menu/tutor/TutorLesson_RadioTransmitting";
    static constexpr int steps = 3;
    TutorLesson_RadioTransmitting();
    void activate() override;
    int step() const { return m_step; }

protected:
    TutorContent content() override;

private:
    TutorContent step_content();

    int m_step = 0;
    bool m_showing = false;
    bool m_started = false;
};

// A lesson armed by one game packet, taught once its tooltip closes.
class TutorLessonByEvent : public TutorLessonMiniGameBasic {
public:
    TutorLessonByEvent(int lesson_id, int event_id, std::string text_key);
    void activate() override;
    int event_id() const { return m_event_id; }
    const std::string& text_key() const { return m_text_key; }

protected:
    TutorContent content() override;

private:
    int m_event_id;
    std::string m_text_key;
    bool m_happened = false;
};

class TutorLesson_TrophyRoom : public TutorLesson {
public:
    TutorLesson_TrophyRoom();

protected:
    TutorContent content() override;
};

} // namespace korvo::game::level
