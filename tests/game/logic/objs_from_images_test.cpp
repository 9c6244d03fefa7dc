// Object data from a designer's image layers: every layer centred on the configured
// screen and cut to its visible pixels, grouped into objects, states and shadows by its
// file name, and written under the objects images folder only when saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/log_capture.h"
#include "data_access/config.h"
#include "game/logic/objs_from_images/objs_from_images.h"
#include "imaging/images/image_loader.h"
#include "imaging/images/png_writer.h"
#include "support/temp_dir.h"
#include "support/tga_image.h"

namespace {

namespace fs = std::filesystem;
namespace math = korvo::math;
using namespace korvo::game::logic::objs_from_images;
using korvo::game::logic::ObjData;
using korvo::StrDup;

constexpr int screen_w = 1024, screen_h = 768;
constexpr std::uint32_t opaque_red = 0xFFC82828u;

// The application configuration as a test sets it, put back as it was afterwards (the
// registered values read the restored text again).
class ConfigGuard {
public:
    // Keeps the whole configuration as text, so a test may change other settings than the two
    // below and still have them put back.
    ConfigGuard() : m_saved(korvo::engine::app_config().to_text()) {}
    ~ConfigGuard()
    {
        korvo::engine::app_config().load_from_text(m_saved);
        korvo::engine::app_config().sync_values();
    }
    ConfigGuard(const ConfigGuard&) = delete;
    ConfigGuard& operator=(const ConfigGuard&) = delete;

    // Has to run before the Maker is built, whose constructor already places the objects by the
    // screen size.
    void set_screen(int width, int height)
    {
        korvo::engine::app_config().set_int("screen/@lx", width);
        korvo::engine::app_config().set_int("screen/@ly", height);
        korvo::engine::app_config().sync_values();
    }
    void set_images_folder(const std::string& folder)
    {
        korvo::engine::app_config().set_string("data/@objects_images_folder", folder);
        korvo::engine::app_config().sync_values();
    }

private:
    std::string m_saved;
};

// The question asked before a file is replaced, answered by the test and counted.
class OverwriteAnswer {
public:
    OverwriteAnswer()
    {
        // The question keeps a pointer to this object, which is why it cannot be copied and why
        // the destructor takes the question away again. The answer is read at each call, so a test
        // can change yes between two saves.
        set_overwrite_question([this](const std::string&, const std::string&) {
            ++questions;
            return yes;
        });
    }
    ~OverwriteAnswer() { set_overwrite_question(nullptr); }
    OverwriteAnswer(const OverwriteAnswer&) = delete;
    OverwriteAnswer& operator=(const OverwriteAnswer&) = delete;

    bool yes = true;
    int questions = 0;
};

// A layer of w x h, transparent but for the rectangle (x, y, rw, rh), whose pixels differ
// from one another so that a copy shifted by one shows.
fw::MemoryImage layer(int w, int h, int x, int y, int rw, int rh)
{
    // Relies on a new image being fully transparent. Red moves by 7 per column and green by 13 per
    // row, both wrapped at 256: pixel (10, 20) has red 70 and green 260 & 255 = 4, its right
    // neighbour red 77 and the one below it green 17.
    fw::MemoryImage image(w, h);
    for (int j = y; j < y + rh; ++j)
        for (int i = x; i < x + rw; ++i)
            image.SetPixel(i, j, fw::argb(255, (i * 7) & 255, (j * 13) & 255, 40));
    return image;
}

// The pixels of the source's rectangle (x, y, w, h) as they should come out of a cut.
std::vector<std::uint32_t> pixels_of(const fw::MemoryImage& image, int x, int y, int w, int h)
{
    // Row by row from the top, the order in which file_pixels gives a loaded file, so the two can
    // be compared directly.
    std::vector<std::uint32_t> out;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            out.push_back(image.GetPixel(i, j));
    return out;
}

std::vector<std::uint32_t> pixels_of(const fw::MemoryImage& image)
{
    return pixels_of(image, 0, 0, image.GetWidth(), image.GetHeight());
}

// The pixels of an image file read back through the image loader; empty when unreadable.
std::vector<std::uint32_t> file_pixels(const fs::path& file, int& width, int& height)
{
    // Set first, so that a file that cannot be read gives 0 x 0 with the empty list and no sizes
    // of an earlier call.
    width = height = 0;
    ImageLib::ImagePtr image = fw::load_image_file(file.string(), false);
    if (!image)
        return {};
    width = image->width;
    height = image->height;
    return std::vector<std::uint32_t>(image->bits.get(), image->bits.get() + image->pixel_count());
}

std::string read_bytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test gets its own temporary folder: layers go into art, and the saves are pointed at
// images, which does not exist until something writes it. The configuration and the overwrite
// question are set for the test and undone after it.
class ObjsFromImages : public testing::Test {
protected:
    ObjsFromImages()
    {
        m_config.set_screen(screen_w, screen_h);
        m_config.set_images_folder(images_folder().string());
    }

    fs::path images_folder() const { return m_dir / "images"; }

    std::string put(const std::string& name, const fw::MemoryImage& image)
    {
        const std::string path = (m_dir / "art" / name).string();
        std::string error;
        EXPECT_TRUE(fw::write_png_file(path, image, error)) << path << ": " << error;
        return path;
    }
    // A full-screen layer with its visible part at (x, y).
    std::string put_at(const std::string& name, int x, int y, int w = 40, int h = 30)
    {
        return put(name, layer(screen_w, screen_h, x, y, w, h));
    }
    std::string put_bytes(const std::string& name, const std::string& bytes)
    {
        m_dir.write_file("art/" + name, bytes);
        return (m_dir / ("art/" + name)).string();
    }

    // Every file under the images folder, by its path relative to it.
    std::set<std::string> written_files() const
    {
        std::set<std::string> out;
        // The images folder is missing until the first save, and the iterator would throw on a
        // missing folder. Paths come with forward slashes on every platform, so they compare with
        // the literals in the tests.
        if (fs::exists(images_folder()))
            for (const auto& entry : fs::recursive_directory_iterator(images_folder()))
                if (entry.is_regular_file())
                    out.insert(fs::relative(entry.path(), images_folder()).generic_string());
        return out;
    }

    // The order of these members matters. The constructor asks m_dir for the images folder, so it
    // comes first, and as members are destroyed in reverse, the question and the configuration are
    // put back before the folder goes.
    korvo::test::TempDir m_dir;
    ConfigGuard m_config;
    OverwriteAnswer m_answer;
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
    // The object's name and the stems come out in lower case. The last _state_ divides name from
    // number, so a_state_1_state_2 is state 2 of a_state_1. What follows it must be a number of 0
    // or more to count: y and -1 both give index 0, while the stem keeps them. state0 is the stem
    // that state 0 of the same object would have.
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
        {"c:\\art\\Cup_state_12.JPG", "cup", "cup_state_12", "cup_state_0", 12, ""},
        {"/a.b/plate", "plate", "plate", "plate", 0, ""},
    };
    for (const Case& c : cases) {
        const PresentationInfo info = parse_state_file_name(c.path);
        EXPECT_EQ(c.obj, info.obj_name) << c.path;
        EXPECT_EQ(c.stem, info.stem) << c.path;
        EXPECT_EQ(c.state0, info.state0_stem) << c.path;
        EXPECT_EQ(c.index, info.state_index) << c.path;
        // A shadow needs a name before its suffix: Tree_Shadow belongs to tree, while _shadow
        // alone belongs to nothing. The parsing above does not treat the suffix specially and
        // gives tree_shadow as an object of its own.
        EXPECT_EQ(c.shadow_of, shadow_object_name(c.path)) << c.path;
    }
}

TEST(ObjsFromImagesCut, VisiblePixelsGiveTheBoxAndEmptyImagesOnePixel)
{
    // The visible rectangle covers columns 10 to 39 and rows 20 to 24, so the cut is 30 x 5 at
    // (10, 20), while source_width and source_height keep the whole layer's 100 x 80.
    const fw::MemoryImage source = layer(100, 80, 10, 20, 30, 5);
    const auto cut = make_truncated(source, "lvl/x");
    EXPECT_EQ(10, cut->offset_x);
    EXPECT_EQ(20, cut->offset_y);
    EXPECT_EQ(30, cut->image->GetWidth());
    EXPECT_EQ(5, cut->image->GetHeight());
    EXPECT_EQ(100, cut->source_width);
    EXPECT_EQ(80, cut->source_height);
    EXPECT_EQ(pixels_of(source, 10, 20, 30, 5), pixels_of(*cut->image));

    // The faintest alpha still counts as visible.
    fw::MemoryImage faint(9, 9);
    // Alpha 1 with black colour: a check of the colour, or of alpha against a higher threshold,
    // would miss it and find the image empty.
    faint.SetPixel(7, 2, fw::argb(1, 0, 0, 0));
    const auto dot = make_truncated(faint, "lvl/dot");
    EXPECT_EQ(7, dot->offset_x);
    EXPECT_EQ(2, dot->offset_y);
    EXPECT_EQ(1, dot->image->GetWidth());

    korvo::test::LogCapture log;
    // Nothing visible gives a transparent 1 x 1 image at (0, 0) and a logged soft check, so later
    // steps still have an image with a size.
    const auto empty = make_truncated(fw::MemoryImage(50, 50), "lvl/empty");
    EXPECT_EQ(1, empty->image->GetWidth());
    EXPECT_EQ(1, empty->image->GetHeight());
    EXPECT_EQ(0, empty->offset_x);
    EXPECT_EQ(0u, fw::alpha_of(empty->image->GetPixel(0, 0)));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: !box_is_empty")) << log.text();
}

// A layer of any size is centred on the configured screen (halves truncated toward zero,
// so a layer larger than the screen stands partly before its corner) and cut down.
TEST_F(ObjsFromImages, LayersAreCentredOnTheScreenAndCutToTheirVisiblePixels)
{
    struct Case {
        const char* what;
        int screen_w, screen_h;
        int w, h;           // the layer
        int x, y, rw, rh;   // its visible pixels
        float px, py;       // where the object stands on the screen
    };
    // The place is (screen - layer) / 2 in whole numbers plus the corner of the visible pixels.
    // For the smaller layer: (1024 - 200) / 2 = 412 and (768 - 100) / 2 = 334, so (462, 344). For
    // the odd one: 823 / 2 = 411 and 667 / 2 = 333. For the larger one: -77 / 2 = -38 and -33 / 2
    // = -16, where rounding down would give -39 and -17.
    const Case cases[] = {
        {"a layer of the screen's size", screen_w, screen_h, screen_w, screen_h, 300, 200, 40, 30, 300, 200},
        {"a smaller layer", screen_w, screen_h, 200, 100, 50, 10, 20, 60, 412 + 50, 334 + 10},
        {"an odd size rounds its half down", screen_w, screen_h, 201, 101, 0, 0, 5, 5, 411, 333},
        {"a larger layer, odd sizes rounded toward zero", screen_w, screen_h, 1101, 801, 10, 5, 20, 20, 10 - 38,
         5 - 16},
        {"another screen size", 800, 600, 400, 300, 1, 2, 3, 4, 200 + 1, 150 + 2},
    };
    for (const Case& c : cases) {
        m_config.set_screen(c.screen_w, c.screen_h);
        const fw::MemoryImage source = layer(c.w, c.h, c.x, c.y, c.rw, c.rh);
        Maker maker("lvl", {put("cup.png", source)});
        ASSERT_EQ(1u, maker.placements().size()) << c.what;
        EXPECT_EQ(math::Vector2F(c.px, c.py), maker.placements()[0].position) << c.what;
        EXPECT_TRUE(maker.placements()[0].shadow.id.empty()) << c.what;
        ASSERT_EQ(1u, maker.images_data().size()) << c.what;
        const auto* cut = dynamic_cast<const ImageTruncatedData*>(maker.images_data()[0].get());
        ASSERT_NE(nullptr, cut) << c.what;
        EXPECT_EQ(c.x, cut->offset_x) << c.what;
        EXPECT_EQ(c.y, cut->offset_y) << c.what;
        EXPECT_EQ(c.w, cut->source_width) << c.what;
        EXPECT_EQ(c.h, cut->source_height) << c.what;
        EXPECT_EQ(pixels_of(source, c.x, c.y, c.rw, c.rh), pixels_of(*cut->image)) << c.what;
        auto look = maker.presentation_data(StrDup("lvl/cup"));
        ASSERT_TRUE(look) << c.what;
        EXPECT_EQ(math::Vector2F(0, 0), look->junction_point) << c.what << ": one state lies on its own corner";
    }
}

TEST_F(ObjsFromImages, StatesMeetAtTheCornerOfTheirCommonBox)
{
    // State 0 covers x 100 to 150, y 100 to 150, and state 1 covers x 120 to 160, y 90 to 120.
    // Their common box starts at (120, 100), which is the object's place. Each junction point is
    // that corner seen from the state's own corner: (120 - 100, 100 - 100) = (20, 0) and (120 -
    // 120, 100 - 90) = (0, 10). State 1 is given first, so the sorting is checked too.
    Maker maker("lvl", {put_at("door_state_1.png", 120, 90, 40, 30), put_at("door_state_0.png", 100, 100, 50, 50)});
    ASSERT_EQ(std::vector<std::string>{"lvl/door"}, obj_names(maker));
    EXPECT_EQ((std::vector<std::string>{"lvl/door_state_0", "lvl/door_state_1"}), state_names(*maker.objs_data()[0]));
    EXPECT_EQ(math::Vector2F(120, 100), maker.placements()[0].position);
    EXPECT_EQ(math::Vector2F(20, 0), maker.presentation_data(StrDup("lvl/door_state_0"))->junction_point);
    EXPECT_EQ(math::Vector2F(0, 10), maker.presentation_data(StrDup("lvl/door_state_1"))->junction_point);
}

// The shadow's offset is from the object's corner, each layer centred on its own.
TEST_F(ObjsFromImages, ShadowStandsWhereItsLayerPutsItBesideTheObject)
{
    const std::string tree = put("tree.png", layer(200, 100, 50, 10, 20, 60));
    const std::string shadow = put("tree_shadow.png", layer(300, 120, 40, 70, 60, 10));
    // The shadow comes first in the list and is still matched to the tree by name, so it makes no
    // object of its own.
    Maker maker("lvl", {shadow, tree});
    ASSERT_EQ(std::vector<std::string>{"lvl/tree"}, obj_names(maker));
    EXPECT_EQ("lvl", maker.objs_data()[0]->group);
    ASSERT_EQ(1u, maker.shadows_data().size());
    // A shadow's file name starts with ../ where a state image has plain lvl/tree; the placement
    // uses the same text as its shadow id.
    EXPECT_EQ("../lvl/tree_shadow", maker.shadows_data()[0]->file_name);
    ASSERT_EQ(1u, maker.placements().size());
    const Placement& p = maker.placements()[0];
    EXPECT_EQ(math::Vector2F((screen_w - 200) / 2 + 50, (screen_h - 100) / 2 + 10), p.position);
    EXPECT_EQ("../lvl/tree_shadow", p.shadow.id.str());
    // The tree stands at (412 + 50, 334 + 10) = (462, 344) and the shadow at (362 + 40, 324 + 70)
    // = (402, 394), so the offset is (-60, 50). The screen's size drops out of the difference
    // here.
    EXPECT_EQ(math::Vector2F((200 - 300) / 2 + 40 - 50, (100 - 120) / 2 + 70 - 10), p.shadow.offset);
    EXPECT_EQ(math::Vector2F(60, 10), math::Vector2F(p.shadow.box_params.size.x, p.shadow.box_params.size.y));
    EXPECT_EQ(math::Vector2F(0, 0), math::Vector2F(p.shadow.box_params.pivot.x, p.shadow.box_params.pivot.y));
    EXPECT_FALSE(p.box_params) << "the object's box is the catalogue's";
    auto look = maker.presentation_data(StrDup("lvl/tree"));
    ASSERT_TRUE(look);
    EXPECT_EQ("lvl/tree", look->file_name);
    EXPECT_EQ(StrDup("lvl/tree"), look->title_key);
    EXPECT_EQ(std::vector<std::string>{"lvl/tree"}, state_names(*maker.objs_data()[0]));
    ASSERT_EQ(2u, maker.images_data().size()) << "the state image, then the shadow";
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
    // Objects are gathered from the sorted file names. Upper case letters come before lower case
    // ones in byte order, and B_state_1 and b_state_0 do not join into one object although both
    // ids become lvl/b. The Russian texts are parts of logged messages: an object was not found,
    // and a shadow for every state separately is not supported.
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
        // Holds for all the cases, also the two with a shadow file: one becomes an object, the
        // other is dropped.
        EXPECT_TRUE(maker.shadows_data().empty()) << c.what;
        // b_state_1.png and B_state_1.png are one file where names ignore case, so a case must not
        // find the layers of the one before.
        fs::remove_all(m_dir / "art");
    }
}

// What the saves write, and where: one PNG per cut state and shadow under the images
// folder, named by the prefix and the layer's stem as written, holding the cut pixels.
TEST_F(ObjsFromImages, SavesWriteTheCutImagesUnderTheImagesFolder)
{
    const fw::MemoryImage tree = layer(200, 100, 50, 10, 20, 60);
    const fw::MemoryImage shadow = layer(200, 100, 40, 70, 60, 10);
    const fw::MemoryImage door0 = layer(screen_w, screen_h, 100, 100, 50, 50);
    const fw::MemoryImage door1 = layer(screen_w, screen_h, 120, 90, 40, 30);
    // The prefix has two levels, neither of which exists yet, so the save has to make the folders.
    // The two doors are states of one object, yet each is saved cut to its own box.
    Maker maker("levels/study", {put("Tree.png", tree), put("Tree_shadow.png", shadow),
                                 put("door_state_0.png", door0), put("door_state_1.png", door1)});
    EXPECT_TRUE(written_files().empty()) << "nothing is written before the saves";
    ASSERT_EQ(4u, maker.images_data().size());
    for (const auto& image : maker.images_data())
        EXPECT_TRUE(image->save());
    EXPECT_EQ((std::set<std::string>{"levels/study/Tree.png", "levels/study/Tree_shadow.png",
                                     "levels/study/door_state_0.png", "levels/study/door_state_1.png"}),
              written_files());
    struct Expected {
        const char* file;
        const fw::MemoryImage* source;
        int x, y, w, h;
    };
    for (const Expected& e : std::initializer_list<Expected>{{"Tree.png", &tree, 50, 10, 20, 60},
                                                            {"Tree_shadow.png", &shadow, 40, 70, 60, 10},
                                                            {"door_state_0.png", &door0, 100, 100, 50, 50},
                                                            {"door_state_1.png", &door1, 120, 90, 40, 30}}) {
        int w = 0, h = 0;
        const auto back = file_pixels(images_folder() / "levels/study" / e.file, w, h);
        EXPECT_EQ(e.w, w) << e.file;
        EXPECT_EQ(e.h, h) << e.file;
        EXPECT_EQ(pixels_of(*e.source, e.x, e.y, e.w, e.h), back) << e.file;
    }
    EXPECT_EQ(0, m_answer.questions) << "nothing was there to replace";
    for (const auto& entry : fs::recursive_directory_iterator(images_folder()))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp")) << "left behind: " << entry.path();
}

TEST_F(ObjsFromImages, AnExistingImageIsReplacedOnlyWhenTheAnswerIsYes)
{
    const fw::MemoryImage cup = layer(screen_w, screen_h, 10, 10, 40, 30);
    Maker maker("lvl", {put("cup.png", cup)});
    ASSERT_EQ(1u, maker.images_data().size());
    const fs::path target = images_folder() / "lvl/cup.png";
    fs::create_directories(target.parent_path());
    // The temporary stream is closed at the end of the statement, so the old text is in the file
    // before the save looks at it.
    std::ofstream(target) << "old";
    m_answer.yes = false;
    korvo::test::LogCapture log;
    EXPECT_FALSE(maker.images_data()[0]->save());
    EXPECT_EQ("old", read_bytes(target)) << "the file is left as it was";
    EXPECT_NE(std::string::npos, log.text().find(target.string())) << "a refusal is logged\n" << log.text();
    m_answer.yes = true;
    EXPECT_TRUE(maker.images_data()[0]->save());
    int w = 0, h = 0;
    EXPECT_EQ(pixels_of(cup, 10, 10, 40, 30), file_pixels(target, w, h));
    EXPECT_EQ(2, m_answer.questions);
}

// A write that cannot be made is reported as false and logged, and the file it was to
// replace stays whole.
TEST_F(ObjsFromImages, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    // A name at the length limit leaves no room for the temporary file beside it.
    // (The layer itself is written under a short name and renamed, for the same reason.)
    const std::string long_stem(251, 'n');
    // 251 letters and .png make 255, the usual limit for one file name, so the target itself can
    // exist but a longer temporary name cannot.
    const fs::path long_layer = m_dir / "art" / (long_stem + ".png");
    fs::rename(put_at("short.png", 10, 10), long_layer);
    Maker maker("lvl", {long_layer.string()});
    ASSERT_EQ(1u, maker.images_data().size());
    const fs::path target = images_folder() / "lvl" / (long_stem + ".png");
    fs::create_directories(target.parent_path());
    std::ofstream(target) << "old image";
    {
        korvo::test::LogCapture log;
        EXPECT_FALSE(maker.images_data()[0]->save());
        EXPECT_EQ("old image", read_bytes(target));
        EXPECT_NE(std::string::npos, log.text().find("EXPECT: saved")) << log.text();
    }

    // A folder that cannot be written (not for a user who may write anywhere).
    Maker cup("locked", {put_at("cup.png", 10, 10)});
    const fs::path locked = images_folder() / "locked";
    fs::create_directories(locked);
    std::ofstream(locked / "cup.png") << "old cup";
    // Reading and entering are allowed, writing is not, so the old cup.png can be found but no new
    // file made beside it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Tries the folder instead of asking who runs the test: a user such as root can write in spite
    // of the permissions, and then the checks are skipped.
    const bool can_write_anyway = std::ofstream(locked / "probe").good();
    if (!can_write_anyway) {
        EXPECT_FALSE(cup.images_data()[0]->save());
        EXPECT_EQ("old cup", read_bytes(locked / "cup.png"));
    }
    fs::remove(locked / "probe");
    // Write permission has to come back, or the temporary folder could not be emptied at the end.
    fs::permissions(locked, fs::perms::owner_all);

    // A folder of the target's path that is a file.
    m_dir.write_file("images/plain", "a file");
    Maker plate("plain", {put_at("plate.png", 10, 10)});
    EXPECT_FALSE(plate.images_data()[0]->save());
    EXPECT_EQ("a file", m_dir.read_file("images/plain"));
}

// Outside files the designer chose: a missing, empty, corrupt or cut-off image is logged
// and left out, and the object is still made.
TEST_F(ObjsFromImages, UnreadableImagesAreLoggedAndLeftOut)
{
    std::string png;
    {
        std::string error;
        // Stands outside art, which is removed after every case, and is asserted because the
        // cut-off case is made from its bytes.
        ASSERT_TRUE(fw::write_png_file((m_dir / "whole.png").string(), layer(20, 20, 2, 2, 8, 8), error));
        png = read_bytes(m_dir / "whole.png");
    }
    struct Case {
        const char* what;
        std::string bytes; // none: the file is missing
        bool missing = false;
    };
    const Case cases[] = {
        {"a missing file", "", true},
        {"an empty file", ""},
        {"bytes that are no image", "not a png"},
        {"a PNG cut off half-way", png.substr(0, png.size() / 2)},
    };
    for (const Case& c : cases) {
        const std::string path = c.missing ? (m_dir / "art/absent.png").string() : put_bytes("bad.png", c.bytes);
        korvo::test::LogCapture log;
        Maker maker("lvl", {path});
        EXPECT_EQ(1u, maker.objs_data().size()) << c.what << ": the object is made all the same";
        EXPECT_TRUE(maker.presentations_data().empty()) << c.what;
        EXPECT_TRUE(maker.images_data().empty()) << c.what << ": nothing to save";
        EXPECT_NE(std::string::npos, log.text().find("Could not load image: " + path)) << c.what << "\n" << log.text();
        // make_shadow meets the same unreadable file outside a Maker and has to give empty
        // pointers and an empty id, not a half-filled result.
        const ShadowFromImage shadow = make_shadow("lvl", path);
        EXPECT_FALSE(shadow.image_data) << c.what;
        EXPECT_FALSE(shadow.shadow_data) << c.what;
        EXPECT_TRUE(shadow.place_data.id.empty()) << c.what;
        fs::remove_all(m_dir / "art");
    }

    // The shadow of an object whose image cannot be read is left out with it.
    korvo::test::LogCapture log;
    // The shadow file is readable, but its offset is measured from the object's corner, which an
    // unread image cannot give. The object still gets its placement, with an empty shadow id.
    Maker maker("lvl", {put_bytes("pot.png", "broken"), put_at("pot_shadow.png", 5, 5)});
    EXPECT_TRUE(maker.shadows_data().empty());
    EXPECT_TRUE(maker.images_data().empty());
    EXPECT_TRUE(maker.placements()[0].shadow.id.empty());
    EXPECT_NE(std::string::npos, log.text().find("presentation_image_data && shadow_image_data")) << log.text();
}

// A layer in another format the image loader reads is taken as a PNG layer is, and saved
// as a PNG; two files of one stem are one state, the later in byte order winning.
TEST_F(ObjsFromImages, LayersOfOtherFormatsAreReadAndSavedAsPng)
{
    korvo::test::LogCapture log;
    // rug.png sorts before rug.tga, so the tga comes later and replaces the png as state 0. The
    // place tells which one won: the tga gives ((1024 - 30) / 2, (768 - 20) / 2) = (497, 374), the
    // png would give (1, 1). The tga is filled to its edges, so nothing is cut.
    Maker maker("lvl", {put_bytes("rug.tga", korvo::test::solid_tga(30, 20, opaque_red)), put_at("rug.png", 1, 1)});
    EXPECT_EQ(std::vector<std::string>{"lvl/rug"}, obj_names(maker));
    EXPECT_NE(std::string::npos, log.text().find("state_index == 0 && presentation_info_.state_index != state_index"))
        << log.text();
    ASSERT_EQ(1u, maker.images_data().size());
    EXPECT_EQ(math::Vector2F((screen_w - 30) / 2, (screen_h - 20) / 2), maker.placements()[0].position);
    ASSERT_TRUE(maker.images_data()[0]->save());
    int w = 0, h = 0;
    EXPECT_EQ(std::vector<std::uint32_t>(30 * 20, opaque_red), file_pixels(images_folder() / "lvl/rug.png", w, h));
}

TEST_F(ObjsFromImages, Animation3DObjectCopiesEveryChosenFile)
{
    const std::string a3d = put_bytes("x.a3d", "a3d bytes");
    const std::string texture = put_at("x_tex.png", 5, 5);
    Maker maker("lvl", {});
    EXPECT_TRUE(maker.objs_data().empty()) << "an empty list makes nothing";
    EXPECT_TRUE(maker.placements().empty());
    // Every chosen file goes to the folder lvl/Animations3D/x. The presentation's file_name is
    // that folder plus the stem of the a3d file, hence the x twice.
    maker.add_animation_3d("x", {a3d, texture});
    ASSERT_EQ(std::vector<std::string>{"lvl/Animations3D/x"}, obj_names(maker));
    EXPECT_EQ(std::vector<std::string>{"lvl/Animations3D/x"}, state_names(*maker.objs_data()[0]));
    auto look = maker.presentation_data(StrDup("lvl/Animations3D/x"));
    ASSERT_TRUE(look);
    EXPECT_EQ("lvl/Animations3D/x/x", look->file_name);
    EXPECT_EQ(korvo::game::logic::presentation_data::out_animation_3d, look->out_type);
    ASSERT_EQ(1u, maker.placements().size());
    EXPECT_EQ(math::Vector2F(0, 0), maker.placements()[0].position);
    EXPECT_TRUE(maker.placements()[0].shadow.id.empty());
    // One entry copies both files, byte for byte and uncut, in contrast to the layers, which have
    // an entry each.
    ASSERT_EQ(1u, maker.images_data().size());
    EXPECT_TRUE(maker.images_data()[0]->save());
    EXPECT_EQ((std::set<std::string>{"lvl/Animations3D/x/x.a3d", "lvl/Animations3D/x/x_tex.png"}), written_files());
    EXPECT_EQ("a3d bytes", read_bytes(images_folder() / "lvl/Animations3D/x/x.a3d"));
    EXPECT_EQ(read_bytes(texture), read_bytes(images_folder() / "lvl/Animations3D/x/x_tex.png"));

    // Saved again with No to the question: every file is kept and tried, the save fails.
    m_answer.yes = false;
    std::ofstream(images_folder() / "lvl/Animations3D/x/x.a3d") << "edited";
    EXPECT_FALSE(maker.images_data()[0]->save());
    // One question for each file: after the first No the second file is still tried. The first
    // save asked nothing, as nothing was there to replace, so the count starts from 0 here.
    EXPECT_EQ(2, m_answer.questions);
    EXPECT_EQ("edited", read_bytes(images_folder() / "lvl/Animations3D/x/x.a3d"));
}

TEST_F(ObjsFromImages, Animation3DFilesThatCannotBeCopiedFailTheSave)
{
    const std::string a3d = put_bytes("y.a3d", "first");
    const std::string second = put_bytes("z.A3D", "second");
    korvo::test::LogCapture log;
    Maker maker("lvl", {});
    // The missing file stands between the two a3d files to show that the copying goes on after it.
    // Two files count as a3d, the upper case extension included, so a message about several of
    // them is logged, and the last gives file_name its stem z.
    maker.add_animation_3d("y", {a3d, (m_dir / "art/missing.png").string(), second});
    EXPECT_NE(std::string::npos, log.text().find("несколько с расширением a3d")) << log.text();
    ASSERT_TRUE(maker.presentation_data(StrDup("lvl/Animations3D/y")));
    EXPECT_EQ("lvl/Animations3D/y/z", maker.presentation_data(StrDup("lvl/Animations3D/y"))->file_name)
        << "the last a3d file wins";
    EXPECT_FALSE(maker.images_data()[0]->save());
    EXPECT_NE(std::string::npos, log.text().find("Не удалось скопировать файл")) << log.text();
    EXPECT_EQ((std::set<std::string>{"lvl/Animations3D/y/y.a3d", "lvl/Animations3D/y/z.A3D"}), written_files())
        << "the files after the missing one are still copied";
}

TEST_F(ObjsFromImages, ShadowForAPlaceIsCutAndSaved)
{
    const fw::MemoryImage source = layer(64, 64, 8, 40, 48, 12);
    // make_shadow does not centre the layer on the screen: the offset stays (8, 40) in the layer's
    // own coordinates, where centring a 64 x 64 layer would give (488, 392).
    const ShadowFromImage shadow = make_shadow("lvl", put("Rug_Shadow.png", source));
    ASSERT_TRUE(shadow.shadow_data);
    ASSERT_TRUE(shadow.image_data);
    // The stem's upper case letters are kept, also in the id, so that both match the file
    // Rug_Shadow.png written by the save.
    EXPECT_EQ("../lvl/Rug_Shadow", shadow.shadow_data->file_name);
    EXPECT_EQ("../lvl/Rug_Shadow", shadow.place_data.id.str());
    EXPECT_EQ(math::Vector2F(8, 40), shadow.place_data.offset);
    EXPECT_EQ(math::Vector2F(48, 12),
              math::Vector2F(shadow.place_data.box_params.size.x, shadow.place_data.box_params.size.y));
    EXPECT_EQ(math::Vector2F(0, 0),
              math::Vector2F(shadow.place_data.box_params.pivot.x, shadow.place_data.box_params.pivot.y));
    EXPECT_TRUE(written_files().empty());
    ASSERT_TRUE(shadow.image_data->save());
    int w = 0, h = 0;
    EXPECT_EQ(pixels_of(source, 8, 40, 48, 12), file_pixels(images_folder() / "lvl/Rug_Shadow.png", w, h));
}

} // namespace
