/*
 * Drives the file-backed registry through real XML files in a temporary folder and judges it by
 * what a second registry, pugixml or the folder itself shows afterwards. Writes go through one
 * Registry object and reach the file at once, so a second object on the same path sees them.
 * Errors arrive through a log sink that the fixture installs before a test and removes after it,
 * which lets tests check both that damage is logged and that normal use is silent.
 */
#include "platform/os/registry.h"

#include "platform/os/log_sink.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::os::Registry;
using platform::os::RegistryRoot;

// Global because the sink is a plain function without a context pointer. SetUp empties it, so
// lines from one test do not count in the next.
std::vector<std::string> g_logged;

void capture(platform::LogLevel level, const char*, const char* text)
{
    if (level == platform::LogLevel::error)
        g_logged.emplace_back(text);
}

class RegistryFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_logged.clear();
        platform::set_log_sink(&capture);
    }
    void TearDown() override { platform::set_log_sink(nullptr); }

    // The fixture does not create the "user" folder, so the first write has to make it before it
    // can save.
    std::string file() const { return (dir / "user" / "registry.xml").string(); }

    korvo::test::TempDir dir;
};

const std::string k_pos_key = "Software\\Korvo77\\CommonParam\\AppPos\\3x4";

TEST_F(RegistryFile, ValuesOfEveryTypeSurviveANewRegistryOnTheSameFile)
{
    // Holds what XML text cannot carry raw: a control byte, an invalid UTF-8 pair, a lone 0xFF and
    // a zero byte. The zero is appended as a char because a literal passed to the constructor
    // would end there.
    const std::string odd_text = std::string("\x01tab\there\xC3\x28 \xFF") + '\0' + "end";
    {
        // The inner scope destroys this registry before the next one opens, so the values read
        // below can have come from the file alone.
        Registry reg(file());
        EXPECT_TRUE(reg.write_string(k_pos_key, "", "120; 45"));
        // The largest 32-bit value, which a reader that parses into a signed int would lose.
        EXPECT_TRUE(reg.write_dword("Software\\Korvo77\\Game", "Volume", 4294967295u));
        EXPECT_TRUE(reg.write_binary("Software\\Korvo77\\Game", "Blob", {0x00, 0xFF, 0x10}));
        EXPECT_TRUE(reg.write_string("Software\\Korvo77\\Game", "Odd", odd_text));
        EXPECT_TRUE(reg.write_string("Software\\Korvo77\\Game", "Empty", ""));
        EXPECT_TRUE(reg.write_dword("Software\\Vendor", "Machine", 7, RegistryRoot::local_machine));
    }
    Registry again(file());
    EXPECT_EQ(std::optional<std::string>("120; 45"), again.read_string(k_pos_key, ""));
    EXPECT_EQ(std::optional<uint32_t>(4294967295u), again.read_dword("Software\\Korvo77\\Game", "Volume"));
    EXPECT_EQ((std::optional<std::vector<uint8_t>>({0x00, 0xFF, 0x10})),
              again.read_binary("Software\\Korvo77\\Game", "Blob"));
    EXPECT_EQ(std::optional<std::string>(odd_text), again.read_string("Software\\Korvo77\\Game", "Odd"));
    EXPECT_EQ(std::optional<std::string>(""), again.read_string("Software\\Korvo77\\Game", "Empty"));
    EXPECT_EQ(std::optional<uint32_t>(7), again.read_dword("Software\\Vendor", "Machine", RegistryRoot::local_machine));
    EXPECT_FALSE(again.read_dword("Software\\Vendor", "Machine").has_value()) << "roots are separate";
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(g_logged.empty()) << g_logged.front();
}

TEST_F(RegistryFile, NamesIgnoreCaseAndSeparatorsAndKeepTheirFirstSpelling)
{
    Registry reg(file());
    reg.write_string("Software\\Korvo77\\CommonParam", "Name", "a");
    // Lookup accepts either slash, skips the doubled and the trailing one, and ignores case in
    // both the key and the value name.
    EXPECT_EQ(std::optional<std::string>("a"), reg.read_string("software/KORVO77//commonparam\\", "NAME"));
    reg.write_string("SOFTWARE\\korvo77\\COMMONPARAM", "name", "b");
    // The second write must land on the existing value: one name remains, spelled as first
    // written, while its content becomes "b".
    EXPECT_EQ(std::vector<std::string>{"Name"}, reg.value_names("Software\\Korvo77\\CommonParam"));
    EXPECT_EQ(std::vector<std::string>{"Korvo77"}, reg.sub_keys("Software"));
    EXPECT_EQ(std::optional<std::string>("b"), reg.read_string("Software\\Korvo77\\CommonParam", "Name"));
}

TEST_F(RegistryFile, ReadingAnotherTypeOrAMissingValueGivesNothing)
{
    Registry reg(file());
    // The text "12" would convert to a number, yet a read has to match the stored type and does no
    // conversion.
    reg.write_string("K", "s", "12");
    reg.write_dword("K", "d", 12);
    EXPECT_FALSE(reg.read_dword("K", "s").has_value());
    EXPECT_FALSE(reg.read_string("K", "d").has_value());
    EXPECT_FALSE(reg.read_binary("K", "d").has_value());
    EXPECT_FALSE(reg.read_string("K", "missing").has_value());
    EXPECT_FALSE(reg.read_string("Missing\\Key", "").has_value());
    EXPECT_FALSE(reg.key_exists("Missing"));
    // A write of another type replaces the value.
    reg.write_dword("K", "s", 5);
    EXPECT_EQ(std::optional<uint32_t>(5), reg.read_dword("K", "s"));
    EXPECT_FALSE(reg.read_string("K", "s").has_value());
}

TEST_F(RegistryFile, DeletingKeysAndValuesReachesTheFile)
{
    {
        Registry reg(file());
        reg.write_string("A\\B\\C", "v", "1");
        reg.write_string("A\\B", "w", "2");
        reg.write_string("A", "x", "3");
        // Deleting B also takes its child C and the values in both, while the parent A stays.
        EXPECT_TRUE(reg.delete_key("a\\b"));
        EXPECT_FALSE(reg.delete_key("a\\b")) << "a second delete finds nothing";
        EXPECT_TRUE(reg.delete_value("A", "X"));
        EXPECT_FALSE(reg.delete_value("A", "x"));
        EXPECT_TRUE(reg.create_key("A\\New"));
    }
    Registry again(file());
    EXPECT_FALSE(again.key_exists("A\\B\\C"));
    EXPECT_FALSE(again.key_exists("A\\B"));
    EXPECT_TRUE(again.key_exists("A"));
    EXPECT_TRUE(again.key_exists("A\\New"));
    // A outlives its last value: an empty key is still written to the file and found again.
    EXPECT_TRUE(again.value_names("A").empty());
}

TEST_F(RegistryFile, TheFileIsTheDocumentedXmlAndNoTemporaryFileStays)
{
    Registry reg(file());
    reg.write_string(k_pos_key, "", "1; 2");
    reg.write_dword("Software\\Korvo77", "Count", 3);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file().c_str()));
    const pugi::xml_node top = doc.child("registry");
    EXPECT_EQ(1, top.attribute("version").as_int());
    const pugi::xml_node root = top.child("root");
    EXPECT_STREQ("HKEY_CURRENT_USER", root.attribute("name").value());
    // pugixml returns a null node for a missing child, and lookups on a null node give null again.
    // A wrong layout therefore ends in a failed comparison, not a crash.
    const pugi::xml_node korvo = root.find_child_by_attribute("key", "name", "Software")
                                     .find_child_by_attribute("key", "name", "Korvo77");
    const pugi::xml_node count = korvo.find_child_by_attribute("value", "name", "Count");
    EXPECT_STREQ("dword", count.attribute("type").value());
    EXPECT_STREQ("3", count.text().get());
    const pugi::xml_node pos = korvo.find_child_by_attribute("key", "name", "CommonParam")
                                   .find_child_by_attribute("key", "name", "AppPos")
                                   .find_child_by_attribute("key", "name", "3x4")
                                   .child("value");
    EXPECT_FALSE(pos.attribute("name")) << "the default value has no name";
    EXPECT_STREQ("string", pos.attribute("type").value());
    EXPECT_STREQ("1; 2", pos.text().get());
    // The save may go through a temporary file, but a leftover of it would show up here as a
    // second name.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "user"))
        EXPECT_EQ("registry.xml", entry.path().filename().string());
}

TEST_F(RegistryFile, ADamagedFileIsSetAsideLoggedAndNeverOverwritten)
{
    // Three kinds of damage: XML cut off in mid-tag, no XML at all, and well-formed XML whose top
    // element is not the registry.
    const char* damaged[] = {"<registry><root name=\"HKEY_CURRENT_USER\"><key name=", "plain text", "<other/>"};
    for (const char* bytes : damaged) {
        // A folder per case, so that a ".damaged" file from the previous case cannot satisfy the
        // check.
        korvo::test::TempDir own;
        own.write_file("registry.xml", bytes);
        g_logged.clear();
        Registry reg((own / "registry.xml").string());
        EXPECT_FALSE(reg.read_string("A", "v").has_value()) << bytes;
        EXPECT_FALSE(g_logged.empty()) << "a damaged file is logged: " << bytes;
        EXPECT_EQ(bytes, own.read_file("registry.xml.damaged")) << "the damaged bytes are kept aside";
        EXPECT_TRUE(reg.write_string("A", "v", "new"));
        Registry again((own / "registry.xml").string());
        EXPECT_EQ(std::optional<std::string>("new"), again.read_string("A", "v"));
        // The save and the second load must leave the set-aside copy as it was.
        EXPECT_EQ(bytes, own.read_file("registry.xml.damaged"));
    }
}

TEST_F(RegistryFile, BrokenValuesAreSkippedAndTheRestIsRead)
{
    // Trailing junk in a number, a non-hex digit and an unknown type come first, so reading "ok"
    // proves that the loader goes on past them.
    dir.write_file("r.xml", "<registry version=\"1\"><root name=\"HKEY_CURRENT_USER\"><key name=\"K\">"
                            "<value name=\"n\" type=\"dword\">12x</value>"
                            "<value name=\"b\" type=\"binary\">0g</value>"
                            "<value name=\"t\" type=\"colour\">red</value>"
                            "<value name=\"ok\" type=\"dword\">42</value>"
                            "</key></root></registry>");
    Registry reg((dir / "r.xml").string());
    EXPECT_FALSE(reg.read_dword("K", "n").has_value());
    EXPECT_FALSE(reg.read_binary("K", "b").has_value());
    EXPECT_FALSE(reg.read_string("K", "t").has_value());
    EXPECT_EQ(std::optional<uint32_t>(42), reg.read_dword("K", "ok"));
    EXPECT_FALSE(std::filesystem::exists(dir / "r.xml.damaged")) << "a readable file is not set aside";
}

TEST_F(RegistryFile, AFileThatCannotBeWrittenReportsFailureAndKeepsTheValueInMemory)
{
    // A regular file in the folder's place makes the save fail for every user, whereas folder
    // permissions would not stop root.
    dir.write_file("blocker", "a file where the folder should be");
    Registry reg((dir / "blocker" / "registry.xml").string());
    EXPECT_FALSE(reg.write_string("K", "v", "x"));
    // The value is stored in memory although the save failed, so the running program keeps its
    // setting and false reports just the lost save.
    EXPECT_EQ(std::optional<std::string>("x"), reg.read_string("K", "v"));
    EXPECT_FALSE(g_logged.empty());
}

} // namespace
