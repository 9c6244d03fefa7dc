// What skins hand out besides values: images, fonts and scene animations by id, by file
// and by node with the skin's caches, resource groups, and frame animations of images
// from "_anim.dat" files or their grids.
#include "framework/font.h"
#include "imaging/images/image.h"
#include "imaging/images/image_link.h"
#include "imaging/images/memory_image.h"
#include "framework/resource_image.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d_resource.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"
#include "engine/resource_manager.h"
#include "resources/group_resource_manager.h"

#include "support/current_folder.h"
#include "support/temp_dir.h"
#include "support/tga_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace engine = korvo::engine;
namespace fs = std::filesystem;
using engine::AnimationFrame;
using engine::FrameSize;

using korvo::test::solid_tga;

// A "_anim.dat" file: the count (with the -2 marker when asked), the records and the
// full frame size; cut bytes off the end when asked.
std::string anim_dat(const std::vector<AnimationFrame>& frames, FrameSize size, bool marker = false)
{
    // The file opens with one zero byte, so without the marker the count sits at bytes 1 to 4. The
    // tests that damage the count with replace(1, 4, ...) rely on that offset.
    std::string out(1, '\0');
    const auto i32 = [&](std::int32_t v) {
        // Low byte first. The cast to unsigned lets a negative number be cut into bytes like any
        // other: -2 goes out as fe ff ff ff.
        for (int i = 0; i < 4; ++i)
            out.push_back(char((std::uint32_t(v) >> (8 * i)) & 255));
    };
    if (marker)
        i32(-2);
    i32(std::int32_t(frames.size()));
    for (const AnimationFrame& f : frames) {
        // A record takes 25 bytes: this zero byte and six integers of four bytes each. The
        // rectangle goes out first and the offset x, y last, while AnimationFrame lists x and y
        // first.
        out.push_back('\0');
        i32(f.left), i32(f.top), i32(f.right), i32(f.bottom), i32(f.x), i32(f.y);
    }
    i32(size.width), i32(size.height);
    return out;
}

// Restores the skins' process-wide settings a test changes.
struct SkinSettingsGuard {
    // The members below take the current values when the guard is built, so it has to exist before
    // the first change. Both are put back even when a fatal assertion leaves the test early.
    ~SkinSettingsGuard()
    {
        engine::set_load_on_demand(on_demand);
        engine::set_data_path(data);
    }
    bool on_demand = engine::load_on_demand();
    std::string data = engine::data_path();
};

// A data folder that is the current folder, a cache of its own as the application's,
// a resource list and a common skin over a small skin file.
class SkinResources : public ::testing::Test {
protected:
    // This leans on the order of the members: dir must exist before here can enter it, and cache
    // before its address goes to cache_guard. The relative paths used from here on are found
    // because the temporary folder is the current one.
    SkinResources() : here(dir.path()), cache_guard(&cache)
    {
        fw::register_resource_loaders(cache);
        cache.register_loader(engine::a3d_type(), std::make_shared<engine::ResourceA3dLoader>());
        fs::create_directories(dir / "data/gui");
        fs::create_directories(dir / "data/fonts");
        dir.write_file("data/gui/logo.tga", solid_tga(4, 2, 0xFF336699u));
        dir.write_file("data/fonts/sheet.tga", solid_tga(16, 16, 0xFFFFFFFFu));
        dir.write_file("data/fonts/main.txt", "SetDefaultPointSize 12\nCreateLayer Main\n"
                                              "LayerSetImage Main \"sheet.tga\"\nLayerSetCharWidths Main [\"A\"] [8]\n");
        // Each node is a case of its own: logo has a path without data folder or extension, title
        // an id the list knows, lost an id it lacks, plain has neither, and scene names a file
        // that is never written.
        dir.write_file("skin.xml", "<menu><logo path=\"gui/logo\"/><title id=\"FONT_MAIN\"/><lost id=\"FONT_LOST\"/>"
                                   "<plain/><scene path=\"anim/none.a3d\"/></menu>");
        // Both entries of Menu point at files written above, while IMAGE_LOST has no file, so
        // loading Broken has to fail. EXPECT is used because the ASSERT macros return from the
        // function, which a constructor does not allow.
        EXPECT_TRUE(manifest.parse_resources_text(R"(<ResourceManifest>
  <Resources id="Menu"><Image id="IMAGE_LOGO" path="data/gui/logo"/><Font id="FONT_MAIN" path="data/fonts/main.txt"/></Resources>
  <Resources id="Broken"><Image id="IMAGE_LOST" path="data/gui/lost"/></Resources>
</ResourceManifest>)", "resources.xml"));
        selecter->register_property_manager(engine::common_property_manager_id, "");
        selecter->register_property_manager(engine::lang_property_manager_id, "");
        engine::set_data_path("data/");
        // Off, so that a lookup by id finds an entry only after its group was loaded. Tests of the
        // other mode switch it on themselves.
        engine::set_load_on_demand(false);
        skin = std::make_unique<engine::Skin>("skin.xml", true, &manifest);
        // This cache is shared by the whole process, and the tests use the same relative names in
        // different temporary folders. Without clearing, an image of an earlier test could answer
        // for a file of this one.
        fw::ImageLinkCache::instance().clear();
    }
    ~SkinResources() override { fw::ImageLinkCache::instance().clear(); }

    // Declared first, so it reads the settings before the constructor body changes them and
    // restores them after the other members are gone.
    SkinSettingsGuard settings;
    korvo::test::TempDir dir;
    korvo::test::CurrentFolder here;
    korvo::resources::GroupResourceManager cache;
    korvo::resources::ApplicationCacheGuard cache_guard;
    engine::ResourceManager manifest;
    std::shared_ptr<engine::PropertyManagerSelecter> selecter = std::make_shared<engine::PropertyManagerSelecter>();
    engine::PropertyManagerSelecterGuard guard{selecter};
    // Declared last and so destroyed first, while the resource list whose address it was given and
    // the property managers still exist.
    std::unique_ptr<engine::Skin> skin;
};

TEST_F(SkinResources, ByIdFromTheResourceList)
{
    EXPECT_FALSE(skin->image_no_throw("IMAGE_LOGO")) << "not loaded yet, and not loaded on demand";
    skin->load_resources("Menu");
    ASSERT_TRUE(skin->image("IMAGE_LOGO"));
    // The width of the 4 by 2 picture written by the fixture, which shows that the entry's path
    // led to that file.
    EXPECT_EQ(skin->image("IMAGE_LOGO")->GetWidth(), 4);
    EXPECT_TRUE(skin->font("FONT_MAIN"));
    // The plain getter raises and names the id; the no_throw form below answers the same miss with
    // an empty handle.
    try {
        skin->image("IMAGE_NONE");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Image resource not found: IMAGE_NONE"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(skin->image_no_throw("IMAGE_NONE"));
    EXPECT_FALSE(skin->font_no_throw("FONT_NONE"));
    // The group's one image has no file. A failed entry is an error of the whole load here, not an
    // empty handle to be found later.
    EXPECT_THROW(skin->load_resources("Broken"), std::exception);

    // Nodes: an "id" the list lacks raises, a node without one gives nothing.
    EXPECT_EQ(skin->font_by_node("menu/title"), skin->font("FONT_MAIN"));
    EXPECT_FALSE(skin->font_by_node("menu/plain"));
    try {
        skin->font_by_node("menu/lost");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Font resource not found: FONT_LOST"), std::string::npos) << e.what();
    }

    // On demand: groups are not loaded at all, entries load when asked.
    engine::set_load_on_demand(true);
    // The same group raised a few lines above. With loading on demand its missing file is not even
    // looked for, and neither is an unknown group name.
    EXPECT_NO_THROW(skin->load_resources("Broken"));
    EXPECT_NO_THROW(skin->load_resources("No such group"));
    // A second list is needed because the fixture's one already holds a loaded IMAGE_LOGO, which
    // would be found without any loading on demand. It is declared before the skin that gets its
    // address, so it outlives it.
    engine::ResourceManager fresh;
    ASSERT_TRUE(fresh.parse_resources_text(
        R"(<ResourceManifest><Resources id="G"><Image id="IMAGE_LOGO" path="data/gui/logo"/></Resources></ResourceManifest>)",
        "r.xml"));
    engine::Skin on_demand("skin.xml", true, &fresh);
    EXPECT_TRUE(on_demand.image("IMAGE_LOGO"));
}

// A group given back lets go of its entries' objects and loads again when asked; with
// on-demand loading there is nothing to give back.
TEST_F(SkinResources, AGroupGivenBackLoadsAgainWhenAsked)
{
    skin->load_resources("Menu");
    ASSERT_TRUE(skin->image_no_throw("IMAGE_LOGO"));
    skin->release_resources("Menu");
    // Loading on demand is off, so the lookup cannot quietly load the image again and hide whether
    // the release worked.
    EXPECT_FALSE(skin->image_no_throw("IMAGE_LOGO"));
    EXPECT_FALSE(skin->font_no_throw("FONT_MAIN"));
    // The skin works on the fixture's own list, so the release shows there too.
    EXPECT_FALSE(manifest.is_group_loaded("Menu"));
    skin->load_resources("Menu");
    EXPECT_TRUE(skin->image_no_throw("IMAGE_LOGO"));
    // A name the list does not know is passed over without an error.
    EXPECT_NO_THROW(skin->release_resources("No such group"));
}

TEST_F(SkinResources, ByFileWithTheSkinsCaches)
{
    // A file that cannot be loaded is remembered as empty; without caching it is tried again.
    EXPECT_FALSE(skin->get_image("data/gui/later"));
    // The file exists from now on, so an empty answer below can only come from what the skin
    // remembered.
    dir.write_file("data/gui/later.tga", solid_tga(2, 2, 0xFF000000u));
    EXPECT_FALSE(skin->get_image("data/gui/later")) << "the cached empty handle";
    // The second argument keeps a new result from being stored; it does not skip the lookup. The
    // miss remembered above is therefore still the answer.
    EXPECT_FALSE(skin->get_image("data/gui/later", true)) << "a cached entry is given even without caching";
    EXPECT_FALSE(skin->get_image("data/gui/later2", true));
    dir.write_file("data/gui/later2.tga", solid_tga(2, 2, 0xFF000000u));
    // Two caches can remember a miss, the skin's own and the resource cache beneath it. This
    // clears the lower one, so the next line tests the skin's cache alone.
    cache.check_and_reload(); // the resource cache drops what it could not load
    EXPECT_TRUE(skin->get_image("data/gui/later2", true)) << "without caching the miss was not stored";
    // Forgets the stored miss, so the file written earlier is found at last.
    skin->clear_image_cache();
    EXPECT_TRUE(skin->get_image("data/gui/later"));

    // The image cache keeps the path as given; the font cache folds case and separators.
    fw::ImagePtr logo = skin->get_image("data/gui/logo");
    ASSERT_TRUE(logo);
    // The node holds "gui/logo" and the data folder is "data/", which gives the very path used
    // above and so the same cached handle.
    EXPECT_EQ(logo, skin->image_by_node("menu/logo")) << "data folder + the node's path";
    EXPECT_FALSE(skin->image_by_node("menu/plain"));
    fw::FontPtr font = skin->font_by_path("data/fonts/main.txt");
    ASSERT_TRUE(font);
    // Differs from the first path in case and separators, yet has to give the same font object and
    // not merely an equal one.
    EXPECT_EQ(font, skin->font_by_path("DATA\\Fonts\\MAIN.txt"));
    EXPECT_FALSE(skin->font_by_path(""));
    EXPECT_FALSE(skin->font_by_path("data/fonts/none.txt"));

    // Scene animations: a missing file gives an empty handle and a render without animation.
    EXPECT_FALSE(skin->get_a3d_animation("data/anim/none.a3d"));
    auto render = skin->animation_render("menu/scene");
    // The render itself exists even without its scene, so has_animation() tells the two apart and
    // not a null check.
    ASSERT_TRUE(render);
    EXPECT_FALSE(render->has_animation());
    ASSERT_TRUE(skin->animation_render("menu/plain"));
    EXPECT_FALSE(skin->animation_render("menu/plain")->has_animation());
}

TEST(FrameAnimations, RegularFramesRunDownEachColumn)
{
    // Three columns and two rows over 300 by 100 give cells of 100 by 50. Frame i lies in column i
    // / 2 and row i % 2: frame 1 is below frame 0, and frame 2 starts the second column at x =
    // 100.
    engine::AnimationRegularData data(FrameSize{300, 100}, 3, 2);
    ASSERT_EQ(data.frame_count(), 6);
    EXPECT_EQ(data.frame_size(), (FrameSize{100, 50}));
    EXPECT_EQ(data.frame(1), (AnimationFrame{0, 0, 0, 50, 100, 100}));
    EXPECT_EQ(data.frame(2), (AnimationFrame{0, 0, 100, 0, 200, 50}));
    EXPECT_EQ(data.frame(6), AnimationFrame{}) << "past the end: zeros";
    // Building again replaces the earlier grid. Zero columns and rows must not lead to a division
    // by zero: the one frame covers the whole image.
    data.build(FrameSize{300, 100}, 0, 0);
    EXPECT_EQ(data.frame_count(), 1) << "a grid without cells counts as one";
    EXPECT_EQ(data.frame_size(), (FrameSize{300, 100}));
}

TEST(FrameAnimations, AnimDatFiles)
{
    const std::vector<AnimationFrame> four = {
        {1, 2, 0, 0, 10, 10}, {3, 4, 10, 0, 20, 12}, {0, 0, 20, 0, 30, 10}, {5, 6, 30, 0, 35, 8}};
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        int frames;
        FrameSize size;
    };
    // 113 bytes: the leading zero, four for the count, 4 * 25 for the records and eight for the
    // size. Cutting 4 loses the height, and the size then reads as zero in both parts. Cutting 20
    // also takes the last record's bottom, x and y.
    const std::string whole = anim_dat(four, {40, 30});
    // A file cut near its end still loads, but a count that is negative or far beyond the data
    // does not. In the last case the count says 6 while the 50 bytes after it hold two records.
    // Strings with zero bytes are given their length, as they would otherwise end at the first
    // zero.
    const Case cases[] = {
        {"plain", whole, true, 4, {40, 30}},
        {"marker", anim_dat(four, {40, 30}, true), true, 4, {40, 30}},
        {"none", anim_dat({}, {40, 30}), true, 0, {40, 30}},
        {"size cut off", whole.substr(0, whole.size() - 4), true, 4, {0, 0}},
        {"last record cut off", whole.substr(0, whole.size() - 20), true, 4, {0, 0}},
        {"empty", "", true, 0, {0, 0}},
        {"negative", anim_dat({}, {1, 1}).replace(1, 4, std::string("\xfd\xff\xff\xff", 4)), false, 0, {}},
        {"huge", anim_dat({}, {1, 1}).replace(1, 4, std::string("\xff\xff\xff\x7f", 4)), false, 0, {}},
        {"two more than held", whole.substr(0, 1) + std::string("\x06\0\0\0", 4) + whole.substr(5, 50), false, 0, {}},
    };
    for (const Case& c : cases) {
        engine::AnimationOptimizedData data;
        EXPECT_EQ(data.parse(c.bytes, c.name), c.loads) << c.name;
        // After a refused file the remaining columns of the table mean nothing.
        if (!c.loads)
            continue;
        EXPECT_EQ(data.frame_count(), c.frames) << c.name;
        EXPECT_EQ(data.frame_size(), c.size) << c.name;
    }
    engine::AnimationOptimizedData data;
    ASSERT_TRUE(data.parse(whole, "whole"));
    EXPECT_EQ(data.frame(3), four[3]) << "the offset comes last in the file, first in the record";
    engine::AnimationOptimizedData cut;
    ASSERT_TRUE(cut.parse(whole.substr(0, whole.size() - 20), "cut"));
    // Of the last record, left 30, top 0 and right 35 survive the cut. Bottom, x and y are gone,
    // so 8, 5 and 6 turn to zero.
    EXPECT_EQ(cut.frame(3), (AnimationFrame{0, 0, 30, 0, 35, 0})) << "what the file lacks stays zero";
    // The extension is replaced, not kept in the name; a path without one just gets the ending
    // added.
    EXPECT_EQ(engine::frame_animation_file("data/gui/walk.png"), "data/gui/walk_anim.dat");
    EXPECT_EQ(engine::frame_animation_file("walk"), "walk_anim.dat");
}

TEST(FrameAnimations, WrittenDataReadsBackFrameForFrame)
{
    // Two columns and five rows over 120 by 400 give ten frames of 60 by 80. The size written to
    // the file is that of one frame, not of the image.
    const engine::AnimationRegularData grid(FrameSize{120, 400}, 2, 5);
    const std::string bytes = engine::frame_animation_bytes(grid);
    // Compared with the bytes built by hand, which also fixes that the writer leaves out the -2
    // marker.
    EXPECT_EQ(bytes, anim_dat(grid.frames(), grid.frame_size()));
    engine::AnimationOptimizedData read;
    ASSERT_TRUE(read.parse(bytes, "grid"));
    EXPECT_EQ(read.frames(), grid.frames());
    EXPECT_EQ(read.frame_size(), (FrameSize{60, 80}));
    // Trimmed frames keep their offsets.
    engine::AnimationOptimizedData trimmed;
    // The offset of -3 makes sure that signed values survive the way through the bytes.
    const std::vector<AnimationFrame> two = {{1, 2, 0, 0, 10, 10}, {-3, 4, 10, 0, 20, 12}};
    ASSERT_TRUE(trimmed.parse(anim_dat(two, {40, 30}), "two"));
    EXPECT_EQ(engine::frame_animation_bytes(trimmed), anim_dat(two, {40, 30}));
}

TEST_F(SkinResources, FrameAnimationsOfSkinImages)
{
    dir.write_file("data/gui/walk.tga", solid_tga(30, 20, 0xFF000000u));
    dir.write_file("data/gui/walk_anim.dat", anim_dat({{0, 0, 0, 0, 10, 10}, {1, 1, 10, 0, 20, 10}}, {12, 12}));
    dir.write_file("data/gui/grid.tga", solid_tga(30, 20, 0xFF000000u));
    dir.write_file("data/gui/bad.tga", solid_tga(30, 20, 0xFF000000u));
    // A count of 2147483647 with no records behind it, which the parser refuses.
    dir.write_file("data/gui/bad_anim.dat", anim_dat({}, {1, 1}).replace(1, 4, std::string("\xff\xff\xff\x7f", 4)));

    auto walk = skin->frame_animation("data/gui/walk");
    ASSERT_TRUE(walk);
    // Two frames come from the "_anim.dat" file; the image's own grid is left as loaded and would
    // give one.
    EXPECT_EQ(walk->frame_count(), 2);
    EXPECT_EQ(walk, skin->frame_animation("data/gui/walk")) << "cached under the path";

    fw::ImagePtr grid = skin->get_image("data/gui/grid");
    ASSERT_TRUE(grid);
    // The grid has to be set before the first request, because the frames made from it are cached:
    // 3 * 2 gives the six cells.
    grid->m_num_cols = 3;
    grid->m_num_rows = 2;
    auto cells = skin->frame_animation(grid);
    EXPECT_EQ(cells->frame_count(), 6);
    EXPECT_EQ(cells, skin->frame_animation(grid)) << "cached under the image's file path";
    EXPECT_EQ(cells, skin->frame_animation(grid->m_file_path)) << "the path form finds the same entry";

    // A "_anim.dat" whose count its size cannot hold falls back to the grid.
    auto bad = skin->frame_animation("data/gui/bad");
    ASSERT_TRUE(bad);
    // The grid of this image was not changed, so the fallback is a single frame.
    EXPECT_EQ(bad->frame_count(), 1);

    // An image without file path gets fresh data every time; no_cache keeps a miss out.
    auto loose = std::make_shared<fw::MemoryImage>(8, 8);
    EXPECT_NE(skin->frame_animation(loose), skin->frame_animation(loose));
    auto first = skin->frame_animation("data/gui/walk", true);
    EXPECT_EQ(first, walk) << "an entry cached earlier is given";
    dir.write_file("data/gui/run.tga", solid_tga(4, 4, 0xFF000000u));
    // Neither call stores its result, so the second builds new data instead of finding that of the
    // first.
    EXPECT_NE(skin->frame_animation("data/gui/run", true), skin->frame_animation("data/gui/run", true));
    // With no image there is nothing to animate, and the answer is an empty handle rather than an
    // exception.
    EXPECT_FALSE(skin->frame_animation("data/gui/nothing"));
}

} // namespace
