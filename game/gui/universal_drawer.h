#pragma once
// One picture that is either a still image or an a3d animation: loaded by path (the
// image first, else the animation), advanced per frame and drawn at a position with
// a colour. Cursors and other small decorations use it.
#include "imaging/images/color.h"
#include "k/math/vector2.h"

#include <memory>
#include <string>

namespace fw {
class Graphics;
class Image;
}
namespace korvo::engine::a3d {
class AnimationRender;
}
namespace korvo::game::core {
class ImagesCache;
}

namespace korvo::game {

class UniversalDrawer {
public:
    UniversalDrawer();
    ~UniversalDrawer();
    UniversalDrawer(UniversalDrawer&&) noexcept;
    UniversalDrawer& operator=(UniversalDrawer&&) noexcept;

    // The image of the path (through the cache when there is one, else the common
    // skin, else the application's image resources), else the a3d animation of the
    // path or of the path with ".a3d". A required picture that loads neither way is
    // logged. False when nothing loaded; what was loaded before is dropped either way.
    bool load(const std::string& path, core::ImagesCache* cache, bool required);
    bool empty() const;
    void update(float seconds);
    void draw(fw::Graphics& g) const;
    void set_color(const fw::Color& colour) { m_color = colour; }
    const fw::Color& color() const { return m_color; }
    void set_pos(const korvo::math::Point2<int>& position) { m_pos = position; }
    const korvo::math::Point2<int>& pos() const { return m_pos; }
    const std::shared_ptr<fw::Image>& image() const { return m_image; }
    const std::shared_ptr<engine::a3d::AnimationRender>& animation() const { return m_animation; }

private:
    std::shared_ptr<fw::Image> m_image;
    std::shared_ptr<engine::a3d::AnimationRender> m_animation;
    fw::Color m_color{255, 255, 255, 255};
    korvo::math::Point2<int> m_pos{0, 0};
};

} // namespace korvo::game
