/*
 * Follows a crash report through its whole life: a crash writes it to the user folder, the next
 * run reads it back and offers it to the player, and then it is posted as a multipart form or
 * dropped. Most tests write a sample report themselves and play the player through a callback or a
 * message box responder; one forks a child that really crashes. A local HTTPS server receives what
 * is sent, so the bytes of the form can be compared. The tests also pin down what may leave the
 * machine and which files may be attached or deleted.
 */
#include "engine/crash_upload.h"

#include "framework/app_base.h"
#include "https_test_server.h"
#include "k/crash.h"
#include "k/io/file.h"
#include "base/log_capture.h"
#include "platform/crash/crash.h"
#include "platform/os/message_box.h"
#include "support/env_var.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace {

using korvo::engine::CrashOffer;
using korvo::engine::CrashReport;
using korvo::engine::CrashReportChoice;
using korvo::test::HttpsTestServer;
using korvo::test::TempDir;

// Puts the default message box responder back however a test leaves.
struct ResponderGuard {
    // An empty responder selects the default one. The guard matters because a test's responder
    // captures its locals by reference and must not be called after they are gone.
    ~ResponderGuard() { platform::set_message_box_responder({}); }
};

// One part of the form: head holds its header lines without the blank line that ends them, and
// value holds the raw bytes, which may include zeros.
struct Part {
    std::string head, value;
};

// The parts of a multipart body, with the check that it ends with the closing boundary.
std::vector<Part> parts_of(const std::string& body, bool& closed)
{
    const std::string boundary = "--" + std::string(korvo::engine::crash_form_boundary);
    std::vector<Part> parts;
    std::size_t at = 0;
    closed = false;
    // At the top of each pass the position is at the start of a boundary; anything else ends the
    // loop with closed still false.
    while (body.compare(at, boundary.size(), boundary) == 0) {
        at += boundary.size();
        if (body.compare(at, 4, "--\r\n") == 0) {
            // True only if nothing follows the closing boundary.
            closed = at + 4 == body.size();
            break;
        }
        const std::size_t head_end = body.find("\r\n\r\n", at);
        // Searching from the end of the head finds the boundary that closes this part. If the head
        // has no end, the search starts past the body and also fails, so the check below covers
        // both.
        const std::size_t next = body.find("\r\n" + boundary, head_end);
        if (head_end == std::string::npos || next == std::string::npos)
            break;
        // Skips the 2 bytes of line end after the boundary, and the 4 bytes of the blank line
        // between head and value.
        parts.push_back({body.substr(at + 2, head_end - at - 2), body.substr(head_end + 4, next - head_end - 4)});
        // Steps over the line end that belongs to the boundary and not to the value, which leaves
        // the position on the next boundary.
        at = next + 2;
    }
    return parts;
}

// Writes a recording and a dump into the folder and returns a report that names them. The folder
// must outlive the use of the report, because the files are read when the form is built.
CrashReport sample_report(const TempDir& dir)
{
    // The length is given because of the zero byte: 4 + 1 + 5 = 10. Without it the string would
    // end after "demo", and the test could not show that binary data survives.
    dir.write_file("run.dmo", std::string("demo\0bytes", 10));
    dir.write_file("game.dmp", "KORVO CRASH DUMP 1\n");
    CrashReport report;
    report.product = "Hidden Objects";
    report.version = "1.0";
    report.error_title = "Exception SIGSEGV at 0x0000000000000010";
    // The function name is a marker that later tests look for in the log and in the message box,
    // where it must not turn up.
    report.error_text = "Exception SIGSEGV at 0x0000000000000010 (signal 11)\nsecret_function_name + 0x1c;  [korvo + 0x1234]\n";
    report.demo_file = (dir / "run.dmo").string();
    report.dump_file = (dir / "game.dmp").string();
    return report;
}

TEST(CrashUpload, LocalPathsAreCutToTheirFileNames)
{
    // Paths from the root or the home folder shrink to their last part, while the text around
    // them, such as the offset or a quote, stays. Relative paths and a plain slash tell nothing
    // about the machine and are left alone.
    const struct {
        std::string text, cut;
    } cases[] = {
        {"f() + 0x1c;  [/home/ann/games/korvo/korvo + 0x1234]", "f() + 0x1c;  [korvo + 0x1234]"},
        {"/usr/lib/x86_64-linux-gnu/libc.so.6", "libc.so.6"},
        {"dump: ~/.local/share/korvo77/game.dmp\n", "dump: game.dmp\n"},
        {"file=\"/tmp/a/b.txt\"", "file=\"b.txt\""},
        {"ratio 1/2 and data/gui/cursor.png", "ratio 1/2 and data/gui/cursor.png"},
        {"a lone / stays", "a lone / stays"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.cut, korvo::engine::cut_local_paths(c.text)) << c.text;
}

TEST(CrashUpload, TheFormCarriesTheFieldsInOrderAndTheFilesUnderFixedNamesOnlyWhenTheyExist)
{
    TempDir dir;
    const CrashReport report = sample_report(dir);
    CrashReport no_files = report;
    // Two ways of having no file: here a path to a file that does not exist, and below an empty
    // path. Neither may leave an empty part in the form.
    no_files.demo_file = (dir / "missing.dmo").string();
    no_files.dump_file.clear();
    const struct {
        const char* name;
        CrashReport report;
        std::vector<std::string> names;
    } cases[] = {
        {"both files", report, {"a", "b", "prod", "version", "usertext", "errortitle", "errortext", "demofile", "dumpfile"}},
        {"no files", no_files, {"a", "b", "prod", "version", "usertext", "errortitle", "errortext"}},
    };
    for (const auto& c : cases) {
        bool closed = false;
        // The extra fields are given as b then a and expected as a then b, ahead of the report's
        // own fields.
        const auto parts = parts_of(korvo::engine::crash_report_body(c.report, {{"b", "2"}, {"a", "1"}}), closed);
        EXPECT_TRUE(closed) << c.name;
        // Also protects the indexed checks below from running past the end of the parts.
        ASSERT_EQ(c.names.size(), parts.size()) << c.name;
        // Position 0 means the head starts with this text; a file part goes on with its file name
        // after it.
        for (std::size_t k = 0; k < parts.size(); ++k)
            EXPECT_EQ(0u, parts[k].head.find("Content-Disposition: form-data; name=\"" + c.names[k] + "\"")) << c.name;
        // Index 2 follows the extra fields a and b, so it is the product; index 6 is the error
        // text.
        EXPECT_EQ("Hidden Objects", parts[2].value);
        EXPECT_EQ(c.report.error_text, parts[6].value);
        if (parts.size() == 9) {
            // The recording was called run.dmo on the disk and still goes out as error.dmo.
            EXPECT_EQ("Content-Disposition: form-data; name=\"demofile\"; filename=\"error.dmo\"\r\n"
                      "Content-Type: application/octet-stream",
                      parts[7].head);
            EXPECT_EQ(std::string("demo\0bytes", 10), parts[7].value);
            EXPECT_EQ("Content-Disposition: form-data; name=\"dumpfile\"; filename=\"game.dmp\"\r\n"
                      "Content-Type: application/octet-stream",
                      parts[8].head)
                << "the dump goes without its folder";
            EXPECT_EQ("KORVO CRASH DUMP 1\n", parts[8].value);
        }
    }
}

TEST(CrashUpload, AKeptReportReadsBackAndIsSentOnlyWhenThePlayerSaysSo)
{
    TempDir dir;
    HttpsTestServer server(dir.path());
    korvo::engine::UploadSettings to_server;
    to_server.host = server.host();
    // The client needs the test server's certificate authority, or the HTTPS connection would be
    // refused.
    to_server.ca_file = server.ca_file();
    korvo::engine::UploadSettings no_host = to_server;
    no_host.host.clear();

    const struct {
        const char* name;
        bool player_sends;
        bool host;
        // What the asking callback must be told: without a host there is nowhere to send to,
        // whatever the player answers.
        bool can_send;
        CrashOffer offer;
    } cases[] = {
        {"player closes", false, true, true, CrashOffer::closed},
        {"no host", true, false, false, CrashOffer::closed},
        {"player sends", true, true, true, CrashOffer::sent},
    };
    // The server is shared by the cases and keeps its requests, so the expected number is a
    // running total.
    std::size_t expected_requests = 0;
    for (const auto& c : cases) {
        TempDir user;
        CrashReport report = sample_report(user);
        // Markup characters and quotes show that the stored form of the report gives back the same
        // text.
        report.error_text += "line <with> \"marks\" & more\n";
        ASSERT_TRUE(korvo::engine::write_pending_crash_report(user.str(), report));
        ASSERT_EQ(report, korvo::engine::read_pending_crash_report(user.str())) << c.name;
        // What is posted, made while the dump copy is there (it goes with the report).
        CrashReport sent = report;
        sent.user_text = "it froze on the map";
        const std::string sent_body = korvo::engine::crash_report_body(sent);

        korvo::test::LogCapture log;
        // Starts as the opposite of the expected value, so the check below also fails if the
        // callback is never called.
        bool asked_can_send = !c.can_send;
        const CrashOffer offer = korvo::engine::offer_pending_crash_report(
            user.str(), c.host ? to_server : no_host, [&](const CrashReport& kept, bool can_send) {
                EXPECT_EQ(report, kept);
                asked_can_send = can_send;
                return CrashReportChoice{c.player_sends, "it froze on the map"};
            });
        EXPECT_EQ(c.offer, offer) << c.name;
        EXPECT_EQ(c.can_send, asked_can_send) << c.name;
        // The report is gone after any answer, so the player does not meet the same question at
        // each start.
        EXPECT_FALSE(korvo::engine::read_pending_crash_report(user.str())) << c.name << ": asked once only";
        expected_requests += c.offer == CrashOffer::sent;
        // Waits for the request if one is due. Otherwise the timeout is 0 and the count must
        // simply not have grown.
        const auto requests = server.wait_for_requests(expected_requests, c.offer == CrashOffer::sent ? 10000 : 0);
        ASSERT_EQ(expected_requests, requests.size()) << c.name;
        if (c.offer == CrashOffer::sent) {
            const auto& request = requests.back();
            EXPECT_EQ(0u, request.head.find("POST /dumps/dump.php HTTP/1.1\r\n"));
            EXPECT_EQ("multipart/form-data; boundary=" + std::string(korvo::engine::crash_form_boundary),
                      request.header("Content-Type"));
            EXPECT_EQ("Mozilla/4.0 (compatible; korvo)", request.header("User-Agent"));
            // The player's words from the callback are part of the comparison, since they were put
            // into the expected body above.
            EXPECT_EQ(sent_body, request.body);
        }
        const std::string logged = log.text();
        // The call stack and the player's own words are for the report alone, so the log must not
        // repeat them.
        for (const char* secret : {"secret_function_name", "it froze", "demo\0bytes", "KORVO CRASH DUMP"})
            EXPECT_EQ(std::string::npos, logged.find(secret)) << c.name << ": " << secret << " in the log";
    }
}

TEST(CrashUpload, AKeptReportAttachesOnlyRegularFilesOfBoundedSizeInItsFolder)
{
    TempDir user, elsewhere;
    user.write_file("run.dmo", "demo");
    elsewhere.write_file("private.txt", "the player's own file");
    // One byte past the bound, the smallest size that has to be refused.
    user.write_file("huge.dmp", std::string(korvo::engine::max_crash_attachment + 1, 'x'));
    // The link lies in the right folder but leads to a file outside it, so checking the folder of
    // the name alone would let that file through.
    std::filesystem::create_symlink(elsewhere / "private.txt", user / "link.dmp");
    std::filesystem::create_directories(user / "inner");
    user.write_file("inner/game.dmp", "dump");
    // A path with "." still names a file directly in the folder and is accepted. Going out through
    // "..", a device, a link, an oversized file, a subfolder's file and a folder itself are
    // refused.
    const struct {
        std::string named;
        bool attached;
    } cases[] = {
        {(user / "run.dmo").string(), true},
        {(user / "." / "run.dmo").string(), true},
        {(elsewhere / "private.txt").string(), false},
        {(user / ".." / elsewhere.path().filename() / "private.txt").string(), false},
        {"/dev/zero", false},
        {(user / "link.dmp").string(), false},
        {(user / "huge.dmp").string(), false},
        {(user / "inner" / "game.dmp").string(), false},
        {(user / "inner").string(), false},
    };
    for (const auto& c : cases) {
        CrashReport report;
        report.error_text = "text";
        // The same path goes into both fields, so the rule is checked for the recording and for
        // the dump.
        report.demo_file = c.named;
        report.dump_file = c.named;
        ASSERT_TRUE(korvo::engine::write_pending_crash_report(user.str(), report));
        korvo::test::LogCapture log;
        const auto kept = korvo::engine::read_pending_crash_report(user.str());
        // A refused file costs the report its attachment and nothing more; the text is still kept.
        ASSERT_TRUE(kept) << c.named;
        EXPECT_EQ(c.attached ? c.named : "", kept->demo_file) << c.named;
        EXPECT_EQ(c.attached ? c.named : "", kept->dump_file) << c.named;
        bool closed = false;
        // Without extra fields the form has 5 text parts: product, version, user text, error title
        // and error text. Two accepted files make it 7.
        EXPECT_EQ(c.attached ? 7u : 5u, parts_of(korvo::engine::crash_report_body(*kept), closed).size()) << c.named;
    }
    // The form itself never reads a device or a file past the bound, whatever it is given.
    for (const std::string& named : {std::string("/dev/zero"), (user / "huge.dmp").string()}) {
        // This report never passes through the pending record, so the limit has to be enforced by
        // the code that builds the form as well. Reading /dev/zero without a bound would never
        // end.
        CrashReport report;
        report.dump_file = named;
        bool closed = false;
        EXPECT_EQ(5u, parts_of(korvo::engine::crash_report_body(report), closed).size()) << named;
    }
}

TEST(CrashUpload, AKeptReportsRecordAndTextAreReplacedAsOne)
{
    CrashReport old_report, new_report;
    old_report.error_title = "old";
    old_report.error_text = "the old text";
    new_report.error_title = "new";
    new_report.error_text = "the new text";
    // The folder as a kill leaves it at each step of replacing the old report by the new:
    // which record, which text and which next text are on the disk.
    const struct {
        const char* step;
        const CrashReport* record;
        const char* text;
        const char* next_text;
        // The report that must be read back, or null if the record and the texts do not belong
        // together.
        const CrashReport* read;
    } cases[] = {
        {"the next text half written", &old_report, "the old text", "the new", &old_report},
        {"the next text written", &old_report, "the old text", "the new text", &old_report},
        {"the record replaced", &new_report, "the old text", "the new text", &new_report},
        {"the text replaced", &new_report, "the new text", nullptr, &new_report},
        {"a text that is neither", &new_report, "the old text", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        TempDir user;
        // Writes a complete, matching report first; the lines below then put the texts into the
        // state of the step.
        ASSERT_TRUE(korvo::engine::write_pending_crash_report(user.str(), *c.record));
        // Replaces the text behind the record's back. The record must therefore be able to tell
        // its own text from another: a new record beside the old text has to take the next text,
        // and with no match at all nothing may be read.
        user.write_file("crash.txt", c.text);
        if (c.next_text)
            user.write_file("crash.txt.next", c.next_text);
        korvo::test::LogCapture log;
        const auto kept = korvo::engine::read_pending_crash_report(user.str());
        if (!c.read) {
            EXPECT_FALSE(kept) << c.step;
            continue;
        }
        ASSERT_TRUE(kept) << c.step;
        EXPECT_EQ(c.read->error_title, kept->error_title) << c.step;
        EXPECT_EQ(c.read->error_text, kept->error_text) << c.step;
    }
}

TEST(CrashUpload, TheDefaultBoxesOfferSendingWithoutShowingTheReportAndAFailedSendAsksToRetry)
{
    ResponderGuard guard;
    TempDir user;
    const CrashReport report = sample_report(user);
    std::vector<platform::MessageBoxRequest> boxes;
    // Allows one retry: the first failure box is answered with retry and the second with cancel.
    int retries_left = 1;
    platform::set_message_box_responder([&](const platform::MessageBoxRequest& box) {
        boxes.push_back(box);
        if (box.title == "Connection Failed")
            return retries_left-- > 0 ? platform::MessageBoxAnswer::retry : platform::MessageBoxAnswer::cancel;
        return platform::MessageBoxAnswer::ok;
    });
    // A host where nothing listens: every attempt fails.
    korvo::engine::UploadSettings settings;
    settings.host = "127.0.0.1:9";
    settings.connect_timeout_ms = 2000;
    ASSERT_TRUE(korvo::engine::write_pending_crash_report(user.str(), report));
    // No callback is passed, so the built-in message boxes do the asking.
    EXPECT_EQ(CrashOffer::not_sent, korvo::engine::offer_pending_crash_report(user.str(), settings));
    // One offer and two failed attempts make three boxes.
    ASSERT_EQ(3u, boxes.size());
    EXPECT_EQ("Fatal Error!", boxes[0].title);
    EXPECT_EQ(platform::MessageBoxButtons::ok_cancel, boxes[0].buttons);
    EXPECT_EQ("Send Report", boxes[0].ok_label);
    EXPECT_EQ("Close Now", boxes[0].cancel_label);
    // Closing is the default, so a careless key press does not send anything.
    EXPECT_EQ(platform::MessageBoxAnswer::cancel, boxes[0].default_button);
    EXPECT_EQ(std::string::npos, boxes[0].text.find("secret_function_name")) << "a logging responder must not see it";
    EXPECT_EQ("Connection Failed", boxes[1].title);
    EXPECT_EQ("Connection Failed", boxes[2].title);

    // Without a host only closing is offered.
    boxes.clear();
    ASSERT_TRUE(korvo::engine::write_pending_crash_report(user.str(), report));
    // Default settings have no host, so the single box has just an ok button, and pressing it
    // closes the report.
    EXPECT_EQ(CrashOffer::closed, korvo::engine::offer_pending_crash_report(user.str(), {}));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(platform::MessageBoxButtons::ok, boxes[0].buttons);
    // The previous offer used the report up, so there is nothing left to ask about.
    EXPECT_EQ(CrashOffer::none, korvo::engine::offer_pending_crash_report(user.str(), {}));
}

// A run nobody watches (a test, the CI) answers its boxes itself: whatever answer it is
// set to give, the report is dropped unsent and nothing is retried.
TEST(CrashUpload, AnAutomaticallyAnsweredOfferNeverSendsTheReport)
{
    ResponderGuard guard;
    platform::set_message_box_responder({});
    TempDir dir;
    HttpsTestServer server(dir.path());
    korvo::engine::UploadSettings settings;
    settings.host = server.host();
    settings.ca_file = server.ca_file();
    // "ok" would press Send in the offer box and "retry" would repeat a failed send, so these are
    // the answers that could lead to a request if they were taken as the player's.
    for (const char* mode : {"auto", "ok", "retry"}) {
        korvo::test::EnvVar answer("KORVO_MESSAGEBOX", mode);
        TempDir user;
        ASSERT_TRUE(korvo::engine::write_pending_crash_report(user.str(), sample_report(user)));
        EXPECT_EQ(CrashOffer::closed, korvo::engine::offer_pending_crash_report(user.str(), settings)) << mode;
        EXPECT_FALSE(korvo::engine::read_pending_crash_report(user.str())) << mode;
    }
    // Counts connections and not requests: the server must not even have been contacted.
    EXPECT_EQ(0, server.connections());
}

// A low address that is never mapped (not null: the undefined-behaviour sanitizer would
// stop a null write before it faults).
__attribute__((noinline)) void crash_by_bad_write()
{
    // Both the pointer and its target are volatile, so the compiler must really load the address
    // and perform the write. Otherwise it could drop the store, and there would be no crash.
    volatile int* volatile target = reinterpret_cast<volatile int*>(std::uintptr_t(16));
    *target = 7;
}

TEST(CrashUpload, ACrashKeepsAReportWithTheDumpAndTheSavedRecordingOfTheRun)
{
    TempDir dir;
    const std::string user = (dir / "user").string();
    std::filesystem::create_directories(user);
    // Empties the output buffers before the fork; otherwise the child would hold a copy of
    // unwritten text, and it could appear twice.
    std::fflush(nullptr);
    // The crash happens in a child process, since it ends the process it happens in. The parent
    // only waits and then looks at the files left behind.
    const pid_t child = fork();
    if (child == 0) {
        // Keeps the intended crash from leaving a core file.
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        korvo::main_log_stream()->buffer()->set_file((dir / "game.log").string(),
                                                      std::ios_base::out | std::ios_base::trunc);
        fw::AppBase app;
        app.set_product_name("Hidden Objects");
        app.set_product_version("1.0");
        app.ParseCommandLine({"-recnum", "0"});
        app.set_demo_file_name((dir / "fwapp.dmo").string());
        // Seven updates, which the saved recording must report as its length further down.
        for (int update = 0; update < 7; ++update)
            app.UpdateFrames();
        app.demo().write(3, fw::DemoCommand::key(fw::DemoCommand::key_down, 13));
        // Outside the user folder, like the recording, so both files have to be copied before the
        // report can attach them.
        korvo::set_crash_dump_path((dir / "game.dmp").string());
        korvo::engine::install_crash_reporting(user);
        crash_by_bad_write();
        // Reached only if the write did not crash. The child then ends normally, without running
        // the test program's exit code, and the parent's signal check fails.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The child must still die by the signal after the report is written, so that its parent sees
    // a crash and not a normal exit.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(SIGSEGV, WTERMSIG(status));

    const auto report = korvo::engine::read_pending_crash_report(user);
    ASSERT_TRUE(report);
    EXPECT_EQ("Hidden Objects", report->product);
    EXPECT_EQ(0u, report->error_title.find("Exception SIGSEGV at 0x"));
    // The function is kept from being inlined, so it has a frame of its own that the call stack
    // can name.
    EXPECT_NE(std::string::npos, report->error_text.find("crash_by_bad_write")) << report->error_text;
    EXPECT_EQ(std::string::npos, report->error_text.find(dir.str())) << "no local folders in the report";
    // Both are copied into the report's folder, the only folder a report attaches from.
    EXPECT_EQ((std::filesystem::path(user) / "game.dmp").string(), report->dump_file);
    EXPECT_EQ((std::filesystem::path(user) / "error.dmo").string(), report->demo_file);
    EXPECT_EQ(dir.read_file("game.dmp"), dir.read_file("user/game.dmp"));

    fw::DemoRecording saved;
    std::string error;
    // Loaded with the version the child had set, and with success required, to show that the
    // recording is usable although the run was cut short.
    ASSERT_TRUE(saved.load(report->demo_file, "1.0", error)) << error;
    EXPECT_EQ(7, saved.length);
    bool closed = false;
    const auto parts = parts_of(korvo::engine::crash_report_body(*report), closed);
    // Five text parts and the two files; the recording is at index 5, right after the error text.
    ASSERT_EQ(7u, parts.size());
    EXPECT_NE(std::string::npos, parts[5].head.find("filename=\"error.dmo\""));
    EXPECT_EQ(dir.read_file("fwapp.dmo"), parts[5].value);

    // Closed: the report goes with the copies made for it; the originals stay.
    EXPECT_EQ(CrashOffer::closed, korvo::engine::offer_pending_crash_report(
                                      user, {}, [](const CrashReport&, bool) { return CrashReportChoice{}; }));
    // An empty folder proves that the record, the text and both copies were removed together.
    EXPECT_TRUE(std::filesystem::is_empty(user));
    EXPECT_TRUE(std::filesystem::exists(dir / "fwapp.dmo"));
    EXPECT_TRUE(std::filesystem::exists(dir / "game.dmp"));
}

// The copies of a report go with it, and nothing else of its folder, whatever the record
// names: the record is outside data, and the folder holds the player's files too.
TEST(CrashUpload, ARemovedReportTakesItsCopiesAndNoOtherFileOfTheFolder)
{
    const struct {
        const char* name;
        const char* demo;
        const char* dump;
        // Paths relative to the user folder, to be checked after the removal.
        std::vector<std::string> removed, kept;
    } cases[] = {
        {"the writer's copies", "error.dmo", "game.dmp", {"error.dmo", "game.dmp"}, {"options.xml"}},
        {"a record naming other files", "options.xml", "options.xml", {}, {"options.xml", "game.dmp"}},
        {"a dump outside the folder", "", "../game.dmp", {}, {"../game.dmp"}},
        {"no files named", "", "", {"error.dmo"}, {"game.dmp", "options.xml"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string user = (dir / "user").string();
        std::filesystem::create_directories(user);
        // The same four files exist in each case, so what differs is only what the record names.
        // The last one lies beside the user folder, not in it.
        for (const char* name : {"user/error.dmo", "user/game.dmp", "user/options.xml", "game.dmp"})
            dir.write_file(name, "bytes");
        CrashReport report;
        report.error_text = "the call stack";
        // An empty name leaves the field empty. Joining it to the folder would give a path to the
        // folder itself.
        if (*c.demo)
            report.demo_file = (std::filesystem::path(user) / c.demo).string();
        if (*c.dump)
            report.dump_file = (std::filesystem::path(user) / c.dump).string();
        ASSERT_TRUE(korvo::engine::write_pending_crash_report(user, report));
        korvo::engine::remove_pending_crash_report(user);
        EXPECT_FALSE(korvo::engine::has_pending_crash_report(user));
        // The recording copy goes even when the record names no file, while an unnamed dump stays.
        for (const std::string& name : c.removed)
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(user) / name)) << name;
        for (const std::string& name : c.kept)
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(user) / name)) << name;
    }
}

} // namespace
