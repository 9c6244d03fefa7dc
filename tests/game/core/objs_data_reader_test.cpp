/*
 * Exercises the object catalogue, from reading its files down to the memory its records live in.
 * The CatalogueFiles tests read a private copy of the files into a reader and inspect its four
 * maps of kinds, presentations, shadows and light sources. LevelLists adds a second reader,
 * assigned from the first, which loads and saves level lists and must leave the common records
 * alone. Further tests work without files, on the name index over a map and on the blocks that
 * records are allocated from. Many checks compare addresses rather than contents, because holders
 * keep pointers to records and slots across readings.
 */
#include "game/core/objs_data_reader.h"

#include "base/log_capture.h"
#include "catalogue_fixture.h"
#include "game/core/objs_data_reader_impl.h"
#include "game/lib/str_dup_less.h"
#include "game/logic/data/obj_data.h"
#include "k/io/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace {

using korvo::game::core::ObjsDataReader;
using korvo::game::logic::Name;
using korvo::game::logic::ObjsDataManager;
namespace logic = korvo::game::logic;

Name n(const char* text) { return Name(text); }

// The names come from the map's keys, not from the records' own name fields, and go into a set so
// that a test can list the expected kinds in any order.
std::set<std::string> kind_names(const ObjsDataReader& reader)
{
    std::set<std::string> names;
    for (const auto& entry : reader.data()->objs)
        names.insert(entry.first.str());
    return names;
}

// Writes a scale-factor list: a zero byte, a 32-bit count, then an id and a float for each entry.
// The stream closes on return, so the file is complete before a reader opens it.
void write_scalings(const std::string& path, const std::vector<std::pair<std::string, float>>& entries)
{
    korvo::io::OFStream out(path);
    out.write_byte(0);
    out.write_pod(static_cast<std::int32_t>(entries.size()));
    for (const auto& [id, factor] : entries) {
        out.write_string(id);
        out.write_pod(factor);
    }
}

class CatalogueFiles : public ::testing::Test {
protected:
    // The mask file is placed inside the copy as well, so that a reader which writes masks on its
    // destruction stays within it.
    void SetUp() override
    {
        reader.set_folders(files.objects(), files.path("images"));
        reader.set_mask_file_path(files.path("masks/mask_data.dat"));
    }

    // Declared before the reader and so destroyed after it: the reader's destructor still finds
    // its folder.
    korvo::test::CatalogueCopy files;
    ObjsDataReader reader;
};

TEST_F(CatalogueFiles, RereadFillsTheCatalogueFromEveryFile)
{
    reader.reread(true);
    ObjsDataManager catalogue(reader.data());

    EXPECT_EQ((std::set<std::string>{"cup", "lamp", "matches", "bird", "clock", "candlestick"}), kind_names(reader))
        << "the static list ends at the missing obj3, so obj4 is never read";
    EXPECT_EQ(3, reader.objs_data_version()) << "one per static entry; the other files do not count";

    auto cup = catalogue.obj_data(n("cup"));
    ASSERT_TRUE(cup);
    EXPECT_EQ(logic::obj_kind_static, cup->kind) << "Animated.xml lists cup too, but must not change its kind";
    // A record's kind is held twice, as a field and as its C++ type. Both are checked, since a
    // reading that changed just the field would leave casts to the matching type failing.
    EXPECT_NE(nullptr, std::dynamic_pointer_cast<logic::StaticObjData>(cup));
    EXPECT_EQ("Kitchen", cup->group);
    EXPECT_TRUE(cup->item);
    EXPECT_TRUE(cup->randomable);
    ASSERT_EQ(2u, cup->states.size());
    ASSERT_EQ(2u, cup->states[0].reactions.size());
    EXPECT_EQ(logic::obj_action_play_sound, cup->states[0].reactions[1].action_type);
    EXPECT_FALSE(catalogue.presentation_exists(n("cup_flying"))) << "the refused entry reads nothing";

    auto lamp = catalogue.obj_data(n("lamp"));
    ASSERT_TRUE(lamp);
    EXPECT_EQ("Others", lamp->group);
    ASSERT_EQ(1u, lamp->states.size()) << "a presentation right under the entry gives one state";
    EXPECT_EQ(n("lamp.png"), lamp->states[0].presentation_name) << "no id: the file name is the id";

    // An animated kind keeps its steps in animated_states, apart from the plain states of its
    // base, so the test needs the derived type to reach them.
    auto bird = std::dynamic_pointer_cast<logic::AnimatedObjData>(catalogue.obj_data(n("bird")));
    ASSERT_TRUE(bird);
    ASSERT_EQ(2u, bird->animated_states.states.size()) << "state_2 is not a step";
    EXPECT_EQ(1, bird->animated_states.states[0].limitation);
    EXPECT_EQ(korvo::math::Vector2F(3, 4), bird->animated_states.states[0].obj_new_position_delta);
    EXPECT_TRUE(catalogue.presentation_exists(n("bird_fly.anim"))) << "the step's animation is registered";
    EXPECT_TRUE(catalogue.presentation_exists(n("bird_gone.png")));

    auto candlestick = std::dynamic_pointer_cast<logic::CompoundObjData>(catalogue.obj_data(n("candlestick")));
    ASSERT_TRUE(candlestick);
    EXPECT_EQ(n("candlestick_empty"), candlestick->first_presentation_id);
    ASSERT_EQ(1u, candlestick->compound_states.size());
    EXPECT_EQ(n("candle"), candlestick->compound_states[0].item_obj_name);
    auto empty = catalogue.presentation_data(n("candlestick_empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(logic::presentation_data::out_usual, empty->out_type)
        << "the CompoundObj element's presentation is read after the state's and replaces it";

    auto shadow = catalogue.shadow_data(n("cup_shadow.png"));
    ASSERT_TRUE(shadow);
    EXPECT_EQ(korvo::math::Vector2F(1.5f, 2.0f), shadow->junction_point);
    EXPECT_EQ(korvo::math::Vector2F(0, 0), catalogue.shadow_data(n("lamp_shadow.png"))->junction_point);

    auto light = catalogue.light_source_data(n("candle_light"));
    ASSERT_TRUE(light);
    ASSERT_EQ(1u, light->light_source_animations.size());
    EXPECT_EQ(2u, light->light_source_animations[0].lighting_animation.size());

    const auto& candle = logic::objs_data_cache(catalogue);
    EXPECT_EQ("candle", candle.item_name);
    EXPECT_EQ("candlestick", candle.compound_name);
    EXPECT_EQ("matches", candle.lighter_name);
    EXPECT_EQ("candlestick_lit", candle.lit_presentation);
}

TEST_F(CatalogueFiles, SecondRereadUpdatesRecordsInPlaceAndScalesOnce)
{
    // The factors have to be on disk before reread, which takes them in. The cup's point is (10,
    // 4) in its file and (20, 8) after the factor 2; scaled again at the second reading it would
    // be (40, 16). The id "nowhere" belongs to no presentation and must not create one.
    write_scalings(files.objects() + "/scalings.dat", {{"cup", 2.0f}, {"bird_sit", 3.0f}, {"nowhere", 5.0f}});
    reader.reread(true);
    auto cup = reader.data()->objs.at(n("cup"));
    auto bird = reader.data()->objs.at(n("bird"));
    auto cup_look = reader.data()->presentations.at(n("cup"));
    EXPECT_EQ(korvo::math::Vector2F(20, 8), cup_look->junction_point);

    reader.reread(true);
    EXPECT_EQ(cup, reader.data()->objs.at(n("cup"))) << "holders keep the same record";
    EXPECT_EQ(bird, reader.data()->objs.at(n("bird")));
    EXPECT_EQ(cup_look, reader.data()->presentations.at(n("cup")));
    EXPECT_EQ(korvo::math::Vector2F(20, 8), cup_look->junction_point) << "scaled once, not twice";
    EXPECT_EQ(1u, bird->states.size()) << "states are the file's, not doubled";
    // The three static entries count once more at the second reading, 3 + 3 = 6, although the
    // records stay the same.
    EXPECT_EQ(6, reader.objs_data_version());
    EXPECT_EQ(0u, reader.data()->presentations.count(n("nowhere")));
}

TEST_F(CatalogueFiles, MissingCompoundFileThrowsAfterStaticAndAnimated)
{
    std::filesystem::remove(files.objects() + "/Compound.xml");
    // What is left in the maps shows the order of the steps: the bird proves that the animated
    // file was read before the throw, and the empty shadows that the steps after the compound file
    // were not reached. Entries read before the throw stay in the catalogue.
    EXPECT_ANY_THROW(reader.reread(true));
    EXPECT_EQ(1u, reader.data()->objs.count(n("bird")));
    EXPECT_TRUE(reader.data()->shadows.empty()) << "later steps do not run";
}

TEST_F(CatalogueFiles, MissingStaticFileSkipsOnlyThatFamily)
{
    std::filesystem::remove(files.objects() + "/Static.xml");
    // The other files are still read. Lamp and matches go with the static file, while cup comes
    // back from Animated.xml, as no static record holds its name any more.
    reader.reread(false);
    EXPECT_EQ((std::set<std::string>{"bird", "cup", "clock", "candlestick"}), kind_names(reader))
        << "without a static cup the animated entry named cup is read as animated";
    EXPECT_EQ(2u, reader.data()->shadows.size());
}

// Only a common file that is not there, or is no file, is logged as missing, and the
// reading goes on past it as ever; a file that is there logs no such line, and neither a
// missing scale-factor file nor a folder in its place logs anything or scales anything.
TEST(CatalogueFileChecks, OnlyTheFilesThatAreNotThereAreLoggedMissing)
{
    // The log line carries the checked expression as text, so these strings have to change along
    // with the variable or function named in the check.
    const std::string static_missing = "EXPECT: paklib::p_FileExists(file_path.c_str())";
    const std::string shadows_missing = "EXPECT: paklib::p_FileExists(shadows_file_path.c_str())";
    struct Case {
        const char* name;
        const char* removed;   // a file taken away, or null
        const char* folder;    // a file replaced by a folder of that name, or null
        std::size_t static_lines;
        std::size_t shadows_lines;
        std::size_t kinds;
        std::size_t shadows;
    };
    // The six kinds are three static, two animated and one compound. Without the static file four
    // are left rather than three, because the animated cup is no longer refused. A folder under a
    // file's name has to count the same as no file.
    const Case cases[] = {
        {"every file there", nullptr, nullptr, 0, 0, 6, 2},
        {"no static file", "Static.xml", nullptr, 1, 0, 4, 2},
        {"a folder for the static file", nullptr, "Static.xml", 1, 0, 4, 2},
        {"no shadows file", "shadows.xml", nullptr, 0, 1, 6, 0},
        {"a folder for the shadows file", nullptr, "shadows.xml", 0, 1, 6, 0},
        {"no light sources file", "light_sources.xml", nullptr, 0, 0, 6, 2},
        {"a folder for the scale factors", nullptr, "scalings.dat", 0, 0, 6, 2},
    };
    // Counts the hits instead of asking whether there is one, so a line logged twice fails the
    // case. The search resumes one character past each hit, or it would find the same one for
    // ever.
    const auto count = [](const std::string& text, const std::string& line) {
        std::size_t found = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++found;
        return found;
    };
    for (const Case& c : cases) {
        // Each case gets a copy of its own, so a file removed for one is back for the next. The
        // scale factors are taken out of every copy, which leaves the last case as the one with
        // something under that name.
        korvo::test::CatalogueCopy files;
        std::filesystem::remove(files.objects() + "/scalings.dat");
        if (c.removed)
            std::filesystem::remove(files.objects() + "/" + c.removed);
        if (c.folder) {
            // create_directory does not replace a file, so the file has to go first. For
            // scalings.dat it is gone already, and remove then just returns false.
            std::filesystem::remove(files.objects() + "/" + c.folder);
            std::filesystem::create_directory(files.objects() + "/" + c.folder);
        }
        ObjsDataReader reader;
        reader.set_folders(files.objects(), files.path("images"));
        // Started after the files are arranged and right before the reading, so that the text
        // holds what the reading logs and nothing from the setup.
        korvo::test::LogCapture log;
        reader.reread(false);
        const std::string text = log.text();
        // The static check's text is a prefix of none other: the shadows' names its own path.
        EXPECT_EQ(c.static_lines, count(text, static_missing)) << c.name << "\n" << text;
        EXPECT_EQ(c.shadows_lines, count(text, shadows_missing)) << c.name << "\n" << text;
        EXPECT_EQ(c.kinds, reader.data()->objs.size()) << c.name;
        EXPECT_EQ(c.shadows, reader.data()->shadows.size()) << c.name;
        EXPECT_TRUE(reader.scalings().empty()) << c.name;
        if (!c.removed && !c.folder) {
            EXPECT_EQ(std::string::npos, text.find("EXPECT")) << text;
        }
    }
}

// The catalogue's four maps, entry by entry: the key, the record's address and what it holds.
struct CatalogueEntries {
    // described[i] and holders[i] belong to the same entry, because entries_of appends to both in
    // one step; a failing holder count is reported with the text at the same index.
    std::vector<std::string> described;
    std::vector<long> holders;
    // By family and key: the record, and where the map holds it.
    std::map<std::string, std::pair<const void*, const void*>> places;
};

CatalogueEntries entries_of(const ObjsDataManager::Data& data)
{
    CatalogueEntries out;
    // One generic walk serves four maps with different record types. The bindings are references
    // for a reason: a copied pointer would raise use_count by one, and &record would be the
    // address of the copy instead of the slot in the map.
    const auto add = [&](const auto& map, const char* family, const auto& describe) {
        for (const auto& [key, record] : map) {
            out.described.push_back(std::string(family) + " " + key.str() + ": " + (record ? describe(*record) : "null"));
            out.holders.push_back(record.use_count());
            out.places[std::string(family) + " " + key.str()] = {record.get(), &record};
        }
    };
    const auto pair_text = [](const korvo::math::Vector2F& v) {
        return std::to_string(v.x) + ";" + std::to_string(v.y);
    };
    add(data.objs, "kind", [](const logic::ObjData& k) {
        return k.name.str() + " " + logic::obj_kind_name(k.kind) + " " + k.group + " " + std::to_string(k.states.size());
    });
    add(data.presentations, "presentation", [&](const logic::PresentationData& p) {
        std::string keys;
        // The keys are joined into the text too, so that a lost or an additional one makes two
        // catalogues differ.
        for (const std::string& key : p.keys.keys())
            keys += key + ",";
        return p.id.str() + " " + p.file_name + " " + pair_text(p.junction_point) + " " + keys;
    });
    add(data.shadows, "shadow",
        [&](const logic::ShadowData& s) { return s.file_name + " " + pair_text(s.junction_point); });
    add(data.light_sources, "light source", [](const logic::LightSourcePresentationData& l) {
        return l.id.str() + " " + std::to_string(l.light_source_animations.size());
    });
    return out;
}

// A reading lays out afresh only the maps it found empty, and only once it has read
// every file: the entries and records are those a reading that keeps its nodes gives,
// held by the map alone, and a map that held anything before keeps its nodes where
// they were, as holders of its slots expect.
TEST_F(CatalogueFiles, ReadingKeepsTheNodesOfMapsThatHeldEntries)
{
    struct Case {
        const char* what;
        bool read_before; // an earlier reading filled the maps
        bool given_outside; // one entry put into every map before the first reading
    };
    const Case cases[] = {
        {"the first reading of a reader", false, false},
        {"a reading after another", true, false},
        {"maps given an entry from outside", false, true},
        {"a reading after another, with an entry from outside", true, true},
    };
    // The entries as a reading gives them: one of a reader whose maps held an entry
    // each, which is taken out afterwards.
    ObjsDataReader reference;
    reference.set_folders(files.objects(), files.path("images"));
    {
        auto& data = *reference.data();
        data.objs[n("zz_outside")] = std::make_shared<logic::StaticObjData>();
        data.presentations[n("zz_outside")] = std::make_shared<logic::PresentationData>();
        data.shadows[n("zz_outside")] = std::make_shared<logic::ShadowData>();
        data.light_sources[n("zz_outside")] = std::make_shared<logic::LightSourcePresentationData>();
        // None of the maps is empty at this point, so this reading keeps their nodes. Its result
        // is the yardstick for the readings that lay the maps out afresh.
        reference.reread(false);
        data.objs.erase(n("zz_outside"));
        data.presentations.erase(n("zz_outside"));
        data.shadows.erase(n("zz_outside"));
        data.light_sources.erase(n("zz_outside"));
    }
    const std::vector<std::string> expected = entries_of(*reference.data()).described;
    // Guards the comparisons below, as two empty lists would be equal too.
    ASSERT_GT(expected.size(), 10u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjsDataReader subject;
        subject.set_folders(files.objects(), files.path("images"));
        auto& data = *subject.data();
        if (c.given_outside) {
            data.objs[n("zz_outside")] = std::make_shared<logic::StaticObjData>();
            data.presentations[n("zz_outside")] = std::make_shared<logic::PresentationData>();
            data.shadows[n("zz_outside")] = std::make_shared<logic::ShadowData>();
            data.light_sources[n("zz_outside")] = std::make_shared<logic::LightSourcePresentationData>();
        }
        if (c.read_before)
            subject.reread(false);
        // Taken right before the reading under test. In the first case the maps are still empty,
        // so the loop over before.places has nothing to compare; after an earlier reading it
        // covers the whole catalogue.
        const CatalogueEntries before = entries_of(data);
        subject.reread(false);
        // Taken while the entry from outside is still in the maps, so that its slot and its holder
        // count are checked as well. The snapshot holds plain addresses: it does not raise
        // use_count, and after the erase below they are compared but not followed.
        CatalogueEntries after = entries_of(data);
        if (c.given_outside) {
            data.objs.erase(n("zz_outside"));
            data.presentations.erase(n("zz_outside"));
            data.shadows.erase(n("zz_outside"));
            data.light_sources.erase(n("zz_outside"));
            EXPECT_EQ(entries_of(data).described, expected);
        } else {
            EXPECT_EQ(after.described, expected);
        }
        for (std::size_t i = 0; i < after.holders.size(); ++i)
            EXPECT_EQ(after.holders[i], 1) << after.described[i] << ": held by the map alone";
        // A place is a pair of addresses, and both must match: the record, for those who hold the
        // pointer, and the slot, for those who point into the map's node.
        for (const auto& [key, place] : before.places) {
            ASSERT_EQ(after.places.count(key), 1u) << key;
            EXPECT_EQ(after.places.at(key), place) << key << ": held before, so kept in its node with its record";
        }
    }
}

// Order matters in SetUp: the common reader has to be filled before assign, because level gets the
// common records from there and does not read those files itself. The data root is the folder that
// level lists may be saved in, which the saving tests rely on.
class LevelLists : public CatalogueFiles {
protected:
    void SetUp() override
    {
        CatalogueFiles::SetUp();
        reader.reread(true);
        level.assign(reader);
        level.set_data_root(files.dir().str());
    }
    void load_level()
    {
        level.try_load_level_objs(files.level("level1_objs.xml"), files.level("level1_shadows.xml"),
                                  files.level("level1_light_sources.xml"));
    }
    ObjsDataReader level;
};

TEST_F(LevelLists, LevelEntriesStayOutOfTheCommonCatalogue)
{
    // These pointers are taken before the load, so the later checks look at the very records the
    // common reader had, even if one of its slots were given another.
    auto common_cup = reader.data()->objs.at(n("cup"));
    auto common_shadow = reader.data()->shadows.at(n("cup_shadow.png"));
    auto common_light = reader.data()->light_sources.at(n("candle_light"));
    load_level();

    // The level's list names a cup of its own. Its group and look have to end up in a separate
    // record in the level's map; written through a record that both readers hold, they would
    // change the common catalogue as well.
    auto level_cup = level.data()->objs.at(n("cup"));
    EXPECT_EQ("LevelGroup", level_cup->group);
    EXPECT_EQ(n("cup_level"), level_cup->states.at(0).presentation_name);
    EXPECT_EQ("Kitchen", common_cup->group) << "the common record must not change";
    EXPECT_EQ(common_cup, reader.data()->objs.at(n("cup")));
    EXPECT_EQ(n("cup"), common_cup->states.at(0).presentation_name);
    EXPECT_EQ(0u, reader.data()->objs.count(n("vase")));
    EXPECT_EQ(korvo::math::Vector2F(1.5f, 2.0f), common_shadow->junction_point);
    EXPECT_EQ(korvo::math::Vector2F(9, 9), level.data()->shadows.at(n("cup_shadow.png"))->junction_point);
    EXPECT_EQ("glow.png", common_light->lighting_image_default);
    EXPECT_EQ("level_glow.png", level.data()->light_sources.at(n("candle_light"))->lighting_image_default);

    // A second change of the level's own record is made in place.
    load_level();
    EXPECT_EQ(level_cup, level.data()->objs.at(n("cup")));
}

TEST_F(LevelLists, BookkeepingAndVersions)
{
    const std::string objs = files.level("level1_objs.xml");
    // A list that is not there still counts as one version for the attempt, but it leaves no
    // entries behind.
    level.try_load_level_objs(files.level("none_objs.xml"), files.level("none_shadows.xml"), files.level("none.xml"));
    EXPECT_EQ(1, level.level_objs_data_version(files.level("none_objs.xml")));
    EXPECT_TRUE(level.level_objs_data(files.level("none_objs.xml")).empty());

    load_level();
    load_level();
    // The missing list above counted 1 for the attempt alone. Two loads of a list with two kinds
    // give 2 attempts + 2 x 2 entries = 6.
    EXPECT_EQ(2 + 2 * 2, level.level_objs_data_version(objs));
    auto kinds = level.level_objs_data(objs);
    std::set<std::string> names;
    for (const auto& k : kinds)
        names.insert(k->name.str());
    EXPECT_EQ((std::set<std::string>{"cup", "vase"}), names);
    // Still two after two loads: an entry read again takes the place of the earlier one in the
    // path's list.
    EXPECT_EQ(2u, level.level_presentations_data(objs).size());
    EXPECT_EQ(2u, level.level_shadows_data(files.level("level1_shadows.xml")).size());
}

TEST_F(LevelLists, SavedLevelListsReadBack)
{
    load_level();
    const std::string saved_objs = files.level("saved/level1_objs.xml");
    const std::string saved_shadows = files.level("saved/level1_shadows.xml");
    // The lists are kept per path. Filing the loaded records under a new path is what makes the
    // save write them there, as those read from the level's files are listed under the path they
    // came from.
    for (const auto& k : level.level_objs_data(files.level("level1_objs.xml")))
        level.add_level_obj_data(saved_objs, k);
    for (const auto& p : level.level_presentations_data(files.level("level1_objs.xml")))
        level.add_level_presentation_data(saved_objs, p);
    for (const auto& s : level.level_shadows_data(files.level("level1_shadows.xml")))
        level.set_shadow_data(saved_shadows, s);
    ASSERT_TRUE(level.save_level_objs(saved_objs));
    ASSERT_TRUE(level.save_level_shadows(saved_shadows));

    // This reader has read no catalogue, so whatever is found through it must come from the saved
    // files.
    ObjsDataReader fresh;
    fresh.try_load_level_objs(saved_objs, saved_shadows, "");
    ObjsDataManager catalogue(fresh.data());
    auto vase = catalogue.obj_data(n("vase"));
    ASSERT_TRUE(vase);
    ASSERT_EQ(1u, vase->states.size());
    auto vase_look = catalogue.presentation_data(n("vase"));
    ASSERT_TRUE(vase_look);
    EXPECT_TRUE(vase_look->keys.keys().count("blue"));
    EXPECT_EQ("LevelGroup", catalogue.obj_data(n("cup"))->group);
    EXPECT_EQ(korvo::math::Vector2F(2, 3), catalogue.shadow_data(n("vase_shadow.png"))->junction_point);
}

// A scaled junction point is saved as the file gave it, so saving and reading a level's
// list again and again scales it once: read as integers and saved scaled, (10, 5) at a
// scaling of 0.75 became (5.25, 2.25) after one round trip.
TEST_F(LevelLists, JunctionPointsStayPutThroughSaves)
{
    write_scalings(files.objects() + "/scalings.dat", {{"cup", 0.75f}});
    reader.reread(true);
    auto cup_look = reader.data()->presentations.at(n("cup"));
    // The half in 10.5 would be lost if the point were read as an integer. Scaled by 0.75 the
    // point is (7.875, 3.75); these numbers are exact in binary floating point, so the checks can
    // compare for equality.
    cup_look->set_junction_point(korvo::math::Vector2F(10.5f, 5.0f));
    const korvo::math::Vector2F scaled(10.5f * 0.75f, 5.0f * 0.75f);
    const std::string saved = files.level("saved/cup_objs.xml");
    level.add_level_obj_data(saved, reader.data()->objs.at(n("cup")));
    level.add_level_presentation_data(saved, cup_look);
    ASSERT_TRUE(level.save_level_objs(saved));
    // Each round reads the file that the one before left and writes it anew, so an error in a
    // round trip would add up. Had the scaled point been saved as it stood, the first round would
    // already read (5.90625, 2.8125). The record keeps the file's value in junction_point_in_file
    // for this reason.
    for (int round = 1; round <= 3; ++round) {
        ObjsDataReader fresh;
        fresh.assign(reader);
        fresh.set_data_root(files.dir().str());
        fresh.try_load_level_objs(saved, files.level("level1_shadows.xml"), "");
        auto back = ObjsDataManager(fresh.data()).presentation_data(n("cup"));
        ASSERT_TRUE(back);
        EXPECT_EQ(scaled, back->junction_point) << "after " << round << " saves";
        EXPECT_EQ(korvo::math::Vector2F(10.5f, 5.0f), back->junction_point_in_file) << "after " << round << " saves";
        ASSERT_TRUE(fresh.save_level_objs(saved));
    }
}

// Only static kinds have a written form; a list with any other kind is not saved at all
// (the old file stays) rather than saved without its movement, parts or states.
TEST_F(LevelLists, SavingAKindWithoutAWrittenFormFailsAndKeepsTheFile)
{
    struct Case {
        const char* what;
        std::shared_ptr<logic::ObjData> kind;
        bool saved;
    };
    const Case cases[] = {
        {"static", std::make_shared<logic::StaticObjData>(), true},
        {"animated", std::make_shared<logic::AnimatedObjData>(), false},
        {"compound", std::make_shared<logic::CompoundObjData>(), false},
        {"dynamic", std::make_shared<logic::DynamicObjData>(), false},
    };
    const std::string saved = files.level("saved/kinds_objs.xml");
    // std::ofstream creates no folders, so the one for the old file has to be made first.
    std::filesystem::create_directories(std::filesystem::path(saved).parent_path());
    for (const Case& c : cases) {
        { std::ofstream(saved) << "old"; }
        // A new writer for each case keeps the list down to the one kind under test; a refused
        // kind left in a shared list would make the following saves fail too.
        ObjsDataReader writer;
        writer.assign(reader);
        writer.set_data_root(files.dir().str());
        c.kind->name = n("thing");
        writer.add_level_obj_data(saved, c.kind);
        EXPECT_EQ(c.saved, writer.save_level_objs(saved)) << c.what;
        // The text must be "old" exactly when the save reports failure. Opening the file for
        // writing before checking the kinds would empty it and fail here.
        std::ifstream in(saved);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(!c.saved, text == "old") << c.what << ": " << text;
    }
}

TEST_F(LevelLists, LevelFilesAreWrittenOnlyInsideTheDataRoot)
{
    load_level();
    const std::filesystem::path outside = files.dir().path().parent_path() / "korvo-outside-objs.xml";
    // An absolute path, a climb with slashes and a climb with backslashes. The level folder lies
    // directly in the data root, so two steps up end next to the root, in its parent. The
    // backslash form must be refused even where a backslash is an ordinary character in a file
    // name.
    const std::string attempts[] = {
        outside.string(),
        files.level("../../korvo-climbed-out.xml"),
        files.level("..\\..\\korvo-climbed-out2.xml"),
    };
    for (const std::string& path : attempts) {
        // Listing a kind under such a path is accepted, and the refusal comes at the save. This
        // way the list is not empty, and a false result cannot be put down to having nothing to
        // write.
        level.add_level_obj_data(path, level.data()->objs.at(n("vase")));
        EXPECT_FALSE(level.save_level_objs(path)) << path;
        EXPECT_FALSE(level.save_level_shadows(path)) << path;
    }
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(files.dir().path().parent_path() / "korvo-climbed-out.xml"));
    // This resolves to ok_objs.xml in the level folder. The path has to be judged after its '..'
    // steps are worked out, since refusing any path with '..' in it would fail this check.
    const std::string inside = files.level("inside/../ok_objs.xml");
    level.add_level_obj_data(inside, level.data()->objs.at(n("vase")));
    EXPECT_TRUE(level.save_level_objs(inside)) << "a '..' that stays inside the data folder is fine";
}

TEST_F(LevelLists, DynamicKindsFromTheDescriptionCheckTheirKind)
{
    korvo::engine::XmlAttributesReader description;
    // dyn0 brings a new name with two states, while dyn1 takes the name of the static cup, which
    // the level has from the common catalogue.
    description.load_from_text(R"(<root>
        <dyn_objs><dyn0 states_cyclic="false"><name value="door"/>
            <state_0><presentation id="door_closed" file_name="door_closed.png"/></state_0>
            <state_1><presentation id="door_open" file_name="door_open.png"/></state_1></dyn0>
          <dyn1><name value="cup"/><state_0><presentation id="cup_dyn" file_name="cup_dyn.png"/></state_0></dyn1>
        </dyn_objs>
        <place><presentation id="door_ajar" file_name="door_ajar.png"/></place></root>)");
    // The result is the name of the kind read, or an empty string on failure. A name held by
    // another kind and a node that is not there give the same empty string, as the two checks
    // further down show.
    EXPECT_EQ("door", level.read_dyn_obj_data(description, "dyn_objs/dyn0"));
    auto door = std::dynamic_pointer_cast<logic::DynamicObjData>(level.data()->objs.at(n("door")));
    ASSERT_TRUE(door);
    EXPECT_FALSE(door->states_cyclic);
    EXPECT_EQ(2u, door->states.size());

    EXPECT_EQ("", level.read_dyn_obj_data(description, "dyn_objs/dyn1")) << "cup is a static kind";
    EXPECT_EQ(logic::obj_kind_static, level.data()->objs.at(n("cup"))->kind);
    EXPECT_EQ("", level.read_dyn_obj_data(description, "dyn_objs/none"));

    // Needs the door in the catalogue as a dynamic kind, so dyn0 has to be read first. On success
    // the presentation is also bound to the kind, in bound_presentations, without becoming one of
    // its states.
    EXPECT_EQ("door_ajar", level.read_place_presentation("door", description, "place/presentation"));
    EXPECT_EQ(std::vector<Name>{n("door_ajar")}, door->bound_presentations);
    EXPECT_EQ("", level.read_place_presentation("cup", description, "place/presentation"));
    EXPECT_EQ("", level.read_place_presentation("unknown", description, "place/presentation"));
    // Looking the name up with operator[] would have stored a null record under it, and a later
    // walk over the map would meet that.
    EXPECT_EQ(0u, level.data()->objs.count(n("unknown"))) << "no empty entry is stored";
}

TEST_F(LevelLists, DescriptionCallbacksReadThroughTheDescriptionFile)
{
    files.dir().write_file("levels/level1.xml", R"(<root><dyn0><name value="chest"/>
        <state_0><presentation id="chest_closed" file_name="chest.png"/></state_0></dyn0>
        <place><presentation id="chest_open" file_name="chest_open.png"/></place></root>)");
    // The callbacks take the path of a description instead of a loaded one. The chest has to be
    // read before the place that uses it, as a place is refused for an unknown kind.
    auto [read_dyn, read_place] = level.description_callbacks();
    const std::string description = files.level("level1.xml");
    EXPECT_EQ("chest", read_dyn(description, "dyn0"));
    EXPECT_EQ("chest_open", read_place("chest", description, "place/presentation"));
    EXPECT_EQ("", read_dyn(files.level("missing.xml"), "dyn0")) << "a description that does not load";
    EXPECT_EQ(1u, level.data()->objs.count(n("chest")));
}

TEST(ObjsDataReaderStore, AddUpdatesInPlaceAndCountsVersions)
{
    ObjsDataReader reader;
    auto first = std::make_shared<logic::StaticObjData>();
    first->name = n("store_kind");
    first->group = "A";
    reader.add_obj_data(first);
    auto update = std::make_shared<logic::StaticObjData>();
    update->name = n("store_kind");
    update->group = "B";
    update->states.emplace_back(n("p"));
    // The fields are copied into the record already stored: first now shows group B and the one
    // state, while update itself does not enter the catalogue. An update counts as a version just
    // as the first add does, hence 2.
    reader.add_obj_data(update);
    EXPECT_EQ(first, reader.data()->objs.at(n("store_kind")));
    EXPECT_EQ("B", first->group);
    EXPECT_EQ(1u, first->states.size());
    EXPECT_EQ(2, reader.objs_data_version());

    auto other_kind = std::make_shared<logic::CompoundObjData>();
    other_kind->name = n("store_kind");
    EXPECT_FALSE(reader.add_obj_data_checked(other_kind)) << "a name of another kind is refused";
    EXPECT_EQ(logic::obj_kind_static, first->kind);

    auto p = std::make_shared<logic::PresentationData>();
    p->id = n("store_look");
    reader.add_presentation_data(p);
    // The second call brings the very record that is already stored, so the update runs from the
    // record onto itself. It must not lose anything to that, and it counts as a version again.
    reader.add_presentation_data(p);
    EXPECT_EQ(2, reader.presentations_data_version());

    // The copy takes over the counters but has maps of its own, so a kind added to it does not
    // show up in the reader it was assigned from.
    ObjsDataReader copy;
    copy.assign(reader);
    EXPECT_EQ(reader.objs_data_version(), copy.objs_data_version());
    auto added = std::make_shared<logic::StaticObjData>();
    added->name = n("store_only_in_copy");
    copy.add_obj_data(added);
    EXPECT_EQ(0u, reader.data()->objs.count(n("store_only_in_copy")));
    EXPECT_TRUE(reader.data()->representation_exists("x", logic::representation_contour));

    // Source and target are the same object here. An assign that cleared its maps before copying
    // would lose the catalogue at this point, and one that counted its work would move the
    // version.
    const int version = reader.objs_data_version();
    reader.assign(reader);
    EXPECT_EQ(first, reader.data()->objs.at(n("store_kind")));
    EXPECT_EQ(version, reader.objs_data_version()) << "assigning a reader to itself keeps its counters";
}

TEST(ObjsDataReaderImages, PathsUnderTheImagesFolder)
{
    // The two endings are treated differently: ".png" is dropped from the path, while ".jpeg"
    // stays. Comparing against image_path("") keeps the check independent of where the images
    // folder is.
    EXPECT_EQ(ObjsDataReader::image_path("") + "Representations/Icons/cup", ObjsDataReader::icon_image_path("cup.png"));
    EXPECT_EQ(ObjsDataReader::image_path("") + "Representations/Parts/cup.jpeg",
              ObjsDataReader::part_image_path("cup.jpeg"));
    std::string asked;
    // The loader is static and so shared by all readers, and this one captures the local variable
    // asked by reference. It has to be reset before the test returns, or a later image request
    // would write to a variable that is gone.
    ObjsDataReader::set_image_loader([&](const std::string& path, bool) {
        asked = path;
        return ObjsDataReader::ImagePtr();
    });
    EXPECT_EQ(nullptr, ObjsDataReader::image_representation("cup.png", logic::representation_icon, true));
    EXPECT_EQ(ObjsDataReader::icon_image_path("cup.png"), asked);
    // A contour is given out even though the loader returns no image. A part, checked below,
    // exists just when its image does.
    EXPECT_NE(nullptr, ObjsDataReader::image_representation("cup.png", logic::representation_contour, true));
    ObjsDataReader reader;
    EXPECT_FALSE(reader.data()->representation_exists("cup.png", logic::representation_part))
        << "no image found: the representation does not exist";
    ObjsDataReader::set_image_loader(nullptr);
}


// The index of a catalogue map walks the map in runs cut at keys kept from its last
// indexing; whatever became of the map since, every entry must be found.
// Names are placed by where the pool holds them: names spread over many stretches of
// the pool's memory, over more than the index plans for, names added to the map
// through the index once it is built (pooled before it or after it, enough to regrow
// its table) are all found, in their own slots, and no other name is.
TEST(CatalogueHandleIndex, FindsNamesWhereverThePoolHoldsThem)
{
    using Map = std::map<Name, int, korvo::game::lib::StrDupLess>;
    using Index = korvo::game::core::HandleIndex<Map>;
    using korvo::game::core::IndexCuts;
    // A text enters the pool when its first Name is made. As the counter keeps texts from
    // repeating, the order of the calls to names decides which names lie before which in the pool.
    static int pooled = 0; // every name of the test is a new text
    const auto names = [](int count, std::size_t length) {
        std::vector<Name> out;
        for (int i = 0; i < count; ++i) {
            std::string text = "where_" + std::to_string(pooled++) + "_";
            // Pads with 'x' but does not cut: "where_0_" is exactly 8 long, and "where_300_" stays
            // at 10 when 8 is asked for, so the number that makes the text unique survives.
            text.resize(std::max(text.size(), length), 'x');
            out.push_back(Name(text));
        }
        return out;
    };
    struct Case {
        const char* what;
        std::vector<Name> indexed;
        std::vector<Name> added; // through the index after it is built
    };
    // Made ahead of the case list, so these names are pooled before all others in it. One case
    // indexes them and adds later names; another indexes later names and adds these.
    const std::vector<Name> known = names(300, 8);
    // The entries of a braced list are evaluated from first to last, so the names are pooled in
    // the order shown. The third case alone takes 6000 x 1600 = 9.6 million bytes of text, against
    // 120,000 for the second.
    const Case cases[] = {
        {"short names in one stretch", names(300, 8), {}},
        {"names over several stretches", names(6000, 20), {}},
        {"over more stretches than planned", names(6000, 1600), {}},
        {"added names pooled after the index's", known, names(150, 8)},
        {"added names pooled before the index", names(200, 8), known},
        {"added names that regrow the table", names(100, 8), names(2000, 30)},
        {"added to an empty map", {}, names(500, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Map map;
        int value = 0;
        for (const Name& name : c.indexed)
            map[name] = ++value;
        // Kept over both rounds: the first index chooses the cuts, the second starts with them.
        IndexCuts cuts;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // The added names go into the map, so each round needs a new copy in which they are
            // still absent. The index points into the copy, so it is declared after it and
            // destroyed before it.
            Map copy = map;
            Index index(copy, cuts);
            for (const Name& name : c.added)
                index.slot(name) = ++value;
            EXPECT_EQ(copy.size(), c.indexed.size() + c.added.size());
            // Addresses are compared, not values: find has to return the map's own slot, because a
            // write through the returned pointer is meant to reach the map.
            for (auto& [name, stored] : copy)
                ASSERT_EQ(index.find(name), &stored) << name.str();
            // One absent name is unlike the indexed ones, the other begins as they do, so a match
            // on the beginning alone would be caught.
            for (const Name& absent : {Name("absent"), Name("where_absent_xxxxxxxxxxxxxxxxxxx")})
                EXPECT_EQ(index.find(absent), nullptr);
        }
    }
}

// An index over an empty map keeps the new names' records aside until it settles:
// they are found meanwhile (and names it was not given are not, whether pooled among
// its names, before or after them), and then the map holds every one in text order,
// whatever the names share at their start, whatever order they came in and whatever
// order the pool met them in; so does a map whose nodes are made in one block.
template <class Map>
void settles_names_kept_aside_in_text_order()
{
    using Index = korvo::game::core::HandleIndex<Map>;
    using korvo::game::core::IndexCuts;
    // 7919 is a prime and none of the counts used is a multiple of it, so i * 7919 % count gives
    // each number below count once, in scattered order. For a count of 300 the first is 299 * 7919
    // % 300 = 181 and the last is 0.
    const auto numbered = [](const std::string& prefix, int count) {
        std::vector<std::string> out;
        for (int i = count - 1; i >= 0; --i)
            out.push_back(prefix + std::to_string(i * 7919 % count));
        return out;
    };
    struct Case {
        const char* what;
        std::vector<std::string> texts; // in the order the reading meets them
        std::vector<std::string> pooled_before = {}; // pooled in this order before the reading
    };
    // Walks from the last text to the first and keeps those whose index divides by step. Of 900
    // texts with a step of 150 six remain, at 750, 600, 450, 300, 150 and 0, so the names the
    // index meets lie far apart in the pool and come in falling order.
    const auto met_backwards = [](const std::vector<std::string>& texts, std::size_t step) {
        std::vector<std::string> out;
        for (std::size_t i = texts.size(); i-- > 0;)
            if (i % step == 0)
                out.push_back(texts[i]);
        return out;
    };
    const std::vector<std::string> pooled_ahead = numbered("pooled_ahead_", 400);
    const std::vector<std::string> spread = numbered("spread_", 900);
    // Every text of one to ten bytes over two letters (bytes above 127 among them),
    // met in a scrambled order.
    std::vector<std::string> parting;
    {
        std::vector<std::string> all;
        // Each bit of the counter picks one of the two letters, so a length of n gives 2^n texts;
        // lengths 1 to 10 make 2 + 4 + ... + 1024 = 2046.
        for (std::size_t length = 1; length <= 10; ++length)
            for (std::size_t bits = 0; bits < (std::size_t{1} << length); ++bits) {
                std::string text;
                for (std::size_t i = 0; i < length; ++i)
                    text += (bits >> i) & 1 ? '\xe9' : 'k';
                all.push_back(text);
            }
        // 2046 = 2 x 3 x 11 x 31 shares no factor with the prime 7919, so this takes each text
        // once and leaves none out.
        for (std::size_t i = 0; i < all.size(); ++i)
            parting.push_back(all[i * 7919 % all.size()]);
    }
    // Runs of one letter of every length up to eighteen, each followed by every text of
    // up to six bytes over two others: names that part at every byte, many at once.
    std::vector<std::string> late_parting;
    // The decrement comes with the test, so run goes from 17 down to 0. Each run is followed by 1
    // + 2 + ... + 64 = 127 endings, which makes 18 x 127 = 2286 texts, less the empty one that is
    // skipped for a run of 0.
    for (std::size_t run = 18; run-- > 0;)
        for (std::size_t length = 0; length <= 6; ++length)
            for (std::size_t bits = 0; bits < (std::size_t{1} << length); ++bits) {
                std::string text(run, 'p');
                for (std::size_t i = 0; i < length; ++i)
                    text += (bits >> i) & 1 ? 'k' : '\xe9';
                if (!text.empty())
                    late_parting.push_back(text);
            }
    const Case cases[] = {
        {"nothing read", {}},
        {"names pooled earlier, met backwards", met_backwards(pooled_ahead, 2), pooled_ahead},
        {"names pooled far apart, met backwards", met_backwards(spread, 150), spread},
        {"short names", {"b", "a", "ab", "c", "aa", ""}},
        {"the same first eight bytes", numbered("static_", 300)},
        {"the same first sixteen bytes and more", numbered("a_long_catalogue_kind_", 300)},
        {"one name the start of another",
         {"presentation_of_a_kind_b", "presentation_of_a_kind", "presentation_of_a_kind_", "presentation_of_a_kin",
          "presentation_of_a_kind_a"}},
        {"bytes above 127", {"\xc3\xa9t\xc3\xa9_de_la_maison_1", "ete_de_la_maison_1", "\xff", "\x7f"}},
        {"names that part at every byte, each the start of others", parting},
        {"names that part at every byte, after runs alike of every length", late_parting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Making the Name is enough to pool the text, so the result is dropped. This has to come
        // before the index sees any name, since the case is about names whose order in the pool
        // was settled earlier.
        for (const std::string& text : c.pooled_before)
            (void)Name(text);
        Map map;
        IndexCuts cuts;
        // std::string compares chars as unsigned bytes, so '\xe9' sorts after 'k' here even where
        // char is signed. The map under test must order its names in the same way.
        std::map<std::string, int> expected; // by bytes, as the map orders texts
        {
            // The third argument asks for the keeping aside; in the test without it, names added
            // to an empty map are in the map at once.
            Index index(map, cuts, true);
            // Asked while nothing is kept yet. The question also pools this text ahead of those
            // the case has not pooled, which gives an absent name on that side of them for the
            // check further down.
            EXPECT_EQ(index.find(Name("kept_aside_absent_before")), nullptr);
            int value = 0;
            for (const std::string& text : c.texts) {
                const Name name(text);
                index.slot(name) = ++value;
                expected[text] = value;
            }
            EXPECT_TRUE(map.empty()) << "kept aside until the index settles";
            for (const auto& [text, value] : expected) {
                ASSERT_NE(index.find(Name(text)), nullptr) << text;
                EXPECT_EQ(*index.find(Name(text)), value) << text;
            }
            // These names are in the pool, some of them right between names the index was given,
            // but were not handed to this index. Finding one would mean that the index went by
            // pool position without checking which name it holds.
            for (const std::string& text : c.pooled_before) {
                if (!expected.count(text)) {
                    ASSERT_EQ(index.find(Name(text)), nullptr) << text;
                }
            }
            // The second name is pooled here for the first time, after all the names kept aside.
            // The empty text is skipped for the case that lists it as a name.
            for (const char* absent : {"kept_aside_absent_before", "kept_aside_absent_after", ""}) {
                if (!expected.count(absent)) {
                    EXPECT_EQ(index.find(Name(absent)), nullptr) << absent;
                }
            }
            // The map is read after this call and after the index is gone, so from here on its
            // contents come from the map alone.
            index.settle();
        }
        using Entries = std::vector<std::pair<std::string, int>>;
        // A vector keeps the order in which the map is walked, so one comparison covers the names,
        // their values and the order of the nodes.
        Entries held;
        for (const auto& [name, value] : map)
            held.emplace_back(name.str(), value);
        EXPECT_EQ(held, Entries(expected.begin(), expected.end()));
        // The standard allocator has no block() to ask, so this part must be discarded at compile
        // time for maps on the heap; a plain if would not compile for them.
        if constexpr (!std::is_same_v<typename Map::allocator_type, std::allocator<typename Map::value_type>>) {
            // Made one after the other in key order: a walk in key order steps forward
            // through the block.
            const void* last = nullptr;
            for (const auto& entry : map) {
                EXPECT_TRUE(map.get_allocator().block()->holds(&entry)) << entry.first.str();
                // std::less orders any two pointers, while a bare < is unspecified for pointers
                // that are not into the same array. The first entry has nothing before it, hence
                // the test for null.
                EXPECT_TRUE(!last || std::less<const void*>()(last, &entry)) << entry.first.str();
                last = &entry;
            }
        }
    }
}

TEST(CatalogueHandleIndex, AnEmptyMapGetsTheNamesKeptAsideInTextOrder)
{
    using Less = korvo::game::lib::StrDupLess;
    {
        SCOPED_TRACE("nodes on the heap");
        settles_names_kept_aside_in_text_order<std::map<Name, int, Less>>();
    }
    SCOPED_TRACE("nodes in a block");
    // The same cases with nodes from a block, which also brings in the address checks at the end
    // of the function.
    settles_names_kept_aside_in_text_order<
        std::map<Name, int, Less, korvo::game::lib::NodeBlockAllocator<std::pair<const Name, int>>>>();
}

TEST(CatalogueHandleIndex, FindsEveryEntryWhateverTheKeptCuts)
{
    using Map = std::map<Name, int, korvo::game::lib::StrDupLess>;
    using Index = korvo::game::core::HandleIndex<Map>;
    using korvo::game::core::IndexCuts;
    const auto names = [](const char* prefix, int count) {
        std::vector<Name> out;
        for (int i = 0; i < count; ++i)
            out.push_back(Name(prefix + std::to_string(i)));
        return out;
    };
    struct Case {
        const char* what;
        std::vector<Name> before; // the map when the cuts were chosen
        std::vector<Name> now;
        bool reverse_cuts; // cuts that reach the index out of order
    };
    const std::vector<Name> many = names("kind_", 500);
    // In text order kind_250 stands between kind_25 and kind_26. The 250 names left out here
    // therefore lie in small groups between kind_25 and kind_5, in the middle of the map rather
    // than at its end.
    const std::vector<Name> half(many.begin(), many.begin() + 250);
    const std::vector<Name> others = names("other_", 300);
    std::vector<Name> mixed = half;
    mixed.insert(mixed.end(), others.begin(), others.end());
    const Case cases[] = {
        {"the same map", many, many, false},
        {"a map too small to cut", names("kind_", 10), names("kind_", 10), false},
        {"half the entries erased", many, half, false},
        {"emptied", many, {}, false},
        {"entries added before and after every cut", half, mixed, false},
        {"cuts that are none of its keys", others, many, false},
        {"cuts out of order", many, many, true},
        {"cut where nothing was before", {}, many, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IndexCuts cuts;
        Map before;
        for (const Name& name : c.before)
            before[name] = 0;
        {
            const Index first(before, cuts); // chooses the cuts
        }
        // Cutting a map into n runs takes n - 1 keys. A map with fewer than cut_from entries is
        // walked in one go and leaves no keys behind.
        EXPECT_EQ(cuts.keys.size(), c.before.size() >= IndexCuts::cut_from ? IndexCuts::most_runs - 1 : 0u);
        // The index has to find everything with keys that run backwards, and to leave sorted ones
        // behind, as checked after each round.
        if (c.reverse_cuts)
            std::reverse(cuts.keys.begin(), cuts.keys.end());
        Map now;
        int value = 0;
        for (const Name& name : c.now)
            now[name] = ++value;
        // Twice: with the kept cuts, then with those the first of the two chose.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const Index index(now, cuts);
            for (auto& [name, stored] : now)
                ASSERT_EQ(index.find(name), &stored) << name.str();
            EXPECT_EQ(index.find(Name("absent")), nullptr);
            // The kept keys must suit the map just indexed, not the earlier one: they are in its
            // order, and their number follows its size. For the emptied map none remain, and where
            // nothing was before they appear after the first round.
            EXPECT_TRUE(std::is_sorted(cuts.keys.begin(), cuts.keys.end(), now.key_comp()));
            EXPECT_EQ(cuts.keys.size(), now.size() >= IndexCuts::cut_from ? IndexCuts::most_runs - 1 : 0u);
        }
    }
}

// The records a reading makes share its blocks and outlive it: each keeps its own
// bytes whatever its size (tiny, just within a block's share, too big for a block,
// aligned beyond the usual), however many there are (several blocks' worth), in
// whatever order they and the reading go, on whatever thread.
TEST(CatalogueRecordBlocks, RecordsOutliveTheReadingAndEachOther)
{
    using korvo::game::core::RecordAllocator;
    using korvo::game::core::RecordBlocks;
    // The sizes of the four types are 12 bytes, 16,000, 36,000 and 64, the last being 20 bytes of
    // words padded to the alignment. The names of the types say which path through the allocator
    // each is for.
    struct Tiny {
        std::uint32_t words[3];
    };
    struct Share {
        std::uint32_t words[4000];
    };
    struct Big {
        std::uint32_t words[9000];
    };
    struct alignas(64) Aligned {
        std::uint32_t words[5];
    };
    // Says who lets go last: the reading by calling release, or the records by dropping their
    // pointers, here or on another thread.
    enum class Last { reading, records, records_elsewhere };
    struct Case {
        const char* what;
        int records;
        Last last;
    };
    const Case cases[] = {
        {"none made", 0, Last::reading},
        {"the reading goes last", 300, Last::reading},
        {"the records go last", 300, Last::records},
        {"the records go last on another thread", 300, Last::records_elsewhere},
        {"many blocks' worth", 6000, Last::records},
    };
    // Returns shared_ptr<void> so that one vector can hold all types; the pointer still destroys
    // the record as the type it was made with. Each word is set to the record's number, so two
    // records that overlap in a block would show wrong words in one of them.
    const auto make = [](RecordBlocks& blocks, int i) -> std::shared_ptr<void> {
        const auto fill = [i](auto record) {
            std::fill(std::begin(record->words), std::end(record->words), static_cast<std::uint32_t>(i));
            return record;
        };
        switch (i % 4) {
        case 0: return fill(std::allocate_shared<Tiny>(RecordAllocator<Tiny>(blocks)));
        case 1: return fill(std::allocate_shared<Share>(RecordAllocator<Share>(blocks)));
        case 2:
            // Of the numbers that leave 2 when divided by 4, one in ten becomes a big record: 2,
            // 42, 82 and so on, which is eight among 300.
            if (i % 40 == 2)
                return fill(std::allocate_shared<Big>(RecordAllocator<Big>(blocks)));
            return fill(std::allocate_shared<Tiny>(RecordAllocator<Tiny>(blocks)));
        default: {
            auto record = fill(std::allocate_shared<Aligned>(RecordAllocator<Aligned>(blocks)));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record.get()) % alignof(Aligned), 0u);
            return record;
        }
        }
    };
    // The pointer has lost its type, so the cases here have to mirror those of make exactly.
    // Casting to a larger type than the one made would read past the end of the record.
    const auto intact = [](const std::shared_ptr<void>& record, int i) {
        const auto holds = [i](const auto* r) {
            return std::all_of(std::begin(r->words), std::end(r->words),
                               [i](std::uint32_t w) { return w == static_cast<std::uint32_t>(i); });
        };
        switch (i % 4) {
        case 0: return holds(static_cast<const Tiny*>(record.get()));
        case 1: return holds(static_cast<const Share*>(record.get()));
        case 2: return i % 40 == 2 ? holds(static_cast<const Big*>(record.get()))
                                    : holds(static_cast<const Tiny*>(record.get()));
        default: return holds(static_cast<const Aligned*>(record.get()));
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // open hands out a share in the blocks that is given back with release, called once in
        // each case: before the records are looked at, or after they are gone.
        RecordBlocks* blocks = RecordBlocks::open();
        std::vector<std::shared_ptr<void>> records;
        for (int i = 0; i < c.records; ++i)
            records.push_back(make(*blocks, i));
        // Drops the odd numbers, the Share and Aligned records, while their neighbours live on.
        // Room given back in the middle of a block must not disturb the records around it.
        for (int i = 1; i < c.records; i += 2)
            records[static_cast<std::size_t>(i)].reset(); // half of them go first
        // From here the records alone keep the blocks alive. The words are read after this, so
        // blocks freed along with the reading would be noticed.
        if (c.last != Last::reading)
            blocks->release();
        for (int i = 0; i < c.records; i += 2)
            ASSERT_TRUE(intact(records[static_cast<std::size_t>(i)], i)) << i;
        // The last record goes on the other thread, so the blocks are given back there. The join
        // comes before anything else touches the vector, which has no lock.
        if (c.last == Last::records_elsewhere)
            std::thread([&records] { records.clear(); }).join();
        records.clear();
        if (c.last == Last::reading)
            blocks->release();
    }
}

// A record whose type asks for more than a word's alignment gets it wherever it lands:
// inside a block, as the first record of a new block, or kept apart for its size.
TEST(CatalogueRecordBlocks, RecordsKeepTheirAlignmentWhereverTheyLand)
{
    using korvo::game::core::RecordAllocator;
    using korvo::game::core::RecordBlocks;
    // 4000 words are 16,000 bytes, a multiple of 64, so the size needs no padding; what has to be
    // aligned is the start of the record within the block.
    struct alignas(64) Wide {
        std::uint32_t words[4000]; // four to a block: every fifth opens one
    };
    struct alignas(128) Huge {
        // 9000 words are 36,000 bytes, padded to 36,096 = 282 x 128 for the alignment.
        std::uint32_t words[9000]; // past a quarter of a block: kept apart
    };
    RecordBlocks* blocks = RecordBlocks::open();
    std::vector<std::shared_ptr<void>> records;
    // Twelve wide records fill blocks in turn, with a huge one after the fourth, eighth and
    // twelfth, so the record after a huge one shows whether the allocator went on correctly in the
    // shared blocks.
    for (int i = 0; i < 12; ++i) {
        records.push_back(std::allocate_shared<Wide>(RecordAllocator<Wide>(*blocks)));
        // The address of the record itself is checked: allocate_shared commonly puts the reference
        // counts ahead of it in the same allocation, so an aligned start of that allocation would
        // not be enough.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(records.back().get()) % alignof(Wide), 0u) << "wide " << i;
        if (i % 4 == 3) {
            auto huge = std::allocate_shared<Huge>(RecordAllocator<Huge>(*blocks));
            std::fill(std::begin(huge->words), std::end(huge->words), 0xA5A5A5A5u); // ASan: inside its room
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(huge.get()) % alignof(Huge), 0u) << "huge " << i;
            records.push_back(std::move(huge));
        }
    }
    // The records go first, both shared and kept apart, and the release then gives back the last
    // share in the blocks.
    records.clear();
    blocks->release();
}

// A catalogue's records outlive the reader that read them.
TEST_F(CatalogueFiles, RecordsOutliveTheirReader)
{
    // Held by a pointer so that the test can end the reader's life while kind and presentation are
    // still held.
    auto other = std::make_unique<ObjsDataReader>();
    other->set_folders(files.objects(), files.path("images"));
    other->reread(false);
    const ObjsDataManager catalogue(other->data());
    const auto kind = catalogue.obj_data(n("cup"));
    const auto presentation = catalogue.presentation_data(kind->states.at(0).presentation_name);
    ASSERT_TRUE(presentation);
    // A copy of the text made while the reader is alive, to compare with after it is gone. Reading
    // the record's string then touches the record's own memory, which must still be there.
    const std::string file_name = presentation->file_name;
    other.reset();
    EXPECT_EQ(n("cup"), kind->name);
    EXPECT_EQ(file_name, presentation->file_name);
}

} // namespace
