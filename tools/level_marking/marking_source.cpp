/*
 * Turns the XML source of a level marking into LevelMarkingData, and that data into the bytes of
 * the marking file. Reader converts elements to records from the bottom up: attributes, then boxes
 * and positions, then places and dynamic objects. A bad value does not stop the reading; the first
 * message is kept in Reader::error, and read_document checks it once at the end, before it touches
 * the output. One Reader must therefore serve the whole document.
 */
#include "marking_source.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <fstream>
#include <sstream>

#include "game/logic/level/text_values.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "data_access/xml_attributes_reader.h"
#include "data_access/xml_document.h"

namespace korvo::tools {

using namespace game::logic;
using engine::xml::Node;

namespace {

// Its methods return a usable value even after a failure, so callers need no checks of their own.
// Records read after an error may hold nonsense and must not be used until error is seen to be
// empty.
struct Reader {
    std::string error;

    // The fallback stands for a missing attribute only; one that is present but empty gives an
    // empty string.
    std::string text(const Node& n, const char* name, const std::string& fallback = {}) const
    {
        const engine::XmlAttribute* a = n.attribute(name);
        return a ? korvo::narrow(a->value()) : fallback;
    }
    bool has(const Node& n, const char* name) const { return n.attribute(name) != nullptr; }
    int integer(const Node& n, const char* name, int fallback)
    {
        if (!has(n, name))
            return fallback;
        const std::string t = text(n, name);
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it, so an old ERANGE would condemn a
        // good number.
        errno = 0;
        long v = std::strtol(t.c_str(), &end, 10);
        // The whole text must be used up: "12x" and "0x10" both fail, as the base is fixed at 10.
        if (t.empty() || *end != '\0')
            fail(n, std::string("\"") + name + "\" is not an integer: " + t);
        // Where long has 64 bits, 3000000000 parses without ERANGE and only the comparison with
        // the int limits catches it.
        if (errno == ERANGE || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            fail(n, std::string("\"") + name + "\" is past the 32-bit integers: " + t);
        return static_cast<int>(v);
    }
    float number(const Node& n, const char* name, float fallback)
    {
        if (!has(n, name))
            return fallback;
        const std::string t = text(n, name);
        char* end = nullptr;
        float v = std::strtof(t.c_str(), &end);
        if (t.empty() || *end != '\0')
            fail(n, std::string("\"") + name + "\" is not a number: " + t);
        return v;
    }
    bool flag(const Node& n, const char* name, bool fallback)
    {
        if (!has(n, name))
            return fallback;
        const std::string t = text(n, name);
        if (t == "true" || t == "1")
            return true;
        if (t == "false" || t == "0")
            return false;
        fail(n, std::string("\"") + name + "\" is not true or false: " + t);
        return fallback;
    }
    Point2F pair(const Node& n, const char* name, Point2F fallback)
    {
        if (!has(n, name))
            return fallback;
        const std::string t = text(n, name);
        if (t.find(';') == std::string::npos) {
            fail(n, std::string("\"") + name + "\" must be two numbers \"x;y\": " + t);
            return fallback;
        }
        return parse_vector2f(t, false);
    }
    // Keeps the first message only, since later ones may just follow from it.
    void fail(const Node& n, const std::string& why)
    {
        if (error.empty())
            error = "<" + n.name() + ">: " + why;
    }

    // The order matters. Size and pivot give the corners, angle and scale then change the box, and
    // explicit corners come last so that they override the result.
    void box(const Node& n, ObjBox& b)
    {
        const Point2F size = pair(n, "size", Point2F(128, 128));
        const Point2F pivot = pair(n, "pivot", Point2F(0.5f, 0.5f));
        b.set_size_pivot(size, pivot);
        b.update_corners();
        const float angle = number(n, "angle", 0), scale = number(n, "scale", 1);
        if (!b.set_angle(angle))
            fail(n, "the angle cannot be applied");
        if (!b.set_scale(scale))
            fail(n, "the scale cannot be applied");
        for (int i = 0; i < 4; ++i) {
            const std::string name = "corner" + std::to_string(i);
            // The fallback is the corner computed so far, so a source may move corner2 alone and
            // leave the other three in place.
            b.corner(i) = pair(n, name.c_str(), b.corner(i));
        }
        b.brightness = number(n, "brightness", 0);
        b.contrast = number(n, "contrast", 0);
        b.saturation = number(n, "saturation", 0);
        b.hue_shift = number(n, "hue_shift", 0);
        b.alpha_factor = number(n, "alpha_factor", 0);
        b.colourise = flag(n, "colourise", false);
        if (has(n, "tint")) {
            const std::string t = text(n, "tint");
            int r = 0, g = 0, bl = 0;
            // Anything but three parsed integers fails; "255;128;0" gives r 255, g 128, b 0.
            if (std::sscanf(t.c_str(), "%d;%d;%d", &r, &g, &bl) != 3)
                fail(n, "\"tint\" must be three integers \"r;g;b\": " + t);
            b.tint = {r, g, bl};
        }
        b.mirror_x = flag(n, "mirror_x", false);
        b.mirror_y = flag(n, "mirror_y", false);
    }

    // A box element that is left out keeps what Position gives it by default, whereas an empty one
    // is still sized, to 128 x 128 about its middle.
    Position position(const Node& n)
    {
        Position p(integer(n, "window", 0), integer(n, "plane", 0), pair(n, "point", Point2F()), integer(n, "level", 0),
                   flag(n, "active", true));
        p.set_name(text(n, "name"));
        for (const auto& child : n.children()) {
            if (child->name() == "image_box")
                box(*child, p.image_box);
            else if (child->name() == "shadow_box")
                box(*child, p.shadow_box);
            else if (child->name() == "third_box")
                box(*child, p.third_box);
        }
        return p;
    }

    Place place(const Node& n)
    {
        Place p;
        // The fallback of -1 makes a missing id fail the same test as a negative one.
        p.id = integer(n, "id", -1);
        if (p.id < 0)
            fail(n, "a place needs an \"id\" of 0 or more");
        ObjPlaceData& d = p.m_obj_creation_data;
        d.obj_name = StrDup(text(n, "obj_name"));
        d.second_name = StrDup(text(n, "second_name"));
        d.point = pair(n, "point", Point2F());
        d.parent_id = text(n, "parent_id");
        d.flag = static_cast<std::uint8_t>(integer(n, "flag", 0));
        d.number = integer(n, "number", 0);
        // Set only when given, so that ObjPlaceData's own default survives otherwise.
        if (has(n, "shadow_offset"))
            d.shadow_offset = pair(n, "shadow_offset", Point2F());
        p.first_flag = static_cast<std::uint8_t>(integer(n, "first_flag", 1));
        p.everpresent = flag(n, "everpresent", false);
        for (const auto& child : n.children()) {
            if (child->name() == "position")
                d.positions.push_back(position(*child));
            else if (child->name() == "key")
                p.keys.add(text(*child, "name"));
        }
        if (d.positions.empty())
            fail(n, "place " + std::to_string(p.id) + " has no <position>");
        return p;
    }

    // Sorts the children into three separate tracks, each in document order; nothing here orders
    // them by time. A key frame without a time counts as 0, and other elements are skipped.
    void movement(const Node& n, KeyFrames& k)
    {
        for (const auto& child : n.children()) {
            const Node& c = *child;
            const float time = number(c, "time", 0);
            if (c.name() == "position")
                k.positions.push_back({time, pair(c, "value", Point2F())});
            else if (c.name() == "angle")
                k.angles.push_back({time, number(c, "value", 0)});
            else if (c.name() == "alpha")
                k.alphas.push_back({time, number(c, "value", 0)});
        }
    }

    DynObjInfo dyn_obj(const Node& n)
    {
        DynObjInfo d;
        d.id = text(n, "id");
        if (d.id.empty())
            fail(n, "a dynamic object needs an \"id\"");
        d.name = StrDup(text(n, "name"));
        d.locked = flag(n, "locked", false);
        d.key_name = text(n, "key_name");
        d.mini_game_type = text(n, "mini_game_type");
        d.mini_game_id = text(n, "mini_game_id");
        d.start_sound_file_path = text(n, "start_sound_file_path");
        for (const auto& child : n.children()) {
            if (child->name() != "state")
                continue;
            DynObjStateData s;
            // Unlike a place's own id, a state's place_id may be absent; it is then -1 and no
            // error is raised.
            s.place_id = integer(*child, "place_id", -1);
            s.name = StrDup(text(*child, "name"));
            s.separate_window = flag(*child, "separate_window", false);
            // Position has no value that means "not given", hence the separate flag. If a state
            // holds several positions the last one stands, while the key frames of several
            // movements add up.
            bool has_position = false;
            for (const auto& part : child->children()) {
                if (part->name() == "position") {
                    s.position = position(*part);
                    has_position = true;
                } else if (part->name() == "movement") {
                    movement(*part, s.movement);
                }
            }
            if (!has_position)
                fail(*child, "a state of \"" + d.id + "\" has no <position>");
            d.states.push_back(std::move(s));
        }
        if (d.states.empty())
            fail(n, "dynamic object \"" + d.id + "\" has no <state>");
        return d;
    }
};

// Collects everything in local lists and hands them to out only when the whole document was good,
// so a failed read leaves out as it was.
bool read_document(engine::XmlDocument& doc, LevelMarkingData& out, std::string& error)
{
    engine::xml::NodePtr root = doc.find_node("marking");
    if (!root) {
        error = "the root element must be <marking>";
        return false;
    }
    Reader r;
    Places places;
    DynObjInfos used, snapshot;
    // Starting below the lowest valid id makes a marking without places get 0 as its next place
    // id.
    std::int32_t highest = -1;
    for (const auto& child : root->children()) {
        if (child->name() == "place") {
            places.push_back(r.place(*child));
            highest = std::max(highest, places.back().id);
            // Compares the new place with those before it, leaving out itself, the last in the
            // list.
            for (std::size_t i = 0; i + 1 < places.size(); ++i)
                if (places[i].id == places.back().id)
                    r.fail(*child, "place id " + std::to_string(places.back().id) + " is used twice");
        } else if (child->name() == "dyn_obj") {
            used.push_back(r.dyn_obj(*child));
        } else if (child->name() == "snapshot") {
            // Objects of the snapshot are read just like the live ones but kept in their own list;
            // several snapshot elements fill the same list.
            for (const auto& d : child->children())
                if (d->name() == "dyn_obj")
                    snapshot.push_back(r.dyn_obj(*d));
        } else {
            r.fail(*child, "unknown element");
        }
    }
    // The next place id must fit beside the highest one.
    if (highest == std::numeric_limits<std::int32_t>::max()) {
        r.fail(*root, "place id " + std::to_string(highest) + " leaves no next place id");
        // Only keeps highest + 1 below from overflowing; the error just recorded already rejects
        // the document.
        highest = std::numeric_limits<std::int32_t>::max() - 1;
    }
    // With ids 0, 4 and 7 the default is 8. A source may give 20 to leave a gap, but 7 fails
    // because the next new place would share an id.
    const std::int32_t next = r.integer(*root, "next_place_id", highest + 1);
    if (next <= highest)
        r.fail(*root, "\"next_place_id\" must be above every place id");
    if (!r.error.empty()) {
        error = r.error;
        return false;
    }
    out.set_places(places);
    out.dyn_objs() = used;
    // What the marking file stores as the description's snapshot.
    out.description_dyn_objs() = snapshot;
    out.set_next_place_id(next);
    return true;
}

} // namespace

bool read_marking_source(const std::string& path, LevelMarkingData& out, std::string& error)
{
    engine::XmlDocument doc;
    if (!doc.load(path)) {
        error = "cannot read " + path;
        return false;
    }
    return read_document(doc, out, error);
}

std::string marking_file_bytes(const LevelMarkingData& data)
{
    io::MemStream out;
    // Set before the first write so that a failed one throws instead of leaving short bytes in the
    // result; the caller has to catch it.
    out.exceptions(io::Stream::badbit | io::Stream::failbit | io::Stream::incompletebit);
    out.write_header();
    data.write_user_marking(out);
    return out.str();
}

} // namespace korvo::tools
