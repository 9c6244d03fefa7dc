// Static controls: the base and the static text with its typewriter.
#include "engine/gui/static_text.h"

#include "framework/font.h"
#include "framework/widget.h"
#include "k/log.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_spot.h"
#include "engine/properties/property_holders.h"

#include <exception>

namespace korvo::engine {

// ---- BasicStatic ----

BasicStatic::BasicStatic() = default;

BasicStatic::BasicStatic(Control* parent, const std::string& skin_path, const std::string& property_manager_id)
    : Control(parent, skin_path, property_manager_id)
{
}

BasicStatic::BasicStatic(const std::string& skin_path, const std::string& property_manager_id)
    : Control(skin_path, property_manager_id)
{
}

BasicStatic::~BasicStatic() = default;

// The widget's flag has the opposite sense: transparent means not visible to the mouse.
void BasicStatic::set_mouse_transparent(bool transparent) { widget()->m_mouse_visible = !transparent; }

// ---- StaticText ----

struct StaticText::Impl {
    TextSpot spot;
    bool typewriter_on = false;
    // How many characters each finished step adds to the shown count.
    int chars_per_step = 0;
    int shown = 0;
    // Copied from chars_per_step at a restart and handed to the spot with the fraction at each
    // update.
    int group = 0;
    float fraction = 0;
    // Seconds spent in the current step; finished steps are taken off it.
    float time = 0;
    // Length of a step. It is above zero whenever the typewriter is on, which the loop and the
    // division in update_typewriter depend on.
    float step_seconds = 0;
    // The editable font and colour of the layout-editing mode.
    std::unique_ptr<RectanglePropertyHolder> properties;

    // Resets the progress only; the speed and the on/off state stay. The spot is told at once, so
    // no frame shows the old count.
    void restart()
    {
        time = 0;
        fraction = 0;
        shown = 0;
        group = chars_per_step;
        spot.set_fading_char(group, 0);
        spot.set_shown_chars(0);
    }
};

StaticText::StaticText() : m(std::make_unique<Impl>()) {}

StaticText::StaticText(Control* parent) : BasicStatic(parent, ""), m(std::make_unique<Impl>()) {}

StaticText::StaticText(Control* parent, const std::string& skin_path)
    : BasicStatic(parent, skin_path), m(std::make_unique<Impl>())
{
    if (!skin_path.empty())
        load(skin_path);
}

StaticText::StaticText(Control* parent, const std::string& skin_path, const std::wstring& text)
    : BasicStatic(parent, skin_path), m(std::make_unique<Impl>())
{
    // The text goes along so that load does not look one up in the skin.
    if (!skin_path.empty())
        load(skin_path, &text);
    // Needed although load was given the text: load is skipped for an empty path, and it sets no
    // text without a skin or in editing mode.
    m->spot.set_text(text);
}

StaticText::StaticText(const std::string& skin_path) : BasicStatic(skin_path), m(std::make_unique<Impl>())
{
    if (!skin_path.empty())
        load(skin_path);
}

StaticText::~StaticText() = default;

void StaticText::load(const std::string& path, const std::wstring* text)
{
    const Skin* s = skin();
    if (!s)
        return;
    if (!Control::static_text_properties()) {
        const auto size = s->dimensions(path);
        m->spot.set_rect({0, 0}, size);
        set_dimensions(size);
        m->spot.set_text(text ? *text : s->text(path));
        try {
            std::shared_ptr<fw::Font> font = s->font_by_node(path + "/font");
            // Without an "id" value, the font node's own path is tried as a resource id. An "id"
            // that names no font raises instead and goes straight to the handler below.
            if (!font)
                font = s->font_no_throw(path + "/font");
            if (font)
                m->spot.set_font(std::move(font));
        } catch (const std::exception& e) {
            // A font failure is only logged: the spot keeps the font it had, and the colour below
            // is still set.
            korvo::default_info_channel.entry() << "StaticText: no font for " << path << ": " << e.what()
                                                << std::endl;
        }
        m->spot.set_color(s->color(path));
        return;
    }
    // Editing mode: the font and colour are properties the layout editor changes.
    using korvo::properties::make_updater;
    // The updaters capture this and write to the spot. The holder is declared after the spot in
    // Impl, so it is destroyed first, while the spot still exists.
    m->properties = std::make_unique<RectanglePropertyHolder>(path, std::string(default_property_manager_id));
    m->properties->value("font", "", make_updater<std::string>([this](const std::string& id) {
        // The skin is asked for at each change, not captured, because it may have been replaced or
        // destroyed by then.
        if (const Skin* current = skin())
            m->spot.set_font(current->font_no_throw(id));
    }));
    get_color_property(*m->properties, "color", fw::Color(0, 0, 0, 255),
                       make_updater<fw::Color>([this](const fw::Color& c) { m->spot.set_color(c); }));
    const auto size = m->properties->dimensions();
    m->spot.set_rect({0, 0}, size);
    set_dimensions(size);
}

void StaticText::set_text(const std::wstring& text)
{
    m->spot.set_text(text);
    // A new text is revealed from its first character, not from the count reached in the old one.
    if (m->typewriter_on)
        m->restart();
}

const std::wstring& StaticText::text() const { return m->spot.text(); }
void StaticText::set_font(std::shared_ptr<fw::Font> font) { m->spot.set_font(std::move(font)); }
void StaticText::set_color(const fw::Color& color) { m->spot.set_color(color); }
TextSpot& StaticText::spot() { return m->spot; }

void StaticText::fit_to_text()
{
    // The spot is given the control's size to fit from, and the control then takes the size the
    // spot settled on.
    m->spot.set_rect({0, 0}, dimensions());
    m->spot.fit_size();
    set_dimensions(m->spot.dimensions());
}

void StaticText::set_typewriter(int chars_per_step, float step_seconds)
{
    // A negative step would never end a step: the reveal would loop for ever.
    m->typewriter_on = step_seconds > 0;
    m->chars_per_step = chars_per_step;
    m->step_seconds = step_seconds;
    // Switching the typewriter off does not touch the spot, so the characters shown so far stay as
    // they are.
    if (m->typewriter_on)
        m->restart();
}

bool StaticText::is_typewriter_on() const { return m->typewriter_on; }

void StaticText::update_typewriter(float seconds)
{
    if (!m->typewriter_on)
        return;
    m->time += seconds;
    // A step ends only once the time has passed it.
    while (m->step_seconds < m->time) {
        // One long frame can end several steps. With steps of 0.5 seconds and 2 characters, an
        // update of 1.2 seconds from the start leaves time at 0.2, shown at 4 and the fraction at
        // 0.4.
        m->time -= m->step_seconds;
        m->shown += m->chars_per_step;
    }
    m->fraction = m->time / m->step_seconds;
    // The count is not capped at the text's length, which is why the finished test uses "at least"
    // and not "equal".
    m->spot.set_shown_chars(m->shown);
    m->spot.set_fading_char(m->group, m->fraction);
}

void StaticText::restart_typewriter() { m->restart(); }
int StaticText::shown_chars() const { return m->shown; }
// An empty text counts as finished at once.
bool StaticText::is_typewriter_finished() const { return m->shown >= int(m->spot.text().size()); }

void StaticText::finish_typewriter()
{
    // Only the count jumps to the end; the typewriter stays on, and a later set_text starts a new
    // reveal.
    m->shown = int(m->spot.text().size());
    m->spot.set_shown_chars(m->shown);
}

void StaticText::on_draw(fw::Graphics& graphics) { m->spot.draw(graphics); }

// Leaves the proposed size unchanged and uses the call to keep the spot's rectangle in step with
// the control.
void StaticText::correct_dimensions(korvo::math::Dimensions2<int>& size) { m->spot.set_rect({0, 0}, size); }

} // namespace korvo::engine
