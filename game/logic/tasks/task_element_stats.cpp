#include "game/logic/tasks/task_element_stats.h"

#include "k/factory.h"
#include "k/io/stream.h"

namespace korvo::game::logic {

KORVO_REGISTER_FACTORY(TaskElementStatsBase);

void TaskElementStatsBase::set_completed()
{
    m_completed = true;
    progress = 1.0f;
}

void TaskElementStatsBase::save(io::OStream& out) const
{
    io::write_version(out, 4);
    out << dialog_before_appear_done << progress << m_completed << completion_message_shown;
}

void TaskElementStatsBase::load(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    if (version < 3)
        legacy_conditions.load_old_times(in);
    else if (version == 3)
        legacy_conditions.load(in);
    in >> dialog_before_appear_done >> progress;
    if (version >= 1)
        in >> m_completed;
    else
        m_completed = progress == 1.0f;
    if (version >= 2)
        in >> completion_message_shown;
    else
        completion_message_shown = false;
}

} // namespace korvo::game::logic
