#pragma once
// The source vertices of one drawable object, shared by both drawing paths: the sprite
// quad of its current frame, its mesh by index, or its morph at the morph's time.
#include <cstdint>
#include <vector>

#include "k/math/matrix4.h"
#include "engine/a3d/scene.h"

namespace korvo::engine::a3d::render_source {

// The frames a morph shows at its time: k1 < 0 when one frame is shown alone.
struct MorphPick {
    std::int32_t k0 = -1;
    std::int32_t k1 = -1;
    float f = 0.f;
    bool valid() const { return k0 >= 0; }
};
MorphPick pick_frames(const MeshMorph& morph);

// Per-channel blend of two ARGB words (each channel a + f x (b - a), truncated).
std::uint32_t blend_colour(std::uint32_t a, std::uint32_t b, float f);

// The +90 degree turn about x that stands sprites up in the scene.
const math::Matrix4& sprite_turn();

// Whether the object is drawn at all now: it has a texture, and neither its material's
// alpha nor its visibility is zero (or not a number).
bool is_drawn(const Object& object);

// Appends the object's source vertices (three per triangle) and answers whether there are
// any; sprites set is_sprite (their colour is 0).
bool collect(const Object& object, std::vector<Vertex>& out, bool& is_sprite);

} // namespace korvo::engine::a3d::render_source
