// Object streams: header, plain values, sequences, object records and file streams.
#include "k/io/stream.h"

#include <filesystem>
#include <memory>
#include <sys/mman.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "k/io/registry.h"
#include "log_capture.h"
#include "stream_fixtures.h"
#include "support/temp_dir.h"

namespace {

using namespace korvo::test_io;
using korvo::io::IStream;
using korvo::io::MemStream;
using korvo::io::OStream;
using korvo::io::Stream;
using testing::HasSubstr;

// The length is given, so the string holds these 17 bytes and no terminator. With the 4-byte flags
// word a header is 17 + 4 = 21 bytes, the number several tests below rely on.
const std::string signature("korvo::io::Stream", 17);
// Three words make the fixed 12-byte head of a record: tag, object id, reserved word. Id 0 stands
// for a null pointer, and nothing follows the head then.
const std::string null_record = u32(0xFFFFFF01) + u32(0) + u32(0);
// Names are stored with the word class in front; the text is 27 bytes long, and a change to the
// namespace or the type's name changes the bytes these tests expect.
const std::string point_name = "class korvo::test_io::Point";

// A point record with a new factory name in a stream with a header and lengths.
std::string point_record(std::uint32_t id, std::int32_t x, std::int32_t y, bool first_name = true)
{
    // One version byte, then two 4-byte integers, as Point::save writes them: 1 + 4 + 4 = 9 bytes.
    std::string payload = std::string(1, '\0') + i32(x) + i32(y);
    // A 0 announces a name not yet met in this stream, followed by its length and text. Later
    // records give a number instead, so 1 is right only where Point's is the first name the stream
    // stored.
    std::string factory = first_name ? i32(0) + text(point_name) : i32(1);
    // The stored length covers the payload alone, not the head or the name. With a new name the
    // record takes 12 + 4 + 4 + 27 + 4 + 9 = 60 bytes; with a known one, 12 + 4 + 4 + 9 = 29.
    return u32(0xFFFFFF01) + u32(id) + u32(0) + factory + i32(static_cast<std::int32_t>(payload.size())) + payload;
}

// Pins the default flags too: nothing sets them here, and the word comes out as 2, the value under
// which records carry their lengths.
TEST(StreamHeader, IsTheSignatureAndTheFlagsWord)
{
    MemStream s;
    s.write_header();
    EXPECT_EQ(signature + i32(2), s.str());
    EXPECT_EQ(21, s.header_length());
}

// A stream counts as having a header only if the whole signature and the flags word are there.
// Otherwise it is taken as legacy, and the bytes looked at must still be there for the first
// ordinary read.
TEST(StreamHeader, ReadingTellsHeaderFromLegacyStreams)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool legacy;
        std::uint32_t flags;
        bool first_read_ok;
        std::int32_t first_value;
    };
    // What a legacy stream yields first when its data merely begins like the signature. Copying
    // the bytes keeps the expected number right for the machine's own byte order.
    std::int32_t korv = 0;
    std::memcpy(&korv, "korv", 4);
    // The last row stores 3, that is 2 + 1, and expects flags of 2: bit 1 is cleared while the
    // length bit stays. The rows that hold fewer than 4 bytes expect the read to fail and the
    // value to stay 0.
    const Case cases[] = {
        {"empty", "", true, 0, false, 0},
        {"shorter than a word", "abc", true, 0, false, 0},
        {"signature without flags", signature, true, 0, true, korv},
        {"signature cut short", signature.substr(0, 10), true, 0, true, korv},
        {"other text after the first word", "korvX" + std::string(20, 'y'), true, 0, true, korv},
        {"flags 2", signature + i32(2) + i32(77), false, 2, true, 77},
        {"flags 0: no lengths", signature + i32(0) + i32(77), false, 0, true, 77},
        {"value 1 is dropped", signature + i32(3) + i32(77), false, 2, true, 77},
    };
    // Each case also from a block that holds more than the stream is given: the stream
    // must see its bytes alone, and keep them when the block changes afterwards.
    const std::string beyond = i32(123456) + i32(654321);
    for (const Case& c : cases) {
        for (const bool from_block : {false, true}) {
            std::string block = c.bytes + beyond;
            // The block form is told only c.bytes.size() bytes. For the row with 3 bytes, a stream
            // that ran on into the 8 bytes beyond would find a whole word and the read would
            // wrongly succeed.
            std::unique_ptr<MemStream> made = from_block ? std::make_unique<MemStream>(block.data(), c.bytes.size())
                                                         : std::make_unique<MemStream>(c.bytes);
            // Done before the first read, so a stream that had kept only the pointer would now
            // give x characters instead of its data.
            block.assign(block.size(), 'x');
            MemStream& s = *made;
            const std::string what = std::string(c.what) + (from_block ? ", from a block" : "");
            s.read_header();
            // Finding no header is not an error, even with no bytes at all; only the read of a
            // value afterwards may fail.
            EXPECT_FALSE(s.fail()) << what;
            // The kind of registry in use is how a legacy stream shows itself from outside, since
            // flags of 0 can also come from a proper header.
            EXPECT_EQ(c.legacy, dynamic_cast<korvo::io::Registry1*>(s.registry()) != nullptr) << what;
            EXPECT_EQ(c.flags, s.flags()) << what;
            std::int32_t value = 0;
            EXPECT_EQ(c.first_read_ok, s.read_pod(value)) << what;
            EXPECT_EQ(c.first_value, value) << what;
        }
    }
}

// Writes null, a new object and the same object again, checks the bytes, then reads them back. No
// header is written, yet lengths are stored, because a new stream's flags already ask for them.
TEST(ObjectRecords, NullAndRepeatedSharedObjects)
{
    MemStream s;
    Point p(3, -4);
    s.write_object(nullptr);
    EXPECT_EQ(null_record, s.str());
    s.write_object(&p);
    std::size_t after_first = s.str().size();
    s.write_object(&p);
    const std::string bytes = s.str();
    ASSERT_EQ(after_first + 12, bytes.size()) << "a repeated object is a 12-byte reference";
    // The id is taken from the stream, as the test does not fix its value: offset 12 passes the
    // null record and 4 more pass the tag of the next one.
    std::uint32_t id = u32_at(bytes, 12 + 4);
    EXPECT_EQ(point_record(id, 3, -4), bytes.substr(12, after_first - 12));
    EXPECT_EQ(u32(0xFFFFFF01) + u32(id) + u32(0), bytes.substr(after_first));

    MemStream in(bytes);
    EXPECT_EQ(nullptr, in.read_object());
    auto* first = dynamic_cast<Point*>(in.read_object());
    ASSERT_NE(nullptr, first);
    // The reference must give the very same pointer, not an equal copy. That is also why the
    // object is deleted once at the end although it was read twice.
    EXPECT_EQ(first, in.read_object());
    EXPECT_EQ(3, first->x);
    EXPECT_EQ(-4, first->y);
    EXPECT_TRUE(in.good());
    delete first;
}

// If ids were made from the low half of an address, the second object would be written as a
// 12-byte reference to the first and its values would be lost.
TEST(ObjectRecords, IdsStayDistinctForObjectsWhoseAddressesDifferIn64Bits)
{
    // Two objects exactly 4 GiB apart agree in the low 32 bits of their addresses.
    const std::size_t span = (std::size_t(1) << 32) + 4096;
    // Address space is all that is needed: with no swap reserved, only the pages touched take
    // memory. The extra 4096 bytes beyond 4 GiB give the second point room.
    void* block = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        GTEST_SKIP() << "cannot reserve 4 GiB of address space";
    char* base = static_cast<char*>(block);
    // Placement new puts the points at chosen addresses, so they must be ended by explicit
    // destructor calls and the block unmapped; delete would be wrong for them.
    Point* a = new (base) Point(1, 1);
    Point* b = new (base + (std::size_t(1) << 32)) Point(2, 2);
    // Both points must be alive together while they are written, as the stream tells objects apart
    // by address. Reading needs only the bytes, so the block can go before that.
    MemStream s;
    s.write_object(a);
    s.write_object(b);
    a->~Point();
    b->~Point();
    ::munmap(block, span);

    MemStream in(s.str());
    std::unique_ptr<korvo::io::Object> ra(in.read_object());
    std::unique_ptr<korvo::io::Object> rb(in.read_object());
    ASSERT_NE(ra.get(), rb.get()) << "the second object was read as a reference to the first";
    EXPECT_EQ(2, dynamic_cast<Point&>(*rb).x);
}

// Four record heads that the writer in these tests does not produce but the reader must still
// accept. All refer to id 9 except the last, so one object comes back three times and then null.
TEST(ObjectRecords, UntaggedAndOtherTagsOfOlderWriters)
{
    const std::string payload = std::string(1, '\0') + i32(5) + i32(6);
    // Flags 2 say that lengths are stored, which is why the first record has the payload's length
    // of 9 between the name and the payload. The id happens to be 9 as well.
    const std::string bytes = signature + i32(2) +
                              // untagged: the id comes first, no reserved word
                              u32(9) + i32(0) + text(point_name) + i32(9) + payload +
                              u32(0xFFFFFF00) + u32(9) +         // tag without reserved word
                              u32(0xFFFFFF02) + u32(9) +         // the other tag, the same
                              i32(0);                            // a bare 0: null reference
    MemStream in(bytes);
    in.read_header();
    auto* p = dynamic_cast<Point*>(in.read_object());
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(5, p->x);
    EXPECT_EQ(p, in.read_object());
    EXPECT_EQ(p, in.read_object());
    EXPECT_EQ(nullptr, in.read_object());
    EXPECT_TRUE(in.good());
    delete p;
}

// With a length the reader can step over a payload it has no factory for and go on; without one it
// cannot know where the next value starts, so the stream must fail.
TEST(ObjectRecords, UnknownFactoryIsSkippedOnlyWhereLengthsAreStored)
{
    Unregistered u;
    {
        korvo::test::LogCapture log;
        MemStream s;
        s.write_header();
        s.write_object(&u);
        // The second write is only a reference, which checks that the reader remembers the id of
        // an object it skipped.
        s.write_object(&u);
        s << std::int32_t(42);
        MemStream in(s.str());
        in.read_header();
        EXPECT_EQ(nullptr, in.read_object());
        // Skipping is recorded in a bit of its own, so a caller can tell a stream with gaps from a
        // broken one and still read the rest.
        EXPECT_TRUE(in.incomplete());
        EXPECT_FALSE(in.fail());
        EXPECT_EQ(nullptr, in.read_object()) << "a later reference to a skipped object";
        std::int32_t after = 0;
        in >> after;
        // Getting 42 proves the position: the 4-byte payload and the 12-byte reference were both
        // passed exactly.
        EXPECT_EQ(42, after);
        EXPECT_FALSE(in.fail());
        std::string text = log.text();
        EXPECT_THAT(text, HasSubstr("`class korvo::test_io::Unregistered' factory not found."));
        EXPECT_THAT(text, HasSubstr("Object skipped."));
    }
    {
        // A legacy stream stores no lengths: there is no way past the object.
        korvo::io::Registry1 legacy;
        // The registry is declared before the stream that is given its address, so it is destroyed
        // after it.
        MemStream s;
        s.set_registry(&legacy);
        s.set_flags(0);
        s.write_object(&u);
        MemStream in(s.str());
        // With no signature in front, this call makes the reader take the bytes as legacy, with no
        // lengths to skip by.
        in.read_header();
        EXPECT_EQ(nullptr, in.read_object());
        EXPECT_TRUE(in.fail());
    }
}

// A factory handed to read_object is used although its own name differs from the stored one, so
// the type need not be registered at all.
TEST(ObjectRecords, CallersFactoryReadsAnUnregisteredName)
{
    korvo::test::LogCapture log;
    Unregistered u;
    u.payload = 99;
    MemStream s;
    s.write_object(&u);
    korvo::Factory<Unregistered> own("own name, not the stored one");
    MemStream in(s.str());
    std::unique_ptr<korvo::io::Object> read(in.read_object(&own));
    auto* got = dynamic_cast<Unregistered*>(read.get());
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(99, got->payload);
    // Compared with the whole state and not just good(), which stays true when only the incomplete
    // bit is set.
    EXPECT_EQ(Stream::goodbit, in.state());
    EXPECT_THAT(log.text(), testing::Not(HasSubstr("factory not found")));
}

// Short writes two integers, 8 bytes, and loads one, 4 bytes. The stored length shows the gap of
// 4, which is treated as damage and not silently skipped.
TEST(ObjectRecords, LoadShortOfTheStoredLengthFailsTheStream)
{
    korvo::test::LogCapture log;
    Short sh;
    MemStream s;
    s.write_object(&sh);
    MemStream in(s.str());
    std::unique_ptr<korvo::io::Object> read(in.read_object());
    // The caller still becomes the owner of a half-loaded object when the stream fails, so it must
    // be held and freed even then.
    EXPECT_NE(nullptr, read) << "the object read so far is still given";
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(in.bad());
    EXPECT_THAT(log.text(), HasSubstr("Object: class korvo::test_io::Short - loaded less than must"));
}

// Both kinds of record share one id space. If the kind were not checked, read_object would hand
// out 4 bytes of plain memory as an Object.
TEST(ObjectRecords, ARecordCannotBeReadAsTheOtherKind)
{
    // A damaged file refers from an object record to plain data read before.
    const std::string bytes = signature + i32(2) + u32(0xFFFFFF01) + u32(7) + u32(0) + i32(0) + text("long") +
                              i32(4) + i32(0) + u32(0xFFFFFF01) + u32(7) + u32(0);
    MemStream in(bytes);
    in.read_header();
    // Gives raw memory with no destructor to run, so it is released with operator delete and not
    // through a typed pointer.
    void* plain = in.read_pod_object();
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(nullptr, in.read_object());
    EXPECT_TRUE(in.fail());
    ::operator delete(plain);
}

// The first stream fills a record table with 600 objects. Should its entries show through in a
// later stream, an id from then would give a pointer to an object of the earlier stream.
TEST(ObjectRecords, AnIdReadInAnEarlierStreamIsNoReferenceInTheNext)
{
    // The next stream on the thread reuses the room of the last one's record table.
    constexpr int count = 600;
    // Sized at once so the points never move: a stream knows objects by their addresses.
    std::vector<Point> points(count);
    MemStream out;
    out.write_header();
    for (Point& p : points)
        out.write_object(&p);
    // Outlives the stream that filled it. The inner block ends that stream, which has to happen
    // before the next ones can take over its table's room.
    std::vector<std::unique_ptr<korvo::io::Object>> read;
    {
        MemStream in(out.str());
        in.read_header();
        for (int i = 0; i < count; ++i)
            read.emplace_back(in.read_object());
        ASSERT_TRUE(in.good());
    }
    // One id near the start of the earlier range, one in the middle and one near its end, as a
    // table might be cleared only in part.
    for (std::uint32_t id : {3u, 300u, std::uint32_t(count) + 1}) {
        // A point, then a header of the id and nothing after it: a new record cut short.
        MemStream in(signature + i32(2) + point_record(2, 1, 2) + u32(0xFFFFFF01) + u32(id) + u32(0));
        in.read_header();
        std::unique_ptr<korvo::io::Object> first(in.read_object());
        ASSERT_NE(nullptr, first);
        // The id is unknown here, so the reader must expect a name and a payload and fail at the
        // end of the bytes. A stale entry would return an object and leave the stream good.
        EXPECT_EQ(nullptr, in.read_object()) << "id " << id;
        EXPECT_TRUE(in.fail()) << "id " << id;
    }
}

// The same rule as between two streams, now inside one: reset forgets the objects read, while the
// position in the bytes is kept.
TEST(ObjectRecords, AnIdReadBeforeAResetIsNoReferenceAfterIt)
{
    // Ids of the records before the reset, of a record after it, and beyond all of them.
    for (std::uint32_t id : {2u, 3u, 4u, 900u}) {
        // Both point records carry their name in full, the second included, because it is read
        // after the reset. The last 12 bytes are a reference if the id is known, else the start of
        // a record cut short.
        MemStream in(signature + i32(2) + point_record(2, 1, 2) + point_record(3, 5, 6) + u32(0xFFFFFF01) +
                     u32(id) + u32(0));
        in.read_header();
        std::unique_ptr<korvo::io::Object> before(in.read_object());
        ASSERT_NE(nullptr, before);
        in.reset();
        std::unique_ptr<korvo::io::Object> after(in.read_object());
        ASSERT_NE(nullptr, after) << "id " << id;
        // The record of id 3 is the only one since the reset: a reference to it is that point.
        korvo::io::Object* again = in.read_object();
        // Here the pointer is the one already owned by the variable after, so it is compared and
        // not wrapped in an owner of its own.
        if (id == 3) {
            EXPECT_EQ(after.get(), again);
            EXPECT_TRUE(in.good());
        } else {
            EXPECT_EQ(nullptr, again) << "id " << id;
            EXPECT_TRUE(in.fail()) << "id " << id;
        }
    }
}

// A length is compared with the bytes that are left before room is made for the text, so a damaged
// one costs a failed read and not a huge allocation.
TEST(PlainValues, StringLengthsAreCheckedAgainstTheData)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        std::string expected;
    };
    // All bits set is the null marker and counts as a good, empty text. The huge row claims nearly
    // 2 GiB with 3 bytes present.
    const Case cases[] = {
        {"plain", i32(3) + "abc", true, "abc"},
        {"empty", i32(0), true, ""},
        {"0xFFFFFFFF reads as empty", u32(0xFFFFFFFF) + "rest", true, ""},
        {"longer than the data", i32(5) + "abc", false, ""},
        {"huge", i32(0x7FFFFFF0) + "abc", false, ""},
    };
    for (const Case& c : cases) {
        MemStream in(c.bytes);
        // Starts non-empty so that the rows expecting an empty text show that it was really
        // cleared.
        std::string s = "old";
        EXPECT_EQ(c.ok, in.read_string(s)) << c.what;
        EXPECT_EQ(c.ok, !in.fail()) << c.what;
        // What the string holds after a failed read is left open; only its capacity is checked,
        // which must stay under 1 MiB.
        if (c.ok) {
            EXPECT_EQ(c.expected, s) << c.what;
        }
        EXPECT_LT(s.capacity(), std::size_t(1) << 20) << c.what << ": nothing is allocated for a bad length";
    }
    // The text's bytes are taken and no more, whether it is the null marker or not.
    for (const std::string& text : {u32(0xFFFFFFFF), i32(0), i32(3) + "abc"}) {
        MemStream in(text + "rest");
        std::string s;
        in >> s;
        char rest[4];
        // For the marker just 4 bytes may be taken and for abc 7; one byte more or less would
        // shift what is read here.
        EXPECT_TRUE(in.read(rest, 4)) << "only the text's own bytes are used";
        EXPECT_EQ("rest", std::string(rest, 4));
    }
}

// An element count may follow the marker -2 or stand alone. Any other negative count, or one the
// data cannot hold, fails the stream and leaves the container empty.
TEST(Sequences, CountsMarkersAndDamagedCounts)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        std::vector<std::int32_t> expected;
    };
    // In the last row a count of 3 meets 8 bytes, enough for two integers. It passes the check on
    // the count, so the vector already has three elements when the third read fails, and that one
    // stays 0.
    const Case cases[] = {
        {"plain", i32(3) + i32(1) + i32(2) + i32(3), true, {1, 2, 3}},
        {"marker -2 then the count", i32(-2) + i32(3) + i32(1) + i32(2) + i32(3), true, {1, 2, 3}},
        {"zero", i32(0), true, {}},
        {"negative", i32(-5), false, {}},
        {"more than the bytes left", i32(1000000000) + i32(1) + i32(2), false, {}},
        {"cut short", i32(3) + i32(1) + i32(2), false, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        MemStream in(c.bytes);
        // Old contents must not survive, not even when the count is refused: those rows expect an
        // empty vector.
        std::vector<std::int32_t> v{9, 9};
        in >> v;
        EXPECT_EQ(c.ok, !in.fail()) << c.what;
        EXPECT_EQ(c.expected, v) << c.what;
    }

    // Containers nested with strings and pairs are checked by a round trip alone; their bytes are
    // not pinned here.
    MemStream s;
    std::map<std::string, std::int32_t> m{{"a", 1}, {"b", 2}};
    std::set<std::string> names{"x", "y"};
    std::list<std::pair<std::int32_t, float>> pairs{{1, 0.5f}};
    s << m << names << pairs;
    MemStream in(s.str());
    std::map<std::string, std::int32_t> m2;
    std::set<std::string> names2;
    std::list<std::pair<std::int32_t, float>> pairs2;
    in >> m2 >> names2 >> pairs2;
    EXPECT_EQ(m, m2);
    EXPECT_EQ(names, names2);
    EXPECT_EQ(pairs, pairs2);
}

// Covers how the state bits steer later calls: a failed stream neither reads nor writes, while the
// incomplete bit by itself stops nothing.
TEST(StreamFailures, StateBitsAndTheExceptionMask)
{
    MemStream empty;
    std::int32_t v = 5;
    EXPECT_FALSE(empty.read_pod(v));
    EXPECT_EQ(Stream::eofbit | Stream::failbit, empty.state());
    // A failed read leaves its target alone, which is what lets callers keep a default.
    EXPECT_EQ(5, v);
    EXPECT_FALSE(empty.read_pod(v)) << "a failed stream keeps failing";

    MemStream throwing;
    // The mask turns the state change itself into an exception, so the same read that only
    // returned false above now throws.
    throwing.exceptions(Stream::failbit);
    EXPECT_THROW(throwing.read_pod(v), korvo::io::Failure);

    // A stream without a buffer is bad from the start, and writing to it must do no harm beyond
    // leaving it bad.
    OStream nowhere(nullptr);
    EXPECT_TRUE(nowhere.bad());
    nowhere.write_pod(v);
    EXPECT_TRUE(nowhere.bad());

    MemStream out;
    out.setstate(Stream::failbit);
    out << std::int32_t(1) << std::string("ignored");
    EXPECT_EQ(0u, out.mem_buf().size()) << "a failed stream writes nothing";

    MemStream incomplete;
    incomplete.setstate(Stream::incompletebit);
    EXPECT_TRUE(incomplete.good());
    incomplete << std::int32_t(1);
    EXPECT_EQ(4u, incomplete.mem_buf().size()) << "incomplete alone still writes";
}

// A block may be older than the code that reads it but not newer, since the layout of a later
// version is unknown to that code.
TEST(VersionedBlocks, ANewerVersionThrows)
{
    MemStream s;
    korvo::io::write_version(s, 2);
    korvo::io::write_version(s, 3);
    MemStream in(s.str());
    EXPECT_EQ(2, korvo::io::read_version(in, 2, "ws_version"));
    // Caught by hand because the message is checked as well: it has to name the block and both
    // versions.
    try {
        korvo::io::read_version(in, 2, "ws_version");
        ADD_FAILURE() << "version 3 of a block that knows 2 must throw";
    } catch (const korvo::io::IOVersionException& e) {
        EXPECT_THAT(e.what(), HasSubstr("Attempt to load a newer version (3) of io-block ws_version. "
                                        "The maximum supported loadable version: 2"));
    }
    // The refused version was consumed before the throw, so the stream is now at its end, and -1
    // reports that no version could be read.
    EXPECT_EQ(-1, korvo::io::read_version(in, 2, "ws_version")) << "nothing left";
}

// File streams deal with the header themselves: neither side calls write_header or read_header,
// yet the reader reports a header of 21 bytes.
TEST(FileStreams, RoundTripAndOpenFailures)
{
    korvo::test::TempDir dir;
    const std::string path = (dir / "saves/a.dat").string();
    Point p(7, 8);
    {
        korvo::io::OFStream out;
        // The folder named saves is not there yet; this form of open has to make it first.
        EXPECT_TRUE(out.open_creating_dirs(path));
        // The pointer is written twice on purpose: a full record, then a reference. Reading gives
        // one object for both, so only one delete follows.
        out << std::string("name") << &p << &p;
        EXPECT_TRUE(out.close());
    }
    korvo::io::IFStream in(path);
    EXPECT_TRUE(in.is_open());
    EXPECT_EQ(21, in.header_length());
    std::string name;
    Point* a = nullptr;
    Point* b = nullptr;
    in >> name >> a >> b;
    EXPECT_EQ("name", name);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(8, a->y);
    EXPECT_TRUE(in.good());
    delete a;

    korvo::io::IFStream missing;
    EXPECT_FALSE(missing.open((dir / "missing.dat").string()));
    EXPECT_TRUE(missing.fail());
    // The error must come out of the constructor when the mask asks for it, with the file's name
    // in the message; without a mask a failed open only sets the state.
    try {
        korvo::io::IFStream strict((dir / "missing.dat").string(), 0, Stream::failbit);
        ADD_FAILURE() << "a mask with fail throws";
    } catch (const korvo::io::Failure& e) {
        EXPECT_THAT(e.what(), HasSubstr("missing.dat"));
    }
}

TEST(FileStreams, AShorterNewFileKeepsNoTailOfTheOldOne)
{
    korvo::test::TempDir dir;
    dir.write_file("m.dat", std::string(500, 'x'));
    korvo::io::OFStream out((dir / "m.dat").string());
    out << std::int32_t(1);
    out.close();
    // The 21-byte header and one 4-byte integer. Without truncation the file would still be 500
    // bytes long.
    EXPECT_EQ(25u, dir.read_file("m.dat").size());
}

// Three attempts on one target: abandoned, failed, committed. Only the last may change the file,
// so an interrupted save never costs the old one.
TEST(FileStreams, ReplacingTouchesTheTargetOnlyOnCommit)
{
    korvo::test::TempDir dir;
    dir.write_file("s/game.sav", "old");
    const std::string path = (dir / "s/game.sav").string();
    {
        korvo::io::OFStream out;
        ASSERT_TRUE(out.open_replacing(path));
        out << std::int32_t(1);
        // destroyed without commit: as if the program had stopped half-way
    }
    EXPECT_EQ("old", dir.read_file("s/game.sav"));
    {
        korvo::io::OFStream out;
        ASSERT_TRUE(out.open_replacing(path));
        out << std::int32_t(2);
        // The data so far is fine, but commit must go by the stream's state: once a write may have
        // been lost, the file cannot be trusted to be whole.
        out.setstate(Stream::failbit);
        EXPECT_FALSE(out.commit()) << "a failed stream is not put in place";
    }
    EXPECT_EQ("old", dir.read_file("s/game.sav"));
    {
        korvo::io::OFStream out;
        ASSERT_TRUE(out.open_replacing(path));
        out << std::int32_t(3);
        EXPECT_TRUE(out.commit());
    }
    EXPECT_EQ(signature + i32(2) + i32(3), dir.read_file("s/game.sav"));
    std::size_t files = 0;
    // Counted after all three attempts, so a temporary file left by either of the first two would
    // show as well as one left by the commit.
    for (const auto& e : std::filesystem::directory_iterator(dir / "s"))
        files += e.is_regular_file();
    EXPECT_EQ(1u, files) << "no temporary file is left";
}

// A store made without a file (as the fuzz targets make theirs) saves into nothing:
// the stream refuses at once instead of writing a temporary file into the current
// folder that no commit could rename and no close would remove.
TEST(FileStreams, ReplacingAFileWithoutANameIsRefusedAndLeavesNoTemporaryFile)
{
    // Counts the entries whose name begins with .tmp; the comparison gives 0 or 1, which is added
    // up.
    const auto temporaries_here = [] {
        std::size_t count = 0;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::current_path()))
            count += e.path().filename().string().rfind(".tmp", 0) == 0;
        return count;
    };
    // The current folder is not the test's own and may already hold such files, so the counts
    // before and after are compared instead of expecting none.
    const std::size_t before = temporaries_here();
    {
        korvo::io::OFStream out;
        EXPECT_FALSE(out.open_replacing(""));
        out << std::int32_t(1);
        EXPECT_FALSE(out.commit());
    }
    EXPECT_EQ(before, temporaries_here());
}

// A record's length stands before its payload but is known only after save has run, so the writer
// must go back to it. In a file that place may already have left the buffer.
TEST(FileStreams, ObjectLengthsArePatchedInFilesToo)
{
    // Enough objects to cross several buffer areas of the file buffer.
    korvo::test::TempDir dir;
    const std::string path = (dir / "many.dat").string();
    std::vector<Point> points;
    for (int i = 0; i < 2000; ++i)
        points.emplace_back(i, -i);
    {
        korvo::io::OFStream out(path);
        for (const Point& p : points)
            out.write_unshared_object(&p);
        EXPECT_TRUE(out.close());
    }
    MemStream mem;
    // A memory stream writes its header only when asked, unlike the file stream above, so this
    // call is needed for the two to match byte for byte.
    mem.write_header();
    for (const Point& p : points)
        mem.write_unshared_object(&p);
    EXPECT_EQ(mem.str(), dir.read_file("many.dat")) << "the file and memory forms agree";

    korvo::io::IFStream in(path);
    for (int i = 0; i < 2000; ++i) {
        // Each record was written unshared, so every read gives a new object, owned and freed
        // within the loop.
        std::unique_ptr<korvo::io::Object> o(in.read_object());
        auto* p = dynamic_cast<Point*>(o.get());
        ASSERT_NE(nullptr, p) << i;
        ASSERT_EQ(-i, p->y);
    }
    EXPECT_TRUE(in.good());
}

} // namespace

#include "k/io/str_dup_io.h"

namespace {

// A pooled string has the same form in a stream as an ordinary one, a length and the text, so
// either type can read what the other wrote.
TEST(PlainValues, PooledStringsAreWrittenAsTextAndInternedWhenRead)
{
    korvo::StrDup name("Static.xml");
    korvo::io::MemStream s;
    s << name << korvo::StrDup();
    EXPECT_EQ(korvo::test_io::text("Static.xml") + korvo::test_io::i32(0), s.str());
    korvo::io::MemStream in(s.str());
    // The second handle starts with a text so that reading the empty one must replace it.
    korvo::StrDup a, b("kept");
    in >> a >> b;
    EXPECT_EQ(name, a) << "one handle for one text";
    EXPECT_TRUE(b.empty());
    korvo::StrDup c("unchanged");
    // Both strings have been read, so nothing is left and the read fails; the handle must come
    // through unchanged.
    EXPECT_FALSE(korvo::io::read_string(in, c));
    EXPECT_EQ(korvo::StrDup("unchanged"), c) << "a failed read leaves the handle";
}

} // namespace

#include <fstream>
#include <sstream>

namespace {

TEST(ObjectRecords, TraceShowsRecordsOnlyWhenAFileIsAttached)
{
    korvo::test::LogCapture open_channels;
    korvo::test::TempDir dir;
    const std::string path = (dir / "trace.log").string();
    // The call names no stream, so the setting is shared by all of them. It is set back further
    // down, before the log is read, so that later tests leave no trace in it.
    korvo::io::set_stream_trace_file(path);
    korvo::test_io::Point p;
    korvo::io::MemStream s;
    // The three writes cover the forms a trace can show: a null pointer, an object in full and a
    // repeat of it.
    s.write_object(nullptr);
    s.write_object(&p);
    s.write_object(&p);
    korvo::io::set_stream_trace_file("");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_THAT(text.str(), HasSubstr("<reference/>"));
    EXPECT_THAT(text.str(), HasSubstr("<object tag=\"class korvo::test_io::Point\">"));
    EXPECT_THAT(text.str(), HasSubstr("</object>"));
}

} // namespace
