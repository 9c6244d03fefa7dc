#pragma once
// Leaving a level sideways, as the desktop offers it: the level's location changes (the
// edges of the playfield that lead to the neighbours on the campaign map) are made anew
// at each start of a level that has an id, read the map, the HUD's campaign button and
// the cursor, and show their tooltips through the level's own tooltip action.
//
//   DesktopLocations locations(host);  // host: the desktop, or a test's stand-in
//   locations.start(has_level);        // at the level's start
//   locations.update();                // every frame the level runs
//   int cursor = locations.cursor_type();
#include "game/level/view/change_location.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <memory>
#include <string>

namespace korvo::game::logic {
class GameAction;
class GamePacketSender;
} // namespace korvo::game::logic

namespace korvo::game::level {

class Interface;

// What the location changes are given by the desktop whose level they lead out of.
class DesktopLocationsHost {
public:
    virtual ~DesktopLocationsHost() = default;
    // The desktop less the HUD panel, where the edges lie.
    virtual math::RectI locations_free_rect() const = 0;
    virtual math::Point2<int> locations_cursor_pos() const = 0;
    virtual bool locations_clicks_reach_objs() const = 0;
    virtual std::string locations_level_id() const = 0;
    // The HUD, whose campaign button says whether the map may be reached; none without one.
    virtual Interface* locations_hud() const = 0;
    // An action through the desktop's own handler (the tooltip of an edge).
    virtual void send_locations_action(const logic::GameAction& action) = 0;
    virtual logic::GamePacketSender* locations_packets() const = 0;
};

// It is the location changes' view of the level (their host), and answers it from the desktop.
class DesktopLocations : public ChangeLocationManager::Host {
public:
    explicit DesktopLocations(DesktopLocationsHost& host);
    ~DesktopLocations() override;

    // A level with an id gets its location changes anew; one without gets none.
    void start(bool has_level);
    void update();
    // The cursor the edge under the pointer asks for; no_cursor_type off every edge.
    int cursor_type() const;
    // None for a level without an id.
    ChangeLocationManager* manager() const { return m_manager.get(); }

private:
    std::array<int, 4> free_rect() const override;
    math::Point2<int> cursor_pos() const override { return m_host.locations_cursor_pos(); }
    bool clicks_reach_objs() const override { return m_host.locations_clicks_reach_objs(); }
    std::string level_id() const override { return m_host.locations_level_id(); }
    bool campaign_screen_exists() const override;
    std::vector<std::string> level_buttons() const override;
    std::wstring level_tooltip_text(const std::string& id) const override;
    bool has_hud() const override { return m_host.locations_hud() != nullptr; }
    bool campaign_button_enabled() const override;
    std::wstring campaign_button_tooltip() const override;
    bool back_to_campaign() override;
    void go_to_level(const std::string& id) override;
    std::function<void()> open_tooltip(const ChangeLocationManager::Tooltip& tooltip) override;

    DesktopLocationsHost& m_host;
    std::unique_ptr<ChangeLocationManager> m_manager;
};

} // namespace korvo::game::level
