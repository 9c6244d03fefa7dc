#pragma once
// What the upper folders of the level logic register with the lower ones: the level
// generator of every play mode and the states of the search modes. A program calls it
// once at start-up, before it reads a level description or makes a Game; a later call
// sets the same again.
//
// The registrations as they stand can be taken and put back, so that a test that
// installs the logic for a while leaves the process as it found it:
//
//   const LevelLogicRegistrations before = level_logic_registrations();
//   install_level_logic();
//   ...
//   restore_level_logic_registrations(before);
#include "game/logic/level/necessary_objects.h"
#include "game/logic/level/play_params.h"

#include <map>

namespace korvo::game::logic {

void install_level_logic();

// The generator hooks and makers in force. The search modes' stream factories stay once
// made: they only let saved games name those modes.
struct LevelLogicRegistrations {
    GeneratorHooks hooks;
    std::map<PlayMode, GeneratorMaker> makers;
};
LevelLogicRegistrations level_logic_registrations();
void restore_level_logic_registrations(LevelLogicRegistrations registrations);

} // namespace korvo::game::logic
