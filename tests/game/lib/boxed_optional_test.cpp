// The heap-kept optional of the catalogue's records: copies hold values of their own,
// assignment keeps a held value where it lies, and an empty box reads as empty.
#include "game/lib/boxed_optional.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace {

using Box = korvo::game::lib::BoxedOptional<std::string>;

TEST(BoxedOptional, CopiesHoldTheirOwnValue)
{
    Box original;
    original.emplace("rain");
    Box copy = original;
    copy->append(" and snow");
    EXPECT_EQ("rain", *original) << "a copy must not share the value it was made from";
    EXPECT_EQ("rain and snow", *copy);

    // The address is taken while the copy holds a value; the two assignments that follow must
    // leave it unchanged. It must not be used once the box is emptied further down.
    const std::string* held = &*copy;
    copy = original;
    EXPECT_EQ(held, &*copy) << "a held value is assigned in place: a reader's view into it stays valid";
    EXPECT_EQ("rain", *copy);

    copy = std::string("snow");
    EXPECT_EQ(held, &*copy) << "a value is assigned in place too";
    EXPECT_EQ("snow", *copy);

    copy = Box();
    EXPECT_FALSE(copy.has_value()) << "assigning an empty box empties";
    EXPECT_TRUE(original.has_value());
}

TEST(BoxedOptional, EmptyAndMovedFromBoxesReadAsEmpty)
{
    Box box;
    EXPECT_FALSE(box);
    EXPECT_EQ("none", box.value_or("none"));
    // Only value() throws on an empty box; value_or just above hands back its argument instead.
    EXPECT_THROW(box.value(), std::bad_optional_access);

    box.emplace("drop.png");
    // Moving empties the source, unlike std::optional, which still reports a value after being
    // moved from. Code that tests a moved-from box may therefore rely on has_value().
    Box moved = std::move(box);
    EXPECT_FALSE(box.has_value());
    EXPECT_EQ("drop.png", moved.value());
    EXPECT_EQ("drop.png", moved.value_or("none"));

    moved.emplace("landing.png");
    EXPECT_EQ("landing.png", *moved) << "emplace replaces the value held";
    moved.reset();
    EXPECT_FALSE(moved);
}

} // namespace
