// The bonus-task panel: it slides in while the bonus group holds elements, numbers its
// lines under the title, crosses out a line whose element was erased and slides away
// once the group is empty.
#include "task_panel_fixture.h"

#include "game/level/hud/bonus_task_interface.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/gui/images_cache.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/skin_files.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

namespace {

namespace level = korvo::game::level;
namespace logic = korvo::game::logic;
using korvo::test::TaskPanel;

// The fixture builds a whole level HUD over a list of three task groups, and the tests reach the
// bonus panel through that HUD. The constructor has to put the texts and the skin in place before
// it makes the Interface, and then gives the list to the game. A test then moves elements into an
// output group and advances time, while the list, shared by the fixture and the game, decides what
// the panel shows.
class BonusPanel : public TaskPanel {
protected:
    BonusPanel()
    {
        make_hud(korvo::test::one_column_layout,
                 "<menu><game><interface><BonusTask><title>Bonus</title></BonusTask></interface></game>"
                 "<groups><g0>Cups</g0><g1>Keys</g1><g2>Coins</g2></groups></menu>");
        // The panel reads its place from the common skin when it is made: a second HUD.
        common = std::make_unique<korvo::test::SkinFileScope>(korvo::test::SkinFileScope::common, common_skin);
        korvo::engine::PropertyManagerSelecter::instance()->register_property_manager(
            korvo::engine::lang_property_manager_id, "");
        // The new Interface is complete before the assignment frees the previous one, so for a
        // moment both exist on the same host and sender.
        hud = std::make_unique<level::Interface>(host, &sender);
        list = std::make_shared<logic::TasksListGroups>();
        // The order of the keys gives the task indices used below: g0 is 0 and g2 is 2.
        for (const char* key : {"g0", "g1", "g2"})
            list->set_group_keys(key, {}, 1);
        host.game().set_task_list(list, false);
    }
    // Asks the current hud at each call: one test replaces the HUD, and a reference kept from
    // before could outlive its owner.
    level::BonusTaskInterface& bonus() { return hud->bonus_task_interface(); }

    // The panel travels from x = -200 to x = 0 at a constant y = 100. The title gap of 7 and the
    // item gap of 3 lead to the line positions 0, 7 and 7 + 3 = 10.
    static constexpr const char* common_skin =
                                      "<menu><game><interface><BonusTask position_src=\"-200;100\" position_dst=\"0;100\" "
                                      "plane_index=\"0\"><elements_box position=\"10;20\" dimensions=\"180;200\" "
                                      "title_interval_y=\"7\" items_interval_y=\"3\"/>"
                                      "<Element><DisappearanceByCrossParams cross_time=\"0.5\" alpha_dst=\"100\" "
                                      "alpha_speed=\"255\"/></Element></BonusTask></interface></game></menu>";
    std::unique_ptr<korvo::test::SkinFileScope> common;
    std::shared_ptr<logic::TasksListGroups> list;
};

TEST_F(BonusPanel, an_empty_bonus_group_never_shows_the_panel)
{
    EXPECT_EQ(600000000, bonus().level()) << "plane_index 0 draws below the other panels";
    run(3.0f);
    EXPECT_EQ(level::BonusTaskInterface::hidden, bonus().state());
    EXPECT_TRUE(bonus().items().empty());
}

TEST_F(BonusPanel, lines_are_numbered_under_the_title_and_crossed_when_done)
{
    // Task 2 enters before task 0, yet the rows expect 0 first: lines follow the task index, not
    // the order of entry.
    list->add_to_output_group(1, 2);
    list->add_to_output_group(1, 0);
    hud->update_panels(0.01f);
    ASSERT_EQ(level::BonusTaskInterface::appearing, bonus().state());
    const auto& items = bonus().items();
    ASSERT_EQ(3u, items.size());
    struct Row {
        int task_index;
        std::wstring text;
        int y;
    };
    // Without fonts the lines have no height: the gaps alone place them.
    for (std::size_t i = 0; i < 3; ++i) {
        // The leading number is the line's place, not its task index, so task 2 reads "2." as the
        // second line. The row is copied out because the temporary vector dies with this
        // statement.
        const Row row = std::vector<Row>{{level::BonusTaskInterface::title_index, L"Bonus", 0}, {0, L"1. Cups 1", 7},
                                         {2, L"2. Coins 1", 10}}[i];
        EXPECT_EQ(row.task_index, items[i].task_index) << i;
        EXPECT_EQ(row.text, items[i].text) << i;
        EXPECT_EQ(row.y, items[i].y) << i;
    }
    run(3.0f);
    EXPECT_EQ(level::BonusTaskInterface::shown, bonus().state()) << "slid in in about two seconds";
    EXPECT_FLOAT_EQ(0.0f, bonus().position().x);
    EXPECT_EQ((level::HudRect{0, 100, 0, 100}), bonus().rect()) << "no panel picture: a rectangle without size";

    // The list announces an erasure through the level's sender (no level here: by hand).
    auto erase = [&](int index) {
        // The element goes first and the packet follows, so whoever handles the packet already
        // finds the list changed.
        list->erase_element(static_cast<std::uint32_t>(index));
        sender.send_packet(logic::GameAction(logic::game_action_after_erase_from_task,
                                             std::make_shared<logic::GameActionData_EraseFromTask>(1, index)));
    };
    erase(0);
    EXPECT_TRUE(bonus().items()[1].crossed);
    EXPECT_FALSE(bonus().items()[2].crossed);
    run(0.2f);
    EXPECT_EQ(level::BonusTaskInterface::shown, bonus().state()) << "one bonus element is left";
    erase(2);
    // Far shorter than the cross_time of 0.5, so the panel must start to leave without waiting for
    // the last line to be crossed out.
    run(0.05f);
    EXPECT_EQ(level::BonusTaskInterface::hiding, bonus().state());
    run(2.0f);
    EXPECT_EQ(level::BonusTaskInterface::hidden, bonus().state()) << "slid out in about 1.5 s";
    EXPECT_TRUE(bonus().items().empty());
}

TEST_F(BonusPanel, the_upper_frame_lies_over_the_bonus_panel_and_under_the_task_list)
{
    // The bonus picture is green, the frame red where it covers the panel's top rows.
    korvo::game::gui::ImagesCache::set_image_loader([](const std::string& path, bool) -> std::shared_ptr<fw::Image> {
        auto image = std::make_shared<fw::MemoryImage>(path.find("bonus_task") != std::string::npos ? 50 : 1024, 110);
        image->Clear();
        if (path.find("bonus_task") != std::string::npos)
            image->Fill(0xFF00FF00u);
        else
            for (int x = 0; x < 1024; ++x)
                image->SetPixel(x, 105, 0xFFFF0000u);
        image->BitsChanged();
        return image;
    });
    // The loader is static and would outlast this test; the guard resets it even when a failed
    // ASSERT returns early.
    struct LoaderGuard {
        ~LoaderGuard() { korvo::game::gui::ImagesCache::set_image_loader(nullptr); }
    } guard;
    // The fixture's HUD was made before the loader was set, so another is built, and only then is
    // the loading action sent for it to hear.
    hud = std::make_unique<level::Interface>(host, &sender);
    sender.send(logic::GameAction(logic::game_action_level_action_loading));
    ASSERT_TRUE(hud->upper_image());
    list->add_to_output_group(1, 0);
    hud->update_panels(0.01f);
    run(3.0f);
    ASSERT_EQ(level::BonusTaskInterface::shown, bonus().state());
    auto target = std::make_shared<fw::MemoryImage>(1024, 768);
    target->Clear();
    {
        // The block ends the life of the drawing object before the pixels are read.
        fw::Graphics g(target.get());
        hud->draw(g, 0.f);
    }
    // The mask drops alpha. Row 105 lies inside the panel, whose top is y = 100, and is the one
    // row painted red.
    EXPECT_EQ(target->GetPixel(10, 105) & 0xFFFFFFu, 0xFF0000u) << "the frame covers the panel";
    EXPECT_EQ(target->GetPixel(10, 120) & 0xFFFFFFu, 0x00FF00u) << "the panel shows below the frame's edge";
}

} // namespace
