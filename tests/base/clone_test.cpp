// Cloning object graphs through their factories.
#include "k/clone.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "stream_fixtures.h"

namespace {

using namespace korvo::test_io;

// Guards each test against leaks and double deletes by comparing the live node count before and
// after it. TearDown runs once the test body's locals are gone, so pointers held there no longer
// count. A clone context left current would also fail here.
class Cloning : public testing::Test {
protected:
    void SetUp() override { m_alive = Node::alive; }
    void TearDown() override
    {
        EXPECT_EQ(m_alive, Node::alive) << "nodes leaked or deleted twice";
        EXPECT_EQ(nullptr, korvo::CloneContext::current()) << "a context stayed current";
    }
    int m_alive = 0;
};

TEST_F(Cloning, SharedPartsAreClonedOnce)
{
    auto shared = std::make_shared<Node>(3);
    auto root = std::make_shared<Node>(1);
    root->left = std::make_shared<Node>(2);
    root->right = std::make_shared<Node>(4);
    root->left->left = shared;
    root->right->left = shared;

    std::shared_ptr<Node> copy = korvo::clone_shared(root);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(root, copy);
    EXPECT_EQ(copy->left->left, copy->right->left) << "one clone of the shared node";
    EXPECT_NE(shared, copy->left->left);
    EXPECT_EQ(3, copy->left->left->value);
    // A third owner here would mean that something besides the two fields still holds the clone
    // after the call returned.
    EXPECT_EQ(2, copy->left->left.use_count()) << "both fields and nothing else own it";
    EXPECT_EQ(1, copy.use_count());
}

TEST_F(Cloning, AReferenceBackToTheRootResolvesToTheRootsClone)
{
    auto root = std::make_shared<Node>(1);
    root->left = std::make_shared<Node>(2);
    root->left->back = root;

    std::shared_ptr<Node> copy = korvo::clone_shared(root);
    ASSERT_NE(nullptr, copy->left);
    EXPECT_EQ(copy, copy->left->back.lock());
    EXPECT_EQ(1, copy.use_count()) << "the back reference made no second owner";
    root->left->back.reset();
}

TEST_F(Cloning, UnknownTypeThrowsAndRestoresTheContext)
{
    Unregistered u;
    EXPECT_THROW(korvo::clone_object(&u), korvo::FactoryExc);

    // The failing call now runs inside a context that is already current. When the exception
    // leaves it, `outer` has to be current again, not null and not the context of the failed call.
    korvo::CloneContext outer;
    try {
        korvo::clone_object(&u);
        ADD_FAILURE() << "must throw";
    } catch (const korvo::FactoryExc& e) {
        EXPECT_EQ("class korvo::test_io::Unregistered", e.factory_name());
    }
    EXPECT_EQ(&outer, korvo::CloneContext::current());
}

TEST_F(Cloning, PlainCloneAndHoldersOfOneSource)
{
    Point p(5, 6);
    std::unique_ptr<korvo::io::Object> copy(korvo::clone_object(&p));
    ASSERT_NE(nullptr, dynamic_cast<Point*>(copy.get()));
    EXPECT_EQ(6, dynamic_cast<Point&>(*copy).y);

    korvo::CountedPtr<Node> source(new Node(9));
    korvo::CountedPtr<Node> c1, c2;
    {
        // One context around both calls is what lets the second find the clone made by the first.
        // It ends before the checks, so the count of 2 stands for c1 and c2 alone.
        korvo::CloneContext context;
        c1 = korvo::clone_holder(source);
        c2 = korvo::clone_holder(source);
    }
    EXPECT_EQ(c1.get(), c2.get());
    EXPECT_EQ(c1.refs(), c2.refs());
    EXPECT_EQ(2, c1.use_count());
    EXPECT_NE(source.get(), c1.get());
}

TEST_F(Cloning, CountBlockFactoryCannotCopy)
{
    Node n;
    korvo::RefsIoFactory<Node> factory(&n);
    try {
        // Both pointers are null, so the factory has to refuse before it touches either of them.
        factory.uninitialized_copy(nullptr, nullptr);
        ADD_FAILURE() << "must throw";
    } catch (const korvo::FactoryExc& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("does not support this method"));
    }
}

} // namespace
