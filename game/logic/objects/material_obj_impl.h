#pragma once
// The run-time record of a MaterialObj (private to the objects' sources).
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/objects/material_obj.h"

namespace korvo::game::logic {

class TooltipManagerInterface;
class TooltipInterface;

struct TooltipStats {
    unsigned times_num = 0;
    bool tooltip_exists = false;
    float last_hide_time = 0.0f;
};

struct PendingStateChange {
    std::weak_ptr<MaterialObj> m_obj;
    unsigned state_index = 0;
};

std::string click_sound_path(StrDup presentation);
std::string take_sound_path(StrDup presentation);

class MaterialObj::Impl {
public:
    explicit Impl(MaterialObj* o) : owner(o) {}
    // The statistics are copied; the tooltip handles and the callbacks' life stay.
    Impl(MaterialObj* o, const Impl& other)
        : owner(o), tooltip_stats(other.tooltip_stats), states_stats(other.states_stats), pending(other.pending)
    {
    }

    void show_tooltip(const ObjActionTooltip& action);
    void on_tooltip_expired(const ObjActionTooltip* action, unsigned times_num);
    void on_task_element(const GameAction& packet);
    void on_mini_game_complete(StrDup mini_game_id, bool won);

    MaterialObj* owner;
    std::map<const ObjActionTooltip*, TooltipStats> tooltip_stats;
    std::shared_ptr<TooltipManagerInterface> manager_interface;
    std::weak_ptr<TooltipInterface> tooltip_interface;
    std::vector<PresentationStats> states_stats;
    std::list<PendingStateChange> pending;
    // Callbacks handed to the interface check the token before they touch the object.
    // Made on the first callback: most objects never hand one out.
    std::weak_ptr<bool> life_token()
    {
        if (!life)
            life = std::make_shared<bool>(true);
        return life;
    }

private:
    std::shared_ptr<bool> life;
};

} // namespace korvo::game::logic
