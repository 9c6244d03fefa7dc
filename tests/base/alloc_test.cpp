#include "k/alloc.h"
#include "k/exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what reaches it; can be told to fail.
class Recording : public korvo::Allocator {
public:
    std::vector<std::size_t> sizes;
    int frees = 0;
    bool fail = false;

protected:
    void* do_allocate(std::size_t size) override
    {
        sizes.push_back(size);
        return fail ? nullptr : Allocator::do_allocate(size);
    }
    void do_free(void* memory) override
    {
        ++frees;
        Allocator::do_free(memory);
    }
};

TEST(Allocator, NestedAllocatorsBecomeCurrentAndRestoreTheirNext)
{
    korvo::Allocator& outer_default = korvo::Allocator::current();
    {
        Recording first;
        EXPECT_EQ(&first, &korvo::Allocator::current());
        EXPECT_EQ(&outer_default, first.next());
        {
            Recording second;
            EXPECT_EQ(&first, second.next());
            void* p = korvo::Allocator::allocate(24);
            korvo::Allocator::free(p);
            EXPECT_EQ(std::vector<std::size_t>{24}, second.sizes);
            EXPECT_EQ(1, second.frees);
            EXPECT_TRUE(first.sizes.empty()) << "only the current allocator is asked";
        }
        EXPECT_EQ(&first, &korvo::Allocator::current());
    }
    EXPECT_EQ(&outer_default, &korvo::Allocator::current());
}

TEST(Allocator, DestroyingOutOfOrderLeavesNoDanglingNext)
{
    korvo::Allocator& base = korvo::Allocator::current();
    auto* first = new Recording;
    Recording second;
    delete first; // not the current one
    EXPECT_EQ(&base, second.next());
    EXPECT_EQ(&second, &korvo::Allocator::current());
}

TEST(Allocator, FailureThrowsAndFreeIgnoresNull)
{
    Recording failing;
    failing.fail = true;
    try {
        korvo::Allocator::allocate(16);
        FAIL() << "an allocation that fails must throw";
    } catch (const korvo::Exception& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("Allocator: Memory allocation failed."))
            << e.what();
    }
    korvo::Allocator::free(nullptr);
    EXPECT_EQ(0, failing.frees);

    failing.fail = false;
    void* zero = korvo::Allocator::allocate(0);
    EXPECT_NE(nullptr, zero) << "a zero-size request is not a failure";
    korvo::Allocator::free(zero);
}

} // namespace
