/*
 * Gives the logical screen size as floats from two integer configuration values, built with 1024
 * and 768.
 */
#include "game/logic/level/plane.h"
#include "data_access/config.h"

namespace korvo::game::logic {

namespace {
engine::ConfigValueReadOnly<int>& screen_lx()
{
    // A function-local static is built on the first call, so another static initialiser may ask
    // for the size early.
    static engine::ConfigValueReadOnly<int> value("screen/@lx", 1024);
    return value;
}
engine::ConfigValueReadOnly<int>& screen_ly()
{
    static engine::ConfigValueReadOnly<int> value("screen/@ly", 768);
    return value;
}
// Registered before the program starts, like every configuration value.
[[maybe_unused]] const bool registered = (screen_lx(), screen_ly(), true);
} // namespace

float logical_screen_width() { return static_cast<float>(screen_lx().get()); }
float logical_screen_height() { return static_cast<float>(screen_ly().get()); }

} // namespace korvo::game::logic
