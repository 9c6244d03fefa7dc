/*
 * Both lookups fetch the skin anew on every call; with no skin the text is empty and no title is
 * reported to exist.
 */
#include "game/scene/obj_titles.h"

#include "engine/gui/skin.h"

namespace korvo::game::scene {

std::wstring obj_title_text(const std::string& obj_key)
{
    const engine::Skin* skin = engine::skin();
    return skin ? skin->text("menu/objs/" + obj_key) : std::wstring();
}

bool obj_title_exists(const std::string& obj_key)
{
    const engine::Skin* skin = engine::skin();
    return skin && skin->text_exist("menu/objs/" + obj_key);
}

} // namespace korvo::game::scene
