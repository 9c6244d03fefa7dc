/*
 * Keeps one picture for the hint box and swaps it as the cursor moves over the task list's cells.
 * The set up fixes the box, the contour and both fades; after that, each update compares the cell
 * under the cursor with the remembered element index and calls show when they differ. show turns
 * the present picture into a fading one and asks picture_of for the next. A running fade out is
 * served first by both update and draw, so the next picture waits unseen at alpha 0.
 */
#include "game/level/hud/task_element_hint_image.h"

#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/tooltips.h"
#include "game/level/hud/task_list_interface.h"
#include "game/level/tasks/task_contents.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasklist/task_list_analysis.h"
#include "imaging/images/image.h"
#include "k/log.h"

namespace korvo::game::level {

TaskElementHintImage::TaskElementHintImage() = default;
TaskElementHintImage::~TaskElementHintImage() = default;

void TaskElementHintImage::init(TaskListInterface& panel, logic::GamePacketSender* packets, const std::string& skin_path)
{
    m_panel = &panel;
    m_packets.set_sender(packets);
    // What an earlier set up left goes first, so that the early return below leaves neither
    // picture nor tooltip behind.
    hide();
    m_tooltip.reset();
    const engine::Skin* common = engine::common_skin();
    if (!common || !common->value_exist(skin_path, "position")) {
        m_box = {};
        return;
    }
    const math::Point2<int> p = common->position(skin_path);
    const math::Dimensions2<int> d = common->dimensions(skin_path);
    // Right and bottom are excluded: position (10, 20) with dimensions (100, 50) gives 10, 20,
    // 110, 70.
    m_box = {p.x, p.y, p.x + d.x, p.y + d.y};
    m_contour = read_contour_params(*common, skin_path + "/element_contour_params");
    m_appearance_params = load_appearance_params(*common, skin_path + "/element_appearance_params");
    m_disappearance_params = load_disappearance_params(*common, skin_path + "/element_disappearance_params");
    // A cell sends this as it begins to vanish (set_content), so the hint for its element fades
    // out with it.
    if (m_packets.linked())
        m_packets.subscribe(logic::game_action_task_element_content_changed, [this](const logic::GameAction& action) {
            const auto* data = action.data<logic::GameActionData_Value<int>>();
            if (!soft_check(data != nullptr, "data"))
                return;
            if (data->value == m_element_index)
                show(-1);
        });
    // Without a lesson's text for the box a tooltip over it tells what the box is for.
    const engine::Skin* skin = engine::skin();
    const std::wstring lesson_text =
        skin ? skin->text("menu/tutor/TutorLesson_TaskElementHintImage") : std::wstring();
    if (lesson_text.empty()) {
        m_tooltip = std::make_unique<gui::TooltipController>(&panel.host().control(), "menu/tutor/tooltip_with_pointer",
                                                            lesson_text);
        gui::set_control_rect(*m_tooltip, {m_box.left, m_box.top, m_box.right, m_box.bottom});
    }
}

bool TaskElementHintImage::active() const
{
    const std::shared_ptr<logic::TaskList> list = m_panel ? m_panel->shown_task_list() : nullptr;
    return list && list->type() != logic::task_list_type_images;
}

// Drops everything at once, without a fade. The index -1 makes the next update treat a cell under
// the cursor as newly entered.
void TaskElementHintImage::hide()
{
    m_old_image.reset();
    m_disappearance.reset();
    m_new_image.reset();
    m_appearance.reset();
    m_element_index = -1;
}

// The first object of the first variant stands for the element. After a null result show still
// keeps the index, so the attempt is not repeated while the cursor stays on the cell.
std::shared_ptr<fw::Image> TaskElementHintImage::picture_of(int index) const
{
    const std::shared_ptr<logic::TaskList> list = m_panel->shown_task_list();
    if (!soft_check(list != nullptr, "!m_task_list_interface.elements_task_list().expired()") || index < 0)
        return nullptr;
    logic::Game& game = m_panel->host().game();
    const logic::ActionsVariants variants = logic::objs_for_task_element(game, *list, static_cast<std::uint32_t>(index), true);
    if (!soft_check(!variants.empty(), "!objs_variants.empty()") ||
        !soft_check(!variants[0].empty(), "!objs_variants[0].empty()"))
        return nullptr;
    const auto& [obj, kind] = variants[0][0];
    if (!obj || kind < 0 || kind > 2)
        return nullptr;
    if (kind == logic::move_obj_action)
        soft_check_failed("TaskElementHintImage for task_element_obj_move");
    scene::GameInterface* drawing = m_panel->host().drawing_services();
    if (!drawing)
        return nullptr;
    const logic::ObjBox& box = obj->position().image_box;
    return make_task_element_images(*drawing, obj->presentation_curr_name(), logic::representation_contour, box.angle(),
                                    box.mirror_x, box.mirror_y, {m_box.right - m_box.left, m_box.bottom - m_box.top},
                                    m_contour)
        .image;
}

void TaskElementHintImage::show(int index)
{
    m_element_index = index;
    // The fade out starts from the alpha reached: a fade in stopped at 100 goes out from 100, a
    // full picture from 255. One already running is left alone, because the picture waiting behind
    // it has not been drawn yet and can simply be replaced.
    if (!m_disappearance) {
        if (m_appearance) {
            m_old_image = m_appearance->image();
            m_disappearance = std::make_shared<DisappearanceByAlpha>(m_old_image, m_appearance->alpha(), m_disappearance_params);
        } else if (m_new_image) {
            m_old_image = m_new_image;
            m_disappearance = std::make_shared<DisappearanceByAlpha>(m_old_image, 255.0f, m_disappearance_params);
        }
    }
    if (index < 0) {
        m_new_image.reset();
        m_appearance.reset();
        m_element_index = -1;
        return;
    }
    m_new_image = picture_of(index);
    if (m_new_image)
        m_appearance = std::make_shared<ElementAppearanceByAlpha>(m_new_image, 0.0f, m_appearance_params);
    else
        m_appearance.reset();
}

void TaskElementHintImage::update(float dt)
{
    if (!active()) {
        hide();
        return;
    }
    if (m_box.right <= m_box.left || m_box.bottom <= m_box.top)
        return;
    const math::Point2<int> cursor = m_panel->host().cursor_pos();
    const TaskListInterface::CellPtr cell =
        m_panel->element_at({static_cast<float>(cursor.x), static_cast<float>(cursor.y)});
    if (!cell) {
        if (m_element_index != -1)
            show(-1);
    } else if (cell->task_index() != m_element_index) {
        // A finished element gets no hint. The index then stays -1, so this runs again at the next
        // update, with nothing left to fade.
        show(m_panel->element_done(*cell) ? -1 : cell->task_index());
    }
    if (m_disappearance) {
        m_disappearance->update(dt);
        if (m_disappearance->finished()) {
            m_disappearance.reset();
            m_old_image.reset();
        }
    } else if (m_appearance) {
        m_appearance->update(dt);
        // Without the effect, draw shows the picture at the full 255.
        if (m_appearance->finished())
            m_appearance.reset();
    }
}

void TaskElementHintImage::draw(fw::Graphics& g)
{
    if (!active())
        return;
    // Centres the picture: one 60 wide in a box 100 wide starts 20 from the left. A larger one
    // sticks out on both sides.
    auto corner = [&](const std::shared_ptr<fw::Image>& image) {
        return math::Point2<int>{m_box.left + (m_box.right - m_box.left - image->GetWidth()) / 2,
                                 m_box.top + (m_box.bottom - m_box.top - image->GetHeight()) / 2};
    };
    if (m_disappearance && m_old_image)
        m_disappearance->draw(g, corner(m_old_image));
    else if (m_appearance && m_new_image)
        m_appearance->draw(g, corner(m_new_image));
    else if (m_new_image)
        gui::draw_image_at(g, m_new_image.get(), corner(m_new_image), 255);
}

} // namespace korvo::game::level
