// Record headers and factory references inside a stream.
#include "k/io/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "log_capture.h"
#include "stream_fixtures.h"

namespace {

using namespace korvo::test_io;
using korvo::io::MemStream;
using korvo::io::Stream;
using testing::HasSubstr;

const std::string signature("korvo::io::Stream", 17);
const std::string header = signature + i32(2);
const std::string point_name = "class korvo::test_io::Point";
const std::string short_name = "class korvo::test_io::Short";
const std::string point_payload = std::string(1, '\0') + i32(0) + i32(0);

std::string record(std::uint32_t id, const std::string& factory, const std::string& payload, bool sized = true)
{
    return u32(0xFFFFFF01) + u32(id) + u32(0) + factory +
           (sized ? i32(static_cast<std::int32_t>(payload.size())) : std::string()) + payload;
}
std::string new_name(const std::string& name) { return i32(0) + text(name); }

TEST(Registry2, NamesAreStoredOnceThenByIndex)
{
    Point p1, p2, p3;
    Short s1, s2;
    MemStream s;
    s.write_header();
    s.write_object(&p1);
    s.write_object(&s1);
    s.write_object(&p2);
    s.write_object(&s2);
    s.write_unshared_object(&p3);
    const std::string short_payload = i32(1) + i32(2);
    EXPECT_EQ(header + record(2, new_name(point_name), point_payload) + record(3, new_name(short_name), short_payload) +
                  record(4, i32(1), point_payload) + record(5, i32(2), short_payload) +
                  record(1, i32(1), point_payload),
              s.str());

    // After reset the identities are forgotten: the same object is written in full.
    s.reset();
    std::size_t before = s.str().size();
    s.write_object(&p1);
    EXPECT_EQ(record(2, new_name(point_name), point_payload), s.str().substr(before));
}

TEST(Registry2, IndexesUpToTheFactoriesReadAreValid)
{
    korvo::test::LogCapture log;
    const std::string bytes = header + record(2, new_name(point_name), point_payload) +
                              record(3, i32(1), point_payload) + record(4, i32(2), point_payload);
    MemStream in(bytes);
    in.read_header();
    std::unique_ptr<korvo::io::Object> a(in.read_object());
    std::unique_ptr<korvo::io::Object> b(in.read_object());
    EXPECT_NE(nullptr, b) << "index 1 of 1 factory read";
    EXPECT_TRUE(in.good());
    EXPECT_EQ(nullptr, in.read_object());
    EXPECT_TRUE(in.fail());
    EXPECT_THAT(log.text(),
                HasSubstr("Invalid factory id (2) while loading object. There are 1 factories loaded at the time."));
}

TEST(Registry2, NameLengthsFromOneTo4096)
{
    struct Case {
        std::uint32_t length;
        bool fails;
    };
    const Case cases[] = {{0, true}, {1, false}, {4096, false}, {4097, true}, {0xFFFFFFF0u, true}};
    for (const Case& c : cases) {
        korvo::test::LogCapture log;
        std::string name(c.length <= 4097 ? c.length : 0, 'x');
        const std::string bytes = header + u32(0xFFFFFF01) + u32(2) + u32(0) + i32(0) + u32(c.length) + name + i32(0);
        MemStream in(bytes);
        in.read_header();
        EXPECT_EQ(nullptr, in.read_object()) << c.length;
        EXPECT_EQ(c.fails, in.fail()) << c.length;
        // An acceptable name that no factory has is skipped instead.
        EXPECT_EQ(!c.fails, in.incomplete()) << c.length;
        if (c.fails) {
            EXPECT_THAT(log.text(), HasSubstr("Invalid factory name length (" + std::to_string(c.length) + ")."));
        }
    }
}

TEST(Registry2, OldLongNamespaceFormsFindTheShortName)
{
    korvo::Factory<Point> shortened("class korvo::g::math::Thing");
    const std::string bytes =
        header + record(2, new_name("class korvo::graphics::mathematics::Thing"), std::string(1, '\0') + i32(4) + i32(5));
    MemStream in(bytes);
    in.read_header();
    std::unique_ptr<korvo::io::Object> o(in.read_object());
    auto* p = dynamic_cast<Point*>(o.get());
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(5, p->y);
}

TEST(Registry1, LegacyFactoryReferences)
{
    // Legacy: a new name is its length and bytes, a known one 0 and its index; no lengths.
    const std::string expected = record(2, text(point_name), point_payload, false) +
                                 record(3, i32(0) + i32(1), point_payload, false);
    Point p1, p2;
    korvo::io::Registry1 legacy;
    MemStream out;
    out.set_registry(&legacy);
    out.set_flags(0);
    out.write_object(&p1);
    out.write_object(&p2);
    EXPECT_EQ(expected, out.str());

    MemStream in(expected + record(4, i32(0) + i32(0), point_payload, false));
    in.read_header();
    std::unique_ptr<korvo::io::Object> a(in.read_object());
    std::unique_ptr<korvo::io::Object> b(in.read_object());
    EXPECT_NE(nullptr, a);
    EXPECT_NE(nullptr, b);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(nullptr, in.read_object()) << "index 0 is no factory";
    EXPECT_TRUE(in.fail());
}

TEST(Registries, AnEmptyFactoryNameCannotBeWritten)
{
    Point p;
    MemStream two;
    EXPECT_THROW(two.write_object(&p, ""), korvo::Exception);
    korvo::io::Registry1 legacy;
    MemStream one;
    one.set_registry(&legacy);
    EXPECT_THROW(one.write_object(&p, ""), korvo::io::Failure);
}

} // namespace
