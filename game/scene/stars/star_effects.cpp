#include "game/scene/stars/star_effects.h"

#include <cmath>
#include <exception>
#include <ostream>

#include "data_access/config.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "game/gui/images_cache.h"
#include "game/gui/level_points.h"
#include "game/lib/value_parse.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "game/scene/stars/contour_paths.h"
#include "game/scene/stars/spot_renderer.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/random.h"

namespace korvo::game::scene {
namespace {

constexpr float two_pi = 6.2831855f;
constexpr float pi = 3.1415927f;

engine::ConfigValueReadOnly<float> cfg_stars_interval("effect_open_obj/@stars_interval", 1.0f);
engine::ConfigValueReadOnly<unsigned> cfg_stars_num_max("effect_open_obj/@stars_num_max", 200u);
engine::ConfigValueReadOnly<float> cfg_star_life_time("effect_open_obj/@star_life_time", 1.0f);
engine::ConfigValueReadOnly<float> cfg_star_life_time_dispersion("effect_open_obj/@star_life_time_dispersion", 0.1f);
engine::ConfigValueReadOnly<float> cfg_star_scale_dispersion("effect_open_obj/@star_scale_dispersion", 0.1f);
engine::ConfigValueReadOnly<float> cfg_star_speed("effect_open_obj/@star_speed", 50.0f);
engine::ConfigValueReadOnly<float> cfg_speed_dispersion("effect_open_obj/@speed_dispersion", 0.4f);
engine::ConfigValueReadOnly<float> cfg_friction("effect_open_obj/@friction", 0.0f);
engine::ConfigValueReadOnly<float> cfg_gravitation("effect_open_obj/@gravitation", 0.0f);
engine::ConfigValueReadOnly<float> cfg_contour_time_creation("effect_open_obj/@stars_contour_time_creation", 0.0f);
engine::ConfigValueReadOnly<float> cfg_inside_rate("effect_open_obj/@stars_inside_rate", 0.01f);
engine::ConfigValueReadOnly<float> cfg_inside_time_creation("effect_open_obj/@stars_inside_time_creation", 0.0f);
engine::ConfigValueReadOnly<float> cfg_inside_life_time("effect_open_obj/@star_inside_life_time", 1.0f);
engine::ConfigValueReadOnly<float> cfg_inside_life_time_dispersion("effect_open_obj/@star_inside_life_time_dispersion",
                                                                   0.1f);
engine::ConfigValueReadOnly<float> cfg_inside_scale_dispersion("effect_open_obj/@star_inside_scale_dispersion", 0.1f);

korvo::LogChannel log_stars("Game.StarEffects", korvo::log_kind_error);

// A fresh uniform number in [0, 1] from the C-style generator.
float r01() { return static_cast<float>(korvo::rand()) / static_cast<float>(Random::max); }
// base x ((1 - a) + r x 2a): a value spread by a fraction a around base.
float dispersed(float base, float a) { return base * ((1.f - a) + r01() * 2.f * a); }

std::shared_ptr<fw::Image> skin_image(const char* id)
{
    const engine::Skin* skin = engine::skin();
    return skin ? skin->image_no_throw(id) : nullptr;
}

} // namespace

std::shared_ptr<SpotRenderer> make_star(const std::shared_ptr<fw::Image>& picture,
                                        const std::shared_ptr<engine::AnimationData>& frames,
                                        const SpotRenderer::Motion& motion, float life, float scale)
{
    auto star = std::make_shared<SpotRenderer>(picture, frames, motion, 0.f, life, life, true, 0, 0, false);
    star->set_scale(scale);
    return star;
}

// ---- the star list ----

void EffectRendererBasic::init_stars(const StarEntries& entries)
{
    m_entries = entries;
    m_clock = 0.f;
    m_batch.clear();
}

void EffectRendererBasic::update_stars(float dt)
{
    m_clock += dt;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->start_time > m_clock) {
            ++it;
            continue;
        }
        it->star->update(dt);
        it = it->star->expired() ? m_entries.erase(it) : std::next(it);
    }
}

void EffectRendererBasic::draw_stars(fw::Graphics& g)
{
    m_batch.clear();
    m_batch.reserve(m_entries.size());
    for (const StarEntry& entry : m_entries) {
        if (entry.start_time > m_clock)
            continue;
        SpriteBatch::Item item;
        sprite_from_spot(item, entry.star->spot());
        m_batch.add(item);
    }
    m_batch.draw(g);
}

EffectRendererSimple::EffectRendererSimple(GameInterface& desktop, const StarEntries& entries, std::int32_t plane,
                                           std::int32_t level)
    : EffectRendererBasic(desktop, plane, level)
{
    init_stars(entries);
}

// ---- the stars of an opened object ----

OpenObjRenderer::OpenObjRenderer(GameInterface& desktop, const StarEntries& entries, const math::Point2F& origin,
                                 const logic::Position& position, std::function<void()> finish_callback,
                                 std::int32_t level)
    : EffectRendererSimple(desktop, entries, position.plane, level), m_position(position),
      m_origin_offset(origin - gui::to_level_point_of(desktop.game(), position)), m_origin(origin),
      m_finish_callback(std::move(finish_callback))
{
}

OpenObjRenderer::~OpenObjRenderer()
{
    if (m_finish_callback)
        m_finish_callback();
}

void OpenObjRenderer::update(float dt)
{
    update_stars(dt);
    const math::Point2F origin = gui::to_level_point_of(desktop().game(), m_position) + m_origin_offset;
    const math::Vector2F delta = origin - m_origin;
    m_origin = origin;
    if (delta.x == 0.f && delta.y == 0.f)
        return;
    for (StarEntry& entry : m_entries)
        entry.star->move_by(delta);
}

std::shared_ptr<OpenObjRenderer> create_obj_star_effects(GameInterface& desktop, const fw::MemoryImage& image,
                                                         const math::Point2F& origin, const logic::Position& position,
                                                         std::function<void()> finish_callback)
{
    const ContourPaths paths = build_contour_paths(image, position.image_box.alpha_factor);
    const std::shared_ptr<fw::Image> moving = skin_image("effect_open_obj__star_moving");
    const std::shared_ptr<fw::Image> inside = skin_image("effect_open_obj__star_inside");
    StarEntries entries;

    const float time_creation = cfg_contour_time_creation.get();
    const float speed = cfg_star_speed.get(), speed_spread = cfg_speed_dispersion.get();
    const float low = speed * (1.f - speed_spread), high = speed * (1.f + speed_spread);
    place_along_contours(paths, static_cast<int>(cfg_stars_num_max.get()), cfg_stars_interval.get(),
                         [&](std::size_t i, float d) {
                             // Stars at both ends of an outline start first, those in its middle last.
                             const float half = paths.length(i) / 2.f;
                             const float nearer_end = d < half ? d : 2.f * half - d;
                             const float created = nearer_end / half * time_creation;
                             SpotRenderer::Motion motion;
                             motion.position = paths.point_at(i, d) + origin;
                             motion.rotation = r01() * two_pi;
                             // Upwards or sideways, never down.
                             const float theta = r01() * -pi;
                             const math::Vector2F direction{std::cos(theta), std::sin(theta)};
                             motion.velocity = direction * (low + r01() * (high - low));
                             motion.acceleration =
                                 math::Vector2F{0.f, cfg_gravitation.get()} - direction * cfg_friction.get();
                             const float life = dispersed(cfg_star_life_time.get(), cfg_star_life_time_dispersion.get());
                             const float b = cfg_star_scale_dispersion.get();
                             const float scale = (1.f - b) + r01() * 2.f * b;
                             entries.push_back({created + 0.01f, make_star(moving, nullptr, motion, life, scale)});
                         });

    const int width = image.GetWidth(), height = image.GetHeight();
    const int inside_count = static_cast<int>(static_cast<float>(width) * static_cast<float>(height) * cfg_inside_rate.get());
    for (int n = 0; n < inside_count; ++n) {
        const float created = r01() * cfg_inside_time_creation.get();
        SpotRenderer::Motion motion;
        motion.position.y = origin.y + r01() * static_cast<float>(height);
        motion.position.x = origin.x + r01() * static_cast<float>(width);
        motion.rotation = r01() * two_pi;
        const float life = dispersed(cfg_inside_life_time.get(), cfg_inside_life_time_dispersion.get());
        const float b = cfg_inside_scale_dispersion.get();
        const float scale = (1.f - b) + r01() * 2.f * b;
        entries.push_back({created, make_star(inside, nullptr, motion, life, scale)});
    }
    return std::make_shared<OpenObjRenderer>(desktop, entries, origin, position, std::move(finish_callback),
                                             levels_drawing::open_obj);
}

// ---- the explosion at the purse ----

namespace {

struct ExplosionLook {
    std::string star_fname;
    int num_rows = 0;
    float play_time = 0.f;
    int stars_num = 0;
    math::Vector2F speed_interval{0.f, 0.f};
    math::Vector2F accel_interval{0.f, 0.f};
    float scaling_speed = 0.f;
    float scaling_accel = 0.f;
};

math::Vector2F interval_of(const engine::Skin& skin, const std::string& node, const char* attribute)
{
    const std::string text = skin.string(node, attribute, "");
    const auto [first, second] = lib::vector2f_from_string(text, true);
    return {first, second};
}

// The node's values; false (logged) when a required one is missing or malformed.
bool read_explosion_look(const std::string& node, ExplosionLook& look)
{
    const engine::Skin* skin = engine::common_skin();
    if (!skin) {
        log_stars.entry() << "no common skin for the explosion " << node << std::endl;
        return false;
    }
    try {
        look.star_fname = skin->string(node, "star_fname", "");
        look.num_rows = skin->int_value(node, "num_rows");
        look.play_time = skin->float_value(node, "play_time");
        look.stars_num = skin->int_value(node, "stars_num");
        look.speed_interval = interval_of(*skin, node, "star_speed_interval");
        look.accel_interval = interval_of(*skin, node, "star_accel_interval");
        look.scaling_speed = skin->float_value(node, "scaling_speed");
        look.scaling_accel = skin->float_value(node, "scaling_accel");
    } catch (const std::exception& e) {
        log_stars.entry() << "the explosion " << node << " has no stars: " << e.what() << std::endl;
        return false;
    }
    return true;
}

} // namespace

ExplosionRenderer::ExplosionRenderer(GameInterface& desktop, const math::Point2F& position, const std::string& skin_path,
                                     std::int32_t plane, std::int32_t level, std::function<void()> finish_callback)
    : EffectRendererSimple(desktop, {}, plane, level), m_finish_callback(std::move(finish_callback))
{
    m_packets.set_sender(desktop.packet_sender());
    ExplosionLook look;
    if (read_explosion_look(skin_path, look)) {
        m_scale_speed = look.scaling_speed;
        m_scale_accel = look.scaling_accel;
        soft_check(look.num_rows > 0, "num_rows > 0");
        std::shared_ptr<fw::Image> picture;
        if (gui::ImagesCache* cache = desktop.images_cache(); cache && !look.star_fname.empty())
            picture = cache->load_image(look.star_fname, 0);
        soft_check(picture != nullptr, "star_image");
        // Without a picture or frame rows there is nothing to show: no stars, so the
        // renderer goes at its first update.
        if (picture && look.num_rows > 0) {
            const auto frames = std::make_shared<engine::AnimationRegularData>(
                engine::FrameSize{picture->GetWidth(), picture->GetHeight() / look.num_rows}, 1, look.num_rows);
            for (int i = 0; i < look.stars_num; ++i) {
                const float phi = r01() * two_pi;
                const math::Vector2F direction{std::cos(phi), std::sin(phi)};
                const float speed = look.speed_interval.x + (look.speed_interval.y - look.speed_interval.x) * r01();
                const float accel = look.accel_interval.x + (look.accel_interval.y - look.accel_interval.x) * r01();
                SpotRenderer::Motion motion;
                motion.position = position;
                motion.velocity = direction * speed;
                motion.acceleration = direction * accel;
                motion.rotation = r01() * two_pi;
                m_entries.push_back({0.f, make_star(picture, frames, motion, look.play_time, 1.f)});
            }
        }
    }
    if (m_packets.linked())
        m_packets.subscribe(logic::game_action_scene_idle_query, [](const logic::GameAction& action) {
            auto* data = action.data<logic::GameActionData_Bool>();
            if (!soft_check(data != nullptr, "data"))
                return;
            data->value = false;
        });
}

void ExplosionRenderer::update(float dt)
{
    update_stars(dt);
    m_scale_speed += dt * m_scale_accel;
    m_scale += dt * m_scale_speed;
    if (m_scale < 1.f)
        m_scale = 1.f;
    for (StarEntry& entry : m_entries)
        entry.star->set_scale(m_scale);
}

std::shared_ptr<EffectRendererSimple> create_explosion(GameInterface& desktop, const math::Point2F& position,
                                                       const std::string& skin_path)
{
    return std::make_shared<ExplosionRenderer>(desktop, position, skin_path, foreground_plane,
                                               levels_drawing::explosion, nullptr);
}

} // namespace korvo::game::scene
