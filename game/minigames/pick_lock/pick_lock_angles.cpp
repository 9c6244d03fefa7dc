/*
 * Angle arithmetic on a circle: arguments are first brought into one turn through wrap_angle, then
 * compared there, with allowance for the seam at 0.
 */
#include "game/minigames/pick_lock/pick_lock_angles.h"

#include <algorithm>
#include <cmath>

namespace korvo::pick_lock {

double wrap_angle(double a)
{
    // A value that is no number, or too large for a turn to change it, would never
    // come into range.
    if (!std::isfinite(a))
        return 0;
    if (a < 0 || a >= full_turn)
        a = std::fmod(a, full_turn);
    // fmod keeps the sign, so -1 is still -1 here and becomes about 5.283.
    while (a < 0)
        a += full_turn;
    // Adding a turn to a tiny negative can round to exactly full_turn, which must become 0.
    while (a >= full_turn)
        a -= full_turn;
    return a;
}

bool angle_in_interval(double min, double max, double a)
{
    min = wrap_angle(min);
    max = wrap_angle(max);
    a = wrap_angle(a);
    return min <= max ? min <= a && a <= max : a >= min || a <= max;
}

double angle_distance(double a, double b)
{
    a = wrap_angle(a);
    b = wrap_angle(b);
    return std::min({std::fabs(a - b), a + full_turn - b, b + full_turn - a});
}

double angle_difference(double a, double b)
{
    a = wrap_angle(a);
    b = wrap_angle(b);
    if (std::fabs(a - b) <= half_turn)
        return b - a;
    // From 6.2 to 0.1 the turn is about 0.183, not -6.1.
    return a < b ? b - a - full_turn : b - a + full_turn;
}

double clamp_angle(double min, double max, double a)
{
    if (angle_in_interval(min, max, a))
        return a;
    return angle_distance(a, min) < angle_distance(a, max) ? wrap_angle(min) : wrap_angle(max);
}

} // namespace korvo::pick_lock
