/*
 * Turns property text into numbers, points, sizes and colours and back, and ties stored rectangles
 * to the spots and controls they describe. A typed getter writes its default as text, passes it
 * with an optional updater to the holder's value(), and parses the text that comes back. Updaters
 * do the same parsing for a changed text and hand the result to a function, here usually a setter
 * of the spot or control. Rectangle holders also register with the visual overlay, when there is
 * one, for as long as they live. The updaters keep plain pointers, so a spot or control must
 * outlive any call to them.
 */
#include "engine/properties/property_holders.h"

#include "engine/gui/basic_spot.h"
#include "engine/gui/control.h"
#include "engine/properties/visual_holders.h"

#include <cctype>
#include <cstdlib>

namespace korvo::properties {

// Reads decimal numbers with one separator character between them and optional spaces around it:
// "10; -20" gives 10 and -20. Reading stops at the first place where no number starts, so "1;;2"
// gives only 1, and an empty text gives an empty list. Callers must check the count before they
// index.
std::vector<long> parse_number_list(const std::string& text)
{
    std::vector<long> numbers;
    const char* p = text.c_str();
    for (;;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        // strtol leaves end at p when it finds no digits; without this test the loop would store a
        // 0 that is not in the text.
        if (end == p)
            break;
        numbers.push_back(n);
        p = end;
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (!*p)
            break;
        ++p; // the separator, whatever it is
    }
    return numbers;
}

// Needs at least three numbers; a missing fourth means opaque, so "10; 20; 30" has alpha 255. On
// false the caller's colour is untouched, which get_color_property() relies on. Channels are
// stored as read, without a range check.
bool parse_color(const std::string& text, fw::Color& color)
{
    const auto n = parse_number_list(text);
    if (n.size() < 3)
        return false;
    color = fw::Color(int32_t(n[0]), int32_t(n[1]), int32_t(n[2]), n.size() > 3 ? int32_t(n[3]) : 255);
    return true;
}

// Numbers after the second are ignored, and on false the caller's point keeps its value.
bool parse_point(const std::string& text, korvo::math::Point2<int>& point)
{
    const auto n = parse_number_list(text);
    if (n.size() < 2)
        return false;
    point = {int(n[0]), int(n[1])};
    return true;
}

// The form must stay readable by parse_number_list(), since defaults and new values are stored
// through it: 3 and -4 become "3; -4".
std::string pair_to_string(int x, int y)
{
    return std::to_string(x) + "; " + std::to_string(y);
}

std::string color_to_string(const fw::Color& c)
{
    return std::to_string(c.m_red) + "; " + std::to_string(c.m_green) + "; " + std::to_string(c.m_blue) + "; " +
           std::to_string(c.m_alpha);
}

template <>
void PropertyValueUpdater<std::string>::update(const std::string& text)
{
    m_function(text);
}

// A text that does not start with a number still calls the function, with 0. The float version
// below behaves the same way.
template <>
void PropertyValueUpdater<int>::update(const std::string& text)
{
    m_function(std::atoi(text.c_str()));
}

template <>
void PropertyValueUpdater<float>::update(const std::string& text)
{
    m_function(static_cast<float>(std::atof(text.c_str())));
}

template <>
void PropertyValueUpdater<korvo::math::Point2<int>>::update(const std::string& text)
{
    // Sizes share the point type; both are called only for exactly two numbers.
    const auto n = parse_number_list(text);
    // Stricter than parse_point(): with one number or three the function is not called, so the
    // target keeps its present value.
    if (n.size() == 2)
        m_function(korvo::math::Point2<int>{int(n[0]), int(n[1])});
}

template <>
void PropertyValueUpdater<fw::Color>::update(const std::string& text)
{
    const auto n = parse_number_list(text);
    // Keeps the low eight bits of each channel, which wraps values rather than limiting them: 256
    // becomes 0, 300 becomes 44 and -1 becomes 255. With fewer than three numbers the function is
    // not called.
    if (n.size() >= 3)
        m_function(fw::Color(int32_t(n[0] & 255), int32_t(n[1] & 255), int32_t(n[2] & 255),
                             n.size() > 3 ? int32_t(n[3] & 255) : 255));
}

} // namespace korvo::properties

namespace korvo::engine {

using korvo::math::Dimensions2;
using korvo::math::Point2;
using korvo::properties::PropertyHolder;
using korvo::properties::PropertyValueUpdaterPtr;

// The flag only picks one of the two standard manager ids; the work is done by the constructor
// below.
EnginePropertyHolder::EnginePropertyHolder(const std::string& group_name, bool common)
    : EnginePropertyHolder(group_name, std::string(common ? common_property_manager_id : lang_property_manager_id))
{
}

EnginePropertyHolder::EnginePropertyHolder(const std::string& group_name, const std::string& manager_id)
    : PropertyHolder(property_manager(manager_id), group_name), m_manager_id(manager_id)
{
}

// Notes the use of the property before the normal lookup, with true for the common manager and
// false for the language one. Holders on any other manager are read without a note.
std::string EnginePropertyHolder::value(const std::string& name, const std::string& default_text,
                                        const PropertyValueUpdaterPtr& updater)
{
    if (m_manager_id == common_property_manager_id)
        note_property_use(properties_name(), name, true);
    else if (m_manager_id == lang_property_manager_id)
        note_property_use(properties_name(), name, false);
    return PropertyHolder::value(name, default_text, updater);
}

Point2<int> get_point_property(PropertyHolder& holder, const std::string& name, const Point2<int>& default_value,
                               const PropertyValueUpdaterPtr& updater)
{
    // Without a group there is nothing to read, so the default is returned directly and the
    // updater is not passed on.
    if (!holder.properties())
        return default_value;
    const auto n = korvo::properties::parse_number_list(
        holder.value(name, korvo::properties::pair_to_string(default_value.x, default_value.y), updater));
    // The holders always store two numbers; a text with fewer keeps the default's.
    Point2<int> p = default_value;
    // Each coordinate is replaced on its own: with a default of (7, 9) the text "12" gives (12,
    // 9), and an empty text gives the whole default.
    if (!n.empty())
        p.x = int(n[0]);
    if (n.size() > 1)
        p.y = int(n[1]);
    return p;
}

Dimensions2<int> get_dimensions_property(PropertyHolder& holder, const std::string& name,
                                         const Dimensions2<int>& default_value, const PropertyValueUpdaterPtr& updater)
{
    return get_point_property(holder, name, default_value, updater);
}

fw::Color get_color_property(PropertyHolder& holder, const std::string& name, const fw::Color& default_value,
                             const PropertyValueUpdaterPtr& updater)
{
    if (!holder.properties())
        return default_value;
    // The result for a text with fewer than three numbers is this opaque black, not default_value.
    // The default counts only as the text handed to value(), or when there is no group.
    fw::Color c(0, 0, 0, 255);
    korvo::properties::parse_color(holder.value(name, korvo::properties::color_to_string(default_value), updater),
                                   c);
    return c;
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& group_name, bool common, Point2<int> position,
                                                 Dimensions2<int> dimensions)
    : RectanglePropertyHolderBase(group_name, common)
{
    init(position, dimensions, LeastSize::fifty);
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& group_name, const std::string& manager_id,
                                                 Point2<int> position, Dimensions2<int> dimensions)
    : RectanglePropertyHolderBase(group_name, manager_id)
{
    init(position, dimensions, LeastSize::fifty);
}

RectanglePropertyHolder::RectanglePropertyHolder(const std::string& group_name, const std::string& manager_id,
                                                 Point2<int> position, Dimensions2<int> dimensions,
                                                 LeastSize least_size)
    : RectanglePropertyHolderBase(group_name, manager_id)
{
    init(position, dimensions, least_size);
}

RectanglePropertyHolder::~RectanglePropertyHolder()
{
    // The overlay was given a plain pointer to this holder, so the holder must be taken out before
    // it is gone. The overlay may not exist, hence the test.
    if (EngineVisualHoldersManager* overlay = EngineVisualHoldersManager::instance())
        overlay->remove_holder(this);
}

void RectanglePropertyHolder::init(Point2<int> position, Dimensions2<int> dimensions, LeastSize least_size)
{
    // Each axis is corrected by itself: (0, 30) becomes (50, 30). With any other least size the
    // dimensions stay as given, zero included.
    if (least_size == LeastSize::fifty) {
        if (dimensions.x < 1)
            dimensions.x = 50;
        if (dimensions.y < 1)
            dimensions.y = 50;
    }
    // The results are dropped on purpose: these two calls hand the starting rectangle to value()
    // as default text.
    get_point_property(*this, "position", position);
    get_dimensions_property(*this, "dimensions", dimensions);
    // Registered last: a read that throws leaves no registration behind.
    if (EngineVisualHoldersManager* overlay = EngineVisualHoldersManager::instance())
        overlay->add_holder(this);
}

Point2<int> RectanglePropertyHolder::position()
{
    return get_point_property(*this, "position", {0, 0});
}

Dimensions2<int> RectanglePropertyHolder::dimensions()
{
    return get_dimensions_property(*this, "dimensions", {50, 50});
}

void RectanglePropertyHolder::set_position(const Point2<int>& point)
{
    // Read first so that value() has seen the name and its default before the property is looked
    // up. The property may still be absent, for instance without a group, and then nothing is set.
    // set_dimensions() follows the same order.
    position();
    if (properties())
        if (auto* p = properties()->property("position"))
            p->set_value(korvo::properties::pair_to_string(point.x, point.y));
}

void RectanglePropertyHolder::set_dimensions(const Dimensions2<int>& size)
{
    dimensions();
    if (properties())
        if (auto* p = properties()->property("dimensions"))
            p->set_value(korvo::properties::pair_to_string(size.x, size.y));
}

// ---- the spot and control holders ----

namespace {
using korvo::properties::make_updater;

Point2<int> plus(Point2<int> a, Point2<int> b) { return {a.x + b.x, a.y + b.y}; }
} // namespace

// The base constructor has already read the rectangle without updaters. The reads here repeat it
// with the spot's own values as defaults and with updaters that move or resize the spot. With
// position_only the size gets no updater, so a changed "dimensions" text does not reach the spot
// through this holder. A null spot leaves just the base holder.
PropertySpotHolder::PropertySpotHolder(BasicSpot* spot, Control* owner, const std::string& group_name,
                                       bool position_only, const std::string& manager_id)
    : RectanglePropertyHolder(group_name, manager_id), m_spot(spot), m_owner(owner)
{
    if (!spot)
        return;
    get_point_property(*this, "position", spot->position(),
                       make_updater<Point2<int>>([spot](const Point2<int>& p) { spot->set_position(p); }));
    if (!position_only)
        get_dimensions_property(*this, "dimensions", spot->dimensions(),
                                make_updater<Dimensions2<int>>([spot](const Dimensions2<int>& d) { spot->set_dimensions(d); }));
}

// A spot's position is relative to its owner: an owner at (100, 50) and a spot at (10, 20) give
// (110, 70). Without a spot the stored position is used, and without an owner nothing is added.
Point2<int> PropertySpotHolder::origin()
{
    const Point2<int> at = m_spot ? m_spot->position() : position();
    return m_owner ? plus(m_owner->absolute_position(), at) : at;
}

// A holder without an owner has no screen to check and counts as editable.
bool PropertySpotHolder::is_editable() { return !m_owner || m_owner->is_on_top_screen(); }

// The control must not be null, as it is read while the base is being built. A width or height
// below 1 is replaced by 50 here.
PropertyControlHolder::PropertyControlHolder(Control* control, const std::string& group_name, bool common)
    : RectanglePropertyHolder(group_name, common, control->position(), control->dimensions()),
      m_control(control)
{
    bind();
}

// Differs from the constructor above in taking the control's size as given, so a control of size 0
// keeps 0 as its default.
PropertyControlHolder::PropertyControlHolder(Control* control, const std::string& group_name,
                                             const std::string& manager_id)
    : RectanglePropertyHolder(group_name, manager_id, control->position(), control->dimensions(), LeastSize::as_given),
      m_control(control)
{
    bind();
}

void PropertyControlHolder::bind()
{
    // The lambdas capture the control through this local, not the holder, so they do not depend on
    // the holder's lifetime, only on the control's.
    Control* c = m_control;
    get_point_property(*this, "position", c->position(),
                       make_updater<Point2<int>>([c](const Point2<int>& p) { c->set_position(p); }));
    get_dimensions_property(*this, "dimensions", c->dimensions(),
                            make_updater<Dimensions2<int>>([c](const Dimensions2<int>& d) { c->set_dimensions(d); }));
}

// Nothing is added here, unlike for a spot: the control already reports its absolute place.
Point2<int> PropertyControlHolder::origin() { return m_control->absolute_position(); }

bool PropertyControlHolder::is_editable() { return m_control->is_visible() && m_control->is_on_top_screen(); }

// The base is built without the control's rectangle; the control's values serve as defaults only
// in the two reads below, which also attach the setters.
ControlPropertyHolder::ControlPropertyHolder(Control* control, const std::string& group_name,
                                             const std::string& manager_id)
    : RectanglePropertyHolder(group_name, manager_id), m_control(control)
{
    get_point_property(*this, "position", control->position(),
                       make_updater<Point2<int>>([control](const Point2<int>& p) { control->set_position(p); }));
    get_dimensions_property(*this, "dimensions", control->dimensions(),
                            make_updater<Dimensions2<int>>([control](const Dimensions2<int>& d) { control->set_dimensions(d); }));
}

// Answers with the control's present size rather than the stored text, so a size changed in code
// shows at once.
Dimensions2<int> ControlPropertyHolder::dimensions() { return m_control->dimensions(); }

Point2<int> ControlPropertyHolder::origin() { return m_control->absolute_position(); }

// Besides being visible and on the top screen, the control itself must agree to be edited, which
// PropertyControlHolder does not ask.
bool ControlPropertyHolder::is_editable()
{
    return m_control->is_editable() && m_control->is_visible() && m_control->is_on_top_screen();
}

} // namespace korvo::engine
