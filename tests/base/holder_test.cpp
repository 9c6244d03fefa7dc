// Counted holders and shared pointers across a stream.
#include "k/holder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "log_capture.h"
#include "stream_fixtures.h"

namespace {

using namespace korvo::test_io;
using korvo::CountedPtr;
using korvo::io::MemStream;

const std::string null_record = u32(0xFFFFFF01) + u32(0) + u32(0);

// Node::alive must come back to where a test started: nothing leaked, nothing freed twice.
class Holders : public testing::Test {
protected:
    void SetUp() override { m_alive = Node::alive; }
    void TearDown() override { EXPECT_EQ(m_alive, Node::alive) << "nodes leaked or deleted twice"; }
    int m_alive = 0;
};

// The offset of the value of the first count record ("long") in a stream.
std::size_t count_value_offset(const std::string& bytes)
{
    std::size_t at = bytes.find(text("long"));
    return at == std::string::npos ? at : at + text("long").size() + 4;
}

TEST_F(Holders, CountsOfCopiesAndReset)
{
    CountedPtr<Node> a(new Node(1));
    CountedPtr<Node> b = a;
    EXPECT_EQ(2, a.use_count());
    EXPECT_EQ(2, a.refs()->weak_count);
    a.reset();
    EXPECT_EQ(nullptr, a.get());
    EXPECT_EQ(m_alive + 1, Node::alive);
    b.take(b.get(), nullptr);
    EXPECT_EQ(1, b.use_count()) << "taking the object already held changes nothing";
    b.reset();
    EXPECT_EQ(m_alive, Node::alive);
}

TEST_F(Holders, SharedPointersComeBackWithOneOwner)
{
    auto child = std::make_shared<Node>(7);
    auto root = std::make_shared<Node>(1);
    root->left = child;
    root->right = child;
    std::shared_ptr<Node> r1, r2, loaded_root;
    {
        MemStream s;
        s << child << root << child;
        MemStream in(s.str());
        in >> r1 >> loaded_root >> r2;
        EXPECT_TRUE(in.good());
    }
    ASSERT_NE(nullptr, r1);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(r1, loaded_root->left);
    EXPECT_EQ(r1, loaded_root->right);
    EXPECT_EQ(4, r1.use_count()) << "r1, r2 and the two fields, once the stream is gone";
    EXPECT_EQ(7, r1->value);
    EXPECT_NE(child, r1);
}

TEST_F(Holders, EmptySharedPointerIsTwoNullRecords)
{
    MemStream s;
    s << std::shared_ptr<Node>();
    EXPECT_EQ(null_record + null_record, s.str());
    MemStream in(s.str());
    auto p = std::make_shared<Node>();
    in >> p;
    EXPECT_EQ(nullptr, p);
    EXPECT_TRUE(in.good());
}

TEST_F(Holders, CountRecordIsWrittenOncePerBlockAsZero)
{
    CountedPtr<Node> a(new Node(1));
    CountedPtr<Node> b = a;
    CountedPtr<Node> c = a;
    CountedPtr<Node> other(new Node(2));
    MemStream s;
    s << a << other << b;
    EXPECT_EQ(3, a.use_count()) << "the count is restored after writing";
    const std::string bytes = s.str();
    std::size_t value_at = count_value_offset(bytes);
    ASSERT_NE(std::string::npos, value_at);
    EXPECT_EQ(0u, u32_at(bytes, value_at));

    MemStream in(bytes);
    CountedPtr<Node> ra, rother, rb;
    in >> ra >> rother >> rb;
    EXPECT_TRUE(in.good());
    EXPECT_EQ(ra.get(), rb.get());
    EXPECT_EQ(ra.refs(), rb.refs()) << "holders of one block share one block again";
    EXPECT_NE(ra.refs(), rother.refs());
    EXPECT_EQ(2, ra.use_count());
    EXPECT_EQ(1, rother.use_count());
}

TEST_F(Holders, WeakOnlyObjectsLiveAsLongAsTheStream)
{
    auto target = std::make_shared<Node>(5);
    auto holder = std::make_shared<Node>(1);
    holder->back = target;
    MemStream s;
    s << holder;
    std::shared_ptr<Node> loaded;
    {
        MemStream in(s.str());
        in >> loaded;
        EXPECT_NE(nullptr, loaded->back.lock()) << "kept alive by the stream";
        EXPECT_EQ(5, loaded->back.lock()->value);
    }
    EXPECT_TRUE(loaded->back.expired()) << "released with the stream";

    // Taken over by a shared pointer read later in the same stream, it survives.
    s << target;
    std::shared_ptr<Node> strong;
    {
        MemStream in(s.str());
        in >> loaded >> strong;
    }
    EXPECT_EQ(strong, loaded->back.lock());
}

TEST_F(Holders, DamagedCountValueCannotDeleteAnObjectInUse)
{
    CountedPtr<Node> a(new Node(1));
    CountedPtr<Node> b = a;
    MemStream s;
    s << a << b;
    std::string bytes = s.str();
    std::size_t value_at = count_value_offset(bytes);
    ASSERT_NE(std::string::npos, value_at);
    bytes.replace(value_at, 4, i32(-5));

    MemStream in(bytes);
    CountedPtr<Node> ra, rb;
    in >> ra >> rb;
    ASSERT_EQ(ra.get(), rb.get());
    int alive = Node::alive;
    ra.reset();
    EXPECT_EQ(alive, Node::alive) << "the other holder still uses the object";
    EXPECT_EQ(7, (rb->value = 7));
    rb.reset();
    EXPECT_EQ(alive - 1, Node::alive);
}

TEST_F(Holders, CountRecordOfTheWrongSizeIsRefused)
{
    CountedPtr<Node> a(new Node(1));
    MemStream s;
    s << a;
    std::string bytes = s.str();
    std::size_t value_at = count_value_offset(bytes);
    ASSERT_NE(std::string::npos, value_at);
    bytes.replace(value_at - 4, 8, i32(64) + std::string(64, '\x7f'));

    MemStream in(bytes);
    CountedPtr<Node> ra;
    in >> ra;
    EXPECT_TRUE(in.fail());
    ASSERT_NE(nullptr, ra.get()) << "the holder keeps the object with a block of its own";
    EXPECT_EQ(1, ra.use_count());
}

TEST_F(Holders, CountRecordCutShortLeavesTheObjectToItsHolder)
{
    CountedPtr<Node> a(new Node(1));
    MemStream s;
    s << a;
    std::string bytes = s.str();
    std::size_t value_at = count_value_offset(bytes);
    ASSERT_NE(std::string::npos, value_at);
    bytes.resize(value_at + 2); // the stream ends inside the count value

    MemStream in(bytes);
    CountedPtr<Node> ra;
    in >> ra;
    EXPECT_TRUE(in.fail());
    ASSERT_NE(nullptr, ra.get()) << "the object read must not be deleted with the half-read block";
    EXPECT_EQ(1, ra->value);
    EXPECT_EQ(1, ra.use_count());
}

TEST_F(Holders, SharedPointersWithADamagedFirstCountRecordKeepOneOwner)
{
    // Each damage of the count record that follows a new object's record, the shared
    // pointer made for that object, and a second pointer read as a reference to it.
    struct Case {
        const char* what;
        int value_offset;       // where the replacement starts, from the count's value
        std::string replacement;
        bool fails; // the stream fails (a throw leaves its state)
    };
    const Case cases[] = {
        {"a count that is not 0", 0, i32(-5), false},
        {"a size of 64", -4, i32(64) + std::string(64, '\x7f'), true},
        {"a size of 0", -4, i32(0), true},
    };
    for (const Case& c : cases) {
        auto a = std::make_shared<Node>(4);
        MemStream s;
        s << a << a;
        std::string bytes = s.str();
        const std::size_t value_at = count_value_offset(bytes);
        ASSERT_NE(std::string::npos, value_at);
        bytes.replace(value_at + c.value_offset, 4 - c.value_offset, c.replacement);

        std::shared_ptr<Node> ra, rb;
        {
            MemStream in(bytes);
            in >> ra >> rb;
            EXPECT_EQ(c.fails, in.fail()) << c.what;
        }
        ASSERT_NE(nullptr, ra) << c.what;
        EXPECT_EQ(4, ra->value) << c.what;
        if (!c.fails) {
            EXPECT_EQ(ra, rb) << c.what;
            EXPECT_EQ(2, ra.use_count()) << c.what << ": the stream keeps no owner after it goes";
        }
        rb.reset();
        EXPECT_EQ(4, ra->value) << c.what;
    }
}

TEST_F(Holders, SharedPointerWhoseCountRecordIsCutShortKeepsItsObject)
{
    // The stream ends after the count's header, inside its size word, inside its value.
    for (int cut : {-8, -2, 2}) {
        auto a = std::make_shared<Node>(5);
        MemStream s;
        s << a;
        std::string bytes = s.str();
        const std::size_t value_at = count_value_offset(bytes);
        ASSERT_NE(std::string::npos, value_at);
        bytes.resize(value_at + cut);

        std::shared_ptr<Node> ra;
        {
            MemStream in(bytes);
            in >> ra;
            EXPECT_TRUE(in.fail()) << "cut at " << cut;
        }
        ASSERT_NE(nullptr, ra) << "cut at " << cut;
        EXPECT_EQ(5, ra->value) << "cut at " << cut;
    }
}

TEST_F(Holders, DroppingABlockNoHolderTookKeepsTheObject)
{
    // A count record that fails half-way is dropped; the object it was made for belongs
    // to the stream's table and to the holder that takes it next, not to the block.
    auto* node = new Node(3);
    korvo::RefsIoFactory<Node> factory(node);
    void* use_count = factory.create();
    int alive = Node::alive;
    factory.destroy(use_count);
    EXPECT_EQ(alive, Node::alive);
    CountedPtr<Node> owner;
    owner.take(node, nullptr);
    EXPECT_EQ(1, owner.use_count());
}

TEST_F(Holders, CountBlockOfAnotherObjectIsRefused)
{
    CountedPtr<Node> a(new Node(1));
    CountedPtr<Node> b(new Node(2));
    MemStream s;
    korvo::io::write_holder(s, a.get(), a.refs());
    korvo::io::write_holder(s, b.get(), a.refs()); // a damaged pairing

    MemStream in(s.str());
    CountedPtr<Node> ra, rb;
    in >> ra >> rb;
    EXPECT_TRUE(in.fail());
    ASSERT_NE(nullptr, rb.get());
    EXPECT_NE(ra.refs(), rb.refs());
    EXPECT_EQ(1, ra.use_count());
    EXPECT_EQ(1, rb.use_count());
}

// A holder whose object record is skipped (its class has no factory here) comes back
// empty; the count block made for its count record must go with the stream, however
// many later records refer to it. The leak checker of the sanitizer build shows a lost block.
TEST_F(Holders, SkippedObjectLeavesNoCountBlockBehind)
{
    struct Case {
        const char* name;
        void (*write)(MemStream& out, Node* node); // writes the unknown holders around a node
        int unknown_reads;                         // holders to read before the node, then one after
    };
    const Case cases[] = {
        {"one holder",
         [](MemStream& out, Node* node) {
             CountedPtr<Unregistered> u(new Unregistered);
             CountedPtr<Node> n(node);
             out << u << n << u;
         },
         1},
        {"two holders of one block",
         [](MemStream& out, Node* node) {
             CountedPtr<Unregistered> u(new Unregistered);
             CountedPtr<Unregistered> copy = u;
             CountedPtr<Node> n(node);
             out << u << copy << n << copy;
         },
         2},
        {"shared pointers",
         [](MemStream& out, Node* node) {
             auto u = std::make_shared<Unregistered>();
             std::shared_ptr<Node> n(node);
             out << u << u << n << u;
         },
         2},
    };
    for (const Case& c : cases) {
        korvo::test::LogCapture log;
        MemStream s;
        s.write_header();
        c.write(s, new Node(11));
        {
            MemStream in(s.str());
            in.read_header();
            std::vector<CountedPtr<Unregistered>> unknown(c.unknown_reads + 1);
            CountedPtr<Node> node;
            for (int i = 0; i < c.unknown_reads; ++i)
                in >> unknown[i];
            in >> node >> unknown.back();
            EXPECT_FALSE(in.fail()) << c.name;
            EXPECT_TRUE(in.incomplete()) << c.name;
            for (const auto& u : unknown)
                EXPECT_EQ(nullptr, u.get()) << c.name;
            ASSERT_NE(nullptr, node.get()) << c.name << ": the records after the skipped one read on";
            EXPECT_EQ(11, node->value) << c.name;
            EXPECT_EQ(1, node.use_count()) << c.name;
        }
        std::shared_ptr<Unregistered> p;
        MemStream in(s.str());
        in.read_header();
        in >> p;
        EXPECT_EQ(nullptr, p) << c.name << ", read as a shared pointer";
    }
}

// A node whose Object part does not start the object: a table keyed by the one address
// and looked up by the other would miss it.
struct AheadOfTheNode {
    virtual ~AheadOfTheNode() = default;
    double ahead[3] = {};
};
struct OffsetNode : AheadOfTheNode, Node {
    OffsetNode() = default;
    explicit OffsetNode(std::int32_t v) : Node(v) {}
};
korvo::Factory<OffsetNode> offset_node_factory;

// A counted holder let go while the stream is still read frees its object; an object of a
// later record may then be made at that very address, and is a new object all the same.
TEST_F(Holders, AnObjectMadeWhereOneLetGoMidStreamLayIsNew)
{
    MemStream s;
    {
        CountedPtr<Node> a(new Node(1));
        CountedPtr<Node> b(new Node(2));
        s << a << b;
    }
    MemStream in(s.str());
    CountedPtr<Node> first;
    in >> first;
    ASSERT_NE(nullptr, first.get());
    const void* where = first.get();
    first.reset();
    CountedPtr<Node> second;
    in >> second;
    EXPECT_TRUE(in.good());
    ASSERT_NE(nullptr, second.get());
    EXPECT_EQ(2, second->value);
    if (second.get() != where)
        GTEST_SKIP() << "the allocator did not reuse the address";
}

// Shared pointers and counted holders of such a class read back as the one object they
// were: its holders' blocks name the start of the class, not its Object part.
TEST_F(Holders, AClassWhoseObjectPartLiesPastItsStartReadsBackShared)
{
    auto shared = std::make_shared<OffsetNode>(5);
    CountedPtr<OffsetNode> counted(new OffsetNode(6));
    ASSERT_NE(static_cast<const void*>(shared.get()),
              static_cast<const void*>(static_cast<korvo::io::Object*>(shared.get())));
    MemStream s;
    s << shared << counted << shared << counted;
    MemStream in(s.str());
    std::shared_ptr<OffsetNode> shared1, shared2;
    CountedPtr<OffsetNode> counted1, counted2;
    in >> shared1 >> counted1 >> shared2 >> counted2;
    EXPECT_TRUE(in.good());
    ASSERT_NE(nullptr, shared1);
    ASSERT_NE(nullptr, counted1.get());
    EXPECT_EQ(shared1, shared2);
    EXPECT_EQ(counted1.get(), counted2.get());
    EXPECT_EQ(counted1.refs(), counted2.refs());
    EXPECT_EQ(5, shared1->value);
    EXPECT_EQ(6, counted1->value);
}

// A holder of the node with a count block of its own, which never owns the node.
template <class N>
void write_stray_holder(MemStream& out, N* node)
{
    korvo::PtrRefsImpl<N*, korvo::CheckedDeleter<N>> stray(node);
    korvo::io::write_holder(out, node, &stray);
}

// A reference to an object read before, paired with any count record but its first
// holder's, must not give the object a second owner: the stream fails and every holder
// shares the one block. Dropping the holders one by one then frees the object once.
template <class N>
void reference_with_another_count_record_shares_the_first_owner()
{
    struct Case {
        const char* name;
        void (*second)(MemStream& out, N* node); // the damaged second holder
        std::size_t cut = 0;                       // bytes cut off the end
    };
    const Case cases[] = {
        {"null count record",
         [](MemStream& out, N* node) {
             out.write_object(node);
             out.write_pod_object(nullptr, 4, "long");
         }},
        {"new count record", write_stray_holder<N>},
        {"missing count record", [](MemStream& out, N* node) { out.write_object(node); }},
        {"count record cut short", write_stray_holder<N>, 2},
    };
    for (const Case& c : cases) {
        korvo::test::LogCapture log;
        CountedPtr<N> a(new N(4));
        MemStream s;
        s << a;
        c.second(s, a.get());
        std::string bytes = s.str();
        bytes.resize(bytes.size() - c.cut);
        {
            MemStream in(bytes);
            CountedPtr<N> first, second;
            in >> first >> second;
            EXPECT_TRUE(in.fail()) << c.name;
            ASSERT_NE(nullptr, first.get()) << c.name;
            if (second.get()) {
                EXPECT_EQ(first.refs(), second.refs()) << c.name;
                EXPECT_EQ(2, first.use_count()) << c.name;
            }
            int alive = Node::alive;
            second.reset();
            ASSERT_EQ(alive, Node::alive) << c.name << ": the first holder still uses the object";
            EXPECT_EQ(4, first->value) << c.name;
        }
        {
            MemStream in(bytes);
            std::shared_ptr<N> first, second;
            in >> first >> second;
            EXPECT_TRUE(in.fail()) << c.name << ", as shared pointers";
            ASSERT_NE(nullptr, first) << c.name;
            if (second) {
                EXPECT_EQ(first, second) << c.name;
            }
            second.reset();
            EXPECT_EQ(4, first->value) << c.name << ", as shared pointers";
        }
    }
}

TEST_F(Holders, ReferenceWithAnotherCountRecordSharesTheFirstOwner)
{
    {
        SCOPED_TRACE("a node");
        reference_with_another_count_record_shares_the_first_owner<Node>();
    }
    {
        SCOPED_TRACE("a node whose Object part lies past its start");
        reference_with_another_count_record_shares_the_first_owner<OffsetNode>();
    }
}

// The same for references across kinds of holders and to objects already let go.
TEST_F(Holders, ReferenceToAnObjectItsHoldersLetGoOrAnotherKindOwnsReadsAsNone)
{
    korvo::test::LogCapture log;
    CountedPtr<Node> a(new Node(6));
    MemStream s;
    s << a << a;
    {
        MemStream in(s.str());
        CountedPtr<Node> first, second;
        in >> first;
        first.reset(); // the object is gone; the stream still lists its record
        in >> second;
        EXPECT_TRUE(in.fail());
        EXPECT_EQ(nullptr, second.get());
    }
    {
        MemStream in(s.str());
        CountedPtr<Node> first;
        std::shared_ptr<Node> second;
        in >> first >> second;
        EXPECT_TRUE(in.fail());
        EXPECT_EQ(nullptr, second);
        EXPECT_EQ(1, first.use_count());
    }
    auto b = std::make_shared<Node>(8);
    MemStream shared;
    shared << b << b;
    {
        MemStream in(shared.str());
        std::shared_ptr<Node> first;
        CountedPtr<Node> second;
        in >> first >> second;
        EXPECT_TRUE(in.fail());
        EXPECT_EQ(nullptr, second.get());
        EXPECT_EQ(8, first->value);
    }
}

// A shared pointer to an object read before is two references in a row, to the object's
// record and to its count record. Whatever records a damaged stream pairs there, the
// pointer comes back as the object's first owner has it, or as none, and the stream
// fails; only a pair that names one object's two records reads as good.
TEST_F(Holders, ReferencesToSharedObjectsReadBeforeComeBackAsTheirFirstOwnersHaveThem)
{
    korvo::test::LogCapture log;
    auto a = std::make_shared<Node>(1);
    auto b = std::make_shared<Node>(2);
    MemStream s;
    s << a << b << a << b;
    const std::string written = s.str();
    // The last two holders are references only: a's two records, then b's.
    const std::size_t third = written.size() - 48;
    const std::uint32_t a_id = u32_at(written, third + 4);
    const std::uint32_t a_count = u32_at(written, third + 16);
    const std::uint32_t b_id = u32_at(written, third + 28);
    const std::uint32_t b_count = u32_at(written, third + 40);
    ASSERT_EQ(0xFFFFFF01u, u32_at(written, third));
    ASSERT_EQ(0xFFFFFF01u, u32_at(written, third + 12));

    enum class Comes { none, first, second };
    struct Case {
        const char* name;
        std::uint32_t object_id; // the third holder's records
        std::uint32_t count_id;
        bool good;
        Comes comes; // what the third holder reads as
    };
    const Case cases[] = {
        {"as written", a_id, a_count, true, Comes::first},
        {"the other object's two records", b_id, b_count, true, Comes::second},
        {"the other object's count record", a_id, b_count, false, Comes::first},
        {"the object's count record with the other object", b_id, a_count, false, Comes::second},
        {"the object's own record as its count record", a_id, a_id, false, Comes::first},
        {"a count record as the object", a_count, a_count, false, Comes::none},
        {"the unshared id as the count record", a_id, 1, false, Comes::first},
        {"an id no record had as the count record", a_id, b_count + 100, false, Comes::first},
    };
    for (const Case& c : cases) {
        std::string bytes = written;
        std::memcpy(bytes.data() + third + 4, &c.object_id, 4);
        std::memcpy(bytes.data() + third + 16, &c.count_id, 4);
        std::shared_ptr<Node> first, second, got;
        {
            MemStream in(bytes);
            in >> first >> second >> got;
            EXPECT_EQ(c.good, in.good()) << c.name;
            ASSERT_NE(nullptr, first) << c.name;
            ASSERT_NE(nullptr, second) << c.name;
            EXPECT_EQ(c.comes == Comes::first ? first : c.comes == Comes::second ? second : nullptr, got) << c.name;
            if (c.good) {
                std::shared_ptr<Node> fourth;
                in >> fourth;
                EXPECT_TRUE(in.good()) << c.name;
                EXPECT_EQ(second, fourth) << c.name;
            }
        }
        EXPECT_EQ(1, first->value) << c.name;
        EXPECT_EQ(2, second->value) << c.name;
        EXPECT_EQ(c.comes == Comes::first ? 2 : 1, first.use_count()) << c.name;
        EXPECT_EQ(c.comes == Comes::second ? 2 : 1, second.use_count()) << c.name;
    }

    // The pair as written, read as a weak pointer and as a pointer to another class.
    {
        MemStream in(written);
        std::shared_ptr<Node> first, second;
        std::weak_ptr<Node> weak;
        in >> first >> second >> weak;
        EXPECT_TRUE(in.good());
        EXPECT_EQ(first, weak.lock());
    }
    {
        MemStream in(written);
        std::shared_ptr<Node> first, second;
        std::shared_ptr<Point> other;
        in >> first >> second >> other;
        EXPECT_TRUE(in.fail());
        EXPECT_EQ(nullptr, other);
    }
    // A class whose first holder's block names another address than a holder of one of
    // its bases does: the count record is not that holder's, and the stream fails.
    auto offset = std::make_shared<OffsetNode>(3);
    MemStream offset_stream;
    offset_stream << offset << offset;
    {
        MemStream in(offset_stream.str());
        std::shared_ptr<OffsetNode> first;
        std::shared_ptr<Node> base;
        in >> first >> base;
        EXPECT_TRUE(in.fail());
        EXPECT_EQ(static_cast<Node*>(first.get()), base.get());
    }
}

// A child that points back at the parent still being read refers to it before any
// holder took it: that first holder owns it, and the parent's own holder shares it.
TEST_F(Holders, BackPointerToTheObjectBeingReadSharesItsOwner)
{
    auto root = std::make_shared<Node>(1);
    auto child = std::make_shared<Node>(2);
    root->left = child;
    child->back = root;
    MemStream s;
    s << root;
    std::shared_ptr<Node> loaded;
    {
        MemStream in(s.str());
        in >> loaded;
        EXPECT_TRUE(in.good());
    }
    ASSERT_NE(nullptr, loaded);
    ASSERT_NE(nullptr, loaded->left);
    EXPECT_EQ(loaded, loaded->left->back.lock());
    EXPECT_EQ(1, loaded.use_count());
    root->left.reset();
    loaded->left.reset();
}

// A strong pointer inside an object's record to that very object (or to an ancestor still
// being read) would make the object own itself and never go: the stream fails, the
// pointer reads as none and every node goes with its last holder.
TEST_F(Holders, StrongPointerToAnObjectStillBeingReadIsRefused)
{
    struct Case {
        const char* name;
        std::shared_ptr<Node> (*graph)();
        std::shared_ptr<Node> (*refused)(const Node& loaded); // where the cycle would close
    };
    const Case cases[] = {
        {"holds itself",
         [] {
             auto root = std::make_shared<Node>(1);
             root->left = root;
             return root;
         },
         [](const Node& loaded) { return loaded.left; }},
        {"child holds its parent",
         [] {
             auto root = std::make_shared<Node>(1);
             root->left = std::make_shared<Node>(2);
             root->left->right = root;
             return root;
         },
         [](const Node& loaded) { return loaded.left ? loaded.left->right : nullptr; }},
        // The child's weak pointer makes the parent's first owner while the parent is still
        // being read, so the strong pointer after it names two records read before.
        {"holds itself after a weak pointer inside it took it",
         [] {
             auto root = std::make_shared<Node>(1);
             root->left = std::make_shared<Node>(2);
             root->left->back = root;
             root->right = root;
             return root;
         },
         [](const Node& loaded) { return loaded.right; }},
    };
    for (const Case& c : cases) {
        korvo::test::LogCapture log;
        std::string bytes;
        {
            std::shared_ptr<Node> root = c.graph();
            MemStream s;
            s << root;
            bytes = s.str();
            // The written graph is a cycle too; break it so that it goes.
            if (root->left)
                root->left->right.reset();
            root->left.reset();
            root->right.reset();
        }
        ASSERT_EQ(m_alive, Node::alive) << c.name;
        std::shared_ptr<Node> loaded;
        {
            MemStream in(bytes);
            in >> loaded;
            EXPECT_TRUE(in.fail()) << c.name;
        }
        ASSERT_NE(nullptr, loaded) << c.name;
        EXPECT_EQ(nullptr, c.refused(*loaded)) << c.name;
        EXPECT_EQ(1, loaded.use_count()) << c.name;
        loaded.reset();
        EXPECT_EQ(m_alive, Node::alive) << c.name << ": the nodes hold each other";
    }
}

// Objects a holder record made before the record failed belong to no caller: the stream
// keeps them and they go with it, once, whatever the failure.
TEST_F(Holders, ObjectsOfAHolderRecordThatFailsLaterGoWithTheStream)
{
    korvo::test::LogCapture log;
    const std::int32_t newer = 0x5A5A5A5A; // the value of the node whose block is too new
    std::string bytes;
    {
        auto root = std::make_shared<Node>(1);
        root->left = std::make_shared<Node>(2);
        root->left->back = root;
        root->right = std::make_shared<Node>(newer);
        MemStream s;
        s << root;
        bytes = s.str();
    }
    std::string with_newer_block = bytes;
    std::size_t at = with_newer_block.find(i32(newer));
    ASSERT_NE(std::string::npos, at);
    with_newer_block[at - 1] = 2; // a version this program cannot read

    struct Case {
        const char* name;
        std::string bytes;
        void (*read)(MemStream& in);
    };
    const Case cases[] = {
        {"an object of another class", bytes,
         [](MemStream& in) {
             std::shared_ptr<Point> point;
             in >> point;
             EXPECT_TRUE(in.fail());
             EXPECT_EQ(nullptr, point);
         }},
        {"a count record that throws", bytes.substr(0, bytes.size() - 2),
         [](MemStream& in) {
             in.exceptions(korvo::io::Stream::failbit);
             CountedPtr<Node> node;
             EXPECT_ANY_THROW(in >> node);
         }},
        {"a newer block after a back pointer took the object", with_newer_block,
         [](MemStream& in) {
             std::shared_ptr<Node> node;
             EXPECT_ANY_THROW(in >> node);
             EXPECT_EQ(nullptr, node);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            MemStream in(c.bytes);
            c.read(in);
        }
        EXPECT_EQ(m_alive, Node::alive) << c.name << ": nodes leaked or deleted twice";
    }
}

// The records of objects of class N numbered from 0, written by shared pointers.
template <class N>
std::string written_numbered(int count)
{
    std::vector<std::shared_ptr<N>> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(std::make_shared<N>(i));
    MemStream out;
    korvo::io::write_ptr_vector(out, nodes);
    return out.str();
}

// Objects read keep their shared pointers' blocks after the stream is gone, and let them
// go on whichever thread drops the last pointer: enough objects that their blocks span
// several runs of memory, half of them dropped on another thread, each block's last
// pointer a weak one that goes last.
TEST_F(Holders, ObjectsReadOutliveTheStreamAndGoOnAnyThread)
{
    constexpr int count = 2000;
    const std::string bytes = written_numbered<Node>(count);
    std::vector<std::shared_ptr<Node>> read;
    {
        MemStream in(bytes);
        ASSERT_TRUE(korvo::io::read_ptr_vector(in, read));
    }
    ASSERT_EQ(std::size_t(count), read.size());
    std::vector<std::weak_ptr<Node>> watched(read.begin(), read.end());
    std::vector<std::shared_ptr<Node>> elsewhere;
    for (int i = 0; i < count; i += 2)
        elsewhere.push_back(std::move(read[static_cast<std::size_t>(i)]));
    std::thread([dropped = std::move(elsewhere)]() mutable { dropped.clear(); }).join();
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (i % 2 == 0) {
            EXPECT_TRUE(watched[at].expired()) << i;
        } else {
            ASSERT_EQ(1, read[at].use_count()) << i;
            EXPECT_EQ(i, read[at]->value);
        }
    }
    read.clear();
    EXPECT_EQ(m_alive, Node::alive);
    for (const std::weak_ptr<Node>& w : watched)
        EXPECT_TRUE(w.expired());
    watched.clear(); // the last unit of each block
}

// Whether a shared pointer's object lies in the pointer's own block (no deleter of its
// own), as a shared holder makes the objects it reads, or was made apart with new and is
// deleted with plain delete.
bool made_in_its_block(const std::shared_ptr<Node>& p)
{
    return p && std::get_deleter<std::default_delete<Node>>(p) == nullptr;
}

// Every way a node read from a stream can be owned: what the holders read in the stream
// share, who deletes the node and when. The nodes outlive the stream in what the case
// kept, and go once when that goes (the fixture counts them).
TEST_F(Holders, EveryReaderOfANodeOwnsItAsItsFirstHolderMadeIt)
{
    struct Kept {
        std::shared_ptr<Node> a, b;
        std::unique_ptr<Node> raw;
        std::weak_ptr<Node> weak;
    };
    struct Case {
        const char* name;
        void (*write)(MemStream& out, const std::shared_ptr<Node>& node);
        void (*read)(MemStream& in, Kept& kept);
        bool fails; // the stream fails (a throw leaves its state)
        void (*check)(Kept& kept, int alive_before); // once the stream is gone
        void (*damage)(std::string& bytes) = nullptr;
    };
    auto damage_first_count = [](std::string& bytes) {
        const std::size_t at = count_value_offset(bytes);
        ASSERT_NE(std::string::npos, at);
        bytes[at] = 3; // any count but 0
    };
    auto make_block_newer = [](std::string& bytes) {
        const std::size_t at = bytes.find(i32(5));
        ASSERT_NE(std::string::npos, at);
        bytes[at - 1] = 2; // the node's version byte
    };
    const Case cases[] = {
        {"shared, then shared again",
         [](MemStream& out, const std::shared_ptr<Node>& node) { out << node << node; },
         [](MemStream& in, Kept& kept) { in >> kept.a >> kept.b; }, false,
         [](Kept& kept, int) {
             EXPECT_EQ(kept.a, kept.b);
             EXPECT_EQ(2, kept.a.use_count());
             EXPECT_TRUE(made_in_its_block(kept.a));
         }},
        {"weak, then shared",
         [](MemStream& out, const std::shared_ptr<Node>& node) { out << std::weak_ptr<Node>(node) << node; },
         [](MemStream& in, Kept& kept) { in >> kept.weak >> kept.a; }, false,
         [](Kept& kept, int) {
             EXPECT_EQ(kept.a, kept.weak.lock());
             EXPECT_EQ(1, kept.a.use_count());
             EXPECT_TRUE(made_in_its_block(kept.a));
         }},
        {"weak only: the node goes with the stream",
         [](MemStream& out, const std::shared_ptr<Node>& node) { out << std::weak_ptr<Node>(node); },
         [](MemStream& in, Kept& kept) {
             in >> kept.weak;
             EXPECT_FALSE(kept.weak.expired()) << "alive while the stream is";
         },
         false, [](Kept& kept, int) { EXPECT_TRUE(kept.weak.expired()); }},
        {"raw, deleted by its reader",
         [](MemStream& out, const std::shared_ptr<Node>& node) { out.write_object(node.get()); },
         [](MemStream& in, Kept& kept) {
             bool created = false;
             kept.raw.reset(dynamic_cast<Node*>(in.read_object(nullptr, created)));
             EXPECT_TRUE(created);
         },
         false, [](Kept& kept, int) { EXPECT_EQ(5, kept.raw->value); }},
        // The shared pointer takes the node the record table names, made apart with new:
        // its deleter is plain delete, and the raw reader lets it go.
        {"raw, then shared",
         [](MemStream& out, const std::shared_ptr<Node>& node) {
             out.write_object(node.get());
             out << node;
         },
         [](MemStream& in, Kept& kept) {
             Node* raw = dynamic_cast<Node*>(in.read_object());
             in >> kept.a;
             EXPECT_EQ(raw, kept.a.get());
         },
         false,
         [](Kept& kept, int) {
             EXPECT_EQ(1, kept.a.use_count());
             EXPECT_FALSE(made_in_its_block(kept.a));
         }},
        {"shared, then raw: the raw reader owns nothing",
         [](MemStream& out, const std::shared_ptr<Node>& node) {
             out << node;
             out.write_object(node.get());
         },
         [](MemStream& in, Kept& kept) {
             in >> kept.a;
             bool created = true;
             EXPECT_EQ(kept.a.get(), in.read_object(nullptr, created));
             EXPECT_FALSE(created);
         },
         false,
         [](Kept& kept, int) {
             EXPECT_EQ(1, kept.a.use_count());
             EXPECT_TRUE(made_in_its_block(kept.a));
         }},
        {"a child's weak pointer back to the node still being read",
         [](MemStream& out, const std::shared_ptr<Node>& node) {
             node->left = std::make_shared<Node>(6);
             node->left->back = node;
             out << node;
             node->left.reset();
         },
         [](MemStream& in, Kept& kept) { in >> kept.a; }, false,
         [](Kept& kept, int) {
             ASSERT_NE(nullptr, kept.a->left);
             EXPECT_EQ(kept.a, kept.a->left->back.lock());
             EXPECT_EQ(1, kept.a.use_count());
             EXPECT_TRUE(made_in_its_block(kept.a));
             EXPECT_TRUE(made_in_its_block(kept.a->left));
         }},
        {"a node record read as another class goes with the stream",
         [](MemStream& out, const std::shared_ptr<Node>& node) { out << node; },
         [](MemStream& in, Kept&) {
             std::shared_ptr<Point> point;
             in >> point;
             EXPECT_EQ(nullptr, point);
         },
         true, [](Kept&, int alive_before) { EXPECT_EQ(alive_before, Node::alive); }},
        {"a damaged first count record: both pointers share one owner",
         [](MemStream& out, const std::shared_ptr<Node>& node) { out << node << node; },
         [](MemStream& in, Kept& kept) { in >> kept.a >> kept.b; }, false,
         [](Kept& kept, int) {
             EXPECT_EQ(kept.a, kept.b);
             EXPECT_EQ(2, kept.a.use_count());
         },
         damage_first_count},
        // No holder took the node yet: it goes at once, as the read fails, not with the stream.
        {"a newer block than this program reads",
         [](MemStream& out, const std::shared_ptr<Node>& node) { out << node; },
         [](MemStream& in, Kept& kept) {
             const int alive = Node::alive;
             EXPECT_ANY_THROW(in >> kept.a);
             EXPECT_EQ(nullptr, kept.a);
             EXPECT_EQ(alive, Node::alive);
         },
         false, [](Kept&, int alive_before) { EXPECT_EQ(alive_before, Node::alive); }, make_block_newer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korvo::test::LogCapture log;
        std::string bytes;
        {
            auto node = std::make_shared<Node>(5);
            MemStream out;
            c.write(out, node);
            bytes = out.str();
        }
        if (c.damage)
            c.damage(bytes);
        const int alive_before = Node::alive;
        Kept kept;
        {
            MemStream in(bytes);
            c.read(in, kept);
            EXPECT_EQ(c.fails, in.fail());
        }
        c.check(kept, alive_before);
    }
}

// A class that keeps memory of its own is made there by a shared holder too, apart from
// its shared pointer's block, and goes back there.
struct OwnMemoryNode : korvo::io::Object {
    static inline int made = 0;
    static inline int given_back = 0;
    std::int32_t value = 0;
    static void* operator new(std::size_t bytes)
    {
        ++made;
        return ::operator new(bytes);
    }
    static void operator delete(void* object) noexcept
    {
        ++given_back;
        ::operator delete(object);
    }
    static void* operator new(std::size_t, void* at) noexcept { return at; } // a factory's copy
    static void operator delete(void*, void*) noexcept {}
    void save(korvo::io::OStream& out) const override { out << value; }
    void load(korvo::io::IStream& in) override { in >> value; }
};
korvo::Factory<OwnMemoryNode> own_memory_node_factory;

TEST(SharedObjects, AClassWithMemoryOfItsOwnIsMadeInIt)
{
    auto node = std::make_shared<OwnMemoryNode>();
    node->value = 9;
    MemStream out;
    out << node << node;
    const int made = OwnMemoryNode::made;
    const int given_back = OwnMemoryNode::given_back;
    std::shared_ptr<OwnMemoryNode> a, b;
    {
        MemStream in(out.str());
        in >> a >> b;
        EXPECT_TRUE(in.good());
    }
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(9, a->value);
    EXPECT_EQ(made + 1, OwnMemoryNode::made);
    EXPECT_NE(nullptr, std::get_deleter<std::default_delete<OwnMemoryNode>>(a));
    a.reset();
    b.reset();
    EXPECT_EQ(given_back + 1, OwnMemoryNode::given_back);
}

// A class of a given size and alignment that counts its live objects.
template <std::size_t PayloadBytes, std::size_t Alignment>
struct SizedNode : korvo::io::Object {
    static inline int alive = 0;
    alignas(Alignment) std::int32_t value = 0;
    unsigned char payload[PayloadBytes] = {};
    SizedNode() { ++alive; }
    explicit SizedNode(std::int32_t v) : value(v) { ++alive; }
    ~SizedNode() override { --alive; }
    void save(korvo::io::OStream& out) const override { out << value; }
    void load(korvo::io::IStream& in) override { in >> value; }
};
using SmallNode = SizedNode<8, 8>;
using LargestPooledNode = SizedNode<220, 4>; // its shared pointer's block is 256 bytes
using LargeNode = SizedNode<1000, 8>;
using OverAlignedNode = SizedNode<8, 64>;
korvo::Factory<SmallNode> small_node_factory;
korvo::Factory<LargestPooledNode> largest_pooled_node_factory;
korvo::Factory<LargeNode> large_node_factory;
korvo::Factory<OverAlignedNode> over_aligned_node_factory;

// Enough objects of one class read by shared pointers that their blocks span several runs
// of memory: each lies at its class's alignment, owns all of its bytes, and goes once,
// whichever thread drops it.
template <class N>
void objects_of_one_class_keep_their_room_and_go()
{
    constexpr int count = 600;
    const int alive_before = N::alive;
    const std::string bytes = written_numbered<N>(count);
    std::vector<std::shared_ptr<N>> read;
    {
        MemStream in(bytes);
        ASSERT_TRUE(korvo::io::read_ptr_vector(in, read));
    }
    ASSERT_EQ(std::size_t(count), read.size());
    for (int i = 0; i < count; ++i) {
        N& node = *read[static_cast<std::size_t>(i)];
        EXPECT_EQ(i, node.value);
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(&node) % alignof(N)) << i;
        std::memset(node.payload, i & 0xFF, sizeof node.payload);
    }
    for (int i = 0; i < count; ++i) {
        const N& node = *read[static_cast<std::size_t>(i)];
        EXPECT_EQ(i, node.value) << "overwritten by a neighbour";
        for (unsigned char b : node.payload)
            ASSERT_EQ(static_cast<unsigned char>(i & 0xFF), b) << i << ": overwritten by a neighbour";
    }
    std::vector<std::shared_ptr<N>> elsewhere;
    for (int i = 0; i < count; i += 2)
        elsewhere.push_back(std::move(read[static_cast<std::size_t>(i)]));
    std::thread([dropped = std::move(elsewhere)]() mutable { dropped.clear(); }).join();
    EXPECT_EQ(alive_before + count / 2, N::alive);
    read.clear();
    EXPECT_EQ(alive_before, N::alive);

    // Read twice more while every third object of the first of those lives on: the room
    // the others left comes back to the second read on this thread, and none of its
    // blocks lies over a live one.
    std::vector<std::shared_ptr<N>> first, second, kept;
    {
        MemStream in(bytes);
        ASSERT_TRUE(korvo::io::read_ptr_vector(in, first));
    }
    for (std::size_t i = 0; i < first.size(); i += 3)
        kept.push_back(first[i]);
    first.clear();
    {
        MemStream in(bytes);
        ASSERT_TRUE(korvo::io::read_ptr_vector(in, second));
    }
    ASSERT_EQ(std::size_t(count), second.size());
    for (const std::shared_ptr<N>& node : kept)
        std::memset(node->payload, 0xA5, sizeof node->payload);
    for (int i = 0; i < count; ++i)
        std::memset(second[static_cast<std::size_t>(i)]->payload, i & 0xFF, sizeof second[0]->payload);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        EXPECT_EQ(static_cast<std::int32_t>(3 * k), kept[k]->value) << "overwritten by a later read";
        for (unsigned char b : kept[k]->payload)
            ASSERT_EQ(0xA5, b) << 3 * k << ": overwritten by a later read";
    }
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(i, second[static_cast<std::size_t>(i)]->value);
        for (unsigned char b : second[static_cast<std::size_t>(i)]->payload)
            ASSERT_EQ(static_cast<unsigned char>(i & 0xFF), b) << i << ": overwritten by a neighbour";
    }
    kept.clear();
    second.clear();
    EXPECT_EQ(alive_before, N::alive);
}

TEST(SharedObjects, ObjectsOfEverySizeAndAlignmentKeepTheirRoomAndGo)
{
    struct Case {
        const char* name;
        void (*run)();
    };
    const Case cases[] = {
        {"small", objects_of_one_class_keep_their_room_and_go<SmallNode>},
        {"the largest block the stream cuts", objects_of_one_class_keep_their_room_and_go<LargestPooledNode>},
        {"larger than the stream cuts", objects_of_one_class_keep_their_room_and_go<LargeNode>},
        {"over-aligned", objects_of_one_class_keep_their_room_and_go<OverAlignedNode>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// A chain of records nested deeper than the reader takes (a damaged or made-up file; the
// reader recurses per record) fails the stream instead of running the stack out; a chain
// within the limit reads whole. The writer's side is built and torn down without recursion.
TEST_F(Holders, RecordsNestedTooDeeplyFailTheStream)
{
    korvo::test::LogCapture log;
    auto unlink = [](std::shared_ptr<Node> node) {
        while (node)
            node = std::move(node->left);
    };
    const std::size_t limit = korvo::io::IStream::max_object_nesting;
    for (std::size_t depth : {limit, limit + 1, 2 * limit}) {
        std::string bytes;
        {
            auto root = std::make_shared<Node>(0);
            Node* at = root.get();
            for (std::size_t i = 1; i < depth; ++i) {
                at->left = std::make_shared<Node>(static_cast<std::int32_t>(i));
                at = at->left.get();
            }
            MemStream s;
            s << root;
            bytes = s.str();
            unlink(std::move(root));
        }
        std::shared_ptr<Node> loaded;
        {
            MemStream in(bytes);
            in >> loaded;
            EXPECT_EQ(depth > limit, in.fail()) << depth;
        }
        std::size_t length = 0;
        for (const Node* at = loaded.get(); at; at = at->left.get())
            ++length;
        EXPECT_EQ(depth > limit ? limit : depth, length) << depth;
        unlink(std::move(loaded));
    }
}

// A count block that only counts: the table's units on it are all that moves them.
struct CountingBlock : korvo::PtrRefs {
    CountingBlock() { weak_count = 1; } // the test's own unit
    void dispose() override {}
    void destroy_block() override { ++destroyed; }
    const void* pointee() const override { return this; }
    int destroyed = 0;
};

TEST(StreamTable, AnEntrysCountBlockAndOwnerStayApartWhicheverChangesFirst)
{
    // Steps on one object's entry: 'a'/'b' make that block the owner, 'A'/'B' make it
    // the count block (with a shared pointer), '-' leaves no count block.
    struct Case {
        const char* steps;
        char holder; // the count block found after them: 'a', 'b' or 0
        char owner;
    };
    const Case cases[] = {
        {"aAb", 'a', 'b'}, {"Ab", 'a', 'b'}, {"bA", 'a', 'b'}, {"aA-", 0, 'a'},
        {"aBb", 'b', 'b'}, {"aAa", 'a', 'a'}, {"AB", 'b', 0},  {"aAbB-a", 0, 'a'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        CountingBlock a, b;
        const auto block = [&](char name) -> korvo::PtrRefs* { return name == 'a' ? &a : name == 'b' ? &b : nullptr; };
        Node object;
        std::shared_ptr<korvo::io::Object> shared(&object, [](korvo::io::Object*) {});
        int uses[2] = {0, 0};
        {
            korvo::io::stream::BoostRegistry table;
            for (const char* step = c.steps; *step; ++step) {
                if (*step == 'a' || *step == 'b') {
                    table.set_owner(&object, block(*step), korvo::io::stream::HolderKind::shared);
                } else {
                    korvo::PtrRefs* refs = block(static_cast<char>(*step | 0x20));
                    table.insert(&object, refs ? shared : nullptr, refs);
                    if (refs)
                        ++uses[refs == &b];
                }
            }
            EXPECT_EQ(table.find_holder(&object), block(c.holder));
            EXPECT_EQ(table.owner_of(&object).block, block(c.owner));
            EXPECT_EQ(table.contains(&object), c.holder != 0);
        }
        // Each unit of the weak count the table took came back once; the use count keeps
        // the entry's unit, so no object goes through these blocks.
        for (CountingBlock* one : {&a, &b}) {
            EXPECT_EQ(one->weak_count, 1) << (one == &a ? "a" : "b");
            EXPECT_EQ(one->destroyed, 0) << (one == &a ? "a" : "b");
        }
        EXPECT_EQ(a.use_count, uses[0]);
        EXPECT_EQ(b.use_count, uses[1]);
    }
}

} // namespace

namespace {
// Classes whose Object part lies at different places in the whole object, and a class
// that holds two of them, so that casts from objects of one class can be told apart
// from casts from another.
struct Plain : korvo::io::Object {
    int value = 1;
    void save(korvo::io::OStream&) const override {}
    void load(korvo::io::IStream&) override {}
};
struct Padding {
    virtual ~Padding() = default;
    char bytes[24] = {};
};
struct PlainAfterPadding : Padding, Plain {};
struct PlainSecond : Plain {
    int more = 2;
};
struct Shared : virtual korvo::io::Object {
    void save(korvo::io::OStream&) const override {}
    void load(korvo::io::IStream&) override {}
};
struct SharedBelow : Padding, Shared {};
struct NotPlain : korvo::io::Object {
    void save(korvo::io::OStream&) const override {}
    void load(korvo::io::IStream&) override {}
};
// Two Object parts in one object, each inside a Plain of its own.
struct TwoPlains : PlainSecond, PlainAfterPadding {};
} // namespace

// The cast a holder reads an object through answers what dynamic_cast answers, for
// objects of many classes in turn (the answer for one class must not carry to the next).
TEST(ObjectCast, AnswersAsDynamicCastForEveryClassInAnyOrder)
{
    Plain plain;
    PlainAfterPadding after_padding;
    PlainSecond second;
    SharedBelow shared_below;
    NotPlain not_plain;
    TwoPlains two;
    korvo::io::Object* const first_of_two = static_cast<PlainSecond*>(&two);
    korvo::io::Object* const second_of_two = static_cast<PlainAfterPadding*>(&two);
    korvo::io::Object* const objects[] = {
        &after_padding, &second,       &after_padding, &plain,         &not_plain,   &after_padding,
        &shared_below,  &after_padding, &shared_below, first_of_two,   second_of_two, first_of_two,
        &not_plain,     &second,       second_of_two,  &plain,
    };
    for (korvo::io::Object* object : objects) {
        SCOPED_TRACE(typeid(*object).name());
        EXPECT_EQ(dynamic_cast<Plain*>(object), korvo::io::detail::object_cast<Plain>(object));
        EXPECT_EQ(dynamic_cast<Shared*>(object), korvo::io::detail::object_cast<Shared>(object));
        EXPECT_EQ(dynamic_cast<Padding*>(object), korvo::io::detail::object_cast<Padding>(object));
    }
    EXPECT_EQ(nullptr, korvo::io::detail::object_cast<Plain>(nullptr));
}
