// The editor's undo document: whole snapshots, at most a thousand, undo and redo through
// them, and the places' stream form that a snapshot is.
#include "game/editor/undo_document.h"
#include "game/logic/level/record_io.h"
#include "k/io/stream.h"
#include "k/io/stream_buf.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using korvo::game::editor::PlacesWithUndo;
using korvo::game::logic::Place;
using korvo::game::logic::Position;
using Point2F = korvo::math::Point2F;

Place place_with(int id, float x, const char* obj_name = "vase")
{
    Place place(id, Position(0, 1, {x, 2.0f * x}, 100 + id, true));
    place.m_obj_creation_data.obj_name = korvo::StrDup(obj_name);
    place.m_obj_creation_data.parent_id = id % 2 ? "door" : "";
    place.everpresent = id % 3 == 0;
    place.first_flag = std::uint8_t(id % 4);
    place.m_obj_creation_data.positions.front().set_name("shadow_" + std::to_string(id));
    return place;
}

std::vector<int> ids(const PlacesWithUndo& doc)
{
    std::vector<int> out;
    for (const Place& p : doc.places())
        out.push_back(p.id);
    return out;
}

// A change of the document as the editor makes one: the snapshot first.
void add_place(PlacesWithUndo& doc, int id)
{
    doc.save_state();
    doc.places().push_back(place_with(id, float(id)));
}

TEST(PlacesWithUndo, StepsBackAndForthThroughItsSnapshots)
{
    PlacesWithUndo doc;
    EXPECT_FALSE(doc.can_undo());
    EXPECT_FALSE(doc.can_redo());
    add_place(doc, 1);
    add_place(doc, 2);
    add_place(doc, 3);
    EXPECT_TRUE(doc.can_undo());
    EXPECT_FALSE(doc.can_redo());
    EXPECT_EQ(doc.snapshot_count(), 3u);

    // The first undo records the present document, so redo can return to it.
    doc.undo_state();
    EXPECT_EQ(doc.snapshot_count(), 4u);
    EXPECT_EQ(ids(doc), (std::vector<int>{1, 2}));
    EXPECT_TRUE(doc.can_redo());
    doc.undo_state();
    EXPECT_EQ(ids(doc), (std::vector<int>{1}));
    doc.redo_state();
    EXPECT_EQ(ids(doc), (std::vector<int>{1, 2}));
    doc.redo_state();
    EXPECT_EQ(ids(doc), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(doc.can_redo());

    // Undo after redo goes back again, down to the empty first snapshot and no further.
    doc.undo_state();
    doc.undo_state();
    doc.undo_state();
    EXPECT_TRUE(ids(doc).empty());
    EXPECT_FALSE(doc.can_undo());
}

TEST(PlacesWithUndo, AChangeAfterUndoDropsTheSnapshotsAheadOfIt)
{
    PlacesWithUndo doc;
    add_place(doc, 1);
    add_place(doc, 2);
    doc.undo_state(); // snapshots: [], [1], [1 2]; at [1]
    ASSERT_EQ(doc.snapshot_count(), 3u);
    add_place(doc, 7);
    EXPECT_EQ(doc.snapshot_count(), 2u) << "no new snapshot: the current one equals the document";
    EXPECT_TRUE(doc.at_end());
    EXPECT_FALSE(doc.can_redo());
    doc.undo_state();
    EXPECT_EQ(ids(doc), (std::vector<int>{1})) << "the restored snapshot is the last one kept";
    doc.redo_state();
    EXPECT_EQ(ids(doc), (std::vector<int>{1, 7}));
}

TEST(PlacesWithUndo, KeepsAThousandSnapshotsAndForgetsTheOldest)
{
    PlacesWithUndo doc;
    for (int i = 0; i < int(PlacesWithUndo::max_snapshots); ++i)
        add_place(doc, i);
    EXPECT_EQ(doc.snapshot_count(), PlacesWithUndo::max_snapshots);
    add_place(doc, 5000);
    EXPECT_EQ(doc.snapshot_count(), PlacesWithUndo::max_snapshots);
    // Back as far as it goes. The empty document's snapshot went with the thousand and
    // first; the first undo records the present document and so lets the next go too.
    int undos = 0;
    while (doc.can_undo()) {
        doc.undo_state();
        ++undos;
    }
    EXPECT_EQ(undos, int(PlacesWithUndo::max_snapshots) - 1);
    EXPECT_EQ(doc.snapshot_count(), PlacesWithUndo::max_snapshots);
    EXPECT_EQ(ids(doc), (std::vector<int>{0, 1}));
}

TEST(PlacesWithUndo, ASnapshotRestoresEveryFieldOfEveryPlace)
{
    PlacesWithUndo doc;
    doc.places() = {place_with(4, 1.5f), place_with(9, -3.25f, "lamp"), place_with(12, 7.0f)};
    const PlacesWithUndo::PlaceList before = doc.places();
    doc.save_state();
    doc.places().front().m_obj_creation_data.positions.front().point = {99.0f, 99.0f};
    doc.places().pop_back();
    doc.undo_state();
    EXPECT_EQ(doc.places(), before);
}

// The editor moves a position's working point and keeps the point the position was loaded
// with for saving; a snapshot gives each back as it was. A snapshot of the version before
// the working points were kept loads with the loaded points.
TEST(PlacesWithUndo, ASnapshotKeepsTheWorkingPointApartFromTheLoadedOne)
{
    struct Case {
        const char* what;
        std::uint8_t version;
        Point2F restored; // the moved position's working point after the load
    };
    const Case cases[] = {
        {"a snapshot of now", PlacesWithUndo::record_version, {40.f, 50.f}},
        {"a snapshot without working points", 0, {-3.25f, -6.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlacesWithUndo doc;
        doc.places() = {place_with(4, 1.5f), place_with(9, -3.25f)};
        doc.places().back().m_obj_creation_data.positions.front().point = {40.f, 50.f};
        korvo::io::MemBuf bytes;
        {
            korvo::io::OStream out(&bytes);
            out.set_flags(0);
            if (c.version == PlacesWithUndo::record_version) {
                doc.save(out);
            } else {
                korvo::game::logic::rec::put_u8(out, c.version);
                korvo::game::editor::write_places(out, doc.places());
            }
            bytes.pubsync();
        }
        PlacesWithUndo loaded;
        korvo::io::IStream in(&bytes);
        in.set_flags(0);
        ASSERT_TRUE(loaded.load(in));
        ASSERT_EQ(ids(loaded), (std::vector<int>{4, 9}));
        const Position& moved = loaded.places().back().m_obj_creation_data.positions.front();
        EXPECT_EQ(moved.point, c.restored);
        EXPECT_EQ(moved.initial_point, (Point2F{-3.25f, -6.5f})) << "the loaded point stays for saving";
        EXPECT_EQ(loaded.places().front().m_obj_creation_data.positions.front().point, (Point2F{1.5f, 3.f}));
    }
}

TEST(PlacesWithUndo, AssignKeepsTheHistoryOfAnEarlierSpell)
{
    PlacesWithUndo doc;
    add_place(doc, 1);
    doc.assign({place_with(20, 0.0f), place_with(21, 1.0f)});
    EXPECT_EQ(ids(doc), (std::vector<int>{20, 21}));
    ASSERT_TRUE(doc.can_undo());
    doc.undo_state();
    EXPECT_TRUE(ids(doc).empty()) << "the snapshot taken before place 1 came";
}

// The places' stream form, as the marking file and the snapshots share it.
TEST(PlacesStream, RoundTripsThePlacesInOrderWithOrWithoutTheCountMarker)
{
    const PlacesWithUndo::PlaceList places{place_with(3, 1.0f), place_with(1, 2.0f), place_with(2, 3.0f)};
    for (bool marker : {false, true}) {
        SCOPED_TRACE(marker ? "with the marker" : "plain count");
        korvo::io::MemBuf buf;
        {
            korvo::io::OStream out(&buf);
            if (marker)
                korvo::game::logic::rec::put_i32(out, -2);
            korvo::game::editor::write_places(out, places);
            buf.pubsync();
        }
        korvo::io::IStream in(&buf);
        PlacesWithUndo::PlaceList read{place_with(50, 0.0f)};
        korvo::game::editor::read_places(in, read);
        EXPECT_EQ(read, places);
    }
}

TEST(PlacesStream, ACutStreamKeepsWhatWasReadAndAnImpossibleCountReadsNothing)
{
    const PlacesWithUndo::PlaceList places{place_with(3, 1.0f), place_with(1, 2.0f)};
    korvo::io::MemBuf whole;
    {
        korvo::io::OStream out(&whole);
        korvo::game::editor::write_places(out, places);
    }
    // All of the first place, half of the second.
    korvo::io::MemBuf first;
    {
        korvo::io::OStream out(&first);
        korvo::game::editor::write_places(out, {places.front()});
    }
    const std::size_t cut = first.size() + (whole.size() - first.size()) / 2;
    korvo::io::MemBuf cut_buf(whole.data(), cut);
    korvo::io::IStream in(&cut_buf);
    PlacesWithUndo::PlaceList read;
    korvo::game::editor::read_places(in, read);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.front(), places.front());
    EXPECT_LE(read.size(), 2u);

    korvo::io::MemBuf huge;
    {
        korvo::io::OStream out(&huge);
        korvo::game::logic::rec::put_i32(out, 1 << 30);
    }
    korvo::io::IStream huge_in(&huge);
    korvo::game::editor::read_places(huge_in, read);
    EXPECT_TRUE(read.empty());
}

} // namespace
