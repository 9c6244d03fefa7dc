/*
 * Keeps a list of ghosts set up from the application skin, and moves and draws them while the
 * crowd is on. The constructor reads the skin once and decides whether it is on; when it is off,
 * updating and drawing do nothing. Each update first fills the list up to the wanted count and
 * then moves the ghosts, so a new ghost already moves in the call that makes it. The list shrinks
 * only through take_ghost, which hands the ghost to the caller.
 */
#include "game/scene/ghosts/hud_ghosts.h"

#include <exception>
#include <ostream>

#include "engine/gui/skin.h"
#include "game/lib/value_parse.h"
#include "imaging/images/image.h"
#include "k/log.h"

namespace korvo::game::scene {
namespace {

korvo::LogChannel log_hud_ghosts("Game.HudGhosts", korvo::log_kind_error);

math::Point2F point_of(const engine::Skin& skin, const std::string& node, const char* attribute)
{
    const auto [x, y] = lib::vector2i_from_string(skin.string(node, attribute, ""), true);
    return {static_cast<float>(x), static_cast<float>(y)};
}

} // namespace

HudGhosts::HudGhosts(GhostOwner& desktop) : m_desktop(desktop)
{
    const engine::Skin* skin = engine::skin();
    const std::string ghost = std::string(skin_path) + "/ghost";
    m_enabled = skin && skin->value_exist(ghost, "speed_average");
    if (!m_enabled)
        return;
    try {
        m_position = skin->position(skin_path);
        m_dimensions = skin->dimensions(skin_path);
        m_p0 = point_of(*skin, skin_path, "p0");
        m_p1 = point_of(*skin, skin_path, "p1");
        m_p2 = point_of(*skin, skin_path, "p2");
        m_speed_average = skin->float_value(ghost, "speed_average");
        m_scale_time = skin->float_value(ghost, "scale_time");
        m_wait_min = skin->float_value(ghost, "wait_time_min");
        m_wait_max = skin->float_value(ghost, "wait_time_max");
    } catch (const std::exception& e) {
        // A read that throws part-way leaves the earlier members already set. The flag alone turns
        // the crowd off, so update, draw and ghosts_rect test it before they use anything else.
        log_hud_ghosts.entry() << "the HUD's ghosts are off: " << e.what() << std::endl;
        m_enabled = false;
    }
}

void HudGhosts::add_ghost()
{
    auto ghost = std::make_shared<Ghost>(m_desktop, m_scale_time);
    m_ghosts.push_back(ghost);
    std::shared_ptr<fw::Image> picture;
    float play_time = 0.f;
    if (const engine::Skin* skin = engine::skin()) {
        const std::string node = std::string(skin_path) + "/ghost";
        picture = skin->get_image(picture_path);
        // The image may be null and the ghost is still set up. The row count is held to at least
        // 1, so a skin value of 0 or -2 becomes 1.
        if (picture)
            picture->m_num_rows = std::max(1, skin->int_value(node, "num_rows", 1));
        play_time = skin->float_value(node, "time_animation", 0.f);
    }
    ghost->set_image(picture, play_time, m_p0, m_p1, m_p2);
    ghost->set_motion(m_speed_average, m_wait_min, m_wait_max, 5);
}

void HudGhosts::update(float dt, int ghost_count, float bad_click_level)
{
    if (!m_enabled)
        return;
    // A lower count removes nothing: with 5 ghosts and a count of 3, all 5 stay until take_ghost
    // is called.
    while (static_cast<int>(m_ghosts.size()) < ghost_count)
        add_ghost();
    for (const std::shared_ptr<Ghost>& ghost : m_ghosts) {
        ghost->update(dt);
        if (ghost->speed_up() != bad_click_level)
            ghost->set_speed_up(bad_click_level);
    }
}

void HudGhosts::draw(fw::Graphics& g)
{
    if (!m_enabled)
        return;
    for (const std::shared_ptr<Ghost>& ghost : m_ghosts)
        ghost->draw(g);
}

void HudGhosts::update_and_draw(fw::Graphics& g, float dt, int ghost_count, float bad_click_level)
{
    update(dt, ghost_count, bad_click_level);
    draw(g);
}

// Takes the ghost that draw puts on last. Unless the caller also lowers ghost_count, the next
// update makes a new one in its place.
std::shared_ptr<Ghost> HudGhosts::take_ghost()
{
    if (!soft_check(!m_ghosts.empty(), "!m_ghosts.empty()"))
        return nullptr;
    std::shared_ptr<Ghost> ghost = m_ghosts.back();
    m_ghosts.pop_back();
    return ghost;
}

math::RectI HudGhosts::ghosts_rect() const
{
    if (!m_enabled)
        return {};
    // The corners are left, top, right, bottom: position (10, 20) with dimensions 100 × 30 gives
    // {10, 20, 110, 50}.
    return {m_position.x, m_position.y, m_position.x + m_dimensions.x, m_position.y + m_dimensions.y};
}

} // namespace korvo::game::scene
