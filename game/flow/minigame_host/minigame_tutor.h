#pragma once
// The lesson keeper of a mini-game screen. It hears the host's packets on the session's
// channel: the win (18) and the game's "learnt" notice (21) end the lesson of the game's
// type, the game's progress notice (20) puts its reminder off, the help button (19) asks
// for the help lesson, a check that did not finish the pipe game (59) counts as a try, and
// the pick-lock game's warnings and results (62 to 65) each ask for their own lesson.
// A lesson asked for is shown at the next update, at most one per update, through the
// shower the tutorial gives; the game's own lessons and their texts belong to the
// tutorial, so without a shower the keeper only keeps count.
//
//   MiniGameTutor tutor(&session.packet_sender(), lib::mini_game_pick_lock);
//   tutor.set_lesson_shower([&](const std::string& text_path) { show_lesson(text_path); });
//   tutor.update();   // each frame while the game plays
#include "game/logic/objects/game_packets.h"

#include <deque>
#include <functional>
#include <string>

namespace korvo::game::gui {

class MiniGameTutor {
public:
    using LessonShower = std::function<void(const std::string& text_path)>;
    // The language node of the help lesson; the pick-lock lessons are the prefix followed
    // by "PickLock_" and the event.
    static constexpr const char* help_lesson = "menu/Tutor/TutorLesson_MiniGameHelp";
    static constexpr const char* lesson_prefix = "menu/Tutor/TutorLesson_";

    MiniGameTutor(logic::GamePacketSender* sender, int type);

    void set_lesson_shower(LessonShower shower) { m_shower = std::move(shower); }
    // Shows the first lesson asked for, if any.
    void update();

    // The lesson of the game's type: "menu/Tutor/TutorLesson_" + its type name.
    const std::string& type_lesson() const { return m_type_lesson; }
    bool type_lesson_ended() const { return m_type_lesson_ended; }
    int reminders_put_off() const { return m_reminders_put_off; }
    int pipe_tests() const { return m_pipe_tests; }
    std::size_t lessons_waiting() const { return m_waiting.size(); }

private:
    void ask(std::string text_path);

    logic::GamePacketClient m_client;
    std::string m_type_lesson;
    bool m_type_lesson_ended = false;
    int m_reminders_put_off = 0;
    int m_pipe_tests = 0;
    std::deque<std::string> m_waiting;
    LessonShower m_shower;
};

} // namespace korvo::game::gui
