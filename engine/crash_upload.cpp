// The crash writer, the kept report and its upload.
#include "engine/crash_upload.h"

#include "framework/app_base.h"
#include "k/crash.h"
#include "k/crypt/md5.h"
#include "k/io/file.h"
#include "k/log.h"
#include "data_access/config.h"
#include "platform/crash/crash.h"
#include "platform/os/message_box.h"
#include "platform/window/system_info.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>

namespace korvo::engine {
namespace {

LogChannel log_crash_upload("korvo.crash", log_kind_info);

ConfigValueReadOnly<std::string> crash_host("web/@crash_host", "");

constexpr const char* report_file = "crash_report.xml";
constexpr const char* text_file = "crash.txt";
// The next text, written before the record that names its digest (see write_pending_crash_report).
constexpr const char* next_text_file = "crash.txt.next";
constexpr const char* user_agent = "Mozilla/4.0 (compatible; korvo)";
// The crash writer's copy of the recording, and the extension of crash dumps.
constexpr const char* demo_copy_name = "error.dmo";
constexpr const char* dump_extension = ".dmp";

std::string in_folder(const std::string& folder, const char* name)
{
    return folder.empty() ? std::string(name) : (std::filesystem::path(folder) / name).string();
}

bool starts_path(std::string_view text, std::size_t at)
{
    if (text[at] == '~')
        return at + 1 < text.size() && text[at + 1] == '/' && (at == 0 || std::string_view(" \t\r\n[(\"'=").find(text[at - 1]) != std::string_view::npos);
    return text[at] == '/' && (at == 0 || std::string_view(" \t\r\n[(\"'=").find(text[at - 1]) != std::string_view::npos);
}

void add_part_head(std::string& body, std::string_view name)
{
    body += "--";
    body += crash_form_boundary;
    body += "\r\nContent-Disposition: form-data; name=\"";
    body += name;
    body += "\"";
}

void add_field(std::string& body, std::string_view name, std::string_view value)
{
    add_part_head(body, name);
    body += "\r\n\r\n";
    body += value;
    body += "\r\n";
}

// Whether path is a regular file (not a link, a device or a pipe) of at most
// max_crash_attachment bytes.
bool attachable(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    return !ec && size <= max_crash_attachment;
}

void add_file(std::string& body, std::string_view name, const std::string& path, std::string_view file_name)
{
    std::string bytes;
    if (path.empty() || !attachable(path) || !read_file(path, bytes) || bytes.size() > max_crash_attachment)
        return;
    add_part_head(body, name);
    body += "; filename=\"";
    body += file_name;
    body += "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    body += bytes;
    body += "\r\n";
}

bool inside_folder(const std::string& folder, const std::string& path)
{
    std::error_code ec;
    const auto base = std::filesystem::weakly_canonical(std::filesystem::absolute(folder.empty() ? "." : folder, ec), ec);
    if (ec)
        return false;
    const auto parent = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec).parent_path(), ec);
    return !ec && parent == base;
}

// A file the kept report names, when it may be attached: directly in the report's folder
// and a regular file of bounded size; empty otherwise. A record is outside data (anything
// may have written it), and whatever it names would be read and sent.
std::string kept_attachment(const std::string& folder, const std::string& path)
{
    if (path.empty())
        return {};
    if (inside_folder(folder, path) && attachable(path))
        return path;
    log_crash_upload.entry() << "A file the kept crash report names is not attached: it is not a file of the report's "
                                "folder or is too large"
                             << std::endl;
    return {};
}

// The file at path, copied into the report's folder under name unless it is that copy
// already; empty when there is none or it cannot be copied. The report attaches its own
// copy only: an original in the folder (a recording the next run writes again) would be
// attached as it is then, and removed with the report.
std::string copied_into(const std::string& folder, const std::string& path, const std::string& name)
{
    if (path.empty() || !attachable(path))
        return {};
    const std::string copy = in_folder(folder, name.c_str());
    std::error_code ec;
    if (std::filesystem::equivalent(path, copy, ec))
        return std::filesystem::absolute(copy).string();
    std::string bytes;
    if (!read_file(path, bytes) || !write_file_atomic(copy, bytes))
        return {};
    return std::filesystem::absolute(copy).string();
}

// The report's text: the one whose digest the record names (an older record without a
// digest takes the text as it is).
bool read_report_text(const std::string& folder, const std::string& md5, std::string& text)
{
    for (const char* name : {text_file, next_text_file}) {
        if (read_file(in_folder(folder, name), text) && (md5.empty() || crypt::Md5::hex_digest(text) == md5))
            return true;
    }
    return false;
}

CrashReportChoice ask_with_box(const CrashReport& report, bool can_send)
{
    // The box may be answered by the logging responder: it carries no part of the report.
    platform::MessageBoxRequest box;
    box.title = "Fatal Error!";
    box.text = "The program ended because of an error (" + report.error_title + ").";
    if (can_send) {
        box.text += "\n\nA report of the error, with the recording of the game, can be sent to the publisher.";
        box.buttons = platform::MessageBoxButtons::ok_cancel;
        box.ok_label = "Send Report";
        box.cancel_label = "Close Now";
        box.default_button = platform::MessageBoxAnswer::cancel;
    } else {
        box.ok_label = "Close Now";
    }
    // Only a person agrees to send: an unattended run (a test, the CI) answers no, whatever
    // answer its boxes are set to give.
    bool automatic = false;
    CrashReportChoice choice;
    choice.send = platform::show_message_box(box, automatic) == platform::MessageBoxAnswer::ok && can_send && !automatic;
    return choice;
}

bool retry_with_box(const WebPostResult&)
{
    platform::MessageBoxRequest box;
    box.title = "Connection Failed";
    box.text = "The report could not be sent.";
    box.buttons = platform::MessageBoxButtons::retry_cancel;
    box.default_button = platform::MessageBoxAnswer::retry;
    // An automatic retry would try again without end.
    bool automatic = false;
    return platform::show_message_box(box, automatic) == platform::MessageBoxAnswer::retry && !automatic;
}

std::string g_report_folder;

void crash_hook(const platform::crash::ReportedCrash& crash)
{
    write_crash_report(crash, g_report_folder);
}

} // namespace

std::string cut_local_paths(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (!starts_path(text, at)) {
            out += text[at++];
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && std::string_view(" \t\r\n])\"',;").find(text[end]) == std::string_view::npos)
            ++end;
        const std::string_view path = text.substr(at, end - at);
        const std::size_t slash = path.find_last_of('/');
        out += slash + 1 < path.size() ? path.substr(slash + 1) : path;
        at = end;
    }
    return out;
}

std::string crash_report_body(const CrashReport& report, const std::map<std::string, std::string>& extra)
{
    std::string body;
    for (const auto& [name, value] : extra)
        add_field(body, name, value);
    add_field(body, "prod", report.product);
    add_field(body, "version", report.version);
    add_field(body, "usertext", report.user_text.substr(0, max_user_text));
    add_field(body, "errortitle", report.error_title);
    add_field(body, "errortext", report.error_text);
    add_file(body, "demofile", report.demo_file, "error.dmo");
    add_file(body, "dumpfile", report.dump_file, std::filesystem::path(report.dump_file).filename().string());
    body += "--";
    body += crash_form_boundary;
    body += "--\r\n";
    return body;
}

UploadSettings crash_upload_settings()
{
    // The certificate file and the time-outs are the statistics' (usage_statistics.h).
    Config& config = app_config();
    UploadSettings settings;
    settings.host = crash_host.get();
    settings.ca_file = config.get_string("web/@ca_file");
    settings.connect_timeout_ms = config.get_int("web/@connect_timeout_ms", 10000);
    settings.total_timeout_ms = config.get_int("web/@timeout_ms", 60000);
    return settings;
}

bool can_send_crash_report(const UploadSettings& settings)
{
    return !web_url(settings.host, crash_upload_path).empty();
}

WebPostResult send_crash_report(const CrashReport& report, const UploadSettings& settings,
                                const std::map<std::string, std::string>& extra, const std::atomic<bool>* abort)
{
    return web_post(settings, crash_upload_path, crash_report_body(report, extra),
                    "multipart/form-data; boundary=" + std::string(crash_form_boundary), user_agent, abort);
}

bool write_pending_crash_report(const std::string& folder, const CrashReport& report)
{
    Config config;
    config.set_string("report/@product", report.product);
    config.set_string("report/@version", report.version);
    config.set_string("report/@title", report.error_title);
    config.set_string("report/@demo", report.demo_file);
    config.set_string("report/@dump", report.dump_file);
    config.set_string("report/@text_md5", crypt::Md5::hex_digest(report.error_text));
    // The record, written whole in one rename, decides which report is kept: before it the
    // old record and its text stand; after it the new record names the new text by its
    // digest, found in the next-text file until that has replaced the text.
    if (!write_file_atomic(in_folder(folder, next_text_file), report.error_text) ||
        !config.save(in_folder(folder, report_file)))
        return false;
    std::error_code ec;
    std::filesystem::rename(in_folder(folder, next_text_file), in_folder(folder, text_file), ec);
    return !ec;
}

std::optional<CrashReport> read_pending_crash_report(const std::string& folder)
{
    const std::string path = in_folder(folder, report_file);
    if (!file_exists(path))
        return std::nullopt;
    Config config;
    CrashReport report;
    if (!config.load(path) || !read_report_text(folder, config.get_string("report/@text_md5"), report.error_text)) {
        log_crash_upload.entry() << "The kept crash report cannot be read; it is dropped" << std::endl;
        remove_pending_crash_report(folder);
        return std::nullopt;
    }
    report.product = config.get_string("report/@product");
    report.version = config.get_string("report/@version");
    report.error_title = config.get_string("report/@title");
    report.demo_file = kept_attachment(folder, config.get_string("report/@demo"));
    report.dump_file = kept_attachment(folder, config.get_string("report/@dump"));
    return report;
}

bool has_pending_crash_report(const std::string& folder)
{
    return file_exists(in_folder(folder, report_file));
}

void remove_pending_crash_report(const std::string& folder)
{
    std::error_code ec;
    // The copies the crash writer made for the report go with it: the recording under its
    // fixed name, the dump the record names when it is a dump file of the folder. Nothing
    // else a record may name is removed (it is outside data: the player's files stay).
    Config config;
    const std::string record = in_folder(folder, report_file);
    if (file_exists(record) && config.load(record)) {
        const std::string dump = config.get_string("report/@dump");
        if (!dump.empty() && std::filesystem::path(dump).extension() == dump_extension && inside_folder(folder, dump))
            std::filesystem::remove(dump, ec);
    }
    std::filesystem::remove(in_folder(folder, demo_copy_name), ec);
    std::filesystem::remove(in_folder(folder, report_file), ec);
    std::filesystem::remove(in_folder(folder, text_file), ec);
    std::filesystem::remove(in_folder(folder, next_text_file), ec);
}

void write_crash_report(const platform::crash::ReportedCrash& crash, const std::string& folder)
{
    CrashReport report;
    if (fw::AppBase* app = fw::AppBase::instance()) {
        report.product = app->product_name();
        report.version = app->product_version();
        if (app->recording()) {
            app->demo().write(app->update_count(), fw::DemoCommand::make(fw::DemoCommand::idle));
            app->SaveDemoFile();
            std::error_code ec;
            const auto demo = std::filesystem::absolute(app->demo_file_name(), ec);
            if (!ec && std::filesystem::exists(demo, ec))
                report.demo_file = demo.string();
        }
        app->stop_demo();
    }
    if (crash.dump_path && *crash.dump_path && file_exists(crash.dump_path))
        report.dump_file = crash.dump_path;
    // Only files in the report's folder are ever attached (read_pending_crash_report).
    report.demo_file = copied_into(folder, report.demo_file, demo_copy_name);
    report.dump_file = copied_into(folder, report.dump_file, std::filesystem::path(report.dump_file).filename().string());

    char address[32];
    std::snprintf(address, sizeof address, "0x%016" PRIxPTR, crash.fault_address);
    report.error_title = std::string("Exception ") + platform::crash::signal_name(crash.signal) + " at " + address;
    std::string text = report.error_title + " (signal " + std::to_string(crash.signal) + ")\n";
    if (crash.reason && *crash.reason)
        text += "Reason: " + std::string(crash.reason) + "\n";
    text += "Product: " + report.product + " " + report.version + "\n";
    text += "System: " + platform::os::system_version().name + "\n";
    text += crash.call_stack ? crash.call_stack : "";
    report.error_text = cut_local_paths(text);
    write_pending_crash_report(folder, report);
}

void install_crash_reporting(const std::string& folder)
{
    g_report_folder = folder;
    set_crash_report_hook(&crash_hook);
    install_crash_handler();
}

CrashOffer offer_pending_crash_report(const std::string& folder, const UploadSettings& settings,
                                      const CrashReportAsker& ask, const CrashRetryAsker& retry)
{
    std::optional<CrashReport> report = read_pending_crash_report(folder);
    if (!report)
        return CrashOffer::none;
    const bool can_send = can_send_crash_report(settings);
    const CrashReportChoice choice = ask ? ask(*report, can_send) : ask_with_box(*report, can_send);
    if (!can_send || !choice.send) {
        remove_pending_crash_report(folder);
        return CrashOffer::closed;
    }
    report->user_text = choice.user_text;
    for (;;) {
        const WebPostResult result = send_crash_report(*report, settings);
        if (crash_report_taken(result)) {
            log_crash_upload.entry() << "The crash report was sent" << std::endl;
            remove_pending_crash_report(folder);
            return CrashOffer::sent;
        }
        log_crash_upload.entry() << "The crash report could not be sent ("
                                 << (result.delivered ? "status " + std::to_string(result.status) : result.error) << ")"
                                 << std::endl;
        if (!(retry ? retry(result) : retry_with_box(result))) {
            remove_pending_crash_report(folder);
            return CrashOffer::not_sent;
        }
    }
}

} // namespace korvo::engine
