#pragma once
// Marks at the pointer that answer a click the level did nothing with: a red cross where a
// click found nothing (a bad click), a grey barred ring where something in front of the
// scene (the tip loupe, a fairy, a lesson) kept the click from the objects. Each lives a
// moment, grows a little and fades. And the rings that stay round a found difference, on
// both pictures of a differences level.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/scene/renderers.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

namespace korvo::game::scene {

enum class ClickMark : std::uint8_t { missed, refused };

class ClickMarkRenderer : public BasicGameRenderer {
public:
    static constexpr float life_time = 0.6f; // seconds
    static constexpr float size = 14.f;      // half the mark's width at its start, pixels

    ClickMarkRenderer(GameInterface& desktop, ClickMark kind, const math::Point2F& position);

    bool expired() const override { return m_age >= life_time; }
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override { m_age += dt; }
    bool visible_while_paused() const override { return false; }

    ClickMark kind() const { return m_kind; }
    const math::Point2F& position() const { return m_position; }
    // 255 at the click, 0 when the mark has gone.
    int alpha() const;

private:
    ClickMark m_kind;
    math::Point2F m_position;
    float m_age = 0.f;
};

// A found difference: a ring round its box on each picture, drawn in fast (a quarter of
// a second) and kept for the rest of the level.
class DifferenceMarkRenderer : public BasicGameRenderer {
public:
    static constexpr float draw_in_time = 0.25f;

    DifferenceMarkRenderer(GameInterface& desktop, std::vector<math::RectF> boxes);

    bool expired() const override { return false; }
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override { m_age += dt; }
    bool visible_while_paused() const override { return true; }

    const std::vector<math::RectF>& boxes() const { return m_boxes; }

private:
    std::vector<math::RectF> m_boxes;
    float m_age = 0.f;
};

// The mark of that kind at a scene point, in the foreground above the scene's objects.
std::shared_ptr<ClickMarkRenderer> create_click_mark(GameInterface& desktop, ClickMark kind,
                                                     const math::Point2I& point);

} // namespace korvo::game::scene
