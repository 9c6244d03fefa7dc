#pragma once
// The shifter's entry of "mini_games.xml": the board, the run rules, the motion of the
// lines and, per element kind, the five looks of an element.
#include "game/minigames/frame/mini_game.h"
#include "k/math/vector2.h"

#include <array>
#include <string>
#include <vector>

namespace korvo::shifter {

// The looks of an element, in the order of the entry's states.
enum ShifterLook : int {
    look_normal0 = 0, // at rest
    look_normal1 = 1, // the idle animation
    look_active = 2,  // would be consumed if the held line were dropped
    look_disappear = 3,
    look_hint = 4, // drawn instead of, or over, the rest look while hinted
    look_count = 5,
};
// "normal0" ... "hint"; empty out of range.
const char* shifter_look_name(int look);

struct ShifterStateSettings {
    math::Vector2F pos_out_shift{0, 0};
    unsigned rows_in_animation = 0; // frames stacked as rows; 0 a still image
    float animation_time = 0;       // seconds of one run; 0 the image's own timing
};

struct ShifterElementSettings {
    std::string id;
    std::array<ShifterStateSettings, look_count> states;
};

class ShifterSettings : public game::minigames::MiniGameSettingsBase {
public:
    // Every key is optional and takes 0 (or empty) when absent; the kinds are read from
    // "/element0", "/element1", ... up to the first without an id. Rows and columns above
    // grid_side_max are logged and bounded.
    void load(const engine::XmlReader& reader, const std::string& entry) override;

    static constexpr unsigned grid_side_max = 64;

    math::Vector2I board_pos{0, 0};
    unsigned rows = 0, cols = 0;
    std::string cells_images_dir;
    // One per kind; the kind number is the index.
    std::vector<ShifterElementSettings> elements;
    math::Vector2I element_size{0, 0}; // also the pitch of the board's cells
    unsigned consume_num = 0;          // the shortest run that is consumed
    unsigned num_consume_for_complete = 0;
    // How near a grid position the held line must come for its runs to show, and how far
    // it may then go before they go out again.
    unsigned consume_dist_start = 0, consume_dist_finish = 0;
    float line_initial_speed = 0, line_acceleration = 0, line_speed_max = 0, line_back_accel_path = 0;
    // Seconds (min, max) of the random wait before an element plays its idle look.
    math::Vector2F normal1_time_interval{0, 0};
};

} // namespace korvo::shifter
