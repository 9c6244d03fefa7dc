/*
 * Fills the pipe-move settings from one configuration entry whose path is given as a prefix. load
 * reads attributes of the entry itself and of its "element" child through small helpers that turn
 * text into numbers, pairs and colours, then collects the numbered creation zones until one is
 * missing. Numbers that cannot be converted become 0 instead of stopping the load, so a zero may
 * mean an absent key, a bad value or a real zero.
 */
#include "game/minigames/pipe_move/pipe_move_settings.h"

#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "game/lib/value_parse.h"
#include "game/lib/value_readers.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace korvo::pipe_move {

using game::minigames::ZoneBox;

namespace {

// The key's value converted as the configuration converts it, or 0 when the key is
// absent. A value that is no number is logged and read as 0: the host makes the game
// outside any handler, so an error thrown here would end the program.
template <class T> T number(const engine::XmlReader& reader, const std::string& key)
{
    // An absent key returns quietly, while a present but bad one is logged below with its key and
    // text.
    const std::string* text = reader.find(key);
    if (!text)
        return T(0);
    try {
        return static_cast<T>(engine::ConfigAttribute(*text));
    } catch (const std::exception& error) {
        soft_check_failed(error.what(), ": ", key, " = ", *text);
        return T(0);
    }
}

// An absent key gives an empty string, which the pair and colour helpers then pass on to their
// parsers.
std::string text(const engine::XmlReader& reader, const std::string& key) { return reader.value(key, ""); }

math::Vector2I int_pair(const engine::XmlReader& reader, const std::string& key)
{
    return game::lib::to_vector2i(game::lib::vector2i_from_string(text(reader, key), false));
}

math::Vector2F float_pair(const engine::XmlReader& reader, const std::string& key)
{
    return game::lib::to_vector2f(game::lib::vector2f_from_string(text(reader, key), false));
}

fw::Color colour(const engine::XmlReader& reader, const std::string& key)
{
    return game::lib::opaque_color(text(reader, key));
}

} // namespace

void PipeMoveSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    graphics_dir = text(reader, entry + "/@graphics_dir");
    visible_pixel_alpha = number<unsigned>(reader, entry + "/@visible_pixel_alpha");
    attach_radius = number<unsigned>(reader, entry + "/@attach_radius");
    attaching_time = number<float>(reader, entry + "/@attaching_time");
    attaching_animation_play_time = number<float>(reader, entry + "/@attaching_animation_play_time");
    attaching_animation_image_path = text(reader, entry + "/@attaching_animation_image_path");
    down_shadow_shift = int_pair(reader, entry + "/element/@down_shadow_shift");
    up_shadow_shift = int_pair(reader, entry + "/element/@up_shadow_shift");
    // These three are relative to graphics_dir, which the path methods put in front of them. The
    // animation and leak image paths are stored as written and not joined here.
    pipe_relative_path = text(reader, entry + "/@pipe_relative_path");
    cutting_mask_relative_path = text(reader, entry + "/@cutting_mask_relative_path");
    marking_mask_relative_path = text(reader, entry + "/@marking_mask_relative_path");
    element_shadow_alpha = number<int>(reader, entry + "/@element_shadow_alpha");
    leak_spots_per_sec = number<float>(reader, entry + "/@leak_spots_per_sec");
    leak_spot_play_time = number<float>(reader, entry + "/@leak_spot_play_time");
    // One attribute holds both limits, the first as minimum and the second as maximum. Their order
    // is not checked, so "min" is the larger one if the entry has them reversed.
    const math::Vector2F speeds = float_pair(reader, entry + "/@leak_spot_speed_interval");
    leak_spot_speed_min = speeds.x;
    leak_spot_speed_max = speeds.y;
    leak_image_path = text(reader, entry + "/@leak_image_path");
    // Read by its own type and not through number, so the handler there does not cover it.
    shift_mover_params.read(reader, entry + "/element/shift_mover_params");
    detach_radius = number<int>(reader, entry + "/element/@detach_radius");
    up_scale = number<float>(reader, entry + "/element/@up_scale");
    color_change_time = number<float>(reader, entry + "/element/@color_change_time");
    // The four colours are assigned on every load, so the defaults in the class hold only until
    // then.
    not_attached_color = colour(reader, entry + "/element/@not_attached_color");
    connected_with_begin_color = colour(reader, entry + "/element/@connected_with_begin_color");
    connected_with_end_color = colour(reader, entry + "/element/@connected_with_end_color");
    connected_with_begin_and_end_color = colour(reader, entry + "/element/@connected_with_begin_and_end_color");

    // Emptied first so that loading again replaces the zones instead of adding to them.
    elements_creation_zones.clear();
    for (int n = 0;; ++n) {
        const std::string zone = entry + "/elements_creation_zone_" + std::to_string(n);
        // Zones must be numbered from 0 without gaps, each with both attributes: given 0, 1 and 3,
        // only 0 and 1 are read.
        if (!reader.exists(zone + "/@position") || !reader.exists(zone + "/@dimensions"))
            break;
        const math::Vector2F position = float_pair(reader, zone + "/@position");
        const math::Vector2F dimensions = float_pair(reader, zone + "/@dimensions");
        // The box takes two corners, so the size is added to the position: (10, 20) with
        // dimensions (300, 100) gives (10, 20, 310, 120).
        elements_creation_zones.add_zone(std::make_shared<ZoneBox>(position.x, position.y, position.x + dimensions.x,
                                                                   position.y + dimensions.y));
    }
    // Having no zones is only reported; the load still completes with an empty list.
    soft_check(!elements_creation_zones.zones().empty(), "!elements_creation_zones.zones().empty()");
}

} // namespace korvo::pipe_move
