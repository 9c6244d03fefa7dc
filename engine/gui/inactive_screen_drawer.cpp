/*
 * Keeps an overlay widget directly in front of a covered screen and fades a grey picture of that
 * screen in over it. The factory reads the skin and decides whether a screen gets an overlay at
 * all. After that on_update() drives everything: it takes or drops the picture and raises the
 * alpha, and on_draw() only shows the result. Whether a picture is held is the state that links
 * the two.
 */
#include "engine/gui/inactive_screen_drawer.h"

#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "k/profiler.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/screen_snapshot.h"
#include "engine/gui/skin.h"

#include <algorithm>

namespace korvo::engine {

// Only a reference to the screen is kept, so the screen must outlive its drawer.
InactiveScreenDrawer::InactiveScreenDrawer(BasicScreen& screen) : Control(std::string(), default_property_manager_id), m_screen(screen)
{
    widget()->m_mouse_visible = false;
    place_in_front_of_screen();
}

InactiveScreenDrawer::~InactiveScreenDrawer() = default;

void InactiveScreenDrawer::place_in_front_of_screen()
{
    fw::Widget* root = m_screen.control().widget();
    fw::WidgetManager* manager = root->widget_manager();
    // Only a root widget that sits directly in a manager has a place in the manager's list; one
    // with a parent is left alone.
    if (!manager || root->parent())
        return;
    const auto& widgets = manager->widgets();
    const auto at = std::find(widgets.begin(), widgets.end(), root);
    // Already the next widget after the root: leave the order untouched, so repeated calls cost
    // only the search.
    if (at != widgets.end() && std::next(at) != widgets.end() && *std::next(at) == widget())
        return;
    if (!manager->has_widget(widget()))
        manager->AddWidget(widget());
    manager->PutInfront(widget(), root);
}

InactiveScreenDrawer_BlackAndWhite::InactiveScreenDrawer_BlackAndWhite(BasicScreen& screen, const std::string& node)
    : InactiveScreenDrawer(screen)
{
    if (const Skin* common = common_skin())
        m_fade_in = common->float_value(node, "alpha_inc_time", 1.f);
}

InactiveScreenDrawer_BlackAndWhite::~InactiveScreenDrawer_BlackAndWhite() = default;

void InactiveScreenDrawer_BlackAndWhite::on_update(float seconds)
{
    InactiveScreenDrawer::on_update(seconds);
    BasicScreen& covered = screen();
    // Dropping the picture here also makes the next covering start over, with a fresh picture and
    // a fade from 0.
    if (!covered.is_in_system() || !covered.is_shown() || covered.is_top()) {
        m_capture.reset();
        return;
    }
    if (!m_capture) {
        ProfileScope scope("m_screen_image_black_and_white creation");
        m_capture = create_screen_image(covered);
        convert_to_grey(*m_capture);
        m_alpha = 0.f;
        // The screen may have been pushed again since the drawer was made.
        place_in_front_of_screen();
        // The screen may have moved or changed size since the factory placed the drawer, so both
        // are read again with each new picture.
        set_position(covered.control().position());
        set_dimensions(covered.control().dimensions());
    }
    // With a fade of 1 second, an update of 0.02 seconds adds 5.1, so about 50 updates reach 255.
    // A fade time of 0 or less shows the picture at full strength at once and avoids the division.
    const float step = m_fade_in > 0.f ? seconds * 255.f / m_fade_in : 255.f;
    m_alpha = std::min(255.f, m_alpha + step);
    mark_dirty();
}

void InactiveScreenDrawer_BlackAndWhite::on_draw(fw::Graphics& graphics)
{
    if (!m_capture)
        return;
    // Colour and colourise mode belong to the shared graphics object; both are put back at the end
    // so that later drawing is not tinted or faded.
    const fw::Color colour = graphics.GetColor();
    const bool colourise = graphics.GetColorizeImages();
    graphics.SetColor(fw::Color(255, 255, 255, int(m_alpha)));
    graphics.SetColorizeImages(true);
    graphics.DrawImage(m_capture.get(), 0.f, 0.f);
    graphics.SetColorizeImages(colourise);
    graphics.SetColor(colour);
}

void InactiveScreenDrawer_BlackAndWhite::convert_to_grey(fw::MemoryImage& image)
{
    ProfileScope scope("convert_to_grey");
    std::uint32_t* bits = image.GetBits();
    const std::size_t count = image.PixelCount();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = bits[i];
        const int r = int((p >> 16) & 255), g = int((p >> 8) & 255), b = int(p & 255);
        // Red 200, green 100, blue 55 give 60 + 60 + 5.5 = 125.5, cut to 125. The weights add up
        // to 1, so the result fits one byte and the shifts below cannot spill into another
        // channel.
        const std::uint32_t grey = std::uint32_t(0.6 * g + 0.3 * r + 0.1 * b);
        bits[i] = (p & 0xFF000000u) | (grey << 16) | (grey << 8) | grey;
    }
    image.BitsChanged();
}

std::shared_ptr<InactiveScreenDrawer> create_inactive_screen_drawer(BasicScreen& screen)
{
    const Skin* common = common_skin();
    if (!common)
        return nullptr;
    const std::string node = screen.screen_skin_path() + "/InactiveScreenDrawer" + "/BlackAndWhite";
    // A missing "enabled" entry counts as off, the same as a false one.
    if (!common->value_exist(node, "enabled") || !common->boolean(node, "enabled", false))
        return nullptr;
    auto drawer = std::make_shared<InactiveScreenDrawer_BlackAndWhite>(screen, node);
    drawer->set_position(screen.control().position());
    drawer->set_dimensions(screen.control().dimensions());
    return drawer;
}

} // namespace korvo::engine
