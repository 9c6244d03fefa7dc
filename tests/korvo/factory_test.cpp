// The process-wide factory registry and the factories themselves.
#include "k/factory.h"

#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "stream_fixtures.h"

namespace {

using namespace korvo::test_io;

// Two factories under one name behave like a stack: lookup gives the one registered last, and
// destroying it uncovers the one before.
TEST(FactoryRegistry, NewestOfANameIsFoundAndDestroyingHandsBack)
{
    const char* name = "class factory_test::Chain";
    auto first = std::make_unique<korvo::Factory<Point>>(name);
    auto second = std::make_unique<korvo::Factory<Point>>(name);
    EXPECT_EQ(second.get(), korvo::find_factory(name));
    second.reset();
    EXPECT_EQ(first.get(), korvo::find_factory(name));
    first.reset();
    EXPECT_EQ(nullptr, korvo::find_factory(name));

    // Out of order: the older one goes first, the newer stays found.
    first = std::make_unique<korvo::Factory<Point>>(name);
    second = std::make_unique<korvo::Factory<Point>>(name);
    // The older factory is no longer the one found, so removing it must unlink it from behind the
    // newer one without touching what lookup returns.
    first.reset();
    EXPECT_EQ(second.get(), korvo::find_factory(name));
    second.reset();
    EXPECT_EQ(nullptr, korvo::find_factory(name));
}

TEST(FactoryRegistry, ClassesAreRegisteredUnderTheirPortableTypeName)
{
    EXPECT_EQ("class korvo::test_io::Point", korvo::type_name_of<Point>());
    EXPECT_EQ(&point_factory, korvo::find_factory("class korvo::test_io::Point"));
    // This has to run before factory_of<Lazy>() below, which registers the class as a side effect.
    // The registry is process-wide, so an earlier use of Lazy's factory in the same process would
    // break the check.
    EXPECT_EQ(nullptr, korvo::find_factory("class korvo::test_io::Lazy"));
    auto& on_first_use = korvo::factory_of<Lazy>();
    EXPECT_EQ(&on_first_use, korvo::find_factory("class korvo::test_io::Lazy"));
}

TEST(FactoryRegistry, NameHash)
{
    // The hash is hash * 5 + character, modulo 2^32, with characters taken as signed: "ab" gives 5
    // * 97 + 98 = 583, and "\xff" counts as -1. The literal "\x80" "a" is split because the hex
    // escape would otherwise swallow the a as another digit.
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"", 0u}, {"a", 97u}, {"ab", 5u * 97u + 98u}, {"\xff", 0xFFFFFFFFu}, {"\x80" "a", std::uint32_t(-640 + 97)}};
    for (const auto& [name, hash] : cases)
        EXPECT_EQ(hash, korvo::factory_name_hash(name)) << testing::PrintToString(std::string(name));
}

TEST(FactoryRegistry, LongNamespaceFormsAreShortened)
{
    struct Case {
        const char* in;
        const char* out;
        bool changed;
    };
    // The third row repeats a namespace to show that both occurrences are replaced; the last is
    // already short, so the call must report no change.
    const Case cases[] = {
        {"class korvo::graphics::Image", "class korvo::g::Image", true},
        {"class korvo::mathematics::graphics::V", "class korvo::math::g::V", true},
        {"windows::windows::direct3d::scene_graph::", "win::win::d3d::sg::", true},
        {"class korvo::g::Image", "class korvo::g::Image", false},
    };
    for (const Case& c : cases) {
        std::string name = c.in;
        EXPECT_EQ(c.changed, korvo::normalize_class_name(name)) << c.in;
        EXPECT_EQ(c.out, name) << c.in;
    }
}

TEST(Factory, CreatesCopiesAndDestroys)
{
    korvo::Factory<Point> factory("class factory_test::Copying");
    std::unique_ptr<korvo::io::Object> made(factory.create_object());
    ASSERT_NE(nullptr, dynamic_cast<Point*>(made.get()));

    Point source(3, 4);
    void* memory = factory.allocate();
    ASSERT_NE(nullptr, memory);
    // allocate gives raw memory and uninitialized_copy constructs the object in it; the
    // dynamic_cast below proves that a real Point was built there.
    auto* copy = static_cast<korvo::io::Object*>(factory.uninitialized_copy(memory, static_cast<korvo::io::Object*>(&source)));
    auto* point = dynamic_cast<Point*>(copy);
    ASSERT_NE(nullptr, point);
    EXPECT_EQ(4, point->y);
    factory.destroy(copy);
    // Null is accepted by both calls: destroy does nothing, and a copy into null memory returns
    // null.
    factory.destroy(nullptr);
    EXPECT_EQ(nullptr, factory.uninitialized_copy(nullptr, &source));
}

TEST(Factory, MissingFactoryMessageNamesTheClass)
{
    try {
        korvo::throw_factory_exception("class korvo::Missing");
        ADD_FAILURE() << "must throw";
    } catch (const korvo::FactoryExc& e) {
        EXPECT_EQ("class korvo::Missing", e.factory_name());
        EXPECT_THAT(e.what(), testing::HasSubstr("Factory<class korvo::Missing> not found"));
    }
}

} // namespace
