// Scene animations as cached resources: shared per file, reloaded in place when the file
// changes, empty for a missing file; in an application, their pictures are the
// application's images, shared with the groups that list them.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "a3d_media.h"
#include "base/log_capture.h"
#include "engine/a3d_resource.h"
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"
#include "framework/resource_image.h"
#include "gui_app_fixture.h"
#include "k/random.h"
#include "resources/group_resource_manager.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/temp_dir.h"
#include "support/tga_image.h"

namespace {

using namespace korvo::test_a3d;
namespace fs = std::filesystem;

// Checks how animations live in a group resource manager: one object per file, refreshed in place
// when the file changes and freed with the group that owned it. This fixture runs a manager with
// just the animation loader, while the second starts a whole application, so that pictures also
// come from its cache. Tests write files, ask for them through the manager and compare pointers,
// because sharing means the same object and not an equal one. Changes on disk are noticed when
// check_and_reload is called, so tests that rewrite a file call it before looking again.
struct A3dResources : ::testing::Test {
    A3dResources()
    {
        grm.set_thread_count(1);
        // No application sets up this manager, so the animation loader has to be registered by
        // hand.
        grm.register_loader(korvo::engine::a3d_type(), std::make_shared<korvo::engine::ResourceA3dLoader>());
        grm.start("", "", 0);
    }
    // The destructor body runs before any member is destroyed, so the manager is stopped while its
    // folder still exists.
    ~A3dResources() override { grm.stop(); }
    void write(const std::string& xml, const std::string& path)
    {
        std::string error;
        ASSERT_TRUE(write_source(xml, path, &error)) << error;
    }

    korvo::test::TempDir dir;
    korvo::test::CurrentFolder here{dir.path()};
    korvo::resources::GroupResourceManager grm;
};

TEST_F(A3dResources, one_animation_per_file_reloaded_in_place)
{
    write(R"(<animation><object name="a" texture="t" width="8" height="8"/></animation>)", "door.a3d");
    auto first = korvo::engine::a3d_resource(grm, "door.a3d");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, korvo::engine::a3d_resource(grm, "door.a3d"));
    ASSERT_EQ(1u, first->objects().size());

    write(R"(<animation><object name="a" texture="t" width="8" height="8"/>
             <object name="b" texture="t" width="8" height="8"/></animation>)",
          "door.a3d");
    // The rewrite can fall within the same clock tick as the first write, so the file time is
    // pushed five seconds ahead to make the change certain to show.
    fs::last_write_time("door.a3d", fs::last_write_time("door.a3d") + std::chrono::seconds(5));
    // The content goes into the animation that first already points to, so the count changes from
    // 1 to 2 and the pointer stays the same.
    grm.check_and_reload();
    EXPECT_EQ(2u, first->objects().size()) << "the holder sees the new content without asking again";
    EXPECT_EQ(first, korvo::engine::a3d_resource(grm, "door.a3d"));
}

TEST_F(A3dResources, a_missing_file_gives_an_empty_handle_until_it_exists)
{
    EXPECT_FALSE(korvo::engine::a3d_resource(grm, "later.a3d"));
    // Built directly, without the manager, to look at the resource that stands for a missing file:
    // it is empty and reports no memory.
    korvo::engine::ResourceA3d empty("later.a3d", "");
    EXPECT_TRUE(empty.is_empty());
    EXPECT_EQ(0u, empty.memory_size());
    write(R"(<animation><object name="a" texture="t" width="8" height="8"/></animation>)", "later.a3d");
    grm.check_and_reload(); // drops the empty resource
    EXPECT_TRUE(korvo::engine::a3d_resource(grm, "later.a3d"));
}

// An application started in a folder of its own, with its resource cache and the
// cache's loader threads; what it changes for the process comes back.
struct A3dInAnApplication : ::testing::Test {
    korvo::test::TempDir dir;
    // The order of these members matters: each path is built from the one above, and the folder
    // has to be made before it can be entered.
    fs::path program = dir / "program";
    korvo::test::EnvVar data_home{"XDG_DATA_HOME", (dir / "home").string().c_str()};
    // The comma expression creates the folders first and then yields the program folder, which
    // becomes the current one.
    korvo::test::CurrentFolder folder{(fs::create_directories(program / "anim"), program)};
    korvo::engine::PropertyManagerSelecterGuard selecter{korvo::engine::PropertyManagerSelecter::instance()};
    // Initialisers run before the constructor body, so the random state and the language are saved
    // before the globals are reset there.
    std::uint32_t random_state = korvo::Random::global().state();
    std::string language = korvo::engine::language();
    std::unique_ptr<korvo::test::HeadlessApp> app;

    A3dInAnApplication()
    {
        korvo::test::reset_app_globals();
        clear_texture_cache();
        app = std::make_unique<korvo::test::HeadlessApp>(program.string());
        // EXPECT rather than ASSERT, because ASSERT returns from the function with a value, which
        // a constructor cannot do.
        EXPECT_TRUE(app->Init());
    }
    ~A3dInAnApplication() override
    {
        // Cached textures go first, while the application they came from still exists, and the
        // globals are reset once it is gone. The language and random state come last, so nothing
        // in the reset can overwrite them.
        clear_texture_cache();
        app.reset();
        korvo::test::reset_app_globals();
        korvo::engine::set_language(language);
        korvo::Random::global().set_state(random_state);
    }
    korvo::resources::GroupResourceManager& grm() { return *app->group_resource_manager(); }
    void picture(const std::string& path, std::uint32_t argb)
    {
        // The temporary stream closes at the end of the statement, so the picture is complete on
        // disk before the next line. An existing file is truncated, which lets a test change a
        // picture by calling this again.
        std::ofstream(program / path, std::ios::binary) << korvo::test::solid_tga(4, 4, argb);
    }
    void animation(const std::string& path, const std::string& texture)
    {
        std::string error;
        ASSERT_TRUE(write_source(R"(<animation><object name="a" texture=")" + texture +
                                     R"(" width="8" height="8"/></animation>)",
                                 (program / path).string(), &error))
            << error;
    }
    // Gives a plain pointer that owns nothing, or null when there are no objects or no image, so
    // the result is good for comparing only while something else holds the image.
    static fw::Image* texture_of(const Animation& animation)
    {
        return animation.objects().empty() ? nullptr : animation.objects()[0]->material().diffuse_map().image().get();
    }
};

TEST_F(A3dInAnApplication, the_default_loader_takes_the_applications_image_which_reloads_in_place)
{
    picture("anim/wall.tga", 0xFF102030u);
    animation("anim/w.a3d", "Wall.PNG");
    const auto animation = load_animation("anim/w.a3d", report_nothing);
    ASSERT_TRUE(animation);
    // The animation asked for Wall.PNG, yet the application returns the same object under the
    // lower-cased stem.
    const std::shared_ptr<fw::Image> shared = app->get_image("anim/wall");
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared.get(), texture_of(*animation)) << "the folder and stem the animation asks for, lower-cased";
    EXPECT_TRUE(grm().is_loaded(korvo::resources::ResourceDesc(fw::image_type(), "anim/wall", "").key));

    // The picture changes on disk: the cache reloads it into the same image, which the
    // animation shows without being loaded again.
    picture("anim/wall.tga", 0xFF405060u);
    // Moves the file time well past the first write, as the new picture may otherwise carry the
    // same time and not be reloaded.
    fs::last_write_time(program / "anim/wall.tga", fs::last_write_time(program / "anim/wall.tga") + std::chrono::seconds(5));
    grm().check_and_reload();
    EXPECT_EQ(shared.get(), texture_of(*animation));
    // The cast to a reference throws if the image is of another type, which fails the test instead
    // of reading a wrong object.
    EXPECT_EQ(0xFF405060u, dynamic_cast<fw::MemoryImage&>(*shared).GetPixel(1, 1));
}

TEST_F(A3dInAnApplication, a_missing_picture_is_reported_once_for_the_map_that_names_it)
{
    animation("anim/m.a3d", "gone");
    // Capturing must begin before the load, since the report is written while the animation is
    // being loaded.
    korvo::test::LogCapture log;
    const auto animation = load_animation("anim/m.a3d", report_log);
    ASSERT_TRUE(animation);
    EXPECT_EQ(nullptr, texture_of(*animation));
    const std::string text = log.text();
    const std::string report = "File :anim/gone not found!";
    const std::size_t first = text.find(report);
    ASSERT_NE(std::string::npos, first) << text;
    // Searching again from one character past the first match finds any second report, so npos
    // means the line stands in the log exactly once.
    EXPECT_EQ(std::string::npos, text.find(report, first + 1)) << text;
}

// The group's loaders take the animations and the picture at once: an animation whose
// picture is being loaded on another loader waits for that load, and every animation
// ends up with the one image the group holds.
TEST_F(A3dInAnApplication, animations_and_their_picture_loaded_by_a_groups_loaders_share_one_image)
{
    picture("anim/shared.tga", 0xFF00FF00u);
    const korvo::resources::GroupPtr group = grm().find_group("scene");
    std::vector<std::string> animations;
    for (int i = 0; i < 8; ++i) {
        animations.push_back("anim/a" + std::to_string(i) + ".a3d");
        // Odd animations ask for Shared.png and even ones for shared, so one picture is requested
        // under two spellings, both leading to the entry anim/shared.
        animation(animations.back(), i % 2 ? "Shared.png" : "shared");
        group->add_resource(korvo::engine::a3d_type(), animations.back(), "");
    }
    group->add_resource(fw::image_type(), "anim/shared", "");
    grm().wait_group("scene");
    grm().preload_groups();
    // Waits for the loader threads with a limit of 20000 sleeps of 1 ms, at least 20 seconds, so a
    // load that never ends fails the check below instead of hanging the run.
    for (int i = 0; i < 20000 && !grm().is_idle(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(grm().is_idle());
    EXPECT_TRUE(grm().check_group("scene")) << "everything the group lists was loaded by its loaders";

    const std::shared_ptr<fw::Image> shared = fw::image_resource("anim/shared");
    ASSERT_TRUE(shared);
    for (const std::string& path : animations) {
        SCOPED_TRACE(path);
        const auto loaded = korvo::engine::a3d_resource(grm(), path);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(shared.get(), texture_of(*loaded));
    }
}

// A left screen's group gives back its animations, and with them the pictures they
// alone showed: the images the cache loaded for an animation do not stay behind it.
TEST_F(A3dInAnApplication, a_released_groups_animations_take_their_pictures_with_them)
{
    picture("anim/alone.tga", 0xFF0000FFu);
    picture("anim/kept.tga", 0xFFFF0000u);
    animation("anim/alone.a3d", "alone");
    animation("anim/kept.a3d", "kept");
    // What is requested between this and pop_group is recorded under the level group, which then
    // keeps it loaded.
    grm().push_group("level");
    // A weak pointer watches the picture without keeping it alive; a shared one would make the
    // check after the release fail.
    std::weak_ptr<fw::Image> alone;
    {
        // The local handle ends with the block, leaving the animation to the group alone, whereas
        // the kept one below is held until the test ends.
        const auto animation = korvo::engine::a3d_resource(grm(), "anim/alone.a3d");
        ASSERT_TRUE(animation);
        alone = animation->objects()[0]->material().diffuse_map().image();
    }
    const auto kept = korvo::engine::a3d_resource(grm(), "anim/kept.a3d");
    grm().pop_group();
    // Popping only ends the recording: the group still holds its animation, and the animation its
    // picture.
    ASSERT_FALSE(alone.expired());
    const std::string alone_key = korvo::resources::ResourceDesc(fw::image_type(), "anim/alone", "").key;
    const std::string kept_key = korvo::resources::ResourceDesc(fw::image_type(), "anim/kept", "").key;
    ASSERT_TRUE(grm().is_loaded(alone_key));

    // The animation held by nobody else goes, and its picture with it. The other stays, as does
    // its picture, because the test still holds a handle to it.
    grm().release_group("level");
    EXPECT_FALSE(grm().is_loaded(alone_key));
    EXPECT_TRUE(alone.expired()) << "nothing holds the picture of a released animation";
    EXPECT_TRUE(grm().is_loaded(kept_key)) << "a held animation keeps its picture";
    EXPECT_EQ(texture_of(*kept), fw::image_resource("anim/kept").get());
}

} // namespace
