/*
 * Turns score prizes into coins that leave the purse as it drains. The constructor and on_prize()
 * both go through fill_with(), which adds to m_score_left, sets the fill back to 1 and makes a new
 * set of thresholds; update() lowers the fill and calls throw_coin() when it has come down to the
 * next one. Score leaves m_score_left with a coin or through pay_out(), and both take off what
 * they hand over, so no point is handed over twice. The packet subscriptions bring the prizes in
 * and settle the rest when the campaign score changes.
 */
#include "game/scene/effects/purse_renderer.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "game/gui/images_cache.h"
#include "game/lib/value_parse.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/effects/coin_renderers.h"
#include "game/scene/effects/text_renderers.h"
#include "game/scene/game_interface.h"
#include "imaging/images/image.h"
#include "k/log.h"
#include "k/random.h"

namespace korvo::game::scene {
namespace {

float r01() { return static_cast<float>(korvo::rand()) / static_cast<float>(Random::max); }

// A required value: a missing one is reported and the skin's own default stands.
int purse_int(const char* attribute, int fallback)
{
    const engine::Skin* skin = engine::common_skin();
    if (!skin)
        return fallback;
    // With no skin at all the fallback is returned silently above; a skin that lacks the attribute
    // is reported here and the same fallback is used.
    soft_check(skin->value_exist(PurseRenderer::skin_path, attribute),
               "common_skin().value_exist(skin_path, \"" + std::string(attribute) + "\")");
    return skin->int_value(PurseRenderer::skin_path, attribute, fallback);
}

float purse_float(const char* attribute, float fallback)
{
    const engine::Skin* skin = engine::common_skin();
    if (!skin)
        return fallback;
    soft_check(skin->value_exist(PurseRenderer::skin_path, attribute),
               "common_skin().value_exist(skin_path, \"" + std::string(attribute) + "\")");
    return skin->float_value(PurseRenderer::skin_path, attribute, fallback);
}

// Read from the skin again at each update() rather than stored, and added there to the cursor's
// scene position.
math::Vector2I image_from_cursor_shift()
{
    const engine::Skin* skin = engine::common_skin();
    if (!skin)
        return {0, 0};
    soft_check(skin->value_exist(PurseRenderer::skin_path, "image_from_cursor_shift"),
               "common_skin().value_exist(skin_path, \"image_from_cursor_shift\")");
    const auto [x, y] =
        lib::vector2i_from_string(skin->string(PurseRenderer::skin_path, "image_from_cursor_shift", ""));
    return {x, y};
}

} // namespace

const char* const PurseRenderer::skin_path = "menu/game/PurseRenderer";

bool PurseRenderer::enabled()
{
    const engine::Skin* skin = engine::common_skin();
    return skin && skin->boolean(skin_path, "enable", false);
}

PurseRenderer::PurseRenderer(GameInterface& desktop, std::int32_t amount)
    : BasicGameRenderer(desktop, foreground_plane, levels_drawing::purse), m_packets(desktop.packet_sender())
{
    std::shared_ptr<fw::Image> picture;
    if (gui::ImagesCache* cache = desktop.images_cache())
        picture = cache->load_image("data/gui/images/purse", 0);
    if (soft_check(picture != nullptr, "m_purse_image")) {
        // At least one row, because the frame height is divided by it: a picture 64 pixels high
        // with 4 rows gives frames of 16.
        const int rows = std::max(1, purse_int("purse_num_rows", 1));
        m_spot.set_animation(picture,
                             std::make_shared<engine::AnimationRegularData>(
                                 engine::FrameSize{picture->GetWidth(), picture->GetHeight() / rows}, 1, rows));
        m_spot.set_play_time(1.f);
        m_spot.play();
    }
    if (m_packets.linked()) {
        m_packets.subscribe(logic::game_action_take_obj_score_prize,
                            [this](const logic::GameAction& action) { on_prize(action); });
        // While the purse lives the scene does not count as idle, so the answer is false whatever
        // the fill or the coins left.
        m_packets.subscribe(logic::game_action_scene_idle_query, [](const logic::GameAction& action) {
            auto* data = action.data<logic::GameActionData_Bool>();
            if (!soft_check(data != nullptr, "data"))
                return;
            data->value = false;
        });
        m_packets.subscribe(logic::game_action_campaign_score_changed, [this](const logic::GameAction&) { pay_out(); });
    }
    fill_with(amount);
}

PurseRenderer::~PurseRenderer()
{
    if (m_score_left != 0)
        pay_out();
}

// Starts a new filling on top of the old one: score not yet carried stays in m_score_left and is
// shared among the new coins, while the coin count and the thresholds are replaced. A negative
// amount adds no score. With zero coins there are no thresholds, and pay_out() hands over the
// whole sum.
void PurseRenderer::fill_with(std::int32_t amount)
{
    const int coins = std::max(0, purse_int("coins_all", 1));
    m_coins_left = unsigned(coins);
    m_fill = 1.f;
    m_score_left += std::uint32_t(std::max(0, amount));
    m_thresholds.clear();
    for (int i = 0; i < coins; ++i) {
        // The jitter moves a threshold by at most a quarter of a slot, so the list stays
        // ascending, which update() needs as it walks it from the back. With 4 coins, i = 1 lands
        // between 0.3125 and 0.4375, and i = 2 starts at 0.5625.
        const float jitter = r01() * 0.5f - 0.25f;
        m_thresholds.push_back((float(i) + 0.5f + jitter) / float(coins));
    }
    const math::Point2F cursor = desktop().cursor_scene_pos();
    desktop().add_renderer(create_pop_up_score(desktop(), amount, {int(cursor.x), int(cursor.y)}));
}

void PurseRenderer::on_prize(const logic::GameAction& action)
{
    // Counted before the payload is looked at. The amount given to the constructor is not counted,
    // so in the pairs mode the first prize heard here makes the counter 1 and fills nothing.
    ++m_prize_counter;
    auto* prize = action.data<logic::GameActionData_TakeObjScorePrize>();
    if (!prize)
        return;
    prize->show = false;
    // Taking pairs: one filling per pair, on the second prize of each.
    const logic::Game* game = desktop().game();
    if (game && game->play_mode() == logic::Game::search_pairs && m_prize_counter % 2 == 1)
        return;
    fill_with(prize->prize);
}

void PurseRenderer::pay_out()
{
    desktop().add_campaign_score(std::int32_t(m_score_left));
    m_score_left = 0;
}

void PurseRenderer::update(float dt)
{
    // Clamped to exactly 0, which expired() compares with.
    m_fill = std::max(0.f, m_fill - purse_float("unfilling_speed", 1.f) * dt);
    // Ties the animation to the fill instead of the clock: with a play time of 1000 ms, a fill of
    // 0.25 shows the frame at 0.75 s.
    m_spot.set_time(float(m_spot.play_time_ms()) / 1000.f * (1.f - m_fill));
    const math::Point2F cursor = desktop().cursor_scene_pos();
    const math::Vector2I shift = image_from_cursor_shift();
    m_spot.set_position({int(cursor.x) + shift.x, int(cursor.y) + shift.y});
    // One coin an update at most, however many thresholds the fill has passed.
    if (m_coins_left > 0 && m_coins_left <= m_thresholds.size() && m_thresholds[m_coins_left - 1] >= m_fill)
        throw_coin();
}

// Needs m_coins_left above zero, which update() checks, as it divides by it. Each share comes from
// what is still left: 100 points over 3 coins go as 33, 33 and 34.
void PurseRenderer::throw_coin()
{
    // A reference to the desktop's own slot, so the assignment below lets later coins find the
    // same drawer.
    auto& slot = desktop().coins_drawer_slot();
    if (slot.expired()) {
        auto drawer = std::make_shared<CoinsDrawerRenderer>(desktop());
        slot = drawer;
        desktop().add_renderer(drawer);
    }
    // The local pointer is gone by now, so this checks that the desktop keeps the drawer alive.
    soft_check(!slot.expired(), "!coins_drawer_renderer.expired()");
    // The last coin carries the remainder of the division.
    const std::uint32_t value = m_score_left / m_coins_left;
    desktop().add_renderer(std::make_shared<CoinRenderer>(desktop(), value));
    m_score_left -= value;
    --m_coins_left;
}

void PurseRenderer::draw(fw::Graphics& g)
{
    if (m_spot.image())
        m_spot.draw(g);
}

} // namespace korvo::game::scene
