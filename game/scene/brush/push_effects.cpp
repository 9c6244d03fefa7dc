/*
 * Brings a pushed screen in by animating a captured picture of it over the screens below, which
 * darken to half black on the way. create_push_screen_effect chooses the effect from the skins;
 * after that start takes the picture, draw paints it for the current progress and finish lets the
 * images go. The two effects advance differently: the wave moves in update(seconds), while the
 * brush moves inside is_running by the application's step. Without a common skin the effects
 * themselves fall back to defaults written here.
 */
#include "game/scene/brush/push_effects.h"

#include "data_access/config.h"
#include "engine/app.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/screen_snapshot.h"
#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "game/gui/drawing_utils.h"
#include "resources/group_resource_manager.h"
#include "game/shell/game_screens.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>

namespace korvo::game::scene {

namespace {

// Read in start, is_running and draw alike, so a disabled effect captures nothing, reports itself
// as over at once and paints nothing.
engine::ConfigValueReadOnly<bool> cfg_brush_disable("debug/@BrushPushScreenEffect_disable", false);
engine::ConfigValueReadOnly<bool> cfg_draw_control_rect("debug/@draw_control_rect", false);
engine::ConfigValueReadOnly<bool> cfg_debug_out("debug/@debug_out", false);

const char* const wave_node = "menu/wave_push_screen_effect";
const char* const brush_node = "menu/BrushPushScreenEffect";

math::Point2I app_size()
{
    // The fixed size serves when no application object exists, so that drawing still has a ground
    // to centre on.
    if (const auto* app = fw::AppBase::instance())
        return {app->full_width(), app->full_height()};
    return {1024, 768};
}

void darken_below(fw::Graphics& g, int alpha)
{
    // The colour belongs to the shared Graphics, so it is put back for whoever draws next.
    const fw::Color old = g.GetColor();
    g.SetColor(fw::Color(0, 0, 0, alpha));
    const auto size = app_size();
    g.FillRect(0, 0, size.x, size.y);
    g.SetColor(old);
}

WaveParams wave_params_from_skin()
{
    WaveParams p;
    // Without a common skin the defaults of WaveParams stay: a one-second fade in bands one pixel
    // high, with no sway.
    if (const engine::Skin* skin = engine::common_skin()) {
        p.fade_time = skin->float_value(wave_node, "fade_time", 1.0f);
        p.segment_height = int(skin->float_value(wave_node, "segment_height", 1.0f));
        p.wave_speed = skin->float_value(wave_node, "wave_speed", 0.0f);
        p.wave_amplitude_max = skin->float_value(wave_node, "wave_amplitude_max", 0.0f);
        p.wave_stretching = skin->float_value(wave_node, "wave_stretching", 0.0f);
    }
    return p;
}

} // namespace

int push_darkening_alpha(float progress)
{
    // Only NaN differs from itself, and it counts as a finished run; std::clamp would let it
    // through to the int conversion. Adding 0.5 rounds: 0 gives 0, 0.5 gives 64.25 and so 64, 1
    // gives 128.
    const float f = std::clamp(progress == progress ? progress : 1.0f, 0.0f, 1.0f);
    return int(127.5f * f + 0.5f);
}

WavePushScreenEffect::WavePushScreenEffect(engine::BasicScreen* screen)
    : WavePushScreenEffect(screen, wave_params_from_skin())
{
}

WavePushScreenEffect::WavePushScreenEffect(engine::BasicScreen* screen, const WaveParams& params)
    : engine::PushScreenEffect(screen)
{
    apply(params);
}

// Defined here, where MemoryImage is a complete type, because the header only declares it and
// unique_ptr needs the whole type to delete it.
WavePushScreenEffect::~WavePushScreenEffect() = default;

void WavePushScreenEffect::apply(const WaveParams& params)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative times.
    if (!(params.fade_time > 0))
        soft_check_failed("fade_time() > 0");
    // No fade time: the picture is there at the first step.
    m_progress_speed = params.fade_time > 0 ? 1 / params.fade_time : 1.0e9f;
    // A band of no height would never move past the first row.
    m_segment_height = std::max(1, params.segment_height);
    m_wave_speed = params.wave_speed;
    m_amplitude_max = params.wave_amplitude_max;
    m_stretching = params.wave_stretching;
}

void WavePushScreenEffect::set_picture(std::unique_ptr<fw::MemoryImage> picture) { m_picture = std::move(picture); }

void WavePushScreenEffect::start()
{
    // m_progress_speed and the wave values are left alone, so an effect can be started again with
    // the same parameters. A picture given through set_picture survives only when there is no
    // screen; otherwise the capture replaces it.
    m_progress = 0;
    m_phase = 0;
    if (screen())
        m_picture = engine::create_screen_image(*screen());
}

void WavePushScreenEffect::finish() { m_picture.reset(); }

bool WavePushScreenEffect::is_running()
{
    // update may step past the end, and this brings progress back to exactly 1. Without it the
    // factor (1 - m_progress) in update would turn negative on a further step.
    if (m_progress > 1)
        m_progress = 1;
    return m_progress < 1;
}

void WavePushScreenEffect::update(float seconds)
{
    m_phase += seconds * m_wave_speed;
    // Taken before progress moves on, so the first step after start sways at the full amplitude.
    // With a fade time of 2 and steps of 0.5 s, progress goes 0.25, 0.5, 0.75, 1 and the amplitude
    // factor 1, 0.75, 0.5, 0.25.
    m_amplitude = (1 - m_progress) * m_amplitude_max;
    m_progress += seconds * m_progress_speed;
}

void WavePushScreenEffect::draw(fw::Graphics& g)
{
    m_bands_drawn = 0;
    // The screens below are darkened even when there is no picture to show.
    darken_below(g, push_darkening_alpha(m_progress));
    if (!m_picture)
        return;
    const int w = m_picture->GetWidth(), h = m_picture->GetHeight();
    const auto size = app_size();
    // The picture is centred on the application's area in whole pixels: a width of 800 in 1024
    // starts at 512 - 400 = 112.
    const int x0 = size.x / 2 - w / 2, y0 = size.y / 2 - h / 2;
    const fw::Color old = g.GetColor();
    const bool old_colorize = g.GetColorizeImages();
    // With colorizing on, white leaves the picture's own colours alone and its alpha sets the
    // fade. Progress is clamped because update can leave it above 1 until is_running is called.
    g.SetColor(fw::Color(255, 255, 255, int(255 * std::clamp(m_progress, 0.0f, 1.0f) + 0.5f)));
    g.SetColorizeImages(true);
    for (int y = 0; y < h; y += m_segment_height) {
        // The last band is cut at the picture's bottom: a height of 10 with bands of 4 gives 4, 4
        // and 2.
        const int band = std::min(y + m_segment_height, h) - y;
        // The phase moves the wave in time, while the row's offset times the stretching makes
        // neighbouring bands sway out of step.
        const float dx = std::sin(m_phase + m_stretching * float(y)) * m_amplitude;
        g.DrawImage(m_picture.get(), float(x0) + dx, float(y0 + y), fw::Rect{0, y, w, band});
        ++m_bands_drawn;
    }
    g.SetColorizeImages(old_colorize);
    g.SetColor(old);
}

BrushPushScreenEffect::BrushPushScreenEffect(engine::BasicScreen* screen, std::string brush_skin_path)
    : engine::PushScreenEffect(screen), m_brush_skin_path(std::move(brush_skin_path))
{
}

BrushPushScreenEffect::~BrushPushScreenEffect() = default;

void BrushPushScreenEffect::start_with(std::shared_ptr<fw::MemoryImage> picture, const std::string& brush_file,
                                       float time)
{
    // Also the entry for a run without a screen; it leaves m_box_origin as it is, so start has to
    // set the box before calling it.
    const engine::Skin* skin = engine::common_skin();
    int cell = 10;
    int type = image_type_simple;
    if (skin) {
        cell = int(skin->float_value(brush_node, "regular_triangles_mesh_width", 10.0f));
        const std::string type_name = skin->string(brush_node, "image_type", "");
        if (!type_name.empty())
            type = brush_image_type_from_str(type_name);
        if (skin->value_exist(brush_node, "brush_shift")) {
            const auto p = skin->position(std::string(brush_node) + "/brush_shift");
            m_brush_shift = {p.x, p.y};
        }
    }
    // The order matters: the brush gets its picture and mesh cell size first, then the path, and
    // only then the run begins.
    m_brush.init(std::move(picture), type, cell);
    m_brush.load_brush_data(brush_file);
    m_brush.start(BrushEffect::reveal, time);
}

void BrushPushScreenEffect::prepare_screen()
{
    // The effect starts as the screen is pushed, before the screen system sets the screen
    // up: the picture would show an empty root. The screen's resources are waited for and
    // its one-time set-up runs now, making its controls at once instead of asking for a
    // loading screen of its own.
    engine::BasicScreen& s = *screen();
    // The caller has checked that there is a screen. A group the manager doesn't know is reported,
    // and the set-up below still runs.
    const std::string& group = s.resource_group();
    if (!group.empty())
        if (const engine::App* app = engine::app(); app && app->group_resource_manager()) {
            resources::GroupResourceManager& groups = *app->group_resource_manager();
            if (groups.find_group(group)) {
                groups.wait_group(group);
                groups.preload_groups();
            } else {
                soft_check_failed("find_group(resource_group)");
            }
        }
    s.init_once_loaded();
}

void BrushPushScreenEffect::start()
{
    if (cfg_brush_disable.get() || !screen())
        return;
    // Must come before the capture, which would otherwise show a screen without its controls.
    prepare_screen();
    std::shared_ptr<fw::MemoryImage> picture = engine::create_screen_image(*screen());
    if (!picture)
        soft_check_failed("screen_image");
    // Kept apart from the captured picture, so that draw can lay the background under the part the
    // brush is still revealing.
    m_screen_background_image = screen()->control().background_image();
    if (!m_screen_background_image)
        soft_check_failed("m_screen_background_image");
    const engine::Skin* skin = engine::common_skin();
    std::string file;
    float time = 1;
    if (skin) {
        file = skin->string(m_brush_skin_path, "brush_data_fname", "");
        time = skin->float_value(m_brush_skin_path, "time", 1.0f);
        const std::string box = m_brush_skin_path + "/box_for_brush";
        // The box limits the brush to a part of the screen. Its corner is remembered because the
        // cut picture starts at (0, 0) and draw has to add the offset back.
        if (picture && skin->value_exist(box, "position")) {
            const auto at = skin->position(box);
            const auto dims = skin->dimensions(box);
            m_box_origin = {at.x, at.y};
            // A box touching the edge still fits: one at (100, 50) of 300 by 200 needs a picture
            // of at least 400 by 250. One that doesn't fit is reported and the run goes on without
            // a picture, since copying would read pixels outside it.
            if (at.x < 0 || at.y < 0 || at.x + dims.x > picture->GetWidth() || at.y + dims.y > picture->GetHeight()) {
                soft_check_failed("box_for_brush не помещается в картинку экрана\nskin_path = \"", m_brush_skin_path,
                                  "\"");
                picture.reset();
            } else {
                auto cut = std::make_shared<fw::MemoryImage>(dims.x, dims.y);
                for (int y = 0; y < dims.y; ++y)
                    for (int x = 0; x < dims.x; ++x)
                        cut->SetPixel(x, y, picture->GetPixel(at.x + x, at.y + y));
                picture = std::move(cut);
            }
        }
    }
    m_brush_picture = m_images.load_image("data/Gui/Effects/BrushPushScreenEffect/brush", lib::no_check);
    start_with(std::move(picture), file, time);
    engine::play_sound_file("data/sound/game/BrushPushScreenEffect/start", false, false);
}

void BrushPushScreenEffect::finish()
{
    m_brush_picture.reset();
    m_screen_background_image.reset();
    m_brush.reset();
}

bool BrushPushScreenEffect::is_running()
{
    if (cfg_brush_disable.get())
        return false;
    // This query is also what moves the brush, so it should be asked once per step: a second call
    // would advance the run twice. A step of 20 ms adds 0.02 s, and without an application 0.01 s
    // is used.
    if (m_brush.state() == BrushEffect::playing) {
        const auto* app = engine::app();
        m_brush.update(app ? float(app->step_ms()) / 1000.0f : 0.01f);
    }
    return !m_brush.finished();
}

int BrushPushScreenEffect::darkening_alpha() const
{
    // A run with no duration counts as complete, which avoids dividing by zero. Half a second into
    // a two-second run gives 0.25, and so an alpha of 32.
    const float duration = m_brush.duration();
    return push_darkening_alpha(duration > 0 ? m_brush.progress() / duration : 1.0f);
}

void BrushPushScreenEffect::draw(fw::Graphics& g)
{
    if (cfg_brush_disable.get())
        return;
    // The layers go from back to front: darkening, the screen's background, the revealed picture,
    // debug outlines, and last the brush itself.
    darken_below(g, darkening_alpha());
    math::Point2I origin{0, 0};
    if (screen()) {
        const auto p = screen()->control().position();
        // The capture is drawn where the screen's control stands, so that the real controls can
        // take its place without a jump.
        origin = {p.x, p.y};
    }
    if (m_screen_background_image)
        g.DrawImage(m_screen_background_image.get(), float(origin.x), float(origin.y));
    const float bx = float(origin.x + m_box_origin.x), by = float(origin.y + m_box_origin.y);
    switch (m_brush.image_type()) {
    case image_type_simple:
        if (m_brush.image())
            g.DrawImage(m_brush.image().get(), bx, by);
        break;
    case image_type_from_parts: m_brush.parts().draw(g, {int(bx), int(by)}); break;
    case image_type_with_regular_triangles:
        if (m_brush.image()) {
            auto& grid = const_cast<BrushEffect&>(m_brush).regular_triangles();
            // The mesh sits half a pixel up and left of where the simple case draws, so 100
            // becomes 99.5. The origin is set only when it differs, so a screen that stands still
            // leaves the grid untouched.
            const math::Point2F at{bx - 0.5f, by - 0.5f};
            if (grid.origin().x != at.x || grid.origin().y != at.y)
                grid.set_origin(at);
            const auto& v = grid.vertices();
            // The flat vertex list is read as groups of three, so its element must have the same
            // layout as fw::TriVertex and the list must hold three vertices per triangle.
            g.DrawTrianglesTex(m_brush.image().get(), reinterpret_cast<const fw::TriVertex(*)[3]>(v.data()),
                               grid.triangle_count());
            if (cfg_debug_out.get()) {
                // The mesh the picture is cut into, for tuning the cell size against the brush.
                const fw::Color old = g.GetColor();
                // The second condition stops at the last whole triple if the list is shorter than
                // the count.
                for (int t = 0; t < grid.triangle_count() && std::size_t(t * 3 + 2) < v.size(); ++t) {
                    const fw::TriVertex* tri = &v[std::size_t(t) * 3];
                    gui::draw_triangle_outline(g, {tri[0].x, tri[0].y}, {tri[1].x, tri[1].y}, {tri[2].x, tri[2].y},
                                               fw::Color(255, 0, 0, 255));
                }
                g.SetColor(old);
            }
        }
        break;
    case image_type_none: break;
    default: soft_check_failed("false"); break;
    }
    if (cfg_draw_control_rect.get() && m_brush.image_orig()) {
        const fw::Color old = g.GetColor();
        g.SetColor(fw::Color(255, 0, 0, 255));
        g.DrawRect(int(bx), int(by), m_brush.image_orig()->GetWidth(), m_brush.image_orig()->GetHeight());
        g.SetColor(old);
    }
    // The brush picture shows only while the path plays, so it disappears when the run ends.
    if (m_brush.state() == BrushEffect::playing && m_brush_picture) {
        const auto pos = m_brush.brush_pos();
        // Both parts are cut to whole numbers before adding, which keeps the brush on whole pixels
        // as it moves.
        g.DrawImage(m_brush_picture.get(), float(int(bx) + int(pos.x) + m_brush_shift.x),
                    float(int(by) + int(pos.y) + m_brush_shift.y));
    }
}

std::unique_ptr<engine::PushScreenEffect> create_push_screen_effect(engine::BasicScreen* screen,
                                                                    const std::string& skin_path)
{
    const engine::Skin* common = engine::common_skin();
    if (!common)
        return nullptr;
    // base follows whichever path supplied the type, because the brush settings are looked up
    // beneath it.
    std::string base = skin_path;
    std::string type = common->string(skin_path, "push_screen_effect_type", "");
    const engine::Skin* app_skin = engine::skin();
    // A screen without an effect of its own may take one from its dialog type: a type of "info"
    // leads to "menu/dialogs/info" in the common skin.
    if (type.empty() && app_skin && app_skin->value_exist(skin_path, "type")) {
        const std::string dialog = app_skin->string(skin_path, "type", "");
        base = dialog.empty() ? std::string() : "menu/dialogs/" + dialog;
        if (!base.empty())
            type = common->string(base, "push_screen_effect_type", "");
    }
    if (type == "WavePushScreenEffect")
        return std::make_unique<WavePushScreenEffect>(screen);
    if (type == "BrushPushScreenEffect") {
        // The default path is filled in first, and the skin may name another one for screens to
        // share.
        std::string brush_path = base + "/BrushPushScreenEffect";
        common->try_string(base, "BrushPushScreenEffect_skin_path", brush_path);
        return std::make_unique<BrushPushScreenEffect>(screen, brush_path);
    }
    // An empty type quietly means no effect; only an unknown name is reported.
    if (!type.empty())
        soft_check_failed("effect_type.empty()");
    return nullptr;
}

void install_push_screen_effects() { shell::set_push_effect_factory(create_push_screen_effect); }

} // namespace korvo::game::scene
