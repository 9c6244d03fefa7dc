/*
 * Fills ShifterSettings from one entry of an XML document. Small helpers turn a key's text into a
 * pair, a whole-number pair, a count or the settings of one look, and an absent key ends up as
 * zero or empty. load() reads the board, run and line values first, checks the run distances
 * against the element size, then collects the element kinds until one has no id. Values that fail
 * a check are logged and loading goes on.
 */
#include "game/minigames/shifter/shifter_settings.h"

#include "data_access/xml_attributes_reader.h"
#include "game/lib/value_readers.h"
#include "k/log.h"

#include <cstdint>

namespace korvo::shifter {

namespace {

// The index is the ShifterLook value and the text is also the look's node name under "/states/",
// so the order must follow the enum and the spelling the XML.
constexpr const char* look_names[look_count] = {"normal0", "normal1", "active", "disappear", "hint"};

math::Vector2F float_pair(const engine::XmlReader& reader, const std::string& key)
{
    const std::string* text = reader.find(key);
    return text ? game::lib::to_vector2f(game::lib::vector2f_from_string(*text, false)) : math::Vector2F{0, 0};
}

// Each number of the pair truncated toward zero; a number beyond the int range is held
// at the range's end.
math::Vector2I int_pair(const engine::XmlReader& reader, const std::string& key)
{
    const math::Vector2F v = float_pair(reader, key);
    // The negated test lets NaN in too: it fails every comparison and so ends as 0, while a value
    // at or below the int minimum ends at INT32_MIN. In between, 3.9 gives 3 and -3.9 gives -3.
    auto truncated = [](float f) {
        if (!(f > -2147483648.0f))
            return f < 0 ? INT32_MIN : 0;
        // 2147483520 is the largest float below 2^31. Casting a float beyond the int range is
        // undefined, so the test must come before the cast.
        return f < 2147483520.0f ? static_cast<std::int32_t>(f) : INT32_MAX;
    };
    return {truncated(v.x), truncated(v.y)};
}

unsigned unsigned_value(const engine::XmlReader& reader, const std::string& key)
{
    const int value = reader.get_int(key, 0);
    // A negative number becomes 0; converted directly, -1 would wrap to 4294967295.
    return value > 0 ? unsigned(value) : 0u;
}

unsigned bounded_side(int side, const char* what)
{
    if (side <= 0)
        return 0;
    // A side of 80 is logged and becomes 64.
    if (unsigned(side) > ShifterSettings::grid_side_max) {
        soft_check_failed("shifter ", what, " above ", ShifterSettings::grid_side_max, ": ", side);
        return ShifterSettings::grid_side_max;
    }
    return unsigned(side);
}

ShifterStateSettings read_state(const engine::XmlReader& reader, const std::string& state_path)
{
    ShifterStateSettings state;
    const std::string shift_key = state_path + "/@pos_out_shift";
    if (reader.exists(shift_key))
        state.pos_out_shift = float_pair(reader, shift_key);
    state.rows_in_animation = unsigned_value(reader, state_path + "/@rows_in_animation");
    state.animation_time = reader.get_float(state_path + "/@animation_time", 0);
    // An animated look always needs placing against its cell, so a missing shift is a
    // forgotten key.
    if (state.rows_in_animation != 0 && state.pos_out_shift.x == 0 && state.pos_out_shift.y == 0)
        soft_check_failed("Похоже в mini_games.xml нужно задать параметр: ", shift_key);
    return state;
}

} // namespace

const char* shifter_look_name(int look) { return look >= 0 && look < look_count ? look_names[look] : ""; }

void ShifterSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    cells_images_dir = reader.value(entry + "/@cells_images_dir", "");
    num_consume_for_complete = unsigned_value(reader, entry + "/@num_consume_for_complete");
    board_pos = int_pair(reader, entry + "/board/@pos");
    const math::Vector2I rows_cols = int_pair(reader, entry + "/board/@rows_cols");
    rows = bounded_side(rows_cols.x, "rows");
    cols = bounded_side(rows_cols.y, "columns");
    consume_num = unsigned_value(reader, entry + "/consume/@num");
    consume_dist_start = unsigned_value(reader, entry + "/consume/@dist_start");
    consume_dist_finish = unsigned_value(reader, entry + "/consume/@dist_finish");
    line_initial_speed = reader.get_float(entry + "/line/@initial_speed", 0);
    line_acceleration = reader.get_float(entry + "/line/@acceleration", 0);
    line_speed_max = reader.get_float(entry + "/line/@speed_max", 0);
    line_back_accel_path = reader.get_float(entry + "/line/@back_accel_path", 0);
    element_size = int_pair(reader, entry + "/elements/@element_size");
    normal1_time_interval = float_pair(reader, entry + "/elements/states/normal1/@time_interval");

    // Runs shown near one grid position must have gone out before those of the next one
    // light up, or two sets would show while only one can be consumed.
    const unsigned dist_sum = consume_dist_start + consume_dist_finish;
    // With a start of 10 and a finish of 15 the sum is 25: an element 60 wide passes, one 20 wide
    // is logged. The values are kept either way.
    if (dist_sum >= unsigned(element_size.x))
        soft_check_failed("Надо чтоб: consume_dist_start + consume_dist_finish < element_size.x, иначе возможен "
                          "случай когда предыдущие не погасяться, а уже включ-ся новые, хотя сгорит только в одном "
                          "случае");
    if (dist_sum >= unsigned(element_size.y))
        soft_check_failed("Надо чтоб: consume_dist_start + consume_dist_finish < element_size.y, иначе возможен "
                          "случай когда предыдущие не погасяться, а уже включ-ся новые, хотя сгорит только в одном "
                          "случае");

    // Emptied so that a second load() replaces the kinds instead of adding to them.
    elements.clear();
    for (std::size_t n = 0;; ++n) {
        const std::string element_path = entry + "/element" + std::to_string(n);
        ShifterElementSettings element;
        element.id = reader.value(element_path + "/@id", "");
        // The first gap ends the list: given element0, element1 and element3, only two kinds are
        // read, so a kind's number always equals its index.
        if (element.id.empty())
            break;
        for (int look = 0; look < look_count; ++look)
            element.states[std::size_t(look)] = read_state(reader, element_path + "/states/" + shifter_look_name(look));
        elements.push_back(std::move(element));
    }
}

} // namespace korvo::shifter
