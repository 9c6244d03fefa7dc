// The associations in their host: the screen gives the game's settings itself and its
// skin path before they load, the texts land on the screen's root control, and the
// screen's check button runs the check that wins the game.
#include "game/flow/minigame_host_fixture.h"

#include "engine/gui/screen_control.h"
#include "engine/gui/static_text.h"
#include "engine/gui/text_button.h"
#include "platform/window/window.h"
#include "game/minigames/associations/associations.h"

#include <gtest/gtest.h>

using namespace korvo::test::mini_host;

namespace {

struct AssociationsHost : MiniGameHostFixture {
    AssociationsHost()
    {
        // One question and its answer; the right answer of question 0 is answer 0.
        write("data/logic/levels/mini_games.xml",
              "<mini_games><associations_0 screen_skin_name='AssociationsScreen' lang_xml_path='menu/study_uses'>"
              "<questions pos='100;100' interval='0;40' answer_shift='200;0'/>"
              "<answers pos='600;100' interval='0;40' accel_abs='4000' speed_max_abs='800' back_accel_abs='4000'/>"
              "<answers_right question_0='0'/></associations_0></mini_games>");
        // A font of 8-pixel letters, so that the texts have sizes to be clicked in.
        std::string chars, widths;
        for (const char* range : {"AZ", "az"})
            for (char c = range[0]; c <= range[1]; ++c) {
                chars += std::string(" \"") + c + "\"";
                widths += " 8";
            }
        write("data/fonts/sheet.tga", korvo::test::solid_tga(16, 16, 0xFFFFFFFFu));
        write("data/fonts/texts.txt", "SetDefaultPointSize 12\nCreateLayer Main\nLayerSetImage Main \"sheet.tga\"\n"
                                      "LayerSetAscent Main 12\nLayerSetDefaultHeight Main 16\nLayerSetCharWidths Main [" +
                                          chars + "] [" + widths + "]\n");
        write("data/resources.xml", R"(<ResourceManifest><Resources id="Init">
            <Font id="texts/font" path="data/fonts/texts.txt"/></Resources></ResourceManifest>)");
        std::string looks;
        for (const char* look : {"task_text", "question_normal", "question_active", "question_selected",
                                 "answer_normal", "answer_active", "answer_selected"})
            looks += std::string("<") + look + " dimensions='300,20'><font id='texts/font'/></" + look + ">";
        write("data/skin_en.xml", "<menu><AssociationsScreen><test_button position='900,700' dimensions='100,40'/>" +
                                      looks + "</AssociationsScreen></menu>");
        write("data/en.xml", "<menu><study_uses><task_text>Match them</task_text><question_0>Quill</question_0>"
                             "<answer_0>writing</answer_0></study_uses></menu>");
    }
    // A click of the window's left button on an element, as the player makes it.
    void click(const korvo::associations::AssociationElement& element, const flow::MiniGameScreen& screen)
    {
        namespace os = platform::os;
        const auto origin = screen.control().absolute_position();
        const int x = origin.x + element.position().x + 1, y = origin.y + element.position().y + 1;
        app->window()->post_message(korvo::test::mouse_message(os::MessageType::mouse_move, x, y));
        steps(1);
        app->window()->post_message(korvo::test::button_message(os::MessageType::button_down, os::MouseButton::left, 1, x, y));
        steps(1);
        app->window()->post_message(korvo::test::button_message(os::MessageType::button_up, os::MouseButton::left, 1, x, y));
        steps(1);
    }
    korvo::associations::Associations* game(const flow::MiniGameScreen& screen)
    {
        return dynamic_cast<korvo::associations::Associations*>(screen.mini_game());
    }
};

} // namespace

TEST_F(AssociationsHost, TheScreenOwnsTheTextsAndItsCheckButtonWinsTheGame)
{
    start_game();
    auto screen = open(minigames::mini_game_associations, "associations_0");
    auto* associations = game(*screen);
    ASSERT_NE(associations, nullptr);
    EXPECT_EQ(associations->settings().owner_screen, screen.get());
    EXPECT_EQ(associations->settings().skin_path, screen->screen_skin_path());
    ASSERT_EQ(associations->questions().size(), 1u);
    ASSERT_EQ(associations->answers().size(), 1u);
    EXPECT_EQ(associations->questions()[0]->normal_text().parent(), &screen->control());
    EXPECT_EQ(associations->questions()[0]->normal_text().dimensions().x, 5 * 8);
    EXPECT_GT(associations->questions()[0]->normal_text().dimensions().y, 0);
    EXPECT_EQ(associations->task_text()->text(), L"Match them");
    EXPECT_TRUE(screen->test_button().is_visible()) << "the skin places the check button";

    // Unpaired, the check finds nothing right.
    screen->on_check_button();
    steps(2);
    EXPECT_FALSE(screen->completed());
    EXPECT_EQ(packets[korvo::game::logic::game_action_mini_game_complete], 0);

    // Paired by the player's clicks and checked once the answer rests: won.
    click(*associations->questions()[0], *screen);
    click(*associations->answers()[0], *screen);
    EXPECT_EQ(associations->answers()[0]->question_index(), 0);
    steps(120);
    ASSERT_FALSE(associations->answers()[0]->moving());
    screen->on_check_button();
    steps(2);
    EXPECT_TRUE(screen->completed());
    EXPECT_EQ(packets[korvo::game::logic::game_action_mini_game_complete], 1);
}
