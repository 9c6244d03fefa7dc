#include "game/flow/minigame_host/minigame_tutor.h"

#include "game/logic/objects/game_action.h"
#include "game/minigames/frame/mini_game.h"

namespace korvo::game::gui {

MiniGameTutor::MiniGameTutor(logic::GamePacketSender* sender, int type)
    : m_client(sender), m_type_lesson(std::string(lesson_prefix) + lib::mini_game_type_name(type))
{
    if (!sender)
        return;
    const auto end_type_lesson = [this](const logic::GameAction&) { m_type_lesson_ended = true; };
    m_client.subscribe(logic::game_action_mini_game_complete, end_type_lesson);
    m_client.subscribe(logic::game_action_mini_game_tutor_done, end_type_lesson);
    m_client.subscribe(logic::game_action_mini_game_tutor_start, [this](const logic::GameAction&) {
        ++m_reminders_put_off;
    });
    m_client.subscribe(logic::game_action_mini_game_help, [this](const logic::GameAction&) { ask(help_lesson); });
    m_client.subscribe(logic::game_action_pipe_tutor_event, [this](const logic::GameAction&) { ++m_pipe_tests; });
    struct PickLockLesson {
        int packet;
        const char* event;
    };
    for (const PickLockLesson& lesson : {PickLockLesson{logic::game_action_pick_lock_warning_angle, "warning_angle"},
                                         PickLockLesson{logic::game_action_pick_lock_warning_depth, "warning_depth"},
                                         PickLockLesson{logic::game_action_pick_lock_iteration_success,
                                                        "iteration_success"},
                                         PickLockLesson{logic::game_action_pick_lock_foul, "foul"}}) {
        const std::string path = std::string(lesson_prefix) + "PickLock_" + lesson.event;
        m_client.subscribe(lesson.packet, [this, path](const logic::GameAction&) { ask(path); });
    }
}

void MiniGameTutor::ask(std::string text_path)
{
    // A lesson already waiting is not asked for twice.
    for (const std::string& waiting : m_waiting)
        if (waiting == text_path)
            return;
    m_waiting.push_back(std::move(text_path));
}

void MiniGameTutor::update()
{
    if (m_waiting.empty())
        return;
    const std::string lesson = std::move(m_waiting.front());
    m_waiting.pop_front();
    if (m_shower)
        m_shower(lesson);
}

} // namespace korvo::game::gui
