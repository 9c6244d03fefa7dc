#pragma once
// An image shows up (reveal) or vanishes (erase) under a round soft brush that travels in
// straight strokes along a path: played from a brush data file in a given time, or fed
// point by point by the owner (the mouse). The effect works on a CPU copy and hands the
// result to the owner for drawing, in one of three forms:
//   simple             one working copy, re-uploaded after every stroke;
//   from_parts         the copy cut into 10 × 10 parts, only touched parts re-uploaded;
//   regular_triangles  the image unchanged, drawn as a grid whose vertex alphas change.
#include "game/gui/image_parts_grid.h"
#include "game/lib/image_regular_triangles.h"
#include "game/lib/movement.h"
#include "game/logic/level/key_frames.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fw {
class MemoryImage;
}
namespace korvo::io {
class IStream;
class OStream;
}

namespace korvo::game::scene {

enum BrushImageType : int {
    image_type_none = -1,
    image_type_simple = 0,
    image_type_from_parts = 1,
    image_type_with_regular_triangles = 2,
    image_type_unknown = 3,
};
// "simple", "from_parts", "regular_triangles"; anything else is logged and gives 3.
int brush_image_type_from_str(std::string_view name);

// What a brush data file holds: the image size it was recorded on, the brush, the path.
struct BrushData {
    int image_width = 0, image_height = 0;
    lib::SoftEdgeParams brush;
    logic::KeyFrames path;
};
// False (the stream failed or ended early) leaves a partly read record.
bool read_brush_data(io::IStream& in, BrushData& data);
void write_brush_data(io::OStream& out, const BrushData& data);

// Calls visit(x, y, h) for every pixel within the radius of the segment from p to q, h
// the pixel's distance from it (from the nearer end where the pixel lies beyond one).
// The pixels walked are those of width × height and of the one-pixel ring around them,
// so a stroke near an edge also reports the outside pixels next to the picture.
void for_each_stroke_pixel(const math::Point2I& p, const math::Point2I& q, float radius, int width, int height,
                           const std::function<void(int x, int y, float h)>& visit);

// The brush's alpha at distance h from the stroke's centre line: full inside r − s,
// falling as 1 − t² across the soft edge, 0 beyond r. Truncated toward zero.
int brush_profile_alpha(float h, float radius, float smooth_len, float alpha_max);

class BrushEffect {
public:
    enum Direction : int { reveal = 0, erase = 1 };
    enum State : int { idle = 0, manual = 1, playing = 2 };

    BrushEffect();
    ~BrushEffect();
    BrushEffect(const BrushEffect&) = delete;
    BrushEffect& operator=(const BrushEffect&) = delete;

    void init(std::shared_ptr<fw::MemoryImage> image, int image_type, int cell_size);
    // Reads the brush and path, scaled to the current image. False when the file is
    // missing or damaged: the effect then keeps its previous brush and path.
    bool load_brush_data(const std::string& path);
    // Written whole or not at all (a temporary file renamed into place).
    bool save_brush_data(const std::string& path) const;

    // A run duration of 0 (or less) finishes at once with the image in its end state.
    void start(int direction, float run_duration);
    void update(float dt);
    void start_manual(const math::Point2F& position, const lib::SoftEdgeParams& brush, int direction);
    void update_manual(float dt, const math::Point2F& position);
    void stop() { m_state = idle; }
    void reset();

    int state() const { return m_state; }
    int image_type() const { return m_image_type; }
    float duration() const { return m_run_duration; }
    float path_duration() const;
    float progress() const;
    bool finished() const;
    math::Point2F brush_pos() const;
    bool has_image() const;
    const std::shared_ptr<fw::MemoryImage>& image() const;
    gui::ImagePartsGrid& parts();
    lib::ImageRegularTriangles& regular_triangles();
    const std::shared_ptr<fw::MemoryImage>& image_orig() const { return m_image_orig; }

    const logic::KeyFrames& path() const { return m_path; }
    void set_path(const logic::KeyFrames& path) { m_path = path; }
    const lib::SoftEdgeParams& brush() const { return m_brush; }
    void set_brush(const lib::SoftEdgeParams& brush) { m_brush = brush; }

    // One stroke between two image pixels, by the current brush and direction.
    void apply_stroke(const math::Point2I& from, const math::Point2I& to);

private:
    void set_starting_alpha();
    void set_end_alpha();
    math::Dimensions2<int> cel_size() const;

    lib::ImageRegularTriangles m_triangles;
    std::shared_ptr<fw::MemoryImage> m_image_orig;
    int m_image_type = image_type_none;
    gui::ImagePartsGrid m_parts;
    std::vector<bool> m_parts_dirty;
    std::shared_ptr<fw::MemoryImage> m_image_curr;
    logic::InterpolatorsManager m_interpolators;
    logic::KeyFrames m_path;
    int m_direction = reveal;
    int m_state = idle;
    float m_manual_time = 0;
    float m_run_duration = 0;
    bool m_finished_at_once = false;
    math::Point2F m_last_point{};
    lib::SoftEdgeParams m_brush;
};

// Every pixel's alpha byte set to the value, colours kept (no change notice).
void set_image_alpha(fw::MemoryImage& image, unsigned alpha);

} // namespace korvo::game::scene
