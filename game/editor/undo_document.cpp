#include "game/editor/undo_document.h"

#include "game/logic/level/record_io.h"
#include "k/io/stream.h"
#include "k/io/stream_buf.h"
#include "k/log.h"

namespace korvo::game::editor {

namespace {

// The undo trace, for hunting a lost change: written only when the log settings open it.
LogChannel log_undo("UndoBug", log_kind_info);

} // namespace

DocWithUndo::DocWithUndo() : m_current(m_snapshots.end()) {}

DocWithUndo::~DocWithUndo() = default;

void DocWithUndo::save_state()
{
    log_undo.entry() << "DocWithUndo::save_state()" << std::endl;
    if (m_current == m_snapshots.end()) {
        auto snapshot = std::make_shared<io::MemBuf>();
        io::OStream out(snapshot.get());
        out.set_flags(0);
        save(out);
        snapshot->pubsync();
        m_snapshots.push_back(std::move(snapshot));
    } else {
        // The current snapshot equals the document: it becomes the last one.
        m_snapshots.erase(std::next(m_current), m_snapshots.end());
        m_current = m_snapshots.end();
    }
    while (m_snapshots.size() > max_snapshots)
        m_snapshots.pop_front();
}

void DocWithUndo::undo_state()
{
    log_undo.entry() << "DocWithUndo::undo_state()" << std::endl;
    if (!can_undo())
        return;
    if (m_current == m_snapshots.end())
        save_state();
    const Snapshots::iterator from = m_current == m_snapshots.end() ? std::prev(m_snapshots.end()) : m_current;
    m_current = std::prev(from);
    load_snapshot(**m_current);
}

void DocWithUndo::redo_state()
{
    if (!can_redo())
        return;
    ++m_current;
    load_snapshot(**m_current);
}

bool DocWithUndo::can_undo() const { return !m_snapshots.empty() && m_current != m_snapshots.begin(); }

bool DocWithUndo::can_redo() const
{
    return m_current != m_snapshots.end() && std::next(m_current) != m_snapshots.end();
}

void DocWithUndo::load_snapshot(const io::MemBuf& snapshot)
{
    // A reader of its own over the snapshot's bytes: the kept buffer is never moved.
    io::MemBuf bytes(snapshot.data(), snapshot.size());
    io::IStream in(&bytes);
    in.set_flags(0);
    if (!load(in))
        soft_check_failed("load(in)");
}


namespace {

// The fewest bytes a place record takes: a count that the rest cannot hold is refused.
constexpr std::size_t place_record_min_bytes = 30;

} // namespace

void PlacesWithUndo::assign(const logic::Places& places) { m_places.assign(places.begin(), places.end()); }

void PlacesWithUndo::save(io::OStream& out) const
{
    logic::rec::put_u8(out, record_version);
    write_places(out, m_places);
    // A place's record keeps the point its position was loaded with; the editor moves the
    // working point, which must come back as it was edited.
    for (const logic::Place& place : m_places)
        for (const logic::Position& position : place.m_obj_creation_data.positions) {
            logic::rec::put_f32(out, position.point.x);
            logic::rec::put_f32(out, position.point.y);
        }
}

bool PlacesWithUndo::load(io::IStream& in)
{
    std::uint8_t version = 0;
    logic::rec::get_u8(in, version);
    read_places(in, m_places);
    if (version < working_points_version)
        return true;
    // A cut snapshot leaves the rest of the points where their records put them.
    for (logic::Place& place : m_places)
        for (logic::Position& position : place.m_obj_creation_data.positions) {
            math::Point2F point;
            if (!logic::rec::get_f32(in, point.x) || !logic::rec::get_f32(in, point.y))
                return true;
            position.point = point;
        }
    return true;
}

void write_places(io::OStream& out, const PlacesWithUndo::PlaceList& places)
{
    logic::rec::put_list(out, places, [&](const logic::Place& place) { place.save(out); });
}

void read_places(io::IStream& in, PlacesWithUndo::PlaceList& places)
{
    logic::rec::get_list(in, places, place_record_min_bytes, [&](logic::Place& place) { place.load(in); });
}

} // namespace korvo::game::editor
