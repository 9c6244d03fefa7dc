/*
 * Keeps one error value that clicks raise and passing time lowers, with step, limit and fall speed
 * read from the config.
 */
#include "game/logic/objects/bad_clicks.h"

#include "k/io/stream.h"
#include "k/profiler.h"
#include "data_access/config.h"

namespace korvo::game::logic {
namespace {

engine::ConfigValueReadOnly<float> click_error("bad_clicks/@click_error", 2.0f);
engine::ConfigValueReadOnly<float> error_for_foul("bad_clicks/@error_for_foul", 5.0f);
engine::ConfigValueReadOnly<float> error_fall_speed("bad_clicks/@error_fall_speed", 1.0f);

} // namespace

bool BadClicks::add_click(float, bool reset_on_foul)
{
    // With the default values, three clicks with no update between them give 2, 4 and 6, and the
    // third is a foul.
    error = static_cast<float>(error + click_error.get());
    if (error >= error_for_foul.get()) {
        // Without the reset, further clicks stay fouls until update has lowered the value enough.
        if (reset_on_foul)
            error = 0.0f;
        return true;
    }
    return false;
}

void BadClicks::update(float dt)
{
    ProfileScope scope("BadClicks::update()");
    error = error - error_fall_speed.get() * dt;
    if (error < 0.0f)
        error = 0.0f;
}

void BadClicks::save(io::OStream& out) const
{
    io::write_version(out, 0);
    out << error;
}

void BadClicks::load(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    in >> error;
}

} // namespace korvo::game::logic
