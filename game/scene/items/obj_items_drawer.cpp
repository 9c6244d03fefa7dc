/*
 * Runs a set of items that each pair two animations: a movement, which says where the item is, and
 * a look, which is what gets drawn there. An update advances the movement, places the look at the
 * resulting point, then lets the look change by cursor or by its own end; drawing only renders
 * what the last update left. Calls from outside change an item's group or send it flying, and
 * tables indexed by group and phase pick the matching look. Placement is worked out once, when an
 * item is added, so the placing mode has to be chosen before that.
 */
#include "game/scene/items/obj_items_drawer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include "data_access/config.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/scene.h"
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "game/gui/pixel_visibility.h"
#include "game/logic/level/contour.h"
#include "imaging/images/image.h"
#include "k/log.h"

namespace korvo::game::scene {

namespace obj_items {
namespace {

// One row of the look table. The name is also the stem of the look's file, so renaming a row
// changes which file is loaded.
struct StateInfo {
    const char* name;
    int group;
    int phase;
    int selection;
};

// Rows are found by index, so their order must match the PresentationState enum exactly.
// "completion" and "complete" carry the same group, phase and selection; code that must tell them
// apart compares the state itself.
constexpr StateInfo presentation_states[presentation_states_num] = {
    {"active", group_active, phase_steady, 0},
    {"active_appearing", group_active, phase_appearing, 0},
    {"active_disappearing", group_active, phase_disappearing, 0},
    {"active_selected", group_active, phase_steady, 1},
    {"active_selection", group_active, phase_steady, 2},
    {"active_deselection", group_active, phase_steady, 3},
    {"inactive", group_inactive, phase_steady, 0},
    {"inactive_appearing", group_inactive, phase_appearing, 0},
    {"inactive_disappearing", group_inactive, phase_disappearing, 0},
    {"completion", group_complete, phase_steady, 0},
    {"complete", group_complete, phase_steady, 0},
    {"complete_appearing", group_complete, phase_appearing, 0},
    {"complete_disappearing", group_complete, phase_disappearing, 0},
};

constexpr const char* movement_names[movement_states_num] = {"appearing", "disappearing"};

// Returns null for an index outside the table, and each caller then supplies its own neutral
// answer: an empty name, inactive, steady or not selected.
const StateInfo* state_info(int state)
{
    if (state < 0 || state >= presentation_states_num) {
        soft_check_failed("false");
        return nullptr;
    }
    return &presentation_states[state];
}

} // namespace

const char* presentation_state_name(int state)
{
    const StateInfo* info = state_info(state);
    return info ? info->name : "";
}

const char* movement_state_name(int state)
{
    return state >= 0 && state < movement_states_num ? movement_names[state] : "";
}

int presentation_group(int state)
{
    const StateInfo* info = state_info(state);
    return info ? info->group : group_inactive;
}

int presentation_phase(int state)
{
    const StateInfo* info = state_info(state);
    return info ? info->phase : phase_steady;
}

int selection_phase(int state)
{
    const StateInfo* info = state_info(state);
    return info ? info->selection : 0;
}

} // namespace obj_items

namespace {

using namespace obj_items;
using RenderPtr = std::shared_ptr<engine::a3d::AnimationRender>;

LogChannel log_item("Game.ObjItemDrawer", log_kind_info);
LogChannel log_items("Game.ObjItemsDrawer", log_kind_info);

// A static inside the function, so the config value is built at the first call and not during
// program start-up.
engine::ConfigValueReadOnly<bool>& debug_out()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@ObjItemsDrawer_debug_out", false);
    return value;
}

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr const char* position_point = "position";
constexpr const char* content_point = "content";
constexpr const char* content_texture = "CONTENT";

int hit_alpha()
{
    // Read once: the skin's value does not change while the process runs. A missing
    // value would make every transparent pixel a hit, so the least is 1.
    static const int alpha = std::max(1, int(logic::visible_pixel_alpha()));
    return alpha;
}

bool has_animation(const RenderPtr& render) { return render && render->animation(); }

// Lengths of the three axes of the transform, the second negated for a mirroring one;
// one number when they agree, else 1.
float uniform_scale(const math::Matrix4& t, bool& uniform)
{
    float len[3];
    for (int r = 0; r < 3; ++r)
        len[r] = std::sqrt(t.m[r][0] * t.m[r][0] + t.m[r][1] * t.m[r][1] + t.m[r][2] * t.m[r][2]);
    const float det = t.m[0][0] * (t.m[1][1] * t.m[2][2] - t.m[1][2] * t.m[2][1]) -
                      t.m[0][1] * (t.m[1][0] * t.m[2][2] - t.m[1][2] * t.m[2][0]) +
                      t.m[0][2] * (t.m[1][0] * t.m[2][1] - t.m[1][1] * t.m[2][0]);
    if (det < 0.f)
        len[1] = -len[1];
    // Lengths 0.5, 0.5, 0.5 give 0.5, while 2, 2, 3 do not agree and give 1 with uniform false.
    // The flag lets a caller tell that 1 from a true scale of 1.
    uniform = std::abs(std::abs(len[0]) - std::abs(len[1])) < 1e-5f && std::abs(std::abs(len[1]) - std::abs(len[2])) < 1e-5f;
    if (!uniform)
        return 1.f;
    const float s = std::abs(len[0]);
    // Nearly 1 becomes exactly 1: a length of 1.0005 returns 1, one of 1.002 is returned as it is.
    return std::abs(s - 1.f) < 0.001f ? 1.f : s;
}

// Rows of the 3 × 3 part times a turn about z (points are rows: p × M).
void rotate_z(math::Matrix4& m, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    // All four rows are turned, so a translation in the last row swings round with the axes. A
    // quarter turn takes the row (1, 0) to (0, 1), which on a screen with y downwards is
    // clockwise.
    for (int r = 0; r < 4; ++r) {
        const float x = m.m[r][0], y = m.m[r][1];
        m.m[r][0] = x * c - y * s;
        m.m[r][1] = x * s + y * c;
    }
}

RenderPtr load_render(gui::ImagesCache& images, const std::string& path)
{
    auto render = std::make_shared<engine::a3d::AnimationRender>();
    render->set_animation(images.load_a3d(path, lib::check_existance));
    return render;
}

std::string state_file(const std::string& dir, const char* state) { return dir + "/" + state + ".a3d"; }

} // namespace

// One item: its two movements, its looks, and the state that says which of each is current. The
// movement and the look are separate animations with their own clocks; refresh_presentation ties
// them together by placing the look where the movement's point is.
class ObjItemDrawer {
public:
    std::array<RenderPtr, movement_states_num> movements;
    std::array<RenderPtr, presentation_states_num> presentations;
    int movement_state = appearing;
    int presentation_state = active;
    math::Point2F origin{0.f, 0.f};
    // Turns, and for an ellipse also stretches, the flight about the origin. It is set once in
    // add_item, before the first state is chosen.
    math::Matrix4 placement = math::Matrix4::identity();
    std::function<std::shared_ptr<fw::Image>()> content_provider;
    // The picture last fetched from the provider. It is kept here because a complete item stops
    // asking for new ones and goes on showing this one.
    std::shared_ptr<fw::Image> content;

    const RenderPtr& movement() const { return movements[movement_state]; }
    const RenderPtr& presentation() const { return presentations[presentation_state]; }
    int group() const { return presentation_group(presentation_state); }
    int phase() const { return presentation_phase(presentation_state); }
    // Being selected counts as well as selected, but being deselected does not, so another item
    // may start its selection while this one is still fading back.
    bool selected() const
    {
        const int s = selection_phase(presentation_state);
        return s == 1 || s == 2;
    }
    // Of the complete looks only the running "completion" is not done. An item completed in flight
    // goes straight to a complete passage and so is done at once.
    bool done() const { return group() == group_complete && presentation_state != completion; }

    void position_and_scale(math::Point2F& position, float& scale) const
    {
        position = {0.f, 0.f};
        scale = 1.f;
        if (!soft_check(has_animation(movement()), "movements[movement_state] && movements[movement_state]->animation()"))
            return;
        engine::a3d::Animation& animation = *movement()->animation();
        soft_check(animation.point_exists(position_point), "movements[movement_state]->animation()->point_exists(\"position\")");
        const math::Matrix4 t = animation.object_transformation(position_point, movement()->time());
        const float tx = t.m[3][0], ty = t.m[3][1], tz = t.m[3][2];
        const math::Matrix4& p = placement;
        // The moving point is a row vector times the 3 × 3 part of the placement, then shifted by
        // the origin. With origin (400, 300) and an unturned placement, a point at (0, -100) puts
        // the item at (400, 200).
        position.x = origin.x + tx * p.m[0][0] + ty * p.m[1][0] + tz * p.m[2][0];
        position.y = origin.y + tx * p.m[0][1] + ty * p.m[1][1] + tz * p.m[2][1];
        bool uniform = false;
        // Only the movement's own transform gives the size. The stretch in the placement therefore
        // moves an item further out without making it larger.
        scale = uniform_scale(t, uniform);
    }

    math::Point2F position() const
    {
        math::Point2F p;
        float s;
        position_and_scale(p, s);
        return p;
    }

    // The time at which a replacement look must start to stay in step with the flight. A steady
    // look has no flight to follow, so its replacement starts at 0.
    float movement_time() const
    {
        if (phase() == phase_steady)
            return 0.f;
        if (!soft_check(movement_state < movement_states_num && movement(), "movement_state < movement_states_num && movements[movement_state]"))
            return 0.f;
        return movement()->time();
    }

    void refresh_presentation(float dt)
    {
        if (!soft_check(has_animation(presentation()), "presentation_a3d && presentation_a3d->animation()"))
            return;
        // The provider is asked at each refresh, so a picture that changes is picked up. Once the
        // item is complete the last picture is frozen.
        if (group() != group_complete && content_provider)
            content = content_provider();
        math::Point2F p;
        float scale;
        position_and_scale(p, scale);
        // A settled item is rounded to whole pixels, 10.5 to 11 and -2.5 to -2; one in flight
        // keeps its fraction.
        if (phase() == phase_steady) {
            p.x = std::floor(p.x + 0.5f);
            p.y = std::floor(p.y + 0.5f);
        }
        presentation()->set_position(p);
        presentation()->set_scale(scale);
        presentation()->update(dt);
    }

    // Switches the look and starts it at time t. An index out of range or a look that is absent
    // leaves the current one in place.
    void set_presentation_state(int state, float t)
    {
        if (!soft_check(state >= 0 && state < presentation_states_num && presentations[state],
                        "(UInt)state < presentation_states_num && presentations[state]"))
            return;
        // The state must change before the refresh, which works on the current look. The refresh
        // with a step of 0 gives the new look its position and scale at once, without advancing
        // it.
        presentation_state = state;
        presentations[state]->set_time(t);
        refresh_presentation(0.f);
    }

    // Starts a flight from its beginning and picks the look that goes with it, keeping the item's
    // group. Any selection is lost, because a selected item is simply an active one here.
    void set_movement_state(int state)
    {
        if (!soft_check(state >= 0 && state < movement_states_num && movements[state],
                        "(UInt)state < movement_states_num && movements[state]"))
            return;
        movement_state = state;
        movements[state]->set_time(0.f);
        // Rows follow the Group values and columns the MovementState values. An inactive item sent
        // back reads [0][1], inactive_disappearing; reordering either enum would break the table.
        static constexpr int by_group[3][2] = {{inactive_appearing, inactive_disappearing},
                                               {active_appearing, active_disappearing},
                                               {complete_appearing, complete_disappearing}};
        set_presentation_state(by_group[group()][state], 0.f);
    }

    bool shown() const
    {
        if (!soft_check(movement_state >= 0 && movement_state < movement_states_num && movement(),
                        "movement_state < movement_states_num && movements[movement_state]"))
            return false;
        // An item on its way back still counts as shown; it stops doing so only when that flight
        // has finished.
        return !(movement_state == disappearing && movement()->is_finished());
    }

    // Tests the look where the last refresh placed it. A look without an animation counts as fully
    // transparent.
    int alpha_at(const math::Point2F& point) const
    {
        if (!has_animation(presentation()))
            return 0;
        return gui::pixel_visibility(*presentation(), point);
    }

    // Advances the item by one step and makes at most one change of look. The movement goes first
    // because the refresh reads its new time to place the look, and the cursor is tested last,
    // against the look's new place.
    void update(const math::Point2F& cursor, float dt, bool hover_allowed)
    {
        if (soft_check(movement_state < movement_states_num && movement(),
                       "m.movement_state < movement_states_num && m.movements[m.movement_state]"))
            movement()->update(dt);
        if (!soft_check(presentation() != nullptr, "presentation_a3d"))
            return;
        refresh_presentation(dt);
        // Taken before the switch, since a change of look there would make the question refer to
        // the new animation.
        const bool finished = presentation()->is_finished();
        switch (presentation_state) {
        case active:
            if (hover_allowed && alpha_at(cursor) != 0)
                set_presentation_state(active_selection, 0.f);
            break;
        case active_selected:
            if (alpha_at(cursor) == 0)
                set_presentation_state(active_deselection, 0.f);
            break;
        // The selection animation is not cut short when the cursor leaves: it plays to its end,
        // becomes active_selected, and only a later update sees the cursor gone and starts the
        // deselection.
        case active_selection:
            if (finished)
                set_presentation_state(active_selected, 0.f);
            break;
        case active_appearing:
        case active_deselection:
            if (finished)
                set_presentation_state(active, 0.f);
            break;
        case inactive_appearing:
            if (finished)
                set_presentation_state(inactive, 0.f);
            break;
        case completion:
        case complete_appearing:
            if (finished)
                set_presentation_state(complete, 0.f);
            break;
        default:
            // Steady looks wait for a call; a disappearing one stays on its last frame.
            break;
        }
    }

    // Scale of the picture on screen: the look's "content" point times the item's own scale, so
    // 0.5 and 0.8 give 0.4. The look must have an animation, which draw checks before calling
    // this.
    float content_scale() const
    {
        math::Point2F p;
        float item_scale;
        position_and_scale(p, item_scale);
        float scale = 1.f;
        engine::a3d::Animation& animation = *presentation()->animation();
        if (animation.point_exists(content_point)) {
            bool uniform = false;
            scale = uniform_scale(animation.object_transformation(content_point, presentation()->time()), uniform);
            soft_check(uniform, "abs(abs(x) - abs(y)) < 1e-5 && abs(abs(y) - abs(z)) < 1e-5");
        }
        scale *= item_scale;
        return std::abs(scale - 1.f) < 0.001f ? 1.f : scale;
    }

    void draw(fw::Graphics& graphics) const
    {
        if (!soft_check(has_animation(presentation()),
                        "m.presentations[m.presentation_state] && m.presentations[m.presentation_state]->animation()"))
            return;
        // The picture is set just before rendering, so the look shows what the latest refresh
        // fetched.
        soft_check(presentation()->animation()->set_texture(content_texture, content), "texture_changed");
        presentation()->render(graphics);
        if (!debug_out().get() || group() == group_complete || !content_provider)
            return;
        const math::Point2F p = position();
        // The content as given, for comparing it with what the look made of it; the
        // desktop's overlays mark the item's centre over it.
        if (auto picture = content_provider()) {
            const float s = content_scale();
            const int w = int(float(picture->GetWidth()) * s), h = int(float(picture->GetHeight()) * s);
            graphics.DrawImage(picture, int(p.x) - w / 2, int(p.y) - h / 2, w, h);
        }
    }
};

// State behind the public class: the items in the order added, the placing mode with its numbers,
// and the optional effect shown while items are away.
struct ObjItemsDrawer::Impl {
    enum class Placement { none, by_angle, by_y };

    // Borrowed, not owned: add_item and set_movement_animation load through it, so the cache must
    // still exist when they are called.
    gui::ImagesCache* images = nullptr;
    math::Point2F origin{0.f, 0.f};
    std::vector<std::shared_ptr<ObjItemDrawer>> items;
    Placement placement = Placement::none;
    float first_angle = 0.f, angle_step = 0.f;
    float first_offset = 0.f, offset_step = 0.f, scale_x = 1.f, scale_y = 1.f;
    RenderPtr invisible_effect;

    ObjItemDrawer* item(int index) const
    {
        if (!soft_check(index >= 0 && std::size_t(index) < items.size(), "item_index < m.items.size()"))
            return nullptr;
        return items[std::size_t(index)].get();
    }

    // An empty set is not "all shown", and not "all done" below either. Callers that want to treat
    // no items as a special case have to test for it themselves.
    bool all_shown() const
    {
        if (items.empty())
            return false;
        for (const auto& i : items)
            if (!i->shown())
                return false;
        return true;
    }

    bool all_done() const
    {
        if (items.empty())
            return false;
        for (const auto& i : items)
            if (!i->done())
                return false;
        return true;
    }

    // The length, in the plane, of the end of the appearing flight of the folder's items.
    float flight_length(const std::string& dir) const
    {
        auto a3d = images->load_a3d(state_file(dir, movement_state_name(appearing)), lib::check_existance);
        if (!soft_check(a3d != nullptr, "a3d"))
            return 0.f;
        if (!soft_check(a3d->point_exists(position_point), "a3d->point_exists(\"position\")"))
            return 0.f;
        // Sampled at the animation's full play time, which is where the flight ends.
        const math::Matrix4 t = a3d->object_transformation(position_point, a3d->play_time());
        return std::sqrt(t.m[3][0] * t.m[3][0] + t.m[3][1] * t.m[3][1]);
    }

    // Builds the turn, and for an ellipse the stretch, for the item about to get this index.
    // Whenever the ellipse cannot be used the identity is returned, so the item flies along its
    // path as authored.
    math::Matrix4 placement_for(int index, const std::string& dir) const
    {
        math::Matrix4 m = math::Matrix4::identity();
        if (placement == Placement::by_angle) {
            // With a first angle of 0 and a step of 0.6, the third item has index 2 and is turned
            // by 1.2 radians.
            rotate_z(m, first_angle + angle_step * float(index));
        } else if (placement == Placement::by_y) {
            const float r = flight_length(dir);
            if (!soft_check(scale_x > 0.f && scale_y > 0.f, "scale_x > 0 && scale_y > 0"))
                return m;
            // A flight of no length has no ellipse to settle on (and would divide by 0).
            if (r <= 0.f)
                return m;
            // Here y points up from the centre, so an offset of 0 is the top of the ellipse. With
            // r = 100 and scale_y = 1, an offset of 20 gives 80, while 250 gives -150, which is
            // off the ellipse and rejected below.
            const float y = r * scale_y - (first_offset + offset_step * float(index));
            if (y < -r * scale_y || y > r * scale_y) {
                soft_check_failed("Не помещаются все items на эллипсе вокруг объекта с заданными параметрами");
                return m;
            }
            const float q = y / scale_y;
            // Undoing scale_y turns the ellipse into a circle of radius r, where Pythagoras gives
            // x; scale_x then widens it. For r = 100, q = 80 and scale_x = 2, x is 60 × 2 = 120.
            // The max keeps a rounding error at the very top or bottom from putting a negative
            // number under the root.
            const float x = std::sqrt(std::max(0.f, r * r - q * q)) * scale_x;
            // The angle is measured from straight up, hence x before y. It fits a flight that ends
            // at (0, -r): turned and then stretched by k it ends at (x, -y), for the numbers above
            // (120, -80) with k about 1.44.
            rotate_z(m, std::atan2(x, y));
            const float k = std::sqrt(x * x + y * y) / r;
            for (int row = 0; row < 4; ++row) {
                m.m[row][0] *= k;
                m.m[row][1] *= k;
            }
        }
        return m;
    }

    // The same measure as flight_length, taken from the first item's loaded flight instead of from
    // a folder. Items from other folders do not affect it; without a usable flight it is 0.
    float ellipse_radius() const
    {
        if (items.empty() || !has_animation(items.front()->movements[appearing]))
            return 0.f;
        auto& a3d = *items.front()->movements[appearing]->animation();
        if (!a3d.point_exists(position_point))
            return 0.f;
        const math::Matrix4 t = a3d.object_transformation(position_point, a3d.play_time());
        return std::sqrt(t.m[3][0] * t.m[3][0] + t.m[3][1] * t.m[3][1]);
    }
};

ObjItemsDrawer::ObjItemsDrawer(gui::ImagesCache& images) : m(std::make_unique<Impl>())
{
    m->images = &images;
}

ObjItemsDrawer::~ObjItemsDrawer() = default;

void ObjItemsDrawer::place_by_angle(float first_angle, float angle_step)
{
    m->placement = Impl::Placement::by_angle;
    m->first_angle = first_angle;
    m->angle_step = angle_step;
}

void ObjItemsDrawer::place_by_y(float first_offset, float offset_step, float scale_x, float scale_y)
{
    m->placement = Impl::Placement::by_y;
    m->first_offset = first_offset;
    m->offset_step = offset_step;
    m->scale_x = scale_x;
    m->scale_y = scale_y;
}

void ObjItemsDrawer::set_movement_animation(const std::string& path)
{
    if (path.empty()) {
        m->invisible_effect.reset();
        return;
    }
    // The new animation is loaded before the old one is touched, so a failed load changes nothing.
    if (auto a3d = m->images->load_a3d(path, lib::check_existance)) {
        m->invisible_effect = std::make_shared<engine::a3d::AnimationRender>();
        m->invisible_effect->set_animation(a3d);
    }
}

// The origin is copied into every item, but a look moves only at its next refresh. Call this
// before update in a frame, or the items are drawn at the old place.
void ObjItemsDrawer::set_position(const math::Point2F& origin)
{
    m->origin = origin;
    for (auto& item : m->items)
        item->origin = origin;
}

// Loads all the item's animations and starts it in step with the others. The steps below depend on
// their order, and the item has no picture until the first update after this call.
void ObjItemsDrawer::add_item(const ItemDrawParams& params, bool active_item)
{
    auto item = std::make_shared<ObjItemDrawer>();
    // The count before the push is this item's index, so both the turn and the place on the
    // ellipse follow the order of adding.
    item->placement = m->placement_for(items_num(), params.item_graphics_dir);
    // Decided while the new item is not yet in the list. The empty case needs its own test because
    // all_shown is false without items, and the first item would otherwise start away.
    const bool appear = m->items.empty() || m->all_shown();
    for (int s = 0; s < movement_states_num; ++s)
        item->movements[s] = load_render(*m->images, state_file(params.item_graphics_dir, movement_state_name(s)));
    for (int s = 0; s < presentation_states_num; ++s)
        item->presentations[s] = load_render(*m->images, state_file(params.item_graphics_dir, presentation_state_name(s)));
    // Sets the group first, since set_movement_state reads it to choose between the active and
    // inactive flight looks.
    item->set_presentation_state(active_item ? active : inactive, 0.f);
    item->set_movement_state(appear ? appearing : disappearing);
    // An endless step takes the flight back to its end at once, so the item starts away instead of
    // being seen leaving. Hovering is off, as the cursor given here is only a filler.
    if (!appear)
        item->update({0.f, 0.f}, infinity, false);
    item->content_provider = params.content;
    item->origin = m->origin;
    m->items.push_back(std::move(item));
}

void ObjItemsDrawer::update(const math::Point2F& cursor, float dt)
{
    // Settled before any item moves. When a selected item starts its deselection in this update,
    // the others can react to the cursor only from the next one.
    bool hover_allowed = true;
    for (const auto& item : m->items)
        if (item->selected())
            hover_allowed = false;
    for (auto& item : m->items)
        item->update(cursor, dt, hover_allowed);
    if (!m->invisible_effect)
        return;
    // Rewound while it is hidden, so it plays from the start the next time items go away. With no
    // items both tests are false and the effect runs.
    if (m->all_shown() || m->all_done()) {
        m->invisible_effect->set_time(0.f);
    } else {
        m->invisible_effect->set_position(m->origin);
        m->invisible_effect->update(dt);
    }
}

void ObjItemsDrawer::draw(fw::Graphics& graphics) const
{
    // The first selected item is held back and drawn after the rest, so that its neighbours do not
    // cover it.
    const ObjItemDrawer* selected = nullptr;
    for (const auto& item : m->items) {
        if (!selected && item->selected()) {
            selected = item.get();
            continue;
        }
        item->draw(graphics);
    }
    if (selected)
        selected->draw(graphics);
    // The same condition as in update: the effect is drawn exactly when update advances it instead
    // of rewinding it.
    if (m->invisible_effect && !m->all_shown() && !m->all_done())
        m->invisible_effect->render(graphics);
}

std::vector<math::Point2F> ObjItemsDrawer::placement_outline() const
{
    std::vector<math::Point2F> outline;
    if (m->items.empty())
        return outline;
    const float r = m->ellipse_radius();
    const bool by_y = m->placement == Impl::Placement::by_y;
    // Any mode but by_y gives a circle of radius r, as its placement never stretches the flight.
    const float sx = by_y ? m->scale_x : 1.f, sy = by_y ? m->scale_y : 1.f;
    constexpr int points = 64;
    outline.reserve(points);
    for (int i = 0; i < points; ++i) {
        // Dividing by 63 puts the last of the 64 points exactly at the bottom. With r = 100 and no
        // stretch, y runs from -100 to 100 in steps of about 3.17; here y points down, as on the
        // screen.
        const float y = -r * sy + 2.f * r * sy * float(i) / float(points - 1);
        const float q = sy > 0.f ? y / sy : 0.f;
        const float x = std::sqrt(std::max(0.f, r * r - q * q)) * sx;
        outline.push_back({m->origin.x + x, m->origin.y + y});
    }
    return outline;
}

int ObjItemsDrawer::items_num() const { return int(m->items.size()); }

bool ObjItemsDrawer::all_items_shown() const { return m->all_shown(); }

// Items already flying out or settled are left alone, so a repeated call does not restart them.
// One caught on its way back starts the whole flight out from time 0.
void ObjItemsDrawer::play_movements()
{
    for (auto& item : m->items)
        if (item->movement_state == disappearing)
            item->set_movement_state(appearing);
}

void ObjItemsDrawer::play_second_movement()
{
    for (auto& item : m->items)
        if (item->movement_state == appearing)
            item->set_movement_state(disappearing);
}

int ObjItemsDrawer::item_group(int index) const
{
    const ObjItemDrawer* item = m->item(index);
    return item ? item->group() : group_inactive;
}

// Worked out from the movement's present time and the origin, without the pixel rounding that a
// settled look gets.
math::Point2F ObjItemsDrawer::item_position(int index) const
{
    const ObjItemDrawer* item = m->item(index);
    return item ? item->position() : math::Point2F(0.f, 0.f);
}

std::array<float, 4> ObjItemsDrawer::item_rect(int index) const
{
    const ObjItemDrawer* item = m->item(index);
    if (!item || !has_animation(item->presentation()))
        return {0.f, 0.f, 0.f, 0.f};
    return item->presentation()->out_box();
}

bool ObjItemsDrawer::item_is_done(int index) const
{
    const ObjItemDrawer* item = m->item(index);
    return item && item->done();
}

int ObjItemsDrawer::item_presentation_state(int index) const
{
    const ObjItemDrawer* item = m->item(index);
    return item ? item->presentation_state : inactive;
}

void ObjItemsDrawer::item_enter_state(int index)
{
    ObjItemDrawer* item = m->item(index);
    if (!item || item->group() != group_inactive)
        return;
    // Indexed by the Phase values, in the order appearing, steady, disappearing.
    static constexpr int by_phase[3] = {active_appearing, active, active_disappearing};
    // Both arguments are read from the old look before the switch. An inactive item at time 0.3 of
    // its flight out becomes active_appearing at 0.3, so the flight does not jump.
    item->set_presentation_state(by_phase[item->phase()], item->movement_time());
}

// An active item is accepted, and so is an inactive one that was never entered; a complete one is
// left alone, so a second call does not replay the completion.
void ObjItemsDrawer::item_leave_state(int index)
{
    ObjItemDrawer* item = m->item(index);
    if (!item || item->group() == group_complete)
        return;
    // Only a settled item plays "completion". One in flight takes the complete look of that
    // flight.
    static constexpr int by_phase[3] = {complete_appearing, completion, complete_disappearing};
    item->set_presentation_state(by_phase[item->phase()], item->movement_time());
}

int ObjItemsDrawer::max_alpha_at(const math::Point2F& point) const
{
    int alpha = 0;
    for (const auto& item : m->items)
        alpha = std::max(alpha, item->alpha_at(point));
    return alpha;
}

int ObjItemsDrawer::item_at(const math::Point2F& point) const
{
    if (m->items.empty())
        return -1;
    // This limit can be higher than the one for hovering, where any visibility above 0 is enough,
    // so a faint edge may select an item without being a hit here.
    const int threshold = hit_alpha();
    for (std::size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i]->alpha_at(point) >= threshold)
            return int(i);
    return -1;
}

} // namespace korvo::game::scene
