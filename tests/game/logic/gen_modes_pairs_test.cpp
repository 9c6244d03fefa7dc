#include "game/logic/gen/gen_pairs.h"

#include "k/io/stream.h"
#include "k/random.h"
#include "korvo/engine/xml_document.h"
#include "korvo/log_capture.h"
#include "support/temp_dir.h"
#include "tests/game/fixtures/gen/modes_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace korvo::game::logic;
using korvo::test::gen::ModesCatalogue;

class PairsGeneration : public ::testing::Test {
protected:
    void SetUp() override
    {
        m.add("cup", {}, {.title = "objs/cup"});
        m.add("cup_b", {}, {.title = "objs/cup"});
        m.add("ball", {});
        m.add("vase", {"blue"}, {.title = "objs/vase"});
        m.add("vase_red", {"red"}, {.title = "objs/vase"});
        m.add("coin", {}, {.item = true});
    }
    static Place place(int id, const char* obj = "") { return ModesCatalogue::place(id, {}, obj); }
    static Places empty_places(int n)
    {
        Places out;
        for (int i = 1; i <= n; ++i)
            out.push_back(place(i));
        return out;
    }
    ModesCatalogue m;
};

TEST_F(PairsGeneration, EveryPairHasTwoObjectsOnPlaces)
{
    struct Case {
        const char* what;
        std::int32_t mode;
        std::vector<std::string> keys;
        int num;
        Places places;
        int want_pairs;
        int want_objs;
        std::multiset<std::string> want_names; // checked when not empty
        bool short_logged;
    };
    const Case cases[] = {
        {"titles from the list", pairs_task_mode_titles, {"objs/cup", "objs/ball", "objs/vase"}, 2, empty_places(6), 2,
         4, {}, false},
        {"a marked pair is used as it stands", pairs_task_mode_titles, {"objs/ball"}, 1,
         {place(1, "ball"), place(2, "ball"), place(3), place(4)}, 1, 2, {"ball", "ball"}, false},
        {"more asked than places", pairs_task_mode_titles, {"objs/cup", "objs/ball", "objs/vase"}, 3,
         empty_places(3), 1, 2, {}, true},
        {"pairs by count", pairs_task_mode_num, {}, 2, empty_places(6), 2, 4, {}, false},
    };
    for (const Case& c : cases) {
        NecessaryObjectsPairs gen(c.mode);
        gen.num = c.num;
        gen.output_group = 6;
        gen.title_keys = c.keys;
        for (std::uint32_t seed = 1; seed <= 25; ++seed) {
            korvo::test::LogCapture log;
            korvo::srand(seed);
            GeneratedObjs result;
            gen.generate(result, m.catalogue, c.places, 0, 100, false);
            const std::string context = std::string(c.what) + ", seed " + std::to_string(seed);
            auto* list = dynamic_cast<TasksListPairs*>(result.task_list.get());
            ASSERT_NE(nullptr, list) << context;
            EXPECT_EQ(6, list->output_group_0_size()) << context;
            EXPECT_EQ(c.mode, list->task_mode()) << context;
            EXPECT_EQ(c.want_pairs, list->pairs_left()) << context;
            EXPECT_EQ(c.want_objs, static_cast<int>(result.objs.size())) << context;
            EXPECT_EQ("", m.placement_fault(c.places, result.objs)) << context;
            if (!c.want_names.empty()) {
                EXPECT_EQ(c.want_names, m.names(result.objs)) << context;
            }
            std::set<std::string> titles;
            for (const std::string& title : list->titles()) {
                if (c.mode == pairs_task_mode_titles) {
                    EXPECT_TRUE(titles.insert(title).second) << context << ": two pairs titled " << title;
                }
                int showing = 0;
                for (const ObjPlaceData& record : result.objs)
                    showing += is_any_state_contain_title_key(m.catalogue, record.obj_name, title) ? 1 : 0;
                EXPECT_LE(2, showing) << context << ": objects titled " << title;
            }
            EXPECT_EQ(c.short_logged,
                      log.text().find("В задание не попало задаваемое число предметов") != std::string::npos)
                << context;
        }
    }
}

TEST_F(PairsGeneration, NegativeCountAsksForNoPairs)
{
    NecessaryObjectsPairs gen(pairs_task_mode_num);
    gen.num = -1;
    korvo::test::LogCapture log;
    korvo::srand(4);
    GeneratedObjs result;
    gen.generate(result, m.catalogue, empty_places(4), 0, 100, false);
    auto* list = dynamic_cast<TasksListPairs*>(result.task_list.get());
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(0, list->pairs_left());
    EXPECT_TRUE(result.objs.empty());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: task_list_elements_need() >= 0")) << log.text();
}

TEST_F(PairsGeneration, MarkingCheckAndDataCheck)
{
    struct Case {
        const char* what;
        int num;
        int places;
        bool want;
    };
    for (const Case& c : {Case{"two pairs on four places", 2, 4, true}, Case{"three pairs on four places", 3, 4, false}}) {
        NecessaryObjectsPairs gen(pairs_task_mode_num);
        gen.num = c.num;
        korvo::test::LogCapture log;
        EXPECT_EQ(c.want, gen.check_marking(m.catalogue, empty_places(c.places))) << c.what;
    }
    NecessaryObjectsPairs gen(pairs_task_mode_titles);
    gen.title_keys = {"objs/cup", "objs/vase"};
    EXPECT_TRUE(gen.is_data_correct(m.catalogue));
    korvo::test::LogCapture log;
    gen.title_keys = {"objs/cup", "objs/coin"};
    EXPECT_FALSE(gen.is_data_correct(m.catalogue)) << "only an item has the title";
    EXPECT_NE(std::string::npos, log.text().find("Не найден объект c item = false и title = objs/coin"));
}

TEST(PairsGeneratorData, ReadsTitlesAndScoreGroupsAndKeepsThemThroughAStream)
{
    korvo::test::TempDir dir;
    dir.write_file("level.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><level><play_params>"
                   "<necessary_objects num=\"1\" output_group=\"3\" obj0=\"objs/cup\" obj2=\"gap\">"
                   "<obj title_key=\"objs/ball\" score_group=\"4\"/><obj/></necessary_objects>"
                   "</play_params></level></root>\n");
    korvo::engine::XmlDocument document;
    ASSERT_TRUE(document.load((dir / "level.xml").string()));
    const std::string path = "root/level/play_params/necessary_objects";
    NecessaryObjectsPairs gen(pairs_task_mode_num);
    gen.load_xml(document, path);
    const std::vector<std::string> want{"objs/cup", "objs/ball"};
    EXPECT_EQ(want, gen.title_keys);

    korvo::io::MemStream out;
    gen.save(out);
    korvo::io::MemStream in(out.str());
    NecessaryObjectsPairs back;
    back.load(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(pairs_task_mode_num, back.task_mode);
    EXPECT_EQ(want, back.title_keys);
    EXPECT_EQ(1, back.num);
    EXPECT_EQ(3, back.output_group);

    ModesCatalogue m;
    m.add("ball", {});
    m.add("cup", {});
    Places places{ModesCatalogue::place(1, {}, "ball"), ModesCatalogue::place(2, {}, "cup")};
    korvo::test::LogCapture log;
    gen.apply_to_marking(m.catalogue, document, path, places);
    EXPECT_EQ(4, places[0].m_obj_creation_data.number);
    EXPECT_EQ(0, places[1].m_obj_creation_data.number);
    EXPECT_NE(std::string::npos, log.text().find("На уровне меньше 2 предметов с title_key = objs/ball"));

    install_pairs_generator();
    auto made = std::dynamic_pointer_cast<NecessaryObjectsPairs>(make_generator(play_mode_search_pairs, 1));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(pairs_task_mode_num, made->task_mode);
    EXPECT_THROW(gen.save_xml(document, path), korvo::Exception);
}

} // namespace
