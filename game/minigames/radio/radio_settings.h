#pragma once
// The radio's settings, read from its entry of "mini_games.xml" and from the language
// texts the entry names: the target wave and the player's wave, how the target changes,
// how the match is shown, and the transmitting half's alphabet, message and labels.
#include "game/minigames/frame/mini_game.h"
#include "imaging/images/color.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace korvo::radio {

struct WaveParams {
    float length = 0;    // pixels of one period
    float amplitude = 0; // pixels from trough to crest
    math::RectI out_box{0, 0, 0, 0};
    fw::Color color{0, 0, 0, 255};
    float speed = 0; // pixels per second; a positive speed moves the pattern left

    // Nothing here is required: a missing value is 0 and logs nothing.
    void read(const engine::XmlReader& reader, const std::string& node);
};

struct ChangingParams {
    float value_min = 0;
    float value_max = 0;
    float step_abs = 0;                // what one press of the player's buttons changes
    float wave_dst_changing_speed = 0; // how fast the target wave follows its new value

    void read(const engine::XmlReader& reader, const std::string& node);
};

struct LabelParams {
    std::wstring text;
    math::Vector2I position{0, 0};
    std::string font_id;
    fw::Color color{0, 0, 0, 255};

    void read(const engine::XmlReader& reader, const std::string& node);
};

struct AlphabetEntry {
    wchar_t display = 0;
    std::string code; // of '.' and '-'
    // A letter's second form (its lower case) is not listed in the alphabet panel.
    bool primary = true;
};

// By lower-case character.
using Alphabet = std::map<wchar_t, AlphabetEntry>;

// The alphabet of a language text: each letter, optionally its second form, then its
// code, with nothing between the entries ("A.-Bb-..." gives a, b and its second form).
// A letter met again replaces its entry.
Alphabet parse_alphabet(const std::wstring& text);

class RadioSettings : public game::minigames::MiniGameSettingsBase {
public:
    // Bounds the alphabet panel's lines per column: the layout divides by it.
    static constexpr int elements_num_in_col_min = 1;
    // Bounds the sides of the waves' boxes and the message's rectangle: a wave is drawn
    // pixel column by pixel column.
    static constexpr int box_side_max = 8192;

    // The keys under the entry path; a missing required one is logged and takes its
    // default. The texts come from the language node of "/@lang_xml_path".
    void load(const engine::XmlReader& reader, const std::string& entry) override;

    std::string graphics_dir;
    WaveParams wave_dst_params;
    WaveParams wave_user_params;
    ChangingParams changing_length;
    ChangingParams changing_amplitude;
    // Shortest and longest seconds between two changes of the target.
    math::Vector2F wave_dst_change_time_interval{0, 0};
    float wave_matched_effect_time = 0;
    fw::Color wave_matched_color{0, 0, 0, 255};
    float wave_vibration_speed_initial = 0;
    float wave_vibration_k = 0;
    float wave_vibration_friction_k = 0;
    math::Vector2I background_1_pos{0, 0};
    float background_1_appearing_time = 0;
    // The longest press that still counts as a dot.
    float click_short_time = 0;
    std::string lang_xml_path;

    Alphabet alphabet;
    std::string alphabet_font_id;
    fw::Color alphabet_color{0, 0, 0, 255};
    fw::Color alphabet_curr_char_color{0, 0, 0, 255};
    math::Vector2I alphabet_pos{0, 0};
    // x: the step to the next column, y: to the next line.
    math::Vector2I alphabet_elements_interval{0, 0};
    int alphabet_elements_num_in_col = elements_num_in_col_min;

    std::wstring message;
    std::string message_font_id;
    fw::Color message_color{0, 0, 0, 255};
    fw::Color message_curr_char_color{0, 0, 0, 255};
    math::RectI message_rect{0, 0, 0, 0};

    math::Vector2I message_sent_pos{0, 0};
    std::string message_sent_font_id;
    fw::Color message_sent_color{0, 0, 0, 255};
    fw::Color message_sent_complete_color{0, 0, 0, 255};
    // (time, share of the way to the complete colour), in the order read.
    std::vector<std::pair<float, float>> message_sent_complete_color_animation;

    std::string dots_and_dashes_curr_font_id;
    fw::Color dots_and_dashes_curr_color{0, 0, 0, 255};
    math::Vector2I dots_and_dashes_curr_pos{0, 0};

    LabelParams transmitting_indicator;
    LabelParams dot_and_dash_inputed;
    fw::Color dot_and_dash_inputed_wrong_color{0, 0, 0, 255};
    float dot_and_dash_inputed_appearing_time = 1;
    float dot_and_dash_inputed_show_time = 1;
    float dot_and_dash_inputed_disappearing_time = 1;
    LabelParams char_inputed;
    float char_inputed_appearing_time = 1;
    float char_inputed_show_time = 1;
    LabelParams message_wrong_input;
};

} // namespace korvo::radio
