#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data_access/config.h"
#include "base/log_capture.h"
#include "objs_from_images.h"
#include "places_source.h"
#include "png_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace math = korvo::math;
using namespace korvo::game::lib::objs_from_images;
using korvo::StrDup;

constexpr int screen_w = 1024, screen_h = 768;

// A layer of w x h with an opaque rectangle (x, y, rw, rh); everything else transparent.
fw::MemoryImage layer(int w, int h, int x, int y, int rw, int rh)
{
    fw::MemoryImage image(w, h);
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i)
            image.SetPixel(i, j, fw::argb(255, 200, 40, 40));
    return image;
}

class ObjsFromImages : public testing::Test {
protected:
    ObjsFromImages()
    {
        korvo::engine::app_config().set_int("screen/@lx", screen_w);
        korvo::engine::app_config().set_int("screen/@ly", screen_h);
        korvo::engine::app_config().set_string("data/@objects_images_folder", (m_dir / "images").string());
        set_overwrite_question([this](const std::string&, const std::string&) {
            ++m_questions;
            return m_answer;
        });
    }
    ~ObjsFromImages() override { set_overwrite_question(nullptr); }

    std::string put(const std::string& name, const fw::MemoryImage& image)
    {
        const std::string path = (m_dir / "art" / name).string();
        EXPECT_TRUE(save_png_file(path, image)) << path;
        return path;
    }
    // A full-screen layer with its visible part at (x, y).
    std::string put_at(const std::string& name, int x, int y, int w = 40, int h = 30)
    {
        return put(name, layer(screen_w, screen_h, x, y, w, h));
    }

    korvo::test::TempDir m_dir;
    bool m_answer = true;
    int m_questions = 0;
};

std::vector<std::string> obj_names(const Maker& maker)
{
    std::vector<std::string> out;
    for (const auto& o : maker.objs_data())
        out.push_back(o->name.str());
    return out;
}

std::vector<std::string> state_names(const ObjData& obj)
{
    std::vector<std::string> out;
    for (const auto& s : obj.states)
        out.push_back(s.presentation_name.str());
    return out;
}

TEST(ObjsFromImagesNames, StemsGiveObjectsStatesAndShadows)
{
    struct Case {
        const char* path;
        const char* obj, *stem, *state0;
        int index;
        const char* shadow_of;
    } cases[] = {
        {"/a/Door_State_1.png", "door", "door_state_1", "door_state_0", 1, ""},
        {"/a/tree.png", "tree", "tree", "tree", 0, ""},
        {"/a/Tree_Shadow.png", "tree_shadow", "tree_shadow", "tree_shadow", 0, "tree"},
        {"/a/_shadow.png", "_shadow", "_shadow", "_shadow", 0, ""},
        {"/a/x_state_y.png", "x", "x_state_y", "x_state_0", 0, ""},
        {"/a/x_state_-1.png", "x", "x_state_-1", "x_state_0", 0, ""},
        {"/a/a_state_1_state_2.png", "a_state_1", "a_state_1_state_2", "a_state_1_state_0", 2, ""},
    };
    for (const Case& c : cases) {
        const PresentationInfo info = parse_state_file_name(c.path);
        EXPECT_EQ(c.obj, info.obj_name) << c.path;
        EXPECT_EQ(c.stem, info.stem) << c.path;
        EXPECT_EQ(c.state0, info.state0_stem) << c.path;
        EXPECT_EQ(c.index, info.state_index) << c.path;
        EXPECT_EQ(c.shadow_of, shadow_object_name(c.path)) << c.path;
    }
}

TEST(ObjsFromImagesCut, VisiblePixelsGiveTheBoxAndEmptyImagesOnePixel)
{
    const auto cut = make_truncated(layer(100, 80, 10, 20, 30, 5), "lvl/x");
    EXPECT_EQ(10, cut->offset_x);
    EXPECT_EQ(20, cut->offset_y);
    EXPECT_EQ(30, cut->image->GetWidth());
    EXPECT_EQ(5, cut->image->GetHeight());
    EXPECT_EQ(100, cut->source_width);
    EXPECT_EQ(80, cut->source_height);
    EXPECT_EQ(255u, fw::alpha_of(cut->image->GetPixel(0, 0)));

    korvo::test::LogCapture log;
    const auto empty = make_truncated(fw::MemoryImage(50, 50), "lvl/empty");
    EXPECT_EQ(1, empty->image->GetWidth());
    EXPECT_EQ(1, empty->image->GetHeight());
    EXPECT_EQ(0, empty->offset_x);
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: !box_is_empty")) << log.text();
}

TEST_F(ObjsFromImages, ObjectWithShadowIsSavedUnderTheImagesFolder)
{
    const std::string tree = put("tree.png", layer(200, 100, 50, 10, 20, 60));
    const std::string shadow = put("tree_shadow.png", layer(200, 100, 40, 70, 60, 10));
    Maker maker("lvl", {shadow, tree});
    ASSERT_EQ(std::vector<std::string>{"lvl/tree"}, obj_names(maker));
    EXPECT_EQ(std::vector<std::string>{"lvl/tree"}, state_names(*maker.objs_data()[0]));
    EXPECT_EQ("lvl", maker.objs_data()[0]->group);
    ASSERT_EQ(1u, maker.shadows_data().size());
    EXPECT_EQ("../lvl/tree_shadow", maker.shadows_data()[0]->file_name);

    ASSERT_EQ(1u, maker.placements().size());
    const Placement& p = maker.placements()[0];
    // The 200 x 100 layer centred on the screen, the tree's pixels at (50, 10) in it.
    EXPECT_EQ(math::Vector2F((screen_w - 200) / 2 + 50, (screen_h - 100) / 2 + 10), p.position);
    EXPECT_EQ("../lvl/tree_shadow", p.shadow.id.str());
    EXPECT_EQ(math::Vector2F(40 - 50, 70 - 10), p.shadow.offset) << "shadow corner relative to the object";
    EXPECT_EQ(60.f, p.shadow.box_params.size.x);
    EXPECT_EQ(10.f, p.shadow.box_params.size.y);
    auto look = maker.presentation_data(StrDup("lvl/tree"));
    ASSERT_TRUE(look);
    EXPECT_EQ("lvl/tree", look->file_name);
    EXPECT_EQ(StrDup("lvl/tree"), look->title_key);

    ASSERT_EQ(2u, maker.images_data().size()) << "the state image, then the shadow";
    for (const auto& image : maker.images_data())
        EXPECT_TRUE(image->save());
    EXPECT_TRUE(fs::exists(m_dir / "images/lvl/tree.png"));
    EXPECT_TRUE(fs::exists(m_dir / "images/lvl/tree_shadow.png"));
    auto back = load_png_file((m_dir / "images/lvl/tree.png").string());
    ASSERT_TRUE(back);
    EXPECT_EQ(20, back->GetWidth());
    EXPECT_EQ(60, back->GetHeight());
    EXPECT_EQ(0, m_questions) << "nothing was there to replace";
}

TEST_F(ObjsFromImages, StatesMeetAtTheCornerOfTheirCommonBox)
{
    Maker maker("lvl", {put_at("door_state_1.png", 120, 90, 40, 30), put_at("door_state_0.png", 100, 100, 50, 50)});
    ASSERT_EQ(std::vector<std::string>{"lvl/door"}, obj_names(maker));
    EXPECT_EQ((std::vector<std::string>{"lvl/door_state_0", "lvl/door_state_1"}), state_names(*maker.objs_data()[0]));
    EXPECT_EQ(math::Vector2F(120, 100), maker.placements()[0].position);
    EXPECT_EQ(math::Vector2F(20, 0), maker.presentation_data(StrDup("lvl/door_state_0"))->junction_point);
    EXPECT_EQ(math::Vector2F(0, 10), maker.presentation_data(StrDup("lvl/door_state_1"))->junction_point);
}

TEST_F(ObjsFromImages, UnusualLayerSetsStillMakeObjects)
{
    using States = std::vector<std::vector<std::string>>; // per object, its presentations
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> objs;
        States states;
        std::vector<std::string> checks; // soft checks that must be logged
    };
    const Case cases[] = {
        {"the object id is lower case, the presentation keeps the file's case", {"Tree.png"}, {"lvl/tree"},
         {{"lvl/Tree"}}, {}},
        {"a state without its state 0", {"b_state_1.png"}, {"lvl/b"}, {{"lvl/b_state_1"}},
         {"!state_data.presentation_file_path.empty()", "!states_images_intersection.empty()"}},
        {"upper case sorts first and makes a second object", {"B_state_1.png", "b_state_0.png"}, {"lvl/b", "lvl/b"},
         {{"lvl/B_state_1"}, {"lvl/b_state_0"}}, {}},
        {"a shadow without its object is an object", {"door_shadow.png", "door_state_0.png"},
         {"lvl/door_shadow", "lvl/door"}, {{"lvl/door_shadow"}, {"lvl/door_state_0"}}, {"не найден объект"}},
        {"a shadow of a later state is ignored", {"d_state_0.png", "d_state_1.png", "d_state_1_shadow.png"}, {"lvl/d"},
         {{"lvl/d_state_0", "lvl/d_state_1"}}, {"Не поддержано выставление тени каждому состоянию отдельно"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> paths;
        for (const std::string& f : c.files)
            paths.push_back(put_at(f, 300, 200));
        korvo::test::LogCapture log;
        Maker maker("lvl", paths);
        EXPECT_EQ(c.objs, obj_names(maker)) << c.what;
        States states;
        for (const auto& o : maker.objs_data())
            states.push_back(state_names(*o));
        EXPECT_EQ(c.states, states) << c.what;
        for (const std::string& check : c.checks)
            EXPECT_NE(std::string::npos, log.text().find(check)) << c.what << ": no \"" << check << "\"\n" << log.text();
        EXPECT_TRUE(maker.shadows_data().empty()) << c.what;
        fs::remove_all(m_dir / "art");
    }
}

TEST_F(ObjsFromImages, AnExistingImageIsReplacedOnlyWhenTheAnswerIsYes)
{
    Maker maker("lvl", {put_at("cup.png", 10, 10)});
    ASSERT_EQ(1u, maker.images_data().size());
    const fs::path target = m_dir / "images/lvl/cup.png";
    fs::create_directories(target.parent_path());
    std::ofstream(target) << "old";
    m_answer = false;
    EXPECT_FALSE(maker.images_data()[0]->save());
    EXPECT_EQ(3u, fs::file_size(target)) << "the file is left as it was";
    m_answer = true;
    EXPECT_TRUE(maker.images_data()[0]->save());
    EXPECT_NE(3u, fs::file_size(target));
    EXPECT_EQ(2, m_questions);
}

TEST_F(ObjsFromImages, Animation3DObjectCopiesItsFiles)
{
    const std::string a3d = (m_dir / "art/x.a3d").string();
    fs::create_directories(m_dir / "art");
    std::ofstream(a3d) << "a3d";
    const std::string texture = put_at("x_tex.png", 5, 5);
    Maker maker("lvl", {});
    EXPECT_TRUE(maker.objs_data().empty()) << "an empty list makes nothing";
    maker.add_animation_3d("x", {a3d, texture});
    ASSERT_EQ(std::vector<std::string>{"lvl/Animations3D/x"}, obj_names(maker));
    auto look = maker.presentation_data(StrDup("lvl/Animations3D/x"));
    ASSERT_TRUE(look);
    EXPECT_EQ("lvl/Animations3D/x/x", look->file_name);
    EXPECT_EQ(korvo::game::logic::presentation_data::out_animation_3d, look->out_type);
    ASSERT_EQ(1u, maker.images_data().size());
    EXPECT_TRUE(maker.images_data()[0]->save());
    EXPECT_TRUE(fs::exists(m_dir / "images/lvl/Animations3D/x/x.a3d"));
    EXPECT_TRUE(fs::exists(m_dir / "images/lvl/Animations3D/x/x_tex.png"));
}

TEST_F(ObjsFromImages, ShadowForAPlaceAndUnreadableImages)
{
    const ShadowFromImage shadow = make_shadow("lvl", put("s.png", layer(64, 64, 8, 40, 48, 12)));
    ASSERT_TRUE(shadow.shadow_data);
    EXPECT_EQ("../lvl/s", shadow.shadow_data->file_name);
    EXPECT_EQ(math::Vector2F(8, 40), shadow.place_data.offset);
    EXPECT_EQ(48.f, shadow.place_data.box_params.size.x);

    const std::string broken = (m_dir / "broken.png").string();
    std::ofstream(broken) << "not a png";
    korvo::test::LogCapture log;
    EXPECT_FALSE(make_shadow("lvl", broken).image_data);
    Maker maker("lvl", {broken});
    EXPECT_TRUE(maker.presentations_data().empty()) << "the state has no image";
    EXPECT_EQ(1u, maker.objs_data().size()) << "the object is made all the same";
    EXPECT_NE(std::string::npos, log.text().find("Could not load image: " + broken)) << log.text();
}

} // namespace

namespace {

TEST_F(ObjsFromImages, PlaceIdsStayWithinTheMarkingsIntegers)
{
    const Maker maker("lvl", {put_at("cup.png", 10, 10), put_at("plate.png", 100, 10)});
    ASSERT_EQ(2u, maker.placements().size());
    struct Case {
        const char* source;
        const char* first_id; // of the added places; null when the source is refused
    };
    for (const Case& c : std::initializer_list<Case>{
             {R"(<marking><place id="4"/></marking>)", "5"},
             {R"(<marking next_place_id="2147483646"><place id="3"/></marking>)", "2147483646"},
             {R"(<marking next_place_id="2147483647"><place id="3"/></marking>)", nullptr},
             {R"(<marking><place id="2147483646"/></marking>)", nullptr},
             {R"(<marking><place id="9223372036854775807"/></marking>)", nullptr},
             {R"(<marking next_place_id="9223372036854775807"/>)", nullptr},
         }) {
        const fs::path in = m_dir / "marking.xml", out = m_dir / "placed.xml";
        std::ofstream(in) << c.source;
        fs::remove(out);
        std::string error;
        const bool placed = add_places(in.string(), out.string(), maker, nullptr, error);
        EXPECT_EQ(c.first_id != nullptr, placed) << c.source << ": " << error;
        if (!placed) {
            EXPECT_FALSE(error.empty()) << c.source;
            EXPECT_FALSE(fs::exists(out)) << c.source;
            continue;
        }
        std::ifstream written(out);
        const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        EXPECT_NE(std::string::npos, text.find(std::string("id=\"") + c.first_id + "\" obj_name")) << text;
    }
}

} // namespace

namespace {

// A level whose window shows only part of the scene gets places only for the pieces that
// start inside it; a size that is not one is refused.
TEST_F(ObjsFromImages, SceneryWithinASizeLeavesOutThePiecesBeyondIt)
{
    const Maker maker("lvl", {put_at("cup.png", 10, 10), put_at("plate.png", 100, 10)});
    ASSERT_EQ(2u, maker.placements().size());
    struct Case {
        const char* source;
        bool placed;
        bool cup, plate;
    };
    for (const Case& c : std::initializer_list<Case>{
             {R"(<marking/>)", true, true, true},
             {R"(<marking scenery_within="50;50"/>)", true, true, false},
             {R"(<marking scenery_within="100;50"/>)", true, true, false},
             {R"(<marking scenery_within="101;50"/>)", true, true, true},
             {R"(<marking scenery_within="50;10"/>)", true, false, false},
             {R"(<marking scenery_within="0;50"/>)", false, false, false},
             {R"(<marking scenery_within="50"/>)", false, false, false},
             {R"(<marking scenery_within="wide;tall"/>)", false, false, false},
         }) {
        const fs::path in = m_dir / "marking.xml", out = m_dir / "placed.xml";
        std::ofstream(in) << c.source;
        fs::remove(out);
        std::string error;
        EXPECT_EQ(c.placed, add_places(in.string(), out.string(), maker, nullptr, error)) << c.source << ": " << error;
        if (!c.placed) {
            EXPECT_FALSE(error.empty()) << c.source;
            continue;
        }
        std::ifstream written(out);
        const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
        EXPECT_EQ(c.cup, text.find("obj_name=\"lvl/cup\"") != std::string::npos) << c.source << "\n" << text;
        EXPECT_EQ(c.plate, text.find("obj_name=\"lvl/plate\"") != std::string::npos) << c.source << "\n" << text;
        EXPECT_EQ(std::string::npos, text.find("scenery_within")) << "the marking tool does not get it\n" << text;
    }
}

} // namespace
