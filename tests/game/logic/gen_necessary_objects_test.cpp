/*
 * Checks what the play modes' generators share: the count and group read from XML and streams, the
 * maker chosen by play mode, and the way PlayParams keeps, writes and reads a generator. A small
 * generator that makes nothing fills the abstract part of NecessaryObjects, so the base's own work
 * is what gets measured. The PlayParams tests install the hooks first and, when a generator is to
 * be made from XML, register a maker for the mode before the load. The last tests turn to texts:
 * bonus numbers and mode names must convert exactly or throw, and the captured log must say why.
 */
#include "game/logic/level/necessary_objects.h"

#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/play_params.h"
#include "game/logic/tasklist/task_list_type.h"
#include "k/exception.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "data_access/xml_document.h"
#include "data_access/xml_attributes_reader.h"
#include "base/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace korvo::game::logic::gen_test {

// The smallest generator: it only counts what it was asked to do.
class CountingGenerator : public NecessaryObjects {
public:
    // The overrides accept whatever they get and leave the result empty, so num and output_group,
    // which come from the base, are what the tests watch.
    bool check_marking(LevelContext&, const Places&) override { return true; }
    void generate_objs(GeneratedObjs&, LevelContext&, const Places&, const IndexedFlags&, float, float) override {}
    bool is_data_correct(const ObjsDataManager&) override { return true; }
    std::int32_t argument = 0;
};
// A stream is read through the base type, so the reader needs a registered factory to make this
// class.
KORVO_REGISTER_FACTORY(CountingGenerator);

} // namespace korvo::game::logic::gen_test

namespace {

using namespace korvo::game::logic;
using korvo::game::logic::gen_test::CountingGenerator;
namespace engine = korvo::engine;

const std::string node_path = "root/level/play_params/necessary_objects";

TEST(NecessaryObjects, LoadXmlReadsTheBaseAttributes)
{
    struct Case {
        const char* what;
        bool node;
        std::map<std::string, std::string> attributes;
        std::int32_t want_num;
        std::int32_t want_group;
        const char* want_log; // a soft check that must be logged, or null
    };
    // Without output_group even a good num is dropped: 5 is in the node, yet num stays 11. A
    // missing num is no fault and gives -1 without a log line.
    const Case cases[] = {
        {"both", true, {{"num", "7"}, {"output_group", "1"}}, 7, 1, nullptr},
        {"no num reads as -1", true, {{"output_group", "2"}}, -1, 2, nullptr},
        {"no output_group changes nothing", true, {{"num", "5"}}, 11, 12, "EXPECT: output_group"},
        {"no node changes nothing", false, {}, 11, 12, "EXPECT: node"},
        {"a word reads as 0", true, {{"num", "many"}, {"output_group", "3"}}, 0, 3, nullptr},
    };
    for (const Case& c : cases) {
        engine::XmlDocument document;
        if (c.node) {
            auto node = document.create_node(node_path);
            for (const auto& [name, value] : c.attributes)
                node->set_value(name, std::string_view(value));
        }
        CountingGenerator g;
        // Neither 11 nor 12 occurs in a node above, so finding them afterwards proves that
        // load_xml left the fields alone.
        g.num = 11;
        g.output_group = 12;
        korvo::test::LogCapture log;
        g.load_xml(document, node_path);
        EXPECT_EQ(c.want_num, g.num) << c.what;
        EXPECT_EQ(c.want_group, g.output_group) << c.what;
        if (c.want_log) {
            EXPECT_NE(std::string::npos, log.text().find(c.want_log)) << c.what << "\n" << log.text();
        } else {
            EXPECT_EQ(std::string::npos, log.text().find("EXPECT: ")) << c.what << "\n" << log.text();
        }
    }
}

TEST(NecessaryObjects, XmlAndStreamFormsRoundTrip)
{
    CountingGenerator g;
    g.num = 4;
    g.output_group = -2;
    engine::XmlDocument document;
    g.save_xml(document, node_path);
    // The second save has another num, so reading 6 back shows that the node's old attribute was
    // overwritten, not only that no second node was added.
    g.num = 6;
    g.save_xml(document, node_path);
    auto parent = document.find_node("root/level/play_params");
    ASSERT_NE(nullptr, parent);
    EXPECT_EQ(1u, parent->children().size()) << "writing again reuses the node";
    CountingGenerator back;
    back.load_xml(document, node_path);
    EXPECT_EQ(6, back.num);
    EXPECT_EQ(-2, back.output_group);

    korvo::io::MemStream s;
    g.save(s);
    EXPECT_EQ(9u, s.str().size()) << "u8 version, int32 num, int32 output_group";
    EXPECT_EQ(0, s.str()[0]);
    CountingGenerator loaded;
    // The same stream is read after the write: reading starts at its first byte, and save and load
    // must use the same nine bytes in the same order.
    loaded.load(s);
    EXPECT_FALSE(s.fail());
    EXPECT_EQ(6, loaded.num);
    EXPECT_EQ(-2, loaded.output_group);
}

TEST(NecessaryObjects, NegativeCountsAskForNothing)
{
    struct Case {
        std::int32_t num;
        std::uint32_t want;
        bool logged;
    };
    // A plain cast would turn -1 into 4294967295 elements; the count is cut to 0 instead and the
    // failed check is logged. Zero is a valid request and logs nothing.
    for (const Case c : {Case{-1, 0, true}, Case{-40, 0, true}, Case{0, 0, false}, Case{4, 4, false}}) {
        CountingGenerator g;
        g.num = c.num;
        korvo::test::LogCapture log;
        EXPECT_EQ(c.want, g.task_list_elements_need()) << "num " << c.num;
        EXPECT_EQ(c.logged, log.text().find("EXPECT: task_list_elements_need() >= 0") != std::string::npos)
            << "num " << c.num << "\n" << log.text();
    }
    korvo::test::LogCapture log;
    EXPECT_EQ(0u, non_negative_count(-1, "group.num >= 0"));
    EXPECT_EQ(3u, non_negative_count(3, "group.num >= 0"));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: group.num >= 0")) << log.text();
}

TEST(NecessaryObjects, GeneratorsAreMadeByPlayMode)
{
    // The maker is kept outside the test, under its mode. The test that loads through the frame
    // registers its own for the same mode, so it doesn't depend on this one having run.
    register_generator_maker(play_mode_by_keys, [](std::int32_t argument) {
        auto g = std::make_shared<CountingGenerator>();
        g->argument = argument;
        return g;
    });
    auto made = std::dynamic_pointer_cast<CountingGenerator>(make_generator(play_mode_by_keys, 3));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(3, made->argument);
    EXPECT_EQ(nullptr, make_generator(static_cast<PlayMode>(9), 0)) << "a mode without a maker makes none";

    EXPECT_THROW(throw_save_xml_not_implemented(), korvo::Exception);
}

TEST(NecessaryObjects, PlayParamsReadFromOneStreamShareTheirGenerator)
{
    // The two PlayParams tests each install the hooks themselves, so either can run alone.
    install_generator_hooks();
    auto g = std::make_shared<CountingGenerator>();
    g->num = 3;
    g->output_group = 1;
    PlayParams first;
    PlayParams second;
    first.set_necessary_objects(g);
    second.set_necessary_objects(g);
    second.play_mode = play_mode_by_keys;

    korvo::io::MemStream out;
    first.write(out);
    second.write(out);
    ASSERT_FALSE(out.fail());

    // A new stream gets only the bytes, so the sharing has to be recovered from what was written
    // and not from anything the writer remembers. The second read must find the generator made by
    // the first, so both go through this one stream.
    korvo::io::MemStream in(out.str());
    PlayParams first_back;
    PlayParams second_back;
    first_back.read(in);
    second_back.read(in);
    ASSERT_FALSE(in.fail());
    ASSERT_NE(nullptr, first_back.necessary_objects());
    EXPECT_EQ(first_back.necessary_objects(), second_back.necessary_objects());
    EXPECT_EQ(3, first_back.necessary_objects()->num);
    EXPECT_EQ(play_mode_by_keys, second_back.play_mode);

    PlayParams empty;
    korvo::io::MemStream none;
    empty.write(none);
    korvo::io::MemStream none_in(none.str());
    PlayParams empty_back;
    // The target holds a generator beforehand, so a null afterwards shows that read clears the old
    // one instead of leaving it.
    empty_back.set_necessary_objects(g);
    empty_back.read(none_in);
    EXPECT_EQ(nullptr, empty_back.necessary_objects()) << "a record without a generator reads back without one";
    EXPECT_EQ(100.0f, empty_back.not_everpresent_objects_percentage);
}

TEST(NecessaryObjects, PlayParamsMakeAndReadTheirGeneratorThroughTheFrame)
{
    install_generator_hooks();
    register_generator_maker(play_mode_by_keys, [](std::int32_t) { return std::make_shared<CountingGenerator>(); });
    korvo::test::TempDir dir;
    dir.write_file("level.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><level>"
                                "<play_params play_mode=\"by_keys\" not_everpresent_objects_percentage=\"50\">"
                                "<necessary_objects output_group=\"2\"/></play_params>"
                                "<play_params0 play_mode=\"by_keys\" not_everpresent_objects_percentage=\"50\">"
                                "<necessary_objects num=\"4\" output_group=\"1\"/></play_params0>"
                                "</level></root>\n");
    const std::string level = (dir / "level.xml").string();
    engine::XmlAttributesReader reader(level);
    ObjsDataManager catalogue(std::make_shared<ObjsDataManager::Data>());
    struct Case {
        const char* node;
        std::int32_t want_num;
        std::int32_t want_group;
    };
    // The paths here start below the root element, unlike node_path above, which includes it.
    for (const Case c : {Case{"level/play_params", -1, 2}, Case{"level/play_params0", 4, 1}}) {
        PlayParams params;
        ASSERT_TRUE(params.load_xml(catalogue, level, reader, c.node)) << c.node;
        auto g = params.necessary_objects();
        ASSERT_NE(nullptr, g) << c.node;
        EXPECT_EQ(c.want_num, g->num) << c.node;
        EXPECT_EQ(c.want_group, g->output_group) << c.node;
    }
}

// A bonus number that is no number of its type is an error of the level: read leniently
// it became a prize of 0, and a count of "-1" became four billion.
TEST(PlayParamsBonuses, NumbersConvertExactlyOrTheReadFails)
{
    struct Case {
        const char* group_size;
        const char* score_prize;
        bool converts;
    };
    // groups_num is a good 2 throughout, so a failure comes from one of the two columns.
    // 4294967296 is 2^32, one more than a 32-bit unsigned count holds, and 2147483648 is one more
    // than a signed 32-bit prize holds. Leading digits, as in "5 coins" or "2.5", don't make a
    // number.
    const Case cases[] = {
        {"3", "-20", true},   {"x", "5", false},    {"-1", "5", false},         {"", "5", false},
        {"3", "5 coins", false}, {"3", "2.5", false}, {"4294967296", "1", false}, {"3", "2147483648", false},
    };
    korvo::test::LogCapture log;
    for (const Case& c : cases) {
        engine::XmlAttributesReader reader;
        reader.set_value("bonus/@group_size", c.group_size);
        reader.set_value("bonus/@groups_num", "2");
        reader.set_value("bonus/@score_prize", c.score_prize);
        BonusGroupParams group;
        const std::string what = std::string(c.group_size) + " / " + c.score_prize;
        if (c.converts) {
            EXPECT_TRUE(group.load_xml(reader, "bonus")) << what;
            EXPECT_EQ(3u, group.group_size) << what;
            EXPECT_EQ(-20, group.score_prize) << what;
        } else {
            EXPECT_THROW(group.load_xml(reader, "bonus"), std::runtime_error) << what;
        }
    }

    engine::XmlAttributesReader prizes;
    // The prize itself is good, so the throw comes from the negative click limit.
    prizes.set_value("clicks/prize0/@bad_clicks_max", "-1");
    prizes.set_value("clicks/prize0/@score_prize", "10");
    EXPECT_THROW(BonusGoodClicksParams().load_xml(prizes, "clicks"), std::runtime_error);
    engine::XmlAttributesReader tips;
    tips.set_value("tips/@score_prize", "ten");
    EXPECT_THROW(BonusWithoutTipsParams().load_xml(tips, "tips"), std::runtime_error);
    // The capture runs over the whole test, but this message can only come from the last read, the
    // one that is given "ten".
    EXPECT_NE(std::string::npos, log.text().find("Cannot convert value to Int (tips/@score_prize = \"ten\")"))
        << log.text();
}

// An unknown play-mode or task-list text is reported from the reader that refused it.
TEST(PlayModeTexts, UnknownTextsAreReportedFromTheirReader)
{
    struct Case {
        std::function<void()> read;
        const char* location;
        const char* message;
    };
    // By_title differs from a good name in one capital letter, so matching is case-sensitive. The
    // location is compared whole, with the number in brackets, so the text here has to follow when
    // that reported number changes.
    const Case cases[] = {
        {[] { play_mode_from_str("By_title"); }, "logic\\PlayMode(30) : korvo::game::logic::play_mode_from_str : ",
         "Wrong play_mode: By_title"},
        {[] { task_list_type_from_str("group"); },
         "logic\\TaskListType(27) : korvo::game::logic::task_list_type_from_str : ", "Wrong task_list_type: group"},
    };
    for (const Case& c : cases) {
        korvo::test::LogCapture log;
        EXPECT_THROW(c.read(), std::runtime_error) << c.message;
        EXPECT_NE(std::string::npos, log.text().find(c.location)) << log.text();
        EXPECT_NE(std::string::npos, log.text().find(c.message)) << log.text();
    }
    for (const char* text : {"by_title", "search_pairs", "search_differences", "by_image", "by_keys"})
        EXPECT_STREQ(text, play_mode_to_str(play_mode_from_str(text)));
}

} // namespace
