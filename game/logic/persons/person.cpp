/*
 * Runs a person through its task: opening, handing out, waiting, closing and leaving the level.
 * Each update takes the dialog path or the image path, and both share the same steps for
 * installing the person's task list and giving the level's list back. Dialog ends, clicks and
 * bonus packets only set flags or swap lists; the updates poll those flags to decide what comes
 * next. While m_task_list_orig is set, the person's own list is the installed one and the mission
 * is held.
 */
#include "game/logic/persons/person.h"

#include "game/logic/bonus/bonus_task_manager.h"
#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/level/play_params.h"
#include "game/logic/level/plane.h"
#include "k/log.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"

KORVO_REGISTER_FACTORY(korvo::game::logic::Person);

namespace korvo::game::logic {
namespace {

// A static inside the function is built on first use, so the skin can be set at any point of
// program start-up.
std::shared_ptr<const PersonSkin>& skin_slot()
{
    static std::shared_ptr<const PersonSkin> skin;
    return skin;
}

} // namespace

void set_person_skin(std::shared_ptr<const PersonSkin> skin) { skin_slot() = std::move(skin); }
const PersonSkin* person_skin() { return skin_slot().get(); }

Person::Person(const Params& params) : m_params(params) {}

// The copy starts unsubscribed (packet clients belong to the object that subscribed).
Person::Person(const Person& other)
    : Obj(other), m_state(other.m_state), m_params(other.m_params), m_position(other.m_position),
      m_start_position(other.m_start_position), m_target_position(other.m_target_position),
      m_movement(other.m_movement), m_task_list_orig(other.m_task_list_orig), m_title_key_orig(other.m_title_key_orig),
      m_task_given(other.m_task_given), m_finished(other.m_finished), m_bonus_task_fail(other.m_bonus_task_fail),
      m_bonus_task_complete(other.m_bonus_task_complete), m_dialog_before_started(other.m_dialog_before_started),
      m_dialog_after_started(other.m_dialog_after_started)
{
}

Person::~Person() = default;

// The fields go out in exactly the order load reads them, the six flags included; a change to one
// side needs the same change to the other. The packet client is not written, and on_attached
// subscribes again.
void Person::save(io::OStream& out) const
{
    Obj::save(out);
    io::write_version(out, record_version);
    out << m_state;
    m_params.save(out);
    out << m_position.x << m_position.y;
    out << m_start_position.x << m_start_position.y;
    out << m_target_position.x << m_target_position.y;
    m_movement.save(out);
    io::write_ptr(out, m_task_list_orig);
    out.write_string(m_title_key_orig);
    for (bool flag : {m_task_given, m_finished, m_bonus_task_fail, m_bonus_task_complete, m_dialog_before_started,
                      m_dialog_after_started})
        out.write_pod(static_cast<std::uint8_t>(flag ? 1 : 0));
}

void Person::load(io::IStream& in)
{
    Obj::load(in);
    io::read_version(in, record_version, "Person");
    in >> m_state;
    m_params.load(in);
    in >> m_position.x >> m_position.y;
    in >> m_start_position.x >> m_start_position.y;
    in >> m_target_position.x >> m_target_position.y;
    m_movement.load(in);
    io::read_ptr(in, m_task_list_orig);
    in.read_string(m_title_key_orig);
    for (bool* flag : {&m_task_given, &m_finished, &m_bonus_task_fail, &m_bonus_task_complete,
                       &m_dialog_before_started, &m_dialog_after_started}) {
        std::uint8_t value = 0;
        in.read_pod(value);
        *flag = value != 0;
    }
    // A state outside the enum would match no case in update_image_person and leave the person
    // stuck, so it falls back to sliding in.
    if (m_state < coming_in || m_state > away) {
        soft_check_failed("m_state >= coming_in && m_state <= away");
        m_state = coming_in;
    }
}

// The opening dialog alone decides the path: a person with both a dialog and an image is treated
// as a dialog person. The soft check merely reports one that has neither.
bool Person::check_params() const
{
    soft_check(!params().dialog_before_task_id.empty() || !params().image_path.empty(),
               "!params().dialog_before_task_id.empty() || !params().image_path.empty()");
    return !params().dialog_before_task_id.empty();
}

void Person::on_attached()
{
    GamePacketSender* sender = game() ? game()->packet_sender() : nullptr;
    if (soft_check(sender != nullptr, "game_packet_sender_")) {
        m_packet_client.set_sender(sender);
        m_packet_client.subscribe(game_action_bonus_task_fail, [this](const GameAction&) { m_bonus_task_fail = true; });
        m_packet_client.subscribe(game_action_bonus_task_complete,
                                  [this](const GameAction&) { m_bonus_task_complete = true; });
    }
    // The mission's record does not keep its hold. A restored person whose list is
    // installed holds it again, or the level would end with the person's list done
    // and its own list still waiting.
    if (m_task_list_orig && game())
        if (Mission* mission = game()->mission().get())
            mission->set_hold();
    if (!check_params()) {
        compute_positions();
        reset_position();
    } else if (!m_dialog_before_started) {
        start_dialog(params().dialog_before_task_id, &Person::on_dialog_before_finished);
        m_dialog_before_started = true;
    }
}

// The image rests on the bottom edge and starts just outside the left one. With a 200 x 300 image
// on a screen 768 high, bottom is 468, the start is (-200, 468) and the target (0, 468). Without
// an image size the positions stay as they were.
void Person::compute_positions()
{
    const PersonSkin* skin = person_skin();
    const std::optional<math::Vector2I> size = skin ? skin->image_size(params().image_path) : std::nullopt;
    if (!soft_check(size.has_value(), "image"))
        return;
    const auto bottom = static_cast<std::int32_t>(logical_screen_height()) - size->y;
    m_start_position = {-size->x, bottom};
    m_target_position = {0, bottom};
}

// Serves both the first entrance and the return after the task. The movement runs over progress 0
// to 1, not pixels, so move_params count in whole slides whatever the image's width.
void Person::reset_position()
{
    m_state = coming_in;
    m_position = {static_cast<float>(m_start_position.x), static_cast<float>(m_start_position.y)};
    m_movement.start(0.0f, 1.0f, params().move_params);
}

void Person::start_dialog(const std::string& id, void (Person::*done)())
{
    if (!game())
        return;
    // The dialog may end after the person has left the level: the callback then
    // finds nothing to do.
    std::weak_ptr<Obj> self = game()->shared_obj(*this);
    auto on_end = [self, done] {
        if (auto obj = self.lock())
            (static_cast<Person&>(*obj).*done)();
    };
    game()->send_action(
        GameAction(game_action_start_dialog, std::make_shared<GameActionData_StartDialog>(id, std::move(on_end))));
}

// The level's list and title key are kept before the person's own replace them, as
// restore_task_list has no other source for them. The bonus task starts last, once the person's
// list is in place.
void Person::give_task()
{
    if (!game())
        return;
    if (params().task_list) {
        soft_check(!m_task_list_orig, "!m_task_list_orig");
        if (Mission* mission = game()->mission().get())
            mission->set_hold();
        m_task_list_orig = game()->task_list();
        game()->set_task_list(params().task_list, true);
        if (PlayParams* play = game()->play_params_mut()) {
            m_title_key_orig = play->tasks_list_title_key;
            play->set_tasks_list_title_key(params().title_key);
        }
    }
    if (params().bonus_task_size != 0) {
        if (BonusTaskManager* bonus = game()->bonus_task_manager().get())
            bonus->start_bonus_task(static_cast<std::uint32_t>(params().bonus_task_size));
    }
}

// The level's list goes back before the hold is cleared, so the mission is not released while the
// person's finished list is still installed. Resetting m_task_list_orig marks the swap as undone;
// on_click, restore_and_leave and on_attached all test it.
void Person::restore_task_list()
{
    if (!soft_check(m_task_list_orig != nullptr, "m_task_list_orig") || !game())
        return;
    game()->set_task_list(m_task_list_orig, false);
    if (Mission* mission = game()->mission().get())
        mission->clear_hold();
    if (PlayParams* play = game()->play_params_mut())
        play->set_tasks_list_title_key(m_title_key_orig);
    m_task_list_orig.reset();
    m_title_key_orig.clear();
}

// A second click may have given the list back already, hence the test. Removal comes last, and no
// member is used after it.
void Person::restore_and_leave()
{
    if (m_task_list_orig)
        restore_task_list();
    if (game())
        game()->remove_obj(*this);
}

// Finished means that both halves are over: the bonus task, if there is one, has succeeded or
// failed, and the person's list has no unexpired element left. A person with bonus_task_size 3 and
// no list is finished as soon as either bonus packet arrives.
bool Person::is_task_finished() const
{
    if (!m_task_given)
        return false;
    const TaskList* list = game() ? game()->task_list().get() : nullptr;
    const bool bonus_over = params().bonus_task_size == 0 || m_bonus_task_complete || m_bonus_task_fail;
    if (!bonus_over && list) {
        soft_check(list->output_group_1_src().size() == static_cast<std::size_t>(params().bonus_task_size),
                   "params().bonus_task_size == 0 || game()->task_list()->output_group_1_src().size() == "
                   "params().bonus_task_size || m_bonus_task_complete || m_bonus_task_fail");
    }
    // The game's current list is the person's own only while m_task_list_orig is set; without it
    // the level's list would be counted, so the list half passes as done.
    const bool list_done = !params().task_list || !m_task_list_orig || !list || list->num_not_expired_elements() == 0;
    return bonus_over && list_done;
}

// The question is a packet with a shared flag that starts as true. The flag is read right after
// sending, so an objection has to be written during the send; with no objection the scene counts
// as idle.
bool Person::ask_scene_idle() const
{
    if (!game())
        return false;
    auto idle = std::make_shared<GameActionData_Bool>(true);
    game()->send_action(GameAction(game_action_scene_idle_query, idle));
    return idle->value;
}

void Person::on_update(float dt)
{
    if (check_params())
        update_dialog_person();
    else
        update_image_person(dt);
}

void Person::update_dialog_person()
{
    // The started flag keeps the closing dialog from being opened again on each update while it
    // runs.
    if (m_dialog_after_started || !is_task_finished() || !ask_scene_idle())
        return;
    if (is_task_succeeded() && !params().dialog_after_task_success_id.empty()) {
        start_dialog(params().dialog_after_task_success_id, &Person::on_dialog_after_finished);
        m_dialog_after_started = true;
    } else if (is_task_failed() && !params().dialog_after_task_fail_id.empty()) {
        start_dialog(params().dialog_after_task_fail_id, &Person::on_dialog_after_finished);
        m_dialog_after_started = true;
    } else {
        // Reached when the outcome has no dialog of its own, for instance a success with only a
        // fail dialog configured.
        restore_and_leave();
    }
}

void Person::update_image_person(float dt)
{
    // The difference is taken in integers, the sum in float.
    auto slide = [this](const math::Point2I& from, const math::Point2I& to) {
        // With a start of -200, a target of 0 and a progress of 0.25, x is -200 + 200 * 0.25 =
        // -150.
        const float v = m_movement.value();
        m_position = {static_cast<float>(from.x) + static_cast<float>(to.x - from.x) * v,
                      static_cast<float>(from.y) + static_cast<float>(to.y - from.y) * v};
    };
    switch (m_state) {
    case coming_in:
        m_movement.update(dt);
        slide(m_start_position, m_target_position);
        if (m_movement.complete())
            m_state = standing;
        break;
    case going_out:
        m_movement.update(dt);
        slide(m_target_position, m_start_position);
        if (m_movement.complete())
            m_state = away;
        break;
    // This state is reached twice at most in a full run: after the first click, to wait for the
    // task, and after the second, when m_finished is set and the person is removed.
    case away:
        if (m_finished) {
            if (game())
                game()->remove_obj(*this);
            break;
        }
        if (!is_task_finished() || !ask_scene_idle())
            break;
        // The person returns only if it has a completion text to show; otherwise it gives the list
        // back and vanishes without another slide.
        if (const PersonSkin* skin = person_skin(); skin && skin->text_exist(params().lang_xml_path + "/complete_task"))
            reset_position();
        else
            restore_and_leave();
        break;
    default:
        break;
    }
}

// The first click hands out the task and the second closes it. m_task_given tells them apart and
// is read twice, so it must not change until the second test. The position jumps to the target so
// that the slide out starts from the resting place.
void Person::on_click()
{
    if (!m_task_given)
        give_task();
    else if (m_task_list_orig)
        restore_task_list();
    m_state = going_out;
    m_position = {static_cast<float>(m_target_position.x), static_cast<float>(m_target_position.y)};
    m_movement.start(0.0f, 1.0f, params().move_params);
    if (!m_task_given)
        m_task_given = true;
    else
        m_finished = true;
}

void Person::on_dialog_before_finished()
{
    m_task_given = true;
    give_task();
}

void Person::on_dialog_after_finished()
{
    m_finished = true;
    restore_and_leave();
}

// The callback of an open dialog is not saved, and its started flag stops it from being opened
// again, so without this step the person would wait for ever. Needs an attached person: give_task
// does nothing without a game, yet m_task_given would already be set.
void Person::reset_runtime()
{
    if (m_dialog_before_started && !m_task_given)
        on_dialog_before_finished();
    if (m_dialog_after_started && !m_finished)
        on_dialog_after_finished();
}

} // namespace korvo::game::logic
