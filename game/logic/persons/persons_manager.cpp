/*
 * Spreads the persons of a level over its progress and holds back the dynamic objects they name.
 * Attaching notes how many objects the task list needs, the level start disables the named
 * objects, and each update compares the number taken so far with the threshold of the next person.
 * One object before that threshold the person's dialogs are requested; at the threshold the person
 * is created, added to the Game and its dynamic object enabled. The count of persons who have
 * appeared doubles as the index of the next one. The starting count must be known before the
 * updates, as the thresholds are shares of it.
 */
#include "game/logic/persons/persons_manager.h"

#include <algorithm>

#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/level/level_marking_data.h"
#include "k/log.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/persons/person.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"

KORVO_REGISTER_FACTORY(korvo::game::logic::PersonsManager);

namespace korvo::game::logic {
namespace {

// Refers to the list owned by the level marking, so nothing is copied; an entry may be null and
// the callers test for that.
const std::vector<PersonParamsPtr>& level_persons(const LevelContext& game) { return game.level_marking().persons(); }

// The objects the Game's task list still needs: over its unexpired elements.
std::uint32_t objs_left(const LevelContext& game)
{
    const TaskList* list = game.task_list().get();
    return list ? objs_left_num(*list) : 0;
}

// Each person that names a dynamic object holds it disabled once, until it appears.
void enable_person_dyn_obj(LevelContext& game, const PersonParams& params, bool enable)
{
    // An empty id means that the person holds no object back.
    if (params.disable_dyn_obj_id.empty())
        return;
    const std::shared_ptr<DynamicObj> obj = game.dyn_obj(params.disable_dyn_obj_id.view());
    if (soft_check(obj != nullptr, "!dyn_obj.expired()"))
        obj->enable(enable);
}

} // namespace

// The copy starts unsubscribed; the dialogs asked for are not part of the record.
PersonsManager::PersonsManager(const PersonsManager& other)
    : Obj(other), m_persons_appeared_num(other.m_persons_appeared_num), m_current_person(other.m_current_person),
      m_task_elements_original(other.m_task_elements_original),
      m_task_elements_original_inited(other.m_task_elements_original_inited)
{
}

PersonsManager::~PersonsManager() = default;

// The starting count has to be saved with its flag, because after a load the task list may already
// be partly done and the count could not be found again from it.
void PersonsManager::save(io::OStream& out) const
{
    Obj::save(out);
    io::write_version(out, record_version);
    out << static_cast<std::int32_t>(m_persons_appeared_num);
    io::write_ptr(out, m_current_person);
    out << static_cast<std::int32_t>(m_task_elements_original);
    out.write_pod(static_cast<std::uint8_t>(m_task_elements_original_inited ? 1 : 0));
}

void PersonsManager::load(io::IStream& in)
{
    Obj::load(in);
    const int version = io::read_version(in, record_version, "PersonsManager");
    std::int32_t appeared = 0;
    in >> appeared;
    m_persons_appeared_num = static_cast<std::uint32_t>(appeared);
    io::read_ptr(in, m_current_person);
    // Reset before the version test, so that a version 0 record leaves the flag false and a later
    // on_attached takes the count from the task list as it then stands.
    m_task_elements_original = 0;
    m_task_elements_original_inited = false;
    if (version >= 1) {
        std::int32_t original = 0;
        std::uint8_t inited = 0;
        in >> original;
        in.read_pod(inited);
        m_task_elements_original = static_cast<std::uint32_t>(original);
        m_task_elements_original_inited = inited != 0;
    }
    // The requests are not in the record, so the flags are forgotten and the dialogs of a coming
    // person can be requested again after a load.
    m_persons_dialogs_loaded.clear();
}

// The sender must be set on the client before it subscribes. The handler captures this, and the
// client is a member of the same object.
void PersonsManager::subscribe_packets()
{
    GamePacketSender* sender = game() ? game()->packet_sender() : nullptr;
    if (!soft_check(sender != nullptr, "game_packet_sender_"))
        return;
    m_packet_client.set_sender(sender);
    m_packet_client.subscribe(game_action_level_started, [this](const GameAction&) { on_level_started(); });
}

void PersonsManager::on_attached()
{
    // A count that is already set, for example from a loaded record, is kept. Counting again in
    // the middle of a level would give a smaller total and shift the thresholds.
    if (m_task_elements_original_inited || !game())
        return;
    if (!soft_check(game()->task_list() != nullptr, "game()->task_list()"))
        return;
    m_task_elements_original = objs_left(*game());
    m_task_elements_original_inited = true;
}

void PersonsManager::on_level_started()
{
    if (!game())
        return;
    // A person who has already appeared has had its object enabled, and the loop below would
    // disable it again. The check only reports this; the loop runs either way.
    soft_check(m_persons_appeared_num == 0, "m_persons_appeared_num == 0");
    for (const PersonParamsPtr& params : level_persons(*game()))
        if (params)
            enable_person_dyn_obj(*game(), *params, false);
}

bool PersonsManager::persons_dialogs_loaded(std::size_t person_index) const
{
    return person_index < m_persons_dialogs_loaded.size() && m_persons_dialogs_loaded[person_index];
}

// Relies on the caller for a valid game(), which on_update has tested.
void PersonsManager::load_persons_dialogs(std::size_t person_index)
{
    if (!soft_check(!persons_dialogs_loaded(person_index), "!persons_dialogs_loaded(person_index)"))
        return;
    const std::vector<PersonParamsPtr>& persons = level_persons(*game());
    if (person_index < persons.size() && persons[person_index]) {
        const PersonParams& params = *persons[person_index];
        // The fail dialog is rare enough to be made only when it is needed.
        for (const std::string* id : {&params.dialog_before_task_id, &params.dialog_after_task_success_id}) {
            if (!id->empty())
                game()->send_action(
                    GameAction(game_action_load_dialog, std::make_shared<GameActionData_LoadDialog>(*id, true)));
        }
    }
    // The flags grow only as far as needed; an index beyond the end counts as not requested. The
    // flag is set even for a null person or one without dialogs, so the request is not repeated on
    // later updates.
    if (m_persons_dialogs_loaded.size() <= person_index)
        m_persons_dialogs_loaded.resize(person_index + 1, false);
    m_persons_dialogs_loaded[person_index] = true;
}

// Creates at most one person per update, and none while the previous one is alive. The manager
// holds that person only weakly, so the next can come as soon as the others have let go of it.
void PersonsManager::on_update(float /*dt*/)
{
    if (!game() || !m_current_person.expired())
        return;
    const std::vector<PersonParamsPtr>& persons = level_persons(*game());
    const std::uint32_t n = static_cast<std::uint32_t>(persons.size());
    const std::uint32_t i = m_persons_appeared_num;
    if (i >= n)
        return;
    soft_check(m_task_elements_original_inited, "m_task_elements_original_inited");
    // Taken is not counted directly but derived: the need at the start minus what the unexpired
    // elements still need now.
    const std::uint32_t taken = m_task_elements_original - objs_left(*game());
    // The share is rounded down. With 10 objects and 3 persons the thresholds are 2.5, 5 and 7.5,
    // cut to 2, 5 and 7, so the dialogs are requested at 1, 4 and 6 taken. With 2 objects and 3
    // persons the first threshold is 0.5, cut to 0, and that person comes on the first update.
    const auto threshold = static_cast<std::uint32_t>(
        static_cast<double>(m_task_elements_original) / static_cast<double>(n + 1) * static_cast<double>(i + 1));
    if (taken + 1 == threshold && !persons_dialogs_loaded(i))
        load_persons_dialogs(i);
    if (taken < threshold)
        return;
    // A null entry still produces a person, with default parameters, so the index moves on and the
    // persons after it are not blocked.
    const PersonParams params = persons[i] ? *persons[i] : PersonParams();
    auto person = std::make_shared<Person>(params);
    game()->add_obj(person);
    enable_person_dyn_obj(*game(), params, true);
    m_current_person = person;
    // Advanced last, since the steps above use the old index; from here on the next update works
    // towards the following person.
    ++m_persons_appeared_num;
}

} // namespace korvo::game::logic
