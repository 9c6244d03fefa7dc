// The picture that closes a finished level.
#include "scaling_game_screen.h"

#include "engine/app.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_spot.h"
#include "engine/sound.h"
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "game/shell/game_screen_system.h"
#include "imaging/images/image.h"
#include "k/log.h"

#include <cmath>

namespace korvo::game::flow {

using shell::BasicScreen;

namespace {

const std::string root = ScalingGameScreen::node;
constexpr const char* sound_interface_disappear = "data/sound/game/ScalingGameScreen/interface_disappear";
constexpr const char* sound_scaling = "data/sound/game/ScalingGameScreen/scaling";
constexpr const char* sound_complete = "data/sound/game/ScalingGameScreen/complete";

// The shrinking takes about two seconds: it speeds up, then brakes into the box.
lib::MovementParams scale_movement_params() { return {2.0f, 1.0f, 2.0f}; }

// The HUD slide's parameters: each value of the node, 100 when missing.
lib::MovementParams skin_movement_params(const engine::Skin& skin, const std::string& node)
{
    lib::MovementParams params;
    params.accel_abs = skin.float_value(node, "accel_abs", 100.0f);
    params.speed_max_abs = skin.float_value(node, "speed_max_abs", 100.0f);
    params.back_accel_abs = skin.float_value(node, "back_accel_abs", 100.0f);
    return params;
}

void play_once(const char* sound) { engine::play_sound_file(sound, false, false); }

// An absent common skin and an absent attribute both give an empty string, so callers need only
// one check.
std::string common_string(const std::string& attr)
{
    const engine::Skin* common = engine::common_skin();
    return common ? common->string(root, attr, "") : std::string();
}

// Position, size, colour and font all come from the same node, and the text is centred within the
// box they describe.
void style_text(engine::TextSpot& spot, const engine::Skin& skin, const std::string& node)
{
    spot.set_break_words(false);
    spot.set_position(skin.position(node));
    spot.set_dimensions(skin.dimensions(node));
    spot.set_color(skin.color(node));
    spot.set_font(skin.font_by_node(node));
    spot.set_line_alignment(engine::TextSpot::align_center);
}

} // namespace

// Progress 0 gives the full picture at the origin, progress 1 the box. The divisor grows evenly
// from 1 to k, so the scale ends at 1 / k. For an 800x600 picture and a 400x300 box at (100, 50),
// k is 2: halfway the scale is 0.667 and the corner (66.7, 33.3); at the end they are 0.5 and
// (100, 50). The box sides are divisors and must not be zero.
ScalingFrame scaling_frame(int picture_width, int picture_height, const ScalingBox& box, float progress)
{
    const float gw = float(picture_width), gh = float(picture_height);
    // How many times larger than the box the picture is (each quotient in float first).
    const float kx = gw / float(box.width());
    const float ky = gh / float(box.height());
    const float k = (kx + ky) * 0.5f;
    ScalingFrame frame;
    frame.scale = 1.0f / ((k - 1.0f) * progress + 1.0f);
    const float w = k * progress * frame.scale;
    const float h = (frame.scale - 1.0f) * 0.5f;
    // The spot is the corner before scaling about the centre. The picture-size terms here and in
    // top_left cancel out, which leaves the corner at the box's corner times w.
    frame.spot = {gw * h + float(box.left) * w, gh * h + float(box.top) * w};
    // The picture is scaled about its centre, so its corner moves in by half the loss.
    frame.top_left = {frame.spot.x + gw * (1.0f - frame.scale) * 0.5f,
                      frame.spot.y + gh * (1.0f - frame.scale) * 0.5f};
    return frame;
}

void draw_scaling_frame(fw::Graphics& graphics, fw::Image& picture, const ScalingFrame& frame)
{
    const int gw = picture.GetWidth(), gh = picture.GetHeight();
    // Edges are rounded, not the size, so each side lands on the pixel nearest its true place. In
    // the halfway example left is 67 and right 600, giving a width of 533.
    const int left = int(std::lround(frame.top_left.x)), top = int(std::lround(frame.top_left.y));
    const int right = int(std::lround(frame.top_left.x + float(gw) * frame.scale));
    const int bottom = int(std::lround(frame.top_left.y + float(gh) * frame.scale));
    graphics.DrawImage(&picture, fw::Rect{left, top, right - left, bottom - top}, fw::Rect{0, 0, gw, gh});
}

ScalingGameScreen::ScalingGameScreen(ScalingPictures pictures, std::function<void()> completion_notify)
    : BasicScreen(node), m_completion_notify(std::move(completion_notify)),
      m_level_text(std::make_unique<engine::TextSpot>()), m_text_1(std::make_unique<engine::TextSpot>()),
      m_game_image(std::move(pictures.scene)), m_interface_image(std::move(pictures.hud))
{
    // Any other value, a missing one included, means the screen goes on by itself: the notify then
    // runs in complete() instead of on the closing click.
    m_poping_by_click = common_string("poping_type") == "poping_by_click";
    const std::string background = common_string("background_fname");
    if (!background.empty())
        m_background = gui::ImagesCache().load_image(background, lib::no_check);

    if (m_interface_image) {
        lib::MovementParams params;
        if (const engine::Skin* common = engine::common_skin())
            params = skin_movement_params(*common, root + "/interface/movement");
        // The HUD slides out to the left by its own width: one 1024 wide goes from x 0 to -1024.
        // Time moves it only in on_calculate().
        m_interface_movement.start(0.0f, -float(m_interface_image->GetWidth()), params);
    }

    const engine::Skin* common = engine::common_skin();
    const std::string box_node = root + "/game_image_box_dst";
    if (common) {
        soft_check(common->value_exist(box_node, "position"),
                   "common_skin().value_exist(base_ + \"/game_image_box_dst\", \"position\")");
        soft_check(common->value_exist(box_node, "dimensions"),
                   "common_skin().value_exist(base_ + \"/game_image_box_dst\", \"dimensions\")");
        const math::Point2<int> at = common->position(box_node);
        const math::Dimensions2<int> size = common->dimensions(box_node);
        // The skin gives a corner and a size, while the box keeps its edges. Position 100 with
        // width 400 makes left 100 and right 500.
        m_box = {at.x, at.y, at.x + size.x, at.y + size.y};
    }
    if (m_game_image) {
        const long long gw = m_game_image->GetWidth(), gh = m_game_image->GetHeight();
        // Compares the proportions by cross products, which avoids division and rounding; long
        // long leaves room for the product. An 800x600 picture fits a 400x300 box, as both
        // products are 240000. With a 400x200 box k is 2.5, so the shrinking ends at 320x240 and
        // the final draw then jumps to 400x200.
        if (gh * m_box.width() != gw * m_box.height())
            soft_check_failed("Прямоугольник картинки игры непропорционален game_image_box_dst. Будет скачок в конце");
    }

    const engine::Skin* skin = engine::skin();
    // Only the scene and HUD were moved out of pictures in the initialiser list, so level_name is
    // still whole here.
    const std::string level_key = root + "/" + pictures.level_name;
    // The style comes from the common skin but the words from the current one, so both are needed.
    // If either or the level's text is missing, the spot is left unset. The second text below
    // takes style and words from the current skin.
    if (common && skin && skin->text_exist(level_key)) {
        style_text(*m_level_text, *common, root + "/text");
        m_level_text->set_text(skin->text(level_key));
    }
    if (skin) {
        style_text(*m_text_1, *skin, root + "/text_1");
        m_text_1->set_text(skin->text(root + "/text_1"));
    }
}

ScalingGameScreen::~ScalingGameScreen() = default;

// Static, so a caller can ask before making the screen; a configured background is what turns the
// picture on.
bool ScalingGameScreen::is_wanted() { return !common_string("background_fname").empty(); }

bool ScalingGameScreen::is_poping_by_click() const { return m_poping_by_click; }

void ScalingGameScreen::on_activated()
{
    BasicScreen::on_activated();
    // The first activation begins the show. A later one, after another screen has stood on top,
    // means that screen has gone: without the closing click this one then closes itself, otherwise
    // it waits for the player.
    if (!m_was_covered) {
        play_once(sound_interface_disappear);
        return;
    }
    if (is_poping_by_click())
        return;
    soft_check(m_state == state_complete, "m_state == state_complete");
    close();
    hide();
}

void ScalingGameScreen::on_calculate()
{
    BasicScreen::on_calculate();
    const engine::App* application = engine::app();
    // Milliseconds to seconds: a step of 16 gives 0.016. Without an application the step is 0, so
    // no time passes for the movements.
    const float dt = float(application ? application->step_ms() : 0) / 1000.0f;
    switch (m_state) {
    case state_interface:
        // A level without a HUD has nothing to slide away: the picture shrinks at once.
        if (!m_interface_image) {
            start_scaling();
            break;
        }
        m_interface_movement.update(dt);
        m_interface_pos.x = m_interface_movement.value();
        if (m_interface_movement.complete())
            start_scaling();
        break;
    case state_scaling:
        m_scale_movement.update(dt);
        if (m_game_image)
            m_frame = scaling_frame(m_game_image->GetWidth(), m_game_image->GetHeight(), m_box,
                                    m_scale_movement.value());
        if (m_scale_movement.complete())
            complete();
        break;
    case state_complete: break;
    }
    // Checked after the state step, so a screen that the completion notify has just put on top is
    // noticed in the same pass. The flag is not cleared here, and on_activated() relies on it.
    if (!is_top())
        m_was_covered = true;
}

// Reached when the HUD has gone, when there is none, or by a click that cuts the slide short. The
// default frame stands in until the next on_calculate() works out a real one.
void ScalingGameScreen::start_scaling()
{
    m_state = state_scaling;
    m_scale_movement.start(0.0f, 1.0f, scale_movement_params());
    m_frame = ScalingFrame();
    play_once(sound_scaling);
}

void ScalingGameScreen::complete()
{
    if (m_state == state_complete)
        return;
    // Set before the notify runs, so that a call back into this method returns at the guard and
    // the notify is not run twice.
    m_state = state_complete;
    if (!is_poping_by_click() && m_completion_notify)
        m_completion_notify();
    play_once(sound_complete);
}

// Each click skips to the next stage: it ends the slide, then the shrinking, then closes the
// screen. Clicks are ignored while another screen is on top.
void ScalingGameScreen::on_select()
{
    if (!is_top())
        return;
    switch (m_state) {
    case state_interface: start_scaling(); break;
    case state_scaling: complete(); break;
    case state_complete:
        close();
        // In the other mode complete() has already run the notify, so this condition keeps it to
        // one call. Here it follows close(), so whatever it opens comes after this screen was told
        // to close.
        if (is_poping_by_click() && m_completion_notify)
            m_completion_notify();
        break;
    }
}

// Turns fast stretching off for this one draw and puts the caller's setting back, since the
// graphics object is shared with other drawing. The scene image must exist; the draw method checks
// that before calling.
void ScalingGameScreen::draw_scene_in_box(fw::Graphics& graphics) const
{
    const bool fast = graphics.GetFastStretch();
    graphics.SetFastStretch(false);
    graphics.DrawImage(m_game_image.get(), fw::Rect{m_box.left, m_box.top, m_box.width(), m_box.height()},
                       fw::Rect{0, 0, m_game_image->GetWidth(), m_game_image->GetHeight()});
    graphics.SetFastStretch(fast);
}

void ScalingGameScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    BasicScreen::on_screen_control_draw(graphics);
    // While the HUD slides, the scene is drawn full size at the origin with the HUD over it, as
    // neither background nor texts belong to this stage.
    if (m_state == state_interface) {
        if (m_game_image)
            graphics.DrawImage(m_game_image.get(), 0.0f, 0.0f);
        if (m_interface_image)
            graphics.DrawImage(m_interface_image.get(), m_interface_pos.x, m_interface_pos.y);
        return;
    }
    if (m_background)
        graphics.DrawImage(m_background.get(), 0.0f, 0.0f);
    m_level_text->draw(graphics);
    if (!m_game_image)
        return;
    if (m_state == state_scaling) {
        draw_scaling_frame(graphics, *m_game_image, m_frame);
        return;
    }
    // Reached only in the complete state and with a scene: without one the draw has already
    // returned, leaving the background and level text. The picture is drawn into the box itself,
    // not from the last frame, so a click that skips the shrinking gives the same result.
    m_text_1->draw(graphics);
    draw_scene_in_box(graphics);
}

std::shared_ptr<ScalingGameScreen> create_scaling_game_screen(ScalingPictures pictures,
                                                              std::function<void()> completion_notify)
{
    return std::make_shared<ScalingGameScreen>(std::move(pictures), std::move(completion_notify));
}

} // namespace korvo::game::flow
