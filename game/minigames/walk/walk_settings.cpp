/*
 * Fills the walk's settings from one XML entry and evaluates the keyed effects read from it. load
 * joins the entry path with fixed key names, turns position texts into points and gathers numbered
 * nodes into key lists, which value_at later interpolates by time. Missing values become zeros or
 * empty lists, so loading runs to its end whatever the entry lacks.
 */
#include "game/minigames/walk/walk_settings.h"

#include "data_access/xml_attributes_reader.h"
#include "game/lib/value_readers.h"
#include "k/log.h"

#include <cstdlib>

namespace korvo::walk {

namespace {

// The nodes "key_0", "key_1", ... below the path, up to the first that lacks a time or a
// value.
TimeValueKeys read_keys(const engine::XmlReader& reader, const std::string& path)
{
    TimeValueKeys keys;
    for (int i = 0;; ++i) {
        const std::string node = path + "/key_" + std::to_string(i);
        // The numbering must start at 0 and have no gaps: with key_0, key_1 and key_3 present,
        // only the first two are read.
        if (!reader.exists(node + "/@time") || !reader.exists(node + "/@value"))
            break;
        keys.keys.emplace_back(reader.get_float(node + "/@time", 0), reader.get_float(node + "/@value", 0));
    }
    return keys;
}

math::Point2F read_position(const engine::XmlReader& reader, const std::string& key)
{
    return walk_position_from_text(game::lib::xml_string(reader, key, "", true));
}

} // namespace

// Times are expected to grow in file order. With keys (0, 0) and (2, 10), time 0.5 gives 2.5. A
// time shared by two inner keys makes a jump: the earlier key's value holds at that instant, and
// the later one starts the next stretch.
float TimeValueKeys::value_at(float time) const
{
    if (keys.empty())
        return 0;
    if (time >= keys.back().first)
        return keys.back().second;
    if (time <= keys.front().first)
        return keys.front().second;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const auto& [t1, v1] = keys[i];
        if (t1 < time)
            continue;
        // Here t0 < time <= t1, because the previous key was either passed over by the loop or is
        // the first key, already ruled out above.
        const auto& [t0, v0] = keys[i - 1];
        return t1 > t0 ? v0 + (v1 - v0) * (time - t0) / (t1 - t0) : v1;
    }
    return keys.back().second;
}

math::Point2F walk_position_from_text(const std::string& text)
{
    const float x = static_cast<float>(std::atof(text.c_str()));
    const std::size_t separator = text.find(';');
    // "12.5;40" gives (12.5, 40). For a text that ends in the separator the pointer reaches the
    // terminating zero, which atof reads as 0.
    const float y = separator == std::string::npos ? 0.f : static_cast<float>(std::atof(text.c_str() + separator + 1));
    return {x, y};
}

void WalkSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    using game::lib::xml_float;
    graphics_dir = game::lib::xml_string(reader, entry + "/@graphics_dir", "", true);
    hero_speeds.load(reader, entry + "/hero_speed_params");
    enemy_speeds.load(reader, entry + "/enemy_speed_params");
    enemy_turn_to_hero_radius = xml_float(reader, entry + "/enemy/@turn_to_hero_radius", 0, true);
    enemy_turn_to_hero_speed = xml_float(reader, entry + "/enemy/@turn_to_hero_speed", 0, true);
    hero_start_position = read_position(reader, entry + "/hero_start/@position");
    hero_start_angle = xml_float(reader, entry + "/hero_start/@angle", 0, false);
    finish_position = read_position(reader, entry + "/hero_finish/@position");
    finish_radius = xml_float(reader, entry + "/hero_finish/@radius", 0, true);
    finish_animation_play_time = xml_float(reader, entry + "/hero_finish/@animation_play_time", 0, false);
    enemy_vision_detection_animation = read_keys(reader, entry + "/enemy/vision_detection_animation");
    // An empty list does not stop the loading; its effect then has the constant value 0 and a last
    // time of 0.
    soft_check(!enemy_vision_detection_animation.keys.empty(), "!enemy_vision_detection_animation.keys.empty()");
    win_effect_hero_scaling_animation = read_keys(reader, entry + "/win_effect/hero_scaling_animation");
    soft_check(!win_effect_hero_scaling_animation.keys.empty(), "!win_effect_hero_scaling_animation.keys.empty()");
}

} // namespace korvo::walk
