#pragma once
// What one task element shows, for a fixed set of drawing parameters: the picture of an
// object element (in the element's representation), or the text of a titled element with
// its images. A content renders on first demand and again only when its source changes,
// and keeps answering with what it last made after its element's manager has gone.
//
//   TaskElementDrawParams params;
//   params.load("menu/game/task/TaskElementGroupElements/content_image_draw_params");
//   auto content = create_task_element_drawing_content(&desktop, manager, params);
//   if (content) draw(content->fitted_image());   // always params.size_fit big
#include "game/level/tasks/task_contents.h"
#include "game/lib/value_readers.h"
#include "game/logic/level/contour.h"
#include "k/math/vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
}
namespace korvo::game::logic {
class TaskElementManagerBase;
}

namespace korvo::game::scene {
class GameInterface;
} // namespace korvo::game::scene

namespace korvo::game::level {

// How a content draws: the size its pictures must fit, the style of its texts and the
// outline of its contour pictures.
struct TaskElementDrawParams {
    math::Dimensions2<int> size_fit{64, 64};
    lib::TextStyle text_params;
    logic::ContourParams contour_params;

    // "size_fit" ("w;h") of the common skin node, "/text_params" from the application
    // skin and "/contour_params" from the common skin; answers whether the text or the
    // contour block was there (neither is logged).
    bool load(const std::string& node);
};

class TaskElementDrawingContent {
public:
    TaskElementDrawingContent(scene::GameInterface* desktop, std::weak_ptr<logic::TaskElementManagerBase> manager,
                              TaskElementDrawParams params);
    virtual ~TaskElementDrawingContent();
    TaskElementDrawingContent(const TaskElementDrawingContent&) = delete;
    TaskElementDrawingContent& operator=(const TaskElementDrawingContent&) = delete;

    virtual std::shared_ptr<fw::Image> image() = 0;
    virtual std::wstring text() { return {}; }
    virtual std::string text_key() { return {}; }
    virtual const std::vector<std::shared_ptr<fw::Image>>& line_images();

    // The picture centred on a canvas of exactly size_fit; one that is too large is
    // squeezed axis by axis (and logged). Made again only when the picture changes.
    std::shared_ptr<fw::Image> fitted_image();

    const TaskElementDrawParams& draw_params() const { return m_params; }

protected:
    scene::GameInterface* m_desktop;
    std::weak_ptr<logic::TaskElementManagerBase> m_manager;
    TaskElementDrawParams m_params;

private:
    std::shared_ptr<fw::Image> m_fitted;
    std::shared_ptr<fw::Image> m_fitted_source;
};

// An object element's picture, made once in the element's representation.
class TaskElementObjByImageDrawingContent : public TaskElementDrawingContent {
public:
    using TaskElementDrawingContent::TaskElementDrawingContent;
    std::shared_ptr<fw::Image> image() override;

private:
    std::shared_ptr<fw::Image> m_picture;
};

// A text element: its images are made again whenever its text changes.
class TaskElementDrawingContentText : public TaskElementDrawingContent {
public:
    using TaskElementDrawingContent::TaskElementDrawingContent;
    std::shared_ptr<fw::Image> image() override;
    const std::vector<std::shared_ptr<fw::Image>>& line_images() override;
    std::wstring text() override = 0;
    // Off: a text larger than size_fit is not logged (while a size is being tried).
    void set_size_fit_check(bool check) { m_size_fit_check = check; }

private:
    void refresh();

    std::wstring m_text;
    std::vector<std::shared_ptr<fw::Image>> m_line_images;
    std::shared_ptr<fw::Image> m_text_image;
    bool m_size_fit_check = true;
};

// An object to find by its title.
class TaskElementObjByTitleDrawingContent : public TaskElementDrawingContentText {
public:
    using TaskElementDrawingContentText::TaskElementDrawingContentText;
    std::wstring text() override;
    std::string text_key() override;
};

// Objects to find by their keys: the group's title and count.
class TaskElementObjsByKeysDrawingContent : public TaskElementDrawingContentText {
public:
    using TaskElementDrawingContentText::TaskElementDrawingContentText;
    std::wstring text() override;
};

// The content of the manager's element kind; none (logged) for a gone manager or a kind
// without content.
std::shared_ptr<TaskElementDrawingContent>
create_task_element_drawing_content(scene::GameInterface* desktop,
                                    const std::weak_ptr<logic::TaskElementManagerBase>& manager,
                                    const TaskElementDrawParams& params);

} // namespace korvo::game::level
