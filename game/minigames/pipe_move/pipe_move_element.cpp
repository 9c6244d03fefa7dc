/*
 * Moves one piece through its states: loose, sliding into place, placed, and sliding off again.
 * press() and release() only record what the player wants. update() then acts on it:
 * update_state() starts or ends slides and welds, update_welding() turns a finished weld into
 * links, and two incremental movements carry the picture and its shadow. m_image_state tells where
 * the piece is in this cycle, while m_attached becomes true for a dragged piece only when its weld
 * ends, so a held piece can be in place without being welded. Searching, linking and z order are
 * left to the owning game, which is called back at each change.
 */
#include "game/minigames/pipe_move/pipe_move_element.h"

#include "data_access/config.h"
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "game/minigames/pipe_move/pipe_move_settings.h"
#include "game/lib/cursor_type.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <cmath>

namespace korvo::pipe_move {

namespace {

constexpr const char* sound_catch = "data//sound//game//PipeMove//element_catch";
constexpr const char* sound_start_attaching = "data//sound//game//PipeMove//element_start_attaching";
constexpr const char* sound_start_welding = "data//sound//game//PipeMove//element_start_welding";
constexpr const char* sound_attached = "data//sound//game//PipeMove//element_attached";
constexpr const char* sound_start_detaching = "data//sound//game//PipeMove//element_start_detaching";
constexpr const char* sound_detached = "data//sound//game//PipeMove//element_detached";
constexpr std::uint32_t hit_alpha = 10;

// The value is built on the first call, not during static initialisation of the program; the two
// screen size getters below do the same.
const engine::ConfigValueReadOnly<bool>& debug_out()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@debug_out", false);
    return value;
}
int screen_width()
{
    static engine::ConfigValueReadOnly<int> value("screen/@lx", 1024);
    return value.get();
}
int screen_height()
{
    static engine::ConfigValueReadOnly<int> value("screen/@ly", 768);
    return value.get();
}

math::Point2F to_float(const math::Point2I& p) { return {float(p.x), float(p.y)}; }
// Adds a half and cuts the fraction, so for coordinates from zero up 2.4 gives 2 and 2.5 gives 3.
math::Point2I rounded(const math::Point2F& p) { return {int(p.x + 0.5f), int(p.y + 0.5f)}; }

// The share of a step that keeps the inner box inside the outer one, along one axis.
float limit_step(float limit, float edge, float shift)
{
    if (shift < 0)
        soft_check_failed("shift >= 0");
    // A box already at or past the limit gets no further step outward. The division below is
    // reached only when the shift is larger than the room left, so it never divides by zero: limit
    // 1024, edge 1000 and shift 40 give 24 / 40 = 0.6.
    if (edge >= limit)
        return 0;
    if (limit >= edge + shift)
        return 1;
    return (limit - edge) / shift;
}

float limit_factor(float external_0, float external_1, float internal_0, float internal_1, float shift)
{
    soft_check(external_0 <= external_1, "external_0 <= external_1");
    soft_check(internal_0 <= internal_1, "internal_0 <= internal_1");
    if (shift >= 0)
        return limit_step(external_1, internal_1, shift);
    // A step toward the lower edge is mirrored by negating everything, so one routine serves both
    // directions. With the outer edge at 0, the inner at 10 and a shift of -40, the call is
    // limit_step(0, -10, 40), which gives 0.25.
    return limit_step(-external_0, -internal_0, -shift);
}

// Returns the target itself once it is within one step, so a fade ends exactly on it and does not
// swing around it: 250 toward 255 with a step of 8 gives 255, not 258.
int step_toward(int value, int target, float step)
{
    const float v = float(value), t = float(target);
    if (std::fabs(t - v) <= step)
        return target;
    return int(v < t ? v + step : v - step);
}

std::uint32_t alpha_at(const fw::MemoryImage& image, int x, int y) { return image.GetPixel(x, y) >> 24; }

} // namespace

void PipeMoveElement::PositionMovement::start(const math::Vector2F& v, const game::lib::MovementParams& params)
{
    vector = v;
    // update() adds differences from last_value, so a new run has to begin from zero or its first
    // step would be measured from the end of the run before. draw_scale() reads the same field as
    // the progress of the slide.
    last_value = 0;
    movement.start(0, 1, params);
}

// Adds only the share covered since the last call instead of setting the position, so dragging can
// shift the piece during the same slide without being overwritten. With a vector of (40, 0) and
// values of 0.25 and then 0.75, it adds 10 and then 20.
void PipeMoveElement::PositionMovement::update(float dt, math::Point2F& position)
{
    if (complete())
        return;
    movement.update(dt);
    const float value = movement.value();
    position += (value - last_value) * vector;
    last_value = value;
}

// Remembers the joint by side and index on the piece being placed, which is the first half of the
// connection. The piece is held by a plain pointer: it owns the effect and must outlive it.
PipeMoveElement::AttachingEffect::AttachingEffect(PipeMoveElement& element, const Connection& connection)
    : m_element(&element), m_side(connection.first.side), m_index(connection.first.index)
{
    const PipeMoveSettings& s = element.m_game->settings();
    m_spot.set_animation(element.m_game->images_cache().load_image(s.attaching_animation_image_path,
                                                                    game::lib::check_existance));
    m_spot.set_play_time(s.attaching_animation_play_time);
    m_spot.set_loop(true);
    m_spot.set_hide_when_stopped(false);
}

void PipeMoveElement::AttachingEffect::update(float dt)
{
    if (!m_spot.is_playing())
        m_spot.play();
    const Joint& joint = m_element->joint(m_side, m_index);
    const float t = m_element->welding_progress();
    const math::Point2F origin = m_element->exact_position();
    // Joint ends are relative to the top left corner of the piece. The spark runs from p0 to p1 as
    // the weld progresses: from x 10 to x 30, a progress of 0.25 puts it at 15. Half the frame is
    // then taken off to centre the picture there.
    const math::Point2F along{float(joint.p0.x) + t * float(joint.p1.x - joint.p0.x),
                              float(joint.p0.y) + t * float(joint.p1.y - joint.p0.y)};
    const fw::Rect& frame = m_spot.frame_rect();
    m_spot.set_position_f({origin.x + along.x - float(frame.width) / 2, origin.y + along.y - float(frame.height) / 2});
    m_spot.update(dt);
}

void PipeMoveElement::AttachingEffect::draw(fw::Graphics& graphics) { m_spot.draw(graphics); }

PipeMoveElement::PipeMoveElement(PipeMove& game, const game::minigames::ImageCutterByMask::Piece& piece,
                                 std::shared_ptr<fw::MemoryImage> shadow, math::Point2I position, std::int32_t z)
    : m_game(&game), m_image(piece.image), m_shadow_image(std::move(shadow)), m_cut_position(piece.position), m_z(z)
{
    for (engine::AnimationSpot* spot : {&m_image_spot, &m_shadow_spot}) {
        spot->set_animation(spot == &m_image_spot ? std::shared_ptr<fw::Image>(m_image)
                                                  : std::shared_ptr<fw::Image>(m_shadow_image));
        spot->set_play_time(1);
        spot->set_hide_when_stopped(false);
        spot->play();
    }
    m_position = to_float(position);
    m_shadow_position = m_position + to_float(game.settings().up_shadow_shift);
    const int w = width(), h = height();
    // The array index must match the Side values, since joint() indexes by them. Corners are the
    // last pixels inside the picture, hence the minus one, and the outward normals are what
    // add_joint() matches on.
    m_sides[side_top] = {{0, 0}, {w - 1, 0}, {0, -1}, {}};
    m_sides[side_left] = {{0, 0}, {0, h - 1}, {-1, 0}, {}};
    m_sides[side_bottom] = {{0, h - 1}, {w - 1, h - 1}, {0, 1}, {}};
    m_sides[side_right] = {{w - 1, 0}, {w - 1, h - 1}, {1, 0}, {}};
    // Starts at the target colour so that a new piece does not fade in. m_attached is still false
    // here, so this is the colour for pieces not attached.
    m_colour = target_color();
}

int PipeMoveElement::width() const { return m_image ? m_image->GetWidth() : 0; }
int PipeMoveElement::height() const { return m_image ? m_image->GetHeight() : 0; }

void PipeMoveElement::set_joints(const std::vector<JointData>& joints)
{
    for (const JointData& joint : joints)
        add_joint(joint);
}

// Files the joint under the side with the same normal. Its index there is its place in the order
// of adding, and links and connections refer to it by that index, so joints may only be appended.
// A normal that matches no side fails the check and the joint is dropped.
void PipeMoveElement::add_joint(const JointData& joint)
{
    for (ElementSide& side : m_sides)
        if (side.normal == joint.normal) {
            side.joints.push_back({joint.p0, joint.p1, joint.colour, {}});
            return;
        }
    soft_check_failed("success");
}

// Makes the piece part of the pipe without a weld. press() ignores fixed pieces, so the player
// cannot pull it off.
void PipeMoveElement::set_fixed()
{
    m_attached = true;
    m_fixed = true;
    m_image_state = image_state_attached;
}

void PipeMoveElement::set_z(std::int32_t z)
{
    m_z = z;
    m_game->check_z_order();
}

math::Point2I PipeMoveElement::position() const { return rounded(m_position); }

// Side and index must name an existing joint; they are not checked here. The reference stays valid
// only until another joint is added to that side.
PipeMoveElement::Joint& PipeMoveElement::joint(std::int32_t side, std::int32_t index)
{
    return m_sides[std::size_t(side)].joints[std::size_t(index)];
}

bool PipeMoveElement::hit(const math::Point2I& point) const
{
    if (!m_image)
        return false;
    // The test uses the rounded position and the unscaled picture, and the bounds are checked
    // before the pixel is read.
    const math::Point2I p = point - position();
    if (p.x < 0 || p.y < 0 || p.x >= width() || p.y >= height())
        return false;
    return alpha_at(*m_image, p.x, p.y) >= hit_alpha;
}

// The ends are looked up by walking the linked joints, so the answer changes as soon as links do.
// A piece that is not welded, or reaches neither end, gets the colour for pieces not attached.
fw::Color PipeMoveElement::target_color() const
{
    const PipeMoveSettings& s = m_game->settings();
    const auto begin = m_game->element_begin();
    const auto end = m_game->element_end();
    if (!m_attached || !begin || !end)
        return s.not_attached_color;
    const bool b = m_game->connected(this, begin.get());
    const bool e = m_game->connected(this, end.get());
    if (b && e)
        return s.connected_with_begin_and_end_color;
    if (b)
        return s.connected_with_begin_color;
    if (e)
        return s.connected_with_end_color;
    return s.not_attached_color;
}

// Follows the position movement so the size changes without a jump. With up_scale 1.2, attaching
// runs from 1.2 down to 1 and detaching from 1 up to 1.2, both passing 1.1 halfway. A held loose
// piece keeps 1.2.
float PipeMoveElement::draw_scale() const
{
    const float up = m_game->settings().up_scale;
    const float p = m_position_movement.last_value;
    switch (m_image_state) {
    case image_state_not_attached:
        return m_catched ? up : 1.f;
    case image_state_attaching:
        return p * (1 - up) + up;
    case image_state_detaching:
        return p * (up - 1) + 1;
    default:
        return 1.f;
    }
}

void PipeMoveElement::start_dragging()
{
    m_dragging = true;
    // follow_cursor() moves by the difference from this point, so it must be refreshed at the
    // start of a drag or the piece would jump by all the cursor travelled before.
    m_last_cursor = m_game->cursor_position();
}

void PipeMoveElement::stop_dragging()
{
    m_dragging = false;
    m_last_cursor = m_game->cursor_position();
}

void PipeMoveElement::press()
{
    if (m_attached) {
        // A welded piece stays put until it is pulled beyond the detach radius.
        if (m_game->any_element_busy() || m_fixed)
            return;
        m_catched = true;
        set_z(m_game->top_z() + 1);
        // The detach radius is measured from here. Dragging is not started yet, so the piece does
        // not follow the cursor until start_detaching().
        m_catch_point = m_game->cursor_position();
        return;
    }
    if (m_image_state != image_state_not_attached)
        return;
    if (!soft_check(!m_catched, "!m_catched"))
        return;
    m_catched = true;
    set_z(m_game->top_z() + 1);
    start_dragging();
    m_game->play_sound(sound_catch, false);
}

// Letting go in place starts the weld, and this includes a welded piece that was not pulled far
// enough, which welds again from the stored info. Letting go during the slide only leaves a note,
// and update_state() welds once the piece arrives.
void PipeMoveElement::release()
{
    if (!m_catched)
        return;
    if (m_image_state == image_state_attached)
        start_welding(m_attach_info);
    else if (m_image_state == image_state_attaching)
        m_weld_after_attach = true;
    m_catched = false;
    stop_dragging();
}

void PipeMoveElement::take_z_of_partner(const AttachInfo& info)
{
    if (info.connections.empty())
        return;
    // Placing the piece on the level of the first partner puts it among the welded ones instead of
    // above them. If that partner is gone, z stays as it was.
    if (const auto partner = info.connections.front().second.element.lock())
        set_z(partner->z());
}

void PipeMoveElement::start_attaching(const AttachInfo& info)
{
    m_attach_info = info;
    soft_check(!m_attached, "m_attached == false");
    m_attached = false;
    m_image_state = image_state_attaching;
    const PipeMoveSettings& s = m_game->settings();
    const math::Vector2F to_target = to_float(info.target) - m_position;
    m_position_movement.start(to_target, s.shift_mover_params);
    m_shadow_movement.start(to_target + to_float(s.down_shadow_shift) - to_float(s.up_shadow_shift),
                            s.shift_mover_params);
    take_z_of_partner(info);
    m_game->play_sound(sound_start_attaching, false);
    // From here the slide alone moves the piece. m_catched stays set, so release() can still ask
    // for the weld.
    stop_dragging();
    m_game->send_packet_20();
}

// Puts the piece exactly on the target and creates one spark per connection. The links are not
// made here but in update_welding() when the progress reaches 1.
void PipeMoveElement::start_welding(const AttachInfo& info)
{
    m_attach_info = info;
    m_image_state = image_state_attached;
    take_z_of_partner(info);
    const PipeMoveSettings& s = m_game->settings();
    m_position = to_float(info.target);
    m_shadow_position = m_position + to_float(s.up_shadow_shift);
    m_welding_progress = 0;
    m_game->play_sound(sound_start_welding, false);
    remove_effects();
    for (const Connection& connection : info.connections)
        m_effects.push_back(std::make_shared<AttachingEffect>(*this, connection));
    // Comes last, when the state, position and sparks of this piece are set, because it can start
    // welds of other pieces.
    m_game->attach_fitting_elements();
}

// Reached in two ways: at the end of a slide while the piece is still held, with m_attached false,
// and at the end of a weld, with m_attached already true.
void PipeMoveElement::finish_attach(const AttachInfo& info)
{
    m_image_state = image_state_attached;
    take_z_of_partner(info);
    m_position = to_float(info.target);
    m_shadow_position = m_position + to_float(m_game->settings().up_shadow_shift);
    m_game->play_sound(sound_attached, false);
}

void PipeMoveElement::start_detaching(bool by_cursor)
{
    m_attached = false;
    m_image_state = image_state_detaching;
    const PipeMoveSettings& s = m_game->settings();
    // The piece stayed put while the cursor moved away, so the slide makes up that distance:
    // caught at (100, 100) with the cursor now at (130, 100), it covers (30, 0) besides the shadow
    // shifts. Dragging runs alongside and adds later cursor steps.
    const math::Vector2F d = by_cursor ? to_float(m_game->cursor_position() - m_catch_point) : math::Vector2F{0, 0};
    m_position_movement.start(d + to_float(s.down_shadow_shift) - to_float(s.up_shadow_shift), s.shift_mover_params);
    m_shadow_movement.start(d, s.shift_mover_params);
    remove_effects();
    if (by_cursor)
        start_dragging();
    m_game->play_sound(sound_start_detaching, false);
    m_game->send_packet_20();
}

void PipeMoveElement::finish_detaching(const math::Point2I& point)
{
    m_attached = false;
    m_image_state = image_state_not_attached;
    set_z(m_game->top_z() + 1);
    m_position = to_float(point);
    m_game->play_sound(sound_detached, false);
    remove_effects();
    // The links last until the slide off has ended. They are cut only after this piece counts as
    // loose and its sparks are gone.
    m_game->unlink_element(*this);
}

// Takes the piece off without a slide, at the pixel where it is now. Only dropping to the bottom
// is supported; the other case fails the check and changes nothing.
void PipeMoveElement::drop(bool to_bottom)
{
    if (!to_bottom) {
        soft_check_failed("M_NOT_IMPLEMENTED");
        return;
    }
    const PipeMoveSettings& s = m_game->settings();
    m_shadow_position += to_float(s.up_shadow_shift) - to_float(s.down_shadow_shift);
    finish_detaching(position());
}

void PipeMoveElement::update(float dt)
{
    // The state goes first, so a slide started now already advances in this frame, while the end
    // of a slide is noticed in the next one. The cursor comes after the movements because both add
    // to the same position.
    update_state();
    update_welding(dt);
    update_color(dt);
    m_position_movement.update(dt, m_position);
    m_shadow_movement.update(dt, m_shadow_position);
    if (m_dragging)
        follow_cursor();
    update_cursor();
}

void PipeMoveElement::update_state()
{
    const PipeMoveSettings& s = m_game->settings();
    switch (m_image_state) {
    case image_state_not_attached:
        if (m_catched) {
            m_attach_info.connections.clear();
            const Attachments found = m_game->find_attachments(*this, float(s.attach_radius));
            // The map is ordered by x and then y, so the leftmost place wins, not the nearest: of
            // (120, 40) and (90, 80) the second is taken.
            if (!found.empty())
                start_attaching({found.begin()->first, found.begin()->second});
        }
        break;
    case image_state_attached:
        if (m_weld_after_attach) {
            m_weld_after_attach = false;
            start_welding(m_attach_info);
        }
        if (m_catched) {
            const math::Vector2I d = m_game->cursor_position() - m_catch_point;
            const long long radius = s.detach_radius;
            // Squares are compared in 64 bits to avoid a root and an overflow. The radius itself
            // counts: with a radius of 20, a pull of (12, 16) gives 144 + 256 = 400 and detaches.
            if (static_cast<long long>(d.x) * d.x + static_cast<long long>(d.y) * d.y >= radius * radius)
                start_detaching(true);
        }
        break;
    case image_state_attaching:
        if (m_position_movement.complete() && m_shadow_movement.complete()) {
            // Setting the target removes the rounding errors of the summed steps. The catch point
            // is renewed because cursor travel during the slide must not count toward the detach
            // radius.
            m_position = to_float(m_attach_info.target);
            m_catch_point = m_game->cursor_position();
            if (m_weld_after_attach) {
                m_weld_after_attach = false;
                start_welding(m_attach_info);
            } else {
                finish_attach(m_attach_info);
            }
        }
        break;
    case image_state_detaching:
        if (m_position_movement.complete() && m_shadow_movement.complete())
            finish_detaching(position());
        break;
    default:
        break;
    }
}

void PipeMoveElement::update_welding(float dt)
{
    // The list of sparks doubles as the sign that a weld is running, so remove_effects() also
    // cancels one.
    if (m_effects.empty())
        return;
    m_welding_progress += dt / m_game->settings().attaching_time;
    if (m_welding_progress >= 1) {
        // The sparks go first, so the next update does not finish the weld a second time.
        // m_attached is set before the joints are linked.
        remove_effects();
        m_attached = true;
        finish_attach(m_attach_info);
        m_game->link_element(*this, m_attach_info.connections);
        return;
    }
    // An effect may be removed by the update of another (a drop of this piece).
    const auto effects = m_effects;
    for (const auto& effect : effects)
        effect->update(dt);
}

void PipeMoveElement::update_color(float dt)
{
    const fw::Color target = target_color();
    // A full change of 255 takes color_change_time: with 0.5 and a dt of 0.1 the step is 51. Each
    // channel moves by itself, so smaller differences end sooner.
    const float step = dt * 255 / m_game->settings().color_change_time;
    m_colour.m_alpha = step_toward(m_colour.m_alpha, target.m_alpha, step);
    m_colour.m_red = step_toward(m_colour.m_red, target.m_red, step);
    m_colour.m_green = step_toward(m_colour.m_green, target.m_green, step);
    m_colour.m_blue = step_toward(m_colour.m_blue, target.m_blue, step);
}

void PipeMoveElement::follow_cursor()
{
    const math::Point2I cursor = m_game->cursor_position();
    const math::Vector2I step = cursor - m_last_cursor;
    // Scale and position are set before the bounds are read, so the screen limit applies to the
    // picture as drawn, including its lifted size.
    m_image_spot.set_scale(draw_scale());
    place_spot(m_image_spot, m_position, to_float(position()));
    const math::RectF bounds = m_image_spot.bounds();
    const float fx = limit_factor(0, float(screen_width()), bounds.left, bounds.right, float(step.x));
    const float fy = limit_factor(0, float(screen_height()), bounds.top, bounds.bottom, float(step.y));
    const math::Vector2F shift{fx * float(step.x), fy * float(step.y)};
    m_position += shift;
    m_shadow_position += shift;
    // The whole cursor step is used up even when the piece was held back at the screen edge.
    // Moving 40 past the edge and 40 back therefore takes the piece 40 inward at once.
    m_last_cursor = cursor;
}

void PipeMoveElement::update_cursor()
{
    if (m_game->testing())
        return;
    if (m_catched) {
        m_game->set_cursor(game::lib::cursor_type_dragging);
        return;
    }
    const bool may_take = !m_fixed
                          && (m_image_state == image_state_not_attached || m_image_state == image_state_attached);
    // Only the topmost piece under the cursor can pass this test, so a covered piece does not show
    // the hand.
    if (may_take && !m_game->any_element_busy() && m_game->element_under_cursor().get() == this)
        m_game->set_cursor(game::lib::cursor_type_hand);
}

void PipeMoveElement::place_spot(engine::AnimationSpot& spot, const math::Point2F& exact,
                                 const math::Point2F& at_pixel) const
{
    // A sliding piece is drawn between pixels for smooth motion; a resting one sits on whole
    // pixels, at the position hit() tests.
    spot.set_position_f(moving() ? exact : at_pixel);
}

void PipeMoveElement::draw(fw::Graphics& graphics)
{
    ProfileScope scope("PipeMoveElement::draw()");
    {
        ProfileScope image_scope("image draw");
        // The stretch mode belongs to the shared graphics object, so it is put back for whatever
        // is drawn next. The colour is saved and restored below for the same reason.
        const bool fast_stretch = graphics.GetFastStretch();
        graphics.SetFastStretch(false);
        m_image_spot.set_scale(draw_scale());
        m_image_spot.set_color(m_colour);
        place_spot(m_image_spot, m_position, to_float(position()));
        m_image_spot.draw(graphics);
        graphics.SetFastStretch(fast_stretch);
    }
    if (!debug_out().get())
        return;
    ProfileScope debug_scope("debug_out");
    const math::RectF bounds = m_image_spot.bounds();
    const int left = int(bounds.left), top = int(bounds.top);
    const fw::Color colour = graphics.GetColor();
    graphics.SetColor(fw::Color::White);
    graphics.DrawRect(left, top, int(bounds.right) - left, int(bounds.bottom) - top);
    const math::Point2I at = position();
    for (const ElementSide& side : m_sides)
        for (const Joint& joint : side.joints) {
            // Linked joints show yellow and free ones red, at the unscaled position of the piece.
            graphics.SetColor(joint.linked() ? fw::Color(255, 255, 0) : fw::Color(255, 0, 0));
            graphics.DrawLine(float(at.x + joint.p0.x), float(at.y + joint.p0.y), float(at.x + joint.p1.x),
                              float(at.y + joint.p1.y));
        }
    graphics.SetColor(colour);
}

void PipeMoveElement::draw_shadow(fw::Graphics& graphics)
{
    ProfileScope scope("PipeMoveElement::draw_shadow()");
    if (!m_shadow_image)
        return;
    m_shadow_spot.set_scale(draw_scale());
    place_spot(m_shadow_spot, m_shadow_position, to_float(rounded(m_shadow_position)));
    m_shadow_spot.draw(graphics);
}

void PipeMoveElement::draw_attaching_effects(fw::Graphics& graphics)
{
    for (const auto& effect : m_effects) {
        effect->draw(graphics);
        m_game->count_welding_effect_drawn();
    }
}

} // namespace korvo::pipe_move
