// Checked looks of the engine's framework widgets.
#include "engine/gui/widget_look.h"

#include "framework/widget.h"
#include "k/log.h"
#include "engine/gui/skin.h"

#include <algorithm>

namespace korvo::engine::impl {

namespace {

LogChannel log_look("korvo.engine.gui.look", log_kind_error);

// Zero and positive values pass through unchanged. A negative one, say -5, is logged with its node
// and becomes 0, so callers can use the result without testing it again.
int checked_size(int value, const std::string& node, const char* what)
{
    if (value >= 0)
        return value;
    log_look.entry() << "negative " << what << " " << value << " of \"" << node << "\": 0 used" << std::endl;
    return 0;
}

} // namespace

// The error is logged here, so a caller has only to test for null before it reads any look.
Skin* look_skin(const char* kind, const std::string& node)
{
    Skin* found = skin();
    if (!found)
        log_look.entry() << "no skin for the " << kind << " \"" << node << "\": built without its look" << std::endl;
    return found;
}

LookRect look_dimensions(const Skin& skin, const std::string& node)
{
    const auto size = skin.dimensions(node);
    LookRect r;
    r.width = checked_size(size.x, node, "width");
    r.height = checked_size(size.y, node, "height");
    return r;
}

LookRect look_rect(const Skin& skin, const std::string& node)
{
    // Only the size is checked. The position is taken as stored, since a negative x or y is a
    // valid place.
    LookRect r = look_dimensions(skin, node);
    const auto place = skin.position(node);
    r.x = place.x;
    r.y = place.y;
    return r;
}

std::optional<fw::Color> look_color(const Skin& skin, const std::string& node)
{
    // A missing colour is a normal case: it is answered with nullopt and not logged, so the caller
    // can keep what it has.
    if (!skin.value_exist(node, "color"))
        return std::nullopt;
    fw::Color c = skin.color(node);
    // Pointers into c let the loop correct the channels in place.
    int32_t* channels[] = {&c.m_red, &c.m_green, &c.m_blue, &c.m_alpha};
    bool bad = false;
    for (int32_t* v : channels) {
        // The range test must come before the clamp, which would hide the bad value: 300 sets the
        // flag, then becomes 255.
        bad = bad || *v < 0 || *v > 255;
        *v = std::clamp(*v, 0, 255);
    }
    if (bad)
        log_look.entry() << "colour of \"" << node << "\" outside 0..255: brought inside" << std::endl;
    return c;
}

void add_to(fw::Widget* parent, fw::Widget* widget)
{
    if (parent)
        parent->AddWidget(widget);
}

} // namespace korvo::engine::impl
