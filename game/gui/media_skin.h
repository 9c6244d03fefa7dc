#pragma once
// Where the game's screens find their media, and how a failed animation load ends.
#include <exception>
#include <string>

#include "k/log.h"

namespace korvo::engine {
class Skin;
}

namespace korvo::game::gui {

// The application skin, else the common one (null before either is loaded).
const engine::Skin* media_skin();

// Runs an animation load and answers its result; a load that the resource cache ends with
// a throw of any kind (it also raises plain texts) is logged and answers null.
template <class Load>
auto load_animation_logged(const std::string& path, Load&& load) -> decltype(load())
{
    try {
        return load();
    } catch (const std::exception& e) {
        soft_check_failed("cannot load the animation '", path, "': ", e.what());
    } catch (...) {
        soft_check_failed("cannot load the animation '", path, "'");
    }
    return nullptr;
}

} // namespace korvo::game::gui
