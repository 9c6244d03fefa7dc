#pragma once
// A renderer that shows the place where a moving object is to be put. It answers the
// place query (game_action_get_task_place_obj_renderer) for its moving object; when a
// tip points at that object, the level asks the place to show the tip too.
//
//   auto query = std::make_shared<GameAction_GetTaskPlaceObjRenderer>(StrDup(), obj.name());
//   ... broadcast ...
//   if (auto* place = dynamic_cast<PlaceTipTarget*>(query->renderer.lock().get()))
//       place->start_tip();
namespace korvo::game::gui {

class PlaceTipTarget {
public:
    virtual ~PlaceTipTarget() = default;
    // The tip's stars around the place, a few bursts apart.
    virtual void start_tip() = 0;
};

} // namespace korvo::game::gui
