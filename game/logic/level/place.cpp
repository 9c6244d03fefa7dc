// The positions of a place as a running level sees them: the one shown by the current
// state of the parent dynamic object.
#include "game/logic/level/place.h"

#include <string>

#include "game/logic/level/level_marking_data.h"
#include "k/log.h"

namespace korvo::game::logic {

const Position& ObjPlaceData::first_position() const
{
    static const Position none;
    if (!soft_check(!positions.empty(), "!positions.empty()"))
        return none;
    return positions.front();
}

const Position& Place::position_for_missing_parent()
{
    const std::string parent = m_obj_creation_data.parent_id;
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
