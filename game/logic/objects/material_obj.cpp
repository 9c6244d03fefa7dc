/*
 * Sets up a level object, answers questions about its state and looks, and saves and restores it.
 * An object is first filled from place data, a copy or a saved record; attaching it to a game then
 * makes its shape and, if none came with it, a list of part flags for each state. Queries lead
 * from the kind id through a cached catalogue entry to the current state and its presentation
 * name. State changes go through set_state, which asks the game for consent, runs the object's own
 * reactions and then announces the result. Anything that reaches the catalogue needs game() to be
 * set.
 */
#include "game/logic/objects/material_obj.h"

#include <map>
#include <new>
#include <sstream>

#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_context.h"
#include "game/logic/level/record_io.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/shape.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/material_obj_impl.h"
#include "game/logic/objects/node_pool.h"
#include "game/logic/objects/ptr_record.h"
#include "game/logic/objects/tooltips.h"
#include "k/io/shared.h"
#include "k/io/str_dup_io.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"

namespace korvo::game::logic {

// The data travels wrapped in an ObjEventPayload, because a GameAction carries GameActionData and
// ObjEventData has to be put inside one. obj_event_data() unwraps it again.
GameAction make_obj_event(int id, std::shared_ptr<ObjEventData> data)
{
    // An event without data gets no payload at all, so obj_event_data() answers null for it rather
    // than a payload around a null pointer.
    if (!data)
        return GameAction(id);
    return GameAction(id, std::make_shared<ObjEventPayload>(std::move(data)));
}

// The pointer is borrowed from the event's payload: use it only while the event, or another owner
// of the data, is alive.
const ObjEventData* obj_event_data(const GameAction& event)
{
    const ObjEventPayload* payload = event.data<ObjEventPayload>();
    return payload ? payload->data.get() : nullptr;
}

void PresentationStats::compound_parts_count(const PresentationData& presentation)
{
    // Other output types have no parts, so their flags stay as they are. With four parts in the
    // catalogue and flags {true, true}, the result is {true, true, false, false}.
    if (presentation.out_type == presentation_data::out_compound)
        compound_parts_stats.resize(presentation.compound_out_data.parts.size(), false);
}

namespace {
const PresentationStats& empty_stats()
{
    // A function-local static, so presentation_curr_stats() can return a reference that outlives
    // the call.
    static const PresentationStats stats;
    return stats;
}
} // namespace

// Builds the record in the slot's own bytes. The owner is still under construction here, with its
// later members not yet made, so Impl's constructor may store the pointer but must not use the
// object behind it.
MaterialObj::ImplSlot::ImplSlot(MaterialObj* owner) : m_impl(new (m_storage) Impl(owner))
{
    // Impl is only declared in the header, so its size can be checked only where it is complete. A
    // record that outgrows the slot stops the build; raise ImplSlot::bytes then.
    static_assert(sizeof(Impl) <= bytes, "the run-time record fits its slot");
    static_assert(alignof(Impl) <= alignof(std::max_align_t), "the slot is aligned for the record");
}
MaterialObj::ImplSlot::ImplSlot(MaterialObj* owner, const ImplSlot& other)
    : m_impl(new (m_storage) Impl(owner, *other.m_impl))
{
}
// The storage is a plain byte array, so nothing else would run the record's destructor and release
// its lists and pointers.
MaterialObj::ImplSlot::~ImplSlot() { m_impl->~Impl(); }

MaterialObj::MaterialObj() : m(this) {}

// A copy keeps a run-time record of its own; the tooltip handles stay with the source.
MaterialObj::MaterialObj(const MaterialObj& other)
    : Obj(other),
      m(this, other.m),
      m_obj_data_id(other.m_obj_data_id),
      m_name(other.m_name),
      m_place_point(other.m_place_point),
      m_position(other.m_position),
      m_light_on(other.m_light_on),
      m_parent(other.m_parent),
      m_parent_positions(other.m_parent_positions),
      m_shape(other.m_shape),
      m_creation_data(other.m_creation_data),
      m_state_index(other.m_state_index),
      m_presentation_curr_name(other.m_presentation_curr_name),
      m_last_kind_presentation_name(other.m_last_kind_presentation_name),
      m_last_state_presentation_name(other.m_last_state_presentation_name)
{
}

// The body runs before any member is destroyed, so the lists and the record in m are still whole
// when their storage is handed over.
MaterialObj::~MaterialObj()
{
    // The rooms of the lists go to the next objects read (a level's objects go and come
    // back by the hundred).
    SpareRooms<Position>::give(m_creation_data.positions);
    SpareRooms<Position>::give(m_parent_positions);
    SpareRooms<PresentationStats>::give(m->states_stats);
}

// ---- set-up ------------------------------------------------------------------------------

void MaterialObj::set_obj_data_id(StrDup id)
{
    // The check only reports; the id is written either way. The cached kind needs no reset here,
    // since obj_data_cached() compares its key with the new id and looks the kind up again.
    soft_check(!game(), "!game()");
    m_obj_data_id = id;
    note_change();
}

// Takes the game as an argument because the object is normally not attached yet and game() would
// be null. Without it, or without a parent id, the object gets no parent from this call.
void MaterialObj::set_from_place_data(const ObjPlaceData& data, LevelContext* game_for_parent)
{
    m_name = data.second_name;
    m_place_point = data.point;
    // With an empty list the object keeps the position it already has.
    if (!data.positions.empty())
        m_position = data.positions.front();
    note_change();
    m_creation_data = data;
    if (!data.parent_id.empty() && game_for_parent) {
        // The same list that gave the first position becomes the parent positions: on_update()
        // indexes it by the parent's state, so its order must match the parent's states.
        std::shared_ptr<DynamicObj> parent = game_for_parent->dyn_obj(data.parent_id);
        if (soft_check(static_cast<bool>(parent), "parent dynamic object"))
            set_parent(parent, data.positions);
    }
}

void set_light_on(MaterialObj& obj, bool on) { obj.m_light_on = on; }

void MaterialObj::set_parent(const std::shared_ptr<DynamicObj>& parent, std::vector<Position> parent_positions)
{
    // Held weakly: the object does not keep its parent alive, and on_update() stops following a
    // parent that is gone.
    m_parent = parent;
    m_parent_positions = std::move(parent_positions);
}

std::shared_ptr<MaterialObj> MaterialObj::self() const
{
    // Goes through the game to find the owning pointer, so it is null before attaching.
    return game() ? std::dynamic_pointer_cast<MaterialObj>(game()->shared_obj(*this)) : nullptr;
}

// ---- catalogue and presentation ---------------------------------------------------------

const std::shared_ptr<ObjData>& MaterialObj::obj_data_lookup() const
{
    // Gives the failing path something to return by reference, as the function hands out no copy.
    static const std::shared_ptr<ObjData> none;
    if (!soft_check(game() != nullptr, "game()"))
        return none;
    // The key is stored with the result so that a later change of id is noticed. A null result is
    // kept too, but obj_data_cached() does not accept it as a hit, so an unknown kind is looked up
    // again on each call.
    m_obj_data_cache_key = m_obj_data_id;
    m_obj_data_cache = game()->objs_data_manager().obj_data(m_obj_data_id);
    return m_obj_data_cache;
}

// Takes a share of the kind, for callers that must keep it while the cache may be replaced.
std::shared_ptr<ObjData> MaterialObj::obj_data_sp() const { return obj_data_cached(); }

unsigned MaterialObj::states_num() const
{
    const ObjData* data = obj_data_cached().get();
    return data ? static_cast<unsigned>(data->states.size()) : 0u;
}

// Two sources compete for the presentation: the state's name and the kind-specific one. Whichever
// changed last wins, which is why the last seen value of each is remembered. If the state name
// goes from A to A2 while the other stays B, the answer is A2; when B later becomes B2, the answer
// is B2.
StrDup MaterialObj::presentation_curr_name()
{
    const StrDup a = presentation_name_from_state();
    const StrDup b = presentation_name_by_kind();
    if (a != m_last_state_presentation_name) {
        m_last_state_presentation_name = a;
        m_presentation_curr_name = a;
    }
    // Tested second, so the kind-specific name wins when both changed since the previous call.
    if (b != m_last_kind_presentation_name) {
        m_last_kind_presentation_name = b;
        m_presentation_curr_name = b;
    }
    return m_presentation_curr_name;
}

std::shared_ptr<PresentationData> MaterialObj::presentation_data_curr()
{
    const StrDup name = presentation_curr_name();
    std::shared_ptr<PresentationData> data;
    // Without a game the result is null as well and the failure below is reported, so callers have
    // to test the pointer.
    if (game())
        data = game()->objs_data_manager().presentation_data(name);
    if (!data) {
        std::ostringstream text;
        text << "Для MaterialObj: obj_data_id = \"" << m_obj_data_id.view() << "\" state_index = " << m_state_index
             << " не найдена PresentationData: id = \"" << name.view() << "\"";
        soft_check_failed(text.str());
    }
    return data;
}

const std::vector<PresentationStats>& MaterialObj::states_stats() const { return m->states_stats; }
std::size_t MaterialObj::pending_state_changes() const { return m->pending.size(); }

const PresentationStats& MaterialObj::presentation_curr_stats() const
{
    // The index is into the per-state list, which is filled by on_attached(), by a copy or by
    // load().
    if (m_state_index < m->states_stats.size())
        return m->states_stats[m_state_index];
    // An empty list is normal before attaching and passes quietly. A filled list that is too short
    // for the state is reported; both get the shared empty statistics.
    soft_check(m->states_stats.empty(), "state_index() < m.states_stats.size() || m.states_stats.empty()");
    return empty_stats();
}

namespace {
constexpr const char* compound_precondition =
    "presentation_data && presentation_data->out_type == presentation_data::out_compound && part_index < "
    "presentation_data->compound_out_data.parts.size() && part_index < "
    "presentation_curr_stats().compound_parts_stats.size()";
}

bool MaterialObj::is_compound_part_set(unsigned part_index)
{
    const std::shared_ptr<PresentationData> p = presentation_data_curr();
    const PresentationStats& stats = presentation_curr_stats();
    // The part must lie within both the catalogue's list and the object's flags. The two can
    // differ in length, because flags from a saved record are not resized on attaching.
    if (!soft_check(p && p->out_type == presentation_data::out_compound &&
                        part_index < p->compound_out_data.parts.size() &&
                        part_index < stats.compound_parts_stats.size(),
                    compound_precondition))
        return false;
    return stats.compound_parts_stats[part_index];
}

bool MaterialObj::can_set_compound_part(unsigned part_index)
{
    const std::shared_ptr<PresentationData> p = presentation_data_curr();
    const PresentationStats& stats = presentation_curr_stats();
    if (!soft_check(p && p->out_type == presentation_data::out_compound &&
                        part_index < p->compound_out_data.parts.size() &&
                        part_index < stats.compound_parts_stats.size(),
                    compound_precondition))
        return false;
    // A part that is already installed cannot be installed again.
    if (stats.compound_parts_stats[part_index])
        return false;
    if (!p->compound_out_data.install_parts_in_order)
        return true;
    // With ordered installation only the first missing part is accepted: for flags {true, false,
    // false}, part 1 is allowed and part 2 is not.
    for (unsigned i = 0; i < stats.compound_parts_stats.size(); ++i)
        if (!stats.compound_parts_stats[i])
            return i == part_index;
    return false;
}

// Only sets the flag. It does not test the order of installation, so ask can_set_compound_part()
// first, as the compound action does.
void MaterialObj::set_compound_part(unsigned part_index)
{
    if (m_state_index >= m->states_stats.size()) {
        soft_check_failed("part_index < stats.compound_parts_stats.size()");
        return;
    }
    PresentationStats& stats = m->states_stats[m_state_index];
    if (!soft_check(part_index < stats.compound_parts_stats.size(), "part_index < stats.compound_parts_stats.size()"))
        return;
    stats.compound_parts_stats[part_index] = true;
}

bool MaterialObj::is_complete()
{
    const std::shared_ptr<PresentationData> p = presentation_data_curr();
    // A missing presentation counts as complete too, after presentation_data_curr() has reported
    // it.
    if (!p || p->out_type != presentation_data::out_compound)
        return true;
    for (bool set : presentation_curr_stats().compound_parts_stats)
        if (!set)
            return false;
    return true;
}

// Maps the shape's rectangle from interface coordinates to the object's window and then to its
// plane. An object without a shape has an empty box.
math::RectF MaterialObj::bounding_box_on_plane() const
{
    if (!m_shape)
        return {};
    const math::RectF r = m_shape->bounding_rect();
    math::Point2F top_left(r.left, r.top);
    if (game()) {
        // For example, a rectangle (110, 60)-(150, 80) in a window with origin (100, 50) starts at
        // (10, 10), and without a plane the box is (10, 10, 50, 30).
        top_left -= game()->window_origin(m_position.window);
        // A negative plane number means no plane. If the number has no plane behind it, the point
        // stays in window coordinates.
        if (m_position.plane >= 0)
            if (PlanePtr plane = plane_at(game()->planes(), static_cast<std::size_t>(m_position.plane)))
                top_left = plane->to_plane(top_left);
    }
    // Only the corner was mapped; width and height are carried over unchanged from the shape's
    // rectangle.
    return {top_left.x, top_left.y, top_left.x + r.width(), top_left.y + r.height()};
}

bool MaterialObj::reaction_exists(unsigned state, int event, const ObjEventData* data) const
{
    const ObjData* kind = obj_data();
    if (!kind || state >= kind->states.size())
        return false;
    for (const ObjReaction& r : kind->states[state].reactions)
        if (r.matches_event(event, data))
            return true;
    return false;
}

bool MaterialObj::reaction_exists_at_curr_state(int event, const ObjEventData* data) const
{
    return reaction_exists(m_state_index, event, data);
}

// Needs no object, only the kind. Paths are not made unique: two states with the same presentation
// name yield the same click and take paths twice.
std::vector<std::string> MaterialObj::load_sounds(const ObjData& data)
{
    ProfileScope scope("MaterialObj::load_sounds()");
    std::vector<std::string> sounds;
    for (const ObjState& state : data.states) {
        // Built by the same functions on_obj_event() uses, so the loaded paths match the played
        // ones.
        sounds.push_back(click_sound_path(state.presentation_name));
        sounds.push_back(take_sound_path(state.presentation_name));
        for (const ObjReaction& r : state.reactions) {
            if (r.action_type != obj_action_play_sound)
                continue;
            auto* sound = dynamic_cast<const ObjActionData_PlaySound*>(r.action_data.get());
            if (soft_check(sound != nullptr, "data"))
                sounds.push_back(sound->sound_path());
        }
    }
    return sounds;
}

// ---- attaching and state changes ------------------------------------------------------------

void MaterialObj::on_attached()
{
    // The shape comes from the game, so game() must already be set when this is called.
    m_shape = game()->create_shape(*this);
    note_change();
    // Flags brought by load() or by a copy are kept; rebuilding them would lose the installed
    // parts.
    if (!m->states_stats.empty())
        return;
    // The kind and its looks are only read here, so no share of their records is
    // taken (each share is a locked count, and a level attaches hundreds of objects):
    // the object's own cache holds the kind, the catalogue its looks.
    const ObjData* kind = obj_data();
    if (!kind)
        return;
    const ObjsDataManager::DataPtr& catalogue = game()->objs_data_manager().data();
    // One entry per state, so that m_state_index can index the list directly.
    m->states_stats.resize(kind->states.size());
    for (std::size_t i = 0; i < kind->states.size(); ++i) {
        const PresentationData* p = nullptr;
        if (catalogue) {
            const auto found = catalogue->presentations.find(kind->states[i].presentation_name);
            if (found != catalogue->presentations.end())
                p = found->second.get();
        }
        // A state whose presentation is missing keeps its entry with no flags; leaving the entry
        // out would shift the states after it.
        if (!soft_check(p != nullptr, "game()->objs_data_manager().presentation_exists(presentation_name)"))
            continue;
        m->states_stats[i].compound_parts_count(*p);
    }
}

bool MaterialObj::set_state(unsigned index, bool defer)
{
    // Already there: no query, event or action is sent. This also lets on_update() drop a queued
    // change that has become pointless.
    if (index == m_state_index)
        return true;
    if (!soft_check(game() != nullptr, "game()"))
        return false;
    // The flag starts as consent. A receiver of the query refuses by clearing it, and the answer
    // is read back from the same shared object after sending.
    auto query = std::make_shared<GameActionData_ObjStateChangeQuery>(std::pair<const MaterialObj*, bool>(this, true));
    game()->send_action(GameAction(game_action_obj_state_change_query, query));
    if (!query->value.second) {
        if (defer) {
            // The queue holds a weak pointer, so a waiting change does not keep the object alive.
            // on_update() retries it.
            if (std::shared_ptr<MaterialObj> me = self())
                m->pending.push_back({me, index});
            else
                soft_check_failed("obj_shared_ptr_");
        }
        return false;
    }
    // The index is stored before the event because on_obj_event() picks the reactions of
    // m_state_index: the new state's reactions must run, not the old one's.
    m_state_index = index;
    note_change();
    on_obj_event(make_obj_event(obj_event_state_is_set));
    // Sent after the object's own reactions. If one of them changes the state again, that inner
    // change is announced before this one.
    game()->send_action(
        GameAction(game_action_obj_state_set, std::make_shared<GameActionData_ObjStateSet>(*this)));
    return true;
}

// ---- saved record ------------------------------------------------------------------------------

namespace {

// load() reads the state and presentation names from version 1, the part flags from 2 and the
// waiting changes from 3. A new field needs a higher number and its own branch there.
constexpr std::uint8_t material_record_version = 3;

void write_positions(io::OStream& out, const std::vector<Position>& positions)
{
    io::write_count(out, positions.size());
    for (const Position& p : positions)
        p.save(out);
}

void read_positions(io::IStream& in, std::vector<Position>& positions)
{
    positions.clear();
    std::int32_t count = 0;
    // If the count cannot be read, the list is left empty.
    if (!io::read_count(in, count, position_record_min_bytes))
        return;
    // Caps only the advance allocation: a count of 5000 reserves 1024 entries, and the list grows
    // past that as records really arrive.
    positions.reserve(static_cast<std::size_t>(count < 1024 ? count : 1024)); // a damaged count is not trusted further
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        positions.emplace_back();
        positions.back().load(in);
    }
}

} // namespace

// The order of the fields is the format: load() reads them in the same sequence, so change both
// together.
void MaterialObj::save(io::OStream& out) const
{
    // Each run of plain fields and names goes to the stream in one write: the bytes of
    // writing them one by one.
    using rec::Packer;
    Obj::save(out);
    // One byte of version, the two strings, and 8 bytes for the two coordinates of the place
    // point.
    const std::size_t head =
        1 + Packer::string_bytes(m_obj_data_id.view()) + Packer::string_bytes(m_name.view()) + 8;
    rec::put_packed(out, head, [&](Packer& p) {
        p.u8(material_record_version);
        p.string(m_obj_data_id.view());
        p.string(m_name.view());
        p.point(m_place_point);
    });
    m_position.save(out);
    out.write_byte(m_light_on ? 1 : 0);
    write_ptr_often_empty(out, m_parent.lock());
    write_positions(out, m_parent_positions);
    m_creation_data.save(out);
    // Mirrors the fields packed below: 4 bytes of state index, three strings, then 4 bytes each
    // for the number of states and of waiting changes. A field added to the packing must be added
    // here.
    std::size_t tail = 4 + Packer::string_bytes(m_presentation_curr_name.view()) +
                       Packer::string_bytes(m_last_kind_presentation_name.view()) +
                       Packer::string_bytes(m_last_state_presentation_name.view()) + 4 + 4;
    // One version byte, four bytes of count and one byte per flag, so a state with three parts
    // takes 8 bytes.
    for (const PresentationStats& stats : m->states_stats)
        tail += 1 + 4 + stats.compound_parts_stats.size();
    rec::put_packed(out, tail, [&](Packer& p) {
        p.i32(static_cast<std::int32_t>(m_state_index));
        p.string(m_presentation_curr_name.view());
        p.string(m_last_kind_presentation_name.view());
        p.string(m_last_state_presentation_name.view());
        p.i32(static_cast<std::int32_t>(m->states_stats.size()));
        for (const PresentationStats& stats : m->states_stats) {
            p.u8(0);
            p.i32(static_cast<std::int32_t>(stats.compound_parts_stats.size()));
            for (bool set : stats.compound_parts_stats)
                p.flag(set);
        }
        // The count is packed here, but the entries follow outside the pack because they contain
        // pointers, written by write_ptr_often_empty().
        p.i32(static_cast<std::int32_t>(m->pending.size()));
    });
    for (const PendingStateChange& change : m->pending) {
        out.write_byte(0);
        write_ptr_often_empty(out, change.m_obj.lock());
        out << static_cast<std::uint32_t>(change.state_index);
    }
}

void MaterialObj::load(io::IStream& in)
{
    Obj::load(in);
    // The record replaces position, kind and state, so anyone comparing revisions must see a
    // change.
    note_change();
    std::uint8_t version = 0;
    in.read_byte(version);
    rec::get_str_dup(in, m_obj_data_id);
    rec::get_str_dup(in, m_name);
    in >> m_place_point.x >> m_place_point.y;
    m_position.load(in);
    std::uint8_t light = 0;
    in.read_byte(light);
    m_light_on = light != 0;
    std::weak_ptr<DynamicObj> parent;
    io::read_ptr(in, parent);
    m_parent = parent;
    read_positions(in, m_parent_positions);
    SpareRooms<Position>::take(m_creation_data.positions); // it holds a position or more
    m_creation_data.load(in);
    // In an older record the missing fields are not touched and keep the values the object already
    // had.
    if (version >= 1) {
        std::uint32_t state = 0;
        in >> state;
        m_state_index = state;
        rec::get_str_dup(in, m_presentation_curr_name);
        rec::get_str_dup(in, m_last_kind_presentation_name);
        rec::get_str_dup(in, m_last_state_presentation_name);
    }
    if (version >= 2) {
        m->states_stats.clear();
        std::int32_t count = 0;
        // 5 is the smallest entry: the version byte and the flag count of a state with no parts.
        if (io::read_count(in, count, 5)) {
            if (count > 0)
                SpareRooms<PresentationStats>::take(m->states_stats);
            m->states_stats.reserve(static_cast<std::size_t>(count < 1024 ? count : 1024)); // a damaged count is not trusted further
            for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
                std::uint8_t v = 0;
                in.read_byte(v);
                std::int32_t bits = 0;
                PresentationStats stats;
                // Without a usable flag count the start of the next entry is unknown, so reading
                // of the list stops here.
                if (!io::read_count(in, bits, 1))
                    break;
                for (std::int32_t b = 0; b < bits && !in.fail(); ++b) {
                    std::uint8_t set = 0;
                    in.read_byte(set);
                    stats.compound_parts_stats.push_back(set != 0);
                }
                m->states_stats.push_back(std::move(stats));
            }
        }
    }
    if (version >= 3) {
        m->pending.clear();
        std::int32_t count = 0;
        if (io::read_count(in, count, 17)) {
            for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
                std::uint8_t v = 0;
                in.read_byte(v);
                PendingStateChange change;
                io::read_ptr(in, change.m_obj);
                std::uint32_t state = 0;
                in >> state;
                change.state_index = state;
                // An entry cut off by the end of the stream is dropped, so no change to a
                // half-read state is queued.
                if (!in.fail())
                    m->pending.push_back(std::move(change));
            }
        }
    }
    // The id may have changed, and dropping the pointer makes the next query look the kind up
    // again.
    m_obj_data_cache.reset();
    m_obj_data_cache_key = StrDup();
}

// ---- shared positions of the non-dynamic kinds --------------------------------------------------

std::vector<Position> shared_all_possible_positions(const MaterialObj& obj)
{
    // Without parent positions the current position is the only one. Otherwise just the parent's
    // list is returned, without adding the current position.
    if (obj.parent_positions().empty())
        return {obj.position()};
    return obj.parent_positions();
}

void shared_for_each_position(MaterialObj& obj, const MaterialObj::PositionFunction& f)
{
    // Tested before edit_position(), so a call with an empty function throws without raising the
    // revision.
    if (!f)
        throw std::bad_function_call();
    // Raises the revision once, even if f changes nothing. The parent positions need no such step:
    // on_update() notes a change when it applies a different one.
    f(obj.edit_position());
    for (Position& p : obj.parent_positions())
        f(p);
}

} // namespace korvo::game::logic
