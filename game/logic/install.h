#pragma once
// What the upper folders of the level logic register with the lower ones: the level
// generator of every play mode and the states of the search modes. A program calls it
// once at start-up, before it reads a level description or makes a Game; later calls
// do nothing.

namespace korvo::game::logic {

void install_level_logic();

} // namespace korvo::game::logic
