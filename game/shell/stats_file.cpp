// The statistics file.
#include "stats_file.h"

#include "game/core/campaign/session.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "k/log.h"

#include <exception>

namespace korvo::game::shell {

namespace {

korvo::LogChannel log_stats("Pelvorn.Statistics", korvo::log_kind_error);
constexpr std::uint8_t app_stats_version = 0;

} // namespace

bool save_stats(const core::Session& session, const std::string& path)
{
    try {
        io::OFStream out;
        // With these bits set, a write that fails inside write_statistics throws into the catch
        // below, so commit is not reached with a partial body.
        out.exceptions(io::Stream::failbit | io::Stream::badbit);
        if (!out.open_replacing(path)) {
            soft_check_failed("os.is_open()");
            return false;
        }
        // load_stats takes this byte off before it hands the stream to the session, so both
        // functions must keep the same order.
        out.write_byte(app_stats_version);
        session.write_statistics(out);
        if (out.commit())
            return true;
        log_stats.entry() << "the statistics could not be written to " << path << "; the old file is kept"
                          << std::endl;
    } catch (const std::exception& e) {
        log_stats.entry() << "the statistics could not be written to " << path << ": " << e.what()
                          << "; the old file is kept" << std::endl;
    }
    return false;
}

bool load_stats(core::Session& session, const std::string& path)
{
    // Runs before the existence check, so leftovers are cleared even when there is no statistics
    // file yet.
    remove_stale_temporaries(path);
    if (!file_exists(path))
        return true;
    // Declared outside the try so that a thrown error and a quiet stream failure end in the same
    // log entry and set-aside.
    std::string fault;
    try {
        io::IFStream in;
        in.exceptions(io::Stream::failbit | io::Stream::badbit);
        in.open(path);
        std::uint8_t version = 0;
        in.read_byte(version);
        session.read_statistics(in);
        if (!in.fail())
            return true;
        fault = "it ends early";
    } catch (const std::exception& e) {
        fault = e.what();
    }
    log_stats.entry() << "the statistics file " << path << " is damaged (" << fault
                      << "); what was read before the damage is kept and the file is set aside" << std::endl;
    // The reader went out of scope with the try block, so the rename comes after its stream is
    // gone.
    keep_aside(path);
    return false;
}

} // namespace korvo::game::shell
