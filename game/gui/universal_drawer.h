#pragma once
// One visual named by a path that may be a still image, an image cut into animation
// frames or an a3d scene animation: loaded by path (the image first, else the
// animation), placed, coloured, played, advanced and drawn, and asked for its time and
// extent. Buttons keep one per visual state; cursors, renderers and screens use it for
// decorations.
//
// At most one of image and animation is loaded; every operation looks at the frame
// animation spot first (made once animation parameters were applied to an image), then
// the image, then the animation.
#include "imaging/images/color.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <memory>
#include <string>

namespace fw {
class Graphics;
class Image;
}
namespace korvo::engine {
class AnimationSpot;
}
namespace korvo::engine::a3d {
class AnimationRender;
}

namespace korvo::game::gui {

class ImagesCache;

struct AnimationParams {
    float cycle_time = 0; // seconds; 0 keeps the frame data's timing
    int num_rows = 0;     // 0 keeps the image's frame layout
    bool looped = false;
};

class UniversalDrawer {
public:
    UniversalDrawer();
    ~UniversalDrawer();
    UniversalDrawer(UniversalDrawer&&) noexcept;
    UniversalDrawer& operator=(UniversalDrawer&&) noexcept;

    // The image of the path (through the cache, else the skin), else its a3d animation
    // (through the cache, else the skin, else the file with ".a3d"); what was loaded
    // before goes. True when one of them came; a required path that gave neither is
    // logged.
    bool load(const std::string& path, ImagesCache* cache, bool required);
    bool empty() const;

    // On an image: a frame animation spot with these parameters (replacing an earlier
    // one), playing while the drawer is visible. An animation keeps its own timing and
    // layout: parameters it cannot take are logged.
    void set_animation_params(const AnimationParams& params);
    void set_animation_cycle_time(float seconds);

    void set_pos(const math::Point2F& position);
    void set_pos(const math::Point2I& position);
    const math::Point2F& pos() const { return m_pos; }
    void set_color(const fw::Color& colour);
    const fw::Color& color() const { return m_color; }
    // -1 the graphics' own mode, 0 normal, 1 additive.
    void set_draw_mode(int mode);
    int draw_mode() const { return m_force_draw_mode; }

    // Visible, and the spot from its beginning.
    void play();
    // Hidden; the spot on its first frame, the animation at time 0.
    void stop();
    bool visible() const { return m_visible; }
    void update(float seconds);
    void draw(fw::Graphics& g) const;

    bool is_playing() const;
    float time() const;
    void set_time(float seconds);
    float duration() const;
    bool is_looped() const;
    math::RectF bounds() const;

    const std::shared_ptr<engine::AnimationSpot>& spot() const { return m_spot; }
    const std::shared_ptr<fw::Image>& image() const { return m_image; }
    const std::shared_ptr<engine::a3d::AnimationRender>& animation() const { return m_a3d; }

private:
    std::shared_ptr<fw::Image> m_image;
    std::shared_ptr<engine::AnimationSpot> m_spot;
    std::shared_ptr<engine::a3d::AnimationRender> m_a3d;
    bool m_visible = true;
    math::Point2F m_pos{0, 0};
    fw::Color m_color{255, 255, 255, 255};
    int m_force_draw_mode = -1;
};

} // namespace korvo::game::gui
