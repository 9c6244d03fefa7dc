/*
 * Checks which links are accepted and what reaches the launcher when a link, a shortcut file or
 * some other path is opened. The fixture swaps in a launcher that records its argument list, so no
 * browser starts, and a log sink that collects errors. Tests then compare the recorded launches
 * with the logged refusals. Both hooks are process-wide and are removed after each test.
 */
#include "platform/os/shell.h"

#include "platform/os/log_sink.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::os::is_web_link;
using platform::os::open_link;
using platform::os::shell_open;

// Global because the log sink is a plain function pointer and cannot carry the fixture with it.
std::vector<std::string> g_errors;

void capture(platform::LogLevel level, const char*, const char* text)
{
    // Lower levels are dropped, so a refusal logged as a mere warning would fail the tests that
    // expect an error.
    if (level == platform::LogLevel::error)
        g_errors.emplace_back(text);
}

class Links : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_errors.clear();
        platform::set_log_sink(&capture);
        // The lambda holds a pointer to this fixture, so TearDown must remove it before the
        // fixture is destroyed. Returning true plays the part of a successful launch.
        platform::os::set_link_launcher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }
    void TearDown() override
    {
        platform::os::set_link_launcher(nullptr);
        platform::set_log_sink(nullptr);
    }
    std::vector<std::vector<std::string>> launched;
};

TEST_F(Links, OnlyWebLinksWithAHostAndNoSpacesAreAccepted)
{
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/path?q=1&x=$(id)#top", true},
        {"HTTPS://Example.COM", true},
        {"hTtP://host:8080/", true},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.c", false},
        {"/usr/bin/xterm", false},
        {"wgame.exe", false},
        {"fscommand\\wgame.exe", false},
        {"http:/example.com", false},
        {"http://", false},
        {"https:///etc/passwd", false},
        {"http://?x", false},
        {"http://exa mple.com", false},
        {"http://example.com\n--help", false},
        {"http://example.com\t", false},
        {" http://example.com", false},
        {"-http://example.com", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, is_web_link(c.text)) << '"' << c.text << '"';
    // The link is 5007 characters long and otherwise well formed, so length alone is the reason to
    // refuse it.
    EXPECT_FALSE(is_web_link("http://" + std::string(5000, 'a'))) << "an overlong link";
}

TEST_F(Links, AnAcceptedLinkGoesToXdgOpenAsOneArgument)
{
    const std::string url = "https://example.com/a b'c;rm -rf ~";  // refused: it has spaces
    EXPECT_FALSE(open_link(url));
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(1u, g_errors.size()) << "a refused link is logged";

    // Shell characters are allowed when there is no space. The link must arrive unchanged as a
    // single argument, with no quoting or splitting.
    const std::string good = "https://example.com/q?a=1;b=$(x)&c=`y`";
    EXPECT_TRUE(open_link(good));
    ASSERT_EQ(1u, launched.size());
    EXPECT_EQ((std::vector<std::string>{"xdg-open", good}), launched[0]);
}

TEST_F(Links, ShortcutFilesOpenOnlyTheirWebLinkAndProgramsAreNeverRun)
{
    korvo::test::TempDir dir;
    // The lines end in CRLF, and the carriage return must not become part of the link.
    dir.write_file("play.url", "[InternetShortcut]\r\nURL=http://example.com/play\r\nIconIndex=0\r\n");
    // The URL under [Other] must be skipped. The extension and the key name are matched without
    // regard to case.
    dir.write_file("Homepage.URL", "[Other]\nURL=http://wrong.example\n[InternetShortcut]\nurl=https://example.com/\n");
    dir.write_file("evil.url", "[InternetShortcut]\nURL=file:///bin/sh\n");
    dir.write_file("none.url", "[InternetShortcut]\nIconIndex=0\n");
    dir.write_file("fscommand/wgame.exe", "MZ");
    dir.write_file("readme.txt", "http://example.com");

    EXPECT_TRUE(shell_open((dir / "play.url").string()));
    EXPECT_TRUE(shell_open((dir / "Homepage.URL").string()));
    // Fatal on failure, since the next lines index both entries.
    ASSERT_EQ(2u, launched.size());
    EXPECT_EQ("http://example.com/play", launched[0][1]);
    EXPECT_EQ("https://example.com/", launched[1][1]);

    const std::string refused[] = {
        (dir / "evil.url").string(), (dir / "none.url").string(), (dir / "fscommand/wgame.exe").string(),
        (dir / "readme.txt").string(), (dir / "missing.url").string(), dir.str(), "javascript:void(0)",
    };
    for (const std::string& target : refused) {
        // Cleared for each target, so that one logged refusal cannot stand in for another.
        g_errors.clear();
        EXPECT_FALSE(shell_open(target)) << target;
        EXPECT_FALSE(g_errors.empty()) << "refusing " << target << " is logged";
    }
    EXPECT_EQ(2u, launched.size()) << "nothing else was launched";
    EXPECT_TRUE(shell_open("https://example.com/direct"));
    EXPECT_EQ(3u, launched.size());
}

} // namespace
