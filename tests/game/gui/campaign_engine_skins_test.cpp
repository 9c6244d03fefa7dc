// The campaign's skin values, texts and level images come from the engine's loaded
// skins once they are installed, and go back to the defaults when they are taken away.
#include "game/gui/engine_skins.h"
#include "game/gui/images_cache.h"
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"

#include "imaging/images/image.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

namespace core = korvo::game::core;
namespace gui = korvo::game::gui;
namespace engine = korvo::engine;

// Takes the installed skins away again however the test ends.
struct InstalledSkins {
    // The common skin goes first and the app skin second. The fixture keeps its own references, so
    // both skins outlive the installation.
    InstalledSkins(std::shared_ptr<const engine::Skin> common, std::shared_ptr<const engine::Skin> app)
    {
        gui::install_engine_skins(std::move(common), std::move(app));
    }
    // Two nulls are what uninstalls. As a destructor this also runs when a failed ASSERT leaves
    // the test early, so no skin leaks into the next test.
    ~InstalledSkins() { gui::install_engine_skins(nullptr, nullptr); }
};

class EngineSkins : public ::testing::Test {
protected:
    // The order matters: the files are written before the skins that read them are built, and the
    // property managers are registered before that too. The selecter and its guard are members, so
    // they are already in place when this body runs.
    EngineSkins()
    {
        // The name fouls is both an attribute of game and a child element; the test reads the
        // child through the path menu/game/fouls. The upper-case TRUE checks that booleans are
        // read whatever their case.
        dir.write_file("common_skin.xml", "<menu><game score_initial=\"250\" fouls=\"x\">"
                                          "<fouls type=\"penalty\" strict=\"TRUE\"/></game></menu>");
        dir.write_file("app_skin.xml", "<results><best time=\"42.5\"/></results>");
        selecter->register_property_manager(engine::common_property_manager_id, "");
        selecter->register_property_manager(engine::lang_property_manager_id, "");
        common = std::make_shared<engine::Skin>((dir / "common_skin.xml").string(), true);
        app = std::make_shared<engine::Skin>((dir / "app_skin.xml").string(), false);
    }

    // Members are destroyed in reverse order, so the folder outlasts the skins loaded from it, and
    // the guard goes before the selecter it was given.
    korvo::test::TempDir dir;
    std::shared_ptr<engine::PropertyManagerSelecter> selecter = std::make_shared<engine::PropertyManagerSelecter>();
    engine::PropertyManagerSelecterGuard guard{selecter};
    std::shared_ptr<engine::Skin> common;
    std::shared_ptr<engine::Skin> app;
};

TEST_F(EngineSkins, CampaignValuesComeFromTheLoadedSkinsUntilTheyAreTakenAway)
{
    {
        // The inner block ends this object's life before the checks below it, which need the skins
        // gone.
        InstalledSkins installed(common, app);
        const core::CampaignSkin& skin = core::campaign_skin();
        EXPECT_TRUE(skin.value_exist("menu/game", "score_initial"));
        EXPECT_FLOAT_EQ(250.f, skin.float_value("menu/game", "score_initial", 0.f));
        EXPECT_EQ("penalty", skin.string("menu/game/fouls", "type", "none"));
        EXPECT_TRUE(skin.boolean("menu/game/fouls", "strict", false));
        EXPECT_FALSE(skin.value_exist("menu/game", "absent"));
        // An absent key yields the caller's default, here 7.
        EXPECT_FLOAT_EQ(7.f, skin.float_value("menu/game", "absent", 7.f));
        // Values of the app skin are reached through the separate app_ calls, not through the ones
        // used above.
        EXPECT_TRUE(skin.app_value_exist("results/best", "time"));
        EXPECT_FLOAT_EQ(42.5f, skin.app_float("results/best", "time", 0.f));
    }
    // Taken away: the empty default skin answers every default again.
    EXPECT_FALSE(core::campaign_skin().value_exist("menu/game", "score_initial"));
    // The default 3 differs from the file's 250, so a skin left installed would be noticed.
    EXPECT_FLOAT_EQ(3.f, core::campaign_skin().float_value("menu/game", "score_initial", 3.f));
}

TEST_F(EngineSkins, LevelImagesLoadThroughTheInstalledSkins)
{
    // Width and height differ, 6 by 4, so that swapping them would fail the size checks.
    const std::string png = (dir / "coin.png").string();
    const std::string make = "convert -size 6x4 xc:red PNG32:'" + png + "' 2>/dev/null";
    ASSERT_EQ(0, std::system(make.c_str())) << "ImageMagick's convert made no test image";
    // Makes the temporary folder current, so the bare name coin.png below can be found there.
    korvo::test::CurrentFolder here(dir.path());

    korvo::game::gui::ImagesCache cache;
    // This has to run before InstalledSkins is built; the load that should succeed uses a second
    // cache made after it.
    EXPECT_EQ(nullptr, cache.load_image("data/none.png", 0)) << "no skin before the skins are installed";
    InstalledSkins installed(common, app);
    korvo::game::gui::ImagesCache loaded;
    const auto image = loaded.load_image("coin.png", 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(6, image->GetWidth());
    EXPECT_EQ(4, image->GetHeight());
    // With skins installed, a file that does not exist still gives null.
    EXPECT_EQ(nullptr, loaded.load_image("missing.png", 0));
}

} // namespace
