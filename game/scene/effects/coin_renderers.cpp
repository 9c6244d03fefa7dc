/*
 * Flies coins from the cursor to the HUD and pays their value once. A coin builds its path, its
 * speeds and its star times when it is made; each update then moves its sprite and hands it to the
 * shared drawer, which draws the whole batch and empties it. Stars go to the drawer too, so they
 * outlive the coin that shed them. The value is paid either when the campaign score packet arrives
 * or in the destructor, and m_value, set to 0 by the packet, keeps the second from paying again.
 */
#include "game/scene/effects/coin_renderers.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <ostream>
#include <string>

#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "game/gui/images_cache.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/effects/text_renderers.h"
#include "game/scene/game_interface.h"
#include "game/scene/stars/spot_renderer.h"
#include "imaging/images/image.h"
#include "k/log.h"
#include "k/random.h"

namespace korvo::game::scene {
namespace {

constexpr float two_pi = 6.2831855f;

korvo::LogChannel log_coins("Game.CoinRenderer", korvo::log_kind_error);

float r01() { return static_cast<float>(korvo::rand()) / static_cast<float>(Random::max); }

struct CoinLook {
    float speed = 100.f;
    float acceleration = 0.f;
    int coin_num_rows = 1;
    float animation_time = 1.f;
    float stars_per_sec = 0.f;
    std::string star_fname;
    int star_num_rows = 1;
    float star_speed_abs = 0.f;
    float star_accel = 0.f;
    float star_play_time = 1.f;
};

// The node's values, read at each coin; a missing one is logged and keeps the default.
CoinLook read_coin_look()
{
    // Without a skin the defaults stand, and as stars_per_sec is then 0 the coin flies without
    // stars.
    CoinLook look;
    const engine::Skin* skin = engine::common_skin();
    if (!skin)
        return look;
    const std::string node = CoinRenderer::skin_path;
    const std::string stars = node + "/stars";
    auto read_float = [&](const std::string& at, const char* attribute, float& out) {
        if (soft_check(skin->value_exist(at, attribute),
                       "common_skin().value_exist(skin_path, \"" + std::string(attribute) + "\")"))
            out = skin->float_value(at, attribute, out);
    };
    auto read_int = [&](const std::string& at, const char* attribute, int& out) {
        if (soft_check(skin->value_exist(at, attribute),
                       "common_skin().value_exist(skin_path, \"" + std::string(attribute) + "\")"))
            out = skin->int_value(at, attribute, out);
    };
    read_float(node, "speed", look.speed);
    read_float(node, "acceleration", look.acceleration);
    read_int(node, "coin_num_rows", look.coin_num_rows);
    read_float(node, "animation_time", look.animation_time);
    read_float(stars, "stars_per_sec", look.stars_per_sec);
    // The name is read without a check or a log entry; when it is empty, shed_star makes no star.
    look.star_fname = skin->string(stars, "fname", "");
    read_int(stars, "num_rows", look.star_num_rows);
    read_float(stars, "speed_abs", look.star_speed_abs);
    read_float(stars, "accel", look.star_accel);
    read_float(stars, "play_time", look.star_play_time);
    return look;
}

// Cuts a picture into one column of equal frames: 64 pixels high with 8 rows gives frames 8 high.
// A row count of 0 or less from the skin counts as 1, which also keeps the division valid.
std::shared_ptr<engine::AnimationData> rows_of(const fw::Image& picture, int rows)
{
    rows = std::max(rows, 1);
    return std::make_shared<engine::AnimationRegularData>(
        engine::FrameSize{picture.GetWidth(), picture.GetHeight() / rows}, 1, rows);
}

void play_sound(const char* name)
{
    // The coin's destructor plays a sound through here, and an exception leaving a destructor
    // would end the program, so a failed sound is only logged.
    try {
        engine::play_sound_file(name, false, false);
    } catch (const std::exception& e) {
        log_coins.entry() << "sound " << name << ": " << e.what() << std::endl;
    }
}

} // namespace

const char* const CoinRenderer::skin_path = "menu/game/CoinRenderer";

// ---- the drawer ----

CoinsDrawerRenderer::CoinsDrawerRenderer(GameInterface& desktop)
    : EffectRendererBasic(desktop, foreground_plane, levels_drawing::coins)
{
    m_coins.reserve(coins_reserved);
}

// The batch holds one frame's sprites, so a coin has to add itself again in its update to be seen
// in the next frame.
void CoinsDrawerRenderer::draw(fw::Graphics& g)
{
    m_coins.draw(g);
    m_coins.clear();
}

void CoinsDrawerRenderer::add_sprite(const engine::AnimationSpot& spot)
{
    SpriteBatch::Item item;
    sprite_from_spot(item, spot);
    m_coins.add(item);
}

// The entry joins the base's star list, which the drawer's update and draw_shadow run; start_time
// is on the drawer's star_clock, not on a clock of the coin.
void CoinsDrawerRenderer::add_star(float start_time, std::shared_ptr<SpotRenderer> star)
{
    m_entries.push_back({start_time, std::move(star)});
}

// ---- a coin ----

CoinRenderer::CoinRenderer(GameInterface& desktop, std::uint32_t value)
    : BasicGameRenderer(desktop, foreground_plane, levels_drawing::coins), m_packets(desktop.packet_sender()),
      m_value(value)
{
    const CoinLook look = read_coin_look();
    // Speed and acceleration each vary by a quarter either way, so coins launched together spread
    // out: a skin speed of 100 gives 75 to 125.
    m_base_speed = look.speed * (0.75f + 0.5f * r01());
    if (m_base_speed <= 0.f)
        m_base_speed = 1.f; // the key times divide by it
    m_speed = m_base_speed;
    m_acceleration = look.acceleration * (0.75f + 0.5f * r01());

    const math::Point2F start = desktop.cursor_scene_pos();
    math::Point2F end{0.f, 0.f};
    soft_check(desktop.coins_target_point(end), "game_desktop.interface_()");
    const math::Vector2F d = end - start;
    // p is d turned by a right angle at the same length, so n is a sideways bend measured in parts
    // of the whole distance.
    const math::Vector2F p{d.y, -d.x};
    const float n = 0.5f * r01() - 0.25f;
    const float f = 0.2f * r01() + 0.4f;
    // The middle key lies 40 to 60 percent along the way and up to a quarter of the distance
    // aside. From (0, 0) to (400, 0) with f 0.5 and n 0.25 it is (200, -100).
    const math::Point2F middle = start + d * f + p * n;
    // Key times are distance over base speed: in that example each leg is about 223.6 long, so at
    // speed 100 the keys fall at about 2.24 and 4.47 seconds.
    const float t1 = math::length(middle - start) / m_base_speed;
    const float t2 = t1 + math::length(end - middle) / m_base_speed;
    logic::KeyFrames keys;
    keys.positions = {{0.f, start}, {t1, middle}, {t2, end}};
    m_flight.set_keys(keys);

    std::shared_ptr<fw::Image> picture;
    if (gui::ImagesCache* cache = desktop.images_cache())
        picture = cache->load_image("data/gui/images/coin", 0);
    if (soft_check(picture != nullptr, "m_coin_image")) {
        m_spot.set_animation(picture, rows_of(*picture, look.coin_num_rows));
        m_spot.set_loop(true);
        m_spot.set_play_time(look.animation_time);
        m_spot.play();
    }

    if (const auto drawer = coins_drawer(); soft_check(drawer != nullptr, "coins_drawer_renderer")) {
        const auto [first, last] = keys.time_range();
        const float duration = std::max(0.f, last - first);
        // The fraction is dropped: 2.5 seconds at 3 stars a second gives 7 stars. Their times are
        // spread at random over the flight as it would last at base speed, so a coin that speeds
        // up may arrive with some still unshed.
        const int stars = int(std::trunc(duration * look.stars_per_sec));
        for (int i = 0; i < stars; ++i)
            m_star_times.insert(drawer->star_clock() + r01() * duration);
    }

    if (m_packets.linked()) {
        // While the coin lives, it answers the idle query with false.
        m_packets.subscribe(logic::game_action_scene_idle_query, [](const logic::GameAction& action) {
            auto* data = action.data<logic::GameActionData_Bool>();
            if (!soft_check(data != nullptr, "data"))
                return;
            data->value = false;
        });
        // Pays at once when the campaign score changes, while the coin may still be in the air.
        // The zeroed value makes the destructor return early, so such a coin ends without pop-up,
        // explosion or sound.
        m_packets.subscribe(logic::game_action_campaign_score_changed, [this](const logic::GameAction&) {
            this->desktop().add_campaign_score(std::int32_t(m_value));
            m_value = 0;
        });
    }
    play_sound("data/sound/game/Purse/coin_start");
}

// The desktop must outlive the coin, as the payment is made here. A coin removed in mid-flight
// still pays, but silently.
CoinRenderer::~CoinRenderer()
{
    if (m_value == 0)
        return;
    desktop().add_campaign_score(std::int32_t(m_value));
    if (m_flight.positions_empty() || !m_flight.is_finished())
        return;
    const math::Vector2F at = m_flight.values();
    auto pop_up = create_pop_up_score(desktop(), int(m_value), {int(at.x), int(at.y)});
    pop_up->set_lets_level_complete(false);
    desktop().add_renderer(pop_up);
    desktop().add_renderer(create_explosion(desktop(), {at.x, at.y}, std::string(skin_path) + "/explosion"));
    play_sound("data/sound/game/Purse/coin_finish");
}

// A coin whose picture did not load is expired from the start, so its value is paid without a
// flight.
bool CoinRenderer::expired() const { return m_flight.positions_empty() || m_flight.is_finished() || !m_spot.image(); }

std::shared_ptr<CoinsDrawerRenderer> CoinRenderer::coins_drawer() const
{
    return std::dynamic_pointer_cast<CoinsDrawerRenderer>(desktop().coins_drawer_slot().lock());
}

void CoinRenderer::update(float dt)
{
    const auto drawer = coins_drawer();
    if (!soft_check(drawer != nullptr, "coins_drawer_renderer"))
        return;
    m_speed += m_acceleration * dt;
    m_spot.update(dt);
    // The key times assume base speed, so the flight's clock is scaled instead of the keys: at
    // base 100 and speed 150, a dt of 0.1 advances the flight by 0.15.
    m_flight.update(dt * m_speed / m_base_speed);
    if (!m_flight.positions_empty()) {
        const math::Vector2F at = m_flight.values();
        const fw::Rect& frame = m_spot.frame_rect();
        // The spot is placed by its top-left corner, so half a frame is taken off to centre the
        // coin on the path.
        m_spot.set_position_f({at.x - float(frame.width) / 2.f, at.y - float(frame.height) / 2.f});
    }
    drawer->add_sprite(m_spot);
    // The times are sorted, so only the first needs testing; a long frame may shed several stars.
    while (!m_star_times.empty() && *m_star_times.begin() <= drawer->star_clock()) {
        m_star_times.erase(m_star_times.begin());
        shed_star(*drawer);
    }
}

void CoinRenderer::shed_star(CoinsDrawerRenderer& drawer)
{
    const CoinLook look = read_coin_look();
    std::shared_ptr<fw::Image> picture;
    if (gui::ImagesCache* cache = desktop().images_cache(); cache && !look.star_fname.empty())
        picture = cache->load_image(look.star_fname, 0);
    if (!picture)
        return;
    const float theta = two_pi * r01();
    const math::Vector2F direction{std::cos(theta), std::sin(theta)};
    SpotRenderer::Motion motion;
    const math::Vector2F at = m_flight.values();
    motion.position = {at.x, at.y};
    motion.rotation = two_pi * r01();
    // Velocity and acceleration share one direction, so the star keeps to a straight line, and a
    // negative star_accel slows it.
    motion.velocity = direction * look.star_speed_abs;
    motion.acceleration = direction * look.star_accel;
    auto star = std::make_shared<SpotRenderer>(picture, rows_of(*picture, look.star_num_rows), motion, 0.f,
                                               look.star_play_time, look.star_play_time, true, 0, 0, false);
    drawer.add_star(drawer.star_clock(), std::move(star));
}

} // namespace korvo::game::scene
