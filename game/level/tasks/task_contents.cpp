/*
 * Builds the texts and pictures that show task-list elements. For text, task_element_text() first
 * asks task_element_text_key() for a fixed skin key and, when there is none, composes the text
 * from the element's or the list's live counts. For pictures, make_task_element_images() picks a
 * representation and either loads a file through the images cache or has
 * fitted_presentation_image() draw the object, flip it, turn it and shrink it. A missing skin,
 * object or picture gives an empty result, in many cases with a soft_check message, so callers
 * must be ready for empty strings and null images.
 */
#include "game/level/tasks/task_contents.h"

#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/logic/tasks/task_element.h"
#include "game/logic/tasks/task_element_stats.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/presentation_drawer.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "k/substitute.h"

#include <algorithm>
#include <cmath>

namespace korvo::game::level {

namespace {

const engine::Skin* app_skin() { return engine::skin(); }

std::wstring skin_text(const std::string& key)
{
    const engine::Skin* skin = app_skin();
    return skin ? skin->text(key) : std::wstring();
}

const char* const tasks_list_texts = "menu/game/interface/tasks_list";

} // namespace

// The params passed in serve as the defaults: a key missing from the node keeps the caller's
// value.
logic::ContourParams read_contour_params(const engine::Skin& skin, const std::string& node, logic::ContourParams params)
{
    const std::string colour = skin.string(node, "color", "");
    if (!colour.empty()) {
        const fw::Color c = lib::opaque_color(colour);
        // Packs the colour as 0xAARRGGBB with the top byte always full: red 255, green 128, blue 0
        // becomes 0xFFFF8000. Transparency is given apart from it, by alpha_0 and alpha_1.
        params.color = 0xFF000000u | (std::uint32_t(c.m_red) << 16) | (std::uint32_t(c.m_green) << 8) |
                       std::uint32_t(c.m_blue);
    }
    params.width = skin.int_value(node, "width", params.width);
    params.alpha_0 = skin.int_value(node, "alpha0", params.alpha_0);
    params.alpha_1 = skin.int_value(node, "alpha1", params.alpha_1);
    return params;
}

std::wstring objs_by_keys_title(const logic::TaskElementObjsByKeys& element)
{
    const std::string key = "menu/groups/" + element.title_skin_path;
    const engine::Skin* skin = app_skin();
    if (!skin)
        return {};
    // A missing title is written into the skin itself as a placeholder, so this and later lookups
    // of the key find a text, and the gap is visible on screen.
    if (!skin->text_exist(key))
        skin->set_text(key, L"TaskElementObjsByKeys::title");
    return skin->text(key) + L" " + std::to_wstring(element.num);
}

namespace {

// Finds how many parts are installed out of how many, then fills them into the text of this
// presentation. A finished element is counted from the catalogue, an unfinished one from the
// object in the game.
std::wstring compound_parts_text(logic::Game& game, const logic::TaskElementCompoundComplete& element)
{
    int installed = 0, total = 0;
    // Returns -1 for missing data or data that is not compound, which keeps that error apart from
    // a compound with 0 parts.
    auto compound_parts = [](const logic::PresentationData* p) {
        return p && p->out_type == logic::presentation_data::out_compound ? int(p->compound_out_data.parts.size()) : -1;
    };
    const auto progress = game.task_element_progress(&element);
    // Progress of exactly 1 means complete, so the object need not be looked up: with 5 parts both
    // counts become 5.
    if (progress.second && progress.second->progress == 1.0f) {
        std::shared_ptr<logic::PresentationData> data = game.objs_data_manager().presentation_data(element.presentation_data_id);
        const int parts = compound_parts(data.get());
        if (soft_check(parts >= 0, "presentation_data && presentation_data->out_type == presentation_data::out_compound"))
            installed = total = parts;
    } else if (std::shared_ptr<logic::MaterialObj> obj = logic::compound_obj_for_presentation(game, element)) {
        std::shared_ptr<logic::PresentationData> current = obj->presentation_data_curr();
        const int parts = compound_parts(current.get());
        if (soft_check(parts >= 0, "presentation_data->out_type == presentation_data::out_compound")) {
            total = parts;
            // Asks the object about each part of its current presentation; 3 set parts out of 5
            // give installed 3 and total 5.
            for (int i = 0; i < parts; ++i)
                installed += obj->is_compound_part_set(static_cast<unsigned>(i)) ? 1 : 0;
        }
    } else {
        // With no object both counts stay 0, and the text is still built with them after the
        // message.
        soft_check_failed("Не найден объект для TaskElementCompoundComplete с presentation_data_id = ",
                          element.presentation_data_id.c_str());
    }
    const engine::Skin* skin = app_skin();
    if (!skin)
        return {};
    TextSubstitutions subs;
    subs.set(L"%parts_installed%", installed);
    subs.set(L"%parts_total%", total);
    // The key ends with the presentation's id, so each compound object needs its own text in the
    // skin.
    return skin->text_format(std::string(tasks_list_texts) + "/TaskElementCompoundComplete/" +
                                 element.presentation_data_id.c_str(),
                             subs);
}

std::wstring place_items_text(const logic::TaskElementPlaceObjects& element)
{
    const engine::Skin* skin = app_skin();
    if (!skin)
        return {};
    TextSubstitutions subs;
    subs.set(L"%items_left%", static_cast<int>(element.items.size()));
    return skin->text_format(std::string(tasks_list_texts) + "/TaskElementPlaceObjects", subs);
}

} // namespace

// An empty result has two meanings: the text has to be composed, or the input was bad.
// task_element_text() goes on in both cases and makes its own checks.
std::string task_element_text_key(const logic::TaskList* list, int index)
{
    if (!soft_check(list != nullptr, "task_list"))
        return {};
    // Tested ahead of the negative check below, so that check cannot turn this special id away.
    if (index == logic::task_element_id_necessary_action)
        return "menu/actions/" + list->necessary_action().title_key;
    if (index < 0) {
        soft_check_failed("false");
        return {};
    }
    if (list->type() != logic::task_list_type_titles)
        return {};
    const auto* titles = dynamic_cast<const logic::TaskListTitles*>(list);
    if (!soft_check(titles != nullptr, "dynamic_cast<const TaskListTitles*>(task_list)"))
        return {};
    if (!soft_check(static_cast<std::size_t>(index) < titles->elements().size(), "(UInt)element_index < elements.size()"))
        return {};
    const std::shared_ptr<logic::TaskElementBase>& element = titles->elements()[static_cast<std::size_t>(index)].data;
    if (!element)
        return {};
    switch (element->type) {
    case logic::task_element_obj_by_title:
        return "menu/objs/" + static_cast<const logic::TaskElementObjByTitle&>(*element).title_key;
    case logic::task_element_obj_by_image:
    // These types have no fixed text. An element shown by image has none at all, and
    // task_element_text() composes the other three from their counts.
    case logic::task_element_objs_by_keys:
    case logic::task_element_compound_complete:
    case logic::task_element_place_objects: return {};
    case logic::task_element_group_elements:
        // Used as a complete skin key, unlike title_key above, which gets the "menu/objs/" prefix.
        return static_cast<const logic::TaskElementGroupElements&>(*element).title_skin_path;
    case logic::task_element_change_obj_state:
        return static_cast<const logic::TaskElementChangeObjState&>(*element).title_skin_path;
    default: soft_check_failed("Wrong task_element.type"); return {};
    }
}

std::wstring task_element_text(logic::Game& game, const logic::TaskList* list, int index)
{
    if (!soft_check(list != nullptr, "task_list"))
        return {};
    if (const std::string key = task_element_text_key(list, index); !key.empty())
        return skin_text(key);
    // A negative index without a key must stop here: the cast below would turn -1 into 4294967295.
    if (!soft_check(index >= 0, "element_index >= TaskList::task_element_id_begin()"))
        return {};
    const auto i = static_cast<std::uint32_t>(index);
    switch (list->type()) {
    case logic::task_list_type_titles: {
        const auto* titles = dynamic_cast<const logic::TaskListTitles*>(list);
        if (!titles || !soft_check(i < titles->elements().size(), "(UInt)element_index < elements.size()"))
            return {};
        const std::shared_ptr<logic::TaskElementBase>& element = titles->elements()[i].data;
        if (!element)
            return {};
        switch (element->type) {
        case logic::task_element_obj_by_image: return {};
        case logic::task_element_objs_by_keys:
            return objs_by_keys_title(static_cast<const logic::TaskElementObjsByKeys&>(*element));
        case logic::task_element_compound_complete:
            return compound_parts_text(game, static_cast<const logic::TaskElementCompoundComplete&>(*element));
        case logic::task_element_place_objects:
            return place_items_text(static_cast<const logic::TaskElementPlaceObjects&>(*element));
        // Reached by a type that should have had a fixed key but gave an empty one, such as a
        // group with a blank title_skin_path.
        default:
            soft_check_failed("element_text_skin_path().empty() for task_element with type = ",
                              logic::task_element_type_to_str(element->type));
            return {};
        }
    }
    case logic::task_list_type_pairs: {
        const auto* pairs = dynamic_cast<const logic::TasksListPairs*>(list);
        if (!pairs)
            return {};
        // In this mode the text describes the whole list, so the index plays no part. The number
        // is appended without a space, so any gap has to come from the skin's text; the group
        // titles below add their own.
        if (pairs->task_mode() == logic::pairs_task_mode_num)
            return skin_text(std::string(tasks_list_texts) + "/pairs/left") + std::to_wstring(pairs->pairs_left());
        // An index past the last title gives an empty text without a message.
        if (pairs->task_mode() == logic::pairs_task_mode_titles && i < pairs->titles().size())
            return skin_text("menu/objs/" + pairs->titles()[i] + "/pair");
        return {};
    }
    case logic::task_list_type_differences: {
        const auto* differences = dynamic_cast<const logic::TasksListDifferences*>(list);
        return differences ? skin_text(std::string(tasks_list_texts) + "/differences/left") +
                                 std::to_wstring(differences->num_left())
                           : std::wstring();
    }
    case logic::task_list_type_groups: {
        const auto* groups = dynamic_cast<const logic::TasksListGroups*>(list);
        const logic::TasksListGroups::Group* group = groups ? groups->group_at(i) : nullptr;
        return group ? skin_text("menu/groups/" + group->group_title_key) + L" " + std::to_wstring(group->num)
                     : std::wstring();
    }
    default: return {};
    }
}

// Renders the same text twice with one font, colour and width: as separate line images and as one
// whole image. Without the font both stay empty.
TaskElementImages task_element_text_images(const std::wstring& text, const lib::TextStyle& style, int width)
{
    TaskElementImages images;
    const engine::Skin* skin = app_skin();
    std::shared_ptr<fw::Font> font = skin ? skin->font_no_throw(style.font_id) : nullptr;
    if (!soft_check(font != nullptr, "font"))
        return images;
    for (auto& line : gui::text_line_images(text, font, style.color, width, false))
        images.line_images.push_back(std::move(line));
    images.image = gui::text_image(text, font, style.color, width, false);
    soft_check(images.image != nullptr, "res.image");
    return images;
}

// Largest size with the proportions of w by h that stays within width by height, never larger than
// the original. For 200 by 100 in 80 by 80, the height 80 would need a width of 160, so the width
// is held at 80 and the height becomes 80 * 80 / 160 = 40. Integer division can bring a side down
// to 0: 1000 by 1 in 50 by 50 gives 50 by 0, so callers must check the result.
math::Dimensions2<int> fitted_size(int w, int h, int width, int height)
{
    if (w <= 0 || h <= 0)
        return {0, 0};
    const int a = std::min(width, w);
    int b = std::min(height, h);
    int u = b * w / h;
    if (a < u) {
        b = u > 0 ? b * a / u : 0;
        u = a;
    }
    return {u, b};
}

// Returns an image of exactly width by height. When the size already matches, that is the caller's
// own image and not a copy, so changing the result would change the source.
std::shared_ptr<fw::Image> fit_into_canvas(const std::shared_ptr<fw::Image>& image, int width, int height)
{
    if (!image || width <= 0 || height <= 0)
        return nullptr;
    const int w = image->GetWidth(), h = image->GetHeight();
    if (w == width && h == height)
        return image;
    auto canvas = std::make_shared<fw::MemoryImage>(width, height);
    canvas->Clear();
    {
        fw::Graphics g(canvas.get());
        // A picture that fits both ways is centred at its own size. Otherwise each axis is limited
        // separately, without keeping proportions: 100 by 20 on a 50 by 50 canvas is squeezed to
        // 50 by 20 and drawn at (0, 15).
        if (width >= w && height >= h)
            g.DrawImage(image.get(), static_cast<float>((width - w) / 2), static_cast<float>((height - h) / 2));
        else
            g.DrawImage(image.get(),
                        fw::Rect(std::max(0, (width - w) / 2), std::max(0, (height - h) / 2), std::min(width, w),
                                 std::min(height, h)),
                        fw::Rect(0, 0, w, h));
    }
    canvas->BitsChanged();
    return canvas;
}

// Leaves the source untouched and returns a new image even when no flip is asked for.
std::shared_ptr<fw::MemoryImage> flipped_copy(fw::Image& image, bool flip_x, bool flip_y)
{
    const std::shared_ptr<fw::MemoryImage> copy = gui::copy_image(image);
    if (!copy || (!flip_x && !flip_y))
        return copy;
    gui::flip_image(*copy, flip_x, flip_y);
    copy->BitsChanged();
    return copy;
}

// Draws the presentation at full size, then flips, turns and shrinks it, in that order. Shrinking
// comes last because turning changes the outer size that has to fit. Returns null when the data,
// the drawer or a usable size is missing.
std::shared_ptr<fw::Image> fitted_presentation_image(scene::GameInterface& desktop, StrDup presentation_id, float angle,
                                                     bool flip_x, bool flip_y, math::Dimensions2<int> size)
{
    const auto& catalogue = desktop.objs_data_manager();
    std::shared_ptr<logic::PresentationData> data = catalogue ? catalogue->presentation_data(presentation_id) : nullptr;
    if (!soft_check(data != nullptr, "presentation_data"))
        return nullptr;
    logic::PresentationStats stats;
    // A compound presentation is drawn complete: every part set.
    if (data->out_type == logic::presentation_data::out_compound)
        stats.compound_parts_stats.assign(data->compound_out_data.parts.size(), true);
    scene::ObjDrawer drawer(desktop);
    std::shared_ptr<scene::PresentationDrawer> presentation =
        drawer.create_presentation_drawer(data, logic::ObjBox(), stats, desktop.images_cache(), true);
    if (!soft_check(presentation != nullptr, "presentation"))
        return nullptr;
    const math::RectF r = presentation->rect({0, 0});
    // Adding 0.5 before the cut rounds to the nearest pixel: a width of 40.6 becomes 41.
    const int w = static_cast<int>(r.right - r.left + 0.5f), h = static_cast<int>(r.bottom - r.top + 0.5f);
    if (!soft_check(w > 0 && h > 0, "obj_image && obj_image->GetWidth() > 0 && obj_image->GetHeight() > 0"))
        return nullptr;
    auto picture = std::make_shared<fw::MemoryImage>(w, h);
    picture->Clear();
    {
        fw::Graphics g(picture.get());
        // Shifts the drawing so that the rectangle's corner falls on the image's corner. With
        // r.left at -12 it is drawn at x 12, and nothing is lost on the left.
        presentation->draw(g, {-r.left, -r.top});
    }
    picture->BitsChanged();
    // The flip must precede the turn: mirroring an already turned picture would make it lean the
    // other way.
    std::shared_ptr<fw::MemoryImage> current = (flip_x || flip_y) ? flipped_copy(*picture, flip_x, flip_y) : picture;
    if (angle != 0.0f) {
        const float c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
        // Size of the upright box around the turned picture, with the angle in radians; the 1
        // makes up for the fraction cut off. For 100 by 40 at 45 degrees both sides are 140 *
        // 0.707 = 98.99, cut to 98, plus 1 = 99.
        const int rw = static_cast<int>(w * c + h * s) + 1, rh = static_cast<int>(h * c + w * s) + 1;
        auto turned = std::make_shared<fw::MemoryImage>(rw, rh);
        turned->Clear();
        {
            fw::Graphics g(turned.get());
            // Only the current picture's w by h area is drawn, turned about the middle of the
            // larger image.
            g.DrawImageTransformed(current.get(), fw::Rect(0, 0, w, h), 1.0f, 1.0f, angle, rw * 0.5f, rh * 0.5f);
        }
        turned->BitsChanged();
        current = turned;
    }
    const math::Dimensions2<int> fit = fitted_size(current->GetWidth(), current->GetHeight(), size.x, size.y);
    if (fit.x == current->GetWidth() && fit.y == current->GetHeight())
        return current;
    // Catches a side rounded down to 0 as well as a limit that was not positive, as when a
    // contour's margins use up the whole cell.
    if (fit.x <= 0 || fit.y <= 0)
        return nullptr;
    auto scaled = std::make_shared<fw::MemoryImage>(fit.x, fit.y);
    scaled->Clear();
    {
        fw::Graphics g(scaled.get());
        g.DrawImage(current.get(), fw::Rect(0, 0, fit.x, fit.y), fw::Rect(0, 0, current->GetWidth(), current->GetHeight()));
    }
    scaled->BitsChanged();
    return scaled;
}

// The chosen representation decides which arguments count: the file pictures ignore angle, flips
// and size_fit, and only the outline uses contour.
TaskElementImages make_task_element_images(scene::GameInterface& desktop, StrDup presentation_id, int representation,
                                           float angle, bool flip_x, bool flip_y, math::Dimensions2<int> size_fit,
                                           const logic::ContourParams& contour)
{
    TaskElementImages images;
    auto file_image = [&](const char* folder) {
        std::string id = presentation_id.c_str();
        // A four-character extension such as ".png" is not part of the file's id.
        if (id.size() > 4 && id[id.size() - 4] == '.')
            id.resize(id.size() - 4);
        gui::ImagesCache* cache = desktop.images_cache();
        std::shared_ptr<fw::Image> image = cache ? cache->object_image(std::string(folder) + id) : nullptr;
        soft_check(image != nullptr, "!image || res.image");
        images.image = image;
    };
    switch (representation) {
    case logic::representation_contour: {
        const int w = contour.width;
        // The picture is fitted into the cell less the contour's width on each side, to leave room
        // for the line. With an 80 by 80 cell and width 4 it gets 72 by 72, and inner_offset (4,
        // 4) places it inside the margin.
        std::shared_ptr<fw::Image> picture =
            fitted_presentation_image(desktop, presentation_id, angle, flip_x, flip_y,
                                      {size_fit.x - 2 * w, size_fit.y - 2 * w});
        if (!soft_check(picture && picture->GetWidth() > 0 && picture->GetHeight() > 0,
                        "obj_image_fitted && obj_image_fitted->GetWidth() > 0 && obj_image_fitted->GetHeight() > 0"))
            return images;
        // The contour is made from a copy, while the picture itself is handed on as inner_image.
        std::shared_ptr<fw::MemoryImage> source = gui::copy_image(*picture);
        const logic::ContourRect frame{0, 0, picture->GetWidth(), picture->GetHeight()};
        images.image = logic::create_contour_smooth_accurate(source.get(), frame, 0.0f, contour.color, w,
                                                             contour.alpha_0, contour.alpha_1);
        images.inner_image = picture;
        images.inner_offset = {w, w};
        return images;
    }
    case logic::representation_icon: file_image("Representations/Icons/"); return images;
    case logic::representation_part: file_image("Representations/Parts/"); return images;
    case logic::representation_original:
        images.image = fitted_presentation_image(desktop, presentation_id, angle, flip_x, flip_y, size_fit);
        // Both fields share one image here, so a change to one shows in the other; both are null
        // if the drawing failed.
        images.inner_image = images.image;
        return images;
    // This value leaves a message, while other unlisted values return empty images silently.
    case 4: soft_check_failed("size"); return images;
    default: return images;
    }
}

} // namespace korvo::game::level
