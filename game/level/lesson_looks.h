#pragma once
// What the level's lessons make their tooltips of: the screen's part of a control, the
// masks of the regions the dark overlay leaves bright, a scene point on the screen and a
// light point kept in a dark level while a tooltip is open.
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <memory>

namespace fw {
class Image;
class MemoryImage;
} // namespace fw
namespace korvo::engine {
class Control;
}
namespace korvo::game::level {
class LessonsDesktop;
} // namespace korvo::game::level
namespace korvo::game::gui {
class TutorTooltip;
struct RegionWithoutDark;
}

namespace korvo::game::level {

// The part of the control that lies on the screen: a wide scene's desktop reaches past it.
math::RectI rect_on_screen(const engine::Control& control);
// A copy of the image's pixels on the CPU (a texture or an atlas view drawn into one).
std::shared_ptr<fw::MemoryImage> memory_copy_of(fw::Image& image);
// A mask that spares the whole rectangle.
std::shared_ptr<fw::MemoryImage> solid_mask(int width, int height);
// A copy of the application skin's image; none when it is missing.
std::shared_ptr<fw::MemoryImage> skin_mask(const char* path);
// A scene point (the level's draw coordinates) on the screen, through the desktop's view.
math::Point2F on_screen(const LessonsDesktop& desktop, const math::Point2F& scene);
// The screen's box of the pixels the region spares (its mask's alpha above 0); empty
// without a mask or a spared pixel.
math::RectI bright_rect(const gui::RegionWithoutDark& region);
// A tooltip over the spot it teaches hides it: it moves beside its region, to the first
// side where it fits on the screen (above, below, to the left, to the right), its frame
// mirrored so that its pointer faces the spot. One clear of its region stays; one that
// fits beside it nowhere stays where it is.
void stand_beside_region(gui::TutorTooltip& tooltip, const math::RectI& screen);
// The point is lit in the desktop's lighting until the tooltip closes.
void light_while_open(gui::TutorTooltip& tooltip, LessonsDesktop& desktop, const math::Point2<int>& point);

} // namespace korvo::game::level
