#pragma once
// An 8 x 8 static "cup" on a level desktop's game: its kind and presentation ("cup.png",
// whose picture the test serves) put in the catalogue once, the object placed with its top
// left corner at the point, on plane 0 at level 10.
#include <memory>

#include "game/level/game_desktop.h"
#include "game/scene/scene_desktop.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/kinds.h"
#include "game/scene/scene_fixture.h"

namespace korvo::test {

inline std::shared_ptr<logic::StaticObj> add_cup(game::level::GameDesktop& desktop, math::Point2F at,
                                                 bool mirrored = false)
{
    const auto& data = desktop.objs_data_manager()->data();
    if (!data->presentations.count(logic::Name("cup"))) {
        auto p = std::make_shared<logic::PresentationData>();
        p->set_id(logic::Name("cup"), "cup.png");
        data->presentations[p->id] = p;
        auto kind = std::make_shared<logic::StaticObjData>();
        kind->name = logic::Name("cup_kind");
        kind->states.emplace_back(p->id);
        data->objs[kind->name] = kind;
    }
    auto cup = std::make_shared<logic::StaticObj>();
    cup->set_obj_data_id(logic::Name("cup_kind"));
    logic::Position position(0, 0, at, 10, true);
    position.image_box = box_for(8, 8, 0, 0);
    position.image_box.mirror_x = mirrored;
    cup->set_position(position);
    desktop.game().add_obj(cup);
    return cup;
}

} // namespace korvo::test
