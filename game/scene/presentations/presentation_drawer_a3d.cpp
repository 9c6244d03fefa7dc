/*
 * Plays an a3d animation as an object's look. on_update loads it if the precomputed data has not
 * supplied it, sets mirror, scale, colour and speed and advances it; draw then renders what the
 * last update left. Played time is counted beside the animation's own clock and compared with a
 * minimum taken from the game, and the drawer answers the scene's idle query with a refusal while
 * that minimum holds the level. Rectangle and hit queries move the one shared renderer for a
 * moment and put it back.
 */
#include "game/scene/presentations/presentation_drawer_a3d.h"
#include <sstream>
#include "game/gui/drawing_utils.h"

#include "game/scene/game_interface.h"
#include "game/scene/obj_drawer.h"
#include "game/gui/pixel_visibility.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/objects/game_action.h"
#include "data_access/config.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/loading.h"
#include "k/log.h"

#include <algorithm>
#include <cstdint>

namespace korvo::game::scene {

namespace {

// The config value is built on the first call and lives until the program ends, which the returned
// reference relies on.
const std::string& objects_folder()
{
    static engine::ConfigValueReadOnly<std::string> folder("data/@objects_images_folder", "data\\Gui\\Objects");
    return folder.get();
}

} // namespace

PresentationDrawerA3D::PresentationDrawerA3D() = default;
PresentationDrawerA3D::~PresentationDrawerA3D() = default;

// Both loading places take their path from here, so they ask the caches for the same file. Without
// presentation data the name is empty and the path ends in "/.a3d".
std::string PresentationDrawerA3D::a3d_path() const
{
    return objects_folder() + "/" + (presentation_data ? presentation_data->file_name : std::string()) + ".a3d";
}

// Called at every update but subscribes once: until the game has a packet sender it returns and
// tries again next time. The handler captures this, so the subscription must not outlive the
// drawer that owns the client.
void PresentationDrawerA3D::bind(GameInterface& game)
{
    if (m_bound || !game.packet_sender())
        return;
    m_bound = true;
    m_packet_client.set_sender(game.packet_sender());
    m_packet_client.subscribe(logic::game_action_scene_idle_query, [this](const logic::GameAction& action) {
        auto* idle = action.data<logic::GameActionData_Bool>();
        if (!idle || !m_animation_3d) {
            soft_check_failed("data && animation_3d");
            return;
        }
        // Only a refusal is ever written. When this animation does not hold the level the value
        // stays as it came, so a refusal already given by another listener is not undone.
        if (holds_level_end())
            idle->value = false;
    });
}

// With a minimum of 10 seconds, a looping 3-second animation holds the level until 10 seconds have
// been played, while one that plays once releases it at its end, after 3. Before the first update
// the minimum is 0 and nothing is held.
bool PresentationDrawerA3D::holds_level_end() const
{
    // The time played, not the animation's own time: a looping animation shorter than
    // the minimum wraps before it ever reaches it and would hold the level for ever.
    // A looping animation never ends by itself: only the time played releases it.
    const bool ended = finished() && !(m_animation_3d && m_animation_3d->is_cyclic());
    return m_animation_3d && !ended && m_played < m_min_play_time;
}

void PresentationDrawerA3D::set_precompute_data(const presentation_drawer::PrecomputeData& data_basic)
{
    PresentationDrawer::set_precompute_data(data_basic);
    // Data of another kind is logged and ignored; the animation is then left for on_update to
    // load.
    const auto* data = dynamic_cast<const presentation_drawer::A3dPrecomputeData*>(&data_basic);
    if (!data) {
        soft_check_failed("dynamic_cast<const A3dPrecomputeData*>(&data_basic)");
        return;
    }
    if (m_animation_3d)
        soft_check_failed("!animation_3d");
    const std::string path = a3d_path();
    // The data arrives const while loading needs a non-const cache, hence the cast: the animation
    // is to come from the cache prepared with the data.
    auto animation = const_cast<gui::ImagesCache&>(data->images_cache).load_a3d(path, lib::no_check);
    if (!animation) {
        // The renderer stays null after a failure, so on_update makes its own attempt.
        soft_check_failed("Could not load a3d, file_path = ", path);
        return;
    }
    m_animation_3d = std::make_shared<engine::a3d::AnimationRender>();
    m_animation_3d->set_animation(std::move(animation));
}

// Both clocks restart together. If m_played were kept, a look activated a second time would count
// the seconds of its first showing and release the level too early.
void PresentationDrawerA3D::on_activated()
{
    m_played = 0;
    if (m_animation_3d)
        m_animation_3d->set_time(0);
}

void PresentationDrawerA3D::on_update(GameInterface& game, float dt, gui::ImagesCache* cache)
{
    bind(game);
    // Read at every update, so the idle answer follows the game's current value.
    m_min_play_time = game.level_marking_value();
    if (!m_animation_3d) {
        const std::string path = a3d_path();
        std::shared_ptr<engine::a3d::Animation> animation;
        // The level loaded the look's animation behind its loading screen.
        if (const presentation_drawer::PrecomputeTable* looks = game.prepared_looks())
            if (const auto record = looks->find_any(presentation_id))
                if (dynamic_cast<const presentation_drawer::A3dPrecomputeData*>(record.get()))
                    animation = record->images_cache.load_a3d(path, lib::no_check);
        // Next in order comes the caller's cache, and last a temporary one, whose animation
        // outlives it through the shared pointer.
        if (!animation)
            animation = cache ? cache->load_a3d(path, lib::no_check) : gui::ImagesCache().load_a3d(path, lib::no_check);
        if (!animation)
            soft_check_failed("Could not load a3d, file_path = ", path);
        m_animation_3d = std::make_shared<engine::a3d::AnimationRender>();
        m_animation_3d->set_animation(std::move(animation));
    }
    // Mirror and scale are renderer settings, not baked into the animation, so a changed box takes
    // effect at the next update without a reload.
    m_animation_3d->set_mirrored(params_curr().mirror_x);
    m_animation_3d->set_scale(params_curr().scale());
    // Worked out here and kept, because draw is not given the game that the colour depends on.
    m_color = color_by_dependence(game);
    float speed = 1;
    if (presentation_data && presentation_data->playing_speed_dependence) {
        const auto& dep = *presentation_data->playing_speed_dependence;
        if (dep.type == logic::presentation_data::PlayingSpeedDependence::by_cursor_speed)
            speed = dep.playing_speed(game.cursor_speed());
        else
            soft_check_failed("PlayingSpeedDependence::types_num");
    }
    // The animation and m_played advance by the same scaled step: at speed 2 and dt 0.1 both gain
    // 0.2. A slow cursor therefore also delays the release of the level, and at speed 0 neither
    // clock moves.
    m_animation_3d->update(speed * dt);
    m_played += speed * dt;
}

// An object of 100 by 50 and a torch of 60 by 80 can share at most 60 * 50 = 3000. If they share
// 30 by 50, that is half, and 0.5 * 255 truncates to 127: grey 127 for an additive look, otherwise
// white with alpha 127.
fw::Color torch_overlap_color(const math::RectF& obj, const math::RectF& torch, bool additive)
{
    const float most = std::min(obj.width(), torch.width()) * std::min(obj.height(), torch.height());
    // The negated comparison turns away NaN as well as zero and negative areas before the division
    // below.
    if (!(most > 0))
        return fw::Color(0, 0, 0, 0);
    // Spans of rectangles that lie apart come out negative and are raised to 0; otherwise gaps of
    // -10 and -20 would multiply into an overlap of 200.
    const float w = std::max(0.f, std::min(obj.right, torch.right) - std::max(obj.left, torch.left));
    const float h = std::max(0.f, std::min(obj.bottom, torch.bottom) - std::max(obj.top, torch.top));
    const int k = std::clamp(static_cast<int>(w * h / most * 255.f), 0, 255);
    const auto c = static_cast<std::uint8_t>(k);
    return additive ? fw::Color(c, c, c, 255) : fw::Color(255, 255, 255, c);
}

// White leaves the animation as it is, clear has zero alpha. No dependence, or one of an unknown
// type, gives white; a missing object or torch image gives clear.
fw::Color PresentationDrawerA3D::color_by_dependence(GameInterface& game) const
{
    const fw::Color white(255, 255, 255, 255);
    if (!presentation_data || !presentation_data->color_dependence)
        return white;
    const auto& dependence = *presentation_data->color_dependence;
    if (dependence.type != logic::presentation_data::ColorDependence::by_intersection_area_torch_and_obj) {
        soft_check_failed("ColorDependence::types_num");
        return white;
    }
    const fw::Color clear(0, 0, 0, 0);
    const ObjDrawer* drawer = game.obj_drawer(dependence.obj_data_id);
    if (!drawer) {
        // A level may name an object it does not always have: reported only when it
        // keeps happening.
        static int misses = 0;
        // The count is shared by all drawers of this class and never goes back to 0. Misses in the
        // editor are not counted, as the mode is tested first; the report starts with the 100th.
        if (!game.editor_mode() && ++misses >= 100)
            soft_check_failed("++n < 100");
        return clear;
    }
    const GameInterface::LightSourceImage torch = game.light_source_image();
    if (!soft_check(bool(torch.image), "torch.image"))
        return clear;
    const math::RectF torch_rect{torch.position.x, torch.position.y, torch.position.x + float(torch.size.x),
                                 torch.position.y + float(torch.size.y)};
    return torch_overlap_color(drawer->bounding_rect(), torch_rect, presentation_data->additive);
}

void PresentationDrawerA3D::draw(fw::Graphics& g, const math::Point2F& position)
{
    if (!m_animation_3d) {
        soft_check_failed("animation_3d");
        return;
    }
    m_animation_3d->set_position(position);
    m_animation_3d->set_color(m_color);
    m_animation_3d->render(g);
}

// Draws nothing. The flag is static, so the message is logged once per run, not once per drawer or
// frame.
void PresentationDrawerA3D::draw_contour(fw::Graphics&, const math::Point2F&)
{
    static bool logged = false;
    if (!logged) {
        logged = true;
        soft_check_failed("PresentationDrawerA3D::draw_contour() not implemented");
    }
}

math::RectF PresentationDrawerA3D::rect(const math::Point2F& position)
{
    if (!m_animation_3d)
        return {0, 0, 0, 0};
    // The box depends on where the renderer stands, so it is moved for the question and put back.
    const math::Point2F saved = m_animation_3d->position();
    m_animation_3d->set_position(position);
    const auto box = m_animation_3d->out_box();
    m_animation_3d->set_position(saved);
    return {box[0], box[1], box[2], box[3]};
}

int PresentationDrawerA3D::pixel_alpha(const math::Point2F& relative)
{
    if (!m_animation_3d) {
        soft_check_failed("animation_3d");
        return 0;
    }
    const math::Point2F saved = m_animation_3d->position();
    // The point is relative to the object's position, so the animation is tested standing at the
    // origin.
    m_animation_3d->set_position(math::Point2F{0, 0});
    const int a = gui::pixel_visibility(*m_animation_3d, relative);
    m_animation_3d->set_position(saved);
    return a;
}

math::Point2F PresentationDrawerA3D::texel_pos_out(const math::Point2F& texel)
{
    return {params_curr().mirror_x ? -texel.x : texel.x, params_curr().mirror_y ? -texel.y : texel.y};
}

// A renderer can exist without an animation, so both are checked before the length is asked for.
float PresentationDrawerA3D::play_time() const
{
    if (!(m_animation_3d && m_animation_3d->animation())) {
        soft_check_failed("animation_3d && animation_3d->animation()");
        return 0;
    }
    return m_animation_3d->play_time();
}

float PresentationDrawerA3D::current_time() const
{
    if (!m_animation_3d) {
        soft_check_failed("animation_3d");
        return 0;
    }
    return m_animation_3d->time();
}

// A missing animation counts as finished, so nothing waits for a look that did not load.
bool PresentationDrawerA3D::finished() const { return !m_animation_3d || m_animation_3d->is_finished(); }

// The factory makes a new drawer at each call, so presentations do not share a renderer or a
// played time.
void register_a3d_presentation_drawer()
{
    register_presentation_drawer(logic::presentation_data::out_animation_3d, -1,
                                 [](const logic::PresentationData&) { return std::make_shared<PresentationDrawerA3D>(); });
}

} // namespace korvo::game::scene
