#pragma once
// The image actually drawn for an image presentation under one set of drawing
// parameters. While the box is the image's own rectangle that is the file (or its
// adjusted copy); a rotated, resized or free quad box gets a new image, the file warped
// on the CPU by a mesh of small quads that follows the projective mapping, so drawing
// and hit testing treat a perspective object like any plain image.
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/level/obj_box.h"
#include "k/math/vector2.h"
#include "k/str_dup.h"

namespace fw {
class Graphics;
class Image;
class MemoryImage;
} // namespace fw
namespace korvo::engine {
class AnimationData;
}
namespace korvo::game::gui {
class ImagesCache;
}
namespace korvo::game::logic {
class PresentationData;
}

namespace korvo::game::scene {

struct PresentationImageCache {
    StrDup presentation_id;
    // The file, its adjusted copy, or the warped image.
    std::shared_ptr<fw::Image> image;
    // The presentation's junction point inside image, in image pixels.
    math::Point2F offset{0, 0};
    // The parameters it was made from, size and pivot set to the frame.
    logic::ObjBox params_out;
    std::shared_ptr<engine::AnimationData> animation_orig_data;

    bool usable() const { return image && animation_orig_data; }
};

// A textured vertex of the mesh: position and texture coordinates.
struct MeshVertex {
    float x = 0, y = 0, u = 0, v = 0;
};
using MeshQuad = std::array<MeshVertex, 4>;

class PerspectiveMesh {
public:
    static constexpr std::size_t max_tiles = 512;
    static constexpr float target_edge = 20.f;
    static constexpr int max_steps = 1'000'000;

    // Corner 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left of the image.
    PerspectiveMesh(std::shared_ptr<fw::MemoryImage> texture, const MeshQuad& quad_total, float angle);

    // Draws the mesh into a software destination, shifted so the quad's smallest corner
    // coordinates land on the origin; texels outside the file stay untouched.
    void draw(fw::MemoryImage& destination) const;

    // The tiles in drawing order (longest edge ascending).
    std::vector<MeshQuad> tiles() const;
    int steps() const { return m_steps; }

private:
    void subdivide();
    void split(const MeshQuad& tile);
    void add_tile(const MeshQuad& tile);

    std::shared_ptr<fw::MemoryImage> m_texture;
    MeshQuad m_total;
    float m_angle;
    std::multiset<std::pair<float, std::size_t>> m_order; // (longest edge, insertion serial)
    std::vector<MeshQuad> m_storage;
    std::vector<bool> m_alive;
    int m_steps = 0;
};

// The quad helpers shared by the mesh and the drawer (edge i as the box defines it).
float quad_edge_length(const MeshQuad& q, int edge);
bool quad_is_rectangle(const MeshQuad& q);

class PerspectiveDrawer {
public:
    // Empty when no usable cache could be made (logged). A path that failed to load once
    // is not tried again for the life of the process.
    static std::shared_ptr<PresentationImageCache> create_image_cache(const logic::PresentationData& presentation,
                                                                      const logic::ObjBox& params_out,
                                                                      gui::ImagesCache* images_cache);
    // Forgets the failed paths (tests, a reloaded catalogue).
    static void forget_failed_paths();
};

// The whole warp of a single-frame texture into the box's quadrilateral: a new image of
// the quad's bounds, transparent outside the warped picture.
std::shared_ptr<fw::MemoryImage> warp_image(const std::shared_ptr<fw::MemoryImage>& texture, const MeshQuad& quad,
                                            float angle);

// The image with the box's adjustments that the drawing applies on the CPU (mirrors when
// `with_mirrors`, the alpha factor); the same image when there are none.
std::shared_ptr<fw::Image> adjusted_image(const std::shared_ptr<fw::Image>& image, const logic::ObjBox& box,
                                          bool with_mirrors);
bool adjustments_identity(const logic::ObjBox& box, bool with_mirrors);
// A copy of a memory image drawn at the scale, as a resized box warps its picture; the
// same image at scale 1 (or at a scale that is not positive, or for a device image).
std::shared_ptr<fw::Image> scaled_picture(const std::shared_ptr<fw::Image>& image, float scale);

} // namespace korvo::game::scene
