#pragma once
// The HUD's task list: what the player still has to find. One cell per element of the
// level task list's first output group, laid out in a grid of columns and rows inside a
// rectangle of the skin. Cells fade in while their column rests, play their
// disappearance effect once their element is done (holding the element's completion
// back until it has finished), and the cells below a removed one slide up. The panel
// refills the task list's visible group whenever nothing moves, answers which cell
// shows an element (so that a taken object can fly to it), and turns a click on a
// cell into a tip.
//
//   TaskListInterface panel(host, hud, packets, "menu/game/interface/tasks_list");
//   panel.update(dt);   // every step of the level while it runs
//   panel.draw(g);      // in the HUD's drawing pass
#include "game/level/hud/interface.h"
#include "game/level/hud/task_element_hint_image.h"
#include "game/level/tasks/element_effects.h"
#include "game/level/tasks/task_contents.h"
#include "game/lib/movement.h"
#include "game/lib/value_readers.h"
#include "game/logic/level/contour.h"
#include "game/logic/objects/game_packets.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Font;
}
namespace korvo::engine {
class Skin;
class TextSpotProp;
} // namespace korvo::engine
namespace korvo::game::gui {
class TooltipController;
}
namespace korvo::game::logic {
class MaterialObj;
class TaskList;
class TaskElementBase;
} // namespace korvo::game::logic

namespace korvo::game::level {

class TaskListInterface;

enum ElementSizeType : int { element_size_const = 0, element_size_fit = 1, element_size_types_num = 2 };
enum ElementsColPlacingType : int { elements_col_with_interval = 0, elements_col_evenly = 1, elements_col_placing_types_num = 2 };

// The common skin lets a click on a task element spend a tip on it ("menu/game").
bool tip_if_click_on_task_element();
// The developer's switch: a right click on an element takes the objects that complete it.
bool complete_task_element_by_click();

// "const" 0, "fit" 1; any other word is logged and gives 2.
int element_size_type_from_str(const std::string& word);
// "with_interval" 0, "evenly" 1; any other word is logged and gives 2.
int elements_col_placing_type_from_str(const std::string& word);

// One layout of the cell grid.
struct TaskOutParams {
    HudRect out_box;
    int rows_num = 1;
    int cols_num = 1;
    int element_ly_type = element_size_const;
    int element_ly_const = 0;
    int elements_col_placing_type = elements_col_with_interval;
    int elements_interval_y = 0;

    // Every key is optional and keeps the value in hand; answers whether all were there.
    bool load(const engine::Skin& skin, const std::string& node);
    friend bool operator==(const TaskOutParams&, const TaskOutParams&) = default;
};

// The common layout and one per task-list kind (titles, pairs, differences, images,
// groups), as the skin node of the panel gives them.
struct TaskListLayouts {
    static constexpr int kinds = 5;
    TaskOutParams common;
    std::array<TaskOutParams, kinds> by_kind;

    void read(const engine::Skin& skin, const std::string& node);
    // The common layout for none or an unknown kind (logged).
    const TaskOutParams& for_kind(int kind) const;
};

// One cell of the panel.
class TaskElementInterface : public std::enable_shared_from_this<TaskElementInterface> {
public:
    enum State { appearing = 0, shown = 1, disappearing = 2, finished = 3 };

    TaskElementInterface(TaskListInterface& panel, int task_index, logic::GamePacketSender* packets);
    ~TaskElementInterface();
    TaskElementInterface(const TaskElementInterface&) = delete;
    TaskElementInterface& operator=(const TaskElementInterface&) = delete;

    void update(float dt);
    void draw(fw::Graphics& g);
    void draw_over(fw::Graphics& g);

    int task_index() const { return m_task_index; }
    int state() const { return m_state; }
    float alpha() const { return m_alpha; }
    int column() const { return m_column; }
    int row() const { return m_row; }
    void set_place(int column, int row) { m_column = column, m_row = row; }
    void set_column(int column) { m_column = column; }
    math::Point2<float> position() const { return m_position; }
    void set_position(const math::Point2<float>& p) { m_position = p; }
    // (column width, cell height).
    math::Dimensions2<int> size() const;
    // One of the two movements started and not yet on its target.
    bool is_animating() const;
    std::shared_ptr<logic::TaskElementBase> task_element() const;
    const TaskElementImages& images() const { return m_images; }
    const std::wstring& text() const { return m_text; }
    void set_text(const std::wstring& text) { m_text = text; }
    void set_images(const TaskElementImages& images);
    // Rebuilt when the text or the column width changed since the last build.
    void refresh_content();
    // Starts disappearing with this effect (none: ends at its next update); game_action_task_element_content_changed.
    void set_content(std::shared_ptr<ElementDisappearance> effect);
    const std::shared_ptr<ElementDisappearance>& effect() const { return m_effect; }
    // Asks the other parts (game_action_task_element_interface_query), disappears unless one says no.
    void request_disappearance();
    void start_disappearance();
    bool disappearance_requested() const { return m_disappearance_requested; }
    // A flight to this cell clears it while the object is on its way; the disappearance
    // waits for it.
    bool take_obj_arrived() const { return m_take_obj_arrived; }
    void set_take_obj_arrived(bool arrived) { m_take_obj_arrived = arrived; }
    lib::Movement& movement_x() { return m_movement_x; }
    lib::Movement& movement_y() { return m_movement_y; }
    // A compound object's cell explains itself in a tooltip over the cell; none otherwise.
    const gui::TooltipController* tooltip() const { return m_tooltip.get(); }
    // The developer's titles editing ("debug/@task_list_elements_titles_editing"): a cell
    // whose element has a text key shows that text in a spot the layout editor can change
    // (made on first use; a missing skin text is created equal to its key). False when
    // the mode is off or the element has no key.
    bool ensure_title_text_spot();
    const engine::TextSpotProp* title_text_spot() const { return m_title_text_spot.get(); }
    // Where the cells keep their text spots' properties: the panel's skin path +
    // "/textspotprops/element" + the index.
    std::string title_properties_path() const;

private:
    void on_appeared();
    void on_may_complete(const logic::GameAction& action);
    bool needs_dialog_before_appear() const;
    void start_dialog_before_appear();
    void jump_movement(lib::Movement& movement, float value);
    std::shared_ptr<fw::MemoryImage> centred_in_cell(fw::Image* image, math::Point2<int> offset) const;

    TaskListInterface& m_panel;
    int m_column = 0, m_row = 0;
    int m_state = appearing;
    TaskElementImages m_images;
    std::wstring m_text;
    int m_last_column_width = -1;
    int m_task_index;
    bool m_disappearance_requested = false;
    math::Point2<float> m_position{0.0f, 0.0f};
    float m_alpha = 0.0f;
    lib::Movement m_movement_x, m_movement_y;
    std::shared_ptr<ElementDisappearance> m_effect;
    bool m_take_obj_arrived = true;
    logic::GamePacketClient m_packets;
    std::unique_ptr<gui::TooltipController> m_tooltip;
    std::unique_ptr<engine::TextSpotProp> m_title_text_spot;
};

class TaskListInterface {
public:
    using CellPtr = std::shared_ptr<TaskElementInterface>;

    TaskListInterface(InterfaceHost& host, Interface& hud, logic::GamePacketSender* packets, std::string skin_path);
    ~TaskListInterface();
    TaskListInterface(const TaskListInterface&) = delete;
    TaskListInterface& operator=(const TaskListInterface&) = delete;

    // Once per step while the level runs (not while it is paused).
    void update(float dt);
    void draw(fw::Graphics& g);
    void on_select_press(const math::Point2<int>& point);
    void on_context_press(const math::Point2<int>& point);
    // The game has a new task list: every cell fades out, the title goes and the list's
    // capacity comes down to what the grid can show. The panel adopts the new list once
    // its last old cell is gone.
    void on_task_list_set();
    // Every cell at once, without effects.
    void clear();
    // Every cell, and the hint picture goes too.
    void reset();

    // ---- the grid ----
    const TaskOutParams& layout() const;
    const TaskListLayouts& layouts() const { return m_layouts; }
    // Another grid for the cells placed from now on (tools and tests lay out by hand).
    void set_layouts(const TaskListLayouts& layouts) { m_layouts = layouts; }
    // The layout's box, its top moved down by the title's height while there is a title.
    HudRect rect() const;
    int column_width() const;
    int element_height(const TaskElementInterface& cell) const;
    int image_height(const TaskElementImages& images) const;
    math::Dimensions2<int> element_size(const TaskElementInterface& cell) const;
    math::Point2<int> cell_position(int column, int row) const;
    int rows_above(const TaskElementInterface& cell) const;
    int column_free_space(int column) const;
    bool column_idle(int column) const;
    bool all_idle() const;
    bool element_done(const TaskElementInterface& cell) const;
    // Places a new cell for the element; false when no column has room (the element
    // stays in the task list and is tried again once a cell has gone).
    bool add_element(int index);

    // ---- cells ----
    const std::vector<CellPtr>& elements() const { return m_elements; }
    int element_count() const { return static_cast<int>(m_elements.size()); }
    CellPtr element_at(const math::Point2<float>& point) const;
    CellPtr find_element(int index) const;
    bool has_element(int index) const { return find_element(index) != nullptr; }
    std::wstring element_text(int index) const;
    // The skin key of the element's text; empty when the text is built or a picture.
    std::string element_text_key(int index) const;
    const lib::TextStyle& text_style() const { return m_text_style; }
    TaskElementImages element_images(int index) const;
    // A cell-sized picture of the cell's image, centred, fading out from its alpha.
    std::shared_ptr<DisappearanceByAlpha> render_element_image(const TaskElementInterface& cell,
                                                               const AlphaParams& params) const;
    bool hint_available(const TaskElementInterface& cell) const;
    // For a list whose elements have no managers (pictures): the cell, not yet going, that
    // shows this presentation (the one a taken object of it completes).
    CellPtr cell_for_taken_presentation(const std::string& presentation_id) const;
    // The same for any list without managers: pictures by presentation, pair titles by
    // the object's title, and the one counter cell of counted pairs and differences.
    CellPtr cell_for_taken_obj(logic::MaterialObj& obj) const;

    // ---- what the cells ask ----
    std::shared_ptr<logic::TaskList> shown_task_list() const { return m_task_list.lock(); }
    const std::string& skin_path() const { return m_skin_path; }
    InterfaceHost& host() const { return m_host; }
    logic::GamePacketClient& packets() { return m_packets; }
    float appear_alpha_speed() const { return m_appear_alpha_speed; }
    const lib::MovementParams& joining() const { return m_joining; }
    const lib::MovementParams& joining_x() const { return m_joining_x; }
    // Contents of elements that found no room, kept for the next try.
    const std::map<int, TaskElementImages>& pending_contents() const { return m_pending; }
    const TaskElementHintImage& hint_image() const { return m_hint_image; }

private:
    void read_skin();
    void adopt_and_fill(const std::shared_ptr<logic::TaskList>& list);
    void make_title();
    void join_columns();
    bool place_element(int index, int column, int row, int free_space);
    // Why the element of that height found no room in the column.
    void log_no_room(int index, int column, int height) const;
    void on_get_task_element_interface(const logic::GameAction& action);
    void on_erase_from_task(const logic::GameAction& action);
    void limit_capacity(logic::TaskList& list) const;

    InterfaceHost& m_host;
    Interface& m_hud;
    std::string m_skin_path;
    logic::GamePacketClient m_packets;
    std::weak_ptr<logic::TaskList> m_task_list;
    bool m_adopted = false;
    std::shared_ptr<fw::Image> m_title_image;
    std::vector<CellPtr> m_elements;
    TaskElementHintImage m_hint_image;
    TaskListLayouts m_layouts;
    std::map<int, TaskElementImages> m_pending;
    float m_appear_alpha_speed = 255.0f;
    lib::TextStyle m_text_style;
    std::shared_ptr<fw::Font> m_title_font;
    fw::Color m_title_color{255, 255, 255, 255};
    lib::MovementParams m_joining{100.0f, 100.0f, 100.0f};
    bool m_joining_x_enabled = false;
    lib::MovementParams m_joining_x{100.0f, 100.0f, 100.0f};
    logic::ContourParams m_contour;
};

} // namespace korvo::game::level
