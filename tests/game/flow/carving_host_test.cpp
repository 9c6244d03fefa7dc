// The carving in its host: the screen gives the game's settings itself and its cursor,
// puts the instruments' buttons on its root control, and the window's clicks carve the
// surface while the system cursor stays hidden over it.
#include "game/flow/minigame_host_fixture.h"

#include "engine/gui/screen_control.h"
#include "engine/gui/text_button.h"
#include "framework/graphics.h"
#include "game/gui/cursor_manager.h"
#include "game/gui/images_cache.h"
#include "game/minigames/carving/carving.h"
#include "imaging/images/memory_image.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

using namespace korvo::test::mini_host;

namespace {

const korvo::math::Vector2I layers_pos{300, 200};

struct CarvingHost : MiniGameHostFixture {
    CarvingHost()
    {
        write("data/logic/levels/mini_games.xml",
              "<mini_games><carving_0 screen_skin_name='CarvingScreen' graphics_dir='cv' "
              "layer_upper_relative_path='upper' layer_lower_relative_path='lower' layers_pos='300;200' "
              "error_dist_max='3'><instruments><instrument_0 cursor_shift='0;0'/><instrument_1 cursor_shift='0;0'/>"
              "</instruments></carving_0></mini_games>");
        write("data/skin_en.xml", "<menu><CarvingScreen><instrument_0 position='10,700' dimensions='40,40'/>"
                                  "<instrument_1 position='60,700' dimensions='40,40'/></CarvingScreen></menu>");
        auto image = [](int width, int height, std::uint32_t argb) {
            auto made = std::make_shared<fw::MemoryImage>(width, height);
            made->Fill(argb);
            return made;
        };
        images["cv/original"] = image(50, 40, 0xFFFFFFFFu);
        images["cv/upper"] = image(100, 80, 0xFFFF0000u);
        images["cv/lower"] = image(100, 80, 0xFF0000FFu);
        auto targets = image(50, 40, 0);
        targets->SetPixel(10, 10, 0xFFFFFFFFu);
        images["cv/instrument_0_marks_orig"] = targets;
        images["cv/instrument_1_marks_orig"] = image(50, 40, 0);
        for (const char* n : {"0", "1"}) {
            images[std::string("cv/Instrument_") + n + "/mark_mask"] = image(3, 3, 0xFF000000u);
            images[std::string("cv/Instrument_") + n + "/mark_shadow"] = image(3, 3, 0xFF808080u);
        }
    }
    ~CarvingHost() override { gui::ImagesCache::set_image_loader(nullptr); }
    // The game's images, served in place of the skin's once the application has put its
    // own lookup in.
    void start_serving()
    {
        start_game();
        gui::ImagesCache::set_image_loader([this](const std::string& path, bool) -> std::shared_ptr<fw::Image> {
            auto it = images.find(path);
            return it == images.end() ? nullptr : it->second;
        });
    }

    void move(const flow::MiniGameScreen& screen, int x, int y)
    {
        namespace os = platform::os;
        const auto origin = screen.control().absolute_position();
        app->window()->post_message(
            korvo::test::mouse_message(os::MessageType::mouse_move, origin.x + x, origin.y + y));
        steps(2);
    }
    // A click of the window's left button, as the player makes it.
    void click(const flow::MiniGameScreen& screen, int x, int y)
    {
        namespace os = platform::os;
        move(screen, x, y);
        const auto origin = screen.control().absolute_position();
        for (auto type : {os::MessageType::button_down, os::MessageType::button_up}) {
            app->window()->post_message(
                korvo::test::button_message(type, os::MouseButton::left, 1, origin.x + x, origin.y + y));
            steps(1);
        }
    }
    korvo::carving::Carving* game(const flow::MiniGameScreen& screen)
    {
        return dynamic_cast<korvo::carving::Carving*>(screen.mini_game());
    }
    // The application here has no device: the screen is drawn by hand, into memory.
    bool cursor_visible_once_drawn(flow::MiniGameScreen& screen)
    {
        fw::MemoryImage frame(1024, 768);
        fw::Graphics graphics(&frame);
        screen.on_screen_control_draw(graphics);
        return screens().cursor_manager().is_visible();
    }

    std::map<std::string, std::shared_ptr<fw::Image>> images;
};

} // namespace

TEST_F(CarvingHost, TheScreenGivesItselfItsCursorAndTheInstrumentButtons)
{
    start_serving();
    auto screen = open(minigames::mini_game_carving, "carving_0");
    auto* carving = game(*screen);
    ASSERT_NE(carving, nullptr);
    EXPECT_EQ(carving->settings().owner_screen, screen.get());
    const auto& buttons = carving->instrument_buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1]->parent(), &screen->control());
    EXPECT_EQ(buttons[1]->skin_path(), screen->screen_skin_path() + "/instrument_1");

    // Over the surface the instrument stands for the pointer.
    move(*screen, layers_pos.x + 50, layers_pos.y + 40);
    EXPECT_FALSE(cursor_visible_once_drawn(*screen));
    move(*screen, 20, 20);
    EXPECT_TRUE(cursor_visible_once_drawn(*screen));

    // The buttons pick the instrument; a click on the surface carves with it.
    click(*screen, 70, 710);
    EXPECT_EQ(carving->current_instrument(), 1);
    click(*screen, 20, 710);
    EXPECT_EQ(carving->current_instrument(), 0);
    EXPECT_FALSE(screen->completed());
    // The first instrument's one target, at twice its place in the original, wins.
    click(*screen, layers_pos.x + 20, layers_pos.y + 21);
    EXPECT_EQ(carving->mark_count(0), 1u);
    EXPECT_EQ(carving->mark_count(1), 0u);
    steps(2);
    EXPECT_TRUE(screen->completed());
    // The complete screen over the game takes the pointer back.
    EXPECT_FALSE(screen->is_active());
    EXPECT_TRUE(cursor_visible_once_drawn(*screen));
}
