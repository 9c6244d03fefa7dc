#include "game/logic/data/presentation_data.h"

#include "game/lib/enum_string.h"
#include "k/log.h"

namespace korvo::game::logic {

namespace presentation_data {

namespace {
const char* const out_type_names[] = {"usual", "cyclic", "rain", "animation_3d", "compound", "mask"};
const char* const out_mask_names[] = {"default", "by_torch"};
const char* const taking_region_names[] = {"take_by_image", "take_by_image_box", "take_by_box"};
const char* const draw_order_names[] = {"above_obj", "below_obj"};
} // namespace

int out_type_from_str(std::string_view text)
{
    int type = lib::enum_from_string(out_type_names, text, false);
    if (type == static_cast<int>(std::size(out_type_names))) {
        soft_check_failed("Unknown out_type: " + std::string(text));
        return out_usual;
    }
    return type;
}
std::string out_type_to_str(int type) { return lib::enum_to_string(out_type_names, type); }
int torch_mode_from_str(std::string_view text) { return lib::enum_from_string(out_mask_names, text); }
std::string torch_mode_to_str(int mode) { return lib::enum_to_string(out_mask_names, mode); }
int taking_region_type_from_str(std::string_view text) { return lib::enum_from_string(taking_region_names, text); }
std::string taking_region_type_to_str(int type) { return lib::enum_to_string(taking_region_names, type); }
int draw_order_from_str(std::string_view text) { return lib::enum_from_string(draw_order_names, text); }
std::string draw_order_to_str(int order) { return lib::enum_to_string(draw_order_names, order); }

bool ColorDependence::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    const std::string type_key = key + "/@type";
    if (!reader.exists(type_key))
        return false;
    const std::string& type_str = reader.value(type_key);
    if (!soft_check(type_str == "by_intersection_area_torch_and_obj",
                    "type_str == \"by_intersection_area_torch_and_obj\""))
        return false;
    type = by_intersection_area_torch_and_obj;
    obj_data_id = Name(reader.value(key + "/@obj_data_id"));
    return true;
}

void ColorDependence::write_xml(XmlNode& node) const
{
    if (!soft_check(type == by_intersection_area_torch_and_obj,
                    "type == by_intersection_area_torch_and_obj && types_num == 1"))
        return;
    set_attr(node, "type", "by_intersection_area_torch_and_obj");
    set_attr(node, "obj_data_id", obj_data_id.view());
}

bool PlayingSpeedDependence::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    const std::string type_key = key + "/@type";
    if (!soft_check(reader.exists(type_key) && reader.value(type_key) == "by_cursor_speed",
                    "type_str == \"by_cursor_speed\""))
        return false;
    type = by_cursor_speed;
    cursor_speed_0 = reader.get_float(key + "/@cursor_speed_0", 0.0f);
    cursor_speed_1 = reader.get_float(key + "/@cursor_speed_1", 0.0f);
    playing_speed_0 = reader.get_float(key + "/@playing_speed_0", 0.0f);
    playing_speed_1 = reader.get_float(key + "/@playing_speed_1", 0.0f);
    return true;
}

void PlayingSpeedDependence::write_xml(XmlNode& node) const
{
    if (!soft_check(type == by_cursor_speed, "type == by_cursor_speed && types_num == 1"))
        return;
    set_attr(node, "type", "by_cursor_speed");
    set_attr(node, "cursor_speed_0", float_text(cursor_speed_0));
    set_attr(node, "cursor_speed_1", float_text(cursor_speed_1));
    set_attr(node, "playing_speed_0", float_text(playing_speed_0));
    set_attr(node, "playing_speed_1", float_text(playing_speed_1));
}

float PlayingSpeedDependence::playing_speed(float v) const
{
    soft_check(cursor_speed_0 <= cursor_speed_1, "cursor_speed_0 <= cursor_speed_1");
    if (v <= cursor_speed_0)
        return playing_speed_0;
    if (v >= cursor_speed_1)
        return playing_speed_1;
    return playing_speed_0 + (playing_speed_1 - playing_speed_0) * (v - cursor_speed_0) / (cursor_speed_1 - cursor_speed_0);
}

} // namespace presentation_data

using namespace presentation_data;

namespace {

void read_cyclic(const XmlAttributesReader& reader, const std::string& p, CyclicOutData& data)
{
    data.cycle_time = reader.get_float(p + "/cyclic_out_data/@cycle_time", 0.0f);
    const std::string size_key = p + "/cyclic_out_data/@output_size";
    if (!reader.exists(size_key))
        log_missing_value(size_key);
    data.output_size = xml_read_vector2i(reader, size_key, "0;0");
}

void read_rain(const XmlAttributesReader& reader, const std::string& p, RainData& data)
{
    const std::string r = p + "/rain_data";
    auto required_pair_f = [&](const char* tail) {
        const std::string key = r + tail;
        if (!reader.exists(key))
            log_missing_value(key);
        return xml_read_vector2f(reader, key, "0;0");
    };
    data.drop_image_path = reader.value(r + "/@drop_image_path");
    data.drop_landing_image_path = reader.value(r + "/@drop_landing_image_path");
    data.speed_interval = required_pair_f("/@speed_interval");
    data.angle_interval = required_pair_f("/@angle_interval");
    data.num_per_sec = reader.get_float(r + "/@num_per_sec", 0.0f);
    data.acceleration = reader.get_float(r + "/@acceleration", 0.0f);
    data.drop_landing_animation_time = reader.get_float(r + "/@drop_landing_animation_time", 0.0f);
    {
        const std::string key = r + "/@drop_landing_animation_center";
        if (!reader.exists(key))
            log_missing_value(key);
        data.drop_landing_animation_center = xml_read_vector2i(reader, key, "0;0");
    }
    data.raining_time_interval = xml_read_vector2f(reader, r + "/@raining_time_interval", "0;0");
    data.between_rainings_time_interval = xml_read_vector2f(reader, r + "/@between_rainings_time_interval", "0;0");
    data.darkening_image_path = reader.value(r + "/@darkening_image_path");
    read_value_time_keys(reader, r + "/darkening_animation_data", data.darkening_animation_data);
    data.darkening_increasing_decreasing_speed =
        reader.get_float(r + "/@darkening_increasing_decreasing_speed", 1.0f);
}

void read_compound(const XmlAttributesReader& reader, const std::string& p, CompoundOutData& data)
{
    const std::string c = p + "/compound_out_data";
    data.parts.clear();
    for (int n = 0;; ++n) {
        const std::string q = numbered(c + "/part_", n);
        auto file_it = reader.find(q + "/@file_name");
        const std::string shift_key = q + "/@shift";
        if (file_it == nullptr || !reader.exists(shift_key))
            break;
        data.parts.push_back({*file_it, xml_read_vector2f(reader, shift_key, "0;0")});
    }
    data.install_parts_in_order = reader.get_bool(c + "/@install_parts_in_order", false);
}

} // namespace

bool PresentationData::read_xml(const XmlAttributesReader& reader, const std::string& p)
{
    const std::string id_key = p + "/@id";
    const std::string file_key = p + "/@file_name";
    const bool has_id = reader.exists(id_key);
    const bool has_file = reader.exists(file_key);
    if (!has_id && !has_file)
        return false;
    id = Name(reader.value(has_id ? id_key : file_key));
    soft_check(has_file, "xml_reader.exists(value_xml_path)");
    file_name = reader.value(file_key);

    if (reader.exists(p + "/@title_key"))
        title_key = Name(reader.value(p + "/@title_key"));
    takeable = reader.get_bool(p + "/@takeable", true);
    if (reader.exists(p + "/@taking_region_type"))
        taking_region_type = taking_region_type_from_str(reader.value(p + "/@taking_region_type"));
    if (reader.get_bool(p + "/@take_by_box", false))
        taking_region_type = take_by_image_box;
    if (taking_region_type == take_by_box) {
        const std::string center_key = p + "/taking_box/@center_shift";
        const std::string size_key = p + "/taking_box/@size";
        soft_check(reader.exists(center_key) && reader.exists(size_key),
                   "xml_reader.exists(center_shift_key) && xml_reader.exists(size_key)");
        const math::Vector2I center = xml_read_vector2i(reader, center_key, "0;0");
        const math::Vector2I size = xml_read_vector2i(reader, size_key, "0;0");
        taking_box = math::RectI(center.x, center.y, center.x + size.x, center.y + size.y);
    }
    set_junction_point(xml_read_vector2f(reader, p + "/@junction_point", "0;0"));
    num_rows = reader.get_int(p + "/@num_rows", num_rows);
    animation_looped = reader.get_bool(p + "/@animation_looped", animation_looped);
    animation_cycles_interval = xml_read_vector2f(reader, p + "/@animation_cycles_interval", "0;0");
    synchronize_animation_frames_with_obj = Name(reader.value(p + "/@synchronize_animation_frames_with_obj"));
    additive = reader.get_bool(p + "/@additive", additive);
    tip_progress = reader.get_float(p + "/@tip_progress", tip_progress);
    play_time = reader.get_float(p + "/@play_time", play_time);

    if (reader.exists(p + "/color_dependence/@type")) {
        color_dependence = std::make_shared<ColorDependence>();
        soft_check(color_dependence->read_xml(reader, p + "/color_dependence"), "loaded");
    }
    if (reader.exists(p + "/playing_speed_dependence/@type")) {
        playing_speed_dependence = std::make_shared<PlayingSpeedDependence>();
        soft_check(playing_speed_dependence->read_xml(reader, p + "/playing_speed_dependence"), "loaded");
    }
    const std::string light_key = p + "/light_source";
    if (reader.exists(light_key + "/@presentation_id")) {
        const std::string fire_key = light_key + "/@fire_point";
        soft_check(reader.exists(fire_key), "xml_reader.exists(fire_point_key)");
        light_source = std::make_shared<LightSource>();
        light_source->presentation_id = Name(reader.value(light_key + "/@presentation_id"));
        light_source->fire_point = math::Vector2F(xml_read_vector2i(reader, fire_key, "0;0"));
        light_source->draw_order = draw_order_from_str(reader.value(light_key + "/@draw_order", "above_obj"));
        light_source->turn_on_obj_key = reader.value(light_key + "/@turn_on_obj_key");
        light_source->turn_off_available = reader.get_bool(light_key + "/@turn_off_available", false);
    }
    keys.clear();
    for (int n = 0;; ++n) {
        auto it = reader.find(numbered(p + "/@key", n));
        if (it == nullptr)
            break;
        keys.add(*it);
    }
    out_type = reader.exists(p + "/@out_type") ? out_type_from_str(reader.value(p + "/@out_type")) : out_usual;
    out_mask_type = torch_mode_from_str(reader.value(p + "/out_mask/@type", "default"));

    switch (out_type) {
    case out_cyclic: read_cyclic(reader, p, cyclic_out_data.emplace()); break;
    case out_rain: read_rain(reader, p, rain_data.emplace()); break;
    case out_compound: read_compound(reader, p, compound_out_data); break;
    default: break;
    }
    return true;
}

void PresentationData::write_xml(XmlNode& node) const
{
    set_attr(node, "id", id.view());
    set_attr(node, "file_name", file_name);
    set_attr(node, "title_key", title_key.view());
    set_attr(node, "takeable", bool_text(takeable));
    set_attr(node, "taking_region_type", taking_region_type_to_str(taking_region_type));
    if (taking_region_type == take_by_box) {
        auto box = node.add_child("taking_box");
        set_attr(*box, "center_shift", pair_text(math::Vector2I(taking_box.left, taking_box.top)));
        set_attr(*box, "size", pair_text(math::Vector2I(taking_box.right - taking_box.left,
                                                         taking_box.bottom - taking_box.top)));
    }
    set_attr(node, "junction_point", pair_text(junction_point_in_file));
    set_attr(node, "num_rows", std::to_string(num_rows));
    set_attr(node, "animation_looped", bool_text(animation_looped));
    set_attr(node, "animation_cycles_interval", pair_text(animation_cycles_interval));
    set_attr(node, "synchronize_animation_frames_with_obj", synchronize_animation_frames_with_obj.view());
    set_attr(node, "additive", bool_text(additive));
    set_attr(node, "tip_progress", float_text(tip_progress));
    set_attr(node, "play_time", float_text(play_time));
    if (color_dependence)
        color_dependence->write_xml(*node.add_child("color_dependence"));
    if (playing_speed_dependence)
        playing_speed_dependence->write_xml(*node.add_child("playing_speed_dependence"));
    if (light_source) {
        auto light = node.add_child("light_source");
        set_attr(*light, "presentation_id", light_source->presentation_id.view());
        set_attr(*light, "fire_point", pair_text(light_source->fire_point));
        set_attr(*light, "draw_order", draw_order_to_str(light_source->draw_order));
        set_attr(*light, "turn_on_obj_key", light_source->turn_on_obj_key);
        set_attr(*light, "turn_off_available", bool_text(light_source->turn_off_available));
    }
    int n = 0;
    for (const std::string& key : keys.keys())
        set_attr(node, numbered("key", n++), key);
    set_attr(node, "out_type", out_type_to_str(out_type));
    set_attr(*node.add_child("out_mask"), "type", torch_mode_to_str(out_mask_type));

    if (out_type == out_cyclic) {
        const CyclicOutData data = cyclic_out_data.value_or(CyclicOutData());
        auto child = node.add_child("cyclic_out_data");
        set_attr(*child, "cycle_time", float_text(data.cycle_time));
        set_attr(*child, "output_size", pair_text(data.output_size));
    } else if (out_type == out_rain) {
        const RainData data = rain_data.value_or(RainData());
        auto child = node.add_child("rain_data");
        set_attr(*child, "drop_image_path", data.drop_image_path);
        set_attr(*child, "drop_landing_image_path", data.drop_landing_image_path);
        set_attr(*child, "speed_interval", pair_text(data.speed_interval));
        set_attr(*child, "angle_interval", pair_text(data.angle_interval));
        set_attr(*child, "num_per_sec", float_text(data.num_per_sec));
        set_attr(*child, "acceleration", float_text(data.acceleration));
        set_attr(*child, "drop_landing_animation_time", float_text(data.drop_landing_animation_time));
        set_attr(*child, "drop_landing_animation_center", pair_text(data.drop_landing_animation_center));
        set_attr(*child, "raining_time_interval", pair_text(data.raining_time_interval));
        set_attr(*child, "between_rainings_time_interval", pair_text(data.between_rainings_time_interval));
        set_attr(*child, "darkening_image_path", data.darkening_image_path);
        write_value_time_keys(*child->add_child("darkening_animation_data"), data.darkening_animation_data);
        set_attr(*child, "darkening_increasing_decreasing_speed",
                 float_text(data.darkening_increasing_decreasing_speed));
    } else if (out_type == out_compound) {
        auto child = node.add_child("compound_out_data");
        for (std::size_t i = 0; i < compound_out_data.parts.size(); ++i) {
            auto part = child->add_child(numbered("part_", static_cast<int>(i)));
            set_attr(*part, "file_name", compound_out_data.parts[i].file_name);
            set_attr(*part, "shift", pair_text(compound_out_data.parts[i].shift));
        }
        set_attr(*child, "install_parts_in_order", bool_text(compound_out_data.install_parts_in_order));
    }
}

void ShadowData::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    const std::string name_key = key + "/@file_name";
    soft_check(reader.exists(name_key), "xml_reader.exists(name_key)");
    file_name = reader.value(name_key);
    junction_point = xml_read_vector2f(reader, key + "/@junction_point", "0;0");
}

void ShadowData::write_xml(XmlDocument& document, const std::string& node_path) const
{
    XmlNodePtr node = document.find_node(node_path);
    if (!node)
        node = document.create_node(node_path);
    if (!node)
        return;
    set_attr(*node, "file_name", file_name);
    set_attr(*node, "junction_point", pair_text(junction_point));
}

} // namespace korvo::game::logic
