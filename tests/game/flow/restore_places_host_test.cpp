// The restore places in their host: the screen's data prepares the mask of the random
// places before the screen opens and the game takes it, and a click of the window sets
// the mark where the pointer is, which wins the game when it lies on the item.
#include "game/flow/minigame_host_fixture.h"

#include "engine/gui/screen_control.h"
#include "game/minigames/restore_places/restore_places.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

using namespace korvo::test::mini_host;
namespace rp = korvo::restore_places;

namespace {

struct RestorePlacesHost : MiniGameHostFixture {
    RestorePlacesHost()
    {
        // One item a round, on the one white pixel of a black mask.
        write("data/logic/levels/mini_games.xml",
              "<mini_games><restore_places_0 screen_skin_name='RestorePlacesScreen' graphics_dir='data/rp' "
              "background_file_path='data/rp/background' lang_xml_path='generate_random' items_num='1' "
              "iterations_success_need='1' items_dist_min='5' items_positions_mask='data/rp/mask' "
              "permissible_error='3' user_marks_showing_time='0'>"
              "<tries_text_params font_id='none' color='255;255;255' position='0;0' dimensions='100;20'/>"
              "</restore_places_0></mini_games>");
        write("data/rp/background.tga", korvo::test::solid_tga(8, 8, 0xFF203040u));
        std::string mask = korvo::test::solid_tga(64, 64, 0xFF000000u);
        write("data/rp/mask.tga", with_white_pixel(mask, 64, white.x, white.y));
        write("data/skin_en.xml", "<menu><RestorePlacesScreen/></menu>");
        write("data/en.xml", "<generate_random><tries>%success% of %success_need%</tries></generate_random>");
    }
    // The TGA's pixel (x, y) made white; the helper writes the top row first.
    static std::string with_white_pixel(std::string tga, int width, int x, int y)
    {
        const std::size_t header = 18;
        const std::size_t at = header + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        for (std::size_t b = 0; b < 4; ++b)
            tga[at + b] = char(0xFF);
        return tga;
    }
    void click(int x, int y)
    {
        namespace os = platform::os;
        app->window()->post_message(korvo::test::mouse_message(os::MessageType::mouse_move, x, y));
        steps(1);
        app->window()->post_message(
            korvo::test::button_message(os::MessageType::button_down, os::MouseButton::left, 1, x, y));
        steps(1);
        app->window()->post_message(
            korvo::test::button_message(os::MessageType::button_up, os::MouseButton::left, 1, x, y));
        steps(1);
    }

    const korvo::math::Vector2I white{40, 24};
};

} // namespace

TEST_F(RestorePlacesHost, TheMaskIsPreparedBeforeTheScreenAndAClickOnTheItemWins)
{
    start_game();
    auto screen = open(minigames::mini_game_restore_places, "restore_places_0");
    auto* game = dynamic_cast<rp::RestorePlaces*>(screen->mini_game());
    ASSERT_NE(game, nullptr);
    auto prepared = std::dynamic_pointer_cast<rp::RestorePlacesPrecomputeData>(screen->data().precompute());
    ASSERT_NE(prepared, nullptr) << "the screen's data prepares the game's data";
    ASSERT_NE(prepared->mask_image, nullptr);
    EXPECT_EQ(game->mask_image(), prepared->mask_image) << "the game takes what was prepared";

    steps(3);
    ASSERT_EQ(game->state(), rp::RestorePlaces::user_input) << "an item without animation is gone at once";
    ASSERT_EQ(game->items_num(), 1u);
    const auto place = game->items()[0]->position();
    EXPECT_EQ(place.x, float(white.x));
    EXPECT_EQ(place.y, float(white.y));

    const auto origin = screen->control().absolute_position();
    click(origin.x + white.x + 2, origin.y + white.y + 2);
    ASSERT_EQ(game->user_marks_num() + game->kept_marks().size(), 1u);
    EXPECT_EQ(game->iterations_successful(), 1);
    steps(3);
    EXPECT_TRUE(screen->completed());
    EXPECT_EQ(packets[korvo::game::logic::game_action_mini_game_complete], 1);
}
