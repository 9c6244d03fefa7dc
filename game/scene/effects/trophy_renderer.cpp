/*
 * Draws one trophy in the room: stars and picture each frame, the picture growing opaque as
 * update() raises its alpha. The renderers talk to each other only through packets. A new one
 * announces its item, and a standing one of the same group answers by dropping its image, which is
 * also what makes it expired. A preview packet works more lightly, hiding the picture for a single
 * draw. The factory at the end supplies the stars for a fresh purchase by walking the contours of
 * its picture.
 */
#include "game/scene/effects/trophy_renderer.h"

#include "engine/gui/skin.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/effects/disappearance_renderers.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/effects/take_obj_effects.h"
#include "game/scene/game_interface.h"
#include "game/scene/stars/contour_paths.h"
#include "game/scene/stars/spot_renderer.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/random.h"

#include <algorithm>

namespace korvo::game::scene {

namespace {

constexpr float two_pi = 6.2831855f;

// The trophy room has no level: its renderers get no Game, no cache and no sender
// from the interface they are built on.
GameInterface& trophy_room_interface()
{
    // Built on first use and then shared by the trophy renderers, since the base class wants a
    // reference that outlives them.
    static GameInterfaceDummy room;
    return room;
}

} // namespace

bool same_trophy(const lib::ShopItem& a, const lib::ShopItem& b)
{
    // Depth counts as well: one picture at one position but at two depths makes two trophies. The
    // group plays no part here.
    return a.fname == b.fname && a.pos == b.pos && a.depth == b.depth;
}

TrophyAppearRenderer::TrophyAppearRenderer(logic::GamePacketSender* sender, const lib::ShopItem& item,
                                           const StarEntries& stars, std::shared_ptr<fw::Image> image,
                                           const math::Point2I& position, std::int32_t level, float alpha)
    : EffectRendererBasic(trophy_room_interface(), foreground_plane, level), m_item(item), m_image(std::move(image)),
      m_position(position), m_alpha(alpha), m_packets(sender)
{
    // Set up ahead of the early return, so a trophy without a linked sender still shows its stars;
    // it just neither announces itself nor reacts to others.
    init_stars(stars);
    if (!m_packets.linked())
        return;
    m_packets.subscribe(logic::game_action_trophy_appear,
                        [this](const logic::GameAction& action) { on_trophy_placed(action); });
    m_packets.subscribe(logic::game_action_trophy_screen_show,
                        [this](const logic::GameAction& action) { on_trophy_previewed(action); });
    m_packets.send_packet(
        logic::GameAction(logic::game_action_trophy_appear, std::make_shared<GameActionData_Trophy>(m_item)));
}

void TrophyAppearRenderer::on_trophy_placed(const logic::GameAction& action)
{
    auto* data = action.data<GameActionData_Trophy>();
    if (!soft_check(data != nullptr, "data"))
        return;
    // Trophies without a group never replace each other; the announcement of this very
    // trophy leaves it standing.
    if (!m_item.group.empty() && m_item.group == data->trophy.group && !same_trophy(m_item, data->trophy))
        m_image.reset();
}

void TrophyAppearRenderer::on_trophy_previewed(const logic::GameAction& action)
{
    auto* data = action.data<GameActionData_Trophy>();
    if (!soft_check(data != nullptr, "data"))
        return;
    // Unlike the placing handler this makes no exception for the same trophy. The flag covers one
    // draw only, so the preview has to be sent again for each frame in which the picture is to
    // stay hidden.
    if (!m_item.group.empty() && m_item.group == data->trophy.group)
        m_skip_image_once = true;
}

void TrophyAppearRenderer::update(float dt)
{
    update_stars(dt);
    // Alpha runs from 0 to 255 at 255 a second and stops there: from 0, a dt of 0.5 gives 127.5,
    // drawn as 127.
    m_alpha = std::min(255.f, m_alpha + 255.f * dt);
}

void TrophyAppearRenderer::draw(fw::Graphics& g)
{
    draw_stars(g);
    if (m_skip_image_once) {
        m_skip_image_once = false;
        return;
    }
    if (m_image)
        draw_picture_at(g, m_image.get(), math::Point2F(m_position), static_cast<int>(m_alpha));
}

// Without an image the star list stays empty and the renderer returned is expired from the start.
std::shared_ptr<TrophyAppearRenderer> create_take_obj_effect_on_screen(logic::GamePacketSender* sender,
                                                                       const lib::ShopItem& item,
                                                                       const std::shared_ptr<fw::MemoryImage>& image,
                                                                       const math::Point2I& position,
                                                                       std::int32_t level)
{
    StarEntries entries;
    if (image) {
        const ContourPaths paths = build_contour_paths(*image, 0.f);
        const engine::Skin* skin = engine::skin();
        const std::shared_ptr<fw::Image> picture = skin ? skin->image_no_throw("effect_take_obj") : nullptr;
        const TakeObjStarValues values = take_obj_star_values();
        const math::Vector2F origin{static_cast<float>(position.x), static_cast<float>(position.y)};
        place_along_contours(paths, values.num_max, values.interval, [&](std::size_t i, float d) {
            SpotRenderer::Motion motion;
            // Contour points are relative to the picture, so the trophy's position is added to
            // bring them into the room.
            motion.position = paths.point_at(i, d) + origin;
            motion.rotation = static_cast<float>(korvo::rand()) / Random::max * two_pi;
            entries.push_back({0.f, make_star(picture, nullptr, motion, values.life, 1.f)});
        });
    }
    return std::make_shared<TrophyAppearRenderer>(sender, item, entries, image, position, level, 0.f);
}

} // namespace korvo::game::scene
