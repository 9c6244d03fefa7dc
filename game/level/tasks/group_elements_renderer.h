#pragma once
// The items of a group task element around its base object: one item per sub-element
// that has become available, showing the sub-element's picture or text. An item lights
// up once every object its element needs can be taken, completes when the element is
// done (once the object taken for it has flown in), and the items go away when the whole
// group is done. Clicking the base
// object shows or hides them; a click on an item does not reach the scene and spends a
// tip on its element; resting the cursor on a picture item shows its object's title.
#include <functional>
#include <string>
#include <utility>
#include <memory>
#include <vector>

#include "game/scene/items/obj_items_drawer.h"
#include "game/scene/renderers.h"
#include "k/math/vector2.h"
#include "game/logic/objects/game_packets.h"

namespace fw {
class Image;
}
namespace korvo::game::logic {
class MaterialObj;
class TaskElementManagerBase;
class TooltipInterface;
class TooltipManagerInterface;
class TaskElementBase;
class TaskElementGroupElementsManager;
} // namespace korvo::game::logic

namespace korvo::game::level {

class TaskElementDrawingContent;

// What an item of a sub-element shows, and the folder of the item animations made for
// its size. Without content or folder the sub-element gets no item.
struct GroupItemContent {
    std::shared_ptr<TaskElementDrawingContent> content;
    std::string item_graphics_dir;
};

// The variant whose picture suits its size best, given each variant's picture size and
// the size it should fill: a picture that fits (no wider, no higher) beats one that does
// not; between two of the same kind the smaller misfit wins,
// |h - H| x max(w, W) + |w - W| x min(h, H); the first of equals stays. -1 for none.
int best_text_variant(const std::vector<std::pair<math::Dimensions2<int>, math::Dimensions2<int>>>& pictures_and_fits);

class TaskElementGroupElementsRenderer : public scene::BasicGameRenderer,
                                         public std::enable_shared_from_this<TaskElementGroupElementsRenderer> {
public:
    // The content of the item of the sub-element this manager runs.
    using ContentMaker = std::function<GroupItemContent(const std::weak_ptr<logic::TaskElementManagerBase>&)>;
    static constexpr std::int32_t drawing_level = 546000000;

    // The items show what the common skin's drawing parameters of group items make.
    TaskElementGroupElementsRenderer(scene::GameInterface& desktop,
                                     std::weak_ptr<logic::TaskElementGroupElementsManager> manager);
    TaskElementGroupElementsRenderer(scene::GameInterface& desktop,
                                     std::weak_ptr<logic::TaskElementGroupElementsManager> manager,
                                     ContentMaker content);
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

    const scene::ObjItemsDrawer& drawer() const { return m_drawer; }
    // What the item shows; none for an index out of range.
    std::shared_ptr<TaskElementDrawingContent> item_content(int item_index) const
    {
        return item_index >= 0 && std::size_t(item_index) < m_items.size() ? m_items[std::size_t(item_index)].content
                                                                            : nullptr;
    }
    // The item of the group's element, -1 for none.
    int item_of_element(int element_index) const;
    // The item under the point whose element is not done yet, -1 for none.
    int hintable_item(const math::Point2F& point) const;
    // The item whose tooltip is shown, -1 for none.
    int tooltip_item() const { return m_tooltip_item; }

private:
    struct ItemData {
        std::shared_ptr<TaskElementDrawingContent> content;
        int element_index = -1;
    };
    std::shared_ptr<logic::TaskElementGroupElementsManager> live_manager() const { return m_manager.lock(); }
    void subscribe();
    void build_items();
    bool add_element_item(int element_index);
    void activate_items();
    void refresh_items();
    void hint();
    void update_cursor();
    void update_tooltip();
    void hide_tooltip();
    std::string tooltip_title_key(int item) const;
    // The group's element whose manager this is, -1 for none.
    int element_of_manager(const void* manager) const;

    logic::GamePacketClient m_packets;
    std::weak_ptr<logic::TaskElementGroupElementsManager> m_manager;
    std::weak_ptr<logic::MaterialObj> m_base_obj;
    ContentMaker m_content;
    std::vector<ItemData> m_items;
    std::vector<bool> m_items_completing_avail;
    std::vector<bool> m_items_completed;
    bool m_group_completed = false;
    bool m_items_finished = false;
    scene::ObjItemsDrawer m_drawer;
    // The tooltip: the cursor seen last and when it last moved, the item shown and the
    // cursor position it was shown at; the owner's expiry forgets the item.
    math::Point2F m_last_cursor_pos{-1.f, -1.f};
    float m_last_cursor_move_time;
    // The skin's rest time before a tooltip and its stray distance, read once.
    float m_tooltip_start_time;
    float m_tooltip_hide_distance;
    int m_tooltip_item = -1;
    math::Point2F m_tooltip_anchor{0.f, 0.f};
    std::shared_ptr<logic::TooltipManagerInterface> m_tooltip_owner;
    std::weak_ptr<logic::TooltipInterface> m_tooltip;
};

} // namespace korvo::game::level
