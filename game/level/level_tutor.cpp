/*
 * Teaches one lesson at a time over a paused owner. Each update() walks the list until show() gets
 * content from a due lesson, which it puts on an overlay, pausing the owner before the push. The
 * overlay's closing callback ends in on_lesson_closed(), which stamps the owner's clock and takes
 * that pause back. m_lesson_active keeps a second lesson out in between, and m_owner_pauses keeps
 * pauses and resumes paired, even when the tutor is destroyed under an open overlay.
 */
#include "game/level/level_tutor.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "game/core/campaign/session.h"
#include "game/flow/empty_screen.h"
#include "game/level/desktop/desktop_view.h"
#include "game/level/desktop/lessons_desktop.h"
#include "game/level/game_desktop.h"
#include "game/level/game_screen.h"
#include "game/level/lesson_looks.h"
#include "game/level/level_lessons.h"
#include "game/logic/game/game.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "k/log.h"

namespace korvo::game::level {

using flow::EmptyScreen;

namespace {

LogChannel log_tutor("game.tutor", log_kind_info);

// The level's desktop as the tutor's owner (the level's play time, its pause counter and
// the screen that holds it) and as the desktop its lessons teach on.
class DesktopOwner : public TutorOwner, public LessonsDesktop {
public:
    explicit DesktopOwner(GameDesktop& desktop) : m_desktop(desktop) {}
    float clock() const override { return m_desktop.game().play_time(); }
    void pause() override { m_desktop.game_retain(); }
    void resume() override { m_desktop.game_release(); }
    bool on_top() const override
    {
        // The desktop's own screen is compared with the top of the system that holds it. Without
        // such a system the desktop answers for its screen, and the shell's system is asked only
        // whether changes are queued.
        const korvo::screens::Screen* screen = screen_of_desktop(&m_desktop);
        const korvo::screens::ScreenSystem* system = screen ? screen->screen_system() : nullptr;
        if (!system)
            return m_desktop.owner_screen_on_top() && shell::screen_system() && shell::screen_system()->changes_empty();
        return system->top().get() == screen && system->changes_empty();
    }
    engine::Control* control() const override { return &m_desktop; }
    core::Session* session() const override { return m_desktop.session(); }
    // The interface hands out a mutable desktop from a const method. The cast is valid because the
    // owner is created as a non-const object.
    LessonsDesktop* game_desktop() const override { return const_cast<DesktopOwner*>(this); }

    // ---- what the lessons read ----
    logic::Game& game() override { return m_desktop.game(); }
    Interface* interface() const override { return m_desktop.interface(); }
    scene::Lighting* lighting() const override { return m_desktop.lighting(); }
    bool enable_click_on_objs() const override { return m_desktop.enable_click_on_objs(); }
    math::Point2<int> cursor_pos() const override { return m_desktop.cursor_pos(); }
    math::Point2F cursor_pos_f() const override { return m_desktop.cursor_pos_f(); }
    ViewRect view() const override { return m_desktop.desktop_view().view(); }
    math::Point2<int> view_origin() const override { return m_desktop.absolute_position(); }
    void send_packet(const logic::GameAction& action) override { m_desktop.send_packet(action); }
    std::shared_ptr<scene::BasicGameRenderer> find_renderer(const logic::Obj& obj) const override
    {
        return m_desktop.find_renderer(obj);
    }

private:
    GameDesktop& m_desktop;
};

// The bounds the lessons' tooltips are kept in.
math::RectI screen_rect()
{
    // The values are function statics, made on the first call and reused for later lessons; 1024
    // by 768 is the fallback size.
    static engine::ConfigValueReadOnly<int> screen_width("screen/@lx", 1024);
    static engine::ConfigValueReadOnly<int> screen_height("screen/@ly", 768);
    return {0, 0, screen_width.get(), screen_height.get()};
}

bool push_through_session_controller(const std::shared_ptr<EmptyScreen>& overlay)
{
    // False tells show() that nothing was pushed, so that it undoes the pause it has already
    // taken.
    if (!shell::screen_system() || !shell::session_controller())
        return false;
    shell::session_controller()->push_modal(overlay);
    return true;
}

} // namespace

Tutor::Tutor(GameDesktop& desktop)
    : m_owner(std::make_unique<DesktopOwner>(desktop)), m_lessons(build_game_lessons()),
      m_push_overlay(push_through_session_controller)
{
    attach_lessons();
}

Tutor::Tutor(std::unique_ptr<TutorOwner> owner, std::vector<std::shared_ptr<TutorLesson>> lessons)
    : m_owner(std::move(owner)), m_lessons(std::move(lessons)), m_push_overlay(push_through_session_controller)
{
    attach_lessons();
}

Tutor::~Tutor()
{
    // An overlay still up lets go of what its tooltips hold while everything they point
    // at still stands; it then closes itself without telling anybody.
    for (const auto& lesson : m_lessons)
        if (lesson)
            lesson->close_tooltips();
    // Closing the tooltips may already have given some pauses back. The loop returns the rest, or
    // the owner would stay paused with nobody left to resume it.
    while (m_owner_pauses > 0)
        resume_owner();
    // The lessons' subscriptions go with them, before the owner they point at.
    m_lessons.clear();
}

// Called last in both constructors, so a lesson that reaches back through the tutor finds its
// owner and the whole list in place.
void Tutor::attach_lessons()
{
    for (const auto& lesson : m_lessons)
        if (lesson)
            lesson->attach(*this);
}

bool Tutor::tutoring_enabled()
{
    static engine::ConfigValueReadOnly<bool> disabled("debug/@tutor_disable", false);
    return !disabled.get();
}

logic::Game* Tutor::game() const
{
    LessonsDesktop* desktop = game_desktop_();
    return desktop ? &desktop->game() : nullptr;
}

std::shared_ptr<core::CampaignPlayer> Tutor::campaign_player() const { return core::current_player_of(session()); }

float Tutor::clock() const { return m_owner->clock(); }

bool Tutor::owner_on_top() const { return m_owner->on_top(); }

// The end time starts at minus infinity, so before the first lesson the result is infinite and no
// finite interval holds that lesson back. After a close at 40 s, a clock of 55 s gives 15.
float Tutor::time_since_lesson() const { return m_lesson_active ? 0.0f : clock() - m_last_lesson_end; }

void Tutor::pause_owner()
{
    // Pauses are counted because they can nest: a tooltip may hold one of its own besides the one
    // show() takes.
    ++m_owner_pauses;
    m_owner->pause();
}

void Tutor::resume_owner()
{
    // A resume without a matching pause is reported and dropped, so the tutor never releases a
    // pause that something else placed on the owner.
    if (!soft_check(m_owner_pauses > 0, "owner paused"))
        return;
    --m_owner_pauses;
    m_owner->resume();
}

void Tutor::update()
{
    if (!tutoring_enabled() || m_lesson_active || !owner_on_top())
        return;
    for (const auto& lesson : m_lessons) {
        // The comparison is strict: with an interval of 20 and a close at 100 s, the lesson is due
        // only after 120 s. Even an interval of 0 waits until the owner's clock has moved past the
        // last close.
        if (!lesson || !(lesson->interval_min() < time_since_lesson()) || !lesson->is_ready())
            continue;
        // A due lesson with empty content does not use up the frame; the next one in the list gets
        // its turn.
        if (show(*lesson))
            return;
    }
}

bool Tutor::show(TutorLesson& lesson)
{
    // Taking content can change the lesson, for example by using up a pending request, so it is
    // done once, and only for a lesson that is due.
    const TutorContent content = lesson.take_content();
    if (content.empty())
        return false;
    const engine::Skin* common = engine::common_skin();
    const int alpha = int(common ? common->float_value("menu/tutor", "tooltip_fader_alpha", 150.0f) : 150.0f);
    auto overlay = std::make_shared<EmptyScreen>(
        [this, alive = std::weak_ptr<bool>(m_alive)] {
            if (!alive.expired())
                on_lesson_closed();
        },
        alpha);
    const math::RectI screen = screen_rect();
    for (const auto& tooltip : content) {
        if (tooltip)
            stand_beside_region(*tooltip, screen);
        overlay->add_tooltip(tooltip);
    }
    // Flag and pause are set before the push. Should the overlay close during it,
    // on_lesson_closed() finds an active lesson and a pause to return.
    m_lesson_active = true;
    pause_owner();
    if (!m_push_overlay || !m_push_overlay(overlay)) {
        // Nobody to show it: the lesson's tooltips close at once, so that nothing waits
        // for an overlay that never comes.
        log_tutor.entry() << "The lesson " << lesson.id() << " has no screen to show on." << std::endl;
        overlay->close_tooltips();
        // If closing the tooltips has already reported the end, this second call does nothing. The
        // true below still ends the frame's search, though neither the counter nor the sound is
        // touched.
        on_lesson_closed();
        return true;
    }
    ++m_lessons_shown;
    engine::play_sound_file("data//sound//game//lesson", false, false);
    return true;
}

void Tutor::on_lesson_closed()
{
    // Makes repeated calls harmless: only the first after a show moves the end time and resumes
    // the owner.
    if (!m_lesson_active)
        return;
    m_lesson_active = false;
    m_last_lesson_end = clock();
    resume_owner();
}

bool Tutor::foul_allowed(bool tutoring_on) const
{
    if (!tutoring_on || !tutoring_enabled())
        return true;
    // One bad-clicks lesson that refuses is enough to refuse the foul. The cast gives null for
    // lessons of other kinds and for empty entries, so both are skipped.
    for (const auto& lesson : m_lessons)
        if (const auto* bad_clicks = dynamic_cast<const TutorLesson_BadClicks*>(lesson.get()))
            if (!bad_clicks->foul_allowed())
                return false;
    return true;
}

} // namespace korvo::game::level
