/*
 * Checks the configuration store from single values up to whole files. Text is converted to and
 * from bool, int, unsigned and float, then XML is loaded into nodes keyed by path, edited through
 * "node/@attribute" names, saved and read back. The last test uses the process-wide configuration,
 * where declared values with defaults are written by a sync if the document lacks them.
 */
#include "data_access/config.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using korvo::engine::Config;
using korvo::engine::ConfigAttribute;

TEST(ConfigAttribute, ConversionsFromText)
{
    struct Case {
        const char* text;
        bool as_bool;
    };
    // Just the exact texts "true" and "1" count as true. Any other text here converts to false
    // without an error, unlike the numeric conversions below.
    const Case bools[] = {{"true", true}, {"1", true}, {"yes", false}, {"false", false}, {"TRUE", false}};
    for (const Case& c : bools)
        EXPECT_EQ(c.as_bool, static_cast<bool>(ConfigAttribute(c.text))) << c.text;

    EXPECT_EQ(-12, static_cast<int>(ConfigAttribute("-12")));
    EXPECT_EQ(7, static_cast<int>(ConfigAttribute("+7")));
    EXPECT_EQ(4294967295u, static_cast<unsigned>(ConfigAttribute("-1"))) << "'-' negates modulo 2^32";
    EXPECT_FLOAT_EQ(0.25f, static_cast<float>(ConfigAttribute("0.25")));

    // The whole text must be a number, so blanks on either side, trailing letters and a lone sign
    // throw. 2147483648 is one past the largest 32-bit int.
    for (const char* bad : {"", " 1", "1 ", "12a", "2147483648", "-"})
        EXPECT_ANY_THROW((void)static_cast<int>(ConfigAttribute(bad))) << "'" << bad << "'";
    for (const char* bad : {"", "x", "1.5x"})
        EXPECT_ANY_THROW((void)static_cast<float>(ConfigAttribute(bad))) << "'" << bad << "'";
    // This is 2^32, one past the largest value an unsigned holds; it must throw and not wrap to 0.
    EXPECT_ANY_THROW((void)static_cast<unsigned>(ConfigAttribute("4294967296")));
}

TEST(ConfigAttribute, ConversionsToText)
{
    ConfigAttribute a;
    // The float nearest to 0.032 is written with nine significant digits, which is enough to read
    // the very same float back.
    a = 0.032f;
    EXPECT_EQ("0.0320000015", a.text());
    a = true;
    EXPECT_EQ("true", a.text());
    a = -5;
    EXPECT_EQ("-5", a.text());
    // Too large for an int, so it shows that unsigned values have their own conversion and do not
    // come out negative.
    a = 4000000000u;
    EXPECT_EQ("4000000000", a.text());
}

TEST(Config, LoadMergesNodesAndSetAppendsMissingAttributes)
{
    Config config;
    // The second app element comes after screen, so merging must find the earlier node by its path
    // and not just join neighbours.
    config.load_from_text(R"(<root><app dt="0.5"/><screen lx="800"/><app dt_fixed="true"/>)"
                          R"(<menu><game flag="1"/></menu><empty/></root>)");
    EXPECT_TRUE(config.get_bool("app/@dt_fixed", false)) << "two app elements make one node";
    EXPECT_FLOAT_EQ(0.5f, config.get_float("app/@dt", 0.0f));
    EXPECT_TRUE(config.get_bool("menu/game/@flag", false));
    // An element without attributes has no value to find, and asking for one is not an error.
    EXPECT_FALSE(config.value_exist("empty/@x"));
    EXPECT_EQ(3, config.get_int("app/@missing", 3)) << "default not written";
    EXPECT_FALSE(config.value_exist("app/@missing"));

    config.set_int("screen/@lx", 1024);
    config.set_int("screen/@ly", 768);
    const auto& screen = config.nodes().at("screen");
    // Stops the test here if an attribute is missing, since the lines below index both entries.
    ASSERT_EQ(2u, screen.size());
    EXPECT_EQ("lx", screen[0].first);
    EXPECT_EQ("1024", screen[0].second.text()) << "an existing attribute is replaced in place";
    EXPECT_EQ("ly", screen[1].first) << "a missing attribute is appended after the others";
    EXPECT_EQ(1u, config.nodes().at("app").size() - 1) << "app holds dt and dt_fixed";
}

TEST(Config, SavedFileHasTheFixedLayoutAndReadsBack)
{
    korvo::test::TempDir dir;
    Config config;
    config.set_float("app/@dt", 0.032f);
    config.set_bool("app/@dt_fixed", false);
    // Besides the markup characters, the newline and tab matter: an XML reader turns them into
    // spaces inside an attribute unless they are written as character references.
    config.set_string("player/@last_name", "Ann \"<&>\" \n\tO'Brien");
    config.set_string("menu/game/@x", "1");
    // Nothing here creates the config folder, so save has to do it.
    const std::string path = (dir / "config" / "config.cfg.xml").string();
    ASSERT_TRUE(config.save(path));

    const std::string text = dir.read_file("config/config.cfg.xml");
    // Fixes the bytes of the layout: CRLF line ends and each attribute on a line of its own,
    // indented by four spaces.
    const std::string expected_head = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n"
                                      "  <app\r\n    dt=\"0.0320000015\"\r\n    dt_fixed=\"false\"/>\r\n";
    EXPECT_EQ(expected_head, text.substr(0, expected_head.size()));
    EXPECT_EQ(std::string::npos, text.find("\"<&>\"")) << "values are escaped:\n" << text;
    // The temporary file beside the target must be gone once save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    Config back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ("Ann \"<&>\" \n\tO'Brien", back.get_string("player/@last_name"))
        << "a typed name with markup characters survives a save:\n" << text;
    EXPECT_EQ("1", back.get_string("menu/game/@x")) << "nested node paths survive a save";
    EXPECT_FLOAT_EQ(0.032f, back.get_float("app/@dt", 0.0f));
}

TEST(Config, MissingFileLeavesAnEmptyDocument)
{
    korvo::test::TempDir dir;
    Config config;
    // A value set beforehand shows that a failed load clears the document and does not keep the
    // old contents.
    config.set_bool("a/@b", true);
    EXPECT_FALSE(config.load((dir / "none.xml").string()));
    EXPECT_TRUE(config.nodes().empty());
}

TEST(ConfigValueReadOnly, SyncWritesMissingDefaultsOnly)
{
    // Static, so both values stay alive for as long as the shared configuration may refer to them.
    static korvo::engine::ConfigValueReadOnly<float> dt("test_cfg/@dt", 0.032f);
    static korvo::engine::ConfigValueReadOnly<std::string> folder("test_cfg/@folder", "data\\Logic");
    Config& app = korvo::engine::app_config();
    // Set before the sync, so of the two declared values only dt is missing and gets its default
    // written.
    app.set_string("test_cfg/@folder", "elsewhere");

    EXPECT_TRUE(app.sync_values()) << "dt was missing";
    EXPECT_EQ("0.0320000015", app.get_string("test_cfg/@dt"));
    EXPECT_FLOAT_EQ(0.032f, dt.get());
    EXPECT_EQ("elsewhere", folder.get()) << "a configured value wins over the default";
    EXPECT_FALSE(app.sync_values()) << "nothing missing the second time";
}

} // namespace
