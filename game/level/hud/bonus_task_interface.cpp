/*
 * Runs the HUD panel that lists the bonus task: a title and, below it, the numbered elements of
 * the task list's output group 1. update moves the panel through hidden, appearing, shown and
 * hiding, led by whether that group is empty, and the lines are built when the panel starts to
 * appear and dropped once it has slid away. A packet about an erased element marks its line as
 * crossed, after which update advances the crossing and draw paints it. Hovering, clicks and the
 * debug completion all find their line through item_at.
 */
#include "game/level/hud/bonus_task_interface.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/level/hud/task_list_interface.h"
#include "game/level/tasks/task_contents.h"
#include "game/lib/value_parse.h"
#include "game/lib/value_readers.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "imaging/images/image.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::game::level {

namespace {

// The sub-node brings its own slash: "/title" gives the title's node below the panel's, and no
// argument gives the panel's node itself.
std::string node(const char* sub = "") { return std::string(BonusTaskInterface::skin_node) + sub; }

math::Point2<int> point_of(const std::string& text)
{
    const auto [x, y] = lib::vector2i_from_string(text, true);
    return {x, y};
}

} // namespace

// The sum of the line pictures' heights, a null line counting 0. An item that was not refreshed
// yet has no lines and so no height.
int BonusTaskInterface::Item::height() const
{
    int h = 0;
    for (const auto& line : lines)
        h += line ? line->GetHeight() : 0;
    return h;
}

BonusTaskInterface::BonusTaskInterface(InterfaceHost& host, Interface& hud, logic::GamePacketSender* packets)
    : m_host(host), m_hud(hud), m_packets(packets)
{
    // This cache lives only as long as the constructor; the members keep the pictures.
    gui::ImagesCache images;
    m_panel_image = images.load_image("data/Gui/images/bonus_task", lib::no_check);
    m_cross_image = images.load_image("data/gui/images/bonus_task_item_cross", lib::no_check);
    m_instrument_image = images.load_image("data/gui/images/bonus_task_item_cross_instrument", lib::no_check);
    const engine::Skin* common = engine::common_skin();
    // A panel without its picture is allowed and counts as 0 by 0.
    const math::Dimensions2<int> panel_size =
        m_panel_image ? math::Dimensions2<int>{m_panel_image->GetWidth(), m_panel_image->GetHeight()}
                      : math::Dimensions2<int>{0, 0};
    // The skin may name both ends of the slide. Otherwise its one position is the resting place,
    // and the slide starts one panel width to the left: position 10, 50 with a panel 200 wide
    // starts at -190, 50.
    if (common && common->value_exist(node(), "position_src") && common->value_exist(node(), "position_dst")) {
        m_position_src = point_of(common->string(node(), "position_src", ""));
        m_position_dst = point_of(common->string(node(), "position_dst", ""));
    } else {
        if (common && common->value_exist(node(), "position"))
            m_position_dst = common->position(node());
        m_position_src = {m_position_dst.x - panel_size.x, m_position_dst.y};
    }
    m_position = {static_cast<float>(m_position_src.x), static_cast<float>(m_position_src.y)};
    if (common) {
        const int plane_index = common->int_value(node(), "plane_index", -1);
        // Only -1 or another value matters here: -1, also used when the skin gives no index,
        // selects the higher level.
        m_level = plane_index == -1 ? 700000000 : 600000000;
        const math::Point2<int> p = common->position(node("/elements_box"));
        const math::Dimensions2<int> d = common->dimensions(node("/elements_box"));
        // Stored as edges relative to the panel's corner: position 20, 30 and size 150 by 200
        // become 20, 30, 170, 230. Drawing and hit tests add the panel's place.
        m_elements_box = {p.x, p.y, p.x + d.x, p.y + d.y};
        // A node without an id leaves the font null; refresh then fails its soft check and the
        // item gets no lines.
        m_title_font = common->value_exist(node("/title"), "id") ? common->font_by_node(node("/title")) : nullptr;
        m_items_font = common->value_exist(node("/items"), "id") ? common->font_by_node(node("/items")) : nullptr;
        const std::string title_colour = common->string(node(), "title_color", "");
        const std::string items_colour = common->string(node(), "items_color", "");
        // An empty colour string leaves the member's own colour in force.
        if (!title_colour.empty())
            m_title_color = lib::opaque_color(title_colour);
        if (!items_colour.empty())
            m_items_color = lib::opaque_color(items_colour);
    }
    if (m_packets.linked())
        m_packets.subscribe(logic::game_action_after_erase_from_task, [this](const logic::GameAction& action) {
            const auto* data = action.data<logic::GameActionData_EraseFromTask>();
            if (!soft_check(data != nullptr, "data"))
                return;
            // Only marks the item; the crossing itself advances in update. The test for crossed
            // keeps a repeated packet from playing the sound again, and while the panel is hidden
            // there are no items to mark.
            for (Item& item : m_items)
                if (item.task_index == data->element_index && !item.crossed) {
                    item.crossed = true;
                    engine::play_sound_file("data/sound/game/BonusTask/element_cross", false, false);
                }
        });
}

BonusTaskInterface::~BonusTaskInterface() = default;

// Null without a task list. The set lies inside the list that the game holds, so the pointer is
// fetched anew for each use and not stored.
const std::set<std::uint32_t>* BonusTaskInterface::bonus_group() const
{
    const std::shared_ptr<logic::TaskList> list = m_host.game().task_list();
    return list ? &list->output_group(1) : nullptr;
}

// The resting place, whatever the state: the rectangle does not follow the panel while it slides.
HudRect BonusTaskInterface::rect() const
{
    const int w = m_panel_image ? m_panel_image->GetWidth() : 0, h = m_panel_image ? m_panel_image->GetHeight() : 0;
    return {m_position_dst.x, m_position_dst.y, m_position_dst.x + w, m_position_dst.y + h};
}

void BonusTaskInterface::clear_elements()
{
    m_state = hidden;
    m_items.clear();
}

void BonusTaskInterface::start_show()
{
    m_state = appearing;
    m_movement.start(0.0f, 1.0f, {1.0f, 1.0f, 1.0f});
    // The items are fixed here: an element that joins the group later has no line until the panel
    // next appears.
    build_items();
    engine::play_sound_file("data/sound/game/BonusTask/appear", false, false);
}

// The movement runs from 0 to 1 as in start_show; update reverses it for this state. The items
// stay, so that the lines slide out with the panel.
void BonusTaskInterface::start_hide()
{
    m_state = hiding;
    m_movement.start(0.0f, 1.0f, {1.0f, 1.0f, 0.0f});
    engine::play_sound_file("data/sound/game/BonusTask/disappear", false, false);
}

// A negative task index marks the title, whose text comes from the skin. An element gets its
// number in front, so the third one reads "3. " and its text.
std::wstring BonusTaskInterface::item_text(const Item& item) const
{
    if (item.task_index < 0) {
        const engine::Skin* skin = engine::skin();
        return skin ? skin->text(node("/title")) : std::wstring();
    }
    logic::Game& game = m_host.game();
    const std::shared_ptr<logic::TaskList> list = game.task_list();
    std::wstring text = task_element_text(game, list.get(), item.task_index);
    // Elements of an image list may have no text of their own. They take the title of the pictured
    // object through its presentation data; an index past the images leaves the text empty, and
    // the number alone is shown.
    if (text.empty() && list && list->type() == logic::task_list_type_images) {
        const auto* images = dynamic_cast<const logic::TasksListImages*>(list.get());
        if (soft_check(images != nullptr, "dynamic_cast<const TasksListImages*>(m_game_desktop.game().task_list().get())") &&
            static_cast<std::size_t>(item.task_index) < images->images().size()) {
            const auto data = game.objs_data_manager().presentation_data(
                images->images()[static_cast<std::size_t>(item.task_index)].presentation_data_id);
            const std::string key = data ? std::string(data->title_key.c_str()) : std::string();
            if (soft_check(!key.empty(), "!title_key_.empty()"))
                if (const engine::Skin* skin = engine::skin())
                    text = skin->text("menu/objs/" + key);
        }
    }
    return std::to_wstring(item.number) + L". " + text;
}

// Called every frame for every item, so the line pictures are rebuilt only when the text has
// changed.
void BonusTaskInterface::refresh(Item& item)
{
    // The test for disappearance makes the first build happen even for an empty text, which equals
    // the empty text a new item starts with.
    const std::wstring text = item_text(item);
    if (text == item.text && item.disappearance)
        return;
    item.text = text;
    const bool title = item.task_index < 0;
    const std::shared_ptr<fw::Font>& font = title ? m_title_font : m_items_font;
    item.lines.clear();
    // The lines are made for the width of the elements box, held to at least 1 for a box without
    // width.
    if (soft_check(font != nullptr, title ? "m_title_font" : "m_items_font"))
        for (auto& line : gui::text_line_images(text, font, title ? m_title_color : m_items_color,
                                                std::max(1, m_elements_box.right - m_elements_box.left), false))
            item.lines.push_back(std::move(line));
    CrossParams params;
    const engine::Skin* common = engine::common_skin();
    soft_check(common && params.load_if_exists(*common, node("/Element/DisappearanceByCrossParams")), "loaded");
    // Needs the finished lines, since height() adds them up. A changed text makes a new object, so
    // the crossing of an item already crossed begins again on the new lines.
    item.disappearance = std::make_shared<DisappearanceByCross>(
        math::Dimensions2<int>{m_elements_box.right - m_elements_box.left, item.height()}, item.lines, m_cross_image,
        m_instrument_image, params);
}

// Puts the title first and the elements below it, each placed from the one before. Without a task
// list only the title is made.
void BonusTaskInterface::build_items()
{
    m_items.clear();
    Item title;
    refresh(title);
    m_items.push_back(std::move(title));
    const engine::Skin* common = engine::common_skin();
    const int title_gap = common ? common->int_value(node("/elements_box"), "title_interval_y", 0) : 0;
    const int items_gap = common ? common->int_value(node("/elements_box"), "items_interval_y", 0) : 0;
    const std::set<std::uint32_t>* group = bonus_group();
    if (!group)
        return;
    // Numbers follow the set's ascending order and not the task indices: a group of 4, 7 and 9 is
    // shown as 1, 2 and 3.
    int number = 1;
    for (std::uint32_t index : *group) {
        Item item;
        item.number = number++;
        item.task_index = static_cast<int>(index);
        // The number and the index must be set before this, as the text is made from them.
        refresh(item);
        // This reference is good only until the push_back below, which may move the items.
        const Item& previous = m_items.back();
        // A size of 1 means that only the title is there yet. With a title 30 high at 0, a title
        // gap of 10 and an items gap of 5, the first element lies at 40 and, if it is 20 high, the
        // second at 65.
        item.y = previous.y + previous.height() + (m_items.size() == 1 ? title_gap : items_gap);
        m_items.push_back(std::move(item));
    }
}

void BonusTaskInterface::update(float dt)
{
    const std::set<std::uint32_t>* group = bonus_group();
    // Without a task list the panel stays in its present state, while its items are still
    // refreshed below.
    if (group) {
        const math::Point2<float> src{float(m_position_src.x), float(m_position_src.y)};
        const math::Point2<float> dst{float(m_position_dst.x), float(m_position_dst.y)};
        switch (m_state) {
        case appearing:
            m_movement.update(dt);
            // A quarter of the way from -190 to 10 is -140.
            m_position = src + (dst - src) * m_movement.value();
            if (m_movement.complete())
                m_state = shown;
            break;
        case shown:
            if (group->empty())
                start_hide();
            break;
        case hiding:
            m_movement.update(dt);
            // The same path backwards: at a quarter of the movement the panel is still three
            // quarters of the way out, at -40 in the example above. The group is not looked at
            // here, so one that fills again waits until the panel is hidden.
            m_position = src + (dst - src) * (1.0f - m_movement.value());
            if (m_movement.complete())
                clear_elements();
            break;
        default:
            if (!group->empty())
                start_show();
            break;
        }
    }
    // Runs after the state step, so items built in this very update are covered too. Crossed lines
    // go on in every state, also while the panel slides away.
    for (Item& item : m_items) {
        refresh(item);
        if (item.crossed && soft_check(item.disappearance != nullptr, "disappearance"))
            item.disappearance->update(dt);
    }
    if (!tip_if_click_on_task_element())
        return;
    const int at = item_at(m_host.cursor_pos());
    if (at < 0)
        return;
    const int task_index = m_items[static_cast<std::size_t>(at)].task_index;
    soft_check(task_index != logic::task_element_id_necessary_action,
               "element->task_index != TaskList::task_element_id_necessary_action()");
    // The title lies in the list as well but has a negative index and leaves the HUD's hover
    // alone.
    if (task_index >= 0)
        m_hud.set_hovered(m_host.game().tip_charged() ? 6 : 7);
}

void BonusTaskInterface::draw(fw::Graphics& g)
{
    if (!m_hud.is_task_list_active() || m_state == hidden)
        return;
    const bool moving = m_state != shown;
    // At rest the whole-number destination is used rather than the computed position, so that
    // rounding in the movement cannot shift the panel.
    const math::Point2<float> at = moving ? m_position
                                          : math::Point2<float>{float(m_position_dst.x), float(m_position_dst.y)};
    if (m_panel_image)
        gui::draw_image_at(g, m_panel_image.get(), at, 255, !moving);
    for (Item& item : m_items) {
        if (!item.disappearance)
            continue;
        const math::Point2<float> p{at.x + float(m_elements_box.left), at.y + float(m_elements_box.top + item.y)};
        // While sliding, the lines are drawn at fractional places, moved by half a pixel; at rest
        // they are drawn at whole ones.
        if (moving)
            item.disappearance->draw_f(g, {p.x - 0.5f, p.y - 0.5f});
        else
            item.disappearance->draw(g, {static_cast<int>(p.x), static_cast<int>(p.y)});
    }
    // A second pass over all items, so that what draw_over paints for one line is not covered by
    // the lines below it.
    for (Item& item : m_items)
        if (item.disappearance)
            item.disappearance->draw_over(
                g, {at.x + float(m_elements_box.left), at.y + float(m_elements_box.top + item.y)}, !moving);
}

// Gives the item under the point, or -1, also for the gaps between items. The title can be the
// answer too, so callers check task_index. It follows the panel's present place, even while it
// slides.
int BonusTaskInterface::item_at(const math::Point2<int>& point)
{
    const int x0 = static_cast<int>(m_position.x), y0 = static_cast<int>(m_position.y);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        // The height depends on the text, so the lines are brought up to date before the test.
        refresh(item);
        const int top = y0 + m_elements_box.top + item.y;
        // Right and bottom edges are outside: with the panel at 10 and a box from 20 to 170, x
        // runs from 30 to 179.
        if (point.x >= x0 + m_elements_box.left && point.x < x0 + m_elements_box.right && point.y >= top &&
            point.y < top + item.height())
            return static_cast<int>(i);
    }
    return -1;
}

void BonusTaskInterface::on_select_press(const math::Point2<int>& point)
{
    const int at = item_at(point);
    if (at < 0)
        return;
    const int task_index = m_items[static_cast<std::size_t>(at)].task_index;
    if (!soft_check(task_index >= 0, "element->task_index >= TaskList::task_element_id_begin()"))
        return;
    if (!tip_if_click_on_task_element())
        return;
    // A tip is used only when one is charged; otherwise the player is told that none is available.
    if (m_host.game().tip_charged())
        m_host.show_tip_on_objs(m_host.game().use_tip_for_index(task_index));
    else
        m_host.show_tip_not_available();
}

void BonusTaskInterface::debug_complete_item_at(const math::Point2<int>& point)
{
    const int at = item_at(point);
    const std::shared_ptr<logic::TaskList> list = m_host.game().task_list();
    if (at < 0 || !complete_task_element_by_click() || !list)
        return;
    const int task_index = m_items[static_cast<std::size_t>(at)].task_index;
    // The title must go no further: its negative index would turn into a huge one in the cast
    // below.
    if (task_index < 0)
        return;
    // Takes the objects of kind 0 from every variant of the element, not just from the first one
    // that would do.
    for (const auto& variant : logic::objs_for_task_element(m_host.game(), *list, static_cast<std::uint32_t>(task_index), true))
        for (const auto& [obj, kind] : variant)
            if (obj && kind == 0)
                m_host.game().try_take_obj(obj);
}

} // namespace korvo::game::level
