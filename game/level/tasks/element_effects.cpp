/*
 * Plays the ways one task-list picture comes or goes: alpha fades, a cross drawn over text lines,
 * and a brush that erases the picture. Parameters are read from skin nodes, and the loaders that
 * test for their keys leave their output alone when a needed one is absent. Each effect is a small
 * state machine that moves only in update(), so the draw calls just show the current state. The
 * cross is the exception: its draw_f() also records where the instrument stands, and draw_over()
 * reads that, so the elements must be drawn before what lies over them.
 */
#include "game/level/tasks/element_effects.h"

#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/lib/value_parse.h"
#include "game/scene/brush/brush_effect.h"
#include "imaging/images/image.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>

namespace korvo::game::level {

namespace {

// Cuts the fraction instead of rounding, so 254.9 draws as 254 and full opacity comes only once
// the alpha has really reached 255.
int alpha_int(float alpha) { return static_cast<int>(alpha); }

// Truncates toward zero, not down: 10.7 becomes 10 and -0.5 becomes 0.
math::Point2<int> truncated(const math::Point2<float>& p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

// True only when neither coordinate has a fraction: {12, 7} passes, {12, 7.5} does not.
bool whole(const math::Point2<float>& p)
{
    return static_cast<float>(static_cast<int>(p.x)) == p.x && static_cast<float>(static_cast<int>(p.y)) == p.y;
}

const char* const brush_image_path = "data/gui/effects/TaskElementDisappearance/brush";
const char* const brush_appear_sound = "data/sound/game/TasksList/DisappearanceByBrush/image_appear";
const char* const brush_sound = "data/sound/game/TasksList/DisappearanceByBrush/brush";

} // namespace

bool alpha_params_exist(const engine::Skin& skin, const std::string& node)
{
    return skin.value_exist(node, "alpha_dst") && skin.value_exist(node, "alpha_speed");
}

AlphaParams load_appearance_params(const engine::Skin& skin, const std::string& node)
{
    return {skin.float_value(node, "alpha_dst", 255.0f), skin.float_value(node, "alpha_speed", 255.0f)};
}

AlphaParams load_disappearance_params(const engine::Skin& skin, const std::string& node)
{
    return {skin.float_value(node, "alpha_dst", 0.0f), skin.float_value(node, "alpha_speed", 255.0f)};
}

bool load_disappearance_params_if_exist(const engine::Skin& skin, const std::string& node, AlphaParams& out)
{
    // On false, out keeps what the caller had in it, so defaults set beforehand survive.
    if (!alpha_params_exist(skin, node))
        return false;
    out = load_disappearance_params(skin, node);
    return true;
}

// ---- alpha kinds ----

ElementByAlpha::ElementByAlpha(std::shared_ptr<fw::Image> image, float start_alpha, const AlphaParams& params)
    : m_image(std::move(image)), m_alpha(start_alpha), m_params(params)
{
    // A null image is reported but the effect still runs: the alpha moves and finished() comes at
    // the usual time, while both draws skip the picture.
    soft_check(m_image != nullptr, "image");
}

void ElementByAlpha::draw(fw::Graphics& g, const math::Point2<int>& at)
{
    if (m_image)
        gui::draw_image_at(g, m_image.get(), at, alpha_int(m_alpha));
}

void ElementByAlpha::draw_f(fw::Graphics& g, const math::Point2<float>& at)
{
    if (m_image)
        gui::draw_image_at(g, m_image.get(), at, alpha_int(m_alpha));
}

// finished() compares with alpha_dst, yet the clamp is 255. With alpha_dst 200 and speed 100, a
// fade from 0 reports finished after 2 seconds and goes on brightening if the owner keeps updating
// it.
void ElementAppearanceByAlpha::update(float dt) { m_alpha = std::min(255.0f, m_alpha + m_params.alpha_speed * dt); }

// The mirror case: the floor is 0, not alpha_dst. From 255 with alpha_dst 55 and speed 100 the
// fade is finished after 2 seconds, and further updates darken it down to 0.
void DisappearanceByAlpha::update(float dt) { m_alpha = std::max(0.0f, m_alpha - m_params.alpha_speed * dt); }

// ---- cross ----

bool CrossParams::load_if_exists(const engine::Skin& skin, const std::string& node)
{
    // All three keys are tested before any field is written, so a node without them leaves the
    // struct as it was.
    if (!skin.value_exist(node, "cross_time") || !skin.value_exist(node, "alpha_dst") ||
        !skin.value_exist(node, "alpha_speed"))
        return false;
    cross_time = skin.float_value(node, "cross_time", 1.0f);
    alpha_dst = skin.float_value(node, "alpha_dst", 0.0f);
    alpha_speed = skin.float_value(node, "alpha_speed", 255.0f);
    // The lines' alpha values serve as defaults here, so they must be read before the
    // instrument's.
    instrument_alpha_dst = skin.float_value(node, "instrument_alpha_dst", alpha_dst);
    instrument_alpha_speed = skin.float_value(node, "instrument_alpha_speed", alpha_speed);
    const std::string shift = skin.string(node, "instrument_shift", "0;0");
    // A shift that is present but empty counts as no shift, so the parser is not handed an empty
    // string.
    const auto [x, y] = lib::vector2i_from_string(shift.empty() ? "0;0" : shift, true);
    instrument_shift = {x, y};
    return true;
}

DisappearanceByCross::DisappearanceByCross(math::Dimensions2<int> size, std::vector<std::shared_ptr<fw::Image>> lines,
                                           std::shared_ptr<fw::Image> cross_image,
                                           std::shared_ptr<fw::Image> instrument_image, const CrossParams& params)
    : m_size(size), m_lines(std::move(lines)), m_cross_image(std::move(cross_image)),
      m_instrument_image(std::move(instrument_image)), m_params(params)
{
    if (!soft_check(m_cross_image != nullptr, "cross_image"))
        return;
    for (const auto& line : m_lines)
        if (line && line->GetWidth() > m_cross_image->GetWidth())
            soft_check_failed("Ширина картинки перечеркивания дожна быть не меньше ширины строк");
}

void DisappearanceByCross::update(float dt)
{
    if (m_state == crossing) {
        // A cross time of 0 crosses everything at once rather than dividing by it.
        m_progress = m_params.cross_time > 0.0f ? m_progress + dt / m_params.cross_time : 2.0f;
        // The overshoot is not carried into the fade. With cross_time 1 and progress 0.95, a dt of
        // 0.1 gives 1.05, which is cut to 1, and the alphas first move on the next update.
        if (m_progress > 1.0f) {
            m_progress = 1.0f;
            m_state = fading;
        }
    } else if (m_state == fading) {
        // The lines and the instrument fade at their own speeds, each stopping exactly at its
        // target. finished() relies on that clamp and waits for the slower of the two.
        m_alpha = std::max(m_params.alpha_dst, m_alpha - m_params.alpha_speed * dt);
        m_instrument_alpha =
            std::max(m_params.instrument_alpha_dst, m_instrument_alpha - m_params.instrument_alpha_speed * dt);
    }
}

bool DisappearanceByCross::finished() const
{
    if (m_state == crossing)
        return false;
    if (m_state == fading)
        return m_alpha <= m_params.alpha_dst && m_instrument_alpha <= m_params.instrument_alpha_dst;
    return true;
}

int DisappearanceByCross::lines_top() const
{
    // Null lines take no height, here and in draw_f(), so the two agree on the layout. Three lines
    // of 20 in an area 100 high start at 20.
    int lines_height = 0;
    for (const auto& line : m_lines)
        lines_height += line ? line->GetHeight() : 0;
    // Signed and clamped: lines taller than the area start at its top instead of a
    // shift of a negative difference wrapping to a huge offset.
    return std::max(0, (m_size.y - lines_height) / 2);
}

float DisappearanceByCross::line_share(int line) const
{
    const float n = static_cast<float>(m_lines.size());
    if (n <= 0.0f)
        return 0.0f;
    return std::clamp(n * (m_progress - static_cast<float>(line) / n), 0.0f, 1.0f);
}

void DisappearanceByCross::draw(fw::Graphics& g, const math::Point2<int>& at)
{
    draw_f(g, {static_cast<float>(at.x), static_cast<float>(at.y)});
}

void DisappearanceByCross::draw_f(fw::Graphics& g, const math::Point2<float>& at)
{
    const bool snap = whole(at);
    float top = static_cast<float>(lines_top());
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        fw::Image* line = m_lines[i].get();
        if (!line)
            continue;
        const math::Point2<float> q{at.x + static_cast<float>(m_size.x - line->GetWidth()) * 0.5f, at.y + top};
        gui::draw_image_at(g, line, q, alpha_int(m_alpha), snap);
        if (m_cross_image) {
            const float f = line_share(static_cast<int>(i));
            const int w = std::min(m_cross_image->GetWidth(), static_cast<int>(line->GetWidth() * f));
            if (w > 0)
                gui::draw_image_at(g, m_cross_image.get(), q, alpha_int(m_alpha), snap,
                                   fw::Rect(0, 0, w, m_cross_image->GetHeight()));
            // Lines not yet begun leave the position alone, so after the loop it belongs to the
            // last line the cross has reached.
            if (f > 0.0f)
                m_instrument_pos = {q.x + static_cast<float>(w),
                                    q.y + static_cast<float>(m_cross_image->GetHeight()) * 0.5f};
        }
        top += static_cast<float>(line->GetHeight());
    }
}

void DisappearanceByCross::draw_over(fw::Graphics& g, const math::Point2<float>&, bool)
{
    // Before the first progress no line has set the instrument's position, so there is nowhere to
    // draw it.
    if (!m_instrument_image || m_progress <= 0.0f)
        return;
    const math::Point2<float> at{m_instrument_pos.x + static_cast<float>(m_params.instrument_shift.x),
                                 m_instrument_pos.y + static_cast<float>(m_params.instrument_shift.y)};
    gui::draw_image_at(g, m_instrument_image.get(), at, alpha_int(m_instrument_alpha));
}

// ---- brush ----

bool BrushParams::load_if_exists(const std::string& node)
{
    const engine::Skin* skin = engine::common_skin();
    if (!skin || !skin->value_exist(node, "brush_path_fname") || !skin->value_exist(node, "playing_time") ||
        !skin->value_exist(node, "image1_appear_time"))
        return false;
    brush_path_fname = skin->string(node, "brush_path_fname", "");
    playing_time = skin->float_value(node, "playing_time", 1.0f);
    image1_appear_time = skin->float_value(node, "image1_appear_time", 0.0f);
    const std::string shift = skin->string(node, "brush_shift", "0;0");
    const auto [x, y] = lib::vector2i_from_string(shift.empty() ? "0;0" : shift, false);
    brush_shift = {x, y};
    return true;
}

DisappearanceByBrush::DisappearanceByBrush(std::shared_ptr<fw::MemoryImage> image_base,
                                           std::shared_ptr<fw::Image> image_appear, const BrushParams& params)
    : m_image_base(std::move(image_base)), m_image_appear(std::move(image_appear)), m_params(params),
      m_brush(std::make_unique<scene::BrushEffect>())
{
    soft_check(m_image_base != nullptr, "image_base");
    // The brush picture is optional: without it the erasing still runs and only draw_over() has
    // nothing to show.
    if (const engine::Skin* skin = engine::skin())
        m_brush_image = skin->image_no_throw(brush_image_path);
    // With a picture to appear, brushing waits until update() has faded it in; without one it
    // starts right here.
    if (m_image_appear) {
        engine::play_sound_file(brush_appear_sound, false, false);
    } else {
        start_brush();
    }
}

DisappearanceByBrush::~DisappearanceByBrush() = default;

void DisappearanceByBrush::start_brush()
{
    std::string file = "/brush_data__element_text.dat";
    if (m_image_appear && m_image_base) {
        // The brush erases the appeared picture together with its frame.
        fw::Graphics g(m_image_base.get());
        // This paints into m_image_base itself, so other holders of that picture see the change.
        // It has to happen before the brush gets the picture below.
        g.DrawImage(m_image_appear.get(), 0.0f, 0.0f);
        m_image_base->BitsChanged();
        file = "/brush_data__element_image.dat";
    }
    // The state changes even without a base picture, since finished() reports true only in this
    // state.
    m_state = brushing;
    if (m_image_base) {
        m_brush->init(m_image_base, scene::image_type_simple, 10);
        m_brush->load_brush_data(m_params.brush_path_fname + file);
        m_brush->start(1, m_params.playing_time);
    }
    engine::play_sound_file(brush_sound, false, false);
}

void DisappearanceByBrush::update(float dt)
{
    if (m_state == appearing) {
        // An appear time of 0 or less starts the brush on the first update. With 0.5 seconds and a
        // dt of 0.1 the alpha grows by 51 a call and is full on the fifth.
        if (m_params.image1_appear_time > 0.0f) {
            m_appear_alpha = std::min(255.0f, m_appear_alpha + dt * 255.0f / m_params.image1_appear_time);
            if (m_appear_alpha < 255.0f)
                return;
        }
        start_brush();
    } else if (m_state == brushing) {
        m_brush->update(dt);
    }
}

bool DisappearanceByBrush::finished() const
{
    // Without a picture nothing is brushed: done at once.
    return m_state == brushing && (!m_image_base || m_brush->finished());
}

void DisappearanceByBrush::draw(fw::Graphics& g, const math::Point2<int>& at)
{
    draw_f(g, {static_cast<float>(at.x), static_cast<float>(at.y)});
}

void DisappearanceByBrush::draw_f(fw::Graphics& g, const math::Point2<float>& at)
{
    if (m_state == appearing) {
        if (!soft_check(m_image_base && m_image_appear, "m_image_base && m_image_appear"))
            return;
        // The base stays opaque under the rising picture, so the element never looks see-through
        // on the way.
        gui::draw_image_at(g, m_image_base.get(), at, 255);
        gui::draw_image_at(g, m_image_appear.get(), at, alpha_int(m_appear_alpha));
    } else if (m_state == brushing && m_image_base) {
        // Until the brush has an image of its own the base is drawn, which leaves no empty frame
        // at the switch.
        if (const auto& image = m_brush->has_image() ? m_brush->image() : m_image_base)
            gui::draw_image_at(g, image.get(), at, 255);
    }
}

void DisappearanceByBrush::draw_over(fw::Graphics& g, const math::Point2<float>& at, bool whole_pixels)
{
    // The brush goes away as soon as it is done, even if the owner keeps the element a little
    // longer.
    if (m_state != brushing || !m_brush_image || m_brush->finished())
        return;
    const math::Point2<float> p = m_brush->brush_pos();
    math::Point2<float> q{p.x + at.x + static_cast<float>(m_params.brush_shift.x),
                          p.y + at.y + static_cast<float>(m_params.brush_shift.y)};
    if (whole_pixels)
        gui::draw_image_at(g, m_brush_image.get(), truncated(q), 255);
    else
        gui::draw_image_at(g, m_brush_image.get(), q, 255);
}

void preload_element_effect_sounds()
{
    // These are the same path constants the effect plays from, so a changed path stays in step in
    // both places.
    gui::load_sound(brush_appear_sound, false, lib::no_check);
    gui::load_sound(brush_sound, false, lib::no_check);
}

} // namespace korvo::game::level
