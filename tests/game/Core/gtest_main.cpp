// The test program's entry. Weak, so that a folder which brings its own main (or a
// build that links gtest_main) keeps it without a clash.
#include <gtest/gtest.h>

__attribute__((weak)) int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
