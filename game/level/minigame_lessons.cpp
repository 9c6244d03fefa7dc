/*
 * Supplies the lessons of the mini-game screens and the trophy room, and the adapter through which
 * a tutor pauses and times a running mini-game. Most lessons work in two halves: activate()
 * subscribes to game packets whose handlers just set a flag or move a due time, and content(),
 * asked later by the tutor, turns that state into a tooltip. The tooltip's close callback then
 * finishes the lesson, steps it on or schedules it again. The radio lesson polls the game's state
 * instead, and the trophy room's waits for nothing but its turn.
 */
#include "game/level/minigame_lessons.h"

#include "engine/gui/control.h"
#include "engine/gui/skin.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/screen_control.h"
#include "game/core/campaign/session.h"
#include "game/flow/minigame_host/minigame_screen.h"
#include "game/flow/minigame_host/minigame_tutor.h"
#include "game/level/lesson_looks.h"
#include "game/level/level_tutor.h"
#include "game/logic/objects/game_action.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/radio/radio.h"
#include "game/minigames/walk/walk.h"
#include "game/minigames/walk/walk_hero.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::level {

namespace {

using gui::TutorTooltip;

constexpr const char* mini_game_lesson_node = "menu/tutor/TutorLesson_MiniGame";
constexpr const char* pipe_test_text = "menu/tutor/TutorLesson_PipeTest";
constexpr const char* trophy_room_text = "menu/tutor/TutorLesson_TrophyRoom";
constexpr const char* radio_masks = "data/Gui/MiniGames/Radio/";

// The mini-game screen as the tutor's owner: the running game's clock and pause
// counter, and the screen's root control.
class MiniGameOwner : public TutorOwner {
public:
    // The screen is held by reference and must outlive the tutor. Its game is asked for anew on
    // each call, as there may be none: the clock then reads 0, and pause and resume do nothing.
    explicit MiniGameOwner(flow::MiniGameScreen& screen) : m_screen(screen) {}
    float clock() const override { return m_screen.mini_game() ? m_screen.mini_game()->total_time() : 0.0f; }
    void pause() override
    {
        if (minigames::MiniGameBase* game = m_screen.mini_game())
            game->pause();
    }
    void resume() override
    {
        if (minigames::MiniGameBase* game = m_screen.mini_game())
            game->resume();
    }
    bool on_top() const override
    {
        const engine::ScreenSystem* screens = m_screen.screen_system();
        // Being on top is not enough: with a screen change still queued, a lesson could be pushed
        // over a screen about to be replaced.
        return m_screen.is_top() && screens && screens->changes_empty();
    }
    engine::Control* control() const override { return &m_screen.control(); }
    core::Session* session() const override
    {
        // The session comes from the shell's controller, not from the screen, and is null while
        // there is no controller.
        shell::SessionControllerBase* controller = shell::session_controller();
        return controller ? &controller->session() : nullptr;
    }
    minigames::MiniGameBase* mini_game() const override { return m_screen.mini_game(); }
    int mini_game_type() const override { return m_screen.mini_game_type(); }

private:
    flow::MiniGameScreen& m_screen;
};

const char* radio_step_name(int step)
{
    // The order is the order of teaching. Each name is also part of a skin key and of a mask's
    // file name, so renaming one means renaming those resources.
    static const char* const names[TutorLesson_RadioTransmitting::steps] = {"text", "alphabet", "switch"};
    // An index out of range is reported and gives an empty name instead of a read past the table.
    if (!soft_check(0 <= step && step < TutorLesson_RadioTransmitting::steps, "false"))
        return "";
    return names[step];
}

} // namespace

// Lesson ids and game types run in parallel: the first mini-game lesson is type 0, and the id
// three above it is type 3. Both enumerations must keep the same order. The checks report a bad id
// but do not stop it, so its plain difference is still returned.
int mini_game_type_of_lesson(int lesson_id)
{
    soft_check(lesson_first_mini_game <= lesson_id && lesson_id <= lesson_last_mini_game,
               "tutor_lesson_id_first_mini_game <= lesson_id && lesson_id <= tutor_lesson_id_last_mini_game");
    const int type = lesson_id - lesson_first_mini_game;
    soft_check(0 <= type && type < minigames::mini_game_type_count,
               "0 <= mini_game_type_ && mini_game_type_ < core::mini_game_types_num");
    return type;
}

// The order is a priority, as the tutor shows the first due lesson that has content: reminders of
// game types come before the help and the lock-picking events.
std::vector<std::shared_ptr<TutorLesson>> build_mini_game_lessons()
{
    std::vector<std::shared_ptr<TutorLesson>> lessons;
    for (int id = lesson_first_mini_game; id <= lesson_last_mini_game; ++id)
        lessons.push_back(std::make_shared<TutorLesson_MiniGame>(id));
    lessons.push_back(std::make_shared<TutorLesson_PipeTest>());
    lessons.push_back(std::make_shared<TutorLesson_RadioTransmitting>());
    lessons.push_back(std::make_shared<TutorLesson_MiniGameHelp>());
    const std::shared_ptr<TutorLesson> events[] = {
        std::make_shared<TutorLessonByEvent>(lesson_pick_lock_warning_angle, logic::game_action_pick_lock_warning_angle,
                                             "menu/Tutor/TutorLesson_PickLock_warning_angle"),
        std::make_shared<TutorLessonByEvent>(lesson_pick_lock_warning_depth, logic::game_action_pick_lock_warning_depth,
                                             "menu/Tutor/TutorLesson_PickLock_warning_depth"),
        std::make_shared<TutorLessonByEvent>(lesson_pick_lock_iteration_success,
                                             logic::game_action_pick_lock_iteration_success,
                                             "menu/Tutor/TutorLesson_PickLock_iteration_success"),
        std::make_shared<TutorLessonByEvent>(lesson_pick_lock_foul, logic::game_action_pick_lock_foul,
                                             "menu/Tutor/TutorLesson_PickLock_foul"),
    };
    for (const auto& event : events) {
        // Without an interval these are not held back by a lesson that closed a moment ago; they
        // can show as soon as the clock has moved on.
        event->set_interval_min(0.0f);
        lessons.push_back(event);
    }
    return lessons;
}

std::vector<std::shared_ptr<TutorLesson>> build_trophy_room_lessons()
{
    return {std::make_shared<TutorLesson_TrophyRoom>()};
}

// The tutor owns both the adapter and the lessons. Its destructor still resumes the game through
// the adapter, so this object has to go while the screen stands.
MiniGameScreenLessons::MiniGameScreenLessons(flow::MiniGameScreen& screen)
    : m_tutor(std::make_unique<Tutor>(std::make_unique<MiniGameOwner>(screen), build_mini_game_lessons()))
{
}

MiniGameScreenLessons::~MiniGameScreenLessons() = default;

void MiniGameScreenLessons::update() { m_tutor->update(); }

void install_mini_game_lessons()
{
    // Only a maker is registered here. Each call of it builds a new tutor with a new lesson list,
    // so flags and due times are not shared between screens.
    flow::set_mini_game_lessons_maker(
        [](flow::MiniGameScreen& screen) { return std::make_unique<MiniGameScreenLessons>(screen); });
}

// ---- the shared part ----

math::RectI TutorLessonMiniGameBasic::owner_rect() const
{
    // Without a tutor or an owner control the result is an empty rectangle at the origin, so
    // callers need no null test of their own.
    const engine::Control* owner = tutor() ? tutor()->owner_control() : nullptr;
    return owner ? rect_on_screen(*owner) : math::RectI{0, 0, 0, 0};
}

// The game picks the key itself from its type's name, so the text can follow its present state. An
// empty result means there is nothing to show now, and the caller may ask again on a later frame.
std::optional<std::wstring> TutorLessonMiniGameBasic::game_text(int type)
{
    const minigames::MiniGameBase* game = tutor()->mini_game();
    if (!game)
        return std::nullopt;
    // A game whose present state has no lesson (a radio between its tunings) gives none.
    const std::string key = game->tutor_text_path(minigames::mini_game_type_name(type));
    if (key.empty())
        return std::nullopt;
    return lesson_text(key);
}

// ---- the reminder of a game type ----

TutorLesson_MiniGame::TutorLesson_MiniGame(int lesson_id)
    : TutorLessonMiniGameBasic(lesson_id), m_mini_game_type(mini_game_type_of_lesson(lesson_id))
{
}

float TutorLesson_MiniGame::remind_interval()
{
    // Seconds on the game's clock, read from the skin on each call, with 30 when the skin has no
    // value.
    return lesson_skin_float(mini_game_lesson_node, "remind_interval", 30.0f);
}

void TutorLesson_MiniGame::remind_later()
{
    // The due time is on the same total_time() that content() compares with: at 12.5 s and an
    // interval of 30, the reminder returns at 42.5 s. Without a game the old due time stays.
    if (minigames::MiniGameBase* game = tutor()->mini_game())
        m_due_time = game->total_time() + remind_interval();
    else
        soft_check_failed("tutor()->mini_game()");
}

void TutorLesson_MiniGame::activate()
{
    // When the lesson declines to listen, no handler is installed and its state cannot change
    // through packets.
    if (!listen_while_to_teach(m_packets))
        return;
    // The same packet reaches the lesson of every game type that listens, so each compares the
    // running type with its own before it counts itself as taught.
    const auto taught = [this](const logic::GameAction&) {
        if (tutor()->mini_game_type() == m_mini_game_type)
            close_and_finish();
    };
    m_packets.subscribe(logic::game_action_mini_game_complete, taught);
    m_packets.subscribe(logic::game_action_mini_game_tutor_done, taught);
    // The game's own tutorial starting puts the reminder off by a full interval, so that the two
    // do not explain the same thing at once.
    m_packets.subscribe(logic::game_action_mini_game_tutor_start, [this](const logic::GameAction&) {
        if (tutor()->mini_game())
            remind_later();
    });
}

TutorContent TutorLesson_MiniGame::content()
{
    const minigames::MiniGameBase* game = tutor()->mini_game();
    // Besides the type and the due time, both buttons must be up: an overlay appearing in the
    // middle of a press would interrupt what the player is doing.
    if (!game || tutor()->mini_game_type() != m_mini_game_type || game->total_time() < m_due_time
        || game->select_down() || game->context_down())
        return {};
    const std::optional<std::wstring> text = game_text(m_mini_game_type);
    if (!text)
        return {};
    auto tooltip = reminder_tooltip(*game, *text);
    if (!soft_check(tooltip != nullptr, "tooltip"))
        return {};
    // Closing only postpones the reminder. It keeps coming back until the game is completed or its
    // own tutorial is done.
    tooltip->set_on_close([this] { remind_later(); });
    return {tooltip};
}

// The walk's reminder points at the hero and leaves the hero's picture bright; every other
// game's (and a walk without its hero) stands in the middle of the game.
std::shared_ptr<TutorTooltip> TutorLesson_MiniGame::reminder_tooltip(const minigames::MiniGameBase& game,
                                                                     const std::wstring& text) const
{
    // The cast is tried only for the walk's type. Its null stands for other games and for a failed
    // cast alike, and both lead to the centred tooltip.
    const auto* walk = m_mini_game_type == minigames::mini_game_walk ? dynamic_cast<const walk::Walk*>(&game) : nullptr;
    if (!walk)
        return gui::make_tooltip_in_rect(text, owner_rect(), TutorTooltip::close_tooltip);
    walk::WalkHero* hero = walk->hero();
    if (!soft_check(hero != nullptr, "walk->hero()"))
        return gui::make_tooltip_in_rect(text, owner_rect(), TutorTooltip::close_tooltip);
    const math::Point2<int> point{int(hero->position().x), int(hero->position().y)};
    gui::RegionWithoutDark region;
    const std::shared_ptr<fw::Image> picture = hero->image();
    region.mask = picture ? memory_copy_of(*picture) : nullptr;
    // The mask is centred on the hero, with halves rounded down: a 60 by 101 picture at (200, 300)
    // is placed at (170, 250). Without a mask the position is left alone and the tooltip still
    // points at the hero.
    if (soft_check(region.mask != nullptr, "region_without_dark.mask"))
        region.position = {point.x - int(region.mask->GetWidth()) / 2, point.y - int(region.mask->GetHeight()) / 2};
    return gui::make_tooltip_with_pointer(text, point, std::move(region), TutorTooltip::close_tooltip);
}

// ---- help ----

TutorLesson_MiniGameHelp::TutorLesson_MiniGameHelp() : TutorLessonMiniGameBasic(lesson_mini_game_help)
{
    // Help is an answer to the player, so it does not wait out an interval after the previous
    // lesson.
    set_interval_min(0.0f);
}

void TutorLesson_MiniGameHelp::activate()
{
    if (listen_while_to_teach(m_packets))
        m_packets.subscribe(logic::game_action_mini_game_help,
                            [this](const logic::GameAction&) { m_help_requested = true; });
}

TutorContent TutorLesson_MiniGameHelp::content()
{
    if (!m_help_requested)
        return {};
    // Cleared before anything can fail, so one request gives at most one tooltip and a game
    // without text is not asked again every frame. The lesson is not finished on closing, which
    // lets the player ask for help repeatedly.
    m_help_requested = false;
    if (!soft_check(tutor()->mini_game() != nullptr, "tutor()->mini_game()"))
        return {};
    const std::optional<std::wstring> text = game_text(tutor()->mini_game_type());
    if (!text)
        return {};
    return {gui::make_tooltip_in_rect(*text, owner_rect(), TutorTooltip::close_tooltip)};
}

// ---- the pipe move's failed test ----

TutorLesson_PipeTest::TutorLesson_PipeTest() : TutorLessonMiniGameBasic(lesson_pipe_test) {}

void TutorLesson_PipeTest::activate()
{
    // The handler only notes the event. The flag outlasts the packet, so a failure that arrives
    // while the lesson is not yet due is still explained later.
    if (listen_while_to_teach(m_packets))
        m_packets.subscribe(logic::game_action_pipe_tutor_event,
                            [this](const logic::GameAction&) { m_test_failed = true; });
}

TutorContent TutorLesson_PipeTest::content()
{
    if (tutor()->mini_game_type() != minigames::mini_game_pipe_move || !m_test_failed)
        return {};
    const std::optional<std::wstring> text = lesson_text(pipe_test_text);
    if (!text)
        return {};
    auto tooltip = gui::make_tooltip_in_rect(*text, owner_rect(), TutorTooltip::close_tooltip);
    // Finishing waits for the close, so a tooltip that could not be made does not count as taught.
    tooltip->set_on_close([this] { finish(); });
    return {tooltip};
}

// ---- the radio's transmitting ----

TutorLesson_RadioTransmitting::TutorLesson_RadioTransmitting() : TutorLessonMiniGameBasic(lesson_radio_transmitting)
{
    set_interval_min(0.0f);
}

// The subscription list stays without handlers of its own here, as content() looks at the radio's
// state directly.
void TutorLesson_RadioTransmitting::activate() { listen_while_to_teach(m_packets); }

TutorContent TutorLesson_RadioTransmitting::content()
{
    const bool radio_type = tutor()->mini_game_type() == minigames::mini_game_radio;
    // Two flags, because starting and running differ. m_started lets the sequence begin once, when
    // the radio is first seen transmitting; m_showing then carries it through its steps even if
    // the radio leaves that state.
    if (!m_started && tutor()->mini_game() && radio_type) {
        const auto* radio = dynamic_cast<const korvo::radio::Radio*>(tutor()->mini_game());
        if (soft_check(radio != nullptr, "radio") && radio->state() == korvo::radio::Radio::transmitting)
            m_showing = m_started = true;
    }
    if (!radio_type || !m_showing)
        return {};
    return step_content();
}

TutorContent TutorLesson_RadioTransmitting::step_content()
{
    // One name gives three lookups. For "alphabet" the text and the pointer's place are at
    // node/alphabet, the bright region at node/alphabet/region_without_dark, and the mask picture
    // is alphabet_region_without_dark in the radio's folder.
    const std::string name = radio_step_name(m_step);
    const std::string key = std::string(node) + "/" + name;
    const std::optional<std::wstring> text = lesson_text(key);
    if (!text)
        return {};
    const engine::Skin* common = engine::common_skin();
    const std::string region_node = key + "/region_without_dark";
    gui::RegionWithoutDark region;
    math::Point2<int> point{0, 0};
    if (common) {
        // Without a common skin, the pointer and the region keep their initial positions and the
        // step is still shown.
        point = common->position(key);
        region.position = common->position(region_node);
    }
    const std::string mask_path = radio_masks + name + "_region_without_dark";
    region.mask = skin_mask(mask_path.c_str());
    // Without its picture the skin may give the bright region a plain size.
    if (!region.mask && common && common->value_exist(region_node, "dimensions")) {
        const math::Dimensions2<int> size = common->dimensions(region_node);
        region.mask = solid_mask(size.x, size.y);
    }
    // Reached with no mask when both the picture and the skin's dimensions are absent. That is
    // reported, but the text is shown all the same, so the sequence cannot get stuck on a step.
    soft_check(region.mask != nullptr, "region_without_dark.mask");
    auto tooltip = gui::make_tooltip_with_pointer(*text, point, std::move(region), TutorTooltip::close_tooltip);
    tooltip->set_on_close([this] {
        // Each close moves one step on, and the next tooltip comes from a later update(). After
        // the last step m_showing must drop, or the next call would ask for a name past the table.
        // A sequence left halfway is not finished.
        if (++m_step >= steps) {
            finish();
            m_showing = false;
        }
    });
    return {tooltip};
}

// ---- the lessons of an event ----

TutorLessonByEvent::TutorLessonByEvent(int lesson_id, int event_id, std::string text_key)
    : TutorLessonMiniGameBasic(lesson_id), m_event_id(event_id), m_text_key(std::move(text_key))
{
    set_interval_min(0.0f);
}

void TutorLessonByEvent::activate()
{
    // The packet can arrive while the tutor may not show anything, so it is only remembered.
    // Repeats before the tooltip is shown merge into one.
    if (listen_while_to_teach(m_packets))
        m_packets.subscribe(m_event_id, [this](const logic::GameAction&) { m_happened = true; });
}

TutorContent TutorLessonByEvent::content()
{
    if (!m_happened)
        return {};
    const std::optional<std::wstring> text = lesson_text(m_text_key);
    // The flag is kept when the text is absent, so the lesson tries again the next time it is
    // asked.
    if (!text)
        return {};
    auto tooltip = gui::make_tooltip_in_rect(*text, owner_rect(), TutorTooltip::close_tooltip);
    tooltip->set_on_close([this] { finish(); });
    return {tooltip};
}

// ---- the trophy room ----

TutorLesson_TrophyRoom::TutorLesson_TrophyRoom() : TutorLesson(lesson_trophy_room) {}

// There is no event to wait for: the lesson has content whenever its text and the owner's control
// exist, so its turn in the tutor alone decides when it appears.
TutorContent TutorLesson_TrophyRoom::content()
{
    const std::optional<std::wstring> text = lesson_text(trophy_room_text);
    const engine::Control* owner = tutor()->owner_control();
    if (!text || !owner)
        return {};
    auto tooltip = gui::make_tooltip_in_rect(*text, rect_on_screen(*owner), TutorTooltip::close_tooltip);
    tooltip->set_on_close([this] { finish(); });
    Tutor* manager = tutor();
    // This pause is separate from the one show() takes, and the tutor's counter keeps the two
    // balanced. The raw pointer holds because the tutor closes its lessons' tooltips in its
    // destructor, before it lets go of its owner.
    tooltip->hold_until_closed([manager] { manager->pause_owner(); }, [manager] { manager->resume_owner(); });
    return {tooltip};
}

} // namespace korvo::game::level
