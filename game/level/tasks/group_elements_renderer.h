#pragma once
// The items of a group task element around its base object: one item per sub-element
// that has become available, showing the sub-element's picture. An item lights up when
// its element is started, completes when the element is done (once the object taken for
// it has flown in), and the items go away when the whole group is done. Clicking the base
// object shows or hides them; a click on an item does not reach the scene.
#include <functional>
#include <memory>
#include <vector>

#include "game/scene/items/obj_items_drawer.h"
#include "game/scene/renderers.h"
#include "game/logic/objects/game_packets.h"

namespace fw {
class Image;
}
namespace korvo::game::logic {
class MaterialObj;
class TaskElementBase;
class TaskElementGroupElementsManager;
} // namespace korvo::game::logic

namespace korvo::game::gui {

class TaskElementGroupElementsRenderer : public BasicGameRenderer,
                                         public std::enable_shared_from_this<TaskElementGroupElementsRenderer> {
public:
    // The picture an item shows for a sub-element; none leaves the element without item.
    using ContentMaker = std::function<std::shared_ptr<fw::Image>(const logic::TaskElementBase&)>;
    static constexpr std::int32_t drawing_level = 546000000;

    TaskElementGroupElementsRenderer(GameInterface& desktop, std::weak_ptr<logic::TaskElementGroupElementsManager> manager,
                                     ContentMaker content, std::string item_graphics_dir);
    ~TaskElementGroupElementsRenderer() override;

    bool expired() const override;
    void draw(fw::Graphics& graphics) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    // For the flight of a taken object to its item.
    math::Point2F item_position(int item_index) const;
    std::array<float, 4> item_rect(int item_index) const;
    // False while an object still flies to the item: the item waits to complete.
    void set_item_completing_avail(int item_index, bool avail);
    void show_items();

    const ObjItemsDrawer& drawer() const { return m_drawer; }
    // The item of the group's element, -1 for none.
    int item_of_element(int element_index) const;

private:
    struct ItemData {
        int element_index = -1;
    };
    std::shared_ptr<logic::TaskElementGroupElementsManager> live_manager() const { return m_manager.lock(); }
    void subscribe();
    void build_items();
    bool add_element_item(int element_index);
    void activate_items();
    void refresh_items();
    // The group's element whose manager this is, -1 for none.
    int element_of_manager(const void* manager) const;

    logic::GamePacketClient m_packets;
    std::weak_ptr<logic::TaskElementGroupElementsManager> m_manager;
    std::weak_ptr<logic::MaterialObj> m_base_obj;
    ContentMaker m_content;
    std::string m_item_graphics_dir;
    std::vector<ItemData> m_items;
    std::vector<bool> m_items_completing_avail;
    std::vector<bool> m_items_completed;
    bool m_group_completed = false;
    bool m_items_finished = false;
    ObjItemsDrawer m_drawer;
};

} // namespace korvo::game::gui
