#pragma once
// The walk's settings: what its entry of "mini_games.xml" gives (the graphics folder, the
// persons' speeds, the hero's start, the finish circle, the enemies' turn toward the hero
// and the keys of the two end effects) and the names of the files in its folder.
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/walk/walk_person.h"
#include "k/math/vector2.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvo::walk {

// Keys of an effect, (time, value) in file order.
struct TimeValueKeys {
    std::vector<std::pair<float, float>> keys;

    // 0 without keys; the first value at or before the first key's time, the last at or
    // after the last's; linear between the neighbouring keys otherwise.
    float value_at(float time) const;
    // The time of the last key in file order, 0 without keys.
    float last_time() const { return keys.empty() ? 0.f : keys.back().first; }
};

class WalkSettings : public game::minigames::MiniGameSettingsBase {
public:
    // The keys under the entry path; the required ones are logged when missing and give 0
    // (an empty folder for the graphics).
    void load(const engine::XmlReader& reader, const std::string& entry) override;

    // graphics_dir followed by the suffix ("/background", "/obstacles.dat", ...).
    std::string file_path(const char* suffix) const { return graphics_dir + suffix; }

    // Called once per loss, when the loss effect has played out.
    std::function<void()> loss_notify;
    std::string graphics_dir;
    WalkSpeeds hero_speeds;
    WalkSpeeds enemy_speeds;
    math::Point2F hero_start_position{0, 0};
    float hero_start_angle = 0;
    math::Point2F finish_position{0, 0};
    float finish_radius = 0;
    float finish_animation_play_time = 0;
    float enemy_turn_to_hero_radius = 0;
    float enemy_turn_to_hero_speed = 0;
    TimeValueKeys enemy_vision_detection_animation;
    TimeValueKeys win_effect_hero_scaling_animation;
};

inline constexpr const char* walk_background_file = "/background";
inline constexpr const char* walk_obstacles_file = "/obstacles.dat";
inline constexpr const char* walk_enemies_file = "/enemies.dat";
inline constexpr const char* walk_hero_file = "/hero";
inline constexpr const char* walk_enemy_file = "/enemy";
inline constexpr const char* walk_vision_sector_file = "/vision_sector";
inline constexpr const char* walk_finish_file = "/finish";
inline constexpr const char* walk_loss_file = "/loss";

// "x;y": x is the number at the start, y the one after the first ";" (0 for none, as the
// C library reads a number's longest prefix).
math::Point2F walk_position_from_text(const std::string& text);

} // namespace korvo::walk
