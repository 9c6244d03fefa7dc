/*
 * Keeps the teaching state of one tutorial lesson and moves it from pending to taught. Once attach
 * has bound the tutor and checked the player's record, take_content asks the derived lesson for
 * tooltips, remembers them and counts the show. finish marks the lesson taught and save_records
 * writes the profiles, except that a finish from within content waits until the show is counted.
 * The game-desktop base adds the checks that guard its references into the tutor.
 */
#include "game/level/tutor_lesson.h"

#include "engine/gui/skin.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/level/desktop/lessons_desktop.h"
#include "game/level/level_tutor.h"
#include "game/logic/objects/game_packets.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::game::level {

namespace {

LogChannel log_lessons("game.tutor", log_kind_warning);

} // namespace

float lesson_skin_float(const std::string& node, const char* key, float default_value)
{
    const engine::Skin* common = engine::common_skin();
    return common ? common->float_value(node, key, default_value) : default_value;
}

TutorLesson::TutorLesson(int id)
    : m_id(id), m_interval_min(lesson_skin_float("menu/tutor", "teach_time_interval_min", 10.0f))
{
}

TutorLesson::~TutorLesson() = default;

// m_tutor and m_to_teach are set before activate, because an override may read both, as
// listen_while_to_teach does. activate comes last so that a disable made in it is not overwritten.
// Without a player the lesson stays teachable.
void TutorLesson::attach(Tutor& tutor)
{
    m_tutor = &tutor;
    if (const auto player = tutor.campaign_player())
        m_to_teach = !player->tutor_lesson_done(std::size_t(m_id));
    activate();
}

TutorContent TutorLesson::take_content()
{
    if (is_tooltip_active())
        soft_check_failed("!is_tooltip_active()");
    // Another desktop of the same player may have taught it since this one was made.
    if (m_tutor)
        if (const auto player = m_tutor->campaign_player(); player && player->tutor_lesson_done(std::size_t(m_id)))
            m_to_teach = false;
    if (!m_to_teach)
        return {};
    // A lesson taught as it shows is written once, with this show counted.
    m_in_content = true;
    // A finish called inside content sees m_in_content, sets m_record_unsaved and leaves the write
    // to the end of this method, so one save covers both the done mark and the raised count.
    TutorContent shown = content();
    m_in_content = false;
    if (!shown.empty()) {
        // Added to the earlier tooltips, so that close_tooltips still reaches those.
        m_tooltips.insert(m_tooltips.end(), shown.begin(), shown.end());
        if (m_tutor)
            if (const auto player = m_tutor->campaign_player())
                player->inc_tutor_lesson_count(std::size_t(m_id));
    }
    if (m_record_unsaved)
        save_records();
    return shown;
}

void TutorLesson::finish()
{
    // Cleared even without a player, so this lesson object stops though nothing is recorded. A
    // second finish finds the record done and writes nothing.
    m_to_teach = false;
    const auto player = m_tutor ? m_tutor->campaign_player() : nullptr;
    if (!player || player->tutor_lesson_done(std::size_t(m_id)))
        return;
    player->set_tutor_lesson_done(std::size_t(m_id));
    m_record_unsaved = true;
    if (!m_in_content)
        save_records();
}

void TutorLesson::save_records()
{
    // Written at once: a level resumed after the program was closed, or a player logged
    // in again, would otherwise be taught the lesson a second time.
    m_record_unsaved = false;
    core::Session* session = m_tutor ? m_tutor->session() : nullptr;
    // An empty path means there is nowhere to write, and is not logged as a failure.
    if (session && !session->profiles().path().empty() && !session->profiles().save())
        log_lessons.entry() << "The lesson " << m_id << " is taught but the profiles could not be written."
                            << std::endl;
}

void TutorLesson::close_tooltips()
{
    // A copy: a tooltip's own reaction to closing may reach the lesson.
    const TutorContent tooltips = std::move(m_tooltips);
    m_tooltips.clear();
    for (const auto& tooltip : tooltips)
        if (tooltip)
            tooltip->close();
}

void TutorLesson::close_and_finish()
{
    close_tooltips();
    finish();
}

bool TutorLesson::is_tooltip_active() const
{
    // Null, closed and hidden tooltips do not count, so the list may hold old entries while this
    // is false.
    return std::any_of(m_tooltips.begin(), m_tooltips.end(),
                       [](const auto& tooltip) { return tooltip && !tooltip->closed() && tooltip->is_visible(); });
}

std::optional<std::wstring> TutorLesson::lesson_text(const std::string& key)
{
    const engine::Skin* skin = engine::skin();
    if (skin && skin->text_exist(key))
        return skin->text(key);
    log_lessons.entry() << "The lesson " << m_id << " has no text at \"" << key << "\"; it is not shown."
                        << std::endl;
    disable();
    return std::nullopt;
}

bool TutorLessonGameBasic::has_desktop() const { return tutor() && tutor()->game_desktop_(); }

bool TutorLessonGameBasic::is_ready() const
{
    // has_desktop must come before game_desktop, which dereferences the pointer without a test.
    return TutorLesson::is_ready() && has_desktop() && game_desktop().enable_click_on_objs();
}

void TutorLessonGameBasic::activate()
{
    if (!has_desktop()) {
        soft_check_failed("tutor()->game_desktop_()");
        disable();
    }
}

bool TutorLesson::listen_while_to_teach(logic::GamePacketClient& packets)
{
    // tutor() is dereferenced untested, so this may be called from activate on but not before
    // attach.
    core::Session* session = tutor()->session();
    if (!to_teach() || !session)
        return false;
    packets.set_sender(&session->packet_sender());
    return true;
}

logic::Game& TutorLessonGameBasic::game() const { return game_desktop().game(); }

LessonsDesktop& TutorLessonGameBasic::game_desktop() const { return *tutor()->game_desktop_(); }

} // namespace korvo::game::level
