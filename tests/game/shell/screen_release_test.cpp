// What a screen loaded for its skin node goes when the screen goes: a dialog with text
// gives back its node's resources, and the loaded copy of screen data those of its
// screen's node. Each loads again when a screen asks for it.
#include "game_app_fixture.h"

#include "engine/gui/skin.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/game_screens.h"
#include "game/shell/screen_data.h"
#include "game/shell/session_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using korvo::test::GameFixture;
namespace shell = korvo::game::shell;

struct ScreenRelease : GameFixture {
    ScreenRelease()
    {
        // Each group's id must equal the skin node of the screen under test, and each group has an
        // image id of its own, so one lookup tells whether that group is loaded.
        write("data/resources.xml", R"(<ResourceManifest><Resources id="Init"/>
  <Resources id="menu/confirm-close-game"><Image id="IMAGE_DIALOG" path="data/logo/a"/></Resources>
  <Resources id="menu/AnimationA3D_Screen"><Image id="IMAGE_SCENE" path="data/logo/a"/></Resources>
</ResourceManifest>)");
    }
    // Uses the lookup that gives null for an image that is not loaded, and answers false when
    // there is no skin at all.
    static bool has_image(const char* id)
    {
        const korvo::engine::Skin* skin = korvo::engine::skin();
        return skin && skin->image_no_throw(id) != nullptr;
    }
};

TEST_F(ScreenRelease, ADialogWithTextGivesBackTheResourcesOfItsNodeWhenItGoes)
{
    auto app = start();
    app->step();
    // The second round shows that resources given back are loaded again for a new dialog of the
    // same node.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first" : "again");
        auto dialog = std::make_shared<shell::ScreenWithTextAndButtons>("menu/confirm-close-game");
        shell::push_modal_screen(dialog);
        for (int i = 0; i < 3; ++i)
            app->step();
        ASSERT_EQ(dialog, app->game_screen_system()->top());
        EXPECT_TRUE(has_image("IMAGE_DIALOG")) << "loaded for the dialog";
        shell::pop_screen();
        // The steps let the screen system drop its own hold on the popped dialog. After them this
        // test's pointer is the last one, so resetting it destroys the dialog, and that is the
        // moment its images must go.
        for (int i = 0; i < 3; ++i)
            app->step();
        EXPECT_TRUE(has_image("IMAGE_DIALOG")) << "the dialog is still held";
        dialog.reset();
        EXPECT_FALSE(has_image("IMAGE_DIALOG"));
    }
}

TEST_F(ScreenRelease, TheLoadedCopyOfScreenDataGivesBackItsScreensResources)
{
    auto app = start();
    app->step();
    // Loaded by hand because no screen is shown in this test; the data objects below only have to
    // give the group back.
    shell::load_resource_group_now(korvo::engine::skin(), shell::AnimationScreenData::skin);
    ASSERT_TRUE(has_image("IMAGE_SCENE"));
    {
        // Destroyed without ever being loaded. If that released the group too, dropping a mere
        // announcement would take the images away from a screen in use.
        shell::AnimationScreenData announced(nullptr, "intro");
        EXPECT_FALSE(announced.loaded());
    }
    EXPECT_TRUE(has_image("IMAGE_SCENE")) << "data never loaded gives back nothing";
    {
        // The same data, but loaded: now the closing brace must release the node's group, even
        // though it had been loaded before this object existed.
        shell::AnimationScreenData copy(nullptr, "intro");
        copy.load();
    }
    EXPECT_FALSE(has_image("IMAGE_SCENE"));
}

} // namespace
