#pragma once
// The title of an object kind as the player reads it: the application skin's text
// "menu/objs/" + the kind's title key. The task list writes it in its cells, the logic's
// title tooltips show it.
#include <string>

namespace korvo::game::scene {

std::wstring obj_title_text(const std::string& obj_key);
bool obj_title_exists(const std::string& obj_key);

} // namespace korvo::game::scene
