/*
 * Captures the scene around a tipped object into a picture, puts that picture into an animation's
 * texture and plays the animation over the object. TipLoupeRenderer::create loads the animation
 * while the object is alive, and the constructor does the rest of the setup in one go. After that
 * update moves the loupe and advances the fade that on_click starts, draw paints it, and expired
 * reports the end. The host is held weakly and shares its click switch and cursor with the loupe,
 * so the destructor has to hand back whatever the constructor took.
 */
#include "game/scene/stars/tip_loupe.h"

#include <algorithm>
#include <ostream>

#include "engine/a3d/loading.h"
#include "engine/a3d/scene.h"
#include "engine/gui/skin.h"
#include "framework/app_base.h"
#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "game/gui/cursor_manager.h"
#include "game/gui/images_cache.h"
#include "game/gui/media_skin.h"
#include "game/lib/value_parse.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/stars/tip_stars.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::scene {
namespace {

constexpr const char* loupe_node = "menu/game/tip/loupe";
constexpr const char* start_sound = "data/sound/game/Tip/loupe/start";
// The fragment is a texture: a side beyond this is a broken skin value, not a wish.
constexpr int fragment_side_max = 2048;

korvo::LogChannel log_loupe("Game.TipLoupe", korvo::log_kind_error);

// A side out of range is replaced, not clamped: 2048 passes, while 0 or 4096 gives the fallback,
// which is 128 with the default settings.
int bounded_side(int side, int fallback)
{
    if (side < 1 || side > fragment_side_max) {
        log_loupe.entry() << "the loupe's fragment side " << side << " is outside 1.." << fragment_side_max << "; "
                          << fallback << " is used" << std::endl;
        return fallback;
    }
    return side;
}

math::Point2F middle_of(const math::RectF& box) { return {(box.left + box.right) / 2.f, (box.top + box.bottom) / 2.f}; }

} // namespace

// Reads the skin anew on every call. The struct's own defaults are passed as the fallbacks, and
// without a common skin they are returned as they stand.
TipLoupeSettings tip_loupe_settings()
{
    TipLoupeSettings settings;
    const engine::Skin* skin = engine::common_skin();
    if (!skin)
        return settings;
    settings.hiding_time = skin->float_value(loupe_node, "hiding_time", settings.hiding_time);
    settings.cancel_by_click_time_min =
        skin->float_value(loupe_node, "cancel_by_click_time_min", settings.cancel_by_click_time_min);
    std::string size_text;
    if (skin->try_string(loupe_node, "increasing_fragment_size", size_text)) {
        const auto [x, y] = lib::vector2i_from_string(size_text);
        // The sides are checked separately, so a parsed 300 and 0 become 300 x 128 and the good
        // side is kept.
        settings.fragment_size = {bounded_side(x, settings.fragment_size.x), bounded_side(y, settings.fragment_size.y)};
    }
    settings.hide_cursor = skin->boolean(loupe_node, "hide_cursor", settings.hide_cursor);
    return settings;
}

bool tip_target_box_usable(const math::RectF& box, const math::Vector2I& fragment_size)
{
    soft_check(box.width() > 0.f && box.height() > 0.f, "!obj_box.empty()");
    // Equal sides still fit: with a 128 x 128 fragment a box of 128 x 90 passes and one of 129 x
    // 10 does not.
    return static_cast<float>(fragment_size.x) >= box.width() && static_cast<float>(fragment_size.y) >= box.height();
}

bool tip_target_box_usable(const ObjRenderer& renderer)
{
    return tip_target_box_usable(renderer.drawer().bounding_rect(), tip_loupe_settings().fragment_size);
}

// Returns null for a size that is not positive and when the render target cannot be created; the
// memory image stands in for a missing device, not for a failed creation. Callers have to test the
// result.
std::shared_ptr<fw::Image> capture_scene_fragment(TipLoupeHost& host, const math::Point2I& centre,
                                                  const math::Vector2I& size)
{
    if (size.x <= 0 || size.y <= 0)
        return nullptr;
    fw::AppBase* app = fw::AppBase::instance();
    std::shared_ptr<fw::Image> target;
    std::shared_ptr<fw::MemoryImage> memory;
    if (app && app->renderer()) {
        auto rt = std::make_shared<fw::RTImage>(app->renderer());
        if (!rt->Create(size.x, size.y))
            return nullptr;
        target = rt;
    } else {
        memory = std::make_shared<fw::MemoryImage>(size.x, size.y);
        // The scene need not paint every pixel of the new image, so they all start from zero.
        memory->Fill(0);
        target = memory;
    }
    {
        // The context begins drawing on the target and ends it when it goes.
        fw::Graphics g(target.get());
        // Integer halves, so that the centre lands on the same pixel for any size.
        g.Translate(static_cast<float>(size.x / 2 - centre.x), static_cast<float>(size.y / 2 - centre.y));
        // The shift lets the host draw in plain scene coordinates. For a 128 x 128 picture around
        // (500, 300) it is (-436, -236), which puts that scene point on pixel (64, 64).
        host.draw_scene(g);
    }
    // Reported once the drawing context is gone, when the scene's pixels are complete. The pointer
    // is null on the render target path.
    if (memory)
        memory->BitsChanged();
    return target;
}

// ---- the loupe ----

std::shared_ptr<TipLoupeRenderer> TipLoupeRenderer::create(GameInterface& desktop,
                                                           const std::weak_ptr<TipLoupeHost>& host,
                                                           const std::weak_ptr<ObjRenderer>& target)
{
    // A dead target leaves this null and skips the load. A loupe is still returned, and its
    // expired() is true from the start, so the caller needs no null test.
    std::shared_ptr<engine::a3d::Animation> animation;
    if (tip_target_alive(target))
        animation = gui::load_animation_logged(tip_loupe_animation_path, [] {
            return engine::a3d::load_animation(tip_loupe_animation_path, engine::a3d::report_log);
        });
    return std::make_shared<TipLoupeRenderer>(desktop, host, target, std::move(animation), tip_loupe_settings());
}

TipLoupeRenderer::TipLoupeRenderer(GameInterface& desktop, std::weak_ptr<TipLoupeHost> host,
                                   std::weak_ptr<ObjRenderer> target, std::shared_ptr<engine::a3d::Animation> animation,
                                   const TipLoupeSettings& settings)
    : BasicGameRenderer(desktop, 0, 0), m_host(std::move(host)), m_obj_renderer(std::move(target)), m_settings(settings)
{
    // The handler captures this, which is why the destructor clears m_packets before anything
    // else. Without a sender a click cannot dismiss the loupe.
    if (logic::GamePacketSender* sender = desktop.packet_sender()) {
        m_packets.set_sender(sender);
        m_packets.subscribe(logic::game_action_scene_click, [this](const logic::GameAction&) { on_click(); });
    }
    const std::shared_ptr<ObjRenderer> renderer = m_obj_renderer.lock();
    // With no object to show, the sound still plays, but nothing is captured, hidden or switched
    // off, and the destructor finds both flags false.
    if (!soft_check(renderer && !renderer->obj().expired(),
                    "!m_obj_renderer.expired() && !m_obj_renderer.lock()->obj().expired()")) {
        gui::play_sound_rand(start_sound);
        return;
    }
    plane = renderer->get_plane();
    level = levels_drawing::tip_loupe;

    const math::RectF box = renderer->drawer().bounding_rect();
    const math::Point2F middle = middle_of(box);
    // The capture needs whole pixels, so the middle is truncated: a box from 10 to 25 has its
    // middle at 17.5 and is captured around 17. The animation itself is placed at the untruncated
    // middle.
    const math::Point2I centre{static_cast<int>(middle.x), static_cast<int>(middle.y)};
    // The capture happens during construction, before this loupe can be among the desktop's
    // renderers, so it does not appear in its own lens.
    const std::shared_ptr<TipLoupeHost> services = m_host.lock();
    if (services)
        m_fragment = capture_scene_fragment(*services, centre, m_settings.fragment_size);
    // Both parts are needed. If either is missing, m_render gets no animation and expired() ends
    // the loupe at the first check.
    if (soft_check(animation && m_fragment, "animation && texture")) {
        // The texture has to be set before the pointer is moved away on the next line. A failed
        // change is logged and the animation is used all the same.
        soft_check(animation->set_texture(tip_loupe_texture_name, m_fragment), "texture_changed");
        m_render.set_animation(std::move(animation));
        place_on_target();
    }
    if (m_settings.hide_cursor && services) {
        // Clicks and the cursor come back at the end only when the loupe was what took
        // them away: a ghost or a dialog that holds them keeps them.
        if (services->enable_click_on_objs()) {
            services->set_enable_click_on_objs(false);
            m_clicks_switched_off = true;
        }
        gui::CursorManager* cursors = services->cursor_manager();
        if (cursors && cursors->is_visible()) {
            cursors->hide();
            m_cursor_hidden = true;
        }
    }
    gui::play_sound_rand(start_sound);
}

TipLoupeRenderer::~TipLoupeRenderer()
{
    // Clicks are cut off first, so that none reaches on_click during the teardown. If the host is
    // already gone, there is nothing left to restore.
    m_packets.clear();
    const std::shared_ptr<TipLoupeHost> services = m_host.lock();
    if (!services)
        return;
    if (m_cursor_hidden) {
        // The manager is asked for again instead of being remembered from the constructor, as the
        // host may return null by now.
        gui::CursorManager* cursors = services->cursor_manager();
        if (cursors) {
            cursors->show();
            soft_check(cursors->is_visible(), "game_desktop().screen_system().cursor_manager().visible()");
        }
    }
    if (m_clicks_switched_off)
        services->set_enable_click_on_objs(true);
}

bool TipLoupeRenderer::expired() const
{
    // Covers a loupe that never got its animation as well as one that has played to its end
    // without a click.
    if (!m_render.has_animation() || m_render.is_finished())
        return true;
    if (!tip_target_alive(m_obj_renderer))
        return true;
    // update caps the progress at exactly 1, so the fade is sure to meet this test.
    return m_hiding && m_hide_progress >= 1.f;
}

void TipLoupeRenderer::draw(fw::Graphics& g)
{
    if (m_render.has_animation())
        m_render.render(g);
}

void TipLoupeRenderer::on_click()
{
    // Measured in the animation's own time. With a minimum of 0.25 a click at 0.2 is dropped, not
    // kept for later.
    if (!m_render.has_animation() || m_render.time() < m_settings.cancel_by_click_time_min)
        return;
    m_hiding = true;
    // A click during the fade sets the progress back to zero, so the loupe turns opaque again and
    // fades from the beginning.
    m_hide_progress = 0.f;
}

void TipLoupeRenderer::update(float dt)
{
    if (m_hiding) {
        // A hiding time of zero or less finishes the fade in one step and avoids the division.
        // With a time of 1 and a dt of 0.25 the progress becomes 0.25 and alpha int(0.75 x 255) =
        // 191.
        m_hide_progress += m_settings.hiding_time > 0.f ? dt / m_settings.hiding_time : 1.f;
        // Without the cap a long frame would carry the progress past 1 and make alpha negative.
        m_hide_progress = std::min(m_hide_progress, 1.f);
        const int alpha = static_cast<int>((1.f - m_hide_progress) * 255.f);
        m_render.set_color(fw::Color(255, 255, 255, alpha));
    }
    // The fade above has already advanced by now; once the object is gone, only the position and
    // the animation's time stand still.
    if (!m_render.has_animation() || !tip_target_alive(m_obj_renderer))
        return;
    place_on_target();
    m_render.update(dt);
}

void TipLoupeRenderer::place_on_target()
{
    // When the renderer is gone the loupe stays at its last position.
    if (const auto renderer = m_obj_renderer.lock())
        m_render.set_position(middle_of(renderer->drawer().bounding_rect()));
}

void preload_tip_loupe_sounds(gui::ImagesCache& cache) { cache.sound_sources(start_sound, false, lib::no_check); }

} // namespace korvo::game::scene
