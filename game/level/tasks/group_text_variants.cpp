/*
 * Reads the looks of group items from the common skin and builds the function that turns an
 * element's manager into item content. That function first makes the content with the picture
 * parameters and returns it unless it carries a text. A text is made again with each text variant,
 * measured, and the best suited one is returned with its own folder.
 */
#include "game/level/tasks/group_text_variants.h"

#include "engine/gui/skin.h"
#include "imaging/images/image.h"
#include "k/log.h"

namespace korvo::game::level {

namespace {

constexpr const char* group_node = "menu/game/task/TaskElementGroupElements";

// An empty folder means that the variant does not exist; its drawing parameters are then not read.
bool load_variant(const std::string& node, GroupItemsDrawParams::Variant& variant)
{
    const engine::Skin* common = engine::common_skin();
    variant.item_graphics_dir = common ? common->string(node, "item_graphics_dir", "") : std::string();
    if (variant.item_graphics_dir.empty())
        return false;
    variant.params.load(node);
    return true;
}

// A missing picture counts as 0 x 0, so that its variant still has an entry in the list of sizes.
math::Dimensions2<int> image_size(const std::shared_ptr<fw::Image>& image)
{
    return image ? math::Dimensions2<int>{image->GetWidth(), image->GetHeight()} : math::Dimensions2<int>{0, 0};
}

} // namespace

bool GroupItemsDrawParams::load()
{
    const bool image_loaded = load_variant(std::string(group_node) + "/content_image_draw_params", content_image);
    soft_check(image_loaded, "content_image_draw_params_loaded");
    // A failed load is repeated, and without clearing, the second run would append the same
    // variants again.
    content_text.clear();
    for (int i = 0;; ++i) {
        Variant variant;
        if (!load_variant(std::string(group_node) + "/content_text_draw_params/variant_" + std::to_string(i), variant))
            break;
        content_text.push_back(std::move(variant));
    }
    soft_check(!content_text.empty(), "!content_text_draw_params.empty()");
    // The pictures alone decide: once they have loaded, an empty list of text variants is kept and
    // not read again.
    return image_loaded;
}

TaskElementGroupElementsRenderer::ContentMaker group_item_contents(scene::GameInterface& desktop)
{
    struct Loaded {
        GroupItemsDrawParams params;
        bool loaded = false;
    };
    // A std::function copies its closure; through the shared pointer all copies use one set of
    // parameters and load it once.
    auto state = std::make_shared<Loaded>();
    // A bare pointer, so the scene must outlive the returned function.
    scene::GameInterface* scene = &desktop;
    return [state, scene](const std::weak_ptr<logic::TaskElementManagerBase>& manager) -> GroupItemContent {
        if (!state->loaded)
            state->loaded = state->params.load();
        const GroupItemsDrawParams& params = state->params;
        GroupItemContent item{create_task_element_drawing_content(scene, manager, params.content_image.params),
                              params.content_image.item_graphics_dir};
        if (!item.content || item.content->text().empty())
            return item;
        // A text: rendered in every variant, shown in the one it suits best.
        std::vector<std::shared_ptr<TaskElementDrawingContent>> contents;
        // Grows in step with contents, one entry per variant even without content, so the chosen
        // index fits both lists and params.content_text.
        std::vector<std::pair<math::Dimensions2<int>, math::Dimensions2<int>>> sizes;
        for (const GroupItemsDrawParams::Variant& variant : params.content_text) {
            std::shared_ptr<TaskElementDrawingContent> content =
                create_task_element_drawing_content(scene, manager, variant.params);
            // Measuring a variant the text does not fit is no fault.
            if (auto* text = dynamic_cast<TaskElementDrawingContentText*>(content.get()))
                text->set_size_fit_check(false);
            sizes.push_back({image_size(content ? content->image() : nullptr), variant.params.size_fit});
            contents.push_back(std::move(content));
        }
        const int best = best_text_variant(sizes);
        if (best < 0)
            return {};
        return {contents[std::size_t(best)], params.content_text[std::size_t(best)].item_graphics_dir};
    };
}

} // namespace korvo::game::level
