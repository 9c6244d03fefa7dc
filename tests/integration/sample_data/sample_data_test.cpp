// The sample game's data as the game reads it: the catalogue, the language texts, the
// campaign and, for every level of the campaign, its description, own lists and marking,
// and the generation of every way to play it.
#include <gtest/gtest.h>

#include "sample_campaign.h"
#include "support/random_guard.h"
#include "support/current_folder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/level_actions.h"
#include "game/core/objs_data_reader.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/gen/gen_differences.h"
#include "game/logic/gen/gen_images.h"
#include "game/logic/gen/gen_keys.h"
#include "game/logic/gen/gen_pairs.h"
#include "game/logic/gen/gen_titles.h"
#include "game/logic/level/level_marking_data.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "k/random.h"
#include "data_access/lang_texts.h"
#include "data_access/xml_attributes_reader.h"
#include "base/log_capture.h"
#include "png_file.h"

#include <pugixml.hpp>

namespace {

namespace fs = std::filesystem;
using namespace korvo::game;
using logic::LevelMarkingData;
using logic::Name;
using logic::ObjsDataManager;
using logic::Places;

using sample::levels_dir;
const char* const images_dir = "data/Gui/Objects";

// Soft checks and catalogue complaints that a load logged.
std::vector<std::string> complaints(const std::string& log)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = log.find("EXPECT:", at)) != std::string::npos) {
        const std::size_t end = log.find('\n', at);
        out.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// The game's image lookup: the name under the images folder, with ".png" when it has none.
bool image_exists(const std::string& name)
{
    const std::string path = std::string(images_dir) + "/" + name;
    return korvo::engine::data_file_exists(path) || korvo::engine::data_file_exists(path + ".png");
}

class SampleData : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        logic::install_generator_hooks();
        logic::install_titles_generator();
        logic::install_images_generator();
        logic::install_keys_generator();
        logic::install_pairs_generator();
        logic::install_differences_generator();
    }

    // The common catalogue, read as a session does.
    std::unique_ptr<core::ObjsDataReader> read_catalogue()
    {
        auto reader = std::make_unique<core::ObjsDataReader>();
        reader->reread(false);
        return reader;
    }

    korvo::test::CurrentFolder m_folder{SAMPLE_DATA_ROOT};
};

TEST_F(SampleData, CatalogueReadsWithoutComplaintAndEveryImageIsThere)
{
    korvo::test::LogCapture log;
    auto reader = read_catalogue();
    const ObjsDataManager catalogue(reader->data());
    EXPECT_EQ("", joined(complaints(log.text())));

    std::map<int, int> kinds;
    for (const auto& [name, obj] : reader->data()->objs) {
        ASSERT_TRUE(obj) << name;
        ++kinds[obj->kind];
        EXPECT_FALSE(obj->states.empty()) << name << " has no state";
    }
    EXPECT_GE(kinds[logic::obj_kind_static], 30) << "static kinds";
    EXPECT_GE(kinds[logic::obj_kind_compound], 1) << "compound kinds";
    for (const auto& [id, p] : reader->data()->presentations) {
        ASSERT_TRUE(p) << id;
        EXPECT_FALSE(p->title_key.empty()) << id << " has no title";
        EXPECT_TRUE(image_exists(p->file_name)) << id << ": no image " << p->file_name;
        EXPECT_TRUE(core::ObjsDataReader::icon_image_path(p->file_name).find("Icons") != std::string::npos);
        EXPECT_TRUE(korvo::engine::data_file_exists(core::ObjsDataReader::icon_image_path(p->file_name) + ".png"))
            << id << ": no icon";
        for (const auto& part : p->compound_out_data.parts)
            EXPECT_TRUE(image_exists(part.file_name)) << id << ": no part image " << part.file_name;
    }
    // The objects that change state on a click have two looks.
    for (const char* name : {"lamp", "box"}) {
        auto obj = catalogue.obj_data(Name(name));
        ASSERT_TRUE(obj) << name;
        EXPECT_EQ(2u, obj->states.size()) << name;
    }
}

TEST_F(SampleData, CampaignIsAConsistentGraph)
{
    korvo::test::LogCapture log;
    ASSERT_TRUE(core::load_campaign_xml(std::string(levels_dir) + "/campaign.xml"));
    core::CampaignGraph campaign(core::campaign_xml());
    EXPECT_EQ("", joined(complaints(log.text())));
    ASSERT_EQ(2u, campaign.chapters_count());

    std::set<std::string> buttons, files;
    std::size_t levels = 0;
    for (const auto& chapter : campaign.chapters()) {
        const auto& list = chapter->levels;
        ASSERT_FALSE(list.empty()) << "chapter " << chapter->index;
        bool opens_by_itself = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const core::GraphLevel& level = list[i];
            ++levels;
            EXPECT_TRUE(buttons.insert(level.level_button_id).second) << "button used twice: " << level.level_button_id;
            // Prerequisites name earlier levels of the same chapter, so every level can open.
            for (std::int32_t before : level.level_for_activation)
                EXPECT_TRUE(before >= 0 && static_cast<std::size_t>(before) < i)
                    << level.level_button_id << " waits for level " << before;
            opens_by_itself = opens_by_itself || level.level_for_activation.empty();
            ASSERT_GE(core::first_game_action_index(level.actions), 0) << level.level_button_id << " has no game";
            for (const core::LevelActionDescriptor& action : level.actions)
                if (auto* game = dynamic_cast<const core::LevelActionData_Game*>(action.data.get())) {
                    EXPECT_TRUE(files.insert(game->fname).second) << game->fname << " played twice";
                    EXPECT_TRUE(korvo::engine::data_file_exists(core::level_file_path(game->fname) + ".xml"))
                        << "no description for " << game->fname;
                }
        }
        EXPECT_TRUE(opens_by_itself) << "nothing opens chapter " << chapter->index;
    }
    EXPECT_EQ(6u, levels);
}

TEST_F(SampleData, EveryTitleHasAnEnglishText)
{
    korvo::engine::LanguageText texts;
    texts.load("data/en.xml");
    auto common = read_catalogue();
    std::set<std::string> titles;
    auto collect = [&](const core::ObjsDataReader& reader) {
        for (const auto& [id, p] : reader.data()->presentations)
            if (p)
                titles.insert(p->title_key.str());
    };
    collect(*common);
    for (const std::string& name : sample::campaign_levels()) {
        core::ObjsDataReader level;
        level.assign(*common);
        level.try_load_level_objs(LevelMarkingData::level_data_files(core::level_file_path(name)));
        collect(level);
    }
    std::vector<std::string> missing;
    for (const std::string& title : titles)
        if (!texts.text_exist("menu/objs/" + title))
            missing.push_back(title);
    EXPECT_EQ("", joined(missing)) << "titles without a text under menu/objs/";
    for (const char* key : {"menu/tasks_lists/pairs", "menu/tasks_lists/differences"})
        EXPECT_TRUE(texts.text_exist(key)) << key;
}

// One level as the game loads it, with the catalogue it plays on.
struct LoadedLevel {
    core::ObjsDataReader reader;
    LevelMarkingData marking;
    std::string log;
};

void load_level(const core::ObjsDataReader& common, const std::string& name, LoadedLevel& out)
{
    korvo::test::LogCapture log;
    const std::string base = core::level_file_path(name);
    out.reader.assign(common);
    out.reader.try_load_level_objs(LevelMarkingData::level_data_files(base));
    logic::LevelInfo info;
    info.level_path = base;
    info.catalogue = ObjsDataManager(out.reader.data());
    auto callbacks = out.reader.description_callbacks();
    info.read_dyn_obj_data = callbacks.first;
    info.read_dyn_obj_presentation = callbacks.second;
    info.image_params = [](const std::string&) { return logic::ImageParams{}; };
    out.marking.load_level(info);
    out.log = log.text();
}

// Whether the generator of the play parameters can always make its whole task over the
// places, and what one generation makes ("" when it made objects and a task list).
std::pair<bool, std::string> generate(logic::PlayParams& params, const ObjsDataManager& catalogue,
                                      const Places& places, logic::GeneratedObjs* made = nullptr)
{
    logic::GeneratedObjs own;
    logic::GeneratedObjs& result = made ? *made : own;
    bool complete = false;
    auto* g = params.necessary_objects().get();
    const float fill = params.random_filling_percentage, keep = params.not_everpresent_objects_percentage;
    if (auto* titles = dynamic_cast<logic::NecessaryObjectsTitles*>(g)) {
        complete = titles->check_marking(catalogue, places);
        titles->generate(result, catalogue, places, korvo::game::logic::IndexedFlags(places.size(), false), fill, keep);
    } else if (auto* images = dynamic_cast<logic::NecessaryObjectsImages*>(g)) {
        complete = images->check_marking(catalogue, places);
        images->generate(result, catalogue, places, fill, keep, false);
    } else if (auto* keys = dynamic_cast<logic::NecessaryObjectsKeys*>(g)) {
        complete = keys->check_marking(catalogue, places);
        keys->generate(result, catalogue, places, fill, keep);
    } else if (auto* pairs = dynamic_cast<logic::NecessaryObjectsPairs*>(g)) {
        complete = pairs->check_marking(catalogue, places);
        pairs->generate(result, catalogue, places, fill, keep, false);
    } else if (auto* differences = dynamic_cast<logic::NecessaryObjectsDifferences*>(g)) {
        complete = differences->check_marking(catalogue, places);
        differences->generate(result, catalogue, places, fill, keep);
    } else {
        return {false, "no generator"};
    }
    if (!result.task_list)
        return {complete, "no task list"};
    for (const logic::ObjPlaceData& record : result.objs)
        if (!catalogue.obj_data(record.obj_name))
            return {complete, "unknown object " + record.obj_name.str()};
    return {complete, result.objs.empty() ? "no objects" : ""};
}

TEST_F(SampleData, EveryLevelLoadsAndGeneratesItsWholeTask)
{
    auto common = read_catalogue();
    std::set<int> modes;
    const std::vector<std::string> names = sample::campaign_levels();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        LoadedLevel level;
        ASSERT_NO_THROW(load_level(*common, name, level));
        EXPECT_EQ("", joined(complaints(level.log))) << "loading logged soft checks";
        const ObjsDataManager catalogue(level.reader.data());
        LevelMarkingData& marking = level.marking;
        ASSERT_FALSE(marking.windows().empty());
        EXPECT_EQ(2u, marking.plane_sizes().size()) << "a scene has two planes";
        ASSERT_FALSE(marking.play_params().empty());

        // The scene's own artwork stands on fixed places, and the hidden objects' spots
        // lie inside the first window.
        int artwork = 0;
        for (const logic::Place& place : marking.places()) {
            ASSERT_FALSE(place.m_obj_creation_data.positions.empty()) << "place " << place.id;
            if (!place.obj_name().empty()) {
                EXPECT_TRUE(catalogue.exist(place.obj_name())) << "place " << place.id << ": " << place.obj_name();
                artwork += place.everpresent ? 1 : 0;
                continue;
            }
            const auto& p = place.m_obj_creation_data.positions.front().point;
            const logic::LevelWindow& w = marking.windows().front();
            EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x < w.width && p.y < w.height)
                << "place " << place.id << " at " << p.x << ";" << p.y;
        }
        EXPECT_GE(artwork, 2) << "background and foreground";

        const Places places = marking.free_places();
        for (logic::PlayParams& params : marking.play_params()) {
            modes.insert(params.play_mode);
            SCOPED_TRACE(logic::play_mode_to_str(params.play_mode));
            for (std::uint32_t seed : {1u, 7u, 1234u}) {
                korvo::test::RandomStateGuard seeded(seed);
                korvo::test::LogCapture log;
                const auto [complete, fault] = generate(params, catalogue, places);
                EXPECT_TRUE(complete) << "the marking cannot always give the whole task\n" << log.text();
                EXPECT_EQ("", fault) << "seed " << seed;
                EXPECT_EQ("", joined(complaints(log.text()))) << "seed " << seed;
            }
        }
    }
    EXPECT_EQ((std::set<int>{logic::play_mode_by_title, logic::play_mode_search_pairs,
                             logic::play_mode_search_differences, logic::play_mode_by_image,
                             logic::play_mode_by_keys}),
              modes)
        << "every play mode has a level";
}

// What one generation made, as a short text: a hash of the objects' and the task list's
// stream forms.
std::string fingerprint(const logic::GeneratedObjs& result)
{
    korvo::io::MemStream out;
    for (const logic::ObjPlaceData& record : result.objs)
        record.save(out);
    if (result.task_list)
        result.task_list->save(out);
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : out.str())
        hash = (hash ^ c) * 1099511628211ull;
    char text[32];
    std::snprintf(text, sizeof text, "%zu:%016llx", result.objs.size(), static_cast<unsigned long long>(hash));
    return text;
}

// The same seed makes the same level: these are the levels the sample data gave when
// they were written down. A change of the sample levels or of the catalogue changes
// them (write the new ones down then); a change of code alone must not. Every play
// mode is pinned: searches walk the catalogue in the order of the kinds' names, the
// same in every process whatever it pooled before.
TEST_F(SampleData, TheSameSeedMakesTheLevelsItAlwaysMade)
{
    const std::map<std::string, std::string> want{
        {"garden/differences search_differences 1", "34:692d12683a1f04ac"},
        {"garden/differences search_differences 1234", "34:222cb80edcd6f84f"},
        {"garden/differences search_differences 7", "34:9b36b530f02c51f5"},
        {"garden/images by_image 1", "54:4f1a956c3494dc95"},
        {"garden/images by_image 1234", "54:707e8eba3cadb7cd"},
        {"garden/images by_image 7", "54:2a03db809949fb34"},
        {"kitchen/keys by_keys 1", "49:bbdca2b2f8309db0"},
        {"kitchen/keys by_keys 1234", "49:effa2a63473d1352"},
        {"kitchen/keys by_keys 7", "49:47f68d0b08fc3ce2"},
        {"kitchen/pairs search_pairs 1", "52:b4fa67b5e5eda1bd"},
        {"kitchen/pairs search_pairs 1234", "52:f31e457fecb3e2a4"},
        {"kitchen/pairs search_pairs 7", "52:3e119cfb75431df6"},
        {"study/evening by_keys 1", "53:e792aa2ad94ee498"},
        {"study/evening by_keys 1234", "53:6a35196b1f3c3f5b"},
        {"study/evening by_keys 7", "53:0cab31ea55a60673"},
        {"study/evening by_title 1", "54:158423b6d07a55d1"},
        {"study/evening by_title 1234", "54:7ebea5bf6d180e9b"},
        {"study/evening by_title 7", "54:b656e7e40650eee7"},
        {"study/titles by_title 1", "53:56a57283b244f406"},
        {"study/titles by_title 1234", "53:b892bd5e75971a72"},
        {"study/titles by_title 7", "53:91a8deba6a68671f"},
    };
    auto common = read_catalogue();
    std::map<std::string, std::string> made;
    for (const std::string& name : sample::campaign_levels()) {
        LoadedLevel level;
        load_level(*common, name, level);
        const ObjsDataManager catalogue(level.reader.data());
        const Places places = level.marking.free_places();
        for (logic::PlayParams& params : level.marking.play_params()) {
            for (std::uint32_t seed : {1u, 7u, 1234u}) {
                korvo::test::RandomStateGuard seeded(seed);
                korvo::test::LogCapture log;
                logic::GeneratedObjs result;
                generate(params, catalogue, places, &result);
                made[name + " " + logic::play_mode_to_str(params.play_mode) + " " + std::to_string(seed)] =
                    fingerprint(result);
            }
        }
    }
    EXPECT_EQ(want, made);
}

// A holding surface of a level: how it holds and its rectangle in the window's pixels.
struct Surface {
    std::string hold, name;
    float x = 0, y = 0, w = 0, h = 0;
};

std::vector<Surface> level_surfaces(const std::string& name)
{
    std::vector<Surface> out;
    pugi::xml_document document;
    if (!document.load_file(korvo::resolve_path(core::level_file_path(name) + "_surfaces.xml").c_str()))
        return out;
    for (pugi::xml_node node : document.child("surfaces").children("surface")) {
        Surface surface{node.attribute("hold").value(), node.attribute("name").value()};
        if (std::sscanf(node.attribute("rect").value(), "%f;%f;%f;%f", &surface.x, &surface.y, &surface.w,
                        &surface.h) == 4)
            out.push_back(surface);
    }
    return out;
}

// Whether the box (left, top, right, bottom in the window's pixels) is held: its bottom
// on a resting surface's rows, its top on a hanging one's, the middle of it over either's
// columns; or the whole box inside a surface that holds things in it.
bool held(const Surface& s, float left, float top, float right, float bottom)
{
    const float middle = (left + right) / 2;
    const bool over = middle >= s.x && middle <= s.x + s.w;
    if (s.hold == "rest")
        return over && bottom >= s.y && bottom <= s.y + s.h;
    if (s.hold == "hang")
        return over && top >= s.y && top <= s.y + s.h;
    return s.hold == "inside" && left >= s.x && right <= s.x + s.w && top >= s.y && bottom <= s.y + s.h;
}

// Every free spot's box (a 128-pixel picture at the spot's scale, or the fixed object's
// own picture) is held by one of the level's surfaces.
template <class ImageOf>
void expect_no_spot_floats(const std::string& name, const ObjsDataManager& catalogue, const Places& places,
                           ImageOf& image_of)
{
    const std::vector<Surface> surfaces = level_surfaces(name);
    ASSERT_FALSE(surfaces.empty()) << "the level's holding surfaces";
    for (const logic::Place& place : places) {
        const logic::Position& at = place.m_obj_creation_data.positions.front();
        float w = 128, h = 128, jx = 0, jy = 0;
        if (!place.obj_name().empty()) {
            auto obj = catalogue.obj_data(place.obj_name());
            auto look = obj && !obj->states.empty() ? catalogue.presentation_data(obj->states[0].presentation_name)
                                                    : nullptr;
            if (!look || !look->takeable)
                continue;
            if (fw::MemoryImagePtr image = image_of(look->file_name)) {
                w = float(image->GetWidth()), h = float(image->GetHeight());
                jx = look->junction_point.x, jy = look->junction_point.y;
            }
        }
        logic::ObjBox box = at.image_box;
        box.set_size_pivot({w, h}, {jx / w, jy / h});
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (const auto& c : box.corners()) {
            left = std::min(left, c.x + at.point.x), right = std::max(right, c.x + at.point.x);
            top = std::min(top, c.y + at.point.y), bottom = std::max(bottom, c.y + at.point.y);
        }
        EXPECT_TRUE(std::any_of(surfaces.begin(), surfaces.end(),
                                [&](const Surface& s) { return held(s, left, top, right, bottom); }))
            << "place " << place.id << " floats: its box " << left << ";" << top << " to " << right << ";" << bottom;
    }
}

// Every level drawn the way the level screen draws it: each placed object's look at its
// place, planes from the back, levels upwards within a plane, the look's junction point on
// the place's point and the image at its own size times the box's scale, cut to its
// window (the two pictures of a differences level stand side by side).
// The sheets are left in the build folder (contact-sheets/) for people to look at. The
// check on them: every object a task may ask for shows at least half of its pixels; the
// scenery shares no title with a takeable object; no two different looks draw the same
// pixels unless they share a title (the pairs); and no spot floats: the box of every
// spot an object may be hidden on rests on, hangs from or lies inside one of the holding
// surfaces the level's own list marks (docs/formats/level-surfaces.md).
TEST_F(SampleData, ContactSheetsShowEveryWantedObjectAndNoUntitledTwins)
{
    constexpr double least_visible_share = 0.5;
    constexpr std::uint32_t seeds = 12;
    auto common = read_catalogue();
    std::map<std::string, fw::MemoryImagePtr> images;
    auto image_of = [&](const std::string& file) -> fw::MemoryImagePtr {
        auto [it, fresh] = images.try_emplace(file);
        if (fresh)
            it->second = korvo::game::logic::objs_from_images::load_png_file(std::string(images_dir) + "/" + file + ".png");
        return it->second;
    };
    for (const std::string& name : sample::campaign_levels()) {
        SCOPED_TRACE(name);
        LoadedLevel level;
        load_level(*common, name, level);
        const ObjsDataManager catalogue(level.reader.data());
        const Places places = level.marking.free_places();
        expect_no_spot_floats(name, catalogue, places, image_of);
        int width = 0, height = 0;
        for (const logic::LevelWindow& w : level.marking.windows()) {
            width = std::max(width, w.x + w.width);
            height = std::max(height, w.y + w.height);
        }
        for (logic::PlayParams& params : level.marking.play_params()) {
            const std::string mode = logic::play_mode_to_str(params.play_mode);
            SCOPED_TRACE(mode);
            for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
                korvo::test::RandomStateGuard seeded(seed);
                korvo::test::LogCapture log;
                logic::GeneratedObjs made;
                generate(params, catalogue, places, &made);
                struct Drawn {
                    std::shared_ptr<logic::PresentationData> look;
                    fw::MemoryImagePtr image;
                    fw::Rect box;
                    fw::Rect window; // what of the sheet the object's window shows
                    const logic::Position* at;
                };
                std::vector<Drawn> drawn;
                for (const logic::ObjPlaceData& record : made.objs) {
                    auto obj = catalogue.obj_data(record.obj_name);
                    if (!obj || obj->states.empty() || record.positions.empty())
                        continue;
                    auto look = catalogue.presentation_data(obj->states[0].presentation_name);
                    ASSERT_TRUE(look) << record.obj_name.str();
                    fw::MemoryImagePtr image = image_of(look->file_name);
                    ASSERT_TRUE(image) << look->file_name;
                    const logic::Position& at = record.positions.front();
                    // The game takes the image's own size and the look's junction point as
                    // the box's pivot: the junction point stands on the spot's point, and
                    // the box's scale sizes the image.
                    logic::ObjBox box = at.image_box;
                    const float image_w = float(image->GetWidth()), image_h = float(image->GetHeight());
                    box.set_size_pivot({image_w, image_h},
                                       {look->junction_point.x / image_w, look->junction_point.y / image_h});
                    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
                    for (const auto& c : box.corners()) {
                        left = std::min(left, c.x), right = std::max(right, c.x);
                        top = std::min(top, c.y), bottom = std::max(bottom, c.y);
                    }
                    const auto& window = level.marking.windows().at(static_cast<std::size_t>(std::max(0, at.window)));
                    const int x = static_cast<int>(std::lround(left + at.point.x)) + window.x;
                    const int y = static_cast<int>(std::lround(top + at.point.y)) + window.y;
                    drawn.push_back({look,
                                     image,
                                     {x, y, static_cast<int>(std::lround(right - left)),
                                      static_cast<int>(std::lround(bottom - top))},
                                     {window.x, window.y, window.width, window.height},
                                     &at});
                }
                std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
                    return a.at->plane != b.at->plane ? a.at->plane > b.at->plane : a.at->level() < b.at->level();
                });
                fw::MemoryImage sheet(width, height);
                std::vector<int> owner(static_cast<std::size_t>(width) * height, -1);
                std::vector<int> own_pixels(drawn.size(), 0);
                for (std::size_t i = 0; i < drawn.size(); ++i) {
                    const Drawn& d = drawn[i];
                    fw::DrawState state;
                    state.clip = d.window.intersection({0, 0, width, height});
                    sheet.StretchBlt(d.image.get(), d.box, {0, 0, d.image->GetWidth(), d.image->GetHeight()}, state, false);
                    for (int py = 0; py < d.box.height; ++py)
                        for (int px = 0; px < d.box.width; ++px) {
                            const int sx = px * d.image->GetWidth() / d.box.width, sy = py * d.image->GetHeight() / d.box.height;
                            if (fw::alpha_of(d.image->GetPixel(sx, sy)) < 128)
                                continue;
                            ++own_pixels[i];
                            const int X = d.box.x + px, Y = d.box.y + py;
                            if (X >= std::max(0, d.window.x) && Y >= std::max(0, d.window.y) &&
                                X < std::min(width, d.window.x + d.window.width) &&
                                Y < std::min(height, d.window.y + d.window.height))
                                owner[static_cast<std::size_t>(Y) * width + X] = static_cast<int>(i);
                        }
                }
                std::vector<int> shown(drawn.size(), 0);
                for (int o : owner)
                    if (o >= 0)
                        ++shown[static_cast<std::size_t>(o)];
                std::set<std::string> takeable_titles;
                for (const Drawn& d : drawn)
                    if (d.look->takeable)
                        takeable_titles.insert(d.look->title_key.str());
                for (std::size_t i = 0; i < drawn.size(); ++i) {
                    const Drawn& d = drawn[i];
                    if (d.look->takeable) {
                        EXPECT_GE(shown[i], least_visible_share * own_pixels[i])
                            << "seed " << seed << ": " << d.look->file_name << " at " << d.at->point.x << ";"
                            << d.at->point.y << " shows " << shown[i] << " of " << own_pixels[i] << " pixels";
                    } else {
                        EXPECT_FALSE(takeable_titles.count(d.look->title_key.str()))
                            << "scenery " << d.look->file_name << " is titled like a wanted object";
                    }
                    for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                        const Drawn& e = drawn[j];
                        if (e.look->file_name == d.look->file_name || e.look->title_key == d.look->title_key ||
                            e.image->GetWidth() != d.image->GetWidth() || e.image->GetHeight() != d.image->GetHeight())
                            continue;
                        EXPECT_FALSE(std::equal(d.image->GetBits(), d.image->GetBits() + d.image->PixelCount(),
                                                e.image->GetBits()))
                            << d.look->file_name << " and " << e.look->file_name << " are the same picture";
                    }
                }
                if (seed == 1) {
                    std::string file = name + "_" + mode;
                    std::replace(file.begin(), file.end(), '/', '_');
                    EXPECT_TRUE(korvo::game::logic::objs_from_images::save_png_file(
                        std::string(SAMPLE_DATA_ROOT) + "/contact-sheets/" + file + ".png", sheet));
                    EXPECT_GE(drawn.size(), 30u) << "objects in the scene";
                }
            }
        }
    }
}

// A thousand generations of a level give a thousand different levels, near enough.
TEST_F(SampleData, GenerationsOfALevelRarelyRepeat)
{
    auto common = read_catalogue();
    for (const std::string& name : sample::campaign_levels()) {
        LoadedLevel level;
        load_level(*common, name, level);
        const ObjsDataManager catalogue(level.reader.data());
        const Places places = level.marking.free_places();
        for (logic::PlayParams& params : level.marking.play_params()) {
            std::set<std::string> layouts;
            for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
                korvo::test::RandomStateGuard seeded(seed);
                korvo::test::LogCapture log;
                logic::GeneratedObjs made;
                generate(params, catalogue, places, &made);
                layouts.insert(fingerprint(made));
            }
            EXPECT_GE(layouts.size(), 950u) << name << " " << logic::play_mode_to_str(params.play_mode);
        }
    }
}

// A taken object counts for the first open group whose keys it carries, and each group
// may draw any object with its keys. An object that two groups of a level could both
// use may be placed for one and counted for the other, and the level cannot be finished.
TEST_F(SampleData, NoObjectCarriesTheKeysOfTwoGroupsOfOneLevel)
{
    auto common = read_catalogue();
    for (const std::string& name : sample::campaign_levels()) {
        SCOPED_TRACE(name);
        LoadedLevel level;
        load_level(*common, name, level);
        const ObjsDataManager catalogue(level.reader.data());
        for (logic::PlayParams& params : level.marking.play_params()) {
            auto* keys = dynamic_cast<logic::NecessaryObjectsKeys*>(params.necessary_objects().get());
            if (!keys)
                continue;
            for (const auto& [obj_name, obj] : level.reader.data()->objs) {
                std::vector<std::string> served;
                for (const logic::KeysGroup& group : keys->groups)
                    if (logic::is_any_state_contain_keys(catalogue, obj_name, group.keys))
                        served.push_back(group.title_key);
                EXPECT_LE(served.size(), 1u) << obj_name.str() << " serves the groups\n" << joined(served);
            }
        }
    }
}

// A level by keys lists its groups by their titles under menu/groups/: a group without
// one shows the player its raw key.
TEST_F(SampleData, EveryGroupOfALevelByKeysHasAnEnglishTitle)
{
    korvo::engine::LanguageText texts;
    texts.load("data/en.xml");
    auto common = read_catalogue();
    std::vector<std::string> missing;
    int groups = 0;
    for (const std::string& name : sample::campaign_levels()) {
        LoadedLevel level;
        load_level(*common, name, level);
        for (logic::PlayParams& params : level.marking.play_params())
            if (auto* keys = dynamic_cast<logic::NecessaryObjectsKeys*>(params.necessary_objects().get()))
                for (const logic::KeysGroup& group : keys->groups) {
                    ++groups;
                    if (!texts.text_exist("menu/groups/" + group.title_key))
                        missing.push_back(name + ": " + group.title_key);
                }
    }
    EXPECT_LT(0, groups) << "no level by keys";
    EXPECT_EQ("", joined(missing)) << "groups without a text under menu/groups/";
}

// The counted lists say what is left before their count, and a list of pairs by titles
// names each pair: without these texts the task list shows their raw keys.
TEST_F(SampleData, ThePairsAndDifferencesListsHaveTheirEnglishTexts)
{
    korvo::engine::LanguageText texts;
    texts.load("data/en.xml");
    std::vector<std::string> missing;
    for (const char* key : {"menu/game/interface/tasks_list/pairs/left",
                            "menu/game/interface/tasks_list/differences/left"})
        if (!texts.text_exist(key))
            missing.push_back(key);
    auto common = read_catalogue();
    int pairs = 0;
    for (const std::string& name : sample::campaign_levels()) {
        LoadedLevel level;
        load_level(*common, name, level);
        for (logic::PlayParams& params : level.marking.play_params())
            if (auto* paired = dynamic_cast<logic::NecessaryObjectsPairs*>(params.necessary_objects().get()))
                if (paired->task_mode == logic::pairs_task_mode_titles)
                    for (const std::string& title : paired->title_keys) {
                        ++pairs;
                        if (!texts.text_exist("menu/objs/" + title + "/pair"))
                            missing.push_back(name + ": menu/objs/" + title + "/pair");
                    }
    }
    EXPECT_LT(0, pairs) << "no level of pairs by titles";
    EXPECT_EQ("", joined(missing)) << "texts the task lists ask for";
    // The counters end in a space that trimming keeps, so the count stands apart.
    for (const char* key : {"menu/game/interface/tasks_list/pairs/left",
                            "menu/game/interface/tasks_list/differences/left"}) {
        const std::wstring text = texts.text(key);
        EXPECT_TRUE(!text.empty() && text.back() == L'\u00A0') << key;
    }
}

// Every way a level may be played heads its task list with a title the player can read.
TEST_F(SampleData, EveryTaskListHasAnEnglishTitle)
{
    korvo::engine::LanguageText texts;
    texts.load("data/en.xml");
    auto common = read_catalogue();
    std::vector<std::string> missing;
    for (const std::string& name : sample::campaign_levels()) {
        LoadedLevel level;
        load_level(*common, name, level);
        int index = 0;
        for (const logic::PlayParams& params : level.marking.play_params()) {
            const std::string& key = params.tasks_list_title_key;
            if (key.empty() || !texts.text_exist(key))
                missing.push_back(name + " #" + std::to_string(index) + ": '" + key + "'");
            ++index;
        }
    }
    EXPECT_EQ("", joined(missing)) << "task lists without a title";
}

// A level by pictures asks for an object's look; another kind with the same title but
// other art that the level may place beside it (a filler or a marked object) reads the
// same in every tooltip and text, and the player cannot tell which one is wanted.
// Kinds that share a title on purpose (the pairs of the pairs level) are fine as long as
// no level by pictures asks for one of them.
TEST_F(SampleData, NoLevelByPicturesCanPlaceALookAlikeBesideAWantedObject)
{
    auto common = read_catalogue();
    for (const std::string& name : sample::campaign_levels()) {
        SCOPED_TRACE(name);
        LoadedLevel level;
        load_level(*common, name, level);
        const ObjsDataManager catalogue(level.reader.data());
        for (logic::PlayParams& params : level.marking.play_params()) {
            auto* images = dynamic_cast<logic::NecessaryObjectsImages*>(params.necessary_objects().get());
            if (!images)
                continue;
            // What the level may place: every kind the random filling may use and every
            // kind standing on a marked place.
            std::set<std::string> placeable;
            for (const auto& entry : logic::objs_pool(catalogue, false))
                placeable.insert(entry.first.str());
            for (const logic::Place& place : level.marking.places())
                if (!place.obj_name().empty())
                    placeable.insert(place.obj_name().str());
            for (const Name& wanted : images->presentation_names) {
                auto look = catalogue.presentation_data(wanted);
                ASSERT_TRUE(look) << wanted.str();
                for (const std::string& kind : placeable) {
                    auto obj = catalogue.obj_data(Name(kind));
                    if (!obj || logic::obj_has_presentation(catalogue, obj->name, wanted))
                        continue;
                    for (const auto& state : obj->states) {
                        auto other = catalogue.presentation_data(state.presentation_name);
                        EXPECT_FALSE(other && other->title_key == look->title_key)
                            << kind << " shows " << state.presentation_name.str() << " titled "
                            << look->title_key.str() << " like the wanted " << wanted.str();
                    }
                }
            }
        }
    }
}

// A spot for a hidden object must not lie under the scene's artwork drawn over it, or the
// player could never click what the generation puts there. The object shows in the spot's
// box, from its point to the right and down; its middle is what must stay clear.
TEST_F(SampleData, NoHiddenSpotIsCoveredByTheArtworkInFront)
{
    auto common = read_catalogue();
    for (const std::string& name : sample::campaign_levels()) {
        SCOPED_TRACE(name);
        LoadedLevel level;
        load_level(*common, name, level);
        const ObjsDataManager catalogue(level.reader.data());
        struct Cover {
            fw::MemoryImagePtr image;
            logic::Position at;
        };
        std::vector<Cover> covers;
        for (const logic::Place& place : level.marking.places()) {
            auto obj = place.obj_name().empty() ? nullptr : catalogue.obj_data(place.obj_name());
            if (!obj || obj->states.empty())
                continue;
            auto look = catalogue.presentation_data(obj->states[0].presentation_name);
            if (!look || look->takeable)
                continue;
            auto image = korvo::game::logic::objs_from_images::load_png_file(std::string(images_dir) + "/" +
                                                                            look->file_name + ".png");
            ASSERT_TRUE(image) << look->file_name;
            covers.push_back({image, place.m_obj_creation_data.positions.front()});
        }
        for (const logic::Place& place : level.marking.free_places()) {
            const logic::Position& spot = place.m_obj_creation_data.positions.front();
            if (!place.obj_name().empty()) {
                // A fixed object: checked when the player is to take it, not when it is scenery.
                auto obj = catalogue.obj_data(place.obj_name());
                auto look = obj && !obj->states.empty() ? catalogue.presentation_data(obj->states[0].presentation_name)
                                                        : nullptr;
                if (!look || !look->takeable)
                    continue;
            }
            for (const Cover& cover : covers) {
                if (cover.at.plane != spot.plane || cover.at.level() <= spot.level())
                    continue;
                const float middle_x = spot.point.x + spot.image_box.size().x / 2;
                const float middle_y = spot.point.y + spot.image_box.size().y / 2;
                const int x = static_cast<int>(middle_x - cover.at.point.x);
                const int y = static_cast<int>(middle_y - cover.at.point.y);
                if (x < 0 || y < 0 || x >= cover.image->GetWidth() || y >= cover.image->GetHeight())
                    continue;
                EXPECT_EQ(0u, fw::alpha_of(cover.image->GetPixel(x, y)))
                    << "place " << place.id << " at " << spot.point.x << ";" << spot.point.y
                    << ": its middle lies under artwork";
            }
        }
    }
}

// The candle set as the game finds it in the catalogue: the holder waits for the candle,
// and the holder with its candle has a flame that the match lights; the study in the
// evening has all three on its scene, so their lessons and hints come.
TEST_F(SampleData, TheStudyInTheEveningHasTheWholeCandleSet)
{
    auto common = read_catalogue();
    LoadedLevel level;
    load_level(*common, "study/evening", level);
    const ObjsDataManager catalogue(level.reader.data());
    korvo::test::LogCapture log;
    const logic::ObjsDataCache& candle = logic::objs_data_cache(catalogue);
    EXPECT_EQ("", joined(complaints(log.text())));
    EXPECT_EQ("candle", candle.item_name);
    EXPECT_EQ("candlestick", candle.compound_name);
    EXPECT_EQ("match", candle.lighter_name);
    EXPECT_EQ("candlestick_empty", candle.first_presentation);
    EXPECT_EQ("candlestick_lit", candle.lit_presentation);

    const auto lit = catalogue.presentation_data(Name(candle.lit_presentation));
    ASSERT_TRUE(lit && lit->light_source);
    const auto flame = catalogue.light_source_data(lit->light_source->presentation_id);
    ASSERT_TRUE(flame) << "the flame's record";
    ASSERT_EQ(1u, flame->light_source_animations.size());
    EXPECT_TRUE(image_exists(flame->light_source_animations.front().file_name));
    for (const char* kind : {"candle", "match"}) {
        const auto obj = catalogue.obj_data(Name(kind));
        ASSERT_TRUE(obj) << kind;
        EXPECT_TRUE(obj->item) << kind << " goes into the inventory";
    }
    for (const char* kind : {"candlestick", "candle", "match"}) {
        const auto& places = level.marking.places();
        const auto place = std::find_if(places.begin(), places.end(),
                                        [&](const logic::Place& p) { return p.obj_name().str() == kind; });
        ASSERT_NE(place, places.end()) << kind;
        EXPECT_TRUE(place->everpresent) << kind;
    }
}

// The study behind the aunt's arrival dialog is the study the player then searches: the
// same places, its cupboard, and a generation that sets out as many objects as the search
// does, some of them on the spots partly behind the furniture.
TEST_F(SampleData, TheArrivalDialogsStudyIsSetOutAsTheStudyIsSearched)
{
    auto common = read_catalogue();
    LoadedLevel dialog, searched;
    load_level(*common, "/dialogs/study", dialog);
    load_level(*common, "study/titles", searched);
    const Places& behind = dialog.marking.places();
    const Places& search = searched.marking.places();
    ASSERT_EQ(search.size(), behind.size());
    for (std::size_t i = 0; i < search.size(); ++i) {
        const logic::Position& a = search[i].position_for_state(0);
        const logic::Position& b = behind[i].position_for_state(0);
        EXPECT_TRUE(a.point == b.point && a.level() == b.level() && a.plane == b.plane) << "place " << search[i].id;
    }
    ASSERT_EQ(1u, dialog.marking.dyn_objs().size());
    EXPECT_EQ("cupboard", dialog.marking.dyn_objs().front().name.str());

    std::map<std::string, std::size_t> set_out;
    for (LoadedLevel* level : {&dialog, &searched}) {
        const ObjsDataManager catalogue(level->reader.data());
        ASSERT_EQ(1u, level->marking.play_params().size());
        korvo::test::RandomStateGuard seeded(7u);
        korvo::test::LogCapture log;
        logic::GeneratedObjs result;
        EXPECT_TRUE(generate(level->marking.play_params().front(), catalogue, level->marking.free_places(), &result).first);
        set_out[level == &dialog ? "dialog" : "search"] = result.objs.size();
        if (level == &dialog) {
            const auto behind_scenery = std::count_if(result.objs.begin(), result.objs.end(), [](const auto& obj) {
                return obj.first_position().level() == 0;
            });
            EXPECT_GT(behind_scenery, 0) << "objects partly behind the furniture";
        }
    }
    EXPECT_EQ(set_out["search"], set_out["dialog"]);
}

TEST_F(SampleData, TheStudyHasALockedCupboardAndAGlobeWithTwoStates)
{
    auto common = read_catalogue();
    LoadedLevel level;
    load_level(*common, "study/titles", level);
    ASSERT_EQ(1u, level.marking.dyn_objs().size());
    const logic::DynObjInfo& cupboard = level.marking.dyn_objs().front();
    EXPECT_TRUE(cupboard.locked);
    EXPECT_EQ("key", cupboard.key_name);
    EXPECT_EQ(2u, cupboard.states.size());
    const ObjsDataManager catalogue(level.reader.data());
    EXPECT_TRUE(catalogue.obj_data(Name("key"))) << "the cupboard's key is an object of the catalogue";

    auto globe = catalogue.obj_data(Name("study/globe"));
    ASSERT_TRUE(globe) << "made from the layers globe_state_0 and globe_state_1";
    ASSERT_EQ(2u, globe->states.size());
    for (const auto& state : globe->states) {
        auto look = catalogue.presentation_data(state.presentation_name);
        ASSERT_TRUE(look) << state.presentation_name;
        EXPECT_FALSE(look->takeable) << "scenery is not taken";
        EXPECT_GE(look->junction_point.x, 0.f);
        EXPECT_GE(look->junction_point.y, 0.f);
    }
    EXPECT_FALSE(level.reader.level_shadows_data(LevelMarkingData::level_data_files(core::level_file_path("study/titles"))
                                                     .shadows_data_file_path)
                     .empty())
        << "the armchair's shadow";
}

} // namespace
