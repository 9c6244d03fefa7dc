#pragma once
// The parts a compound object still lacks, shown as items around it while its task
// element is on show: an item lights up when its part may be installed and completes
// once the part is in (after the part's flight has landed); the items go when the
// element is complete. Meanwhile the compound object can be neither taken nor changed.
// Clicking the object shows or hides the items; clicking an item spends a tip to point
// at the object that supplies its part.
#include <functional>
#include <memory>
#include <vector>

#include "game/logic/objects/game_packets.h"
#include "game/scene/items/obj_items_drawer.h"
#include "game/scene/renderers.h"

namespace fw {
class Image;
}
namespace korvo::game::logic {
class MaterialObj;
class TaskElementCompoundComplete;
} // namespace korvo::game::logic

namespace korvo::game::level {

class CompoundObjItemsRenderer : public scene::BasicGameRenderer,
                                 public std::enable_shared_from_this<CompoundObjItemsRenderer> {
public:
    // The picture of a part: the supplying object in the state that installs the part.
    using ContentMaker = std::function<std::shared_ptr<fw::Image>(const logic::MaterialObj& supplier, unsigned state)>;
    static constexpr std::int32_t drawing_level = 546000000;

    CompoundObjItemsRenderer(scene::GameInterface& desktop, std::shared_ptr<logic::TaskElementCompoundComplete> element,
                             ContentMaker content, std::string item_graphics_dir);
    ~CompoundObjItemsRenderer() override;

    bool expired() const override;
    void draw(fw::Graphics& graphics) override { m_drawer.draw(graphics); }
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;
    bool visible_while_paused() const override { return true; }

    // Where the part's flight lands.
    math::Point2F item_position(int item_index) const { return m_drawer.item_position(item_index); }
    const scene::ObjItemsDrawer& drawer() const { return m_drawer; }
    // The item under the point whose part is not in yet, -1 for none.
    int hintable_item(const math::Point2F& point) const;

private:
    struct Item {
        int part_index = -1;
    };
    void subscribe();
    void build_items();
    void refresh_items();
    void hint();
    void update_cursor();
    // Parts may go into the compound object now (the level may allow them only while the
    // task list asks for the object).
    bool parts_allowed() const;
    bool items_shown() const { return m_drawer.all_items_shown(); }

    logic::GamePacketClient m_packets;
    std::shared_ptr<logic::TaskElementCompoundComplete> m_element;
    bool m_element_completed = false;
    std::weak_ptr<logic::MaterialObj> m_base_obj;
    ContentMaker m_content;
    std::string m_item_graphics_dir;
    std::vector<Item> m_items;
    scene::ObjItemsDrawer m_drawer;
};

} // namespace korvo::game::level
