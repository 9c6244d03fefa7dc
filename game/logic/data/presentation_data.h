#pragma once
// Presentations: how an object looks and behaves in one state (image or animation,
// drawing mode, title and keys for the task list, taking region, junction point,
// light source, dependences), with the out data of cyclic, rain and compound
// presentations; and the catalogue's shadow records.
#include "game/lib/boxed_optional.h"
#include "game/logic/data/keys.h"
#include "game/logic/data/xml_values.h"
#include "k/math/rect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::game::logic {

namespace presentation_data {

enum OutType : int { out_usual = 0, out_cyclic = 1, out_rain = 2, out_animation_3d = 3, out_compound = 4, out_mask = 5 };
enum OutMaskType : int { out_mask_default = 0, out_mask_by_torch = 1 };
enum TakingRegionType : int { take_by_image = 0, take_by_image_box = 1, take_by_box = 2 };
enum DrawOrder : int { draw_above_obj = 0, draw_below_obj = 1 };
using LightSourceDrawOrder = DrawOrder;

// Words of the enumerations; an unknown word is logged and gives the number of words.
int out_type_from_str(std::string_view text);
std::string out_type_to_str(int type);
int torch_mode_from_str(std::string_view text);
std::string torch_mode_to_str(int mode);
int taking_region_type_from_str(std::string_view text);
std::string taking_region_type_to_str(int type);
int draw_order_from_str(std::string_view text);
std::string draw_order_to_str(int order);

class ColorDependence {
public:
    static constexpr int by_intersection_area_torch_and_obj = 0;
    bool read_xml(const engine::XmlAttributesReader& reader, const std::string& key);
    bool read_xml(const engine::XmlElements& elements);
    void write_xml(XmlNode& node) const;

    int type = by_intersection_area_torch_and_obj;
    Name obj_data_id;
};

class PlayingSpeedDependence {
public:
    static constexpr int by_cursor_speed = 0;
    bool read_xml(const engine::XmlAttributesReader& reader, const std::string& key);
    bool read_xml(const engine::XmlElements& elements);
    void write_xml(XmlNode& node) const;
    // Linear between the two cursor speeds, clamped outside them.
    float playing_speed(float cursor_speed) const;

    int type = by_cursor_speed;
    float cursor_speed_0 = 0.0f;
    float cursor_speed_1 = 0.0f;
    float playing_speed_0 = 0.0f;
    float playing_speed_1 = 0.0f;
};

struct LightSource {
    Name presentation_id;            // a light-source record of the catalogue
    math::Vector2F fire_point;
    int draw_order = draw_below_obj; // reading a presentation gives above_obj when absent
    std::string turn_on_obj_key;
    bool turn_off_available = false;
};

struct CyclicOutData {
    math::Vector2I output_size;
    float cycle_time = 0.0f;
};

struct RainData {
    std::string drop_image_path;
    std::string drop_landing_image_path;
    math::Vector2F speed_interval;
    math::Vector2F angle_interval;
    float num_per_sec = 0.0f;
    float acceleration = 0.0f;
    float drop_landing_animation_time = 0.0f;
    math::Vector2I drop_landing_animation_center;
    math::Vector2F raining_time_interval;
    math::Vector2F between_rainings_time_interval;
    std::string darkening_image_path;
    ValueTimeKeys darkening_animation_data;
    float darkening_increasing_decreasing_speed = 1.0f;
};

struct CompoundPart {
    std::string file_name;
    math::Vector2F shift;
};

struct CompoundOutData {
    std::vector<CompoundPart> parts;
    bool install_parts_in_order = false;
};

} // namespace presentation_data

class PresentationData {
public:
    // False, reading nothing more, when the element has neither "/@id" nor "/@file_name".
    bool read_xml(const engine::XmlAttributesReader& reader, const std::string& key);
    // The same from the presentation's elements, each read once.
    bool read_xml(const engine::XmlElements& presentation);
    // The same reading in two steps, for a reader that finds the record by its id
    // first: read_id reads the element's own attributes and the id they give (false,
    // as read_xml, without "id" and "file_name"); read_rest then sets every field from
    // them and from the inner elements, whatever the record held before, so reading
    // into a record read before gives what reading into a fresh one gives.
    // read_id pools a new id's title key beside it (title_key; the empty name when it
    // did not), and read_rest takes that name for the title key's text.
    struct Attributes {
        engine::XmlAttributeValues values;
        Name id;
        Name title_key;
    };
    static bool read_id(const engine::XmlElements& presentation, Attributes& attributes);
    void read_rest(const engine::XmlElements& presentation, const Attributes& attributes);
    void write_xml(XmlNode& node) const;
    void set_id(Name new_id, std::string new_file_name)
    {
        id = new_id;
        file_name = std::move(new_file_name);
    }

    // The out data of the rarer output types kept apart: most records hold none, and a
    // catalogue holds records by the thousand, each read into in full at every reading.
    lib::BoxedOptional<presentation_data::RainData> rain_data;
    lib::BoxedOptional<presentation_data::CyclicOutData> cyclic_out_data;
    int out_type = presentation_data::out_usual;
    int out_mask_type = presentation_data::out_mask_default;
    presentation_data::CompoundOutData compound_out_data;
    // Run-time only: the area of a mask presentation changed by painting.
    math::RectI changed_pixels;
    Name id;
    std::string file_name;
    // The junction point in use: the file's, times the image's scaling.
    math::Vector2F junction_point;
    // The junction point as the file gives it, before any scaling: what write_xml writes,
    // so that a record saved and read again is scaled once, not once per round trip.
    math::Vector2F junction_point_in_file;
    // Both at once: a point of an unscaled record.
    void set_junction_point(const math::Vector2F& point)
    {
        junction_point = point;
        junction_point_in_file = point;
    }
    std::shared_ptr<presentation_data::ColorDependence> color_dependence;
    std::shared_ptr<presentation_data::PlayingSpeedDependence> playing_speed_dependence;
    int num_rows = 1;
    float play_time = 1.0f;
    math::Vector2F animation_cycles_interval;
    float tip_progress = 0.0f;
    int taking_region_type = presentation_data::take_by_image;
    // (x0, y0, x1, y1) as left, top, right, bottom.
    math::RectI taking_box;
    // The flags side by side, where each alone would take a word's room.
    bool additive = false;
    bool animation_looped = true;
    bool takeable = true;
    Name synchronize_animation_frames_with_obj;
    Name title_key;
    Keys keys;
    std::shared_ptr<presentation_data::LightSource> light_source;
};

class ShadowData {
public:
    // Logs when "/@file_name" is missing; the junction point defaults to (0, 0).
    void read_xml(const engine::XmlAttributesReader& reader, const std::string& key);
    void read_xml(const engine::XmlElements& elements);
    // The same for an entry of a list, which ends at one without "file_name": false
    // there, with nothing read or logged.
    bool read_entry_xml(const engine::XmlElements& elements);
    void write_xml(engine::XmlDocument& document, const std::string& node_path) const;

    std::string file_name;
    math::Vector2F junction_point;
};

} // namespace korvo::game::logic
