// The level's location changes on the desktop: the campaign map's neighbours, the HUD's
// campaign button and the edges' tooltips.
#include "game/level/desktop/desktop_locations.h"

#include "engine/gui/text_button.h"
#include "engine/gui/tooltip.h"
#include "game/level/hud/interface.h"
#include "game/lib/cursor_type.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/tooltips.h"
#include "k/log.h"

namespace korvo::game::level {

DesktopLocations::DesktopLocations(DesktopLocationsHost& host) : m_host(host) {}
DesktopLocations::~DesktopLocations() = default;

void DesktopLocations::start(bool has_level)
{
    // The old manager is destroyed before a new one is built, so two never exist at once over this
    // host. It also leaves a level without an id with none.
    m_manager.reset();
    if (has_level)
        m_manager = std::make_unique<ChangeLocationManager>(*this, m_host.locations_packets());
}

void DesktopLocations::update()
{
    if (m_manager)
        m_manager->update();
}

int DesktopLocations::cursor_type() const { return m_manager ? m_manager->cursor_type() : lib::no_cursor_type; }

std::array<int, 4> DesktopLocations::free_rect() const
{
    const math::RectI free = m_host.locations_free_rect();
    return {free.left, free.top, free.right, free.bottom};
}

bool DesktopLocations::campaign_screen_exists() const { return campaign_map_access() != nullptr; }

std::vector<std::string> DesktopLocations::level_buttons() const
{
    const CampaignMapAccess* map = campaign_map_access();
    // Both the map access and its function may be unset; either way the level has no neighbours to
    // offer.
    return map && map->level_buttons ? map->level_buttons() : std::vector<std::string>{};
}

std::wstring DesktopLocations::level_tooltip_text(const std::string& id) const
{
    const CampaignMapAccess* map = campaign_map_access();
    return map && map->level_tooltip_text ? map->level_tooltip_text(id) : std::wstring{};
}

bool DesktopLocations::campaign_button_enabled() const
{
    Interface* hud = m_host.locations_hud();
    return hud && hud->campaign_button().is_enabled();
}

std::wstring DesktopLocations::campaign_button_tooltip() const
{
    // The HUD is asked for anew on each call, because the host may have none.
    Interface* hud = m_host.locations_hud();
    if (!hud)
        return {};
    // The qualified call picks Control's own tooltip(). A missing tooltip and one that is not a
    // text tooltip both come out null here and give an empty text.
    auto* text = dynamic_cast<engine::TextTooltip*>(hud->campaign_button().Control::tooltip().get());
    return soft_check(text != nullptr, "text_tooltip") ? text->text() : std::wstring{};
}

bool DesktopLocations::back_to_campaign()
{
    Interface* hud = m_host.locations_hud();
    return hud && hud->back_to_campaign();
}

void DesktopLocations::go_to_level(const std::string& id)
{
    if (const CampaignMapAccess* map = campaign_map_access(); map && map->go_to_level)
        map->go_to_level(id);
}

std::function<void()> DesktopLocations::open_tooltip(const ChangeLocationManager::Tooltip& tooltip)
{
    // The edge keeps the tooltip up while it holds the returned closer.
    auto owner = std::make_shared<logic::TooltipManagerInterface>([] {});
    // The request works both ways: its fields go out with the action, and tooltip_interface is
    // read back as soon as the send returns. The host therefore has to handle the action at once;
    // a queued one would look like a failure here.
    auto request = std::make_shared<logic::GameActionCreateTooltip>();
    request->skin_path = tooltip.skin_path;
    request->text = tooltip.text;
    request->position = {tooltip.position.x, tooltip.position.y};
    request->shift = {tooltip.relative_offset.x, tooltip.relative_offset.y};
    request->owner = owner;
    m_host.send_locations_action(logic::GameAction(logic::game_action_create_tooltip, request));
    std::weak_ptr<logic::TooltipInterface> shown = request->tooltip_interface;
    soft_check(!shown.expired(), "!m_tooltip_interface.expired()");
    // The result is then an empty function, which must be tested before it is called.
    if (shown.expired())
        return {};
    // The closer keeps the owner alive through its own copy but holds the tooltip only weakly, so
    // calling it after the tooltip has gone does nothing.
    return [owner, shown] {
        if (auto tip = shown.lock(); tip && tip->hide_tooltip_handler)
            tip->hide_tooltip_handler();
    };
}

} // namespace korvo::game::level
