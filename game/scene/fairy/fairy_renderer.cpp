/*
 * Moves, draws and catches a single fairy. The mover owns her centre and path, and the animated
 * spot is placed around that centre on each update. Two packets deal with a click: a query, in
 * which she can forbid the click to the level, and the press itself, which catches her if the
 * cursor is close enough. A catch redirects the mover to the tip button, drawing then fades with
 * the remaining distance, and the destructor pays out the tip charge.
 */
#include "game/scene/fairy/fairy_renderer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <ostream>

#include "data_access/config.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "framework/graphics.h"
#include "game/lib/random_sample.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/game_interface.h"
#include "game/scene/scene_desktop.h"
#include "k/log.h"
#include "k/random.h"

namespace korvo::game::scene {
namespace {

engine::ConfigValueReadOnly<float> cfg_disappear_interval_min("fairy/@disappear_interval_min", 20.0f);
engine::ConfigValueReadOnly<float> cfg_disappear_interval_max("fairy/@disappear_interval_max", 30.0f);
engine::ConfigValueReadOnly<float> cfg_tip_progress_inc("fairy/@tip_progress_inc", 0.25f);
engine::ConfigValueReadOnly<unsigned> cfg_alpha_threshold("fairy/@alpha_threshold", 100u);

korvo::LogChannel log_fairy("Game.Fairy", korvo::log_kind_error);

// The values used when there is no common skin or when reading it breaks off.
struct FairyLook {
    int rows = 1;
    float animation_time = 1.f;
    float speed_average = 100.f;
    int points = 5;
    float speed_after_click = 400.f;
};

// The skin is read in order and the first exception ends the reading. If speed_average throws, the
// rows and animation time already read are kept, while speed 100, 5 points and 400 after a click
// remain from the defaults.
FairyLook read_look()
{
    FairyLook look;
    const engine::Skin* skin = engine::common_skin();
    if (!skin)
        return look;
    try {
        look.rows = skin->int_value(FairyRenderer::skin_node, "animation_num_rows");
        look.animation_time = skin->float_value(FairyRenderer::skin_node, "animation_time");
        look.speed_average = skin->float_value(FairyRenderer::skin_node, "speed_average");
        look.points = skin->int_value(FairyRenderer::skin_node, "num_points");
        look.speed_after_click = skin->float_value(FairyRenderer::skin_node, "speed_after_click");
    } catch (const std::exception& e) {
        log_fairy.entry() << "the fairy's skin values: " << e.what() << std::endl;
    }
    return look;
}

// The picture is one column of cels: 64 by 320 with 5 rows gives 64 by 64. Raising rows to at
// least 1 keeps a zero from the skin out of the division.
math::Dimensions2<int> first_cel(const std::shared_ptr<fw::Image>& image, int rows)
{
    if (!image)
        return {0, 0};
    return {image->GetWidth(), image->GetHeight() / std::max(rows, 1)};
}

void play(const char* sound) { engine::play_sound_file(sound, false, false); }

} // namespace

FairyRenderer::FairyRenderer(SceneDesktop& desktop)
    : BasicGameRenderer(desktop, foreground_plane, levels_drawing::fairy), m_host(desktop),
      m_mover(desktop.step_seconds())
{
    (void)cfg_alpha_threshold; // registered with the others; the fairy's catch is by distance
    const float low = cfg_disappear_interval_min.get(), high = cfg_disappear_interval_max.get();
    // Fixed once, on the game clock: at clock 100 with limits 20 and 30 she leaves somewhere from
    // 120 to 130.
    m_leave_time = desktop.game_time() + low + (high - low) * static_cast<float>(korvo::rand()) / static_cast<float>(Random::max);
    const FairyLook look = read_look();
    m_speed_after_click = look.speed_after_click;
    std::shared_ptr<fw::Image> picture = m_images.load_image(picture_path, 0);
    const math::Dimensions2<int> cel = first_cel(picture, look.rows);
    m_mover.set_position(lib::random_offscreen_point(static_cast<float>(cel.x), static_cast<float>(cel.y)));
    const math::RectI area = desktop.free_rect();
    // The mover works with centres, so the area shrinks by half a cel on each side. For a cel 60
    // wide and a free area from 0 to 800, the centre keeps between 30 and 770 and the picture does
    // not cross the edge.
    m_mover.set_area(static_cast<float>(area.left + cel.x / 2), static_cast<float>(area.top + cel.y / 2),
                     static_cast<float>(area.right - cel.x / 2), static_cast<float>(area.bottom - cel.y / 2));
    m_mover.set_speed(look.speed_average, std::max(look.points, 2));
    // Without a picture the spot never gets an image, and expired() is true from the beginning.
    if (picture) {
        auto frames = std::make_shared<engine::AnimationRegularData>(
            engine::FrameSize{cel.x, cel.y}, 1, std::max(look.rows, 1));
        m_spot.set_animation(picture, std::move(frames));
        m_spot.set_loop(true);
        m_spot.set_play_time(look.animation_time);
        m_spot.play();
    }
    m_light = m_images.load_image(light_path, 0);
    m_packets.set_sender(desktop.packet_sender());
    if (m_packets.linked()) {
        m_packets.subscribe(logic::game_action_select_press, [this](const logic::GameAction&) { on_select_press(); });
        m_packets.subscribe(logic::game_action_click_allowed_query,
                            [this](const logic::GameAction& action) { on_click_query(action); });
    }
}

// The charge hangs on destruction, not on expired(), so a shared pointer still held elsewhere
// delays it. The desktop has to outlive the fairy, as it is asked for the game here.
FairyRenderer::~FairyRenderer()
{
    // The charge comes when the caught fairy has reached the tip button and gone.
    if (m_caught)
        if (logic::Game* game = desktop().game())
            game->add_tip_progress(cfg_tip_progress_inc.get());
}

math::Dimensions2<int> FairyRenderer::size() const
{
    const auto& frames = m_spot.frames();
    if (!frames)
        return {0, 0};
    return {frames->frame_size().width, frames->frame_size().height};
}

bool FairyRenderer::expired() const { return !m_spot.image() || m_mover.finished(); }

// Both the positions and the root are cut to whole numbers, which matters at the limit: offsets of
// 69 and 11 give 69.87, cut to 69, and count as a catch, while 42 and 56 give exactly 70 and miss.
int FairyRenderer::cursor_distance() const
{
    const math::Point2I cursor = m_host.cursor_pos();
    const int fx = static_cast<int>(m_mover.position().x), fy = static_cast<int>(m_mover.position().y);
    const long dx = cursor.x - fx, dy = cursor.y - fy;
    return static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

void FairyRenderer::on_select_press()
{
    if (cursor_distance() >= catch_distance) {
        play("data//sound//game//fairy_miss");
        return;
    }
    m_caught = true;
    // The faster speed is set before the new target is given, and the path is cut to two points in
    // place of the skin's number.
    m_mover.set_speed(m_speed_after_click, 2);
    m_mover.move_to(tip_button_centre());
    play("data//sound//game//fairy_kill");
}

void FairyRenderer::on_click_query(const logic::GameAction& action)
{
    auto* data = action.data<logic::GameActionData_Value<bool>>();
    if (!soft_check(data != nullptr, "data"))
        return;
    // The answer goes back through the packet's shared data. It is only ever turned to false, so a
    // refusal by another subscriber stands. The distance test is the same as in on_select_press(),
    // so a press that catches her is also one she refuses to the level.
    if (cursor_distance() < catch_distance)
        data->value = false;
}

// Serves both as the target of the caught fairy and as the point the fade is measured from. If the
// button has no rectangle, both fall back to the origin.
math::Point2F FairyRenderer::tip_button_centre() const
{
    const std::optional<math::RectI> button = m_host.tip_button_rect();
    if (!soft_check(button.has_value(), "game_desktop().interface_()"))
        return {0.f, 0.f};
    return {static_cast<float>((button->left + button->right) / 2), static_cast<float>((button->top + button->bottom) / 2)};
}

void FairyRenderer::update(float dt)
{
    const math::Dimensions2<int> cel = size();
    // Without the last_leg() test each update after the leave time would pick another random exit
    // and she would keep changing direction.
    if (m_leave_time <= m_host.game_time() && !m_mover.last_leg() && m_spot.image())
        m_mover.move_to(lib::random_offscreen_point(static_cast<float>(cel.x), static_cast<float>(cel.y)));
    m_mover.update(dt);
    m_spot.update(dt);
    // The mover holds the centre, the spot wants its top left corner.
    m_spot.set_position_f({m_mover.position().x - static_cast<float>(cel.x / 2),
                           m_mover.position().y - static_cast<float>(cel.y / 2)});
}

void FairyRenderer::draw(fw::Graphics& g)
{
    const math::Point2F at = m_mover.position();
    const int light_w = m_light ? m_light->GetWidth() : 0, light_h = m_light ? m_light->GetHeight() : 0;
    const math::Point2F light_at{at.x - static_cast<float>(light_w / 2), at.y - static_cast<float>(light_h / 2)};
    if (m_caught) {
        const float distance = math::length(tip_button_centre() - at);
        // The fade covers the last 100 pixels: at 100 or more alpha is 255 and the ordinary
        // drawing below is used, at 40 it is 102, at 0 nothing is left to see.
        const int alpha = static_cast<int>(std::min(distance, 100.f) * 255.f / 100.f);
        if (alpha != 255) {
            // Fading into the tip button: straight onto the destination, clip kept.
            g.PushState();
            g.Translate(-g.trans_x, -g.trans_y);
            g.SetColorizeImages(true);
            g.SetColor(fw::Color(255, 255, 255, alpha));
            if (m_light) {
                g.SetDrawMode(fw::DRAWMODE_ADDITIVE);
                g.DrawImage(m_light.get(), light_at.x, light_at.y, fw::Rect{0, 0, light_w, light_h});
            }
            if (m_spot.image()) {
                g.SetDrawMode(fw::DRAWMODE_NORMAL);
                const math::Point2F spot_at = m_spot.position_f();
                g.DrawImage(m_spot.image().get(), spot_at.x, spot_at.y, m_spot.frame_rect());
            }
            // Brings back translation, colour and draw mode together, so the fade leaves no trace
            // on what is drawn next.
            g.PopState();
            return;
        }
    }
    // No state is pushed on this path, so the draw mode is put back by hand before the spot is
    // drawn over its glow.
    if (m_light) {
        const int mode = g.GetDrawMode();
        g.SetDrawMode(fw::DRAWMODE_ADDITIVE);
        g.DrawImage(m_light.get(), light_at.x, light_at.y);
        g.SetDrawMode(mode);
    }
    m_spot.draw(g);
}

} // namespace korvo::game::scene
