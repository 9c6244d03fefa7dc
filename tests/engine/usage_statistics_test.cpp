/*
 * Exercises the statistics engine from its text encoding up to real HTTPS uploads against a local
 * test server. A WebStatistics object is configured, started on a file in a temporary directory,
 * fed events and then inspected through its snapshot, the next body, the saved file or the
 * requests the server received. Upload settings are given before start, because start itself
 * queues records, saves the file and sets an upload going when a host is set. Several tests open
 * one file with successive objects, so what one run leaves behind is what the next run must find.
 */
#include "engine/usage_statistics.h"

#include "https_test_server.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "base/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

using korvo::engine::HardwareInfo;
using korvo::engine::UploadSettings;
using korvo::engine::UsageStatisticsFile;
using korvo::engine::WebStatistics;
using korvo::test::HttpsTestServer;
using korvo::test::TempDir;

// The hardware record prints these in order as lx=1920, ly=1080, mem=16384 and cores=8, and joins
// the last two as os=6.1.
const HardwareInfo office{1920, 1080, 16384, 8, 6, 1};

// Builds the queue text expected while no game has begun, hence the fixed game=0 and gtime=0;
// records made during a game are spelled out in their test. The value goes in unencoded, so it can
// carry further &name=value pairs, because the queue holds plain text and encoding happens only
// when a body is built.
std::string record(int session, const std::string& value, int stime = 0)
{
    return "session=" + std::to_string(session) + "&game=0&stime=" + std::to_string(stime) + "&gtime=0&value=" + value;
}

// Without trust, ca_file keeps its default, so the client has nothing that vouches for the test
// server's certificate. Both time-outs are shorter than the waits in the tests that use them
// unchanged, so a failing upload ends before the test gives up.
UploadSettings to(const HttpsTestServer& server, bool trust = true)
{
    UploadSettings settings;
    settings.host = server.host();
    if (trust)
        settings.ca_file = server.ca_file();
    settings.connect_timeout_ms = 5000;
    settings.total_timeout_ms = 10000;
    return settings;
}

// The form fields of a request body, in order.
std::vector<std::pair<std::string, std::string>> fields(const std::string& body)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    // The comparison includes the end, so an empty body gives one empty field and "a=1&" gives
    // two, the last one empty. After the final field start is size + 1, which ends the loop.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string field = body.substr(start, end - start);
        const std::size_t eq = field.find('=');
        // Splits at the first '=' only, and a field without one becomes a name with an empty
        // value. Values stay percent-encoded, so callers compare them with url_encode output.
        out.emplace_back(field.substr(0, eq), eq == std::string::npos ? "" : field.substr(eq + 1));
        start = end + 1;
    }
    return out;
}

TEST(UrlEncode, KeepsOnlyDigitsLettersAndTheMarksAndEncodesTheRestInLowerCase)
{
    // Encoding works byte by byte, whether or not the bytes form valid UTF-8. The embedded null
    // needs the explicit length 3, since a string made from the bare literal would stop after "a".
    const struct {
        std::string text, encoded;
    } cases[] = {
        {"azAZ09", "azAZ09"},
        {"~!*()'", "~!*()'"},
        {"-_. ", "%2d%5f%2e%20"},
        {"#&=", "%23%26%3d"},
        {"+%/?", "%2b%25%2f%3f"},
        {"\xd0\x96\xff", "%d0%96%ff"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.encoded, korvo::engine::url_encode(c.text)) << c.text;
}

TEST(UsageStatistics, TheFirstRunMakesAnIdQueuesTheStartAndTheHardwareAndSavesAtOnce)
{
    TempDir dir;
    // The test never creates the "user" directory, so start has to.
    const std::string path = (dir / "user/ws.dat").string();
    WebStatistics ws;
    // With an empty host nothing is sent, so the records stay in the queue where the test can look
    // at them.
    ws.set_upload_settings({}, 1000);
    ws.start(path, office);
    const UsageStatisticsFile file = ws.snapshot();
    EXPECT_EQ(1, file.session);
    EXPECT_EQ(32u, file.user_id.size());
    EXPECT_EQ(std::string::npos, file.user_id.find_first_not_of("0123456789abcdef"));
    EXPECT_EQ((std::list<std::string>{record(1, "#start"), record(1, "#hardware&lx=1920&ly=1080&mem=16384&cores=8&os=6.1")}),
              file.queue);

    // The file is read while the object is still running and before any finish, which shows that
    // start did the saving.
    UsageStatisticsFile saved;
    ASSERT_TRUE(korvo::engine::load_usage_statistics(path, saved));
    EXPECT_EQ(file.user_id, saved.user_id);
    EXPECT_NE(WebStatistics::make_user_id(), WebStatistics::make_user_id());
}

TEST(UsageStatistics, LaterRunsKeepTheIdCountSessionsAndQueueTheHardwareOnlyWhenItChanged)
{
    TempDir dir;
    const std::string path = (dir / "ws.dat").string();
    std::string id;
    const struct {
        HardwareInfo hardware;
        bool hardware_queued;
    } runs[] = {{office, true}, {office, false}, {{1280, 720, 16384, 8, 6, 1}, true}, {office, false}};
    for (int run = 0; run < 4; ++run) {
        WebStatistics ws;
        ws.set_upload_settings({}, 1000);
        ws.start(path, runs[run].hardware);
        // Run 0 holds its start and hardware, so its start is at 2 - 2 = 0. Run 1 finds start,
        // hardware and exit from run 0 and adds its own start, so that one is at 4 - 1 = 3.
        const UsageStatisticsFile file = ws.snapshot();
        if (run == 0)
            id = file.user_id;
        EXPECT_EQ(id, file.user_id);
        EXPECT_EQ(run + 1, file.session);
        // Each earlier run left its start, its exit and perhaps its hardware.
        EXPECT_EQ(record(run + 1, "#start"), *std::next(file.queue.begin(), static_cast<long>(file.queue.size()) -
                                                                           (runs[run].hardware_queued ? 2 : 1)))
            << "run " << run;
        EXPECT_EQ(runs[run].hardware_queued, file.queue.back().find("#hardware") != std::string::npos) << "run " << run;
        ws.finish();
        EXPECT_EQ(record(run + 1, "#exit"), ws.snapshot().queue.back());
    }
}

TEST(UsageStatistics, RecordsCarryTheGameAndTheTimesAndAnHourIsQueuedOncePerFile)
{
    TempDir dir;
    const std::string path = (dir / "ws.dat").string();
    {
        WebStatistics ws;
        ws.set_upload_settings({}, 1000);
        ws.start(path, office);
        // These seconds pass before the game, so they count only towards stime: the new game shows
        // stime=3 and gtime=0. The next 4200 raise both, to 4203 and 4200.
        ws.add_seconds(3);
        ws.on_new_game();
        ws.add_seconds(4200);
        ws.on_click("menu", "play", 12, -4);
        // The second update must add nothing, although the time is still past the hour; the end
        // check below would catch a repeated #hour.
        ws.update();
        ws.update();
        const UsageStatisticsFile file = ws.snapshot();
        // Skips the start and hardware records that start queued.
        auto it = std::next(file.queue.begin(), 2);
        EXPECT_EQ("session=1&game=1&stime=3&gtime=0&value=#new_game", *it++);
        EXPECT_EQ("session=1&game=1&stime=4203&gtime=4200&value=#heatmap&group=menu&location=play&x=12&y=-4", *it++);
        EXPECT_EQ("session=1&game=1&stime=4203&gtime=4200&value=#hour", *it++);
        EXPECT_EQ(file.queue.end(), it);
    }
    WebStatistics next;
    next.set_upload_settings({}, 1000);
    next.start(path, office);
    // The start record staying last shows that neither the hardware nor the hour is queued again
    // from the same file.
    next.update();
    EXPECT_EQ(record(2, "#start"), next.snapshot().queue.back());
}

TEST(UsageStatistics, ABodyStopsGrowingPastItsLimitAndARecordLongerThanThatGoesAlone)
{
    TempDir dir;
    WebStatistics ws;
    ws.set_title("Hidden & Found");
    ws.set_publisher("korvo77");
    ws.set_language("en");
    ws.set_version("1.0");
    ws.set_upload_settings({}, 1000);
    ws.start((dir / "ws.dat").string(), office);
    // The head has five fields, which is why record fields begin at index 5 in the checks of a
    // body. The '&' in the title becomes %26, otherwise it would split the field in two.
    EXPECT_EQ("user=" + ws.snapshot().user_id + "&publisher=korvo77&title=Hidden%20%26%20Found&language=en&version=1%2e0",
              ws.head());
    // With the start and hardware records this makes 600 waiting records.
    for (int i = 0; i < 598; ++i)
        ws.add_event("#click");

    int records = 0;
    const std::string body = ws.next_body(records);
    const auto parts = fields(body);
    ASSERT_EQ(5u + static_cast<unsigned>(records), parts.size());
    // Past the byte limit but under the record limit: size, not count, ended this body.
    EXPECT_GT(body.size(), WebStatistics::body_soft_limit);
    EXPECT_LT(records, WebStatistics::max_records_per_post);
    for (int k = 0; k < records; ++k)
        EXPECT_EQ("post" + std::to_string(k), parts[5 + static_cast<unsigned>(k)].first);
    // The oldest record goes first. The size check after this one takes off the last field's name
    // and value, and 2 more for its '&' and '='.
    EXPECT_EQ(korvo::engine::url_encode(record(1, "#start")), parts[5].second);
    // Without its last record the body was still within the limit.
    EXPECT_LE(body.size() - parts.back().first.size() - parts.back().second.size() - 2, WebStatistics::body_soft_limit);

    TempDir other;
    UsageStatisticsFile waiting;
    waiting.user_id = std::string(32, 'c');
    // The long record is placed in the file beforehand, so it is at the front of the queue when
    // start loads it. It must still be sent, or it would block everything behind it, while "short"
    // has to wait for the next body.
    waiting.queue = {std::string(12000, 'x'), "short"};
    ASSERT_TRUE(korvo::engine::save_usage_statistics((other / "ws.dat").string(), waiting));
    WebStatistics big;
    big.set_upload_settings({}, 1000);
    big.start((other / "ws.dat").string(), office);
    int alone = 0;
    EXPECT_EQ(1u, fields(big.next_body(alone)).size() - 5);
    EXPECT_EQ(1, alone);
}

TEST(UsageStatistics, RecordsAreUploadedInNumberedBatchesOverVerifiedHttpsAndLeaveTheQueue)
{
    TempDir dir;
    HttpsTestServer server(dir.path());
    const std::string path = (dir / "ws.dat").string();
    {
        // A run without a host keeps its records.
        WebStatistics offline;
        offline.set_upload_settings({}, 1000);
        offline.start(path, office);
        // The number makes each click distinct.
        for (int i = 0; i < 600; ++i)
            offline.add_event("#click&n=" + std::to_string(i));
        offline.finish();
    }
    EXPECT_EQ(0, server.connections()) << "an empty host sends nothing";

    WebStatistics ws;
    ws.set_title("Game");
    ws.set_upload_settings(to(server), 5000);
    ws.start(path, office);
    ASSERT_TRUE(ws.wait_for_upload(20000));
    const auto requests = server.requests();
    // More than one request is needed here, as the checks on numbering and order across batches
    // would otherwise prove little.
    ASSERT_GE(requests.size(), 3u);
    std::size_t sent = 0;
    std::string last;
    for (const auto& request : requests) {
        EXPECT_EQ(0u, request.head.find("POST /ws/ws.php HTTP/1.1\r\n")) << request.head;
        EXPECT_EQ("WebStatistics 1", request.header("User-Agent"));
        EXPECT_EQ("application/x-www-form-urlencoded", request.header("Content-Type"));
        const auto parts = fields(request.body);
        EXPECT_EQ("user", parts[0].first);
        EXPECT_EQ("Game", parts[2].second);
        EXPECT_EQ("post0", parts[5].first) << "every request numbers from 0";
        sent += parts.size() - 5;
        // Overwritten by each request, so it ends as the final record of the final batch, which
        // must be the newest one.
        last = parts.back().second;
    }
    // The first run's start, hardware, 600 clicks and exit, then this run's start.
    EXPECT_EQ(604u, sent);
    EXPECT_EQ(korvo::engine::url_encode(record(2, "#start")), last);
    EXPECT_TRUE(ws.snapshot().queue.empty());
    UsageStatisticsFile saved;
    ASSERT_TRUE(korvo::engine::load_usage_statistics(path, saved));
    EXPECT_TRUE(saved.queue.empty()) << "the thread saves what is left";

    // The queue is empty by now, so the exit record is all that is left to send and makes exactly
    // one more request.
    ws.finish();
    const auto after = server.wait_for_requests(requests.size() + 1);
    ASSERT_EQ(requests.size() + 1, after.size());
    EXPECT_EQ(korvo::engine::url_encode(record(2, "#exit")), fields(after.back().body).back().second);
}

TEST(UsageStatistics, AServerWhoseCertificateIsNotTrustedOrThatCannotBeReachedGetsNothingAndTheRecordsStay)
{
    TempDir dir;
    HttpsTestServer server(dir.path());
    // A port that nothing listens on.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    // Keeps the valid ca_file, so only the missing listener can make this case fail.
    UploadSettings closed = to(server);
    closed.host = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    const struct {
        const char* name;
        UploadSettings settings;
    } cases[] = {{"untrusted certificate", to(server, false)}, {"nothing listening", closed}};
    for (const auto& c : cases) {
        TempDir run;
        WebStatistics ws;
        ws.set_upload_settings(c.settings, 5000);
        ws.start((run / "ws.dat").string(), office);
        // The wait also succeeds when the upload failed: it reports that the attempt is over, not
        // that records arrived.
        ASSERT_TRUE(ws.wait_for_upload(15000)) << c.name;
        EXPECT_EQ(2u, ws.snapshot().queue.size()) << c.name;
        EXPECT_EQ(record(1, "#start"), ws.snapshot().queue.front()) << c.name;
    }
    EXPECT_TRUE(server.requests().empty());
    // Shows that the client did reach the server and broke off at the certificate, so the empty
    // request list isn't due to an upload that was never tried.
    EXPECT_GE(server.refused_handshakes(), 1);
}

TEST(UsageStatistics, TheExitWaitsABoundedTimeForAServerThatNeverAnswers)
{
    TempDir dir;
    HttpsTestServer server(dir.path(), HttpsTestServer::Mode::silent);
    const std::string path = (dir / "ws.dat").string();
    UploadSettings settings = to(server);
    // Two minutes each, far above the 30 seconds allowed below, so a time-out can't be what ends
    // the upload in a passing run.
    settings.connect_timeout_ms = settings.total_timeout_ms = 120000;
    const auto begin = std::chrono::steady_clock::now();
    {
        WebStatistics ws;
        // The 200 milliseconds are what bounds the wait in finish.
        ws.set_upload_settings(settings, 200);
        ws.start(path, office);
        ws.finish();
        // The abandoned upload has ended and written the file: nothing of it runs into the exit.
        EXPECT_FALSE(ws.uploading());
    }
    const auto waited = std::chrono::steady_clock::now() - begin;
    // The time-outs alone would hold the exit for minutes.
    EXPECT_LT(waited, std::chrono::seconds(30));
    // Proves that an upload was really under way when the exit came.
    EXPECT_GE(server.connections(), 1);
    UsageStatisticsFile saved;
    ASSERT_TRUE(korvo::engine::load_usage_statistics(path, saved));
    EXPECT_EQ(record(1, "#exit"), saved.queue.back()) << "the unsent records wait in the file";
}

TEST(UsageStatistics, ADamagedOrNewerFileIsLoggedKeptAsideAndTheStatisticsStartAnew)
{
    // The id is valid and the session is 7, so anything carried over from a damaged file would
    // show up against the new id and session 1 expected below.
    UsageStatisticsFile good;
    good.user_id = std::string(32, 'b');
    good.session = 7;
    good.queue = {record(7, "#start")};
    korvo::io::MemStream stream;
    stream.write_header();
    korvo::engine::write_usage_statistics(stream, good);
    const std::string whole = stream.str();

    // Each edit gets a fresh copy of the intact bytes and the offset where the content begins,
    // measured from a stream that holds only the header.
    auto with_body = [&](auto edit) {
        korvo::io::MemStream out;
        out.write_header();
        const std::size_t header_size = out.str().size();
        std::string bytes = whole;
        edit(bytes, header_size);
        return bytes;
    };
    // The edits rely on the layout that write_usage_statistics produces: the version comes right
    // after the header and the queue count four bytes later. Read as little-endian, the count
    // becomes 2147483647, far more than the file can hold. These offsets must follow any change of
    // the layout.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut short", whole.substr(0, whole.size() - 3)},
        {"not a stream", "garbage that is not a statistics file"},
        {"newer version", with_body([](std::string& b, std::size_t h) { b[h] = 1; })},
        {"huge queue count", with_body([](std::string& b, std::size_t h) { b.replace(h + 4, 4, "\xff\xff\xff\x7f", 4); })},
        {"not an id", with_body([](std::string& b, std::size_t) { b[b.size() - 13] = '&'; })},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = (dir / "ws.dat").string();
        dir.write_file("ws.dat", c.bytes);
        // Must exist before start, which is when the message is logged.
        korvo::test::LogCapture log;
        WebStatistics ws;
        ws.set_upload_settings({}, 1000);
        ws.start(path, office);
        EXPECT_NE(std::string::npos, log.text().find("cannot be read")) << c.name;
        EXPECT_EQ(1, ws.snapshot().session) << c.name;
        EXPECT_NE(good.user_id, ws.snapshot().user_id) << c.name;
        EXPECT_EQ(c.bytes, dir.read_file("ws.dat.bad")) << c.name << ": the damaged file is kept";
    }
}

} // namespace
