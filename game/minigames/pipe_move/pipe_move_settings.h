#pragma once
// What a pipe-move entry of "mini_games.xml" sets: the folder of the background, the pipe
// picture and its two masks; how near a held piece must come to slide into place, how
// long the welding runs and how it sparkles; the pieces' shadows, lift and colours; the
// spray of a leak; and the zones the loose pieces are scattered in.
#include "game/lib/movement.h"
#include "game/minigames/frame/creation_zones.h"
#include "game/minigames/frame/mini_game.h"
#include "imaging/images/color.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvo::pipe_move {

class PipeMoveSettings : public game::minigames::MiniGameSettingsBase {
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
    game::minigames::ZoneCompound elements_creation_zones;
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
