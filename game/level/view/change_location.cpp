/*
 * Turns the cursor's place at the playfield's edges into a direction, and a bad click there into a
 * change of level. update finds the zone and, when it changes, stores the direction and rebuilds
 * the tooltip; cursor_type and on_bad_click then work from that stored direction. The manager
 * reaches the level, the HUD and the map through Host, while the campaign map's own functions are
 * registered separately in a process-wide slot.
 */
#include "game/level/view/change_location.h"

#include "engine/gui/skin.h"
#include "game/lib/cursor_type.h"
#include "game/lib/value_parse.h"
#include "game/logic/objects/game_action.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::game::level {

namespace {

std::optional<CampaignMapAccess>& registered_campaign_map()
{
    // A function-local static is built on first use, so registering does not depend on the
    // initialisation order of other statics.
    static std::optional<CampaignMapAccess> access;
    return access;
}

} // namespace

void set_campaign_map_access(std::optional<CampaignMapAccess> access) { registered_campaign_map() = std::move(access); }

const CampaignMapAccess* campaign_map_access()
{
    const std::optional<CampaignMapAccess>& access = registered_campaign_map();
    // Points into the slot itself, so it must not be kept past a call that clears the
    // registration.
    return access ? &*access : nullptr;
}

namespace {

const engine::Skin* common() { return engine::common_skin(); }

// The arrows of the cursor kinds "change_location_left", "_right" and "_down".

const char* direction_node(int direction)
{
    switch (direction) {
    case ChangeLocationManager::left:
        return "/tooltip_left";
    case ChangeLocationManager::right:
        return "/tooltip_right";
    case ChangeLocationManager::down:
        return "/tooltip_down";
    default:
        return nullptr;
    }
}

} // namespace

ChangeLocationManager::ChangeLocationManager(Host& host, logic::GamePacketSender* packets)
    : m_host(host), m_packets(packets)
{
    const engine::Skin* skin = common();
    const bool switched_on = skin && skin->value_exist(skin_root, "left_right_offset");
    // Decided once, here: the map must exist when the manager is made, and one that appears later
    // does not enable it. A manager left disabled subscribes to nothing.
    m_enabled = switched_on && m_host.campaign_screen_exists();
    if (switched_on && !m_enabled)
        soft_check_failed("!enabled() || CampaignScreen::champing_screen()");
    if (!m_enabled)
        return;
    if (m_packets.linked())
        m_packets.subscribe(logic::game_action_bad_click, [this](const logic::GameAction&) { on_bad_click(); });
    m_left_right_offset = skin->int_value(skin_root, "left_right_offset", 10);
    m_down_offset = skin->int_value(skin_root, "down_offset", 10);
}

ChangeLocationManager::~ChangeLocationManager() { close_tooltip(); }

int ChangeLocationManager::cursor_type() const
{
    switch (m_direction) {
    case left:
        return lib::cursor_type_change_location_left;
    case right:
        return lib::cursor_type_change_location_right;
    case down:
        return lib::cursor_type_change_location_down;
    default:
        return lib::no_cursor_type;
    }
}

std::string ChangeLocationManager::neighbour(int direction) const
{
    if (!m_host.campaign_screen_exists()) {
        soft_check_failed("CampaignScreen::champing_screen()");
        return {};
    }
    const std::vector<std::string> buttons = m_host.level_buttons();
    // A single button would be its own neighbour, so it gives none.
    if (buttons.size() <= 1)
        return {};
    const std::string level = m_host.level_id();
    const auto at = std::find(buttons.begin(), buttons.end(), level);
    if (at == buttons.end()) {
        soft_check_failed("Среди кнопок CampaignScreen не найдена кнопка текущего уровня: level_id == ", level);
        return {};
    }
    const std::size_t i = std::size_t(at - buttons.begin());
    // Wraps round: with buttons A, B, C, the left of A is C and the right of C is A. With two
    // buttons both directions give the other level.
    if (direction == left)
        return buttons[i == 0 ? buttons.size() - 1 : i - 1];
    if (direction == right)
        return buttons[i + 1 == buttons.size() ? 0 : i + 1];
    soft_check_failed("dir == dir_left || dir == dir_right");
    return {};
}

int ChangeLocationManager::zone_under_cursor() const
{
    const auto [l, t, r, b] = m_host.free_rect();
    const math::Point2<int> p = m_host.cursor_pos();
    const bool rows = p.y >= t && p.y < b;
    // For a free rect of 0, 0, 800, 600 and offsets of 10, x 0 to 9 is left, 790 to 799 right and
    // y 590 to 599 down. The sides are tested first, so the corner (5, 595) is left, and without a
    // neighbour it gives none rather than falling through to down.
    if (rows && p.x >= l && p.x < l + m_left_right_offset)
        return neighbour(left).empty() ? none : left;
    if (rows && p.x >= r - m_left_right_offset && p.x < r)
        return neighbour(right).empty() ? none : right;
    if (p.x >= l && p.x < r && p.y >= b - m_down_offset && p.y < b) {
        if (!m_host.has_hud()) {
            soft_check_failed("m_game_desktop.interface_()");
            return none;
        }
        return m_host.campaign_button_enabled() ? down : none;
    }
    return none;
}

void ChangeLocationManager::update()
{
    if (!m_enabled || !m_host.clicks_reach_objs()) {
        close_tooltip();
        return;
    }
    const int zone = zone_under_cursor();
    // The tooltip is built on entering a zone and not again while the cursor moves within it, so
    // its position comes from where the cursor entered.
    if (zone == m_direction)
        return;
    // Set before the refresh, which reads it for the text and the skin node.
    m_direction = zone;
    refresh_tooltip();
}

void ChangeLocationManager::close_tooltip()
{
    if (m_close_tooltip)
        m_close_tooltip();
    // Emptied so that a second close, such as the destructor's, does not call it again.
    m_close_tooltip = nullptr;
}

std::wstring ChangeLocationManager::tooltip_text() const
{
    if (m_direction == down) {
        if (!m_host.has_hud()) {
            soft_check_failed("m_game_desktop.interface_()");
            return {};
        }
        return m_host.campaign_button_tooltip();
    }
    const std::string level = neighbour(m_direction);
    if (level.empty()) {
        soft_check_failed("CampaignScreen::champing_screen() && level_button_");
        return {};
    }
    return m_host.level_tooltip_text(level);
}

void ChangeLocationManager::refresh_tooltip()
{
    close_tooltip();
    if (m_direction == none)
        return;
    const std::wstring text = tooltip_text();
    const engine::Skin* skin = common();
    if (text.empty() || !skin)
        return;
    // The direction none has returned above; direction_node would give null for it, which must not
    // be added to a string.
    const std::string node = std::string(skin_root) + direction_node(m_direction);
    const std::string absolute_key =
        std::string("offset_absolute") + (m_host.system_cursor() ? "_system_cursor" : "_custom_cursor");
    const auto absolute = lib::vector2i_from_string(skin->string(node, absolute_key, "0;0"), false);
    const auto relative = lib::vector2f_from_string(skin->string(node, "offset_relative", "0;0"), false);
    const math::Point2<int> cursor = m_host.cursor_pos();
    Tooltip tooltip{text, std::string(skin_root) + "/tooltip", {cursor.x + absolute.first, cursor.y + absolute.second},
                    {relative.first, relative.second}};
    m_close_tooltip = m_host.open_tooltip(tooltip);
    if (!m_close_tooltip)
        soft_check_failed("!m_tooltip_interface.expired()");
}

void ChangeLocationManager::on_bad_click()
{
    if (!m_enabled) {
        soft_check_failed("m_enabled");
        return;
    }
    if (m_direction == left || m_direction == right) {
        const std::string level = neighbour(m_direction);
        if (level.empty() || !m_host.has_hud() || !m_host.campaign_screen_exists()) {
            soft_check_failed("!level_id_.empty() && m_game_desktop.interface_() && CampaignScreen::champing_screen()");
            return;
        }
        // back_to_campaign comes first because it saves the level; go_to_level is called only once
        // that has answered true.
        if (m_host.back_to_campaign())
            m_host.go_to_level(level);
        else
            soft_check_failed("succes");
    } else if (m_direction == down) {
        if (!m_host.has_hud()) {
            soft_check_failed("m_game_desktop.interface_()");
            return;
        }
        m_host.back_to_campaign();
    }
}

} // namespace korvo::game::level
