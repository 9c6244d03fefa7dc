#pragma once
// The task list's hint picture: in a box of its own, the picture of the object that would
// complete the element under the cursor, fading in as the cursor comes to an element and
// out as it leaves (a new picture waits for the old one's fade). Lists of pictures show
// none: their cells are pictures already.
#include "game/level/hud/interface.h"
#include "game/level/tasks/element_effects.h"
#include "game/logic/level/contour.h"
#include "game/logic/objects/game_packets.h"

#include <memory>
#include <string>

namespace fw {
class Graphics;
class Image;
} // namespace fw

namespace korvo::game::gui {
class TooltipController;
}

namespace korvo::game::level {

class TaskListInterface;

class TaskElementHintImage {
public:
    TaskElementHintImage();
    ~TaskElementHintImage();
    TaskElementHintImage(const TaskElementHintImage&) = delete;
    TaskElementHintImage& operator=(const TaskElementHintImage&) = delete;

    // Set up from the common skin node (its "position" and "dimensions"); without a
    // position the box is empty and nothing is ever shown.
    void init(TaskListInterface& panel, logic::GamePacketSender* packets, const std::string& skin_path);
    void update(float dt);
    void draw(fw::Graphics& g);
    void hide();

    const HudRect& box() const { return m_box; }
    // Over the box, when no lesson explains the box: the tooltip skin's own text.
    const gui::TooltipController* tooltip() const { return m_tooltip.get(); }
    int element_index() const { return m_element_index; }
    const std::shared_ptr<fw::Image>& image() const { return m_new_image; }
    bool fading_in() const { return m_appearance != nullptr; }
    bool fading_out() const { return m_disappearance != nullptr; }

private:
    bool active() const;
    void show(int index);
    std::shared_ptr<fw::Image> picture_of(int index) const;

    TaskListInterface* m_panel = nullptr;
    logic::GamePacketClient m_packets;
    HudRect m_box;
    logic::ContourParams m_contour;
    AlphaParams m_appearance_params{255.0f, 255.0f};
    AlphaParams m_disappearance_params{0.0f, 255.0f};
    std::shared_ptr<fw::Image> m_old_image, m_new_image;
    int m_element_index = -1;
    std::shared_ptr<DisappearanceByAlpha> m_disappearance;
    std::shared_ptr<ElementAppearanceByAlpha> m_appearance;
    std::unique_ptr<gui::TooltipController> m_tooltip;
};

} // namespace korvo::game::level
