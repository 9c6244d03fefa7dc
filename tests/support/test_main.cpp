// The entry point of every test program that does not bring its own.
// It lives in its own object file of the support library, so a test folder
// that defines main() itself keeps that one.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Tests run headless and never wait for a person: SDL's offscreen video
    // (Mesa, no X server) and dummy audio, and message boxes answered at once.
    // A caller's own choice in the environment wins.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("KORVO_MESSAGEBOX", "auto", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
