// The entry point of every test program that does not bring its own.
// It lives in its own object file of the support library, so a test folder
// that defines main() itself keeps that one.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Message boxes must never wait for a person during tests.
    setenv("KORVO_MESSAGEBOX", "auto", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
