/*
 * Runs the board on which gears are dragged onto axes until a meshing train joins the start axis
 * to the finish. GearsSettings::load reads an entry and bounds its numbers; Gears::create makes
 * axes and gears from them, or refuses the board when an end cannot be placed. m_gears owns the
 * gears and sets their drawing order, while an axis points only weakly at the gear on it. A
 * pressed or released gear calls back into detach and attach_to_axis, and questions of meshing are
 * answered from the axes. on_update updates the gears first and then turns the start gear.
 */
#include "game/minigames/gears/gears.h"

#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/gui/skin.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/lib/value_readers.h"
#include "k/log.h"
#include "k/profiler.h"

#include "k/io/file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace korvo::gears {

namespace {

constexpr float two_pi = 6.2831855f;
constexpr const char* rotation_sound_path = "data//sound//game//gears//gears_rotation";

// An entry asks for a board, not for a pile: more loose gears of a kind are logged and
// left in the box.
constexpr unsigned loose_gears_per_kind_max = 50;

const engine::ConfigValueReadOnly<bool>& cheating()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@cheating", false);
    return value;
}

// A number of the entry inside [low, high]: one outside is logged and takes the nearest
// bound, one that is no number (NaN) is logged and takes the fallback.
float bounded(float value, float low, float high, float fallback, const std::string& key)
{
    // NaN has to be caught first: both comparisons below are false for it, so it would pass as
    // lying in range.
    if (std::isnan(value)) {
        soft_check_failed("gears: ", key, " is not a number");
        return fallback;
    }
    if (value < low || value > high) {
        soft_check_failed("gears: ", key, " = ", value, " lies outside [", low, ", ", high, "]");
        return std::clamp(value, low, high);
    }
    return value;
}

float coordinate(float value, const std::string& key)
{
    return bounded(value, -GearsSettings::coordinate_max, GearsSettings::coordinate_max, 0, key);
}

math::Vector2F float_pair(const engine::XmlReader& reader, const std::string& key)
{
    const std::string text = game::lib::xml_string(reader, key, "", true);
    const math::Vector2F v = game::lib::to_vector2f(game::lib::vector2f_from_string(text, !text.empty()));
    return {coordinate(v.x, key), coordinate(v.y, key)};
}

// Within the coordinate bounds every value converts to int.
math::Vector2I truncated_pair(const engine::XmlReader& reader, const std::string& key)
{
    const math::Vector2F v = float_pair(reader, key);
    return {int(v.x), int(v.y)};
}

float length_value(const engine::XmlReader& reader, const std::string& key)
{
    return bounded(reader.get_float(key, 0), 0, GearsSettings::tooth_length_max, 0, key);
}

// The shortest text that reads back as the same float.
std::string exact(float value)
{
    char text[32];
    // to_chars writes no closing zero, so the string is cut at written.ptr.
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

bool required_bool(const engine::XmlReader& reader, const std::string& key)
{
    const std::string text = game::lib::xml_string(reader, key, "false", true);
    // Any other spelling counts as false, "True" and "yes" included.
    return text == "true" || text == "1";
}

unsigned unsigned_value(const engine::XmlReader& reader, const std::string& key)
{
    const int value = reader.get_int(key, 0);
    // Converted as it is, -1 would become the largest unsigned value.
    if (value < 0) {
        soft_check_failed("gears: a negative count at ", key, ": ", value);
        return 0;
    }
    return unsigned(value);
}

void read_kinds(const engine::XmlReader& reader, const std::string& entry, GearsSettings& s)
{
    // Kinds are numbered from gear0 without gaps, and the first one that lacks any of its three
    // attributes ends the list. The index is the number by which the ends and the loose gears name
    // a kind.
    for (std::size_t i = 0;; ++i) {
        const std::string node = entry + "/gears/gear" + std::to_string(i);
        if (!reader.exists(node + "/@image") || !reader.exists(node + "/@n") || !reader.exists(node + "/@num"))
            return;
        GearKind kind{reader.value(node + "/@image", ""), unsigned_value(reader, node + "/@n")};
        if (kind.n == 0) {
            // A wheel without teeth has no size to mesh with; one tooth keeps it a gear.
            soft_check_failed("gears: gear kind ", i, " has no teeth");
            kind.n = 1;
        }
        if (kind.n > GearsSettings::teeth_max) {
            soft_check_failed("gears: gear kind ", i, " has ", kind.n, " teeth");
            kind.n = GearsSettings::teeth_max;
        }
        unsigned num = unsigned_value(reader, node + "/@num");
        if (num > loose_gears_per_kind_max) {
            soft_check_failed("gears: gear kind ", i, " asks for ", num, " loose gears");
            num = loose_gears_per_kind_max;
        }
        s.kinds.push_back(std::move(kind));
        // Grows in step with kinds, since make_loose_gears reads both lists by the same index.
        s.num.push_back(num);
    }
}

void read_points(const engine::XmlReader& reader, const std::string& entry, GearsSettings& s)
{
    for (std::size_t i = 0;; ++i) {
        // The first missing number ends the list: after point0 and point1 a point3 is not read.
        // The index becomes the axis number that start_point and finish_point refer to.
        const std::string* text = reader.find(entry + "/points/@point" + std::to_string(i));
        if (!text)
            return;
        const std::string key = entry + "/points/@point" + std::to_string(i);
        const math::Vector2F p = game::lib::to_vector2f(game::lib::vector2f_from_string(*text, true));
        s.points.push_back({coordinate(p.x, key), coordinate(p.y, key)});
    }
}

void read_cover(const engine::XmlReader& reader, const std::string& entry, CoverParams& cover)
{
    const std::string* source = reader.find(entry + "/cover/@pos_src");
    // Without a source position there is no cover, and its other values are left untouched.
    cover.inited = source != nullptr;
    if (!cover.inited)
        return;
    cover.pos_src = game::lib::to_vector2i(game::lib::vector2i_from_string(*source, true));
    const std::string target = game::lib::xml_string(reader, entry + "/cover/@pos_dst", "", true);
    cover.pos_dst = game::lib::to_vector2i(game::lib::vector2i_from_string(target, !target.empty()));
    cover.move_params.read(reader, entry + "/cover/move_params");
}

// Distances are compared as squares, with the limits passed through squared(), which spares the
// square root.
float distance_sq(const math::Point2F& a, const math::Point2F& b) { return math::length_sq(a - b); }

float squared(float x) { return x * x; }

} // namespace

void GearsSettings::load(const engine::XmlReader& reader, const std::string& entry)
{
    using game::lib::xml_float;
    gears_images_dir = game::lib::xml_string(reader, entry + "/@gears_images_dir", "", true);
    const std::string attach = entry + "/gear_attach/@";
    const auto motion = [&](const char* name) {
        return bounded(xml_float(reader, attach + name, 0, true), -speed_max, speed_max, 0, attach + name);
    };
    attach_distance =
        bounded(xml_float(reader, attach + "distance", 0, true), 0, coordinate_max, 0, attach + "distance");
    attach_initial_speed = motion("initial_speed");
    attach_speed_max = motion("speed_max");
    attach_acceleration = motion("acceleration");
    attach_back_acceleration = motion("back_acceleration");
    shadow_shift_free = float_pair(reader, entry + "/gear_shadow_shift/@free");
    shadow_shift_attached = float_pair(reader, entry + "/gear_shadow_shift/@attached");
    alpha_min =
        bounded(xml_float(reader, entry + "/gears/@alpha_min", 0, true), 0, 255, 0, entry + "/gears/@alpha_min");
    catch_by_out_box = required_bool(reader, entry + "/@catch_gears_by_out_box");
    // The fractions are cut towards zero: 10.8 becomes 10 and -10.8 becomes -10.
    field_min = truncated_pair(reader, entry + "/game_field/@min");
    field_max = truncated_pair(reader, entry + "/game_field/@max");
    border_image_path = game::lib::xml_string(reader, entry + "/@game_field_border", "", true);
    const std::string tooth = entry + "/gears/tooth/@";
    tooth_h = length_value(reader, tooth + "h");
    tooth_l0 = length_value(reader, tooth + "l0");
    tooth_l1 = length_value(reader, tooth + "l1");
    tooth_d = length_value(reader, tooth + "d");
    // The lists are emptied so that a second load replaces them instead of adding to them.
    kinds.clear();
    num.clear();
    points.clear();
    read_kinds(reader, entry, *this);
    read_points(reader, entry, *this);
    // The point and gear numbers are taken as they come; Gears::ends_are_valid later checks them
    // against the axes and the kinds.
    start_point = reader.get_int(entry + "/ends/start/@point", 0);
    start_gear = reader.get_int(entry + "/ends/start/@gear", 0);
    // In radians per second, with the sign giving the direction. At 0 the start gear stands still
    // and is_driven() answers false for every gear.
    start_speed = bounded(reader.get_float(entry + "/ends/start/@speed", 0), -speed_max, speed_max, 0,
                          entry + "/ends/start/@speed");
    finish_point = reader.get_int(entry + "/ends/finish/@point", 0);
    finish_gear = reader.get_int(entry + "/ends/finish/@gear", 0);
    read_cover(reader, entry, cover_params);
    // Comes after the kinds and the tooth lengths have been read, because a tip radius follows
    // from both.
    bound_tip_radii();
}

void GearsSettings::bound_tip_radii()
{
    // The teeth's lengths are shared by every kind, the count is each kind's own: a kind
    // too large to be drawn loses teeth until it fits (one tooth at least, which the
    // lengths' bounds keep inside).
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (tip_radius(int(i)) <= tip_radius_max)
            continue;
        // What one tooth adds to the root radius. Were the limit 500, with 10 per tooth and a
        // tooth_h of 20, a kind would keep 48 teeth: 480 + 20 = 500.
        const float per_tooth = (tooth_l0 + tooth_d) / two_pi;
        const float fitting = per_tooth > 0 ? std::floor((tip_radius_max - tooth_h) / per_tooth) : 1;
        // Clamped while still a float, since a negative or huge value has no defined conversion to
        // unsigned.
        const unsigned n = unsigned(std::clamp(fitting, 1.0f, float(teeth_max)));
        soft_check_failed("gears: gear kind ", i, " with ", kinds[i].n, " teeth is larger than ", tip_radius_max,
                          "; it keeps ", n);
        kinds[i].n = n;
    }
}

// The root circle is as long as all teeth and gaps in a row: 12 teeth with a tooth_l0 of 6 and a
// tooth_d of 4 make 120, a radius of about 19.1.
float GearsSettings::root_radius(int kind) const { return float(teeth(kind)) * (tooth_l0 + tooth_d) / two_pi; }

float GearsSettings::tip_radius(int kind) const { return is_kind(kind) ? root_radius(kind) + tooth_h : 0; }

Gears::Gears() { m_cover.m_game = this; }

Gears::~Gears()
{
    // -1 stands for no rotation sound.
    if (m_rotation_sound != -1)
        stop_sound(m_rotation_sound);
}

// Afterwards m_settings is null. cursor_position, find_axis_for and points_text test for that
// themselves; on_update, on_select_press, complete and draw stop at m_board_valid before they need
// the settings.
void Gears::reset()
{
    m_settings.reset();
    m_gears.clear();
    m_axes.clear();
    m_board_valid = false;
}

void Gears::create(const SettingsPtr& settings, const PrecomputePtr& precompute)
{
    check_settings(settings, precompute);
    reset();
    m_settings = std::dynamic_pointer_cast<GearsSettings>(settings);
    // Settings of another type are reported and replaced by default ones, so that the code below
    // can use m_settings without a test.
    if (!soft_check(m_settings != nullptr, "dynamic_pointer_cast<GearsSettings>(settings)"))
        m_settings = std::make_shared<GearsSettings>();
    // The axes are a working copy: edit mode adds and removes them here and leaves the settings'
    // points alone.
    for (const math::Point2F& point : m_settings->points)
        m_axes.push_back(Axis{point, {}});
    // Must come before the end gears are made, as make_end_gears indexes the axes by the numbers
    // checked here.
    m_board_valid = ends_are_valid();
    if (!m_board_valid) {
        refuse_settings("gears: the start or the finish gear cannot be placed");
        return;
    }
    // The order sets the layers: draw() runs forwards through m_gears and gear_at_cursor()
    // backwards, so a gear made later lies above an earlier one in the same group.
    make_end_gears();
    make_loose_gears();
    load_images();
    // Stopped before the new sound starts, as its handle is overwritten next.
    if (m_rotation_sound != -1)
        stop_sound(m_rotation_sound);
    m_rotation_sound = play_sound(rotation_sound_path, true);
    m_border = images_cache().load_image(m_settings->border_image_path, game::lib::no_check);
    start_cover();
}

bool Gears::ends_are_valid() const
{
    const GearsSettings& s = *m_settings;
    const int points = int(m_axes.size());
    // There is no early return, so that each wrong number gets its own log line.
    bool valid = true;
    for (int point : {s.start_point, s.finish_point})
        if (point < 0 || point >= points) {
            soft_check_failed("gears: no axis ", point, " among ", points, " points");
            valid = false;
        }
    for (int kind : {s.start_gear, s.finish_gear})
        if (!s.is_kind(kind)) {
            soft_check_failed("Неверный тип шестеренки: ", kind);
            valid = false;
        }
    return valid;
}

void Gears::make_end_gears()
{
    const GearsSettings& s = *m_settings;
    // The gears must be held by shared pointers, because they hand out weak_from_this for the axes
    // and the engagement records.
    auto start = std::make_shared<Gear>(*this, s.start_gear);
    auto finish = std::make_shared<Gear>(*this, s.finish_gear);
    m_gears.push_back(start);
    m_gears.push_back(finish);
    m_axes[std::size_t(s.start_point)].gear = start;
    m_axes[std::size_t(s.finish_point)].gear = finish;
    start->place_on(axis_point(s.start_point));
    finish->place_on(axis_point(s.finish_point));
}

void Gears::make_loose_gears()
{
    const GearsSettings& s = *m_settings;
    std::vector<int> kinds;
    unsigned count = 0;
    // Kinds without loose gears are left out, so that largest and smallest below belong to gears
    // that are really placed.
    for (int kind = 0; kind < int(s.kinds.size()); ++kind)
        if (s.num[std::size_t(kind)] > 0) {
            kinds.push_back(kind);
            count += s.num[std::size_t(kind)];
        }
    if (kinds.empty())
        return;
    // Big gears on top; of equal ones the later kind first.
    std::sort(kinds.begin(), kinds.end(), [&s](int a, int b) {
        const float ta = s.tip_radius(a), tb = s.tip_radius(b);
        return ta != tb ? ta > tb : a > b;
    });
    const float largest = s.tip_radius(kinds.front()), smallest = s.tip_radius(kinds.back());
    const float x = float(s.field_min.x + s.field_max.x) * 0.5f;
    float y = float(s.field_min.y) + largest;
    // Spreads one column over the field's height. With y from 0 to 600, four gears, a largest tip
    // radius of 60 and a smallest of 30, the step is (600 - 90) / 3 = 170 and the centres lie at
    // 60, 230, 400 and 570. The max keeps a single gear from dividing by 0.
    const float step = (float(s.field_max.y - s.field_min.y) - largest - smallest) / float(std::max(count - 1, 1u));
    for (int kind : kinds)
        for (unsigned n = 0; n < s.num[std::size_t(kind)]; ++n) {
            auto gear = std::make_shared<Gear>(*this, kind);
            gear->set_position({x, y});
            m_gears.push_back(std::move(gear));
            y += step;
        }
}

void Gears::load_images()
{
    // A missing axis image is logged by the cache; the board plays on without it.
    const std::string folder = m_settings->gears_images_dir;
    m_axis_image = images_cache().load_image(folder + "/axis", game::lib::check_existance);
    m_busy_axis_image = images_cache().load_image(folder + "/axis_busy", game::lib::check_existance);
}

void Gears::start_cover()
{
    const CoverParams& params = m_settings->cover_params;
    m_cover.m_image = images_cache().load_image(m_settings->gears_images_dir + "/cover", game::lib::no_check);
    // A picture without a position, or a position without a picture, is only reported; the game
    // goes on.
    if ((m_cover.m_image != nullptr) != params.inited)
        soft_check_failed("!((m_image.get() != NULL) ^ settings().cover_params.inited)");
    // The value from 0 to 1 is the share of the way that draw_cover has the cover go.
    if (params.inited)
        m_cover.m_movement.start(0, 1, params.move_params);
}

bool Gears::complete()
{
    if (!m_board_valid)
        return false;
    // Gears still landing count as well, so the board is complete as soon as the last gear has
    // taken its axis. Whether the finish gear turns is not asked.
    return axes_connected(m_settings->start_point, m_settings->finish_point, false);
}

math::Point2I Gears::cursor_position() const { return m_settings ? m_settings->cursor_in_game() : math::Point2I{0, 0}; }

Gear* Gears::gear_at_cursor() const
{
    const math::Point2F cursor(cursor_position());
    auto find = [&](bool free, auto&& test) -> Gear* {
        // Goes backwards, since the gear drawn last lies on top.
        for (auto it = m_gears.rbegin(); it != m_gears.rend(); ++it)
            if ((*it)->is_free() == free && test(**it))
                return it->get();
        return nullptr;
    };
    auto hits = [&](const Gear& gear) { return gear.hit(cursor); };
    auto in_box = [&](const Gear& gear) { return gear.out_box().contains(cursor); };
    // Loose gears are drawn above those on axes and are asked first. The boxes come only after all
    // pixel tests have failed, so the empty corner of one gear's box cannot win over a visible
    // part of another.
    if (Gear* gear = find(true, hits))
        return gear;
    if (Gear* gear = find(false, hits))
        return gear;
    if (!m_settings->catch_by_out_box)
        return nullptr;
    if (Gear* gear = find(true, in_box))
        return gear;
    return find(false, in_box);
}

int Gears::axis_of(const Gear& gear) const
{
    // A lifting gear has left its axis already, so only landing and attached gears are looked up.
    if (!gear.on_axis())
        return -1;
    for (std::size_t i = 0; i < m_axes.size(); ++i)
        if (m_axes[i].gear.lock().get() == &gear)
            return int(i);
    return -1;
}

bool Gears::is_start_or_finish_axis(int axis) const
{
    // axis_of answers -1 for a gear off the axes, and that is no end axis.
    return axis >= 0 && (axis == m_settings->start_point || axis == m_settings->finish_point);
}

int Gears::nearest_free_axis(const Gear& gear) const
{
    int nearest = -1;
    float nearest_sq = 0;
    for (std::size_t i = 0; i < m_axes.size(); ++i) {
        if (!m_axes[i].is_free())
            continue;
        const float d = distance_sq(m_axes[i].point, gear.position());
        // The lower index wins a tie. Reach and drop rules play no part here, so the axis found
        // may still refuse the gear; Gear::update_alpha uses it for fading.
        if (nearest < 0 || d < nearest_sq) {
            nearest = int(i);
            nearest_sq = d;
        }
    }
    return nearest;
}

std::vector<std::weak_ptr<Gear>> Gears::neighbour_gears(const Gear& gear, bool attached_only) const
{
    std::vector<std::weak_ptr<Gear>> neighbours;
    const int axis = axis_of(gear);
    if (axis < 0)
        return neighbours;
    // The list is a copy of weak pointers, so a caller must lock each one before using it.
    for (int j : neighbour_axes(axis, attached_only))
        neighbours.push_back(m_axes[std::size_t(j)].gear);
    return neighbours;
}

bool Gears::is_driven(const Gear& gear) const
{
    if (!gear.is_attached() || m_settings->start_speed == 0)
        return false;
    const int axis = axis_of(gear);
    // The start gear counts as driven itself, because an axis is connected to itself.
    return axis >= 0 && axes_connected(axis, m_settings->start_point, true);
}

void Gears::detach(Gear& gear)
{
    // The axis is looked up before the lifting starts, because axis_of finds nothing once the
    // gear's state is lifting.
    const int axis = axis_of(gear);
    if (axis >= 0)
        m_axes[std::size_t(axis)].gear.reset();
    gear.start_lifting();
}

void Gears::attach_to_axis(Gear& gear)
{
    const int axis = find_axis_for(gear);
    if (axis < 0)
        return;
    // The axis is taken when the landing starts and not when it ends, so no other gear can choose
    // it meanwhile. The landing gear also needs the entry to find its neighbours.
    m_axes[std::size_t(axis)].gear = gear.weak_from_this();
    gear.start_landing(axis_point(axis));
    m_settings->send_packet_20();
}

bool Gears::meshes(int kind_a, int kind_b, const math::Point2F& p, const math::Point2F& q) const
{
    const GearsSettings& s = *m_settings;
    const float d = distance_sq(p, q);
    // Teeth mesh from the distance where a tip reaches the other gear's root circle up to the one
    // where the tips just touch. Roots of 40 and 30 with a tooth_h of 10 mesh from 80 to 90: at 95
    // the gears miss each other, and below 80 axis_blocked refuses the place.
    const float contact = s.root_radius(kind_a) + s.root_radius(kind_b) + s.tooth_h;
    const float tips = s.tip_radius(kind_a) + s.tip_radius(kind_b);
    return squared(contact) <= d && d <= squared(tips);
}

bool Gears::axes_mesh(int i, int j, bool attached_only) const
{
    if (i == j)
        return false;
    // An axis names its gear from the start of the landing, so without attached_only a landing
    // gear already meshes here.
    const std::shared_ptr<Gear> a = m_axes[std::size_t(i)].gear.lock(), b = m_axes[std::size_t(j)].gear.lock();
    if (!a || !b)
        return false;
    if (attached_only && !(a->is_attached() && b->is_attached()))
        return false;
    return meshes(a->kind(), b->kind(), axis_point(i), axis_point(j));
}

std::vector<int> Gears::neighbour_axes(int i, bool attached_only) const
{
    std::vector<int> neighbours;
    for (int j = 0; j < int(m_axes.size()); ++j)
        if (axes_mesh(i, j, attached_only))
            neighbours.push_back(j);
    return neighbours;
}

bool Gears::axes_connected(int from, int to, bool attached_only) const
{
    // Answered before the range check, and true whether or not a gear sits on the axis.
    if (from == to)
        return true;
    const int count = int(m_axes.size());
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    // A depth-first walk over meshing axes. An axis is marked when it is pushed, not when it is
    // popped, so it enters the stack at most once.
    std::vector<bool> visited(m_axes.size(), false);
    std::vector<int> stack{from};
    visited[std::size_t(from)] = true;
    while (!stack.empty()) {
        const int axis = stack.back();
        stack.pop_back();
        if (axis == to)
            return true;
        for (int next : neighbour_axes(axis, attached_only))
            if (!visited[std::size_t(next)]) {
                visited[std::size_t(next)] = true;
                stack.push_back(next);
            }
    }
    return false;
}

bool Gears::axis_blocked(int axis, int kind) const
{
    const GearsSettings& s = *m_settings;
    const math::Point2F& here = m_axes[std::size_t(axis)].point;
    for (std::size_t j = 0; j < m_axes.size(); ++j) {
        if (int(j) == axis)
            continue;
        // Both limits below are strict. With roots of 40 and 30 and a tooth_h of 10, a distance of
        // 79 is refused, while at 80 the gears stand as close as they can and mesh.
        const float d = distance_sq(here, m_axes[j].point);
        // The gear would cover the other axis ...
        if (d < squared(s.tip_radius(kind)))
            return true;
        // ... or overlap the gear on it.
        if (const std::shared_ptr<Gear> other = m_axes[j].gear.lock())
            if (d < squared(s.root_radius(kind) + s.root_radius(other->kind()) + s.tooth_h))
                return true;
    }
    return false;
}

bool Gears::would_close_a_loop(int axis, int kind) const
{
    const math::Point2F& here = m_axes[std::size_t(axis)].point;
    std::vector<int> meshing;
    for (int i = 0; i < int(m_axes.size()); ++i) {
        if (i == axis)
            continue;
        if (const std::shared_ptr<Gear> gear = m_axes[std::size_t(i)].gear.lock())
            if (meshes(kind, gear->kind(), here, axis_point(i)))
                meshing.push_back(i);
    }
    // Two gears that would mesh with the new one and are already joined to each other would form a
    // ring with it. Gear::propagate_rotation would run round such a ring without end. Gears of
    // separate trains may be joined, which is how start and finish come together.
    for (std::size_t a = 0; a < meshing.size(); ++a)
        for (std::size_t b = a + 1; b < meshing.size(); ++b)
            if (axes_connected(meshing[a], meshing[b], false))
                return true;
    return false;
}

int Gears::find_axis_for(const Gear& gear) const
{
    if (!m_settings)
        return -1;
    const float reach = squared(m_settings->attach_distance);
    const math::Point2F shadow = gear.shadow_position();
    for (int i = 0; i < int(m_axes.size()); ++i) {
        const Axis& axis = m_axes[std::size_t(i)];
        if (!axis.is_free())
            continue;
        // It is enough that either the gear or its shadow comes within reach, a distance equal to
        // attach_distance included.
        if (distance_sq(axis.point, gear.position()) > reach && distance_sq(axis.point, shadow) > reach)
            continue;
        if (axis_blocked(i, gear.kind()) || would_close_a_loop(i, gear.kind()))
            continue;
        // The first axis in index order that passes is taken, even if a later one is nearer.
        return i;
    }
    return -1;
}

void Gears::on_update(float dt)
{
    ProfileScope scope("Gears::on_update()");
    if (!m_board_valid)
        return;
    // The gears come before the start gear's turn, so that one whose landing ends in this frame is
    // already attached when the turn runs through the train.
    for (const GearPtr& gear : m_gears)
        gear->update(dt);
    const GearsSettings& s = *m_settings;
    // A speed of 0.5 and a dt of 0.02 turn the start gear by 0.01; Gear::follow then scales the
    // turn by the teeth from gear to gear.
    if (const std::shared_ptr<Gear> start = m_axes[std::size_t(s.start_point)].gear.lock())
        if (s.start_speed != 0)
            start->rotate(dt * s.start_speed);
    m_cover.m_movement.update(dt);
}

void Gears::on_select_press()
{
    if (!m_board_valid)
        return;
    if (Gear* gear = gear_at_cursor())
        gear->catch_gear();
    // Comes after the catch: taking a gear off its axis frees that axis, which edit mode then
    // removes with the same press.
    if (m_mode == edit_mode)
        remove_free_axes();
}

void Gears::on_select_release()
{
    // Needs no test of m_board_valid, as a reset or refused board has no gears.
    for (const GearPtr& gear : m_gears)
        if (gear->is_caught()) {
            // A gear put down where no axis takes it makes its own; the drop rules still
            // decide whether it lands there.
            if (m_mode == edit_mode && find_axis_for(*gear) < 0)
                m_axes.push_back(Axis{gear->position(), {}});
            gear->release();
            return;
        }
}

void Gears::remove_free_axes()
{
    GearsSettings& s = *m_settings;
    std::size_t i = 0;
    while (i < m_axes.size()) {
        // The start and finish axes stay even when they are free, since the settings refer to them
        // by number.
        if (!m_axes[i].is_free() || int(i) == s.start_point || int(i) == s.finish_point) {
            ++i;
            continue;
        }
        // The last axis takes the freed place, so that no other index moves.
        const int last = int(m_axes.size()) - 1;
        // The ends follow the axis that moves. With axes 0 to 4, axis 1 free and the finish at 4,
        // axis 4 moves to 1 and finish_point becomes 1. i does not advance, because the axis moved
        // in has yet to be looked at.
        if (s.start_point == last)
            s.start_point = int(i);
        if (s.finish_point == last)
            s.finish_point = int(i);
        m_axes[i] = m_axes.back();
        m_axes.pop_back();
    }
}

std::string Gears::points_text() const
{
    if (!m_settings)
        return {};
    const GearsSettings& s = *m_settings;
    // Written from the live axes, so changes made in edit mode are included, under the attribute
    // names that load looks up.
    std::string out = "<points\n";
    for (std::size_t i = 0; i < m_axes.size(); ++i)
        out += "  point" + std::to_string(i) + " = \"" + exact(m_axes[i].point.x) + "; " + exact(m_axes[i].point.y) +
               "\"\n";
    out += "/>\n\n<ends>\n";
    out += "  <start point=\"" + std::to_string(s.start_point) + "\" gear=\"" + std::to_string(s.start_gear) +
           "\" speed = \"" + exact(s.start_speed) + "\"/>\n";
    out +=
        "  <finish point=\"" + std::to_string(s.finish_point) + "\" gear=\"" + std::to_string(s.finish_gear) + "\"/>\n";
    out += "</ends>\n";
    return out;
}

bool Gears::save_points(const std::string& file_name) const
{
    if (!m_settings)
        return false;
    // Only into a folder that is there: the layout goes beside the game, never somewhere new.
    const std::string folder = std::string(split_path(file_name).folder);
    // An empty folder means a bare file name and is let through.
    if (!folder.empty() && !file_exists(folder)) {
        default_error_channel.entry() << "gears: the layout cannot be written to " << file_name << ": no such folder"
                                      << std::endl;
        return false;
    }
    if (!write_file_atomic(file_name, points_text())) {
        default_error_channel.entry() << "gears: the layout could not be written to " << file_name
                                      << "; the previous file stays" << std::endl;
        return false;
    }
    return true;
}

void Gears::draw(fw::Graphics& graphics)
{
    // Comes before the test of the board, so the word shows on a refused board too.
    if (cheating().get())
        draw_mode_word(graphics);
    if (!m_board_valid)
        return;
    draw_axes(graphics);
    // The shadows of all gears on axes go down before the first of these gears, so that none falls
    // across a neighbour. Landing and lifting gears belong to this group.
    for (const GearPtr& gear : m_gears)
        if (!gear->is_free())
            gear->draw_shadow(graphics);
    for (const GearPtr& gear : m_gears)
        if (!gear->is_free())
            gear->draw(graphics);
    // Gears on axes lie under the border, loose ones above it.
    if (m_border)
        graphics.DrawImage(m_border.get(), 0, 0);
    for (const GearPtr& gear : m_gears)
        if (gear->is_free()) {
            // Loose gears are drawn one at a time, shadow then gear, so that each casts its shadow
            // on those below it.
            gear->draw_shadow(graphics);
            gear->draw(graphics);
        }
    draw_cover(graphics);
}

void Gears::draw_mode_word(fw::Graphics& graphics) const
{
    const engine::Skin* skin = engine::skin();
    const std::shared_ptr<fw::Font> font = skin ? skin->font_no_throw("DebugFont") : nullptr;
    if (!font)
        return; // a developer's aid only
    game::gui::ColorKept kept(graphics);
    graphics.SetFont(font);
    graphics.SetColor(fw::Color(255, 255, 255, 255));
    graphics.DrawString(m_mode == 0 ? L"play" : L"edit", 0, font->height());
}

void Gears::draw_axes(fw::Graphics& graphics) const
{
    for (int i = 0; i < int(m_axes.size()); ++i) {
        bool busy = !m_axes[std::size_t(i)].is_free();
        // A free axis also shows as busy when some gear would be given it now. The question goes
        // to find_axis_for, as in attach_to_axis, so the picture follows the same reach and drop
        // rules.
        for (std::size_t g = 0; !busy && g < m_gears.size(); ++g)
            busy = find_axis_for(*m_gears[g]) == i;
        fw::Image* image = busy ? m_busy_axis_image.get() : m_axis_image.get();
        if (!image)
            continue;
        const math::Point2F& point = axis_point(i);
        graphics.DrawImage(image, point.x - float(image->GetWidth()) / 2, point.y - float(image->GetHeight()) / 2);
    }
}

void Gears::draw_cover(fw::Graphics& graphics) const
{
    // The cover shows only while it moves and is gone once the movement is complete.
    if (!m_cover.m_image || !m_cover.m_movement.started() || m_cover.m_movement.complete())
        return;
    const CoverParams& params = m_settings->cover_params;
    const float value = m_cover.m_movement.value();
    // Goes in a straight line from source to target: from 0 to 400, a value of 0.25 gives 100.
    const float x = float(params.pos_src.x) + value * float(params.pos_dst.x - params.pos_src.x);
    const float y = float(params.pos_src.y) + value * float(params.pos_dst.y - params.pos_src.y);
    graphics.DrawImage(m_cover.m_image.get(), x, y);
}

} // namespace korvo::gears
