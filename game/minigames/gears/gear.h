#pragma once
// One gear of the gears game: its images, its place on or off an axis, the drag by the
// cursor, the timed landing onto an axis and lifting off it, its hit test and shadow,
// and the tooth geometry by which a turn passes from a gear to the gears it meshes with.
#include "k/math/vector2.h"

#include <memory>
#include <vector>

namespace fw {
class Graphics;
class Image;
} // namespace fw

namespace korvo::gears {

class Gears;

enum class GearState : int { free = 0, landing = 1, attached = 2, lifting = 3 };

// What a gear knows of one neighbour: once engaged, it follows that neighbour's turns.
struct GearEngagement {
    // No test yet: target offsets lie in [-pi, pi).
    static constexpr float no_offset = 3.1415927f;

    bool engaged = false;
    bool same_side = false;
    std::weak_ptr<class Gear> neighbour;
    math::Point2F neighbour_position{0, 0};
    float last_b = no_offset, last_c = no_offset;

    // The gap offset a and the target offsets b (before the neighbour's turn) and c
    // (after it): the record becomes engaged once a tooth of the neighbour has crossed
    // this gear's gap, or has come to rest in it.
    void test(float a, float b, float c);
};

struct GearBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool contains(const math::Point2F& p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
};

class Gear : public std::enable_shared_from_this<Gear> {
public:
    // The kind must be an index of the settings' gear kinds (the game checks it).
    Gear(Gears& game, int kind);
    ~Gear();
    Gear(const Gear&) = delete;
    Gear& operator=(const Gear&) = delete;

    void place_on(const math::Point2F& point);
    void set_position(const math::Point2F& point) { m_position = point; }
    void start_landing(const math::Point2F& point);
    void start_lifting();

    bool is_free() const { return m_state == GearState::free; }
    bool is_attached() const { return m_state == GearState::attached; }
    bool on_axis() const { return m_state == GearState::landing || m_state == GearState::attached; }
    bool is_caught() const { return m_caught; }

    bool hit(const math::Point2F& point) const;
    // The image's rectangle, not turned; all zero without an image.
    GearBox out_box() const;
    math::Point2F shadow_position() const;

    // A press on this gear and the release of a caught one.
    void catch_gear();
    void release();
    void update(float dt);
    // Turns the gear and passes the turn on to the gears engaged with it.
    void rotate(float angle);
    // The neighbour turned from its old angle to its current one.
    void follow(Gear& neighbour, float neighbour_old_angle);

    void draw_shadow(fw::Graphics& graphics) const;
    void draw(fw::Graphics& graphics) const;

    int kind() const { return m_kind; }
    GearState state() const { return m_state; }
    const math::Point2F& position() const { return m_position; }
    float angle() const { return m_angle; }
    void set_angle(float angle) { m_angle = angle; }
    float alpha() const { return m_alpha; }
    float progress() const { return m_progress; }
    const std::vector<GearEngagement>& engagements() const { return m_engagements; }
    const fw::Image* image() const { return m_image.get(); }
    const fw::Image* shadow_image() const { return m_shadow.get(); }
    const fw::Image* outline_image() const { return m_outline.get(); }

    // The teeth of this gear: tooth j spans [angle + jP, angle + jP + tooth] and the gap
    // after it the rest of the pitch P.
    float tooth_angle() const;
    float gap_angle() const;
    float pitch() const { return tooth_angle() + gap_angle(); }
    // The signed angle from the line towards the point to this gear's nearest gap middle.
    float gap_offset(const math::Point2F& towards) const;
    // The gap offset the other gear must have to take the nearest tooth of this gear,
    // were this gear centred at the point and turned to the angle.
    float tooth_target_offset(const math::Point2F& centre, float angle, const Gear& other) const;

private:
    void make_drawn_shadow();
    void drag();
    void advance_motion(float dt);
    // A landing gear turns the idle attached gears it lands beside into mesh with it.
    void turn_neighbours_into_mesh(float step);
    void prune_engagements();
    void ask_for_cursor();
    void update_alpha();
    void propagate_rotation(float old_angle, const Gear* source);
    GearEngagement& engagement_with(Gear& neighbour);
    GearEngagement* find_engagement(const Gear& neighbour);
    bool on_end_axis() const;
    void draw_turned(fw::Graphics& graphics, fw::Image& image, const math::Point2F& centre) const;
    // The developer's outline of the computed teeth, drawn over the gear.
    std::shared_ptr<fw::Image> make_outline() const;

    Gears& m_game;
    int m_kind;
    std::shared_ptr<fw::Image> m_image, m_shadow;
    mutable std::shared_ptr<fw::Image> m_outline; // made on first use
    math::Point2F m_position{0, 0};
    float m_angle = 0;
    bool m_caught = false;
    math::Vector2F m_grab_offset{0, 0};
    GearState m_state = GearState::free;
    float m_progress = 0;
    float m_speed = 0;
    math::Point2F m_from{0, 0}, m_to{0, 0};
    std::vector<GearEngagement> m_engagements;
    float m_alpha = 255;
};

} // namespace korvo::gears
