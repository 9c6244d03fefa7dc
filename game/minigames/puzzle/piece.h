#pragma once
// One piece of the jigsaw: it lies loose where it was scattered, follows the cursor
// while the player drags it, and once released near its place it flies there and
// belongs to the board for good.
#include "k/math/vector2.h"

#include <memory>

namespace fw {
class Graphics;
class MemoryImage;
} // namespace fw

namespace korvo::puzzle {

class Puzzle;

class Piece {
public:
    // target_offset: the piece's top-left corner within the picture; the shadow may be
    // empty.
    Piece(Puzzle& game, const math::Vector2I& target_offset, std::shared_ptr<fw::MemoryImage> image,
          std::shared_ptr<fw::MemoryImage> shadow);

    void set_position(const math::Vector2I& position) { m_position = position; }
    // Already in place from the start: attached, placed, drawn at its target.
    void fix();

    // The point lies on the piece's picture where it is not (nearly) transparent.
    bool contains(const math::Vector2I& point) const;
    // Within the attach distance of its target, the distance itself included.
    bool near_target() const;
    // Takes hold of a loose piece under the cursor; an attached one stays.
    void grab();
    void update(float dt);
    // Only the dragged piece reacts: it attaches when near its target, else stays loose.
    void release();
    void draw(fw::Graphics& graphics) const;

    // Where the piece belongs on the screen: the board's corner plus the target offset.
    math::Vector2I target() const;
    const math::Vector2I& target_offset() const { return m_target_offset; }
    const math::Vector2I& position() const { return m_position; }
    const std::shared_ptr<fw::MemoryImage>& image() const { return m_image; }
    const std::shared_ptr<fw::MemoryImage>& shadow() const { return m_shadow; }
    bool dragging() const { return m_dragging; }
    bool attached() const { return m_attached; }
    bool placed() const { return m_placed; }
    // The flight's progress from where it was released (0) to its target (1).
    float progress() const { return m_progress; }
    float speed() const { return m_speed; }

    // Pixels with less alpha do not take a press: the press goes to the piece below.
    static constexpr int opaque_alpha_min = 10;

private:
    void update_cursor() const;

    Puzzle* m_game;
    math::Vector2I m_target_offset;
    math::Vector2I m_position{0, 0};
    std::shared_ptr<fw::MemoryImage> m_image;
    std::shared_ptr<fw::MemoryImage> m_shadow;
    bool m_dragging = false;
    math::Vector2I m_grab_offset{0, 0};
    bool m_attached = false;
    bool m_placed = false;
    float m_progress = 0;
    float m_speed = 0;
};

} // namespace korvo::puzzle
