/*
 * Moves, turns, hit-tests and draws one gear. Presses and releases arrive through Gears and change
 * the gear's state; update() then drags it, advances a landing or lifting, drops stale engagement
 * records and sets the cursor and alpha. Turns travel apart from that: rotate() changes the angle
 * and passes the old one to the attached neighbours, whose follow() either waits for a tooth to
 * meet the gap or turns by the ratio of teeth, and then passes its own turn on. Axes and settings
 * are asked from the game through m_game, so the game must outlive its gears.
 */
#include "game/minigames/gears/gear.h"

#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/minigames/gears/gears.h"
#include "game/lib/cursor_type.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>

namespace korvo::gears {

namespace {

constexpr float two_pi = 6.2831855f;
constexpr float pi = 3.1415927f;

constexpr const char* catch_attached_sound = "data//sound//game//gears//element_catch_attached";
constexpr const char* catch_free_sound = "data//sound//game//gears//element_catch_free";
constexpr const char* release_attaching_sound = "data//sound//game//gears//element_release_attaching";
constexpr const char* release_free_sound = "data//sound//game//gears//element_release_free";
constexpr const char* connected_sound = "data//sound//game//gears//gears_connected";

constexpr std::uint32_t drawn_shadow_argb = 0x96000000; // black, alpha 150

// A landing or lifting that braked a step too early, or whose speeds the entry left at
// 0, still ends: its progress never moves slower than this per second.
constexpr float creep_speed = 0.2f;

// Halves away from zero.
float nearest(float x) { return std::trunc(x + 0.5f * float(math::sign(x))); }

// Into [-pi, pi) by whole turns.
float wrap(float x) { return x - two_pi * std::floor((x + pi) / two_pi); }

float angle_towards(const math::Point2F& from, const math::Point2F& to)
{
    return std::atan2(to.y - from.y, to.x - from.x);
}

int sign_of_difference(float a, float b) { return math::sign(float(a - b)); }

// The side of a square picture that holds a gear of this tip radius; 0 for a gear too
// large to be drawn (the settings bound what an entry asks for, this bounds the rest).
int drawn_side(float tip)
{
    // Written as a negated range so that a NaN radius, for which both comparisons are false, is
    // refused as well.
    if (!(tip >= 0 && tip <= GearsSettings::tip_radius_max))
        return 0;
    // The added 2 puts the centre at int(tip) + 1, so the whole radius fits: a tip of 10.7 gives a
    // side of 22 and a centre of 11.
    return 2 * int(tip) + 2;
}

// A picture of that side, or null when the side is 0 or its pixels cannot be had.
std::shared_ptr<fw::MemoryImage> square_picture(int side)
{
    if (side <= 0)
        return nullptr;
    auto picture = std::make_shared<fw::MemoryImage>();
    if (!picture->Create(side, side) || !picture->GetBits())
        return nullptr;
    return picture;
}

// A pixel coordinate from a computed one, which may lie anywhere (or be no number).
int to_pixel(float value)
{
    constexpr float limit = 1 << 24;
    return std::isnan(value) ? 0 : int(std::clamp(value, -limit, limit));
}

} // namespace

void GearEngagement::test(float a, float b, float c)
{
    // s1 tells on which side of the old target the gap lies, s2 which way the target moved; equal
    // signs mean that the tooth is heading for the gap.
    const int s1 = sign_of_difference(a, b), s2 = sign_of_difference(c, b);
    const bool previous_same_side = same_side;
    same_side = s1 == s2;
    if (last_b != no_offset && sign_of_difference(b, last_c) != sign_of_difference(last_c, last_b)) {
        if (!previous_same_side)
            same_side = true;
        else
            engaged = true;
    }
    last_b = b;
    last_c = c;
    // A tooth that was heading for the gap at the last test and no longer is counts as having
    // passed it. Otherwise this one turn must reach the gap: with a = 0.10, b = 0.05 and c = 0.12
    // the target moves 0.07 over a distance of 0.05, which engages.
    if (previous_same_side && !same_side)
        engaged = true;
    else if (s1 == s2 && std::fabs(float(c - b)) >= std::fabs(float(a - b)))
        engaged = true;
}

Gear::Gear(Gears& game, int kind) : m_game(game), m_kind(kind)
{
    const GearsSettings& s = game.settings();
    if (!s.is_kind(kind))
        soft_check_failed("Неверный тип шестеренки: ", kind);
    const std::string path =
        s.gears_images_dir + "/" + (s.is_kind(kind) ? s.kinds[std::size_t(kind)].image : std::string());
    m_image = game.images_cache().load_image(path, game::lib::no_check);
    m_shadow = game.images_cache().load_image(path + "_shadow", game::lib::no_check);
    // Only a missing shadow is replaced by a drawn one. A missing picture stays null, and hit(),
    // out_box() and draw() each allow for that.
    if (!m_shadow)
        make_drawn_shadow();
}

Gear::~Gear() = default;

void Gear::make_drawn_shadow()
{
    const float tip = m_game.settings().tip_radius(m_kind);
    const int side = drawn_side(tip);
    auto shadow = square_picture(side);
    if (!shadow) {
        soft_check_failed("gears: no shadow is drawn for a gear of tip radius ", tip);
        return;
    }
    const float centre = float(side) / 2;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float dx = float(x) - centre, dy = float(y) - centre;
            shadow->SetPixel(x, y, dx * dx + dy * dy <= tip * tip ? drawn_shadow_argb : 0);
        }
    shadow->BitsChanged();
    m_shadow = std::move(shadow);
}

void Gear::place_on(const math::Point2F& point)
{
    m_state = GearState::attached;
    m_position = point;
}

void Gear::start_landing(const math::Point2F& point)
{
    m_from = m_position;
    m_to = point;
    m_progress = 0;
    m_speed = m_game.settings().attach_initial_speed;
    m_state = GearState::landing;
}

void Gear::start_lifting()
{
    const GearsSettings& s = m_game.settings();
    m_from = m_position;
    // The gear rises against the free shadow's shift, so that in the end its shadow lies where the
    // gear stood: with a shift of (6, 8) it moves by (-6, -8).
    m_to = m_position - s.shadow_shift_free;
    m_caught = true;
    m_grab_offset = m_position - math::Point2F(m_game.cursor_position());
    m_state = GearState::lifting;
    m_progress = 0;
    m_speed = s.attach_initial_speed;
    // Off its axis the gear follows nobody; its neighbours drop their own records of it in
    // prune_engagements() once its position differs.
    m_engagements.clear();
}

bool Gear::hit(const math::Point2F& point) const
{
    const math::Vector2F d = point - m_position;
    if (!m_image) {
        const float root = m_game.settings().root_radius(m_kind);
        return math::length_sq(d) <= root * root;
    }
    const float r = math::length(d);
    // Turning the point back by the gear's angle gives its place on the unturned picture, whose
    // middle is the gear's centre.
    const float a = std::atan2(d.y, d.x) - m_angle;
    const int width = m_image->GetWidth(), height = m_image->GetHeight();
    const float u = float(width) / 2 + r * std::cos(a);
    const float v = float(height) / 2 + r * std::sin(a);
    // Compared as floats: a point far off (or no number) would not convert to int.
    if (!(u >= 0 && u < float(width) && v >= 0 && v < float(height)))
        return false;
    return m_image->do_get_pixel(int(u), int(v)).m_alpha >= 250;
}

GearBox Gear::out_box() const
{
    // An all-zero box contains no point, since contains() leaves out the right and bottom edges.
    if (!m_image)
        return {};
    const int width = m_image->GetWidth(), height = m_image->GetHeight();
    if (std::abs(width - height) > 2)
        soft_check_failed("abs(image_size_i.x() - image_size_i.y()) <= 2");
    GearBox box;
    box.left = m_position.x - float(width) / 2;
    box.top = m_position.y - float(height) / 2;
    box.right = box.left + float(width);
    box.bottom = box.top + float(height);
    return box;
}

math::Point2F Gear::shadow_position() const
{
    const GearsSettings& s = m_game.settings();
    const math::Vector2F free = s.shadow_shift_free, attached = s.shadow_shift_attached;
    switch (m_state) {
    case GearState::free:
        return m_position + free;
    case GearState::attached:
        return m_position + attached;
    // The shift runs from the free one at progress 0 to the attached one at 1, so the shadow meets
    // the states before and after without a jump; lifting runs it backwards.
    case GearState::landing:
        return m_position + free + m_progress * (attached - free);
    case GearState::lifting:
        return m_position + attached + m_progress * (free - attached);
    }
    return m_position;
}

bool Gear::on_end_axis() const { return m_game.is_start_or_finish_axis(m_game.axis_of(*this)); }

void Gear::catch_gear()
{
    switch (m_state) {
    case GearState::attached:
        // A start or finish gear makes the sound but stays. For the others detach() starts the
        // lifting, which also marks the gear as caught.
        if (!on_end_axis())
            m_game.detach(*this);
        m_game.play_sound(catch_attached_sound, false);
        break;
    case GearState::free:
        m_caught = true;
        m_grab_offset = m_position - math::Point2F(m_game.cursor_position());
        m_game.play_sound(catch_free_sound, false);
        break;
    default:
        break;
    }
}

void Gear::release()
{
    if (!m_caught)
        return;
    m_caught = false;
    // A gear let go while still lifting is not free yet, so no axis is sought for it; it finishes
    // its rise and then lies loose.
    if (is_free() && m_game.can_attach(*this))
        m_game.attach_to_axis(*this);
    m_game.play_sound(m_state == GearState::landing ? release_attaching_sound : release_free_sound, false);
}

void Gear::update(float dt)
{
    // The angle is folded into [0, 2pi) here, between turns, because a turn is measured as the new
    // angle less the old one and must not contain a jump.
    m_angle -= two_pi * std::floor(m_angle / two_pi);
    // Rounding can still give a whole turn: -1e-9 plus 2pi is 2pi as a float.
    if (m_angle >= two_pi)
        m_angle = 0;
    drag();
    if (m_state == GearState::landing || m_state == GearState::lifting)
        advance_motion(dt);
    prune_engagements();
    ask_for_cursor();
    update_alpha();
}

void Gear::drag()
{
    if (!m_caught)
        return;
    const math::Point2F held = math::Point2F(m_game.cursor_position()) + m_grab_offset;
    if (is_free()) {
        m_position = held;
        return;
    }
    // Caught but not free means lifting: both ends of the path go along with the cursor, before
    // advance_motion() places the gear between them.
    m_from = held;
    m_to = held - m_game.settings().shadow_shift_free;
}

void Gear::advance_motion(float dt)
{
    const GearsSettings& s = m_game.settings();
    const float back = s.attach_back_acceleration;
    float v = m_speed;
    // The way braking from this speed takes; without a brake it never starts.
    float braking = 0;
    if (back > 0) {
        // Stopping from v takes v / back seconds. At a speed of 2 and a brake of 4 that is 0.5 s
        // and a way of 1 - 0.5 = 0.5, so braking starts at progress 0.5.
        const float t = v / back;
        braking = t * v - back * t * t / 2;
    }
    if (back > 0 && m_progress + braking >= 1) {
        v -= dt * back;
    } else {
        v += dt * s.attach_acceleration;
        if (v >= s.attach_speed_max)
            v = s.attach_speed_max;
    }
    v = std::max(v, creep_speed);
    m_speed = v;
    const float step = dt * v;
    m_progress = std::min(m_progress + step, 1.0f);
    m_position = m_from + m_progress * (m_to - m_from);
    if (m_state == GearState::landing)
        turn_neighbours_into_mesh(step);
    if (m_progress < 1)
        return;
    if (m_state == GearState::lifting) {
        // The rise has moved the gear relative to the cursor; a new offset keeps it from jumping
        // back at the next drag.
        m_grab_offset = m_position - math::Point2F(m_game.cursor_position());
        m_state = GearState::free;
    } else {
        m_state = GearState::attached;
    }
}

void Gear::turn_neighbours_into_mesh(float step)
{
    const bool landed = m_progress >= 1;
    for (const std::weak_ptr<Gear>& weak : m_game.neighbour_gears(*this, false)) {
        const std::shared_ptr<Gear> neighbour = weak.lock();
        // A neighbour already driven by the start gear keeps its turn. This gear is still in the
        // landing state here, even on the last frame, so a path to the start that leads through it
        // does not count.
        if (!neighbour || !neighbour->is_attached() || m_game.is_driven(*neighbour))
            continue;
        // Measured for m_to, where this gear will stand, and not for its present place. If 0.6 of
        // the way was done before a step of 0.1, the neighbour makes 0.1 / 0.4, a quarter, of the
        // turn still left.
        float turn = tooth_target_offset(m_to, m_angle, *neighbour) - neighbour->gap_offset(m_to);
        // The share of the remaining way that this frame covers, so that the neighbour
        // is in mesh exactly when the landing ends.
        if (!landed)
            turn *= step / (1 - (m_progress - step));
        const float old = neighbour->m_angle;
        neighbour->m_angle += turn;
        neighbour->propagate_rotation(old, nullptr);
        if (landed) {
            // Both records are set, so whichever gear turns next, the other follows without a test
            // or the connecting sound.
            engagement_with(*neighbour).engaged = true;
            neighbour->engagement_with(*this).engaged = true;
        }
    }
}

void Gear::prune_engagements()
{
    // Attached gears stand still, so an exact comparison is enough: any move means that the
    // neighbour has left its axis, and it must mesh anew when it returns.
    std::erase_if(m_engagements, [](const GearEngagement& e) {
        const std::shared_ptr<Gear> neighbour = e.neighbour.lock();
        return !neighbour || neighbour->position() != e.neighbour_position;
    });
}

void Gear::ask_for_cursor()
{
    if (m_caught) {
        m_game.set_cursor(game::lib::cursor_type_dragging);
        return;
    }
    if ((is_free() || is_attached()) && m_game.gear_at_cursor() == this && !on_end_axis())
        m_game.set_cursor(game::lib::cursor_type_hand);
}

void Gear::update_alpha()
{
    const float amin = m_game.settings().alpha_min;
    switch (m_state) {
    case GearState::free: {
        m_alpha = 255;
        const int axis = m_game.nearest_free_axis(*this);
        if (axis < 0)
            break;
        const float tip = m_game.settings().tip_radius(m_kind);
        const float distance_sq = math::length_sq(m_game.axis_point(axis) - m_position);
        // The gear fades as it nears a free axis: with amin 100, a tip of 50 and a distance of 25
        // the alpha is 177.5. The strict comparison also keeps a tip of 0 out of the division.
        if (distance_sq < tip * tip)
            m_alpha = amin + std::sqrt(distance_sq) * (255 - amin) / tip;
        break;
    }
    case GearState::attached:
        m_alpha = 255;
        break;
    case GearState::landing:
        m_alpha = amin + (255 - amin) * m_progress;
        break;
    case GearState::lifting:
        m_alpha = amin + (1 - m_progress) * (255 - amin);
        break;
    }
}

float Gear::tooth_angle() const
{
    // The angle of an arc of tooth_l0 on the root circle. That circle is teeth * (tooth_l0 +
    // tooth_d) long, so a tooth and a gap together come to 2pi / teeth.
    const float root = m_game.settings().root_radius(m_kind);
    return root > 0 ? m_game.settings().tooth_l0 / root : 0;
}

float Gear::gap_angle() const
{
    const float root = m_game.settings().root_radius(m_kind);
    return root > 0 ? m_game.settings().tooth_d / root : 0;
}

float Gear::gap_offset(const math::Point2F& towards) const
{
    const float p = pitch();
    if (!(p > 0))
        return 0;
    const float a = angle_towards(m_position, towards);
    // f is the middle of the gap after tooth 0, and whole pitches bring it to the gap nearest the
    // line. With 12 teeth the pitch is about 0.524, so f = 0.2 and a = 1.0 go on by 2 pitches and
    // give about 0.247.
    const float f = m_angle + tooth_angle() + gap_angle() / 2;
    return wrap(f + p * nearest((a - f) / p) - a);
}

float Gear::tooth_target_offset(const math::Point2F& centre, float angle, const Gear& other) const
{
    const float p = pitch();
    const float other_teeth = float(m_game.settings().teeth(other.m_kind));
    if (!(p > 0) || other_teeth <= 0)
        return 0;
    const float a = angle_towards(centre, other.m_position);
    const float x = angle + tooth_angle() / 2;
    const float offset = wrap(x + p * nearest((a - x) / p) - a);
    // Meshing gears turn against each other and pass equal numbers of teeth, hence the sign and
    // the ratio: a tooth 0.05 off the line on a gear of 20 teeth asks for -0.1 from one of 10.
    return wrap(-offset * float(m_game.settings().teeth(m_kind)) / other_teeth);
}

void Gear::rotate(float angle)
{
    const float old = m_angle;
    m_angle += angle;
    propagate_rotation(old, nullptr);
}

void Gear::propagate_rotation(float old_angle, const Gear* source)
{
    // The source is left out, or the turn would run straight back. The recursion ends because
    // Gears::would_close_a_loop keeps a dropped gear from completing a ring.
    for (const std::weak_ptr<Gear>& weak : m_game.neighbour_gears(*this, true)) {
        const std::shared_ptr<Gear> neighbour = weak.lock();
        if (neighbour && neighbour.get() != source && neighbour->is_attached())
            neighbour->follow(*this, old_angle);
    }
}

void Gear::follow(Gear& neighbour, float neighbour_old_angle)
{
    const float old = m_angle;
    GearEngagement* record = find_engagement(neighbour);
    bool snapped = false;
    float turn = 0;
    // Until the two are engaged this gear rests while the neighbour turns; b and c are the targets
    // at the neighbour's old and new angles, a is where this gear's gap is now.
    if (!record || !record->engaged) {
        const float b = neighbour.tooth_target_offset(neighbour.m_position, neighbour_old_angle, *this);
        const float c = neighbour.tooth_target_offset(neighbour.m_position, neighbour.m_angle, *this);
        const float a = gap_offset(neighbour.m_position);
        record = &engagement_with(neighbour);
        record->test(a, b, c);
        if (record->engaged) {
            turn = c - a;
            snapped = true;
            m_game.play_sound(connected_sound, false);
        }
    }
    if (record->engaged) {
        const float teeth = float(m_game.settings().teeth(m_kind));
        // An engaged gear turns the other way by the ratio of teeth: 0.1 on a neighbour with 20
        // teeth becomes -0.2 on a gear with 10.
        if (!snapped && teeth > 0)
            turn =
                -(neighbour.m_angle - neighbour_old_angle) * float(m_game.settings().teeth(neighbour.m_kind)) / teeth;
        m_angle += turn;
    }
    // A gear that did not turn ends the chain here.
    if (m_angle != old)
        propagate_rotation(old, &neighbour);
}

GearEngagement* Gear::find_engagement(const Gear& neighbour)
{
    for (GearEngagement& e : m_engagements)
        if (e.neighbour.lock().get() == &neighbour)
            return &e;
    return nullptr;
}

GearEngagement& Gear::engagement_with(Gear& neighbour)
{
    if (GearEngagement* found = find_engagement(neighbour))
        return *found;
    // Adding a record may move the vector's storage, so no pointer to an earlier record may be
    // used after this.
    GearEngagement& made = m_engagements.emplace_back();
    made.neighbour = neighbour.weak_from_this();
    made.neighbour_position = neighbour.m_position;
    return made;
}

void Gear::draw_turned(fw::Graphics& graphics, fw::Image& image, const math::Point2F& centre) const
{
    game::gui::ColorKept kept(graphics);
    graphics.SetColorizeImages(true);
    graphics.SetColor(fw::Color(255, 255, 255, to_pixel(std::clamp(m_alpha, 0.0f, 255.0f))));
    const float half_width = float(image.GetWidth()) / 2, half_height = float(image.GetHeight()) / 2;
    // The framework's rotated drawing turns clockwise on the screen for a positive angle,
    // the same way the hit test maps the cursor onto the image's pixels.
    graphics.DrawImageRotated(&image, centre.x - half_width, centre.y - half_height, m_angle, half_width, half_height);
}

void Gear::draw_shadow(fw::Graphics& graphics) const
{
    if (m_shadow)
        draw_turned(graphics, *m_shadow, shadow_position());
}

void Gear::draw(fw::Graphics& graphics) const
{
    if (m_image)
        draw_turned(graphics, *m_image, m_position);
    if (!m_game.outlines_shown())
        return;
    // Made at the first draw that shows outlines and then kept; if it could not be made, the next
    // draw tries again.
    if (!m_outline)
        m_outline = make_outline();
    if (!m_outline)
        return;
    const float half = float(m_outline->GetWidth()) / 2;
    graphics.DrawImageRotated(m_outline.get(), m_position.x - half, m_position.y - half, m_angle, half, half);
}

std::shared_ptr<fw::Image> Gear::make_outline() const
{
    const GearsSettings& s = m_game.settings();
    const int side = drawn_side(s.tip_radius(m_kind));
    auto outline = square_picture(side);
    if (!outline)
        return nullptr;
    fw::Graphics g(outline.get());
    g.SetColor(fw::Color(255, 255, 255, 255));
    const float centre = float(side) / 2;
    g.FillRect(side / 2 - 1, side / 2 - 1, 3, 3);
    const float root = s.root_radius(m_kind), tooth = tooth_angle(), gap = gap_angle(), p = tooth + gap;
    auto on_root = [&](float angle) {
        return math::Point2F{centre + root * std::cos(angle), centre + root * std::sin(angle)};
    };
    auto line = [&](const math::Point2F& a, const math::Point2F& b) {
        g.DrawLine(float(to_pixel(a.x)), float(to_pixel(a.y)), float(to_pixel(b.x)), float(to_pixel(b.y)));
    };
    // Drawn at angle 0, as draw() turns the finished picture. Each tooth is a trapezium standing
    // on the chord from a to b, tooth_h high and tooth_l1 wide at the top; a straight line then
    // crosses the gap to c.
    for (unsigned j = 0; j < s.teeth(m_kind); ++j) {
        const math::Point2F a = on_root(float(j) * p), b = on_root(float(j) * p + tooth),
                            c = on_root(float(j) * p + tooth + gap);
        const math::Point2F middle = (a + b) * 0.5f;
        const math::Vector2F out = math::normalized(middle - math::Point2F{centre, centre});
        const math::Vector2F along = math::normalized(b - a);
        const math::Point2F tip = middle + s.tooth_h * out;
        const math::Point2F t1 = tip - along * (s.tooth_l1 / 2), t2 = tip + along * (s.tooth_l1 / 2);
        line(a, t1);
        line(t1, t2);
        line(t2, b);
        line(b, c);
    }
    return outline;
}

} // namespace korvo::gears
