#pragma once
// How one picture of the task list comes and goes: it fades in, fades out, is erased by a
// travelling brush, or each of its text lines is crossed out by a pen, line after line.
// The owner keeps the effect, updates it every frame, draws it where its picture stands
// (the effect never moves by itself) and drops it once it reports finished.
//
//   auto fade = std::make_shared<DisappearanceByAlpha>(image, 255.f, params);
//   fade->update(dt);
//   fade->draw(g, {x, y});
//   if (fade->finished()) ...
#include "k/math/vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace fw {
class Graphics;
class Image;
class MemoryImage;
} // namespace fw
namespace korvo::engine {
class Skin;
}

namespace korvo::game::scene {
class BrushEffect;
} // namespace korvo::game::scene

namespace korvo::game::level {

class ElementDisappearance {
public:
    virtual ~ElementDisappearance() = default;
    virtual void update(float dt) = 0;
    virtual void draw(fw::Graphics& g, const math::Point2<int>& at) = 0;
    virtual void draw_f(fw::Graphics& g, const math::Point2<float>& at) = 0;
    // What lies on top of the element (the brush, the pen): drawn after every element.
    virtual void draw_over(fw::Graphics&, const math::Point2<float>&, bool /*whole_pixels*/) {}
    virtual bool finished() const = 0;
};

struct AlphaParams {
    float alpha_dst = 0.0f;
    float alpha_speed = 255.0f;
};

// Both "alpha_dst" and "alpha_speed" are at the node.
bool alpha_params_exist(const engine::Skin& skin, const std::string& node);
// "alpha_dst" (default 255) and "alpha_speed" (default 255).
AlphaParams load_appearance_params(const engine::Skin& skin, const std::string& node);
// "alpha_dst" (default 0) and "alpha_speed" (default 255).
AlphaParams load_disappearance_params(const engine::Skin& skin, const std::string& node);
// The disappearance parameters only when both values are there.
bool load_disappearance_params_if_exist(const engine::Skin& skin, const std::string& node, AlphaParams& out);

// One image drawn at its alpha; the fade in and the fade out differ only in the way the
// alpha moves and when it has arrived.
class ElementByAlpha : public ElementDisappearance {
public:
    ElementByAlpha(std::shared_ptr<fw::Image> image, float start_alpha, const AlphaParams& params);
    void draw(fw::Graphics& g, const math::Point2<int>& at) override;
    void draw_f(fw::Graphics& g, const math::Point2<float>& at) override;
    float alpha() const { return m_alpha; }
    const std::shared_ptr<fw::Image>& image() const { return m_image; }

protected:
    std::shared_ptr<fw::Image> m_image;
    float m_alpha;
    AlphaParams m_params;
};

// The scene's objects have an appearance of their own (game/scene/obj_renderer.h); this one
// is the task list's and shares its rule: the alpha rises past its target up to 255.
class ElementAppearanceByAlpha : public ElementByAlpha {
public:
    using ElementByAlpha::ElementByAlpha;
    void update(float dt) override;
    bool finished() const override { return m_alpha >= m_params.alpha_dst; }
};

class DisappearanceByAlpha : public ElementByAlpha {
public:
    using ElementByAlpha::ElementByAlpha;
    void update(float dt) override;
    bool finished() const override { return m_alpha <= m_params.alpha_dst; }
};

struct CrossParams {
    float cross_time = 1.0f;
    float alpha_dst = 0.0f;
    float alpha_speed = 255.0f;
    float instrument_alpha_dst = 0.0f;
    float instrument_alpha_speed = 255.0f;
    math::Point2<int> instrument_shift{0, 0};

    // Only when "cross_time", "alpha_dst" and "alpha_speed" are all at the node; the
    // pen's values default to the lines' ones.
    bool load_if_exists(const engine::Skin& skin, const std::string& node);
};

class DisappearanceByCross : public ElementDisappearance {
public:
    enum State { crossing = 0, fading = 1 };

    DisappearanceByCross(math::Dimensions2<int> size, std::vector<std::shared_ptr<fw::Image>> lines,
                         std::shared_ptr<fw::Image> cross_image, std::shared_ptr<fw::Image> instrument_image,
                         const CrossParams& params);
    void update(float dt) override;
    void draw(fw::Graphics& g, const math::Point2<int>& at) override;
    void draw_f(fw::Graphics& g, const math::Point2<float>& at) override;
    void draw_over(fw::Graphics& g, const math::Point2<float>& at, bool whole_pixels) override;
    bool finished() const override;

    int state() const { return m_state; }
    float progress() const { return m_progress; }
    float alpha() const { return m_alpha; }
    float instrument_alpha() const { return m_instrument_alpha; }
    // Where the pen's tip stood at the last draw.
    math::Point2<float> instrument_pos() const { return m_instrument_pos; }
    // The first line's offset from the top of the area: half the room the lines leave,
    // 0 when they are taller than the area.
    int lines_top() const;
    // How much of line i the cross covers at the current progress, 0 to 1.
    float line_share(int line) const;

private:
    int m_state = crossing;
    math::Dimensions2<int> m_size;
    std::vector<std::shared_ptr<fw::Image>> m_lines;
    std::shared_ptr<fw::Image> m_cross_image;
    std::shared_ptr<fw::Image> m_instrument_image;
    float m_progress = 0.0f;
    float m_alpha = 255.0f;
    float m_instrument_alpha = 255.0f;
    CrossParams m_params;
    math::Point2<float> m_instrument_pos{0.0f, 0.0f};
};

struct BrushParams {
    std::string brush_path_fname;
    float playing_time = 1.0f;
    float image1_appear_time = 0.0f;
    math::Point2<int> brush_shift{0, 0};

    // From the common skin, only when "brush_path_fname", "playing_time" and
    // "image1_appear_time" are all at the node.
    bool load_if_exists(const std::string& node);
};

class DisappearanceByBrush : public ElementDisappearance {
public:
    enum State { appearing = 0, brushing = 1 };

    DisappearanceByBrush(std::shared_ptr<fw::MemoryImage> image_base, std::shared_ptr<fw::Image> image_appear,
                         const BrushParams& params);
    ~DisappearanceByBrush() override;
    void update(float dt) override;
    void draw(fw::Graphics& g, const math::Point2<int>& at) override;
    void draw_f(fw::Graphics& g, const math::Point2<float>& at) override;
    void draw_over(fw::Graphics& g, const math::Point2<float>& at, bool whole_pixels) override;
    bool finished() const override;
    int state() const { return m_state; }
    float appear_alpha() const { return m_appear_alpha; }

private:
    void start_brush();

    int m_state = appearing;
    std::shared_ptr<fw::MemoryImage> m_image_base;
    std::shared_ptr<fw::Image> m_image_appear;
    std::shared_ptr<fw::Image> m_brush_image;
    float m_appear_alpha = 0.0f;
    BrushParams m_params;
    std::unique_ptr<scene::BrushEffect> m_brush;
};

// The brush's sounds, loaded (not played) while the level loads.
void preload_element_effect_sounds();

} // namespace korvo::game::level
