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
namespace korvo::game::gui {
class LessonsDesktop;
}
namespace korvo::game::lib {
class TutorTooltip;
}

namespace korvo::game {

// The part of the control that lies on the screen: a wide scene's desktop reaches past it.
math::RectI rect_on_screen(const engine::Control& control);
// A copy of the image's pixels on the CPU (a texture or an atlas view drawn into one).
std::shared_ptr<fw::MemoryImage> memory_copy_of(fw::Image& image);
// A mask that spares the whole rectangle.
std::shared_ptr<fw::MemoryImage> solid_mask(int width, int height);
// A copy of the application skin's image; none when it is missing.
std::shared_ptr<fw::MemoryImage> skin_mask(const char* path);
// A scene point (the level's draw coordinates) on the screen, through the desktop's view.
math::Point2F on_screen(const gui::LessonsDesktop& desktop, const math::Point2F& scene);
// The point is lit in the desktop's lighting until the tooltip closes.
void light_while_open(lib::TutorTooltip& tooltip, gui::LessonsDesktop& desktop, const math::Point2<int>& point);

} // namespace korvo::game
