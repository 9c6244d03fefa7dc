// The positions of a place as a running level sees them: the one shown by the current
// state of the parent dynamic object.
#include "game/logic/level/place.h"

#include <string>

#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/objects/dynamic_obj.h"
#include "k/log.h"

namespace korvo::game::logic {

namespace {

int current_state_of(const Game& game, const std::string& id)
{
    const std::shared_ptr<DynamicObj> obj = game.dyn_obj(id);
    return obj ? obj->dyn_state_index() : -1;
}

} // namespace

const Position& ObjPlaceData::first_position() const
{
    static const Position none;
    if (!soft_check(!positions.empty(), "!positions.empty()"))
        return none;
    return positions.front();
}

const Position& Place::position_index_for(const Game& game) const
{
    return position_index_for([&game](const std::string& id) { return current_state_of(game, id); });
}

const Position& Place::position_for(const Game& game)
{
    const std::string parent = m_obj_creation_data.parent_id;
    if (parent.empty())
        return position_for_state(0);
    if (const std::shared_ptr<DynamicObj> obj = game.dyn_obj(parent))
        return position_for_state(obj->dyn_state_index());

    const std::string caption = "Подтверждение";
    const std::string text = "Точке с id = " + std::to_string(id) + " выставлен parent_id = " + parent +
                             "\nDynamicObj с таким id нет.\nОбнулить точке parent_id ?";
    bool clear = false;
    if (const auto& ask = level_marking_hooks().ask_yes_no)
        clear = ask(caption, text);
    else
        ::korvo::default_warning_channel.entry() << caption << ": " << text << std::endl;
    if (clear)
        set_parent_dyn_obj(nullptr);
    return position_for_state(0);
}

} // namespace korvo::game::logic
