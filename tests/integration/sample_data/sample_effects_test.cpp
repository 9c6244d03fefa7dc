// The sample art and values of the level's effects and actors, read the way the actors
// read them: the stars by their resource ids, the purse, coins, ghosts, fairy and blots by
// their paths, the skin values each actor requires (a missing one is a soft check and a
// lifeless actor), and the sounds they play. A name the data lacks here is an effect the
// player never sees.
#include "k/io/file.h"
#include "sample_gui_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

namespace engine = korvo::engine;
using korvo::test::SampleGui;

// How many of the image's pixels are not fully transparent.
std::size_t visible_pixels(const std::shared_ptr<fw::Image>& image)
{
    const auto memory = std::dynamic_pointer_cast<fw::MemoryImage>(image);
    if (!memory)
        return 0;
    std::size_t visible = 0;
    for (int y = 0; y < memory->GetHeight(); ++y)
        for (int x = 0; x < memory->GetWidth(); ++x)
            visible += (memory->GetPixel(x, y) >> 24) != 0 ? 1 : 0;
    return visible;
}

TEST_F(SampleGui, TheEffectsStarsLoadByTheirIdsAndShowPixels)
{
    const engine::Skin& skin = *engine::skin();
    ASSERT_NO_THROW(skin.load_resources("Init"));
    for (const char* id : {"effect_take_obj", "effect_open_obj__star_moving", "effect_open_obj__star_inside",
                           "effect_tip_star"}) {
        const auto image = skin.image_no_throw(id);
        ASSERT_TRUE(image) << id;
        EXPECT_GT(visible_pixels(image), 20u) << id;
    }
}

TEST_F(SampleGui, TheActorsPicturesLoadByThePathsTheActorsName)
{
    // The paths as the actors spell them: the readers find the built folders under any case.
    const engine::Skin& skin = *engine::skin();
    for (const char* path : {"data/gui/images/purse", "data/gui/images/coin", "data/gui/images/ghost_big",
                             "data/gui/images/ghost", "data/Gui/Images/ghost_life",
                             "data/Gui/Images/ghost_life_background", "data/gui/images/fairy_hint",
                             "data/gui/images/fairy_hint_light", "data/Gui/Game/Fouls/FoulBlot/blot_0",
                             "data/Gui/Game/Fouls/FoulBlot/blot_1"}) {
        const auto image = skin.get_image(path);
        ASSERT_TRUE(image) << path;
        EXPECT_GT(visible_pixels(image), 20u) << path;
    }
    // The blot counts its kinds by trying the next number: the numbers have no gap.
    EXPECT_FALSE(korvo::file_exists("data/Gui/Game/Fouls/FoulBlot/blot_2.png"));
    // A coin's trail names its star by path.
    const engine::Skin& common = *engine::common_skin();
    const std::string trail = common.string("menu/game/CoinRenderer/stars", "fname", "");
    EXPECT_GT(visible_pixels(skin.get_image(trail)), 20u) << trail;
}

struct RequiredValue {
    bool common;
    const char* node;
    const char* attribute;
};

TEST_F(SampleGui, EveryValueTheActorsRequireIsInItsSkin)
{
    const RequiredValue values[] = {
        {true, "menu/game/fairy", "animation_num_rows"},
        {true, "menu/game/fairy", "animation_time"},
        {true, "menu/game/fairy", "speed_average"},
        {true, "menu/game/fairy", "num_points"},
        {true, "menu/game/fairy", "speed_after_click"},
        {true, "menu/game/PurseRenderer", "purse_num_rows"},
        {true, "menu/game/PurseRenderer", "coins_all"},
        {true, "menu/game/PurseRenderer", "unfilling_speed"},
        {true, "menu/game/PurseRenderer", "image_from_cursor_shift"},
        {true, "menu/game/CoinRenderer", "speed"},
        {true, "menu/game/CoinRenderer", "acceleration"},
        {true, "menu/game/CoinRenderer", "coin_num_rows"},
        {true, "menu/game/CoinRenderer", "animation_time"},
        {true, "menu/game/CoinRenderer/stars", "stars_per_sec"},
        {true, "menu/game/CoinRenderer/stars", "num_rows"},
        {true, "menu/game/CoinRenderer/stars", "speed_abs"},
        {true, "menu/game/CoinRenderer/stars", "accel"},
        {true, "menu/game/CoinRenderer/stars", "play_time"},
        {false, "menu/game/interface/fouls", "p0"},
        {false, "menu/game/interface/fouls", "p1"},
        {false, "menu/game/interface/fouls", "p2"},
        {false, "menu/game/interface/fouls/ghost", "speed_average"},
        {false, "menu/game/interface/fouls/ghost", "scale_time"},
        {false, "menu/game/interface/fouls/ghost", "wait_time_min"},
        {false, "menu/game/interface/fouls/ghost", "wait_time_max"},
        {false, "menu/game/interface/fouls/ghost_big", "speed_average"},
        {false, "menu/game/interface/fouls/ghost_big", "num_points"},
        {false, "menu/game/interface/fouls/ghost_big/wave", "segment_height"},
        {false, "menu/game/interface/fouls/ghost_big/wave", "wave_speed"},
        {false, "menu/game/interface/fouls/ghost_big/wave", "wave_amplitude_max"},
        {false, "menu/game/interface/fouls/ghost_big/wave", "wave_stretching"},
    };
    for (const RequiredValue& value : values) {
        const engine::Skin& skin = value.common ? *engine::common_skin() : *engine::skin();
        EXPECT_TRUE(skin.value_exist(value.node, value.attribute)) << value.node << "/@" << value.attribute;
    }
    const engine::Skin& common = *engine::common_skin();
    EXPECT_TRUE(common.boolean("menu/game/PurseRenderer", "enable", false));
    EXPECT_TRUE(common.boolean("menu/game/fairies-manager", "enable", false));
    EXPECT_EQ("ghosts", common.string("menu/game/fouls", "type", "")) << "a bad click lets out a ghost";
    // A strip of no height would never end the ghost's wave.
    EXPECT_GE(engine::skin()->int_value("menu/game/interface/fouls/ghost_big/wave", "segment_height", 0), 1);
}

TEST_F(SampleGui, TheActorsSoundsAreThere)
{
    for (const char* sound : {"fairy_appear", "fairy_kill", "fairy_miss", "ghost_damage", "ghost_kill", "ghost_miss",
                              "Purse/coin_start", "Purse/coin_finish"}) {
        const std::string file = std::string("data/sound/game/") + sound + ".ogg";
        EXPECT_TRUE(korvo::file_exists(file)) << file;
    }
}


// The HUD's tip button tests clicks against its picture unstretched: a button drawn larger
// than its picture would ignore clicks on much of what it draws.
TEST_F(SampleGui, TheTipButtonIsTheSizeOfItsPictures)
{
    const engine::Skin& skin = *engine::skin();
    ASSERT_NO_THROW(skin.load_resources("Init"));
    const auto size = skin.dimensions("menu/game/interface/tip");
    for (const char* look : {"normal", "active", "selected", "buy-normal", "buy-active", "buy-selected"}) {
        const auto image = skin.image_no_throw(std::string("menu/game/interface/tip/") + look);
        ASSERT_TRUE(image) << look;
        EXPECT_EQ(image->GetWidth(), size.x) << look;
        EXPECT_EQ(image->GetHeight(), size.y) << look;
    }
}

} // namespace
