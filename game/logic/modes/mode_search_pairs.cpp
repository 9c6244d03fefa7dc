/*
 * Turns clicks into item takes, pair takes or a new selection, and follows each registered pair
 * until both of its objects are announced. on_click looks for an item or a partner of m_selected
 * among all objects under the point before it touches the selection. take_pair_objs registers the
 * pair and then asks the game to take both objects; on_take_obj marks the sides one by one and
 * reports the pair when both are marked. Registration has to come before the takes, since
 * on_take_obj ignores objects without a record.
 */
#include "game/logic/modes/mode_search_pairs.h"

#include "game/logic/data/obj_data.h"
#include "game/logic/game/game.h"
#include "k/log.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/modes/mode_binding.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/task_analysis.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"


namespace korvo::game::logic {
namespace {

// A selectable object: not dynamic, and its current look is in the catalogue and may
// be taken.
bool can_be_selected(MaterialObj& obj)
{
    const ObjData* data = obj.obj_data();
    // Without a game there is no catalogue to look in, so the object counts as not selectable.
    if (!data || data->kind == obj_kind_dynamic || !obj.game())
        return false;
    const StrDup presentation = obj.presentation_curr_name();
    const ObjsDataManager& catalogue = obj.game()->objs_data_manager();
    if (!catalogue.presentation_exists(presentation))
        return false;
    const std::shared_ptr<PresentationData> look = catalogue.presentation_data(presentation);
    return look && look->takeable;
}

} // namespace

// The copy keeps the selection and the pairs; its subscription is made by attach.
ModeSearchPairs::ModeSearchPairs(const ModeSearchPairs& other)
    : SearchMode(other), m_game(nullptr), m_selected(other.m_selected), m_pairs(other.m_pairs)
{
}

ModeSearchPairs::~ModeSearchPairs() = default;

void ModeSearchPairs::save(io::OStream& out) const
{
    io::write_version(out, record_version);
    io::write_ptr(out, m_selected);
    io::write_count(out, m_pairs.size());
    for (const PairData& pair : m_pairs) {
        // The pair has a version of its own, apart from record_version, and load reads it back for
        // each pair.
        io::write_version(out, 0);
        io::write_ptr(out, pair.objs[0].obj);
        io::write_ptr(out, pair.objs[1].obj);
        // The flags let a pair saved between its two announcements go on after loading: the side
        // already marked stays marked, and the other announcement completes it.
        out.write_pod(static_cast<std::uint8_t>(pair.objs[0].taken ? 1 : 0));
        out.write_pod(static_cast<std::uint8_t>(pair.objs[1].taken ? 1 : 0));
    }
}

void ModeSearchPairs::load(io::IStream& in)
{
    const int version = io::read_version(in, record_version, "ModeSearchPairs");
    // Read before the version test, because a version 0 record holds the selection too.
    io::read_ptr(in, m_selected);
    m_pairs.clear();
    if (version < 1)
        return;
    std::int32_t count = 0;
    // A pair takes at least its version byte, two empty references and two flags.
    if (!io::read_count(in, count, 5))
        return;
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        PairData pair;
        io::read_version(in, 0, "ModeSearchPairs::PairData");
        io::read_ptr(in, pair.objs[0].obj);
        io::read_ptr(in, pair.objs[1].obj);
        std::uint8_t taken0 = 0;
        std::uint8_t taken1 = 0;
        in.read_pod(taken0);
        in.read_pod(taken1);
        pair.objs[0].taken = taken0 != 0;
        pair.objs[1].taken = taken1 != 0;
        // A pair cut short by a stream failure is left out, so no half-read record enters the
        // list.
        if (!in.fail())
            m_pairs.push_back(std::move(pair));
    }
}

void ModeSearchPairs::attach(Game& game)
{
    attach_play_mode(m_game, m_packet_client, game, [this](const GameAction& action) { on_take_obj(action); });
}

TasksListPairs* ModeSearchPairs::task_list() const { return play_mode_task_list<TasksListPairs>(m_game); }

bool ModeSearchPairs::want_take_pair(const std::shared_ptr<MaterialObj>& obj0,
                                     const std::shared_ptr<MaterialObj>& obj1) const
{
    // obj0 is null when nothing is selected or the selected object has gone. The equality test
    // keeps a second click on the selected object from pairing it with itself.
    if (!obj0 || !obj1 || obj0 == obj1 || !is_obj_in_takeable_state(*obj0) || !is_obj_in_takeable_state(*obj1))
        return false;
    TasksListPairs* list = task_list();
    if (!soft_check(list != nullptr, "task_list()"))
        return false;
    return list->want_take_pair(*obj0, *obj1);
}

std::pair<int, int> ModeSearchPairs::find_pair(const MaterialObj* obj) const
{
    // An expired side locks to null and would match a null obj, so null is answered before the
    // search.
    if (!obj)
        return {-1, -1};
    for (std::size_t i = 0; i < m_pairs.size(); ++i) {
        const PairData& pair = m_pairs[i];
        soft_check(!pair.objs[0].obj.expired() || !pair.objs[1].obj.expired(),
                   "!pair_data.objs[0].obj.expired() || !pair_data.objs[1].obj.expired()");
        for (int side = 0; side < 2; ++side)
            if (pair.objs[side].obj.lock().get() == obj)
                return {static_cast<int>(i), side};
    }
    return {-1, -1};
}

bool ModeSearchPairs::on_click(const math::Point2F& point)
{
    if (!soft_check(m_game != nullptr, "m_game"))
        return false;
    const std::vector<std::weak_ptr<MaterialObj>> under = m_game->objs_map().find(*m_game, point);
    for (const std::weak_ptr<MaterialObj>& weak : under) {
        const std::shared_ptr<MaterialObj> obj = weak.lock();
        if (!obj || !m_game->is_obj_of_dyn_obj_in_separate_window(*obj))
            continue;
        // An item is taken at once, with no selection needed and no pair registered.
        if (obj->obj_data() && obj->obj_data()->item) {
            m_game->before_take_obj(obj, nullptr);
            return true;
        }
        // The loop goes past the front object, so a partner lying beneath another object can still
        // complete the pair.
        if (want_take_pair(m_selected.lock(), obj)) {
            take_pair_objs(m_selected, obj);
            return true;
        }
    }
    // Selection and the object's own click handling concern the front object alone; if it has
    // expired, the click is unused.
    const std::shared_ptr<MaterialObj> top = under.empty() ? nullptr : under.front().lock();
    if (!top || !m_game->is_obj_of_dyn_obj_in_separate_window(*top))
        return false;
    bool selection_changed = false;
    // Clicking the selected object again is no change, so then the answer depends on its own
    // on_click.
    if (can_be_selected(*top) && m_selected.lock() != top) {
        m_selected = top;
        selection_changed = true;
    }
    // Called before the return expression, so that a changed selection does not short-circuit the
    // object's own click handling.
    const bool click_used = top->on_click();
    return selection_changed || click_used;
}

void ModeSearchPairs::take_pair_objs(const std::weak_ptr<MaterialObj>& obj0, const std::weak_ptr<MaterialObj>& obj1)
{
    const std::shared_ptr<MaterialObj> o0 = obj0.lock();
    const std::shared_ptr<MaterialObj> o1 = obj1.lock();
    if (!soft_check(m_game && o0 && o1, "m_game && !obj0.expired() && !obj1.expired()"))
        return;
    const std::pair<int, int> found0 = find_pair(o0.get());
    const std::pair<int, int> found1 = find_pair(o1.get());
    soft_check(found0 == found1, "obj0_pair_index == obj1_pair_index");
    // If either object already stands in a record, no new one is added, but both takes are still
    // requested below.
    if (found0.first < 0 && found1.first < 0) {
        PairData pair;
        pair.objs[0].obj = o0;
        pair.objs[1].obj = o1;
        m_pairs.push_back(pair);
    }
    // o0 and o1 hold both objects alive, so the second take has its object even if the first one
    // makes the level drop things.
    m_game->before_take_obj(o0, nullptr);
    m_game->before_take_obj(o1, nullptr);
}

void ModeSearchPairs::on_take_obj(const GameAction& action)
{
    const auto* take = action.data<GameActionTakeObj>();
    if (!soft_check(take != nullptr, "game_action.data<GameActionTakeObj>()"))
        return;
    const std::pair<int, int> found = find_pair(take->obj);
    if (found.first < 0)
        return;
    const auto index = static_cast<std::size_t>(found.first);
    m_pairs[index].objs[static_cast<std::size_t>(found.second)].taken = true;
    const PairData& pair = m_pairs[index];
    // For example, the announcement of side 0 leaves the flags at true and false and stops here;
    // that of side 1 makes both true and goes on.
    if (!pair.objs[0].taken || !pair.objs[1].taken)
        return;
    // Locked before the task list is called: pair refers into m_pairs and could dangle if that
    // call changed the vector.
    const std::shared_ptr<MaterialObj> o0 = pair.objs[0].obj.lock();
    const std::shared_ptr<MaterialObj> o1 = pair.objs[1].obj.lock();
    TasksListPairs* list = m_game ? task_list() : nullptr;
    if (list && (o0 || o1) && !(o0 && o1)) {
        // The side taken first has left the level since: the level removed it after its
        // take, or it was not saved with the level this mode was restored with. Its
        // taken flag is all the pair needs; the object being taken now is its like.
        list->take_pair_of(o0 ? *o0 : *o1);
    } else if (soft_check(list && o0 && o1,
                          "task_list() && !pair_data.objs[0].obj.expired() && !pair_data.objs[1].obj.expired()")) {
        // Without a task list the check is logged and nothing is reported, but the code still goes
        // on to the removal below.
        list->take_pair(*o0, *o1);
    }
    // The task list may have changed the pairs meanwhile: find the record again.
    const std::pair<int, int> again = find_pair(take->obj);
    if (again.first < 0)
        return;
    const auto slot = static_cast<std::size_t>(again.first);
    // The last record fills the gap, so pair indices are not stable across a removal and must not
    // be kept.
    if (slot + 1 != m_pairs.size())
        m_pairs[slot] = std::move(m_pairs.back());
    m_pairs.pop_back();
}

} // namespace korvo::game::logic
