#pragma once
// What the scene's task renderers ask of the level's desktop beyond drawing: the tip's
// answers and the game actions the desktop itself handles after their subscribers (a
// tooltip request is shown). The desktop implements it; a renderer on another scene
// finds none and leaves those answers out.
//
//   if (auto* host = task_renderer_host(desktop())) host->show_tip_not_available();
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "game/scene/game_interface.h"

namespace korvo::game::logic {
class GameAction;
class MaterialObj;
} // namespace korvo::game::logic

namespace korvo::game::level {

class TaskRendererHost {
public:
    // The tip's targets: an object and the kind of action it asks for.
    using TipTargets = std::vector<std::pair<std::shared_ptr<logic::MaterialObj>, std::int32_t>>;
    virtual ~TaskRendererHost() = default;
    // A tooltip at the cursor saying that no tip can be given now.
    virtual void show_tip_not_available() = 0;
    // The tip's answer: its objects highlighted, the view brought to them.
    virtual void show_tip_on_objs(const TipTargets& targets) = 0;
    // To the subscribers of the id, then the desktop's own reaction.
    virtual void send_packet(const logic::GameAction& action) = 0;
};

// The desktop behind a renderer's scene, or null.
inline TaskRendererHost* task_renderer_host(scene::GameInterface& scene)
{
    return dynamic_cast<TaskRendererHost*>(&scene);
}

// An item's hint: the desktop to show it and the game that pays for it. A hint with no
// item, game or desktop is nothing; one while the tip is not charged says so at the cursor.
TaskRendererHost* host_for_charged_hint(scene::GameInterface& scene, int item);

} // namespace korvo::game::level
