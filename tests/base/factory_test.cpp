// The process-wide factory registry and the factories themselves.
#include "k/factory.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "stream_fixtures.h"

namespace {

using namespace korvo::test_io;

// Registration lasts exactly as long as a Factory object: the constructor enters it under its name
// and the destructor takes it out. That is why each make_unique and reset below is followed by a
// lookup.
TEST(FactoryRegistry, NewestOfANameIsFoundAndDestroyingHandsBack)
{
    const char* name = "class factory_test::Chain";
    auto first = std::make_unique<korvo::Factory<Point>>(name);
    auto second = std::make_unique<korvo::Factory<Point>>(name);
    // With two factories alive under one name the later one answers. The earlier one must still be
    // on record, since dropping second has to bring first back.
    EXPECT_EQ(second.get(), korvo::find_factory(name));
    second.reset();
    EXPECT_EQ(first.get(), korvo::find_factory(name));
    first.reset();
    EXPECT_EQ(nullptr, korvo::find_factory(name));

    // Out of order: the older one goes first, the newer stays found.
    first = std::make_unique<korvo::Factory<Point>>(name);
    second = std::make_unique<korvo::Factory<Point>>(name);
    // Destroying first may unlink its own entry alone. Removing whatever stands newest under the
    // name would lose second, which is still alive.
    first.reset();
    EXPECT_EQ(second.get(), korvo::find_factory(name));
    second.reset();
    EXPECT_EQ(nullptr, korvo::find_factory(name));
}

TEST(FactoryRegistry, ClassesAreRegisteredUnderTheirPortableTypeName)
{
    EXPECT_EQ("class korvo::test_io::Point", korvo::type_name_of<Point>());
    EXPECT_EQ(&point_factory, korvo::find_factory("class korvo::test_io::Point"));
    // The factory is made on the first use, once per process: a repeated test keeps what
    // the registry held before the first one.
    static const korvo::AbstractFactory* const before_first_use = korvo::find_factory("class korvo::test_io::Lazy");
    // Holds in a repeated run too, because the static above was filled in the first run, before
    // the call below made the factory. It also relies on no earlier test in the process asking for
    // Lazy's factory.
    EXPECT_EQ(nullptr, before_first_use);
    auto& on_first_use = korvo::factory_of<Lazy>();
    EXPECT_EQ(&on_first_use, korvo::find_factory("class korvo::test_io::Lazy"));
}

TEST(FactoryRegistry, NameHash)
{
    // The values follow hash = hash * 5 + character, the character taken as signed: "ab" gives 5 *
    // 97 + 98 = 583, "\xff" counts as -1 and wraps to 0xFFFFFFFF, and byte 0x80 followed by a
    // gives -128 * 5 + 97 = -543 modulo 2^32. That literal is written in two pieces because a is a
    // hex digit and would be read as part of the escape.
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
        // The expected return value: whether the name, which is edited in place, was rewritten.
        bool changed;
    };
    // More than one long form can occur in a name, and the same one twice in a row, so replacing
    // must go on after the first hit.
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
    // allocate gives bare memory with no object in it; uninitialized_copy then constructs the copy
    // there and returns its Object part.
    void* memory = factory.allocate();
    ASSERT_NE(nullptr, memory);
    auto* copy = static_cast<korvo::io::Object*>(factory.uninitialized_copy(memory, static_cast<korvo::io::Object*>(&source)));
    auto* point = dynamic_cast<Point*>(copy);
    ASSERT_NE(nullptr, point);
    EXPECT_EQ(4, point->y);
    // Ends the copy and gives back the memory from allocate, so nothing else may free it. A null
    // object is accepted, and null memory yields null instead of a construction at address zero.
    factory.destroy(copy);
    factory.destroy(nullptr);
    EXPECT_EQ(nullptr, factory.uninitialized_copy(nullptr, &source));
}

// Saved classes of three shapes: plain, over-aligned, and one whose Object part lies past
// its start. Each keeps a mark, to tell whether two live objects ever shared memory.
struct Plain : korvo::io::Object {
    int mark = 0;
    void save(korvo::io::OStream&) const override {}
    void load(korvo::io::IStream&) override {}
};
struct alignas(64) Wide : korvo::io::Object {
    int mark = 0;
    unsigned char bytes[100] = {};
    void save(korvo::io::OStream&) const override {}
    void load(korvo::io::IStream&) override {}
};
// Being polymorphic and the first base of Behind, this part takes the start of the object. On
// common 64-bit ABIs a table pointer and three doubles put the Object part 32 bytes in.
struct Ahead {
    virtual ~Ahead() = default;
    double ahead[3] = {};
};
struct Behind : Ahead, korvo::io::Object {
    int mark = 0;
    void save(korvo::io::OStream&) const override {}
    void load(korvo::io::IStream&) override {}
};

// Objects made by new, by a factory or as a factory's copy, and let go through their
// Object part: each must get a block of its own at its class's alignment, however many
// come and go in turn.
template <class T>
void objects_come_and_go(const char* name)
{
    SCOPED_TRACE(name);
    korvo::Factory<T> factory(std::string("class factory_test::") + name);
    T prototype;
    const korvo::io::Object* source = &prototype;
    // Holds the mark a second time, outside the object, so that a write through another object
    // over the same memory shows as a difference.
    struct Live {
        korvo::io::Object* object;
        int mark;
    };
    std::vector<Live> live;
    int next_mark = 0;
    // Way 0 uses new, way 1 the factory, way 2 a factory copy of prototype. An ASSERT that fails
    // in here leaves this lambda, not the whole test.
    auto make = [&](int way) {
        korvo::io::Object* object = nullptr;
        if (way == 0)
            object = new T();
        else if (way == 1)
            object = factory.create_object();
        else
            object = static_cast<korvo::io::Object*>(factory.uninitialized_copy(factory.allocate(), source));
        // For Behind this address differs from object, and the alignment of T is a promise about
        // the whole object, not about its Object part.
        T* whole = dynamic_cast<T*>(object);
        ASSERT_NE(nullptr, whole);
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(whole) % alignof(T)) << "made in way " << way;
        whole->mark = ++next_mark;
        live.push_back({object, whole->mark});
    };
    // Each round adds 60 objects, keeps every third and adds 40 more: 60 shrink to 20 and grow to
    // 60, then 120 to 40 to 80, then 140 to 47 to 87. Later objects can thus land in memory just
    // given back, between live ones.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 60; ++i)
            make(i % 3);
        std::vector<Live> kept;
        for (std::size_t i = 0; i < live.size(); ++i) {
            // Release is chosen by position, not by how the object was made, so delete and destroy
            // must be interchangeable: in the first round object 1 comes from the factory and is
            // destroyed, object 4 comes from it too and is deleted.
            if (i % 3 == 0)
                kept.push_back(live[i]);
            else if (i % 2 == 0)
                delete live[i].object;
            else
                factory.destroy(live[i].object);
        }
        live = kept;
        for (int i = 0; i < 40; ++i)
            make(i % 3);
        // dynamic_cast to void gives the start of the complete object, so blocks are compared and
        // not Object parts.
        std::set<const void*> starts;
        for (const Live& l : live) {
            EXPECT_EQ(l.mark, dynamic_cast<T*>(l.object)->mark) << "two live objects share memory";
            EXPECT_TRUE(starts.insert(dynamic_cast<const void*>(l.object)).second) << "a block was handed out twice";
        }
    }
    for (const Live& l : live)
        delete l.object;
}

TEST(Factory, ObjectsOfEveryShapeGetBlocksOfTheirOwnAtTheirAlignment)
{
    objects_come_and_go<Plain>("Plain");
    objects_come_and_go<Wide>("Wide");
    objects_come_and_go<Behind>("Behind");
}

TEST(Factory, MissingFactoryMessageNamesTheClass)
{
    try {
        korvo::throw_factory_exception("class korvo::Missing");
        // Reached only if the call returns, which would otherwise let the test pass without a
        // check.
        ADD_FAILURE() << "must throw";
    } catch (const korvo::FactoryExc& e) {
        EXPECT_EQ("class korvo::Missing", e.factory_name());
        EXPECT_THAT(e.what(), testing::HasSubstr("Factory<class korvo::Missing> not found"));
    }
}

} // namespace
