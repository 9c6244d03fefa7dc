/*
 * Finds differences by comparing the two windows at points around the click, and keeps weak
 * references to the taken objects until their takes are announced. on_click picks the object,
 * take_different_obj lists it and hands it to the game, and on_take_obj reports it to the task
 * list and strikes it off. The list is what links the two halves: an announced object that is not
 * in it is ignored. attach has to run first, because clicks are refused while m_game is null.
 */
#include "game/logic/modes/mode_search_differences.h"

#include "game/logic/data/obj_data.h"
#include "game/logic/game/game.h"
#include "game/logic/level/plane.h"
#include "k/log.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/modes/mode_binding.h"
#include "game/logic/objects/object_queries.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "data_access/config.h"


namespace korvo::game::logic {
namespace {

engine::ConfigValueReadOnly<float>& objs_box_search_size()
{
    static engine::ConfigValueReadOnly<float> value("game/@objs_box_search_size", 5.0f);
    return value;
}
// Calls the function during static initialisation, so the config value is constructed then and not
// at the first click.
[[maybe_unused]] const bool registered = (objs_box_search_size(), true);

// Twins: the same kind on the same plane at exactly the same point of their windows.
bool same_obj(const MaterialObj& a, const MaterialObj& b)
{
    const ObjData* da = a.obj_data();
    const ObjData* db = b.obj_data();
    const StrDup na = da ? da->name : StrDup();
    const StrDup nb = db ? db->name : StrDup();
    return na == nb && a.position().plane == b.position().plane && a.position().point.x == b.position().point.x &&
           a.position().point.y == b.position().point.y;
}

} // namespace

// The copy keeps the pending differences; its subscription is made by attach.
ModeSearchDifferences::ModeSearchDifferences(const ModeSearchDifferences& other)
    : SearchMode(other), m_game(nullptr), m_differences_objs(other.m_differences_objs)
{
}

ModeSearchDifferences::~ModeSearchDifferences() = default;

void ModeSearchDifferences::save(io::OStream& out) const
{
    io::write_version(out, record_version);
    io::write_count(out, m_differences_objs.size());
    // Expired references are written too, so the number of entries matches the count that load
    // reads back.
    for (const std::weak_ptr<MaterialObj>& obj : m_differences_objs)
        io::write_ptr(out, obj);
}

void ModeSearchDifferences::load(io::IStream& in)
{
    const int version = io::read_version(in, record_version, "ModeSearchDifferences");
    // Cleared before the version test, so a version 0 record leaves an empty list and not the
    // entries held before.
    m_differences_objs.clear();
    if (version < 1)
        return;
    std::int32_t count = 0;
    if (!io::read_count(in, count))
        return;
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        std::weak_ptr<MaterialObj> obj;
        io::read_ptr(in, obj);
        // A reference cut short by a stream failure is dropped, while the entries read before it
        // stay.
        if (!in.fail())
            m_differences_objs.push_back(std::move(obj));
    }
}

void ModeSearchDifferences::attach(Game& game)
{
    // The handler captures this mode's own address, so a copy needs its own attach before it can
    // hear takes for its own list.
    attach_play_mode(m_game, m_packet_client, game, [this](const GameAction& action) { on_take_obj(action); });
}

TasksListDifferences* ModeSearchDifferences::task_list() const { return play_mode_task_list<TasksListDifferences>(m_game); }

int ModeSearchDifferences::find_difference(const MaterialObj* obj) const
{
    // A null obj gives -1: expired entries are logged and skipped, so o is never null at the
    // comparison.
    for (std::size_t i = 0; i < m_differences_objs.size(); ++i) {
        const std::shared_ptr<MaterialObj> o = m_differences_objs[i].lock();
        if (!soft_check(o != nullptr, "!m_differences_objs[i].expired()"))
            continue;
        if (o.get() == obj)
            return static_cast<int>(i);
    }
    return -1;
}

bool ModeSearchDifferences::on_click(const math::Point2F& p)
{
    if (!soft_check(m_game != nullptr, "m_game"))
        return false;
    soft_check(!m_game->dyn_obj_in_separate_window(), "m_game->dyn_obj_in_separate_window().expired()");
    const WindowBoxes& windows = m_game->windows();
    // Levels of this mode have two windows. With fewer there is no other window to
    // compare with: the broken level takes nothing, and its clicks are no fault of the
    // player's. The extra windows of a level with more are never looked at.
    if (!soft_check(windows.size() == 2, "game.windows().size() == 2") && windows.size() < 2)
        return true;
    // With the default size 5, a click at (100, 200) is tested at x 97.5, 100 and 102.5 and y
    // 197.5, 200 and 202.5. The order starts at the corner (97.5, 197.5), and the exact click
    // point comes fifth.
    const float s = objs_box_search_size().get();
    const float offsets[] = {-0.5f, 0.0f, 0.5f};
    bool inside_a_window = false;
    for (float dx : offsets) {
        for (float dy : offsets) {
            const math::Point2F q{p.x + dx * s, p.y + dy * s};
            int w = -1;
            // Where the windows overlap, the first one wins.
            for (std::size_t i = 0; i < 2 && w < 0; ++i)
                if (windows[i].contains(q))
                    w = static_cast<int>(i);
            if (w < 0)
                continue;
            inside_a_window = true;
            const WindowBox& here = windows[static_cast<std::size_t>(w)];
            const WindowBox& there = windows[static_cast<std::size_t>(1 - w)];
            // The point goes from the screen into the coordinates of its own window and from there
            // to the screen place of the same spot in the other window.
            const math::Point2F q_other = there.to_screen(here.to_window(q));
            const std::shared_ptr<MaterialObj> obj0 = m_game->objs_map().find_obj(*m_game, q);
            const std::shared_ptr<MaterialObj> obj1 = m_game->objs_map().find_obj(*m_game, q_other);
            soft_check(!obj0 || !obj0->obj_data() || !obj0->obj_data()->item, "!obj0 || !obj0->obj_data().item");
            soft_check(!obj1 || !obj1->obj_data() || !obj1->obj_data()->item, "!obj1 || !obj1->obj_data().item");
            bool taken0 = false;
            bool taken1 = false;
            if (obj0 && obj1) {
                if (!same_obj(*obj0, *obj1)) {
                    const StrDup name0 = obj0->obj_data() ? obj0->obj_data()->name : StrDup();
                    const StrDup name1 = obj1->obj_data() ? obj1->obj_data()->name : StrDup();
                    // Two unlike objects under matching points need not both be differences, so
                    // each is looked up by name and position in the opposite window. obj0 is asked
                    // first: if neither has a twin, this click takes obj0 and leaves obj1 for
                    // another.
                    if (!exists_obj_at(m_game->objs(), 1 - w, obj0->position(), name0))
                        taken0 = true;
                    else if (!exists_obj_at(m_game->objs(), w, obj1->position(), name1))
                        taken1 = true;
                    else
                        soft_check_failed("difference_found");
                }
            } else if (obj0) {
                taken0 = true;
            } else if (obj1) {
                taken1 = true;
            }
            if (taken0)
                take_different_obj(obj0);
            if (taken1)
                take_different_obj(obj1);
            // The twin in the other window hears of the click too.
            const bool used0 = obj0 && !taken0 && obj0->on_click();
            // Evaluated apart from used0, so obj1 gets the click even if obj0 has used it; joined
            // by || in one expression, the second call would be skipped.
            const bool used1 = obj1 && !taken1 && obj1->on_click();
            // The first point with an effect ends the search, so one click takes at most one
            // difference.
            if (taken0 || taken1 || used0 || used1)
                return true;
        }
    }
    // No point had an effect. The answer is false if at least one of them lay in a window, and
    // true if all nine lay outside.
    return !inside_a_window;
}

void ModeSearchDifferences::take_different_obj(const std::weak_ptr<MaterialObj>& obj)
{
    const std::shared_ptr<MaterialObj> o = obj.lock();
    if (!soft_check(m_game && o, "m_game && !obj.expired()"))
        return;
    // Listed before before_take_obj, because on_take_obj passes over objects it cannot find here.
    // An object clicked again before its take is announced is not listed twice.
    if (find_difference(o.get()) < 0)
        m_differences_objs.push_back(o);
    m_game->before_take_obj(o, nullptr);
}

void ModeSearchDifferences::on_take_obj(const GameAction& action)
{
    const auto* take = action.data<GameActionTakeObj>();
    if (!soft_check(take != nullptr, "game_action.data<GameActionTakeObj>()"))
        return;
    const int index = find_difference(take->obj);
    if (index < 0)
        return;
    TasksListDifferences* list = m_game ? task_list() : nullptr;
    if (soft_check(list != nullptr, "task_list()"))
        list->take_difference();
    // take_difference may lead to changes in the pending list, so the earlier index is not reused.
    const int again = find_difference(take->obj);
    if (again < 0)
        return;
    // Removal fills the gap with the last entry and does not keep the order: with four entries and
    // slot 1, entry 3 moves to 1 and the list shrinks to three. The test avoids moving the last
    // entry onto itself.
    const auto slot = static_cast<std::size_t>(again);
    if (slot + 1 != m_differences_objs.size())
        m_differences_objs[slot] = std::move(m_differences_objs.back());
    m_differences_objs.pop_back();
}

} // namespace korvo::game::logic
