#pragma once
// Versions of the ".a3d" body records (docs/formats/a3d.md).
#include <cstddef>
#include <cstdint>

namespace korvo::engine::a3d::file_format {

inline constexpr std::int32_t version_current = 7;      // the file
inline constexpr std::int32_t object_version = 7;
inline constexpr std::int32_t mesh_version = 2;
inline constexpr std::int32_t morph_version = 3;
inline constexpr std::int32_t material_version = 6;
inline constexpr std::int32_t map_version = 2;
inline constexpr std::int32_t frame_version = 2;
inline constexpr std::int32_t fog_version = 0;
// The fewest bytes an object record of any version can take.
inline constexpr std::size_t min_object_bytes = 64;

} // namespace korvo::engine::a3d::file_format
