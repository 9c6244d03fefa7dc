#pragma once
// Angles of the pick-lock key: radians from the screen's +x axis toward +y, kept in
// [0, 2 pi) with 2 pi taken as the float 6.2831855.
namespace korvo::pick_lock {

inline constexpr double full_turn = double(6.2831855f);
inline constexpr double half_turn = full_turn / 2;

// The same direction in [0, 2 pi).
double wrap_angle(double a);
// Whether a lies in the interval from min to max; with max below min the interval
// passes through 0.
bool angle_in_interval(double min, double max, double a);
// The shorter way round between two angles, never above pi.
double angle_distance(double a, double b);
// The signed turn from a to b along the shorter arc.
double angle_difference(double a, double b);
// a held within the interval: an angle outside goes to the nearer end, to max on a tie.
double clamp_angle(double min, double max, double a);

} // namespace korvo::pick_lock
