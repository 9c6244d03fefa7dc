#pragma once
// The HUD's bonus-task panel: while the task list's bonus group holds elements it slides
// in with a title and one numbered line per element; a line is crossed out with a pen once
// its element is done, and the panel slides away when the group empties. With tips on
// task elements, a click on a line spends a charged tip on that element.
#include "game/level/hud/interface.h"
#include "game/level/tasks/element_effects.h"
#include "game/lib/movement.h"
#include "game/logic/objects/game_packets.h"
#include "imaging/images/color.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fw {
class Font;
class Image;
class Graphics;
} // namespace fw

namespace korvo::game::level {

class BonusTaskInterface {
public:
    enum State { appearing = 0, shown = 1, hiding = 2, hidden = 3 };
    static constexpr int state_shown = shown;
    static constexpr int state_cleared = hidden;
    static constexpr int title_index = -10;
    static constexpr const char* skin_node = "menu/game/interface/BonusTask";

    struct Item {
        std::wstring text;
        std::vector<std::shared_ptr<fw::Image>> lines;
        int number = 0;
        int task_index = title_index;
        int y = 0;
        bool crossed = false;
        std::shared_ptr<DisappearanceByCross> disappearance;
        int height() const;
    };

    BonusTaskInterface(InterfaceHost& host, Interface& hud, logic::GamePacketSender* packets);
    ~BonusTaskInterface();

    void update(float dt);
    void draw(fw::Graphics& g);
    void on_select_press(const math::Point2<int>& point);
    void debug_complete_item_at(const math::Point2<int>& point);
    void clear_elements();
    HudRect rect() const;
    int state() const { return m_state; }
    const std::vector<Item>& items() const { return m_items; }
    math::Point2<float> position() const { return m_position; }
    int level() const { return m_level; }
    // The item under the screen point, title included; none for -1.
    int item_at(const math::Point2<int>& point);

private:
    void start_show();
    void start_hide();
    void build_items();
    void refresh(Item& item);
    std::wstring item_text(const Item& item) const;
    const std::set<std::uint32_t>* bonus_group() const;

    InterfaceHost& m_host;
    Interface& m_hud;
    logic::GamePacketClient m_packets;
    int m_state = hidden;
    int m_level = 700000000;
    std::shared_ptr<fw::Image> m_panel_image;
    std::shared_ptr<fw::Font> m_title_font, m_items_font;
    fw::Color m_title_color{255, 255, 255, 255}, m_items_color{255, 255, 255, 255};
    std::shared_ptr<fw::Image> m_cross_image, m_instrument_image;
    math::Point2<int> m_position_src{0, 0}, m_position_dst{0, 0};
    math::Point2<float> m_position{0.0f, 0.0f};
    lib::Movement m_movement;
    std::vector<Item> m_items;
    HudRect m_elements_box;
};

} // namespace korvo::game::level
