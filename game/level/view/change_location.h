#pragma once
// Leaving a level sideways: near the left or right edge of the playfield the cursor
// turns into an arrow and a tooltip names the neighbouring level on the campaign map; a
// click there on empty scene (a bad click, game_action_bad_click) saves the level and goes to
// that neighbour. Near the bottom edge the same leads back to the map. The neighbours are
// the map's level buttons before and after the current level's, wrapping round.
//
// The common skin's "menu/game/ChangeLocationManager" switches it on (its
// "left_right_offset") and sizes the zones; the campaign map must exist.
#include "k/math/vector2.h"
#include "game/logic/objects/game_packets.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvo::game::level {

// What the campaign map offers the level's location changes. The map lives in a layer
// above the level, so the map registers this while it exists and clears it when it goes.
struct CampaignMapAccess {
    // The level ids of the map's buttons, in their order.
    std::function<std::vector<std::string>()> level_buttons;
    std::function<std::wstring(const std::string& level_id)> level_tooltip_text;
    // Leaves for that level (the level was saved just before).
    std::function<void(const std::string& level_id)> go_to_level;
};
// None clears it.
void set_campaign_map_access(std::optional<CampaignMapAccess> access);
// Null while no campaign map exists.
const CampaignMapAccess* campaign_map_access();

class ChangeLocationManager {
public:
    static constexpr const char* skin_root = "menu/game/ChangeLocationManager";
    enum Direction : int { none = 0, left = 1, right = 2, down = 3 };

    struct Tooltip {
        std::wstring text;
        std::string skin_path;
        math::Point2<int> position;
        math::Point2<float> relative_offset;
    };
    // What the manager reads of the level and the campaign map.
    class Host {
    public:
        virtual ~Host() = default;
        // Left, top, right, bottom of the free playfield (right and bottom excluded).
        virtual std::array<int, 4> free_rect() const = 0;
        virtual math::Point2<int> cursor_pos() const = 0;
        virtual bool clicks_reach_objs() const = 0;
        virtual std::string level_id() const = 0;
        virtual bool campaign_screen_exists() const = 0;
        // The level ids of the campaign map's buttons, in their order.
        virtual std::vector<std::string> level_buttons() const = 0;
        virtual std::wstring level_tooltip_text(const std::string& level_id) const = 0;
        virtual bool has_hud() const = 0;
        virtual bool campaign_button_enabled() const = 0;
        // The text of the HUD campaign button's tooltip; empty without one.
        virtual std::wstring campaign_button_tooltip() const = 0;
        virtual bool system_cursor() const { return false; }
        // The HUD's campaign action (saves the level first); false when it could not act.
        virtual bool back_to_campaign() = 0;
        virtual void go_to_level(const std::string& level_id) = 0;
        // Shows the tooltip and answers how to close it (empty: none was shown).
        virtual std::function<void()> open_tooltip(const Tooltip& tooltip) = 0;
    };

    ChangeLocationManager(Host& host, logic::GamePacketSender* packets);
    ~ChangeLocationManager();
    ChangeLocationManager(const ChangeLocationManager&) = delete;
    ChangeLocationManager& operator=(const ChangeLocationManager&) = delete;

    void update();
    // The cursor kind of the current direction: 19, 20, 21, or -1 for none of its own.
    int cursor_type() const;
    int direction() const { return m_direction; }
    bool enabled() const { return m_enabled; }
    // The level id of the map's neighbour in that direction; empty for none.
    std::string neighbour(int direction) const;

private:
    int zone_under_cursor() const;
    void refresh_tooltip();
    void close_tooltip();
    std::wstring tooltip_text() const;
    void on_bad_click();

    Host& m_host;
    logic::GamePacketClient m_packets;
    std::function<void()> m_close_tooltip;
    int m_direction = none;
    bool m_enabled = false;
    int m_left_right_offset = 10;
    int m_down_offset = 10;
};

} // namespace korvo::game::level
