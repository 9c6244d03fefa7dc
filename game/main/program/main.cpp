// The game's program; everything it does is game_main's (game/main/game_main.h).
#include "game/main/game_main.h"

int main(int argc, char** argv) { return korvo::game::game_main(argc, argv); }
