// The program entry. Until the game's screens exist it starts the newest
// runnable part of the engine and reports what it did.
#include <cstdio>

int main(int argc, char** argv)
{
    std::printf("korvo: the engine is being built; nothing to play yet\n");
    return 0;
}
