#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "game/logic/level/dyn_obj_info.h"
#include "game/logic/level/place.h"
#include "game/logic/level/record_io.h"
#include "k/io/stream.h"

namespace korvo::game::logic {
namespace {

// Writes an ObjBox record of an older version by hand (the fields it had then).
void write_old_box(io::OStream& out, std::uint8_t version)
{
    out.write_byte(version);
    for (float f : {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.25f, 2.f}) // adjustments, angle, scale
        out.write_pod(f);
    out.write_byte(1); // colourise
    for (std::int32_t c : {10, 20, 30})
        out.write_pod(c);
    for (float f : {-1.f, -2.f, 3.f, -4.f, 5.f, 6.f, -7.f, 8.f})
        out.write_pod(f);
}

void write_old_position(io::OStream& out, std::uint8_t version)
{
    out.write_byte(version);
    out.write_pod(std::int32_t(1)); // window
    out.write_pod(std::int32_t(2)); // plane
    out.write_pod(11.f);
    out.write_pod(12.f);
    out.write_pod(std::int32_t(3)); // level
    out.write_byte(1);              // active
    write_old_box(out, 3);
    write_old_box(out, 3);
}

TEST(LevelRecords, OldBoxVersionTakesItsDefaults)
{
    io::MemStream s;
    write_old_box(s, 3);
    ASSERT_EQ(74u, s.str().size());
    ObjBox box;
    box.extra = {9, 9, 9};
    box.mirror_x = true;
    box.load(s);
    ASSERT_FALSE(s.fail());
    EXPECT_EQ(Point2F(128, 128), box.size());
    EXPECT_EQ(Point2F(0.5f, 0.5f), box.pivot());
    EXPECT_FALSE(box.mirror_x);
    EXPECT_TRUE(box.image_params_inited()) << "boxes from before the flag count as inited";
    EXPECT_EQ((std::array<float, 3>{9, 9, 9}), box.extra) << "extra values keep what the box held";
    EXPECT_EQ(0.25f, box.angle());
    EXPECT_EQ(Point2F(-7, 8), box.corner(3));
    EXPECT_TRUE(s.remaining() == 0);
}

TEST(LevelRecords, OldPositionReadsAndWritesTheNewest)
{
    io::MemStream s;
    write_old_position(s, 0);
    Position p;
    p.set_name("stale");
    p.third_box.set_size_pivot(Point2F(1, 1), Point2F(0, 0));
    p.load(s);
    ASSERT_FALSE(s.fail());
    EXPECT_EQ("", p.name());
    EXPECT_EQ(ObjBox(), p.third_box) << "before version 2 the third box is a new box";
    EXPECT_EQ(Point2F(11, 12), p.point);
    EXPECT_EQ(Point2F(11, 12), p.initial_point);
    EXPECT_EQ(3, p.level());

    io::MemStream again;
    p.save(again);
    EXPECT_EQ(Position::record_version, static_cast<std::uint8_t>(again.str()[0]));
    Position back;
    back.load(again);
    EXPECT_EQ(p, back);
}

TEST(LevelRecords, PlaceDataVersionZeroKeepsTheSparePositionOnlyWhenNeeded)
{
    for (int listed : {0, 2}) {
        io::MemStream s;
        s.write_byte(0);
        s.write_string("lamp");
        s.write_string("");
        s.write_pod(1.f);
        s.write_pod(2.f);
        write_old_position(s, 0); // the spare position
        s.write_string("cupboard");
        s.write_pod(std::int32_t(listed));
        for (int i = 0; i < listed; ++i)
            Position(0, 5, Point2F(float(i), 0), i, false).save(s);
        s.write_byte(7);
        s.write_pod(std::int32_t(42));
        ObjPlaceData d;
        d.load(s);
        ASSERT_FALSE(s.fail()) << listed;
        EXPECT_EQ(StrDup("lamp"), d.obj_name);
        EXPECT_EQ("cupboard", d.parent_id);
        EXPECT_EQ(7, d.flag);
        EXPECT_EQ(42, d.number);
        if (listed == 0) {
            ASSERT_EQ(1u, d.positions.size());
            EXPECT_EQ(2, d.positions[0].plane) << "the spare position fills an empty list";
        } else {
            ASSERT_EQ(2u, d.positions.size());
            EXPECT_EQ(5, d.positions[0].plane) << "a listed position wins over the spare one";
        }
    }
}

// Lists of positions are read into room that held other positions before: a position
// made there by value must start as one made in cleared memory, every field at its own
// initial value (a field without one would come back from a restore as leftover bytes).
TEST(LevelRecords, APositionMadeInUsedMemoryStartsAsInClearedMemory)
{
    alignas(Position) unsigned char cleared[sizeof(Position)] = {};
    alignas(Position) unsigned char used[sizeof(Position)];
    std::memset(used, 0xA5, sizeof used);
    Position* in_cleared = ::new (static_cast<void*>(cleared)) Position();
    Position* in_used = ::new (static_cast<void*>(used)) Position();
    EXPECT_TRUE(*in_cleared == *in_used);
    EXPECT_TRUE(in_cleared->initial_point == in_used->initial_point);
    EXPECT_EQ(-1, in_used->plane);
    in_cleared->~Position();
    in_used->~Position();
}

TEST(LevelRecords, ListCountsWithMarkerAndBounds)
{
    struct Case {
        const char* what;
        std::vector<std::int32_t> header;
        int elements;
        bool ok;
        std::size_t expected;
    } cases[] = {
        {"marker then three", {-2, 3}, 3, true, 3},
        {"zero", {0}, 0, true, 0},
        {"more than the bytes left", {1000000}, 1, false, 0},
        {"negative", {-5}, 0, false, 0},
    };
    for (const Case& c : cases) {
        io::MemStream s;
        for (std::int32_t v : c.header)
            s.write_pod(v);
        for (int i = 0; i < c.elements; ++i)
            s.write_pod(float(i));
        std::vector<float> list{99.f};
        bool ok = rec::get_list(s, list, 4, [&](float& f) { rec::get_f32(s, f); });
        EXPECT_EQ(c.ok, ok) << c.what;
        EXPECT_EQ(c.expected, list.size()) << c.what;
    }
}

// Names read back are the pooled handles of their own texts, also where texts of the
// same length and ends follow one another, come back after others or are long.
TEST(LevelRecords, PooledNamesReadBackAsTheirOwnTexts)
{
    const std::string long_text(5000, 'x');
    const std::vector<std::string> texts = {"kind_1", "kand_1", "kind_1", "", "kind_1", "kand_1", "kond_1",
                                            "place_7", "kind_1", long_text, "kand_1", long_text + "y", "", "place_7"};
    io::MemStream s;
    for (const std::string& t : texts)
        s.write_string(t);
    for (const std::string& t : texts) {
        StrDup read(std::string("before"));
        ASSERT_TRUE(rec::get_str_dup(s, read)) << t.substr(0, 10);
        EXPECT_EQ(StrDup(t), read) << t.substr(0, 10);
        EXPECT_EQ(t, read.view()) << t.substr(0, 10);
    }
    StrDup kept(std::string("kept"));
    EXPECT_FALSE(rec::get_str_dup(s, kept)) << "nothing is left to read";
    EXPECT_EQ(StrDup(std::string("kept")), kept) << "a failed read leaves the name as it was";

    // Far more names than the thread keeps, alike in length and in their first and last
    // letters, read there and back: names keep taking each other's places, and each read
    // must still answer its own text.
    std::vector<std::string> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back("kind_" + std::to_string(i * 7919 % 3000) + (i % 3 == 0 ? "_p" : ""));
    // And short ones, all of one length and alike in their first four letters.
    for (int i = 0; i < 1000; ++i) {
        const std::string number = std::to_string(1000 + i * 7 % 1000);
        many.push_back("name" + number.substr(1));
    }
    io::MemStream names;
    for (const std::string& t : many)
        names.write_string(t);
    for (auto t = many.rbegin(); t != many.rend(); ++t)
        names.write_string(*t);
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < many.size(); ++i) {
            const std::string& t = pass == 0 ? many[i] : many[many.size() - 1 - i];
            StrDup read;
            ASSERT_TRUE(rec::get_str_dup(names, read)) << t;
            ASSERT_EQ(t, read.view()) << "pass " << pass;
            ASSERT_EQ(StrDup(t), read) << "pass " << pass;
        }
    }
}

// A position's name is read together with the bytes around it: every length, the null
// text, and a record cut anywhere must read as the stream's own text would.
TEST(LevelRecords, PositionNamesOfEveryLengthReadBackAndLeaveTheStreamAtTheNextRecord)
{
    constexpr char next_record = 0x5A;
    auto make = [](const std::string& name) {
        Position p(4, 1, Point2F(3, 4), 7, true);
        p.set_name(name);
        p.image_box.set_size_pivot(Point2F(10, 20), Point2F(0.25f, 0.75f));
        p.shadow_box.brightness = 0.5f;
        p.third_box.set_size_pivot(Point2F(30, 40), Point2F(0, 1));
        p.third_box.tint = {1, 2, 3};
        return p;
    };
    for (const std::string& name :
         {std::string(), std::string("a"), std::string("ab"), std::string(128, 'n'), std::string(129, 'n'),
          std::string(5000, 'x'), std::string(1, '\x07'), std::string("\x00z", 2)}) {
        const Position p = make(name);
        io::MemStream s;
        p.save(s);
        s.write_byte(next_record);
        Position q;
        q.set_name("stale");
        q.load(s);
        ASSERT_FALSE(s.fail()) << name.size();
        EXPECT_EQ(p, q) << name.size();
        EXPECT_EQ(p.third_box, q.third_box) << name.size();
        std::uint8_t after = 0;
        ASSERT_TRUE(s.read_byte(after)) << name.size();
        EXPECT_EQ(next_record, static_cast<char>(after)) << name.size();
    }

    // The null text (its length all ones) is an empty name, and the third box follows it.
    {
        const Position p = make("");
        io::MemStream written;
        p.save(written);
        std::string bytes = written.str();
        const std::size_t length_at = 1 + 4 + 4 + 8 + 4 + 1 + 2 * ObjBox::record_bytes;
        ASSERT_EQ(std::string(4, '\0'), bytes.substr(length_at, 4));
        bytes.replace(length_at, 4, std::string(4, '\xFF'));
        io::MemStream s(bytes);
        Position q;
        q.set_name("stale");
        q.load(s);
        ASSERT_FALSE(s.fail());
        EXPECT_EQ(p, q);
        EXPECT_EQ(p.third_box, q.third_box);
    }

    // A record cut short fails the stream at every length, empty name or not.
    for (const std::string& name : {std::string(), std::string("ab")}) {
        io::MemStream written;
        make(name).save(written);
        const std::string whole = written.str();
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            io::MemStream s(whole.substr(0, cut));
            Position q;
            q.load(s);
            EXPECT_TRUE(s.fail()) << name << " cut at " << cut;
            EXPECT_EQ(ObjBox(), q.third_box) << name << " cut at " << cut;
        }
    }
}

// A place record cut anywhere fails the stream and keeps each plain field that lay whole
// before the cut, as reading the fields one by one would: the point's coordinates, the
// light flag and the extra value after the positions.
TEST(LevelRecords, APlaceCutAnywhereKeepsTheFieldsBeforeTheCut)
{
    const ObjPlaceData whole(StrDup(std::string("vase")), StrDup(std::string("v2")), Point2F(5, 6),
                             {Position(0, 1, Point2F(3, 4), 2, true)}, "", true, 9);
    io::MemStream written;
    whole.save(written);
    const std::string bytes = written.str();
    const std::size_t point_at = 1 + (4 + 4) + (4 + 2);
    const std::size_t flag_at = bytes.size() - 5;
    {
        io::MemStream s(bytes);
        ObjPlaceData read;
        read.load(s);
        ASSERT_FALSE(s.fail());
        EXPECT_EQ(whole, read);
    }
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        io::MemStream s(bytes.substr(0, cut));
        ObjPlaceData read;
        read.load(s);
        EXPECT_TRUE(s.fail()) << "cut at " << cut;
        EXPECT_EQ(cut >= point_at + 4 ? 5.f : 0.f, read.point.x) << "cut at " << cut;
        EXPECT_EQ(cut >= point_at + 8 ? 6.f : 0.f, read.point.y) << "cut at " << cut;
        EXPECT_EQ(cut >= flag_at + 1 ? 1 : 0, read.flag) << "cut at " << cut;
        EXPECT_EQ(0, read.number) << "cut at " << cut;
    }
}

// A place's own shadow offset came with the second version of the place data: older
// records (every level marking and saved game written before it) read with none, so their
// shadows keep the catalogue's point. A place without one is still written as the first
// version, byte for byte as before; one with an offset as the second, which keeps it.
TEST(LevelRecords, APlacesOwnShadowOffsetAndTheRecordsWithoutOne)
{
    struct Case {
        const char* what;
        bool by_hand; // written as the first version was
        std::optional<Point2F> offset;
        std::uint8_t written_version;
    };
    const Case cases[] = {
        {"an old record: none", true, std::nullopt, 1},
        {"none: the first version's bytes", false, std::nullopt, 1},
        {"an offset of its own", false, Point2F(-12, 18.5f), 2},
        {"an own offset of zero is still its own", false, Point2F(0, 0), 2},
    };
    for (const Case& c : cases) {
        ObjPlaceData written(StrDup(std::string("vase")), StrDup(std::string("v2")), Point2F(5, 6),
                             {Position(0, 1, Point2F(3, 4), 2, true)}, "cupboard", true, 9);
        written.shadow_offset = c.offset;
        io::MemStream by_hand;
        by_hand.write_byte(1);
        by_hand.write_string("vase");
        by_hand.write_string("v2");
        by_hand.write_pod(5.f);
        by_hand.write_pod(6.f);
        by_hand.write_string("cupboard");
        by_hand.write_pod(std::int32_t(1));
        written.positions[0].save(by_hand);
        by_hand.write_byte(1);
        by_hand.write_pod(std::int32_t(9));
        io::MemStream saved;
        written.save(saved);
        if (!c.offset) {
            EXPECT_EQ(by_hand.str(), saved.str()) << c.what;
        }
        EXPECT_EQ(c.written_version, std::uint8_t(saved.str()[0])) << c.what;

        io::MemStream s(c.by_hand ? by_hand.str() : saved.str());
        s.write_byte(0xA5); // what follows the record stays where it is
        ObjPlaceData read;
        read.load(s);
        ASSERT_FALSE(s.fail()) << c.what;
        EXPECT_EQ(written, read) << c.what;
        std::uint8_t next = 0;
        EXPECT_TRUE(s.read_byte(next) && next == 0xA5) << c.what;
    }
}

TEST(LevelRecords, OldPlaceVersions)
{
    for (std::uint8_t version : {0, 2, 3, 4}) {
        io::MemStream s;
        s.write_byte(version);
        s.write_string("dyn1");
        s.write_pod(std::int32_t(1));
        Position(0, 1, Point2F(3, 4), 2, true).save(s);
        s.write_string("vase");
        s.write_string("vase2");
        s.write_pod(5.f);
        s.write_pod(6.f);
        s.write_byte(0);
        s.write_pod(std::int32_t(1));
        s.write_string("red");
        if (version >= 1)
            s.write_byte(3);
        if (version >= 2)
            s.write_pod(std::int32_t(17));
        if (version >= 3) {
            s.write_byte(0);
            s.write_byte(1);
        }
        if (version >= 4)
            s.write_pod(std::int32_t(9));
        Place p;
        p.load(s);
        ASSERT_FALSE(s.fail()) << int(version);
        EXPECT_EQ(0, s.remaining()) << int(version);
        EXPECT_EQ(StrDup("vase"), p.obj_name()) << int(version);
        EXPECT_EQ("dyn1", p.m_obj_creation_data.parent_id);
        EXPECT_TRUE(p.keys.keys().count("red"));
        EXPECT_EQ(version >= 1 ? 3 : 0, p.m_obj_creation_data.flag) << int(version);
        EXPECT_EQ(version >= 2 ? 17 : 0, p.m_obj_creation_data.number) << int(version);
        EXPECT_EQ(version >= 3 ? 0 : 1, p.first_flag) << int(version);
        EXPECT_EQ(version >= 3, p.everpresent) << int(version);
        EXPECT_EQ(version >= 4 ? 9 : -1, p.id) << int(version);

        io::MemStream again;
        p.save(again);
        Place back;
        back.load(again);
        EXPECT_EQ(p, back) << int(version);
    }
}

TEST(LevelRecords, DynamicObjectsAndParents)
{
    DynObjInfo d;
    d.name = StrDup("cupboard");
    d.id = "c1";
    d.states.resize(3);
    d.states[2].movement.positions.push_back({1.f, Point2F(1, 2)});
    d.start_sound_file_path = "data/sound/open.ogg";

    io::MemStream s;
    d.save(s);
    DynObjInfo back;
    back.load(s);
    ASSERT_FALSE(s.fail());
    EXPECT_EQ(d, back);
    back.states[2].movement.positions[0].time = 2.f;
    EXPECT_FALSE(d == back) << "a different movement makes the objects differ";

    Place place(4, Position(0, 0, Point2F(1, 1), 0, true));
    place.set_parent_dyn_obj(&d);
    EXPECT_EQ("c1", place.m_obj_creation_data.parent_id);
    ASSERT_EQ(3u, place.m_obj_creation_data.positions.size());
    place.m_obj_creation_data.positions[2].set_name("third");
    auto state_of = [](int state) { return [state](const std::string&) { return state; }; };
    EXPECT_EQ("third", place.position_index_for(state_of(2)).name());
    EXPECT_EQ("", place.position_index_for(state_of(-1)).name()) << "no such object: the first position";
    EXPECT_EQ("", place.position_index_for(state_of(7)).name()) << "a state past the positions: the first";
    place.set_parent_dyn_obj(nullptr);
    EXPECT_EQ("", place.m_obj_creation_data.parent_id);
    EXPECT_EQ(1u, place.m_obj_creation_data.positions.size());
}

} // namespace
} // namespace korvo::game::logic
