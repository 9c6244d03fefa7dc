#pragma once
// The HUD's two panels in their least form: the task list and the bonus-task panel keep
// their place on the screen and answer the HUD's calls, without elements of their own
// yet. The task list's panel knows which task list it shows, so that the HUD can tell
// the current element's dialog.
#include "game/level/hud/interface.h"

#include <memory>
#include <string>

namespace korvo::game::logic {
class TaskList;
}

namespace korvo::game::gui {

class TaskListInterface {
public:
    TaskListInterface(InterfaceHost& host, std::string skin_path);

    void on_select_press(const math::Point2<int>& point) {}
    void on_context_press(const math::Point2<int>& point) {}
    // A new task list was set: the panel follows the game's current one.
    void on_task_list_set();
    // After each step of the level: the available elements go on show. The panel with
    // its cells does this as cells free up; without cells every available element shows,
    // as the level logic's own player has them (only elements on show can be taken).
    void update();
    void clear() {}
    void reset() { m_shown.reset(); }
    int element_count() const { return 0; }
    int element_y(int index) const { return 0; }
    // The task list the panel shows; gone once the game drops it.
    std::shared_ptr<logic::TaskList> shown_task_list() const { return m_shown.lock(); }
    const std::string& skin_path() const { return m_skin_path; }

private:
    InterfaceHost& m_host;
    std::string m_skin_path;
    std::weak_ptr<logic::TaskList> m_shown;
};

class BonusTaskInterface {
public:
    static constexpr int state_shown = 1;
    static constexpr int state_cleared = 3;

    explicit BonusTaskInterface(InterfaceHost& host) : m_host(host) {}

    void on_select_press(const math::Point2<int>& point) {}
    void debug_complete_item_at(const math::Point2<int>& point) {}
    void clear_elements() { m_state = state_cleared; }
    HudRect rect() const { return {}; }
    int state() const { return m_state; }

private:
    InterfaceHost& m_host;
    int m_state = 0;
};

} // namespace korvo::game::gui
