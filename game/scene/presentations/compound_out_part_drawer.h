#pragma once
// One installable part of a compound object: its picture (or, when it has none, its a3d
// animation) drawn at the part's shift from the object's position and mirrored with the
// object. While an installed part's image flies to the object the part waits unseen;
// when the image lands a picture part fades in with stars along its outline and an
// animated part restarts its animation.
#include <memory>

#include "game/logic/data/presentation_data.h"
#include "game/logic/level/obj_box.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

namespace fw {
class Graphics;
class MemoryImage;
} // namespace fw
namespace korvo::engine::a3d {
class AnimationRender;
}
namespace korvo::game::gui {
class ImagesCache;
}
namespace korvo::game::logic {
class Position;
}

namespace korvo::game::scene {

class AppearanceByAlpha;
class GameInterface;

class CompoundOutPartDrawer {
public:
    static constexpr const char* skin_node = "menu/obj_drawer/Presentation/CompoundOutPartDrawer";
    enum State : int { shown = 0, waiting = 1, appearing = 2 };

    // Loads the part's picture through the cache (or the images loader without one); the
    // picture is mirrored and scaled by the box into an image of its own, so whoever else
    // holds the loaded image keeps it as the file has it. The shift scales with it.
    CompoundOutPartDrawer(const logic::presentation_data::CompoundPart& part, const logic::ObjBox& params,
                          gui::ImagesCache* cache);
    ~CompoundOutPartDrawer();
    CompoundOutPartDrawer(CompoundOutPartDrawer&&) noexcept;
    CompoundOutPartDrawer& operator=(CompoundOutPartDrawer&&) noexcept;

    void update(float dt);
    // Draws what the state asks for with the object at `position`; `snap` puts the
    // picture on whole pixels.
    void draw(fw::Graphics& g, const math::Point2F& position, bool snap);
    // The picture's top-left corner with the object at `position`.
    math::Point2F image_pos(const math::Point2F& position) const;
    math::Point2F animation_pos(const math::Point2F& position) const;
    math::RectF rect(const math::Point2F& position) const;
    // The alpha under the scene point `point` with the object at `position`.
    int pixel_alpha(const math::Point2F& position, const math::Point2F& point) const;

    bool is_shown() const { return m_state == shown; }
    State state() const { return m_state; }
    bool has_animation() const { return m_animation_drawer != nullptr; }
    float animation_play_time() const;
    float animation_time() const;
    const std::shared_ptr<fw::MemoryImage>& image() const { return m_image; }
    const std::shared_ptr<engine::a3d::AnimationRender>& animation() const { return m_animation_drawer; }
    // The running fade-in of a picture part, or null.
    const AppearanceByAlpha* appearance() const { return m_appearance_drawer.get(); }

    // Hidden while the part's image flies to the object.
    void set_waiting() { m_state = waiting; }
    void set_shown() { m_state = shown; }
    // The part comes in: a picture fades in with stars on its outline one drawing level
    // above the object (added to the desktop); an animation starts again from its start.
    void start(GameInterface& desktop, const logic::Position& position);

private:
    math::Point2F m_shift{0.f, 0.f};
    logic::ObjBox m_params;
    State m_state = shown;
    std::shared_ptr<fw::MemoryImage> m_image;
    std::shared_ptr<engine::a3d::AnimationRender> m_animation_drawer;
    std::shared_ptr<AppearanceByAlpha> m_appearance_drawer;
};

} // namespace korvo::game::scene
