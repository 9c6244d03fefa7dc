#pragma once
// Pictures of screens and of the whole window, drawing an image rectangle under a
// projective transform, and the framework's mouse position.
//
//   std::unique_ptr<fw::MemoryImage> picture = korvo::engine::create_screen_image(screen);
#include "k/math/vector2.h"

#include <memory>

namespace fw {
class Graphics;
class Image;
class MemoryImage;
struct Rect;
}
namespace korvo::math {
class Matrix4;
}

namespace korvo::engine {

class BasicScreen;

// The screen's root control drawn at (0, 0) into a transparent image of its size, also
// when the control is hidden (it stays hidden).
std::unique_ptr<fw::MemoryImage> create_screen_image(BasicScreen& screen);

// Everything the widget manager draws, in an image of the application's logical size:
// a render target when there is a renderer, a memory image otherwise.
std::shared_ptr<fw::Image> create_window_image();

// The source rectangle of the image as two textured triangles whose corners (0, 0),
// (w, 0), (0, h), (w, h) are taken through the matrix (row vector times matrix) and
// divided by w, half a pixel up and left.
void DrawImageTransform3F(fw::Graphics& graphics, fw::Image* image, const fw::Rect& source,
                          const korvo::math::Matrix4& matrix);

// The framework's last mouse position in logical pixels ((0, 0) without an application).
korvo::math::Point2<int> mouse_position();

} // namespace korvo::engine
