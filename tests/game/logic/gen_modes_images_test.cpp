/*
 * Checks the generator that asks the player to find objects by their pictures, from level data
 * through to the finished task list. Generating tests set num and presentation_names, seed the
 * random state, call generate, and compare the images in the task list with the placed objects.
 * The central rule is that an asked picture appears once in the list and is shown by exactly one
 * placed object, which is why the fixture has two objects with the same look. A separate data test
 * follows the names from XML into the generator, through a stream and onto marked places.
 */
#include "game/logic/gen/gen_images.h"
#include "support/random_guard.h"

#include "k/io/stream.h"
#include "k/random.h"
#include "data_access/xml_document.h"
#include "base/log_capture.h"
#include "support/temp_dir.h"
#include "tests/game/fixtures/gen/modes_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace korvo::game::logic;
using korvo::test::gen::ModesCatalogue;

class ImagesGeneration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An object added without a presentation gets its own name followed by _look, as the
        // expectations for ball_look and coin_look rely on.
        m.add("cup", {});
        // Shares cup_look with cup, so a generator that compares object names instead of looks
        // could place both and make the picture ambiguous.
        m.add("cup2", {}, {.presentation = "cup_look"});
        m.add("ball", {});
        m.add("brick", {});
        m.add("vase", {});
        m.add("glass", {}, {.takeable = false});
        m.add("coin", {}, {.item = true});
        // Not randomable: random filling must leave it out, yet the data check still accepts it as
        // the carrier of a picture.
        m.add("statue", {}, {.randomable = false});
    }
    static Place place(int id, const char* obj = "") { return ModesCatalogue::place(id, {}, obj); }
    // Ids run from 1 to n; n = 0 gives an empty list.
    static Places empty_places(int n)
    {
        Places out;
        for (int i = 1; i <= n; ++i)
            out.push_back(place(i));
        return out;
    }
    static std::vector<Name> looks(std::initializer_list<const char*> ids)
    {
        std::vector<Name> out;
        for (const char* id : ids)
            out.emplace_back(id);
        return out;
    }
    ModesCatalogue m;
};

TEST_F(ImagesGeneration, EveryPictureHasItsOwnObjectOnAPlace)
{
    struct Case {
        const char* what;
        Places places;
        std::vector<Name> names;
        int num;
        bool ask_all;
        float keep;
        int want_images;
        int want_objs;
        std::multiset<std::string> want_names; // checked when not empty
    };
    // Places and available looks both limit the result. Three pictures asked on two places give 2
    // images and 2 objects. In the keep 0 case brick is dropped, glass stays because it cannot be
    // taken, and ball is added for the task, hence one image but two objects. In the last case num
    // is 0, and the switch alone raises the request to the 3 listed pictures.
    const Case cases[] = {
        {"two of three listed pictures", empty_places(4), looks({"cup_look", "ball_look", "statue_look"}), 2, false,
         100, 2, 2, {}},
        {"more pictures than listed come from the pool", empty_places(6),
         looks({"cup_look", "ball_look", "statue_look"}), 5, false, 100, 5, 5, {}},
        {"a marked object shows its picture", {place(1, "ball"), place(2), place(3)}, looks({"ball_look"}), 1, false,
         100, 1, 1, {"ball"}},
        {"more asked than places", empty_places(2), looks({"cup_look", "ball_look", "vase_look"}), 3, false, 100, 2,
         2, {}},
        {"keeping none drops takeable scenery only", {place(1, "brick"), place(2, "glass"), place(3)},
         looks({"ball_look"}), 1, false, 0, 1, 2, {"ball", "glass"}},
        {"the developer switch asks for every listed picture", empty_places(4),
         looks({"cup_look", "ball_look", "statue_look"}), 0, true, 100, 3, 3, {}},
    };
    for (const Case& c : cases) {
        NecessaryObjectsImages gen(1);
        gen.num = c.num;
        gen.output_group = 5;
        gen.presentation_names = c.names;
        for (std::uint32_t seed = 1; seed <= 25; ++seed) {
            // Must exist before generate runs, because the choice of pictures, objects and places
            // depends on the random state.
            korvo::test::RandomStateGuard seeded(seed);
            GeneratedObjs result;
            gen.generate(result, m.catalogue, c.places, 0, c.keep, c.ask_all);
            const std::string context = std::string(c.what) + ", seed " + std::to_string(seed);
            auto* list = dynamic_cast<TasksListImages*>(result.task_list.get());
            ASSERT_NE(nullptr, list) << context;
            EXPECT_EQ(5, list->output_group_0_size()) << context;
            EXPECT_EQ(c.want_images, static_cast<int>(list->images().size())) << context;
            EXPECT_EQ(c.want_objs, static_cast<int>(result.objs.size())) << context;
            EXPECT_EQ("", m.placement_fault(c.places, result.objs)) << context;
            // Names are compared only where the case leaves a single possible outcome; elsewhere
            // the draw decides which objects appear.
            if (!c.want_names.empty()) {
                EXPECT_EQ(c.want_names, m.names(result.objs)) << context;
            }
            std::set<std::string> shown;
            for (const auto& image : list->images()) {
                // insert reports false in second for a name already present, so this fails on a
                // picture asked twice.
                EXPECT_TRUE(shown.insert(image.presentation_data_id.str()).second)
                    << context << ": two pictures of " << image.presentation_data_id.str();
                // Counts over all placed objects, scenery and filling included. Zero would make
                // the picture impossible to find, and two would give it more than one right
                // answer.
                int showing = 0;
                for (const ObjPlaceData& record : result.objs)
                    showing += obj_has_presentation(m.catalogue, record.obj_name, image.presentation_data_id) ? 1 : 0;
                EXPECT_EQ(1, showing) << context << ": objects showing " << image.presentation_data_id.str();
            }
        }
    }
}

TEST_F(ImagesGeneration, RandomFillingNeverShowsAnAskedPicture)
{
    NecessaryObjectsImages gen(0);
    gen.num = 1;
    gen.presentation_names = looks({"cup_look"});
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        korvo::test::RandomStateGuard seeded(seed);
        GeneratedObjs result;
        gen.generate(result, m.catalogue, empty_places(8), 100, 100, false);
        const auto names = m.names(result.objs);
        // Either object may serve cup_look, but never both: the sum is 1 whether cup or cup2 was
        // drawn.
        EXPECT_EQ(1u, names.count("cup") + names.count("cup2")) << "seed " << seed;
        EXPECT_EQ("", m.placement_fault(empty_places(8), result.objs)) << "seed " << seed;
        // Eight places are free, yet only 5 are filled: one of cup and cup2 for the task, then
        // ball, brick, vase and glass. Coin is an item and statue is not randomable, so neither is
        // used as filling, and no kind is repeated to fill the other three places.
        EXPECT_EQ(5u, result.objs.size()) << "seed " << seed << ": the task object and every kind of another look once";
    }
}

TEST_F(ImagesGeneration, NegativeCountAsksForNoPictures)
{
    NecessaryObjectsImages gen(0);
    // Handled as a request for zero pictures. With no marked objects and filling 0, nothing is
    // placed at all, but the task list must still exist.
    gen.num = -1;
    gen.presentation_names = looks({"cup_look"});
    korvo::test::LogCapture log;
    korvo::test::RandomStateGuard seeded(9);
    GeneratedObjs result;
    gen.generate(result, m.catalogue, empty_places(3), 0, 100, false);
    auto* list = dynamic_cast<TasksListImages*>(result.task_list.get());
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->images().empty());
    EXPECT_TRUE(result.objs.empty());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: task_list_elements_need() >= 0")) << log.text();
}

TEST_F(ImagesGeneration, MarkingCheckAndDataCheck)
{
    struct Case {
        const char* what;
        Places places;
        int num;
        bool want;
    };
    // All cases list cup_look and ball_look. In the third, the marked cup2 already shows cup_look,
    // so the single free place is enough for ball_look. In the fourth, two pictures beyond the
    // list are wanted and two places cannot hold four objects.
    const Case cases[] = {
        {"a free place per picture", {place(1), place(2)}, 2, true},
        {"one free place for two pictures", {place(1)}, 2, false},
        {"a marked object serves its picture", {place(1, "cup2"), place(2)}, 2, true},
        {"extra pictures need more places", {place(1), place(2)}, 4, false},
    };
    for (const Case& c : cases) {
        NecessaryObjectsImages gen(0);
        gen.num = c.num;
        gen.presentation_names = looks({"cup_look", "ball_look"});
        EXPECT_EQ(c.want, gen.check_marking(m.catalogue, c.places)) << c.what;
    }

    NecessaryObjectsImages gen(0);
    gen.presentation_names = looks({"cup_look", "statue_look"});
    EXPECT_TRUE(gen.is_data_correct(m.catalogue)) << "a non-randomable object may show a picture";
    // Starts after the successful check, so the captured text comes from the failing one alone.
    korvo::test::LogCapture log;
    gen.presentation_names = looks({"cup_look", "coin_look"});
    EXPECT_FALSE(gen.is_data_correct(m.catalogue)) << "only an item shows it";
    // The Russian message says that no object with item = false and this presentation_name was
    // found. Coin has the look, but an item does not count as a carrier.
    EXPECT_NE(std::string::npos, log.text().find("Не найден объект c item = false и presentation_name = coin_look"));
}

TEST(ImagesGeneratorData, ReadsNamesAndScoreGroupsAndKeepsThemThroughAStream)
{
    korvo::test::TempDir dir;
    // Covers both ways to list a picture: numbered attributes and obj children. The numbering
    // stops at the first gap, so obj3 is not read when obj2 is absent. A child without
    // presentation_name is skipped, and so is a child with another tag.
    dir.write_file("level.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><level><play_params>"
                   "<necessary_objects num=\"2\" output_group=\"1\" obj0=\"cup_look\" obj1=\"ball_look\" "
                   "obj3=\"gap\"><obj presentation_name=\"vase_look\" score_group=\"7\"/><obj/>"
                   "<other presentation_name=\"x\"/></necessary_objects></play_params></level></root>\n");
    korvo::engine::XmlDocument document;
    ASSERT_TRUE(document.load((dir / "level.xml").string()));
    const std::string path = "root/level/play_params/necessary_objects";
    NecessaryObjectsImages gen(2);
    gen.load_xml(document, path);
    // Order matters: names from attributes come first, then those from children.
    const std::vector<Name> want{Name("cup_look"), Name("ball_look"), Name("vase_look")};
    EXPECT_EQ(want, gen.presentation_names);
    EXPECT_EQ(2, gen.num);

    korvo::io::MemStream out;
    gen.save(out);
    korvo::io::MemStream in(out.str());
    NecessaryObjectsImages back;
    // Confirms the starting value, so the 2 found after load must have come from the stream.
    EXPECT_EQ(image_type_unknown, back.image_type);
    back.load(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(2, back.image_type);
    EXPECT_EQ(want, back.presentation_names);

    ModesCatalogue m;
    m.add("cup", {});
    m.add("vase", {});
    // Vase stands on two places, to show that a score group is given to one place and not to every
    // match.
    Places places{ModesCatalogue::place(1, {}, "cup"), ModesCatalogue::place(2, {}, "vase"),
                  ModesCatalogue::place(3, {}, "vase")};
    gen.apply_to_marking(m.catalogue, document, path, places);
    // The cup picture was listed by attribute and has no score_group, so its place keeps 0.
    EXPECT_EQ(0, places[0].m_obj_creation_data.number);
    EXPECT_EQ(7, places[1].m_obj_creation_data.number) << "the first place showing the picture";
    EXPECT_EQ(0, places[2].m_obj_creation_data.number);

    install_images_generator();
    // The second argument of make_generator becomes the image type of the generator it returns.
    auto made = std::dynamic_pointer_cast<NecessaryObjectsImages>(make_generator(play_mode_by_image, 1));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(1, made->image_type);
    // Writing back to XML is refused with an exception; the stream is the form that can be saved.
    EXPECT_THROW(gen.save_xml(document, path), korvo::Exception);
}

} // namespace
