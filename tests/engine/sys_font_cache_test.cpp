/*
 * Checks that the shared font cache returns one font object per face and size, and that clearing
 * it makes new fonts without ending those still held.
 */
#include "engine/sys_font_cache.h"

#include <gtest/gtest.h>

namespace {

using korvo::engine::SysFontCache;

TEST(SysFontCacheTest, OneFontPerFaceAndSizeUntilCleared)
{
    SysFontCache& cache = SysFontCache::instance();
    EXPECT_EQ(&cache, &SysFontCache::instance());
    // The cache is one object for the whole process, so fonts left by other tests are dropped
    // first.
    cache.clear();
    const auto label = cache.font("Courier New", 8);
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(label, cache.font("Courier New", 8));
    const auto larger = cache.font("Courier New", 9);
    EXPECT_NE(label, larger);
    EXPECT_NE(label, cache.font("Arial", 8));
    EXPECT_EQ(8, label->point_size());
    EXPECT_EQ(fw::ANSI_CHARSET, label->charset());
    EXPECT_FALSE(label->bold() || label->italic() || label->underline());

    cache.clear();
    const auto again = cache.font("Courier New", 8);
    // The first font is still held here, so the new one cannot have its address and comparing
    // pointers is conclusive.
    EXPECT_NE(label, again) << "a new font after clear";
    EXPECT_TRUE(label->is_valid()) << "a font held by a user outlives the clear";
    cache.clear();
}

} // namespace
