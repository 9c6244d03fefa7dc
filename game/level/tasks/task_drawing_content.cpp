/*
 * Turns a task element into pictures and text, rendered on demand and cached. The factory reads
 * the element's type once to pick a content class; the content then holds the manager weakly and
 * asks it again at each text request. fitted_image() pulls image(), which a text content answers
 * by running refresh(), and lays the result on a size_fit canvas. Two caches are layered: strings
 * decide on a new text image, image pointers on a new canvas.
 */
#include "game/level/tasks/task_drawing_content.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "game/lib/value_parse.h"
#include "game/logic/objects/task_element_manager_base.h"
#include "game/logic/tasks/task_element.h"
#include "imaging/images/image.h"
#include "k/log.h"

namespace korvo::game::level {

namespace {

// Built on the first call, not during static initialisation. It silences the log about an
// oversized picture; the squeezing goes on regardless.
const engine::ConfigValueReadOnly<bool>& skip_image_fit_check()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@skip_checking_task_element_image_fit", false);
    return value;
}

// The element a live manager runs; none (logged) for a gone manager or one without data.
std::shared_ptr<logic::TaskElementBase> live_element(const std::weak_ptr<logic::TaskElementManagerBase>& manager)
{
    const std::shared_ptr<logic::TaskElementManagerBase> live = manager.lock();
    std::shared_ptr<logic::TaskElementBase> element = live ? live->element_data() : nullptr;
    soft_check(element != nullptr,
               "!task_element_manager.expired() && task_element_manager.lock()->task_element_data_base()");
    return element;
}

} // namespace

// A missing size_fit or contour block leaves the former values in place, so a caller may preset
// them. size_fit has no say in the answer: a node with that alone still fails the check.
bool TaskElementDrawParams::load(const std::string& node)
{
    bool text_loaded = false, contour_loaded = false;
    if (const engine::Skin* common = engine::common_skin()) {
        const std::string fit = common->string(node, "size_fit", "");
        if (!fit.empty()) {
            const auto [w, h] = lib::vector2i_from_string(fit, true);
            size_fit = {w, h};
        }
        const std::string contour_node = node + "/contour_params";
        // Colour or width must be present for the block to count; one holding nothing but alphas
        // is passed over.
        contour_loaded = common->value_exist(contour_node, "color") || common->value_exist(contour_node, "width");
        if (contour_loaded)
            contour_params = read_contour_params(*common, contour_node, contour_params);
    }
    if (const engine::Skin* app = engine::skin())
        text_loaded = text_params.load(*app, node + "/text_params", false);
    return soft_check(text_loaded || contour_loaded, "text_params_loaded || contour_params_loaded");
}

TaskElementDrawingContent::TaskElementDrawingContent(scene::GameInterface* desktop,
                                                     std::weak_ptr<logic::TaskElementManagerBase> manager,
                                                     TaskElementDrawParams params)
    : m_desktop(desktop), m_manager(std::move(manager)), m_params(std::move(params))
{
}

TaskElementDrawingContent::~TaskElementDrawingContent() = default;

const std::vector<std::shared_ptr<fw::Image>>& TaskElementDrawingContent::line_images()
{
    static const std::vector<std::shared_ptr<fw::Image>> none;
    return none;
}

std::shared_ptr<fw::Image> TaskElementDrawingContent::fitted_image()
{
    // Asked before image(): with the manager gone a text content reads an empty text, and its
    // picture and then the canvas would be dropped.
    if (m_manager.expired())
        return m_fitted;
    std::shared_ptr<fw::Image> picture = image();
    // Pointers are compared, not pixels. Holding m_fitted_source keeps the old picture allocated,
    // so a new one can't turn up at the same address and pass for it. Both start null, so a
    // content without a picture returns null here.
    if (picture == m_fitted_source)
        return m_fitted;
    const int W = m_params.size_fit.x, H = m_params.size_fit.y;
    if (!picture) {
        m_fitted.reset();
    } else {
        // One side over is enough: with 64 by 64, an 80 by 40 picture is logged for its width.
        if ((picture->GetWidth() > W || picture->GetHeight() > H) && !skip_image_fit_check().get())
            soft_check_failed("Содержимое элемента задания не влезло в size_fit и будет сжатым");
        m_fitted = fit_into_canvas(picture, W, H);
    }
    m_fitted_source = picture;
    return m_fitted;
}

std::shared_ptr<fw::Image> TaskElementObjByImageDrawingContent::image()
{
    // Once made, the picture is final: later changes to the element's representation don't reach
    // it. A failed attempt leaves null here, so the next call tries again.
    if (m_picture)
        return m_picture;
    if (!soft_check(m_desktop && !m_manager.expired(), "game_desktop && !task_element_manager.expired()"))
        return m_picture;
    const std::shared_ptr<logic::TaskElementManagerBase> manager = m_manager.lock();
    // The cast yields null both for a manager without data and for another kind of element, so one
    // check covers the two.
    const auto element = std::dynamic_pointer_cast<logic::TaskElementObjByImage>(manager->element_data());
    if (!soft_check(element != nullptr, "task_element_data"))
        return m_picture;
    m_picture = make_task_element_images(*m_desktop, element->presentation_data_id, element->representation_type,
                                         element->representation_angle, element->representation_reflected_hor,
                                         element->representation_reflected_ver, m_params.size_fit,
                                         m_params.contour_params)
                    .image;
    return m_picture;
}

// Brings the images in line with text(). Only the string decides: a text that yielded no image is
// not tried again until it changes, and an empty first text stops at the comparison because m_text
// starts empty.
void TaskElementDrawingContentText::refresh()
{
    std::wstring current = text();
    if (current == m_text)
        return;
    if (current.empty()) {
        m_text_image.reset();
        m_line_images.clear();
    } else {
        // The layout is given the width but not the height, so a long text can still exceed
        // size_fit.y; hence the check afterwards.
        TaskElementImages images = task_element_text_images(current, m_params.text_params, m_params.size_fit.x);
        m_text_image = images.image;
        m_line_images = std::move(images.line_images);
        soft_check(!m_size_fit_check || !m_text_image ||
                       (m_text_image->GetWidth() <= m_params.size_fit.x && m_text_image->GetHeight() <= m_params.size_fit.y),
                   "!m_size_fit_check || !task_element_images.image || (task_element_images.image->GetWidth() <= "
                   "draw_params.size_fit.x() && task_element_images.image->GetHeight() <= draw_params.size_fit.y())");
    }
    // Stored last: if rendering throws, the old text stays and the next call renders again.
    m_text = std::move(current);
}

std::shared_ptr<fw::Image> TaskElementDrawingContentText::image()
{
    refresh();
    return m_text_image;
}

const std::vector<std::shared_ptr<fw::Image>>& TaskElementDrawingContentText::line_images()
{
    refresh();
    return m_line_images;
}

namespace {

// The element of a by-title content: none for a gone manager, or (logged) another kind.
const logic::TaskElementObjByTitle* title_element(const std::shared_ptr<logic::TaskElementBase>& element)
{
    if (!element)
        return nullptr;
    if (!soft_check(element->type == logic::task_element_obj_by_title,
                    "task_element_base.type == task_element_obj_by_title"))
        return nullptr;
    // The type test above is what makes this cast valid, as static_cast checks nothing itself. The
    // pointer owns nothing: the caller's shared_ptr must outlive its use.
    return static_cast<const logic::TaskElementObjByTitle*>(element.get());
}

} // namespace

std::wstring TaskElementObjByTitleDrawingContent::text()
{
    const std::shared_ptr<logic::TaskElementBase> element = live_element(m_manager);
    const logic::TaskElementObjByTitle* by_title = title_element(element);
    return by_title ? scene::obj_title_text(by_title->title_key) : std::wstring();
}

std::string TaskElementObjByTitleDrawingContent::text_key()
{
    const std::shared_ptr<logic::TaskElementBase> element = live_element(m_manager);
    const logic::TaskElementObjByTitle* by_title = title_element(element);
    return by_title ? "menu/objs/" + by_title->title_key : std::string();
}

std::wstring TaskElementObjsByKeysDrawingContent::text()
{
    const std::shared_ptr<logic::TaskElementBase> element = live_element(m_manager);
    if (!element)
        return {};
    if (!soft_check(element->type == logic::task_element_objs_by_keys,
                    "task_element_base.type == task_element_objs_by_keys"))
        return {};
    return objs_by_keys_title(static_cast<const logic::TaskElementObjsByKeys&>(*element));
}

std::shared_ptr<TaskElementDrawingContent>
create_task_element_drawing_content(scene::GameInterface* desktop,
                                    const std::weak_ptr<logic::TaskElementManagerBase>& manager,
                                    const TaskElementDrawParams& params)
{
    const std::shared_ptr<logic::TaskElementManagerBase> live = manager.lock();
    const std::shared_ptr<logic::TaskElementBase> element = live ? live->element_data() : nullptr;
    if (!soft_check(element != nullptr, "!manager.expired() && manager.lock()->task_element_data_base()")) {
        soft_check_failed("false");
        return nullptr;
    }
    // The element serves here just for its type; the content gets the weak manager and its own
    // copy of params, so it keeps neither manager nor element alive.
    switch (element->type) {
    case logic::task_element_obj_by_title:
        return std::make_shared<TaskElementObjByTitleDrawingContent>(desktop, manager, params);
    case logic::task_element_obj_by_image:
        return std::make_shared<TaskElementObjByImageDrawingContent>(desktop, manager, params);
    case logic::task_element_objs_by_keys:
        return std::make_shared<TaskElementObjsByKeysDrawingContent>(desktop, manager, params);
    case logic::task_element_type_invalid:
    case -1:
        soft_check_failed("Wrong task_element.type");
        soft_check_failed("content");
        soft_check_failed("false");
        return nullptr;
    default:
        soft_check_failed("false");
        soft_check_failed("content");
        soft_check_failed("false");
        return nullptr;
    }
}

} // namespace korvo::game::level
