#pragma once
// Where the rows of the result tables go: row i of a column lies at the column's first
// position plus i steps, in x as well as in y, so a step of (0, 30) makes a vertical
// table and (200, 0) a horizontal one.
#include "k/math/vector2.h"

#include <optional>
#include <string>

namespace korvo::game::flow {

inline math::Point2<int> table_row_point(const math::Point2<int>& first, const math::Point2<int>& step, int row)
{
    return {first.x + row * step.x, first.y + row * step.y};
}

// Ranks that have a text: the first ten places of a level's list.
inline constexpr int top_rank_first = 1;
inline constexpr int top_rank_last = 10;

// The language key of the rank text of a place, or none for a place outside 1 to 10
// (0 is a result that did not enter the level's list, which has no text).
std::optional<std::string> top_rank_text_key(int place);

} // namespace korvo::game::flow
