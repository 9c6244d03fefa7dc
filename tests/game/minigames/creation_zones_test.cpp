// Creation zones in object streams: a box and a compound (with a compound among its
// members) come back as they were written, each member as its own class; the compound's
// count may come behind the stream's escape marker.
#include "game/minigames/frame/creation_zones.h"

#include "k/io/stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace minigames = korvo::game::minigames;
namespace io = korvo::io;

namespace {

// The two boxes lie far apart, and one sits inside a nested compound, so reading has to restore
// both the order of the members and the nesting. expect_same relies on exactly this shape.
minigames::ZoneCompound sample()
{
    auto inner = std::make_shared<minigames::ZoneCompound>();
    inner->add_zone(std::make_shared<minigames::ZoneBox>(100, 100, 110, 130));
    minigames::ZoneCompound outer;
    outer.add_zone(std::make_shared<minigames::ZoneBox>(0, 0, 10, 20));
    outer.add_zone(inner);
    return outer;
}

// The stream's bytes, and where the object's record begins in them.
std::string written(const io::Object& object, std::size_t* record_at = nullptr)
{
    io::MemStream out;
    object.save(out);
    EXPECT_FALSE(out.fail());
    // The header's length is asked for after saving and marks where the object's own bytes begin,
    // which is where the escape marker is placed from.
    if (record_at)
        *record_at = std::size_t(out.header_length());
    return out.str();
}

void expect_same(const minigames::ZoneCompound& read, const minigames::ZoneCompound& made)
{
    // Area, radius and centre are compared with the original, while the members are checked
    // against the fixed values of sample().
    EXPECT_FLOAT_EQ(read.area(), made.area());
    EXPECT_FLOAT_EQ(read.radius(), made.radius());
    EXPECT_EQ(read.center(), made.center());
    // A failed ASSERT leaves only this helper, but it does so before zones()[0] and zones()[1] are
    // read.
    ASSERT_EQ(read.zones().size(), 2u);
    const auto* box = dynamic_cast<const minigames::ZoneBox*>(read.zones()[0].get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ((std::array<float, 4>{box->left, box->top, box->right, box->bottom}),
              (std::array<float, 4>{0, 0, 10, 20}));
    const auto* inner = dynamic_cast<const minigames::ZoneCompound*>(read.zones()[1].get());
    ASSERT_NE(inner, nullptr) << "a compound member comes back as a compound";
    // The point 105;120 lies only in the nested box, so it is found through the inner compound.
    // The point 50;50 lies between the two boxes and belongs to neither.
    EXPECT_TRUE(read.contains(105, 120));
    EXPECT_FALSE(read.contains(50, 50));
}

TEST(CreationZonesStream, ABoxIsTwoVersionBytesAndItsEdges)
{
    const minigames::ZoneBox box(1.5f, 2, 3, 4.25f);
    io::MemStream out;
    box.save(out);
    const std::string bytes = out.str().substr(std::size_t(out.header_length()));
    // Two version bytes are followed by four edges of four bytes each, 18 in all.
    ASSERT_EQ(bytes.size(), 2u + 16u);
    EXPECT_EQ(bytes[0], 0) << "the zone's version";
    EXPECT_EQ(bytes[1], 0) << "the box's version";
    float left = 0;
    // The edge begins at offset 2, which need not be aligned for a float, so its bytes are copied
    // out.
    std::memcpy(&left, bytes.data() + 2, 4);
    EXPECT_FLOAT_EQ(left, 1.5f);

    io::MemStream in(out.str());
    minigames::ZoneBox read;
    read.load(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(read.center(), box.center());
    EXPECT_FLOAT_EQ(read.area(), box.area());
}

TEST(CreationZonesStream, ACompoundComesBackWithItsMembers)
{
    const minigames::ZoneCompound made = sample();
    std::size_t record_at = 0;
    const std::string all = written(made, &record_at);
    struct Case {
        const char* what;
        bool escaped_count;
    };
    for (const Case& c : {Case{"a plain count", false}, Case{"the count behind the escape marker", true}}) {
        SCOPED_TRACE(c.what);
        std::string bytes = all;
        if (c.escaped_count) {
            // After the two version bytes: -2, then the count itself.
            const std::int32_t marker = -2;
            // The original count stays where it was and now follows the marker.
            bytes.insert(record_at + 2, reinterpret_cast<const char*>(&marker), 4);
        }
        io::MemStream in(bytes);
        minigames::ZoneCompound read;
        read.load(in);
        EXPECT_FALSE(in.fail());
        expect_same(read, made);
    }
}

TEST(CreationZonesStream, ACutCompoundFailsTheStreamAndKeepsWhatItRead)
{
    const std::string all = written(sample());
    // The 30 bytes taken off are more than the 18 of one box's record, so the stream ends before
    // the compound is complete.
    io::MemStream in(all.substr(0, all.size() - 30));
    minigames::ZoneCompound read;
    read.load(in);
    EXPECT_TRUE(in.fail());
    // Only an upper bound is checked: how many members survive depends on where the cut falls.
    EXPECT_LE(read.zones().size(), 2u);
}

} // namespace
