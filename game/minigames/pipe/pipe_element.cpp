/*
 * Runs one pipe piece through its move: a click lifts it, a frame animation turns it, further
 * clicks may queue more turns, and it is then lowered back to rest. The rotation picks the
 * animation, which shows the turn from that rotation to the next; a counter-clockwise turn plays
 * it backward. The rotation is therefore stepped before a counter-clockwise turn is shown but
 * after a clockwise one. Each change of state or rotation is reported to the board, whose answer
 * about the water drives the fade of the activation image.
 */
#include "game/minigames/pipe/pipe_element.h"

#include "engine/gui/animation_data.h"
#include "engine/gui/animation_spot.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/minigames/pipe/pipe_connection.h"
#include "game/lib/cursor_type.h"
#include "imaging/images/image.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvo::pipe {

namespace {

// Clockwise quarter turns become negative angles in radians: 1 gives about -1.571 and 3 about
// -4.712.
float quarter_turns_angle(std::int32_t quarter_turns)
{
    return -(float(quarter_turns) * std::numbers::pi_v<float> / 2);
}

// Area of a single frame, not of the sheet: 200 by 100 pixels in 2 columns and 1 row give 10000. A
// row or column count of 0 is taken as 1.
float frame_area(const fw::Image& image)
{
    return float(image.GetWidth() / std::max(1, image.m_num_cols)) *
           float(image.GetHeight() / std::max(1, image.m_num_rows));
}

} // namespace

// The rotation is wrapped into the range of sides at once, because it later indexes the turn
// animations. Only rotatable pieces get turn animations and a lifted image; fixed ones never leave
// rest, so they never need them.
PipeElement::PipeElement(PipeConnection& owner, int x, int y, const PipeElementDesc& desc, std::int32_t rotation,
                         bool rotatable)
    : m_owner(owner), m_x(x), m_y(y), m_desc(desc), m_rotatable(rotatable), m_rotation(turned_side(rotation, 0))
{
    const std::string base = owner.settings()->cells_images_dir + "/" + m_desc.id;
    if (m_rotatable)
        load_turn_animations();
    m_image_down = owner.image(base + "_down");
    if (m_rotatable)
        load_lifted_image();
    m_image_activation = owner.image(base + "_activation");
}

// Defined where AnimationSpot is a full type, which the unique_ptr members need to delete their
// spots.
PipeElement::~PipeElement() = default;

void PipeElement::load_turn_animations()
{
    const PipeSettings& s = *m_owner.settings();
    const math::Vector2I corner{s.board_pos.x + m_x * s.element_size.x, s.board_pos.y + m_y * s.element_size.y};
    for (int i = 0; i < side_count; ++i) {
        const std::string path = s.cells_images_dir + "/" + m_desc.id + "_" + std::to_string(i);
        std::shared_ptr<fw::Image> image = m_owner.image(path);
        auto& spot = m_turns[std::size_t(i)];
        // Made even when the image turns out to be missing, since the turning code uses the spot
        // without a null test.
        spot = std::make_unique<engine::AnimationSpot>();
        // Without its frames the turn ends as soon as it starts and the piece still turns.
        if (!image) {
            soft_check_failed("pipe turn animation missing: ", path);
            continue;
        }
        if (m_desc.rows_in_animations > 0) {
            // Each frame at least a pixel high: a larger count would only ask for empty frames.
            const int rows = int(std::min<std::uint32_t>(m_desc.rows_in_animations,
                                                         std::uint32_t(std::max(image->GetHeight(), 1))));
            if (std::uint32_t(rows) != m_desc.rows_in_animations)
                soft_check_failed("pipe rows_in_animations above the height of ", path, ": ",
                                  m_desc.rows_in_animations);
            game::gui::set_image_rows(image, rows);
        }
        spot->set_animation(image);
        spot->set_play_time(m_desc.animation_time);
        // The end of the animation is what ends the turn; a looping one would keep the piece in
        // the air for good.
        spot->set_loop(false);
        if (spot->frames()) {
            const engine::FrameSize& frame = spot->frames()->frame_size();
            // Centres the frame on the cell: a frame 100 wide on a cell 64 wide starts 18 pixels
            // left of the cell's corner.
            spot->set_position({corner.x - (frame.width - s.element_size.x) / 2,
                                corner.y - (frame.height - s.element_size.y) / 2});
        }
    }
}

void PipeElement::load_lifted_image()
{
    const std::string path = m_owner.settings()->cells_images_dir + "/" + m_desc.id + "_up";
    m_image_up = m_owner.image(path);
    // Exists for every rotatable piece even without its image, because the lifting and lowering
    // steps set its scale unconditionally.
    m_lifted = std::make_unique<engine::AnimationSpot>();
    if (!m_image_up) {
        soft_check_failed("pipe lifted image missing: ", path);
        return;
    }
    m_lifted->set_animation(m_image_up);
    m_lifted->set_loop(true);
    if (m_lifted->frames()) {
        const engine::FrameSize& frame = m_lifted->frames()->frame_size();
        const math::Point2F c = centre();
        m_lifted->set_position_f({c.x - float(frame.width) / 2, c.y - float(frame.height) / 2});
    }
    m_lifted->play();
}

void PipeElement::set_rotation(std::int32_t rotation)
{
    m_rotation = turned_side(rotation, 0);
    m_owner.on_board_changed();
}

// The scale at which the lifted image looks as large as the resting one, so the piece does not
// jump in size when the images are swapped. Areas of 4096 and 6400 give sqrt(0.64) = 0.8. A
// missing or empty image gives 1, which makes the rise and the descent end at once.
float PipeElement::lift_scale() const
{
    if (!m_image_down || !m_image_up)
        return 1;
    const float down = frame_area(*m_image_down), up = frame_area(*m_image_up);
    return down > 0 && up > 0 ? std::sqrt(down / up) : 1;
}

math::Point2F PipeElement::centre() const
{
    const PipeSettings& s = *m_owner.settings();
    return {float(s.board_pos.x) + (float(m_x) + 0.5f) * float(s.element_size.x),
            float(s.board_pos.y) + (float(m_y) + 0.5f) * float(s.element_size.y)};
}

// State changes should go through here, since the water search lets nothing through a neighbour
// that is not at rest and its cached result would otherwise be stale.
void PipeElement::set_state(std::int32_t state)
{
    m_state = state;
    m_owner.on_board_changed();
}

void PipeElement::set_lifted_rotation(std::int32_t quarter_turns)
{
    if (m_lifted)
        m_lifted->set_rotation(quarter_turns_angle(turned_side(quarter_turns, 0)));
}

// Starts a move at rest or queues turns during one. Clicks while the piece rises or sinks are
// dropped.
void PipeElement::click(std::int32_t direction)
{
    if (!m_rotatable)
        return;
    switch (m_state) {
    case at_rest:
        m_turn_direction = direction;
        set_state(lifting);
        // The rise begins at the resting size and in the resting rotation, so the swap to the
        // lifted image does not show.
        m_lift = lift_scale();
        m_pending_turns = 0;
        set_lifted_rotation(m_rotation);
        if (m_lifted)
            m_lifted->set_scale(m_lift);
        m_owner.play_sound(PipeConnection::rotation_sound, false);
        m_owner.settings()->send_packet_20();
        break;
    case turning:
        // A click the other way only empties the queue; the turn now showing still runs to its
        // end.
        if (direction != m_turn_direction)
            m_pending_turns = 0;
        else if (m_pending_turns < pending_turns_max)
            ++m_pending_turns;
        break;
    default:
        break;
    }
}

void PipeElement::update(float dt)
{
    // The state is read once, so an update makes at most one change of state and time left over
    // from a phase is not carried into the next.
    switch (m_state) {
    case lifting:
        update_lifting(dt);
        break;
    case turning:
        update_turning(dt);
        break;
    case lowering:
        update_lowering(dt);
        break;
    default:
        break;
    }
    // Comes after the move, so a piece that lands in this update can already begin to fill.
    update_activation(dt);
    if (m_rotatable && m_state == at_rest && m_owner.element_under_cursor() == this)
        m_owner.set_cursor(game::lib::cursor_type_hand);
}

void PipeElement::update_lifting(float dt)
{
    const PipeSettings& s = *m_owner.settings();
    const float scale = lift_scale();
    // Without time, or with a lifted image no larger than the resting one, the rise
    // ends at once: its step would not be finite or would run away from its end.
    const bool rises = s.time_up > 0 && scale < 1;
    // Grows evenly from the scale to 1 over time_up: from 0.8 with 0.2 s, a step of 0.05 s adds
    // 0.05.
    if (rises)
        m_lift += dt * (1 - scale) / s.time_up;
    if (rises && m_lift < 1) {
        m_lifted->set_scale(m_lift);
        return;
    }
    m_lift = 1;
    // Must come before the animation is chosen: turning back from 1 to 0 uses animation 0, played
    // from its end. A clockwise turn from 1 uses animation 1 and keeps the rotation for now.
    if (m_turn_direction == counter_clockwise)
        m_rotation = turned_side(m_rotation, -1);
    start_turn_animation();
    set_state(turning);
}

void PipeElement::start_turn_animation()
{
    engine::AnimationSpot& spot = *m_turns[std::size_t(m_rotation)];
    spot.stop();
    if (m_turn_direction == clockwise) {
        spot.set_direction(engine::AnimationSpot::forward);
        spot.play();
        spot.set_time(0);
    } else {
        // The animation shows the turn from this rotation to the next; backward from its
        // end it shows the turn back.
        spot.set_direction(engine::AnimationSpot::backward);
        spot.play();
        // The play time is in milliseconds and the spot's clock in seconds, so 500 becomes 0.5.
        spot.set_time(float(spot.play_time_ms()) / 1000.0f);
    }
}

void PipeElement::update_turning(float dt)
{
    engine::AnimationSpot& spot = *m_turns[std::size_t(m_rotation)];
    spot.update(dt);
    if (spot.is_playing())
        return;
    const int step = m_turn_direction == clockwise ? 1 : -1;
    // A queued turn follows without lowering. Clockwise from 1 with one queued, animation 1 is
    // followed by 2 and the piece lands at 3; counter-clockwise from 1, animation 0 is followed by
    // 3 and it lands at 3.
    if (m_pending_turns > 0) {
        m_rotation = turned_side(m_rotation, step);
        m_owner.on_board_changed();
        set_lifted_rotation(m_rotation + step);
        start_turn_animation();
        --m_pending_turns;
        return;
    }
    m_lift = 1;
    set_state(lowering);
    // A clockwise turn has been shown but not yet counted in the rotation, so the lifted image is
    // set one quarter further to match the last frame.
    set_lifted_rotation(m_turn_direction == clockwise ? m_rotation + 1 : m_rotation);
    m_lifted->set_scale(m_lift);
}

void PipeElement::update_lowering(float dt)
{
    const PipeSettings& s = *m_owner.settings();
    const float scale = lift_scale();
    const bool settles = s.time_down > 0 && scale < 1;
    // The mirror of the rise: scale - 1 is negative, so the lift shrinks from 1 to the resting
    // size over time_down.
    if (settles)
        m_lift += dt * (scale - 1) / s.time_down;
    if (settles && m_lift > scale) {
        m_lifted->set_scale(m_lift);
        return;
    }
    m_lift = scale;
    m_pending_turns = 0;
    // The clockwise turn is counted here, before the state changes to rest, so the resting image
    // and the water search see the new rotation.
    if (m_turn_direction == clockwise)
        m_rotation = turned_side(m_rotation, 1);
    set_state(at_rest);
}

void PipeElement::update_activation(float dt)
{
    const math::Vector2I cell{m_x, m_y};
    // Moving or losing the water empties the piece at once; there is no fade out.
    if (m_state != at_rest || !m_owner.reached(cell)) {
        m_activation = 0;
        return;
    }
    const float time = m_owner.settings()->time_activation;
    // A pair's second cell fills at once, as does any cell when the time is zero or less.
    // Otherwise the fill grows evenly: with a time of 0.5 s, an update of 0.1 s adds a fifth of
    // the full value.
    if (m_owner.is_target(cell) || !(time > 0))
        m_activation = activation_full;
    else
        m_activation = std::min(activation_full, m_activation + dt * activation_full / time);
}

void PipeElement::draw(fw::Graphics& graphics)
{
    switch (m_state) {
    case at_rest:
        draw_at_rest(graphics);
        break;
    case lifting:
    case lowering:
        draw_lifted(graphics);
        break;
    case turning:
        m_turns[std::size_t(m_rotation)]->draw(graphics);
        break;
    default:
        break;
    }
}

void PipeElement::draw_at_rest(fw::Graphics& graphics)
{
    const math::Point2F c = centre();
    // Whole pixels for the centre: 163.5 becomes 163.
    const float x = std::trunc(c.x), y = std::trunc(c.y);
    const float angle = quarter_turns_angle(m_rotation);
    auto draw_turned = [&](fw::Image& image) {
        graphics.DrawImageTransformed(&image, fw::Rect{0, 0, image.GetWidth(), image.GetHeight()}, 1, 1, angle, x,
                                      y);
    };
    if (m_image_down)
        draw_turned(*m_image_down);
    if (m_activation == 0 || !m_image_activation)
        return;
    // The water fades in as it arrives.
    const fw::Color colour = graphics.GetColor();
    const bool colourize = graphics.GetColorizeImages();
    // The activation value is used directly as the alpha of white. The colour and the colourize
    // flag are shared drawing state, so both are saved above and put back for the pieces drawn
    // next.
    graphics.SetColor(fw::Color(255, 255, 255, int(m_activation)));
    graphics.SetColorizeImages(true);
    draw_turned(*m_image_activation);
    graphics.SetColor(colour);
    graphics.SetColorizeImages(colourize);
}

void PipeElement::draw_lifted(fw::Graphics& graphics)
{
    if (!m_lifted)
        return;
    const bool colourize = graphics.GetColorizeImages();
    // Colourizing is turned off so that a colour left set elsewhere does not tint the lifted
    // piece, then restored.
    graphics.SetColorizeImages(false);
    m_lifted->draw(graphics);
    graphics.SetColorizeImages(colourize);
}

} // namespace korvo::pipe
