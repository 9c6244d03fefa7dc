#pragma once
// Scene animations from a readable description: textured quads with keyed position,
// turn, scale, alpha, visibility and texture frames, and named points.
#include <memory>
#include <string>

namespace korvo::engine::a3d {
class Animation;
}

namespace korvo::tools {

// The animation a description holds; none, with the reason in error, when it is wrong.
std::shared_ptr<engine::a3d::Animation> animation_from_source(const std::string& xml_text, std::string& error);
// Writes the animation file in place of path (a temporary file, then renamed).
bool write_animation_file(const engine::a3d::Animation& animation, const std::string& path);

} // namespace korvo::tools
