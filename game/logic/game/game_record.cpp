// The Game's record in the level's saved game.
#include <string>

#include "game/logic/game/game.h"
#include "game/logic/game/game_impl.h"
#include "game/logic/objects/task_element_manager_base.h"
#include "game/logic/level/play_params.h"
#include "game/logic/game/search_mode.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasks/task_element.h"
#include "game/logic/tasks/task_element_stats.h"
#include "k/exception.h"
#include "k/io/shared.h"
#include "k/io/stream.h"

namespace korvo::game::logic {
namespace {

// The smallest pointer record (a null one); counts of pointers are checked against it.
constexpr std::size_t ptr_record_min_bytes = 1;
// One version byte plus the window's x, y, width and height: 17 bytes with 4-byte floats. It has
// to follow what save writes per window.
constexpr std::size_t window_record_bytes = 1 + 4 * sizeof(float);

// T decides the bytes written, so a changed member type changes the record; m_mode and m_play_mode
// are therefore written as std::int32_t explicitly.
template <class T>
void write_pod(io::OStream& out, T value)
{
    out.write_pod(value);
}

template <class T>
T read_pod(io::IStream& in)
{
    T value{};
    in.read_pod(value);
    return value;
}

// Also steps over the version marks that save writes as 0 before the nested lists; their value is
// not looked at.
std::uint8_t read_u8(io::IStream& in)
{
    std::uint8_t value = 0;
    in.read_byte(value);
    return value;
}

} // namespace

// The order of the writes is the format: restore reads the same sequence back, so a field added,
// dropped or moved here needs a higher record_version and a branch there for the older layout.
void Game::save(io::OStream& out)
{
    // Comes before the first write, so that its changes to the object list are settled when the
    // list goes out.
    remove_expired_objs();
    io::write_version(out, record_version);
    out.write_byte(m_created ? 1 : 0);
    write_pod(out, m_play_time);
    write_pod(out, m_reserved);
    write_pod(out, m_lifes);
    write_pod(out, m_points);
    io::write_ptr(out, m_mission);
    // As a list, whose writer makes the stream's room for every object at once: grown
    // from a few entries, the stream's table would ask the heap for larger arrays on
    // every save.
    io::write_ptr_vector(out, m_objs);
    m_impl->objs_map.save(out);
    io::write_version(out, 0);
    io::write_count(out, m_windows.size());
    for (const WindowBox& w : m_windows) {
        io::write_version(out, 0);
        write_pod(out, w.position().x);
        write_pod(out, w.position().y);
        write_pod(out, w.dimensions().x);
        write_pod(out, w.dimensions().y);
    }
    io::write_version(out, 0);
    io::write_count(out, m_planes.size());
    for (const PlanePtr& plane : m_planes)
        io::write_ptr(out, plane);
    write_pod<std::int32_t>(out, m_mode);
    io::write_version(out, 0); // the items view keeps nothing of its own
    io::write_ptr(out, m_task_list);
    write_pod<std::int32_t>(out, m_play_mode);
    bad_clicks.save(out);
    out.write_string(m_impl->cursor);
    // A window that no longer exists locks to null and goes out as a null pointer.
    io::write_ptr(out, m_separate_window.lock());
    write_pod(out, m_tip_progress);
    write_pod(out, m_tips_used);
    (m_play_params ? *m_play_params : PlayParams()).write(out);
    out.write_byte(m_impl->complete_ability_checked ? 1 : 0);
    io::write_ptr(out, m_mode_search_differences, search_differences_record_name);
    io::write_ptr(out, m_mode_search_pairs, search_pairs_record_name);
    io::write_count(out, m_impl->managers.size());
    // An expired manager is written as null, not skipped, because the count already written is
    // that of the whole vector.
    for (const std::weak_ptr<TaskElementManagerBase>& manager : m_impl->managers)
        io::write_ptr(out, manager.lock());
    io::write_count(out, m_impl->kept_progress.size());
    for (const TaskElementProgressPair& pair : m_impl->kept_progress) {
        io::write_ptr(out, pair.first);
        io::write_ptr(out, pair.second);
    }
}

// Older records lack some fields, which are then worked out from fields already read, so the order
// of the steps matters beyond the byte layout. Read errors are raised once, at the end, when
// members have already been overwritten. With attach false, the restored objects are not bound
// here; that is left to attach_restored.
void Game::restore(io::IStream& in, bool attach)
{
    const int version = io::read_version(in, record_version, "Game");
    m_created = read_u8(in) != 0;
    m_play_time = read_pod<float>(in);
    m_reserved = read_pod<float>(in);
    // Older records carry one more byte here; it is dropped so that m_lifes is read from its own
    // bytes.
    if (version < 3)
        read_u8(in);
    m_lifes = read_pod<std::int32_t>(in);
    m_points = read_pod<std::int32_t>(in);
    io::read_ptr(in, m_mission);

    m_objs.clear();
    m_removed.clear();
    std::int32_t count = 0;
    // Testing in.fail() ends a damaged list early instead of running through the whole count. Null
    // objects are dropped, as later loops dereference the entries untested.
    if (io::read_count(in, count, ptr_record_min_bytes))
        for (std::int32_t i = 0; i < count && !in.fail(); ++i)
            if (ObjPtr obj = io::read_ptr<Obj>(in))
                m_objs.push_back(std::move(obj));

    m_impl->objs_map.load(in);
    WindowBoxes windows;
    read_u8(in);
    if (io::read_count(in, count, window_record_bytes)) {
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            read_u8(in);
            const float x = read_pod<float>(in), y = read_pod<float>(in);
            const float w = read_pod<float>(in), h = read_pod<float>(in);
            windows.emplace_back(math::Point2F(x, y), math::Point2F(w, h));
        }
    }
    set_windows(std::move(windows));
    m_planes.clear();
    read_u8(in);
    // Unlike the objects, a null plane keeps its slot, so positions match the saved list.
    if (io::read_count(in, count, ptr_record_min_bytes))
        for (std::int32_t i = 0; i < count && !in.fail(); ++i)
            m_planes.push_back(io::read_ptr<Plane>(in));
    m_mode = read_pod<std::int32_t>(in);
    read_u8(in);
    io::read_ptr(in, m_task_list);
    // Version 0 has no play mode; it comes from the task list, which must have been read by now.
    if (version >= 1)
        m_play_mode = read_pod<std::int32_t>(in);
    else
        set_play_mode_from_task_list();
    // Records below version 5 hold a byte and a MaterialObj pointer here, read only to bring the
    // stream to the bad clicks.
    if (version < 5) {
        read_u8(in);
        io::read_ptr<MaterialObj>(in);
    }
    bad_clicks.load(in);
    if (version >= 4) {
        in.read_string(m_impl->cursor);
    } else {
        m_impl->cursor = cursor_type_name(read_pod<std::int32_t>(in));
    }
    // Holds the window only for the read: m_separate_window is weak, so something else must own
    // the object.
    std::shared_ptr<DynamicObj> separate;
    io::read_ptr(in, separate);
    m_separate_window = separate;
    m_tip_progress = read_pod<float>(in);
    m_tips_used = read_pod<std::int32_t>(in);
    PlayParams params;
    params.read(in);
    set_play_params(params);
    // Versions 0 and 1 lack this flag, which then keeps the value it had.
    if (version >= 2)
        m_impl->complete_ability_checked = read_u8(in) != 0;
    // Records below version 5 hold no search state, so a fresh mode is made from m_play_mode,
    // which must be settled above. A version 4 record in search_pairs play gets a new pair search
    // and a null difference search.
    if (version >= 5) {
        io::read_ptr(in, m_mode_search_differences);
        io::read_ptr(in, m_mode_search_pairs);
    } else {
        m_mode_search_differences =
            m_play_mode == search_differences ? make_search_mode(search_differences_record_name) : nullptr;
        m_mode_search_pairs = m_play_mode == search_pairs ? make_search_mode(search_pairs_record_name) : nullptr;
    }
    m_impl->managers.clear();
    if (version >= 7) {
        if (io::read_count(in, count, ptr_record_min_bytes))
            for (std::int32_t i = 0; i < count && !in.fail(); ++i)
                m_impl->managers.push_back(io::read_ptr<TaskElementManagerBase>(in));
    } else {
        // The shared_ptr built here points at the manager but shares ownership with the object, so
        // the stored weak entry expires together with the object.
        for (const ObjPtr& obj : m_objs)
            if (TaskElementManagerBase* manager = obj->as_task_element_manager())
                m_impl->managers.push_back(std::shared_ptr<TaskElementManagerBase>(obj, manager));
    }
    m_impl->kept_progress.clear();
    // A pair is two pointers, so it takes at least 2 bytes.
    if (version >= 6 && io::read_count(in, count, 2 * ptr_record_min_bytes)) {
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            TaskElementProgressPair pair;
            io::read_ptr(in, pair.first);
            io::read_ptr(in, pair.second);
            m_impl->kept_progress.push_back(std::move(pair));
        }
    }
    // Tested before attaching, so that no hook or handler runs on a half-read level.
    if (in.fail())
        throw io::Failure(std::string("Game::restore: the saved game is damaged"));
    if (attach)
        attach_restored();
}

void Game::save_objs(io::OStream& out) const
{
    // Objects removed during the step are not saved.
    std::vector<ObjPtr> kept;
    // The count precedes the pointers, so the survivors are collected first: five objects with two
    // removed give a count of 3.
    for (const ObjPtr& obj : m_objs)
        if (!is_removed(*obj))
            kept.push_back(obj);
    io::write_version(out, 0);
    io::write_count(out, kept.size());
    for (const ObjPtr& obj : kept)
        io::write_ptr(out, obj);
    bad_clicks.save(out);
}

// Reads what save_objs wrote; the mission, windows and task list stay as they are. Unlike restore,
// it does not throw on a failed stream, which the caller can test itself.
void Game::load_objs(io::IStream& in)
{
    m_objs.clear();
    m_removed.clear();
    m_impl->managers.clear();
    read_u8(in);
    std::int32_t count = 0;
    if (io::read_count(in, count, ptr_record_min_bytes))
        for (std::int32_t i = 0; i < count && !in.fail(); ++i)
            if (ObjPtr obj = io::read_ptr<Obj>(in))
                m_objs.push_back(std::move(obj));
    bad_clicks.load(in);
    for (const ObjPtr& obj : m_objs)
        if (TaskElementManagerBase* manager = obj->as_task_element_manager())
            m_impl->managers.push_back(std::shared_ptr<TaskElementManagerBase>(obj, manager));
    for (std::size_t i = 0; i < m_objs.size(); ++i) {
        // Copying the pointer and walking by index keep the loop valid should set_game add objects
        // and move the vector.
        const ObjPtr obj = m_objs[i];
        if (!obj->game())
            obj->set_game(this);
    }
}

// The announcement comes last, so that its receivers find the objects, mission, task list, search
// modes and lookups in place.
void Game::attach_restored()
{
    // By index: an object's attach hook may add objects of its own (the list then moves,
    // the objects stay where they are). The objects' own hooks never let the game drop
    // one; the screen's handler might, so the object is held through that call only,
    // instead of a count taken and given back for every object.
    for (std::size_t i = 0; i < m_objs.size(); ++i) {
        Obj& obj = *m_objs[i];
        // An object that has its game already is neither reported nor reset again, so a second
        // call passes it over.
        if (obj.game())
            continue;
        ObjPtr held;
        // The handler runs while obj.game() is still null; the game is set right after.
        if (m_obj_added_handler) {
            held = m_objs[i];
            m_obj_added_handler(held);
        }
        obj.set_game(this);
        // The after-restore hook: what ran at run time only (a dialog, a tooltip) is over.
        obj.reset_runtime();
    }
    if (m_mission)
        m_mission->set_game(this);
    if (m_task_list)
        m_task_list->attach(*this, false);
    if (m_mode_search_differences)
        m_mode_search_differences->attach(*this);
    if (m_mode_search_pairs)
        m_mode_search_pairs->attach(*this);
    // A click may come before the first update: the lookups answer for the restored level.
    m_impl->objs_map.update(*this);
    send_action(GameAction(game_action_level_objs_created, std::make_shared<GameActionData>()));
}

} // namespace korvo::game::logic
