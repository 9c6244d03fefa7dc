/*
 * Reads presentation and shadow records from XML elements and writes them back under the same
 * names. A presentation is read in two steps: read_id makes one pass over the attributes and
 * settles the id, then read_rest fills the record from those values and from inner elements.
 * Records may be read again in place, so whatever the element lacks returns to its default and
 * names or texts are replaced only when they changed. The output type decides which extra block,
 * cyclic, rain or compound, is read and written, and the blocks of other types are cleared. Bad
 * input is mostly reported by soft checks while reading goes on with defaults.
 */
#include "game/logic/data/presentation_data.h"

#include "game/lib/enum_string.h"
#include "k/log.h"
#include "k/str_dup_ahead.h"

namespace korvo::game::logic {

using engine::XmlAttributeNames;
using engine::XmlAttributeValues;
using engine::XmlAttributesReader;
using engine::XmlDocument;
using engine::XmlElements;

namespace presentation_data {

namespace {
// A name's position in its table is the number it is turned into and written back from, so the
// order has to follow the enumerators of the header. A new name goes where its enumerator stands,
// not simply where it reads well.
const char* const out_type_names[] = {"usual", "cyclic", "rain", "animation_3d", "compound", "mask"};
const char* const out_mask_names[] = {"default", "by_torch"};
const char* const taking_region_names[] = {"take_by_image", "take_by_image_box", "take_by_box"};
const char* const draw_order_names[] = {"above_obj", "below_obj"};
} // namespace

// The lookup answers an unknown text with the length of the table, 6 here, one past the last type.
// That number is no type, so it is reported and replaced by out_usual, and the switch in read_rest
// then reads no extra block.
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
    return read_xml(XmlElements(reader, key));
}

// A missing type is a quiet false, an unknown one fails the check. Both leave before the first
// assignment, so the fields stay as they were.
bool ColorDependence::read_xml(const XmlElements& elements)
{
    // The values come back in the order of these names: v[0] is the type and v[1] the object. The
    // same pairing holds for the other name lists in this file.
    static const XmlAttributeNames names{"type", "obj_data_id"};
    XmlAttributeValues v;
    elements.read(names, v);
    const XmlValue& type_str = v[0];
    if (!type_str)
        return false;
    if (!soft_check(*type_str == "by_intersection_area_torch_and_obj",
                    "type_str == \"by_intersection_area_torch_and_obj\""))
        return false;
    type = by_intersection_area_torch_and_obj;
    obj_data_id = Name(value_text(v[1]));
    return true;
}

void ColorDependence::write_xml(XmlNode& node) const
{
    // Checked before the first attribute is set, so a record without a valid type leaves the node
    // empty instead of half written.
    if (!soft_check(type == by_intersection_area_torch_and_obj,
                    "type == by_intersection_area_torch_and_obj && types_num == 1"))
        return;
    set_attr(node, "type", "by_intersection_area_torch_and_obj");
    set_attr(node, "obj_data_id", obj_data_id.view());
}

bool PlayingSpeedDependence::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    return read_xml(XmlElements(reader, key));
}

// Here a missing type fails the check just as a wrong one does, unlike in ColorDependence.
// PresentationData calls it only after seeing that the attribute exists.
bool PlayingSpeedDependence::read_xml(const XmlElements& elements)
{
    static const XmlAttributeNames names{"type", "cursor_speed_0", "cursor_speed_1", "playing_speed_0",
                                         "playing_speed_1"};
    XmlAttributeValues v;
    elements.read(names, v);
    if (!soft_check(v[0] && *v[0] == "by_cursor_speed", "type_str == \"by_cursor_speed\""))
        return false;
    type = by_cursor_speed;
    cursor_speed_0 = value_float(v[1], 0.0f);
    cursor_speed_1 = value_float(v[2], 0.0f);
    playing_speed_0 = value_float(v[3], 0.0f);
    playing_speed_1 = value_float(v[4], 0.0f);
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

// Turns a cursor speed into a playing speed: constant outside the two cursor speeds and linear
// between them. With cursor speeds 100 and 300 and playing speeds 1 and 2, a cursor at 150 gives 1
// + 1 * 50 / 200 = 1.25, and one at 400 gives 2. playing_speed_1 may be the smaller one; the
// animation then slows down as the cursor speeds up.
float PlayingSpeedDependence::playing_speed(float v) const
{
    soft_check(cursor_speed_0 <= cursor_speed_1, "cursor_speed_0 <= cursor_speed_1");
    if (v <= cursor_speed_0)
        return playing_speed_0;
    // Together with the test above this also keeps the division below from a zero divisor: when
    // both cursor speeds are equal, a speed v is either at most or at least that value and has
    // returned by now.
    if (v >= cursor_speed_1)
        return playing_speed_1;
    return playing_speed_0 + (playing_speed_1 - playing_speed_0) * (v - cursor_speed_0) / (cursor_speed_1 - cursor_speed_0);
}

} // namespace presentation_data

using namespace presentation_data;

namespace {

// Only output_size is reported when it is missing, under its full key; a missing cycle_time
// becomes 0 without a word.
void read_cyclic(const XmlElements& p, CyclicOutData& data)
{
    static const XmlAttributeNames names{"cycle_time", "output_size"};
    const XmlElements c = p.child("cyclic_out_data");
    XmlAttributeValues v;
    c.read(names, v);
    data.cycle_time = value_float(v[0], 0.0f);
    if (!v[1])
        log_missing_value(c.key(names.name(1)));
    data.output_size = value_vector2i(v[1], "0;0");
}

void read_rain(const XmlElements& p, RainData& data)
{
    // Indices into v, in the order of the names below. An attribute added to one list must be
    // added to the other at the same place, or every later value would go to the wrong field.
    enum {
        drop_image_path, drop_landing_image_path, speed_interval, angle_interval, num_per_sec, acceleration,
        drop_landing_animation_time, drop_landing_animation_center, raining_time_interval,
        between_rainings_time_interval, darkening_image_path, darkening_increasing_decreasing_speed
    };
    static const XmlAttributeNames names{"drop_image_path", "drop_landing_image_path", "speed_interval",
                                         "angle_interval", "num_per_sec", "acceleration",
                                         "drop_landing_animation_time", "drop_landing_animation_center",
                                         "raining_time_interval", "between_rainings_time_interval",
                                         "darkening_image_path", "darkening_increasing_decreasing_speed"};
    const XmlElements r = p.child("rain_data");
    XmlAttributeValues v;
    r.read(names, v);
    // Reports a missing pair but still gives "0;0", so a faulty element yields a complete record.
    // The two time intervals further down use the same default without the report.
    auto required_pair_f = [&](int i) {
        if (!v[i])
            log_missing_value(r.key(names.name(i)));
        return value_vector2f(v[i], "0;0");
    };
    data.drop_image_path = value_text(v[drop_image_path]);
    data.drop_landing_image_path = value_text(v[drop_landing_image_path]);
    data.speed_interval = required_pair_f(speed_interval);
    data.angle_interval = required_pair_f(angle_interval);
    data.num_per_sec = value_float(v[num_per_sec], 0.0f);
    data.acceleration = value_float(v[acceleration], 0.0f);
    data.drop_landing_animation_time = value_float(v[drop_landing_animation_time], 0.0f);
    if (!v[drop_landing_animation_center])
        log_missing_value(r.key(names.name(drop_landing_animation_center)));
    data.drop_landing_animation_center = value_vector2i(v[drop_landing_animation_center], "0;0");
    data.raining_time_interval = value_vector2f(v[raining_time_interval], "0;0");
    data.between_rainings_time_interval = value_vector2f(v[between_rainings_time_interval], "0;0");
    data.darkening_image_path = value_text(v[darkening_image_path]);
    // The keys stand in an inner element of rain_data, not in its attributes, so the pass above
    // does not bring them.
    read_value_time_keys(r.child("darkening_animation_data"), data.darkening_animation_data);
    // The default is 1 here, while the other numbers of the block fall back to 0.
    data.darkening_increasing_decreasing_speed = value_float(v[darkening_increasing_decreasing_speed], 1.0f);
}

// The list has no stored length: parts are numbered from 0 and the first number lacking file_name
// or shift ends it. With part_0, part_1 and part_3 in the file, two parts are read and part_3 is
// not reached.
void read_compound(const XmlElements& p, CompoundOutData& data)
{
    const XmlElements c = p.child("compound_out_data");
    // This block is not made anew on each reading, so without the clearing a record read twice
    // would hold its parts twice.
    data.parts.clear();
    for (int n = 0;; ++n) {
        const XmlElements q = c.child("part_", n);
        const XmlValue file = q.find("file_name");
        const XmlValue shift = q.find("shift");
        if (!file || !shift)
            break;
        data.parts.push_back({std::string(*file), value_vector2f(shift, "0;0")});
    }
    data.install_parts_in_order = value_bool(c.find("install_parts_in_order"), false);
}

} // namespace

bool PresentationData::read_xml(const XmlAttributesReader& reader, const std::string& key)
{
    return read_xml(XmlElements(reader, key));
}

namespace {
// Indices into the values read with presentation_names(). Both lists have 15 entries in the same
// order and have to change together.
enum {
    a_id, a_file_name, a_title_key, a_takeable, a_taking_region_type, a_take_by_box, a_junction_point, a_num_rows,
    a_animation_looped, a_animation_cycles_interval, a_synchronize, a_additive, a_tip_progress, a_play_time, a_out_type
};

const XmlAttributeNames& presentation_names()
{
    // The second argument is the stem of the numbered attributes that hold the presentation's
    // keys. They are gathered in the same pass, and read_rest takes them from numbered().
    static const XmlAttributeNames names(
        {"id", "file_name", "title_key", "takeable", "taking_region_type", "take_by_box", "junction_point", "num_rows",
         "animation_looped", "animation_cycles_interval", "synchronize_animation_frames_with_obj", "additive",
         "tip_progress", "play_time", "out_type"},
        "key");
    return names;
}

// Pools the text only when the name holds another one: a record read again mostly
// keeps its names. Inline, as most calls find the name there already (the empty
// synchronisation name of nearly every presentation, fresh or not).
inline void set_name(Name& name, std::string_view text)
{
    if (name.view() != text)
        name = Name(text);
}
} // namespace

// False means the element describes no presentation, and this record is then untouched, since
// read_id writes only to the attributes passed to it.
bool PresentationData::read_xml(const XmlElements& p)
{
    Attributes attributes;
    if (!read_id(p, attributes))
        return false;
    read_rest(p, attributes);
    return true;
}

// Reads the attributes into the given holder and settles the id, without touching the record. An
// element with neither id nor file_name is refused; with a file_name alone, that text becomes the
// id, so file_name "lamp" without an id gives the id "lamp". The holder may come with an id
// already in it, which is kept when the text is the same.
bool PresentationData::read_id(const XmlElements& p, Attributes& attributes)
{
    const XmlAttributeValues& v = attributes.values;
    p.read(presentation_names(), attributes.values);
    const XmlValue& id_value = v[a_id];
    const XmlValue& file_value = v[a_file_name];
    if (!id_value && !file_value)
        return false;
    const std::string_view id_text = id_value ? *id_value : *file_value;
    // Cleared first because the holder may be used for several elements. Left empty, it tells
    // read_rest that no title key was pooled here and that it has to see to the title key itself.
    attributes.title_key = Name();
    // The id is already pooled, so the record has probably been read before and its title key may
    // well be unchanged too; set_name in read_rest pools that only if needed.
    if (attributes.id.view() == id_text)
        return true;
    // A new id mostly comes with a title key new to the record as well: both are pooled
    // at once, so that their lookups wait on memory side by side.
    const XmlValue& title_value = v[a_title_key];
    // One pooled name is enough when there is no title key or when its text equals the id's; in
    // the second case both names are the same one.
    if (!title_value || *title_value == id_text) {
        attributes.id = Name(id_text);
        if (title_value)
            attributes.title_key = attributes.id;
        return true;
    }
    const std::string_view texts[] = {id_text, *title_value};
    Name names[2];
    // The names come back in the order of the texts: the id first, then the title key.
    korvo::pool_all(texts, 2, names);
    attributes.id = names[0];
    attributes.title_key = names[1];
    return true;
}

// Fills the record from what read_id left in the same holder, so read_id must have succeeded on
// this element before. Absent attributes take the value of a default-made record, or a default
// written out in the line, instead of keeping what an earlier reading left.
void PresentationData::read_rest(const XmlElements& p, const Attributes& attributes)
{
    static const PresentationData fresh;
    const XmlAttributeValues& v = attributes.values;
    const XmlValue& file_value = v[a_file_name];
    id = attributes.id;
    // read_id accepts an element that has only an id, so a missing file name first shows here. It
    // is reported and the rest is read all the same.
    soft_check(file_value.has_value(), "xml_reader.exists(value_xml_path)");
    // A record read again mostly keeps its file name: the text is copied only when it
    // changed.
    if (const std::string_view file_text = value_text(file_value); file_name != file_text)
        set_text(file_name, file_text);
    // Comes from no attribute: each reading puts it back to its default, so nothing computed for
    // an earlier state of the record stays.
    changed_pixels = fresh.changed_pixels;

    // The name pooled by read_id is used only if its text is the one in the element. Otherwise, as
    // when read_id stopped at an unchanged id, set_name compares with the name the record already
    // has.
    if (const XmlValue& title_value = v[a_title_key]) {
        if (!attributes.title_key.empty() && attributes.title_key.view() == *title_value)
            title_key = attributes.title_key;
        else
            set_name(title_key, *title_value);
    } else {
        title_key = fresh.title_key;
    }
    takeable = value_bool(v[a_takeable], true);
    taking_region_type =
        v[a_taking_region_type] ? taking_region_type_from_str(*v[a_taking_region_type]) : fresh.taking_region_type;
    // This flag wins over taking_region_type when both are present, and it selects the box of the
    // image, not the explicit box of taking_box. write_xml saves only the resulting type, so the
    // flag does not appear in a written file.
    if (value_bool(v[a_take_by_box], false))
        taking_region_type = take_by_image_box;
    taking_box = fresh.taking_box;
    // The rectangle starts at center_shift and extends by size: "10;20" with "30;40" gives left
    // 10, top 20, right 40, bottom 60. write_xml undoes exactly this sum. For the other region
    // types the box keeps its default.
    if (taking_region_type == take_by_box) {
        const XmlElements box = p.child("taking_box");
        const XmlValue center_value = box.find("center_shift");
        const XmlValue size_value = box.find("size");
        soft_check(center_value && size_value, "xml_reader.exists(center_shift_key) && xml_reader.exists(size_key)");
        const math::Vector2I center = value_vector2i(center_value, "0;0");
        const math::Vector2I size = value_vector2i(size_value, "0;0");
        taking_box = math::RectI(center.x, center.y, center.x + size.x, center.y + size.y);
    }
    // Set through the setter and not by assignment: write_xml saves junction_point_in_file, which
    // nothing else in this function fills.
    set_junction_point(value_vector2f(v[a_junction_point], "0;0"));
    num_rows = value_int(v[a_num_rows], fresh.num_rows);
    animation_looped = value_bool(v[a_animation_looped], fresh.animation_looped);
    animation_cycles_interval = value_vector2f(v[a_animation_cycles_interval], "0;0");
    set_name(synchronize_animation_frames_with_obj, value_text(v[a_synchronize]));
    additive = value_bool(v[a_additive], fresh.additive);
    tip_progress = value_float(v[a_tip_progress], fresh.tip_progress);
    play_time = value_float(v[a_play_time], fresh.play_time);

    // Dropped before the blocks below, which run only when the inner elements exist. Otherwise a
    // record read again after such an element was removed would go on using the old data.
    color_dependence.reset();
    playing_speed_dependence.reset();
    light_source.reset();
    // Most presentations are one element without inner ones: their lookups are skipped.
    const bool inner = p.may_have_children();
    if (inner) {
        const XmlElements color = p.child("color_dependence");
        // The presence of the type decides whether there is a dependence at all, so an empty or
        // absent element leaves the pointer null.
        if (color.exists("type")) {
            color_dependence = std::make_shared<ColorDependence>();
            // The reading itself happens in the argument of the check; removing the check would
            // remove the reading too. The same goes for the playing speed below.
            soft_check(color_dependence->read_xml(color), "loaded");
        }
    }
    if (inner) {
        const XmlElements speed = p.child("playing_speed_dependence");
        if (speed.exists("type")) {
            playing_speed_dependence = std::make_shared<PlayingSpeedDependence>();
            soft_check(playing_speed_dependence->read_xml(speed), "loaded");
        }
    }
    if (inner) {
        static const XmlAttributeNames light_names{"presentation_id", "fire_point", "draw_order", "turn_on_obj_key",
                                                   "turn_off_available"};
        const XmlElements light = p.child("light_source");
        XmlAttributeValues l;
        light.read(light_names, l);
        // A light source exists only if it names its presentation. Its other attributes have
        // defaults, and of those only a missing fire_point is reported.
        if (l[0]) {
            soft_check(l[1].has_value(), "xml_reader.exists(fire_point_key)");
            light_source = std::make_shared<LightSource>();
            light_source->presentation_id = Name(*l[0]);
            light_source->fire_point = math::Vector2F(value_vector2i(l[1], "0;0"));
            light_source->draw_order = draw_order_from_str(value_text(l[2], "above_obj"));
            light_source->turn_on_obj_key = value_text(l[3]);
            light_source->turn_off_available = value_bool(l[4], false);
        }
    }
    keys.assign(v.numbered());
    out_type = v[a_out_type] ? out_type_from_str(*v[a_out_type]) : out_usual;
    // Resolved once, since most presentations have no inner elements and would otherwise search
    // the table for the same word on each reading.
    static const int default_mask_type = torch_mode_from_str("default");
    out_mask_type = inner ? torch_mode_from_str(value_text(p.child_find("out_mask", "type"), "default"))
                          : default_mask_type;

    // A record read again may have changed its type. If it was rain and is now cyclic, rain_data
    // is emptied here and cyclic_out_data is filled below, so only the block of the current type
    // holds data.
    if (out_type != out_cyclic)
        cyclic_out_data.reset();
    if (out_type != out_rain)
        rain_data.reset();
    if (out_type != out_compound) {
        compound_out_data.parts.clear();
        compound_out_data.install_parts_in_order = fresh.compound_out_data.install_parts_in_order;
    }
    // emplace() starts the cyclic and rain blocks from defaults even if they were filled before;
    // the compound block is a plain member that read_compound clears itself. Types without a block
    // of their own need nothing more.
    switch (out_type) {
    case out_cyclic: read_cyclic(p, cyclic_out_data.emplace()); break;
    case out_rain: read_rain(p, rain_data.emplace()); break;
    case out_compound: read_compound(p, compound_out_data); break;
    default: break;
    }
}

// Writes the attributes and inner elements that read_id and read_rest look for, so the two sides
// have to change together. Plain attributes are written even at their default values; optional
// parts are written only when the record has them.
void PresentationData::write_xml(XmlNode& node) const
{
    set_attr(node, "id", id.view());
    set_attr(node, "file_name", file_name);
    set_attr(node, "title_key", title_key.view());
    set_attr(node, "takeable", bool_text(takeable));
    set_attr(node, "taking_region_type", taking_region_type_to_str(taking_region_type));
    // Turns the corners back into start and size: left 10, top 20, right 40, bottom 60 become
    // "10;20" and "30;40". The other region types need no box, and the reader would not look for
    // one.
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
    // Numbered without gaps from 0, whatever numbers the keys had in the file they were read from.
    int n = 0;
    for (const std::string& key : keys.keys())
        set_attr(node, numbered("key", n++), key);
    set_attr(node, "out_type", out_type_to_str(out_type));
    // Written for the default mask as well, so a presentation saved here has at least one inner
    // element and takes the longer path through read_rest when it is read again.
    set_attr(*node.add_child("out_mask"), "type", torch_mode_to_str(out_mask_type));

    if (out_type == out_cyclic) {
        // The type can say cyclic while the block is empty, for instance when out_type was set in
        // code and not read. Defaults are written then, so the element still has its block. The
        // rain branch does the same.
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
        // The numbers run from 0 without gaps, as read_compound needs: it stops at the first one
        // missing. Both attributes are written for each part for the same reason.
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
    read_xml(XmlElements(reader, key));
}

namespace {
// Shared by both ways of reading a shadow, which take v[0] as the file name and v[1] as the
// junction point.
const XmlAttributeNames& shadow_names()
{
    static const XmlAttributeNames names{"file_name", "junction_point"};
    return names;
}
} // namespace

// For an element that is expected to be there: a missing file name is reported, yet both fields
// are still replaced. To walk a list whose length is unknown, use read_entry_xml, which takes the
// missing name as the end.
void ShadowData::read_xml(const XmlElements& elements)
{
    XmlAttributeValues v;
    elements.read(shadow_names(), v);
    soft_check(v[0].has_value(), "xml_reader.exists(name_key)");
    file_name = value_text(v[0]);
    junction_point = value_vector2f(v[1], "0;0");
}

bool ShadowData::read_entry_xml(const XmlElements& elements)
{
    // One pass over the attributes tells the end of the list and reads the entry.
    XmlAttributeValues v;
    elements.read(shadow_names(), v);
    // Leaves before any assignment, so the record handed in for the entry after the last one keeps
    // its contents.
    if (!v[0])
        return false;
    file_name = *v[0];
    junction_point = value_vector2f(v[1], "0;0");
    return true;
}

void ShadowData::write_xml(XmlDocument& document, const std::string& node_path) const
{
    // An existing node is reused, so writing the same path again updates its two attributes
    // instead of adding a second node.
    XmlNodePtr node = document.find_node(node_path);
    if (!node)
        node = document.create_node(node_path);
    // When the node can be neither found nor created, nothing is written and the caller gets no
    // sign of it.
    if (!node)
        return;
    set_attr(*node, "file_name", file_name);
    set_attr(*node, "junction_point", pair_text(junction_point));
}

} // namespace korvo::game::logic
