#pragma once
// How a tooltip is fitted along one axis of a box: where it would lie with the anchor
// point at a fraction of its extent, pushed inside the range, or mirrored when the
// mirror needs a smaller push.
namespace korvo::game::lib {

struct AxisFit {
    int position = 0;
    bool flipped = false;
    friend bool operator==(const AxisFit&, const AxisFit&) = default;
};

// a: the anchor's coordinate, k: its fraction of the extent s, lo to hi: the range.
AxisFit fit_axis(float a, float k, int s, int lo, int hi);

} // namespace korvo::game::lib
