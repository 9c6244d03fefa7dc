#pragma once
// A lesson of the tutorial: its id (the index of its record in the player's lesson
// records), whether it may still be taught, the tooltips it has shown and the minimum
// interval it wants after the lesson before it. The tutor asks it whether it is ready
// and what it shows now (an empty list: nothing); once bound to the tutor it subscribes
// to the game actions it watches (activate).
#include "game/gui/tooltips.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvo::game::logic {
class Game;
class GamePacketClient;
}
namespace korvo::game::level {
class LessonsDesktop;
class Tutor;

using TutorContent = std::vector<std::shared_ptr<gui::TutorTooltip>>;

class TutorLesson {
public:
    explicit TutorLesson(int id);
    virtual ~TutorLesson();
    TutorLesson(const TutorLesson&) = delete;
    TutorLesson& operator=(const TutorLesson&) = delete;

    virtual bool is_ready() const { return true; }
    // Subscribes to what the lesson watches; called once by attach.
    virtual void activate() {}

    // Binds the lesson to its tutor: it may be taught unless the player's record says
    // it was, then activate.
    void attach(Tutor& tutor);
    // The tooltips to show now (none while the lesson is not to be taught); the player's
    // shows count of the lesson grows when there are any.
    TutorContent take_content();

    int id() const { return m_id; }
    bool to_teach() const { return m_to_teach; }
    float interval_min() const { return m_interval_min; }
    void set_interval_min(float seconds) { m_interval_min = seconds; }
    Tutor* tutor() const { return m_tutor; }
    const TutorContent& tooltips() const { return m_tooltips; }

    // Taught: recorded for the player, written with the profiles at once, and never
    // shown again.
    void finish();
    // Out of the rotation without a record.
    void disable() { m_to_teach = false; }
    void close_tooltips();
    void close_and_finish();
    bool is_tooltip_active() const;

protected:
    virtual TutorContent content() = 0;
    // The language text of the key; a missing one is logged and the lesson is disabled,
    // so that it shows nothing rather than an empty frame.
    std::optional<std::wstring> lesson_text(const std::string& key);
    // Points the packets at the session's sender while the lesson is still to be taught;
    // false, with nothing to listen to, once it is taught or without a session.
    bool listen_while_to_teach(logic::GamePacketClient& packets);

private:
    void save_records();

    Tutor* m_tutor = nullptr;
    int m_id;
    bool m_to_teach = true;
    bool m_in_content = false;
    bool m_record_unsaved = false;
    TutorContent m_tooltips;
    float m_interval_min;
};

// The base of the lessons of the level's desktop: they wait while clicks on the level's
// objects are switched off (an object being moved), and a tutor without a desktop
// disables them.
class TutorLessonGameBasic : public TutorLesson {
public:
    using TutorLesson::TutorLesson;
    bool is_ready() const override;
    void activate() override;

    logic::Game& game() const;
    LessonsDesktop& game_desktop() const;
    bool has_desktop() const;

};

// A common-skin float of a lesson's node, read each time it is needed.
float lesson_skin_float(const std::string& node, const char* key, float default_value);

} // namespace korvo::game::level
