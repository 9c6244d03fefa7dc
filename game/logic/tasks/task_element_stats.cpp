/*
 * Holds a task element's completion state and moves it through a versioned record. save writes
 * version 4 as four values in a fixed order that load has to mirror. For records before version 4,
 * load first consumes a block of condition state ahead of them, then derives or defaults the flags
 * that the oldest versions lack.
 */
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

namespace {
// Any non-zero byte is true; a bool is never read from a byte directly.
void read_flag(io::IStream& in, bool& value)
{
    std::uint8_t byte = 0;
    if (in.read_byte(byte))
        value = byte != 0;
}
void write_flag(io::OStream& out, bool value) { out.write_byte(value ? 1 : 0); }
} // namespace

void TaskElementStatsBase::save(io::OStream& out) const
{
    io::write_version(out, 4);
    write_flag(out, dialog_before_appear_done);
    out << progress;
    write_flag(out, m_completed);
    write_flag(out, completion_message_shown);
}

void TaskElementStatsBase::load(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    if (version < 3)
        legacy_conditions.load_old_times(in);
    else if (version == 3)
        legacy_conditions.load(in);
    read_flag(in, dialog_before_appear_done);
    in >> progress;
    // A version 0 record has no completed flag, so it comes from progress: 1.0 gives true, 0.99
    // gives false.
    if (version >= 1)
        read_flag(in, m_completed);
    else
        m_completed = progress == 1.0f;
    if (version >= 2)
        read_flag(in, completion_message_shown);
    else
        completion_message_shown = false;
}

} // namespace korvo::game::logic
