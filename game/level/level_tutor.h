#pragma once
// The lesson manager of a taught screen, its owner: the level's desktop, or any other
// screen through a TutorOwner of its own. It holds the owner's lessons in a fixed order
// and once per frame shows at most one that is due and has something to show, on a dark
// overlay pushed as a modal screen. While the overlay is up the owner is paused; when it
// closes the time is noted and the owner resumed, and the next lesson waits its minimum
// interval. What the player has been taught lives in the campaign player's lesson
// records, saved with the profile, so a lesson taught is never shown again to that player.
//
//   Tutor tutor(desktop);       // the level's lessons
//   tutor.update();             // every frame while the level is played
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace korvo::engine {
class Control;
}
namespace korvo::game::core {
class CampaignPlayer;
class Session;
} // namespace korvo::game::core
namespace korvo::game::minigames {
class MiniGameBase;
}
namespace korvo::game::logic {
class Game;
}

namespace korvo::game::level {
class TutorLesson;
} // namespace korvo::game::level

namespace korvo::game::flow {
class EmptyScreen;
}

namespace korvo::game::level {

class GameDesktop;
class LessonsDesktop;

// What the tutor asks of the screen it teaches.
class TutorOwner {
public:
    virtual ~TutorOwner() = default;
    // Seconds on the owner's own clock (the level's play time).
    virtual float clock() const = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // The owner's screen is the top screen and no screen change is queued.
    virtual bool on_top() const = 0;
    // The control the lessons place their tooltips over.
    virtual engine::Control* control() const = 0;
    virtual core::Session* session() const = 0;
    // The level desktop the lessons teach on; none for another owner.
    virtual LessonsDesktop* game_desktop() const { return nullptr; }
    // The running mini-game of a mini-game screen, and its type (-1 without one).
    virtual minigames::MiniGameBase* mini_game() const { return nullptr; }
    virtual int mini_game_type() const { return -1; }
};

class Tutor {
public:
    // How a lesson's overlay is put on the screen; the game's session controller by
    // default (a modal push), false when there is none to take it.
    using OverlayPusher = std::function<bool(const std::shared_ptr<flow::EmptyScreen>& overlay)>;

    // The level's lessons, in their order.
    explicit Tutor(GameDesktop& desktop);
    // Another owner with the lessons it is taught.
    Tutor(std::unique_ptr<TutorOwner> owner, std::vector<std::shared_ptr<TutorLesson>> lessons);
    ~Tutor();
    Tutor(const Tutor&) = delete;
    Tutor& operator=(const Tutor&) = delete;

    // Shows the first due lesson with something to show, when tutoring is on and the
    // owner is on top; at most one a frame.
    void update();
    // Off while the read-only configuration "debug/@tutor_disable" is set.
    static bool tutoring_enabled();
    // The overlay has closed: the time is noted and the owner resumed.
    void on_lesson_closed();
    void pause_owner();
    void resume_owner();
    bool owner_on_top() const;
    // 0 while an overlay is up, else the owner's clock since the last one closed.
    float time_since_lesson() const;
    float clock() const;

    // Whether a wrong click counts toward a foul: every bad-clicks lesson of the list is
    // asked (none: it counts).
    bool foul_allowed(bool tutoring_enabled) const;

    bool lesson_active() const { return m_lesson_active; }
    const std::vector<std::shared_ptr<TutorLesson>>& lessons() const { return m_lessons; }
    // Overlays shown since the tutor was made.
    int lessons_shown() const { return m_lessons_shown; }

    TutorOwner& owner() const { return *m_owner; }
    LessonsDesktop* game_desktop_() const { return m_owner->game_desktop(); }
    logic::Game* game() const;
    core::Session* session() const { return m_owner->session(); }
    minigames::MiniGameBase* mini_game() const { return m_owner->mini_game(); }
    int mini_game_type() const { return m_owner->mini_game_type(); }
    engine::Control* owner_control() const { return m_owner->control(); }
    // The current profile's campaign player; none without a current player, whose
    // lessons are then shown but not recorded.
    std::shared_ptr<core::CampaignPlayer> campaign_player() const;

private:
    void attach_lessons();
    bool show(TutorLesson& lesson);

    std::unique_ptr<TutorOwner> m_owner;
    std::vector<std::shared_ptr<TutorLesson>> m_lessons;
    OverlayPusher m_push_overlay;
    bool m_lesson_active = false;
    float m_last_lesson_end = -std::numeric_limits<float>::infinity();
    int m_lessons_shown = 0;
    int m_owner_pauses = 0;
    // The overlay may outlive the tutor (the level left under it): it asks this first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace korvo::game::level
