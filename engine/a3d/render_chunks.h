#pragma once
// The triangle lists an animation builds to draw one time: per object, screen-space
// vertices (the screen-space path) or object-space vertices with the object's matrices
// (the object-space path).
#include <vector>

#include "k/math/matrix4.h"
#include "engine/a3d/scene.h"

namespace korvo::engine::a3d {

struct RenderChunk {
    std::vector<RenderVertex> vertices; // three per triangle
    const Material* material = nullptr;
    float depth = -1000000.f; // the greatest projected z
    float alpha = 0.f;        // material alpha x object visibility
};

struct RenderChunkUT {
    std::vector<RenderVertex> vertices; // object-space positions
    const Material* material = nullptr;
    math::Matrix4 world;
    const math::Matrix4* diffuse_texture_matrix = nullptr;
    const math::Matrix4* alpha_texture_matrix = nullptr;
    float key = 0.f; // sort key: larger is farther, drawn first
    float alpha = 0.f;
    const Object* object = nullptr;
};

// The largest chunk and batch the screen-space path draws, in triangles.
inline constexpr std::size_t max_batch_triangles = 5000;

} // namespace korvo::engine::a3d
