#pragma once
// Crash reports the player can send. When the process crashes, the crash layer writes
// its dump (k/crash.h); the crash writer here then saves the demo recording of the run
// and keeps a report in the per-user folder ("crash_report.xml", with its text in
// "crash.txt"). At the next start the report is offered to the player, and only when
// the player says so it is posted with the recording and the dump to the crash service
// over verified HTTPS (web_post.h). Local folders in the report are cut to file names,
// and nothing of the report goes into the log.
//
//   korvo::engine::install_crash_reporting(korvo::engine::user_path(""));   // at start-up
//   korvo::engine::offer_pending_crash_report(folder, korvo::engine::crash_upload_settings());
#include "engine/web_post.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform::crash {
struct ReportedCrash;
}

namespace korvo::engine {

struct CrashReport {
    std::string product;
    std::string version;
    std::string user_text;   // what the player wrote about it
    std::string error_title;
    std::string error_text;
    std::string demo_file;   // the saved recording of the run; empty when none
    std::string dump_file;   // the crash dump; empty when none

    bool operator==(const CrashReport&) const = default;
};

// The multipart form's boundary and the service's path.
inline constexpr std::string_view crash_form_boundary = "---------------------------7d3e1f30eec";
inline constexpr const char* crash_upload_path = "/dumps/dump.php";
inline constexpr std::size_t max_user_text = 8191;
// The largest recording or dump a report attaches.
inline constexpr std::uintmax_t max_crash_attachment = 16u << 20;

// Absolute paths (and "~/" ones) in a text become their last component.
std::string cut_local_paths(std::string_view text);

// The form body: the extra fields in name order, prod, version, usertext, errortitle,
// errortext, then the recording as "demofile" (named error.dmo) and the dump as
// "dumpfile" (named by its file name only) when they are regular files of at most
// max_crash_attachment bytes.
std::string crash_report_body(const CrashReport& report, const std::map<std::string, std::string>& extra = {});

// The crash service's settings: "web/@crash_host" (empty: reports are never offered for
// sending) and the statistics' certificate file and time-outs.
UploadSettings crash_upload_settings();
// Whether reports can be sent at all: the host is a plain host name or address.
bool can_send_crash_report(const UploadSettings& settings);
// Posts the report; abort, when given, ends the transfer undelivered once true.
WebPostResult send_crash_report(const CrashReport& report, const UploadSettings& settings,
                                const std::map<std::string, std::string>& extra = {},
                                const std::atomic<bool>* abort = nullptr);
// Whether the service took the report.
inline bool crash_report_taken(const WebPostResult& result) { return result.delivered && result.status == 200; }

// The report kept for the next start: its record and its text are replaced as one (a
// failure or a kill leaves the old pair or the new one). The recording and the dump it
// names are attached only when they are files of the folder (the crash writer copies
// them there).
bool write_pending_crash_report(const std::string& folder, const CrashReport& report);
std::optional<CrashReport> read_pending_crash_report(const std::string& folder);
// Whether the folder holds a kept report's record (read or not).
bool has_pending_crash_report(const std::string& folder);
// Removes the record, its text and the copies the crash writer made for it (the recording
// "error.dmo" and the dump of the folder the record names); no other file.
void remove_pending_crash_report(const std::string& folder);

// The crash writer: saves the application's recording (when it records one), stops
// recording and playing, and keeps the report in the folder. Runs in the crash
// layer's reporting child once installed.
void write_crash_report(const platform::crash::ReportedCrash& crash, const std::string& folder);
// Installs the crash handler with the crash writer, keeping reports in folder.
void install_crash_reporting(const std::string& folder);

// What the player chose for a kept report.
struct CrashReportChoice {
    bool send = false;
    std::string user_text;
};
// Asked with the report and whether it can be sent at all (a crash host is set).
using CrashReportAsker = std::function<CrashReportChoice(const CrashReport& report, bool can_send)>;
// Asked after a failed transfer: true tries again.
using CrashRetryAsker = std::function<bool(const WebPostResult& result)>;

enum class CrashOffer { none, closed, sent, not_sent };

// Offers a kept report: the default asker shows "Fatal Error!" with "Send Report" and
// "Close Now", the default retry asker "Connection Failed" with retry and cancel. A box
// answered automatically (a headless run) never sends and never retries, whatever answer
// it is set to give. The kept report is removed afterwards, whatever the player chose.
CrashOffer offer_pending_crash_report(const std::string& folder, const UploadSettings& settings,
                                      const CrashReportAsker& ask = {}, const CrashRetryAsker& retry = {});

} // namespace korvo::engine
