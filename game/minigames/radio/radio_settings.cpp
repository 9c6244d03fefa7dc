/*
 * Fills the radio's settings from one XML entry and from the language texts that the entry points
 * to. load drives it all: it reads plain attributes itself, hands nested nodes to the read methods
 * of the small parameter structs, and takes texts from the engine's skin. The helpers bring
 * colours, box sides and the column count into the ranges the game can work with, report what they
 * changed and carry on, so bad data does not stop the loading. The skin has to hold the texts
 * before load runs, or they come out empty.
 */
#include "game/minigames/radio/radio_settings.h"

#include "data_access/xml_attributes_reader.h"
#include "engine/gui/skin.h"
#include "game/lib/value_readers.h"
#include "game/logic/data/xml_values.h"
#include "k/log.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <limits>

namespace korvo::radio {

namespace {

using game::lib::xml_float;
using game::lib::xml_string;

// A part beyond 0 to 255 is logged and held at the end of that range.
fw::Color xml_color(const engine::XmlReader& reader, const std::string& key, bool required)
{
    fw::Color color = game::lib::opaque_color(xml_string(reader, key, "", required));
    // The pointers let the loop correct the colour in place; alpha is not among them. The value is
    // reported before it is clamped, so a part of 300 is logged as 300 and stored as 255.
    for (std::int32_t* part : {&color.m_red, &color.m_green, &color.m_blue})
        if (*part < 0 || *part > 255) {
            soft_check_failed("radio colour part outside 0 to 255: ", key, " = ", *part);
            *part = std::clamp<std::int32_t>(*part, 0, 255);
        }
    return color;
}

// A missing key is logged (when required) once, by its reader, not again as a bad pair.
math::Vector2I xml_int_pair(const engine::XmlReader& reader, const std::string& key, bool required)
{
    const std::string text = xml_string(reader, key, "", required);
    return game::lib::to_vector2i(game::lib::vector2i_from_string(text, !text.empty()));
}

math::Vector2F xml_float_pair(const engine::XmlReader& reader, const std::string& key, bool required)
{
    const std::string text = xml_string(reader, key, "", required);
    return game::lib::to_vector2f(game::lib::vector2f_from_string(text, !text.empty()));
}

int xml_int(const engine::XmlReader& reader, const std::string& key, int default_value)
{
    // The key is asked for as required whatever the default, and an empty text gives the default.
    const std::string text = xml_string(reader, key, "", true);
    return text.empty() ? default_value : game::lib::detail::leading_int(text);
}

int bounded_side(int side, const std::string& key)
{
    // A negative side would put the right edge left of the left one, and a huge one would make the
    // drawing of a wave walk that many columns in each frame. So -5 becomes 0 and 9000 becomes
    // 8192.
    if (side >= 0 && side <= RadioSettings::box_side_max)
        return side;
    soft_check_failed("radio box side outside 0 to ", RadioSettings::box_side_max, ": ", key, " = ", side);
    return std::clamp(side, 0, RadioSettings::box_side_max);
}

int saturated_sum(int a, int b)
{
    // Added in 64 bits because overflow of int is undefined: 2147483000 + 8192 is held at
    // 2147483647.
    const std::int64_t sum = std::int64_t(a) + std::int64_t(b);
    return int(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The box of a position and dimensions: left = x, top = y, right = x + width, bottom = y + height.
math::RectI xml_box(const engine::XmlReader& reader, const std::string& node, bool required)
{
    const math::Vector2I position = xml_int_pair(reader, node + "/@position", required);
    const math::Vector2I dimensions = xml_int_pair(reader, node + "/@dimensions", required);
    // Position 10, 20 with dimensions 300, 100 gives the edges 10, 20, 310, 120. Only the
    // dimensions are bounded; the sums guard against a position near the end of the int range.
    return {position.x, position.y, saturated_sum(position.x, bounded_side(dimensions.x, node + "/@dimensions")),
            saturated_sum(position.y, bounded_side(dimensions.y, node + "/@dimensions"))};
}

// The text of the language node; empty, and logged when asked, when there is none.
std::wstring language_text(const std::string& key, bool log_missing)
{
    const engine::Skin* skin = engine::skin();
    // A skin that does not exist yet is handled like a missing text.
    if (skin && skin->text_exist(key))
        return skin->text(key);
    if (log_missing)
        soft_check_failed("skin().text_exist(lang_xml_path + \"/", key.substr(key.rfind('/') + 1), "\")");
    return {};
}

bool is_code_symbol(wchar_t c) { return c == L'.' || c == L'-'; }

// towlower follows the current C locale, so which letters outside ASCII are folded depends on it.
wchar_t lower(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c))); }

int bounded_elements_num_in_col(int value)
{
    if (value >= RadioSettings::elements_num_in_col_min)
        return value;
    soft_check_failed("radio alphabet elements_num_in_col below ", RadioSettings::elements_num_in_col_min, ": ", value);
    return RadioSettings::elements_num_in_col_min;
}

} // namespace

void WaveParams::read(const engine::XmlReader& reader, const std::string& node)
{
    length = xml_float(reader, node + "/@length", 0, false);
    amplitude = xml_float(reader, node + "/@amplitude", 0, false);
    out_box = xml_box(reader, node + "/out_box", false);
    color = xml_color(reader, node + "/@color", false);
    speed = xml_float(reader, node + "/@speed", 0, false);
}

void ChangingParams::read(const engine::XmlReader& reader, const std::string& node)
{
    value_min = xml_float(reader, node + "/@value_min", 0, true);
    value_max = xml_float(reader, node + "/@value_max", 0, true);
    step_abs = xml_float(reader, node + "/@step_abs", 0, true);
    wave_dst_changing_speed = xml_float(reader, node + "/@wave_dst_changing_speed", 0, true);
}

// The text is not read here; load sets it afterwards for the labels whose text comes from the
// language node.
void LabelParams::read(const engine::XmlReader& reader, const std::string& node)
{
    font_id = xml_string(reader, node + "/@font_id", "", true);
    color = xml_color(reader, node + "/@color", true);
    position = xml_int_pair(reader, node + "/@position", true);
}

// Each pass takes one letter, perhaps a second character, and then the run of code symbols. In
// "A.-Bb-..." the A is followed by a dot, so it has no second form and gets ".-"; B takes b as its
// second form and both get "-...".
Alphabet parse_alphabet(const std::wstring& text)
{
    Alphabet alphabet;
    std::size_t at = 0;
    while (at < text.size()) {
        const wchar_t letter = text[at];
        const wchar_t key = lower(letter);
        wchar_t second_key = key;
        // A character after the letter that is no code symbol is taken as its second form, even if
        // it was meant as a letter of its own: "ABC.-" gives a and b an empty code and c the code
        // ".-".
        if (at + 1 < text.size() && !is_code_symbol(text[at + 1]))
            second_key = lower(text[++at]);
        std::string code;
        // Starts by stepping past the last character taken, so every pass moves forward, whatever
        // the text holds.
        for (++at; at < text.size() && is_code_symbol(text[at]); ++at)
            code += static_cast<char>(text[at]);
        alphabet[key] = {letter, code, true};
        // B and b fold to the same key and share one entry, which displays B. Only a second
        // character with a different key gets an entry of its own, with the same code and primary
        // false.
        if (second_key != key)
            alphabet[second_key] = {second_key, code, false};
    }
    return alphabet;
}

void RadioSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    graphics_dir = xml_string(reader, entry + "/@graphics_dir", "", true);
    wave_dst_change_time_interval = xml_float_pair(reader, entry + "/@wave_dst_change_time_interval", true);
    // A missing time reads as 0, which Radio treats as an effect that is over at once.
    wave_matched_effect_time = xml_float(reader, entry + "/@wave_matched_effect_time", 0, true);
    wave_matched_color = xml_color(reader, entry + "/@wave_matched_color", true);
    wave_vibration_speed_initial = xml_float(reader, entry + "/@wave_vibration_speed_initial", 0, true);
    wave_vibration_k = xml_float(reader, entry + "/@wave_vibration_k", 0, true);
    wave_vibration_friction_k = xml_float(reader, entry + "/@wave_vibration_friction_k", 0, true);
    background_1_pos = xml_int_pair(reader, entry + "/@background_1_pos", true);
    background_1_appearing_time = xml_float(reader, entry + "/@background_1_appearing_time", 0, true);
    // The two waves' values are optional, unlike the ranges below, whose missing keys are logged.
    wave_dst_params.read(reader, entry + "/wave_dst_params");
    wave_user_params.read(reader, entry + "/wave_user_params");
    changing_length.read(reader, entry + "/changing_length");
    changing_amplitude.read(reader, entry + "/changing_amplitude");
    click_short_time = xml_float(reader, entry + "/@click_short_time", 0, true);

    // Must be read before the first language_text call, since the keys of all the texts are built
    // from it.
    lang_xml_path = xml_string(reader, entry + "/@lang_xml_path", "", true);
    alphabet = parse_alphabet(language_text(lang_xml_path + "/alphabet", true));
    alphabet_font_id = xml_string(reader, entry + "/alphabet/@font_id", "", true);
    alphabet_color = xml_color(reader, entry + "/alphabet/@color", true);
    alphabet_curr_char_color = xml_color(reader, entry + "/alphabet/@curr_char_color", true);
    alphabet_pos = xml_int_pair(reader, entry + "/alphabet/@pos", true);
    alphabet_elements_interval = xml_int_pair(reader, entry + "/alphabet/@elements_interval", true);
    // A missing count reads as 0 and is then raised to the minimum of 1, so the alphabet's layout
    // never divides by 0.
    alphabet_elements_num_in_col =
        bounded_elements_num_in_col(xml_int(reader, entry + "/alphabet/@elements_num_in_col", 0));

    message = language_text(lang_xml_path + "/message", true);
    message_font_id = xml_string(reader, entry + "/message/@font_id", "", true);
    message_color = xml_color(reader, entry + "/message/@color", true);
    message_curr_char_color = xml_color(reader, entry + "/message/@curr_char_color", true);
    message_rect = xml_box(reader, entry + "/message", true);

    message_sent_pos = xml_int_pair(reader, entry + "/message_sent/@pos", true);
    message_sent_font_id = xml_string(reader, entry + "/message_sent/@font_id", "", true);
    message_sent_color = xml_color(reader, entry + "/message_sent/@color", true);
    message_sent_complete_color = xml_color(reader, entry + "/message_sent/@complete_color", true);
    game::logic::read_value_time_keys(reader, entry + "/message_sent/complete_color_animation",
                                      message_sent_complete_color_animation);
    // An animation without keys is reported, but the loading goes on with the empty list.
    soft_check(!message_sent_complete_color_animation.empty(), "!message_sent_complete_color_animation.keys.empty()");

    dots_and_dashes_curr_font_id = xml_string(reader, entry + "/dots_and_dashes_curr/@font_id", "", true);
    dots_and_dashes_curr_color = xml_color(reader, entry + "/dots_and_dashes_curr/@color", true);
    dots_and_dashes_curr_pos = xml_int_pair(reader, entry + "/dots_and_dashes_curr/@pos", true);

    transmitting_indicator.read(reader, entry + "/transmitting_indicator");
    // Comes after read, which leaves the text alone. A missing text is not logged here, and
    // Radio's draw_label shows nothing for an empty one.
    transmitting_indicator.text = language_text(lang_xml_path + "/transmitting_indicator", false);
    dot_and_dash_inputed.read(reader, entry + "/dot_and_dash_inputed");
    dot_and_dash_inputed_wrong_color = xml_color(reader, entry + "/dot_and_dash_inputed/@wrong_color", true);
    // The times of the input labels fall back to 1, matching the members' initial values, where
    // the effect times above fall back to 0.
    dot_and_dash_inputed_appearing_time = xml_float(reader, entry + "/dot_and_dash_inputed/@appearing_time", 1, true);
    dot_and_dash_inputed_show_time = xml_float(reader, entry + "/dot_and_dash_inputed/@show_time", 1, true);
    dot_and_dash_inputed_disappearing_time =
        xml_float(reader, entry + "/dot_and_dash_inputed/@disappearing_time", 1, true);
    char_inputed.read(reader, entry + "/char_inputed");
    char_inputed_appearing_time = xml_float(reader, entry + "/char_inputed/@appearing_time", 1, true);
    char_inputed_show_time = xml_float(reader, entry + "/char_inputed/@show_time", 1, true);
    message_wrong_input.read(reader, entry + "/message_wrong_input");
    // As with the indicator, a missing text is accepted silently and stays empty.
    message_wrong_input.text = language_text(lang_xml_path + "/message_wrong_input", false);
}

} // namespace korvo::radio
