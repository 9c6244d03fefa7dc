/*
 * Runs the flame of an object that gives light. ObjFireDrawer loads one animation, as a sprite or
 * an a3d model, pins it to the object's fire point and counts the cycles it has played.
 * ObjLightSourceDrawer sits on top: it picks which of the light source's animations is current,
 * moves to the next once the cycle count reaches a drawn number, and derives the light's intensity
 * from the time within the cycle. Updating must come before drawing, since loading and placing
 * happen there.
 */
#include "game/scene/fire/obj_fire.h"

#include "game/scene/obj_interface.h"
#include "game/scene/obj_shape.h"
#include "game/gui/images_cache.h"
#include "game/gui/drawing_utils.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_renderer.h"
#include <sstream>
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/level/position.h"
#include "data_access/config.h"
#include "engine/a3d/animation_render.h"
#include "engine/gui/animation_spot.h"
#include "framework/graphics.h"
#include "k/log.h"
#include "k/random.h"

#include <cmath>

namespace korvo::game::scene {

namespace {

engine::ConfigValueReadOnly<bool> cfg_disable_fire_draw("debug/@obj_fire_drawer_disable_fire_draw", false);

// Null stands for no data as well as for an index out of range, including the -1 that means no
// state is chosen.
const logic::LightSourceAnimation* animation_of(const logic::LightSourcePresentationData* data, int index)
{
    if (!data || index < 0 || std::size_t(index) >= data->light_source_animations.size())
        return nullptr;
    return &data->light_source_animations[std::size_t(index)];
}

const std::string& objects_folder()
{
    static engine::ConfigValueReadOnly<std::string> folder("data/@objects_images_folder", "data\\Gui\\Objects");
    return folder.get();
}

} // namespace

// Linear between neighbouring keys, and flat outside them. With 0.2 at time 0 and 1.0 at time 2,
// time 0.5 gives 0.2 + 0.8 * 0.5 / 2 = 0.4; a time of 2 or later gives 1.0. Map keys are distinct,
// so the divisor is never zero. An empty curve gives 0.
float interpolate_curve(const std::map<float, float>& curve, float time)
{
    if (curve.empty())
        return 0;
    auto next = curve.upper_bound(time);
    if (next == curve.end())
        return curve.rbegin()->second;
    if (next == curve.begin())
        return next->second;
    auto prev = std::prev(next);
    return prev->second + (next->second - prev->second) * (time - prev->first) / (next->first - prev->first);
}

// Both ends are included: for 2 and 4 the remainder is taken by 3, giving 2, 3 or 4. A reversed
// range is reported and yields min.
int rand_between(int min, int max)
{
    if (max < min) {
        soft_check_failed("min <= max");
        return min;
    }
    return min + korvo::rand() % (max - min + 1);
}

ObjFireDrawer::ObjFireDrawer(GameInterface* desktop) : m_desktop(desktop) {}
ObjFireDrawer::~ObjFireDrawer() = default;

// The state and file name go together with the drawers, so the next update loads afresh. The cycle
// count is deliberately left alone: ObjLightSourceDrawer compares it with a switch cycle counted
// on the same running total.
void ObjFireDrawer::drop()
{
    m_spot.reset();
    m_render.reset();
    m_loaded_state = -1;
    m_loaded_file.clear();
}

float ObjFireDrawer::animation_cycle_time() const
{
    if (m_spot)
        return float(m_spot->play_time_ms()) / 1000.0f;
    if (m_render) {
        if (!m_render->animation()) {
            soft_check_failed("m_animation_a3d_drawer->animation()");
            return 0;
        }
        return m_render->play_time();
    }
    return 0;
}

// The a3d time can run past one period, so it is folded back: 2.5 with a period of 1 gives 0.5. A
// period of 0 yields 0 and never reaches fmod.
float ObjFireDrawer::time_in_cycle() const
{
    if (m_spot)
        return float(m_spot->time_ms()) / 1000.0f;
    if (m_render) {
        const float p = m_render->animation() ? m_render->play_time() : 0.0f;
        return p > 0 ? std::fmod(m_render->time(), p) : 0.0f;
    }
    return 0;
}

void ObjFireDrawer::set_time(float t)
{
    if (m_spot)
        m_spot->set_time(t);
    else if (m_render)
        m_render->set_time(t);
}

// The zero step loads and places the new flame at once, so it can be drawn before the next regular
// update.
void ObjFireDrawer::restart(const ObjInterface& obj, int state_index)
{
    drop();
    update(obj, state_index, 0);
}

// Works in a fixed order: check the object, load if the animation changed, place the flame, then
// advance time and count a finished cycle. The time before the step is noted during placing,
// because the count compares it with the time after.
void ObjFireDrawer::update(const ObjInterface& obj, int state_index, float dt)
{
    const auto presentation = obj.presentation_data();
    const auto data = obj.light_source_data();
    if (obj.obj_data() && !(presentation && obj.obj_shape())) {
        soft_check_failed("!obj.obj_data() || (presentation_data && obj_shape)");
        return;
    }
    const logic::LightSourceAnimation* animation = animation_of(data.get(), state_index);
    if (!obj.light_source_on() || !animation) {
        if (obj.light_source_on() && !animation)
            soft_check_failed("light_source_animation");
        drop();
        return;
    }
    // Loading happens only when the state or its file name differs from what is held; otherwise
    // the running flame keeps its time.
    if (!loaded() || m_loaded_state != state_index || m_loaded_file != animation->file_name) {
        drop();
        const std::string path = objects_folder() + "/" + animation->file_name;
        // Through the desktop's one cache: a flame shown on many objects is read once.
        gui::ImagesCache own;
        gui::ImagesCache* cache = m_desktop ? m_desktop->images_cache() : nullptr;
        gui::ImagesCache& images = cache ? *cache : own;
        // An a3d flame wins when the name gives both.
        if (auto a3d = images.load_a3d(path, lib::no_check)) {
            m_render = std::make_shared<engine::a3d::AnimationRender>();
            m_render->set_animation(std::move(a3d));
        } else if (auto image = images.load_image(path, lib::no_check)) {
            // The rows of the picture are its frames, one row a frame.
            gui::set_image_rows(image, animation->num_rows);
            m_spot = std::make_shared<engine::AnimationSpot>();
            m_spot->set_animation(image);
            m_spot->set_play_time(animation->play_time);
            m_spot->set_loop(true);
            m_spot->set_additive(animation->additive);
            m_spot->play();
        } else {
            // Nothing is loaded and the remembered state was cleared by drop(), so the next update
            // tries again.
            soft_check_failed("Не загрузилась ни картинка ни a3d по пути: ", animation->file_name);
            return;
        }
        m_loaded_state = state_index;
        m_loaded_file = animation->file_name;
    }
    const auto* shape = dynamic_cast<const ObjShape*>(obj.obj_shape().get());
    const auto& box = obj.position().image_box;
    // The fire point is given in the object's picture; its shape turns it into a scene position.
    // Without a shape the point is taken as it stands.
    const float s = box.scale();
    const math::Point2F fire_point = presentation && presentation->light_source ? presentation->light_source->fire_point
                                                                                 : math::Point2F{0, 0};
    const math::Point2F at = shape ? shape->texel_pos(fire_point) : fire_point;
    if (box.mirror_y)
        soft_check_failed("!light_source_drawing_params.reflection_ver");
    float t0 = 0;
    std::uint32_t cycle0 = 0;
    float period = 0;
    if (m_spot) {
        const auto& r = m_spot->frame_rect();
        const float w = float(r.width), h = float(r.height);
        // The junction point is the spot in the frame that must land on the fire point. Mirroring
        // measures it from the other side: 30 in a frame 100 wide becomes 70.
        const float jx = box.mirror_x ? w - animation->junction_point.x : animation->junction_point.x;
        const float jy = animation->junction_point.y;
        m_spot->mirror(box.mirror_x);
        m_spot->set_scale(s);
        // The last term makes up for scaling about the frame's centre. With the fire point at x
        // 200, scale 0.5, width 100 and junction 30, the position is 200 - 15 - 25 = 160; the
        // shrunken frame starts at 185 and its junction lies at 200 again.
        m_spot->set_position_f({at.x - jx * s - w * (1 - s) / 2, at.y - jy * s - h * (1 - s) / 2});
        t0 = time_in_cycle();
    } else {
        t0 = m_render->time();
        period = m_render->animation() ? m_render->play_time() : 0.0f;
        cycle0 = period > 0 ? std::uint32_t(t0 / period) : 0;
        // The model's junction is measured from its own origin, not from a frame edge, so
        // mirroring only changes the sign.
        const float jx = box.mirror_x ? -animation->junction_point.x : animation->junction_point.x;
        m_render->set_mirrored(box.mirror_x);
        m_render->set_scale(s);
        m_render->set_position(math::Point2F{at.x - jx * s, at.y - animation->junction_point.y * s});
    }
    // Equal cycle times tie the flame to the object's own clock, so the two cannot drift apart;
    // otherwise it runs freely by dt. The comparison is exact: 1.0 against 1.005 is reported as a
    // near miss and still runs freely, 1.0 against 2.0 does so silently.
    const float own = animation_cycle_time(), theirs = obj.animation_cycle_time();
    if (own != theirs && std::fabs(own - theirs) <= 0.01f)
        soft_check_failed("animation_cycle_time() == obj.animation_cycle_time() || "
                          "abs(animation_cycle_time() - obj.animation_cycle_time()) > 0.01f");
    if (own == theirs) {
        set_time(obj.animation_time());
    } else if (m_spot) {
        m_spot->on_update(dt);
    } else {
        m_render->update(dt);
    }
    if (m_spot) {
        // A sprite's time falling back, say from 0.95 to 0.05, means it wrapped. One update adds
        // at most one cycle, however long dt is.
        if (time_in_cycle() < t0)
            ++m_cycles;
    } else {
        const float t = m_render->time();
        const std::uint32_t cycle = period > 0 ? std::uint32_t(t / period) : 0;
        // The a3d time may keep growing, so the whole number of periods is compared too: from 1.9
        // to 2.1 with a period of 1 it goes from 1 to 2. Time going backwards counts as a new
        // cycle as well.
        if (!(t >= t0 && cycle == cycle0))
            ++m_cycles;
    }
}

math::RectF ObjFireDrawer::box() const
{
    if (m_spot)
        return m_spot->bounds();
    if (m_render) {
        const std::array<float, 4> b = m_render->out_box();
        return {b[0], b[1], b[2], b[3]};
    }
    return {};
}

void ObjFireDrawer::draw(fw::Graphics& g)
{
    // The switch hides the flame only; updates, cycles and light intensity go on.
    if (cfg_disable_fire_draw.get())
        return;
    if (m_spot)
        m_spot->on_draw(g);
    else if (m_render)
        m_render->render(g);
}

ObjLightSourceDrawer::ObjLightSourceDrawer(GameInterface* desktop) : m_desktop(desktop), m_fire(desktop) {}
ObjLightSourceDrawer::~ObjLightSourceDrawer() = default;

// Draws how many cycles the current state lasts: at cycle 7 with a range of 2 to 4 the switch
// falls on 9, 10 or 11. The ranges count only if there is one for each animation. Otherwise 0 is
// returned, a cycle already reached; with a single animation this has no effect, because the next
// index is the same one.
std::uint32_t ObjLightSourceDrawer::next_switch_cycle(const logic::LightSourcePresentationData& data) const
{
    const auto& changing = data.animations_changing;
    if (m_state_index >= 0 && std::size_t(m_state_index) < changing.size()
        && changing.size() == data.light_source_animations.size()) {
        const auto [min, max] = changing[std::size_t(m_state_index)];
        return m_fire.cycles() + std::uint32_t(rand_between(min, max));
    }
    return 0;
}

void ObjLightSourceDrawer::set_state(const ObjInterface& obj, const logic::LightSourcePresentationData& data, int index)
{
    // Staying in the same state must not restart the flame or rebuild its curve.
    if (index == m_state_index)
        return;
    m_state_index = index;
    m_intensity_curve.clear();
    if (const auto* animation = animation_of(&data, index))
        for (const auto& [time, value] : animation->lighting_animation)
            m_intensity_curve[time] = value;
    m_fire.restart(obj, index);
}

void ObjLightSourceDrawer::advance_state(const ObjInterface& obj, const logic::LightSourcePresentationData* data)
{
    if (!obj.light_source_on() || !data) {
        // Forgetting the state makes a light that is switched on again begin with its first
        // animation.
        m_state_index = -1;
        return;
    }
    const std::size_t n = data->light_source_animations.size();
    // As an unsigned number -1 becomes huge, so one comparison catches both an unset state and an
    // index beyond the list.
    if (std::size_t(unsigned(m_state_index)) >= n) {
        set_state(obj, *data, 0);
        m_switch_at_cycle = next_switch_cycle(*data);
        return;
    }
    if (m_fire.cycles() < m_switch_at_cycle)
        return;
    // Wraps round: with three animations, 2 is followed by 0.
    const int next = n >= 1 ? int((std::size_t(m_state_index) + 1) % n) : m_state_index + 1;
    set_state(obj, *data, next);
    m_switch_at_cycle = next_switch_cycle(*data);
}

void ObjLightSourceDrawer::update(const ObjInterface& obj, float dt)
{
    const auto data = obj.light_source_data();
    if (!data)
        return;
    // Picks a valid state first, so that the flame is updated with an index it can load. The
    // second call, after the flame has moved, sees the cycle just finished, and the intensity
    // comes last so that it is read from the curve of the state now showing.
    if (std::size_t(unsigned(m_state_index)) >= data->light_source_animations.size())
        advance_state(obj, data.get());
    m_fire.update(obj, m_state_index, dt);
    advance_state(obj, data.get());
    if (!obj.light_source_on())
        m_intensity = 0;
    else if (m_intensity_curve.empty())
        m_intensity = 1;
    else
        m_intensity = interpolate_curve(m_intensity_curve, m_fire.time_in_cycle());
}

void ObjLightSourceDrawer::draw_if(fw::Graphics& g, const ObjInterface& obj, int draw_order)
{
    if (!obj.light_source_on())
        return;
    const auto presentation = obj.presentation_data();
    // Called once before and once after the object is drawn; the order stored in the presentation
    // lets the flame through in the matching call only, so it is not drawn twice.
    if (presentation && presentation->light_source && presentation->light_source->draw_order == draw_order)
        m_fire.draw(g);
}

void ObjLightSourceDrawer::draw_below(fw::Graphics& g, const ObjInterface& obj)
{
    draw_if(g, obj, logic::presentation_data::draw_below_obj);
}

void ObjLightSourceDrawer::draw_above(fw::Graphics& g, const ObjInterface& obj)
{
    draw_if(g, obj, logic::presentation_data::draw_above_obj);
}

} // namespace korvo::game::scene
