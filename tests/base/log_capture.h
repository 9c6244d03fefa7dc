#pragma once
// Points the process's main log at a fresh file for one test and opens every
// channel; the level records are restored afterwards.
#include "k/log_file.h"
#include "k/log_levels.h"
#include "support/temp_dir.h"

#include <atomic>
#include <climits>
#include <fstream>
#include <sstream>
#include <string>

namespace korvo::test {

class LogCapture {
public:
    LogCapture() : m_gate(log_gate()), m_default(log_default_levels())
    {
        ensure_log_settings_loaded();
        open_all(log_gate());
        open_all(log_default_levels());
        static std::atomic<int> counter{0};
        m_path = (folder() / ("main_" + std::to_string(counter++) + ".log")).string();
        LogStream* stream = main_log_stream();
        stream->buffer()->set_file(m_path, std::ios_base::out | std::ios_base::trunc);
        stream->clear();
    }
    ~LogCapture()
    {
        log_gate() = m_gate;
        log_default_levels() = m_default;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const
    {
        std::ifstream in(main_log_stream()->buffer()->path(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    const std::string& path() const { return m_path; }

    static void open_all(LogLevels& levels)
    {
        levels.suppression = 0;
        for (auto& limit : levels.limits)
            limit = INT_MAX;
    }

private:
    // One folder for the whole test program, removed when it ends.
    static const std::filesystem::path& folder()
    {
        static TempDir dir;
        return dir.path();
    }

    LogLevels m_gate;
    LogLevels m_default;
    std::string m_path;
};

} // namespace korvo::test
