/*
 * Turns an XML description into an Animation of textured quads, named points, fog and sound cues,
 * and writes such an Animation to disk. The small readers at the top each take one attribute or
 * one set of keyed children and throw SourceError on a bad value. read_object and
 * read_transformation are built from them, and animation_from_source catches the first SourceError
 * and hands its text to the caller with a null result. Writing is a separate step that takes a
 * finished Animation and reports failure as plain false.
 */
#include "a3d_source.h"

#include <pugixml.hpp>

#include <cmath>
#include <stdexcept>

#include "k/io/file.h"
#include "k/io/stream.h"
#include "engine/a3d/scene.h"
#include "engine/a3d/texture_controllers.h"
#include "engine/a3d/value_bindings.h"

namespace korvo::tools {
namespace {

using namespace korvo::engine::a3d;

// Marks a mistake in the description. animation_from_source catches this type alone, so an
// exception of another kind, such as a failed allocation, passes through to its caller.
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

float number(const pugi::xml_node& node, const char* name, float fallback)
{
    // The fallback stands for an attribute that is absent; one that is present but empty is an
    // error.
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return fallback;
    const char* text = a.value();
    char* end = nullptr;
    float v = std::strtof(text, &end);
    // The three tests refuse text with no number at its start, text left over after the number,
    // and values that are not finite: "1.5" passes, while "wide", "1.5px", "nan" and "1e99"
    // (infinite as a float) throw.
    if (end == text || *end != '\0' || !std::isfinite(v))
        throw SourceError(std::string("<") + node.name() + "> " + name + "=\"" + text + "\" is not a number");
    return v;
}

// A whole number within [low, high]; a fraction or a value past the range is refused
// rather than converted (a float past the integers' range has no defined conversion).
std::int32_t whole_number(const pugi::xml_node& node, const char* name, std::int32_t fallback, std::int32_t low,
                          std::int32_t high)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return fallback;
    // The attribute exists at this point, so the fallback of 0 is never used, and number has
    // already refused anything that is not finite.
    const float v = number(node, name, 0.f);
    // With the range 0 to 2, "1" and "1.0" both give 1, "1.5" fails the trunc test and "3" the
    // range test.
    if (!(v >= float(low) && v <= float(high)) || v != std::trunc(v))
        throw SourceError(std::string("<") + node.name() + "> " + name + "=\"" + a.value() + "\" is not a whole number from " +
                          std::to_string(low) + " to " + std::to_string(high));
    return static_cast<std::int32_t>(v);
}

// Image names are looked up below the animation's folder; the engine ignores any other,
// so the tool refuses them where they are written.
std::string image_name(const pugi::xml_node& node, const char* attribute)
{
    // A missing attribute gives an empty name, which passes; read_object tests for empty itself,
    // since its message can say what needed the name.
    std::string name = node.attribute(attribute).as_string();
    if (!name.empty() && !korvo::path_stays_in_root(name))
        throw SourceError("<" + std::string(node.name()) + "> " + attribute + "=\"" + name +
                          "\" leaves the animation's folder (an absolute path, a drive, \"~\" or \"..\")");
    return name;
}

std::int32_t loop_mode(const pugi::xml_node& node)
{
    // No loop attribute means clamp. The comparison is exact, so "Clamp" is refused.
    std::string loop = node.attribute("loop").as_string("clamp");
    if (loop == "clamp")
        return g::Controller::clamp;
    if (loop == "repeat")
        return g::Controller::repeat;
    if (loop == "pingpong")
        return 2;
    throw SourceError("<" + std::string(node.name()) + "> loop=\"" + loop + "\" is not clamp, repeat or pingpong");
}

// The keys of every child called name, through make (node -> key).
template <class Track, class Make>
std::shared_ptr<Track> keys_of(const pugi::xml_node& parent, const char* name, Make make)
{
    // Stays null until the first matching child, so a null result tells the caller that nothing is
    // keyed. read_object makes its alpha and visibility controllers on that condition.
    std::shared_ptr<Track> track;
    for (pugi::xml_node key : parent.children(name)) {
        if (!track)
            track = std::make_shared<Track>();
        auto k = make(key);
        // Whatever time make left in the key is replaced here, which is why the makers can fill
        // that place with 0.
        k.time = number(key, "time", 0.f);
        // A key without a time counts as time 0, so two keys that both leave it out clash.
        if (!track->insert(k))
            throw SourceError(std::string("two <") + name + "> keys at one time");
    }
    // The range runs from the first key to the last: keys at 0.5 and 2 give 0.5 to 2, not 0 to 2.
    // This needs the track to hold its keys in order of time.
    if (track && track->key_count()) {
        track->set_first_time(track->key_at(0).time);
        track->set_last_time(track->key_at(track->key_count() - 1).time);
    }
    return track;
}

void read_transformation(const pugi::xml_node& node, g::TransformationController& t)
{
    t.set_position(keys_of<g::LinearVector3Track>(node, "position", [](const pugi::xml_node& k) {
        return g::LinearKey<math::Vector3F>{{number(k, "x", 0.f), number(k, "y", 0.f), number(k, "z", 0.f)}, 0.f};
    }));
    t.set_rotation(keys_of<g::LinearQuaternionTrack>(node, "rotation", [](const pugi::xml_node& k) {
        // The angle is in radians and turns about z, stored as a quaternion of the half angle:
        // 3.1416 gives z near 1 and w near 0, and 0 gives the identity.
        float a = number(k, "angle", 0.f);
        return g::LinearKey<math::QuaternionF>{{0.f, 0.f, std::sin(a / 2.f), std::cos(a / 2.f)}, 0.f};
    }));
    t.set_scale(keys_of<g::LinearVector3Track>(node, "scale", [](const pugi::xml_node& k) {
        // A missing axis is 1 here, where position has 0, so a key with x alone stretches the
        // width and leaves the other axes as they are.
        return g::LinearKey<math::Vector3F>{{number(k, "x", 1.f), number(k, "y", 1.f), number(k, "z", 1.f)}, 0.f};
    }));
    t.set_position_value(math::Vector3F(number(node, "x", 0.f), number(node, "y", 0.f), number(node, "z", 0.f)));
    t.set_loop_mode(loop_mode(node));
    // Comes last because it takes no arguments: the tracks must already be in place for the range
    // to cover them.
    t.update_time_range();
}

Vertex corner(float x, float y, float u, float v)
{
    Vertex c;
    c.position = math::Vector3F(x, y, 0.f);
    c.u = u;
    c.v = v;
    return c;
}

ObjectPtr read_object(const pugi::xml_node& node)
{
    auto object = std::make_shared<Object>();
    object->set_name(node.attribute("name").as_string());
    object->set_kind(Object::static_mesh);
    // A float holds every whole number only up to 2^24; z-orders are far smaller.
    object->set_z_order(whole_number(node, "z_order", 0, -(1 << 24), 1 << 24));
    // The attribute is the constant value; child elements of the same name, read further down, are
    // the keys over time. Alpha is split in the same way.
    object->set_visibility(number(node, "visibility", 1.f));
    float w = number(node, "width", 0.f), h = number(node, "height", 0.f);
    // Both default to 0, so leaving one out is refused here as well.
    if (!(w > 0.f) || !(h > 0.f))
        throw SourceError("<object> needs a width and a height above 0");
    // A quad centred on the object's origin; scene y points up, texture v down.
    object->mesh().vertices() = {corner(-w / 2, h / 2, 0.f, 0.f), corner(w / 2, h / 2, 1.f, 0.f),
                                 corner(w / 2, -h / 2, 1.f, 1.f), corner(-w / 2, -h / 2, 0.f, 1.f)};
    // Two triangles share the diagonal from the top left corner (0) to the bottom right (2). A
    // quad of width 4 and height 2 has its corners at x -2 and 2, y 1 and -1.
    object->mesh().indices() = {0, 1, 2, 0, 2, 3};
    read_transformation(node, object->transformation());
    // Shared by the alpha and visibility controllers; read_transformation has read the same
    // attribute for the movement.
    std::int32_t loop = loop_mode(node);

    Material& material = object->material();
    material.set_alpha(number(node, "alpha", 1.f));
    material.set_color(Color{255, 255, 255, 255});
    material.set_draw_mode(whole_number(node, "draw_mode", 0, 0, 2));
    material.set_two_sided(true);
    Map& map = material.diffuse_map();
    map.set_name(image_name(node, "texture"));
    // Needed even when <frames> names images of its own.
    if (map.name().empty())
        throw SourceError("<object> needs a texture");
    map.set_wrap(false, false);
    if (auto alpha = keys_of<g::LinearFloatTrack>(node, "alpha", [](const pugi::xml_node& k) {
            return g::LinearKey<float>{number(k, "value", 1.f), 0.f};
        })) {
        auto c = std::make_shared<MaterialAlphaController>();
        c->set_interpolator(alpha);
        // The controller's constant is the alpha attribute set on the material above, so the two
        // agree.
        c->set_constant(material.alpha());
        c->update_time_range();
        c->set_loop_mode(loop);
        material.add_controller(c);
    }
    if (auto visibility = keys_of<g::LinearVisibilityTrack>(node, "visibility", [](const pugi::xml_node& k) {
            return g::LinearFloatKey{number(k, "value", 1.f), 0.f};
        })) {
        auto c = std::make_shared<VisibilityController>();
        c->set_interpolator(visibility);
        c->update_time_range();
        c->set_loop_mode(loop);
        object->add_controller(c);
    }
    if (pugi::xml_node frames = node.child("frames")) {
        for (pugi::xml_node f : frames.children("frame")) {
            TextureFrame frame;
            frame.name = image_name(f, "name");
            if (frame.name.empty())
                throw SourceError("<frame> needs a name");
            frame.rect[2] = frame.rect[3] = 1.f;
            map.frames().push_back(frame);
        }
        float step = number(frames, "time", 0.1f);
        // Tested after the loop because it needs the number of frames read. An empty <frames> is
        // an error rather than a still image.
        if (!(step > 0.f) || map.frames().empty())
            throw SourceError("<frames> needs a time above 0 and at least one <frame>");
        auto sequence = std::make_shared<TextureSequence>();
        sequence->set(static_cast<std::int32_t>(map.frames().size()), step, number(frames, "start", 0.f));
        auto c = std::make_shared<TextureAnimationController>();
        c->set_animation(sequence);
        // Begin and end are asked of the sequence, so set must have given it the frame count, step
        // and start before.
        c->set_begin(sequence->begin_time());
        c->set_end(sequence->end_time());
        // Read from <frames>, not from the object: the images can repeat while the movement
        // clamps.
        c->set_loop_mode(loop_mode(frames));
        map.add_controller(c);
    }
    return object;
}

} // namespace

// On failure error holds the reason and the result is null, with nothing of a half-read animation
// kept; on success error is left as it was.
std::shared_ptr<Animation> animation_from_source(const std::string& xml_text, std::string& error)
{
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml_text.data(), xml_text.size());
    if (!parsed) {
        error = std::string("not XML: ") + parsed.description();
        return nullptr;
    }
    pugi::xml_node root = doc.child("animation");
    if (!root) {
        error = "no <animation> element";
        return nullptr;
    }
    try {
        auto animation = std::make_shared<Animation>();
        for (pugi::xml_node o : root.children("object"))
            animation->objects().push_back(read_object(o));
        for (pugi::xml_node p : root.children("point")) {
            std::string name = p.attribute("name").as_string();
            // Tested before the assignment below, which would otherwise replace the earlier point
            // of that name.
            if (name.empty() || animation->point_exists(name))
                throw SourceError("<point> needs a name of its own");
            g::TransformationController t;
            read_transformation(p, t);
            animation->points()[name] = t;
        }
        if (pugi::xml_node fog = root.child("fog")) {
            animation->fog().set_enabled(true);
            animation->fog().set_density(number(fog, "density", 0.f));
            // Hexadecimal, red first: "ff8040" gives 255, 128, 64. Without the attribute the fog
            // is black.
            unsigned long rgb = std::strtoul(fog.attribute("color").as_string("0"), nullptr, 16);
            animation->fog().set_packed_color(Color{static_cast<int>((rgb >> 16) & 0xFF),
                                                    static_cast<int>((rgb >> 8) & 0xFF),
                                                    static_cast<int>(rgb & 0xFF), 255});
        }
        animation->set_render_ut(root.attribute("render_ut").as_bool(false));
        animation->set_sound_loop(root.attribute("sound_loop").as_bool(false));
        for (pugi::xml_node c : root.children("cue")) {
            auto cue = std::make_shared<Animation::SoundInfo>();
            cue->name = c.attribute("name").as_string();
            // Unlike points, cues may share a name, so one sound can be played at several times.
            if (cue->name.empty())
                throw SourceError("<cue> needs a name");
            cue->time = number(c, "time", 0.f);
            cue->stop_time = number(c, "stop", 0.f);
            cue->loop = c.attribute("loop").as_bool(false) ? 1 : 0;
            cue->fade_in = c.attribute("fade_in").as_bool(false) ? 1 : 0;
            animation->sound_cues().push_back(std::move(cue));
        }
        return animation;
    } catch (const SourceError& e) {
        error = e.what();
        return nullptr;
    }
}

// Two files are committed one after the other, so false can also mean that the animation is
// already in place and the cue file is not.
bool write_animation_file(const Animation& animation, const std::string& path)
{
    io::OFStream out;
    if (!out.open_replacing(path))
        return false;
    animation.write(out);
    // The stream's state is tested before commit, so output that failed part-way does not replace
    // the file at path.
    if (out.fail() || !out.commit())
        return false;
    if (animation.sound_cues().empty() && !animation.sound_loop())
        return true;
    // The cue file lies beside the animation under its stem.
    const std::size_t dot = path.rfind('.');
    // A dot counts as the start of an extension only after the last slash: "out/menu.a3d" gives
    // "out/menu.snd", and "out.d/menu" gives "out.d/menu.snd".
    const std::size_t slash = path.find_last_of("/\\");
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? path.substr(0, dot)
                                 : path;
    io::OFStream cues;
    if (!cues.open_replacing(stem + ".snd"))
        return false;
    animation.write_sound_cues(cues);
    return !cues.fail() && cues.commit();
}

} // namespace korvo::tools
