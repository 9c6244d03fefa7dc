#include "game/level/tasks/group_text_variants.h"

#include <string>

#include "engine/gui/skin.h"
#include "game/level/tasks/task_contents.h"
#include "game/lib/value_parse.h"
#include "game/lib/value_readers.h"
#include "game/logic/game/game.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/task_element.h"
#include "imaging/images/image.h"
#include "k/log.h"

namespace korvo::game::gui {

namespace {

constexpr const char* variants_node = "menu/game/task/TaskElementGroupElements/content_text_draw_params/variant_";

// The text the task list would show for the element standing alone.
std::wstring sub_element_text(logic::Game& game, const logic::TaskElementBase& element)
{
    logic::TaskListTitles alone;
    // Not owned: the list lives for this call only.
    alone.add_element(std::shared_ptr<logic::TaskElementBase>(std::shared_ptr<void>(),
                                                              const_cast<logic::TaskElementBase*>(&element)));
    return task_element_text(game, &alone, 0);
}

} // namespace

std::vector<GroupTextVariant> load_group_text_variants(logic::Game& game)
{
    std::vector<GroupTextVariant> variants;
    const engine::Skin* common = engine::common_skin();
    if (!common)
        return variants;
    for (int i = 0;; ++i) {
        const std::string node = variants_node + std::to_string(i);
        GroupTextVariant variant;
        variant.item_graphics_dir = common->string(node, "item_graphics_dir", "");
        if (variant.item_graphics_dir.empty())
            break;
        const std::string fit = common->string(node, "size_fit", "");
        if (!fit.empty()) {
            const auto [w, h] = lib::vector2i_from_string(fit, false);
            variant.size_fit = {w, h};
        }
        lib::TextStyle style;
        style.load(*common, node + "/text_params", true);
        const int width = variant.size_fit.x;
        variant.render = [&game, style, width](const logic::TaskElementBase& element) -> std::shared_ptr<fw::Image> {
            const std::wstring text = sub_element_text(game, element);
            return text.empty() ? nullptr : task_element_text_images(text, style, width).image;
        };
        variants.push_back(std::move(variant));
    }
    soft_check(!variants.empty(), "!content_text_draw_params.empty()");
    return variants;
}

} // namespace korvo::game::gui
