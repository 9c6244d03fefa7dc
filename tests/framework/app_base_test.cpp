// The framework application's process-wide state: the instance pointer, the set
// of live memory images and the volumes it passes on.
#include "framework/app_base.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

struct VolumeApp : fw::AppBase {
    void apply_music_volume(double v) override { music = v; }
    void apply_effects_volume(double v) override { effects = v; }
    double music = -1, effects = -1;
};

TEST(AppBase, memory_images_register_while_the_application_lives)
{
    auto early = std::make_unique<fw::MemoryImage>(2, 2); // before any application: works alone
    {
        VolumeApp app;
        ASSERT_EQ(&app, fw::AppBase::instance());
        EXPECT_EQ(0u, app.memory_image_count()) << "images made before the application are not listed";
        {
            fw::MemoryImage a(4, 4);
            fw::MemoryImage b = a;
            EXPECT_EQ(2u, app.memory_image_count());
        }
        EXPECT_EQ(0u, app.memory_image_count());
        auto kept = std::make_unique<fw::MemoryImage>(1, 1);
        EXPECT_EQ(1u, app.memory_image_count());
        kept.reset();
        EXPECT_EQ(0u, app.memory_image_count());
    }
    EXPECT_EQ(nullptr, fw::AppBase::instance());
    early.reset(); // goes without an application
}

TEST(AppBase, an_image_that_outlives_its_application_goes_without_calling_it)
{
    // The second application takes the first one's place in memory, so an image that
    // still pointed at the first would reach into the second.
    std::optional<VolumeApp> app;
    app.emplace();
    auto kept = std::make_unique<fw::MemoryImage>(3, 2);
    kept->Fill(fw::argb(255, 1, 2, 3));
    app.reset();
    EXPECT_EQ(nullptr, kept->app());

    app.emplace();
    fw::MemoryImage listed(1, 1);
    ASSERT_EQ(1u, app->memory_image_count());
    {
        fw::MemoryImage copy = *kept;
        EXPECT_EQ(nullptr, copy.app()) << "a copy of an orphan has no application either";
        EXPECT_EQ(fw::argb(255, 1, 2, 3), copy.GetPixel(2, 1));
        EXPECT_EQ(1u, app->memory_image_count());
    }
    kept.reset();
    EXPECT_EQ(1u, app->memory_image_count()) << "the orphan's going leaves the new application's list alone";
    EXPECT_EQ(app.operator->(), listed.app());
}

TEST(AppBase, volumes_are_clamped_and_muting_passes_zero)
{
    VolumeApp app;
    app.set_music_volume(1.5);
    app.set_effects_volume(0.25);
    EXPECT_DOUBLE_EQ(1.0, app.music);
    EXPECT_DOUBLE_EQ(0.25, app.effects);
    app.set_muted(true);
    EXPECT_DOUBLE_EQ(0.0, app.music);
    EXPECT_DOUBLE_EQ(0.0, app.effects);
    EXPECT_DOUBLE_EQ(0.25, app.effects_volume()) << "the stored volume survives muting";
    app.set_muted(false);
    EXPECT_DOUBLE_EQ(0.25, app.effects);
}

} // namespace
