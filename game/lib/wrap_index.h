#pragma once
// An index taken round a ring of n places: one past the last is the first, one before
// the first is the last (picture rows, dynamic states, pipe sides).
//
//   korvo::game::lib::wrap_index(-1, 5);   // 4
//   korvo::game::lib::wrap_index(12, 5);   // 2
namespace korvo::game::lib {

// value brought into 0 .. n - 1 by whole turns of n; with no places (n 0 or below)
// the value as it is.
constexpr int wrap_index(int value, int n)
{
    if (n <= 0)
        return value;
    const int rest = value % n;
    return rest < 0 ? rest + n : rest;
}

} // namespace korvo::game::lib
