#pragma once
// Documents with undo by whole snapshots: before each change the editor records the
// document's complete byte image (written through an object stream into a memory
// buffer), and undo and redo load those images back. At most 1000 are kept; the oldest
// goes first.
//
//   PlacesWithUndo doc;
//   doc.save_state();            // before every change of doc.places()
//   doc.places().push_back(place);
//   if (doc.can_undo())
//       doc.undo_state();        // the places as they were; redo_state() returns
#include "game/logic/level/place.h"

#include <cstddef>
#include <list>
#include <memory>

namespace korvo::io {
class OStream;
class IStream;
class MemBuf;
} // namespace korvo::io

namespace korvo::game::editor {

class DocWithUndo {
public:
    static constexpr std::size_t max_snapshots = 1000;

    DocWithUndo();
    virtual ~DocWithUndo();
    DocWithUndo(const DocWithUndo&) = delete;
    DocWithUndo& operator=(const DocWithUndo&) = delete;

    // Writes the document's whole content.
    virtual void save(io::OStream& out) const = 0;
    // Replaces the content with what the stream holds; false when it could not.
    virtual bool load(io::IStream& in) = 0;

    // Records the document before a change. After an undo the snapshots past the
    // current one are dropped instead, since the current one equals the document.
    void save_state();
    // The snapshot before the current one; the present document is recorded first when
    // it is newer than every snapshot, so that redo can come back to it.
    void undo_state();
    void redo_state();
    bool can_undo() const;
    bool can_redo() const;

    std::size_t snapshot_count() const { return m_snapshots.size(); }
    // Whether the document is newer than every snapshot.
    bool at_end() const { return m_current == m_snapshots.end(); }

private:
    using Snapshots = std::list<std::shared_ptr<io::MemBuf>>;
    void load_snapshot(const io::MemBuf& snapshot);

    Snapshots m_snapshots; // oldest first
    Snapshots::iterator m_current;
};

// The places the level editor edits. A list, so that the editor's selection (an
// iterator) and the place renderers (pointers) stay valid while other places come and go.
class PlacesWithUndo final : public DocWithUndo {
public:
    using PlaceList = std::list<logic::Place>;
    // Version 1 follows the places with every position's working point, in order.
    static constexpr std::uint8_t record_version = 1;
    static constexpr std::uint8_t working_points_version = 1;

    PlaceList& places() { return m_places; }
    const PlaceList& places() const { return m_places; }
    // Copies of the given places; the snapshots stay, so an earlier spell's can still be
    // restored.
    void assign(const logic::Places& places);
    logic::Places to_vector() const { return {m_places.begin(), m_places.end()}; }

    void save(io::OStream& out) const override;
    bool load(io::IStream& in) override;

private:
    PlaceList m_places;
};

// The places as a count and each place's record; the writer stops at the first place
// after which the stream has failed, the reader keeps what it read before a failure
// (a -2 marker before the count is read past).
void write_places(io::OStream& out, const PlacesWithUndo::PlaceList& places);
void read_places(io::IStream& in, PlacesWithUndo::PlaceList& places);

} // namespace korvo::game::editor
