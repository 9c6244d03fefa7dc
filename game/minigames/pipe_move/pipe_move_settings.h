#pragma once
// What a pipe-move entry of "mini_games.xml" sets: the folder of the background, the pipe
// picture and its two masks; how near a held piece must come to slide into place, how
// long the welding runs and how it sparkles; the pieces' shadows, lift and colours; the
// spray of a leak; and the zones the loose pieces are scattered in.
#include "game/lib/movement.h"
#include "game/minigames/frame/mini_game.h"
#include "imaging/images/color.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvo::pipe_move {

// A region of the board that random points are drawn from.
class Zone {
public:
    virtual ~Zone();
    virtual bool contains(float x, float y) const = 0;
    // How far the zone reaches from its centre.
    virtual float radius() const = 0;
    virtual float area() const = 0;
    virtual math::Point2F random_point() const = 0;
    virtual math::Point2F center() const = 0;
};

class ZoneBox : public Zone {
public:
    ZoneBox() = default;
    ZoneBox(float left, float top, float right, float bottom) : left(left), top(top), right(right), bottom(bottom) {}

    bool contains(float x, float y) const override;
    float radius() const override;
    float area() const override;
    // Two draws of the game's generator over 0..32767: the first places y, the second x.
    math::Point2F random_point() const override;
    math::Point2F center() const override;

    float left = 0, top = 0, right = 0, bottom = 0;
};

class ZoneCompound : public Zone {
public:
    bool contains(float x, float y) const override;
    float radius() const override { return m_radius; }
    float area() const override { return m_area; }
    // A point of the zone random_zone picks, or the centre when it picks none.
    math::Point2F random_point() const override;
    math::Point2F center() const override { return m_center; }

    // Appends the zone and recomputes the centre (the mean of the zones' centres), the
    // area (their sum) and the radius (the farthest reach of a zone from the centre).
    void add_zone(std::shared_ptr<Zone> zone);
    // A zone drawn with a chance that follows its area; none when the draw passes them all
    // (no zones, or zones without area).
    std::shared_ptr<Zone> random_zone() const;
    const std::vector<std::shared_ptr<Zone>>& zones() const { return m_zones; }
    void clear();

private:
    std::vector<std::shared_ptr<Zone>> m_zones;
    float m_area = 0;
    math::Point2F m_center{0, 0};
    float m_radius = 0;
};

class PipeMoveSettings : public game::lib::MiniGameSettingsBase {
public:
    // Every key is optional but the movement of the pieces; a value that is not a number
    // is logged and read as 0.
    void load(const engine::XmlReader& reader, const std::string& entry) override;

    std::string background_path() const { return graphics_dir + "/background"; }
    std::string pipe_path() const { return graphics_dir + "/" + pipe_relative_path; }
    std::string cutting_mask_path() const { return graphics_dir + "/" + cutting_mask_relative_path; }
    std::string marking_mask_path() const { return graphics_dir + "/" + marking_mask_relative_path; }

    std::string graphics_dir;
    std::uint32_t attach_radius = 0;
    float attaching_time = 0;
    float attaching_animation_play_time = 0;
    std::string attaching_animation_image_path;
    // D, the shadow offset of a piece lying in the pipe, and U, of one lifted or loose.
    math::Vector2I down_shadow_shift{0, 0};
    math::Vector2I up_shadow_shift{0, 0};
    std::string pipe_relative_path;
    std::string cutting_mask_relative_path;
    std::string marking_mask_relative_path;
    std::uint32_t visible_pixel_alpha = 0;
    std::int32_t element_shadow_alpha = 0;
    ZoneCompound elements_creation_zones;
    float leak_spots_per_sec = 0;
    float leak_spot_play_time = 0;
    float leak_spot_speed_min = 0;
    float leak_spot_speed_max = 0;
    std::string leak_image_path;
    game::lib::MovementParams shift_mover_params;
    std::int32_t detach_radius = 0;
    float up_scale = 0;
    float color_change_time = 0;
    fw::Color not_attached_color{0, 0, 0, 255};
    fw::Color connected_with_begin_color{0, 0, 0, 255};
    fw::Color connected_with_end_color{0, 0, 0, 255};
    fw::Color connected_with_begin_and_end_color{0, 0, 0, 255};
};

} // namespace korvo::pipe_move
