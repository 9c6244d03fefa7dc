// The diary: it opens on the newest chapter that has records, on that chapter's last
// page; pages hold the records that fit, forward from the page's end and backward from
// its start; a chapter without records has its button disabled; a record without a text
// is left out and logged, one taller than the page gets a page of its own; the menu's
// Diary opens it and Back or Esc closes it.
#include "game/menu/diary_screen.h"
#include "game/menu/menu_fixture.h"

#include "base/log_capture.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/text_button.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/session.h"
#include "platform/window/keys.h"
#include "support/tga_image.h"
#include "support/window_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace core = korvo::game::core;
namespace shell = korvo::game::shell;
namespace menu = korvo::game::menu;

// Every letter of the page's font is this wide and each line this high.
constexpr int char_width = 10;
// The font gets this both as its ascent and as its default height, and the page is page_lines
// times as high: 5 * 12 = 60 pixels. A change here keeps the line counts of the cases true, since
// the font and the box both follow it.
constexpr int line_height = 12;
// The page holds five lines: three one-line records with the empty lines between them.
constexpr int page_lines = 5;

// A record's text of so many lines.
std::string lines_of(int lines)
{
    // The breaks are the two characters backslash and n, as a text file holds them, not real
    // newlines: lines_of(3) is A\nA\nA. page_of turns them into newlines for comparing with the
    // page. A count below one still gives a single line.
    std::string text = "A";
    for (int i = 1; i < lines; ++i)
        text += "\\nA";
    return text;
}

// A one-level campaign for the test's scope (the player's progress is made for it), an
// empty one after it (the campaign file is the process's).
struct CampaignScope {
    // A member is destroyed after the destructor's body has run, so the folder still exists while
    // the empty campaign is loaded from it.
    korvo::test::TempDir dir;
    CampaignScope()
    {
        dir.write_file("campaign.xml", R"(<root><campaign type="graph" num_fouls_for_level="3">
            <chapter0 background="map.png" start_level_auto="0">
              <level0 level_button_id="a"><action0 type="game" fname="study"/></level0>
            </chapter0></campaign></root>)");
        // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and
        // cannot stand in a constructor.
        EXPECT_TRUE(core::load_campaign_xml((dir / "campaign.xml").string()));
    }
    ~CampaignScope()
    {
        dir.write_file("empty.xml", "<root><campaign type=\"empty\"/></root>");
        core::load_campaign_xml((dir / "empty.xml").string());
    }
};

// Members are destroyed in reverse order, so the game in app ends before campaign puts the empty
// one in its place. Swapping the two would change the campaign under a running game.
struct DiaryFixture : korvo::test::MenuFixture {
    CampaignScope campaign;
    std::unique_ptr<korvo::test::TestGame> app;

    DiaryFixture()
    {
        write("data/fonts/sheet.tga", korvo::test::solid_tga(16, 16, 0xFFFFFFFFu));
        // Widths are given for the letter A and the space alone, so record texts must keep to
        // those. With one 10-pixel letter to a line nothing comes near the page's width of 400,
        // and a record takes as many lines as its text has.
        write("data/fonts/page.txt", "SetDefaultPointSize 12\nCreateLayer Main\nLayerSetImage Main \"sheet.tga\"\n"
                                     "LayerSetAscent Main " +
                                         std::to_string(line_height) + "\nLayerSetDefaultHeight Main " +
                                         std::to_string(line_height) + "\nLayerSetCharWidths Main [\"A\" \" \"] [" +
                                         std::to_string(char_width) + " " + std::to_string(char_width) + "]\n");
        // The font's id must stay the same as the one the skin's page_text names in write_skin.
        write("data/resources.xml", R"(<ResourceManifest><Resources id="Init"/>
            <Resources id="diary"><Font id="menu/DiaryScreen/page_text/font" path="data/fonts/page.txt"/></Resources>
            </ResourceManifest>)");
        // Three chapter buttons are the default. A test that needs others calls write_skin again
        // before it starts the game, and the later file replaces this one.
        write_skin(3);
    }
    // The diary with that many chapter buttons, and the menu's Diary.
    void write_skin(int chapters, int skipped_button = -1)
    {
        // Button i stands at x = 20 + 130 * i and is 120 wide, so neighbours are 10 pixels apart:
        // 20, 150, 280. A skipped button leaves a gap in the numbering as well as on the screen;
        // the default of -1 matches no button.
        std::string buttons;
        for (int i = 0; i < chapters; ++i)
            if (i != skipped_button)
                buttons += "<chapter_" + std::to_string(i) + "_button position=\"" + std::to_string(20 + 130 * i) +
                           ",20\" dimensions=\"120,36\"/>";
        // The page's height is computed from page_lines and line_height, so what fits can be
        // counted in lines: records of a and b lines share a page when a + b + 1 is at most 5.
        write("data/skin_en.xml", R"(<menu><confirm-close-game type="question"/>
            <main><diary position="412,600" dimensions="200,40"/></main>
            <new-player position="302,284" dimensions="420,200"><edit position="90,88" dimensions="240,32"/>
              <ok position="60,144" dimensions="120,36"/><cancel position="240,144" dimensions="120,36"/></new-player>
            <DiaryScreen position="0,0" dimensions="1024,768">
              <back position="20,700" dimensions="120,36"/><prev_page position="300,700" dimensions="120,36"/>
              <next_page position="600,700" dimensions="120,36"/>)" +
                                      buttons + R"(<page_text position="100,100" dimensions="400,)" +
                                      std::to_string(page_lines * line_height) + R"(" color="0,0,0,255">
                <font id="menu/DiaryScreen/page_text/font"/></page_text>
            </DiaryScreen></menu>)");
    }
    // The texts "menu/diary/r" + n of the number of lines given for each n.
    void write_texts(const std::vector<int>& lines)
    {
        // The index in the vector is the record's number: write_texts({3, 1}) gives r0 three lines
        // and r1 one. A number past the vector's end has no text, which is how a case gets a
        // record without one.
        std::string texts;
        for (std::size_t n = 0; n < lines.size(); ++n)
            texts += "<r" + std::to_string(n) + ">" + lines_of(lines[n]) + "</r" + std::to_string(n) + ">";
        write("data/en.xml", "<menu><window_name>Hidden</window_name><diary>" + texts + "</diary></menu>");
    }
    // The game started with its first player named; the menu on top.
    void start_with_player()
    {
        // The new game is made before the assignment drops the old one, so a test that starts
        // several calls end_game between them. The ASSERT below leaves this helper alone, not the
        // test that called it.
        app = start_past_logo();
        ASSERT_NE(nullptr, name_first_player(*app, L"Ann"));
    }
    // The game ended and its player forgotten, for a case that starts anew.
    void end_game()
    {
        // The game goes first and the save folder after it. Without the removal the next case
        // would start with this case's player and records instead of naming a first player.
        app.reset();
        std::filesystem::remove_all(save_root());
    }
    core::CampaignProgressBase& progress()
    {
        // Nothing on this way is checked, so it needs a started game with a current player.
        return *app->game_screen_system()->session_controller()->session().current_player()->campaign_progress();
    }
    // Records "menu/diary/r" + n, by chapter.
    void file_records(const std::map<int, std::vector<int>>& by_chapter)
    {
        // Checked once, before the loop goes through progress(). The map is walked in ascending
        // order of chapters, and inside a chapter the records are filed in the order of the
        // vector, which is the order the page ranges count in.
        ASSERT_TRUE(app->game_screen_system()->session_controller()->session().current_player()->campaign_progress());
        for (const auto& [chapter, numbers] : by_chapter)
            for (int n : numbers)
                progress().add_diary_record(core::DiaryRecord{"menu/diary/r" + std::to_string(n), chapter});
    }
    menu::DiaryScreen* open_diary()
    {
        // Pushed straight onto the screens without the menu, so the page tests do not depend on
        // the menu's button; the last test goes through the menu instead.
        shell::push_modal_screen(std::make_shared<menu::DiaryScreen>());
        auto* diary = step_to<menu::DiaryScreen>(*app);
        // The screen can be on top before its controls exist, so up to ten more steps are given
        // until the Back button is there. The bound keeps a screen that never makes the button
        // from hanging the test.
        for (int i = 0; i < 10 && diary && !diary->back_button(); ++i)
            app->step();
        return diary;
    }
    static std::wstring page_of(const std::vector<int>& lines)
    {
        // Builds the text the page should show: records are joined by an empty line, so
        // page_of({1, 1, 1}) takes five lines, a full page. An empty list gives an empty string.
        std::wstring page;
        for (int count : lines) {
            if (!page.empty())
                page += L"\n\n";
            std::string text = lines_of(count);
            std::wstring wide;
            // A found pair is two characters long: the inner ++i passes the backslash and the
            // loop's own passes the n. At the last character compare looks at the one that is left
            // and finds no match.
            for (std::size_t i = 0; i < text.size(); ++i)
                if (text.compare(i, 2, "\\n") == 0) {
                    wide += L'\n';
                    ++i;
                } else {
                    wide += wchar_t(text[i]);
                }
            page += wide;
        }
        return page;
    }
};

// Every case is a game of its own, as a player's records would otherwise add up from case to case.
TEST_F(DiaryFixture, TheDiaryOpensTheNewestChapterWithRecordsOnItsLastPage)
{
    struct Case {
        const char* what;
        std::map<int, std::vector<int>> records;
        std::vector<bool> enabled;
        int chapter;
        int begin, end;
        bool prev, next;
    };
    // Three one-line records need 3 lines and 2 empty ones, exactly the 5 of the page. Four would
    // need 7, so the pages are [0, 3) and [3, 4), and the diary opens on the second with one
    // record and a way back.
    const Case cases[] = {
        {"three short records fit one page", {{0, {0, 1, 2}}}, {true, false, false}, 0, 0, 3, false, false},
        {"records in chapters 0 and 2", {{0, {0}}, {2, {1, 2}}}, {true, false, true}, 2, 0, 2, false, false},
        {"four records: the last page", {{1, {0, 1, 2, 3}}}, {false, true, false}, 1, 3, 4, true, false},
        {"no records: chapter 0, empty", {}, {false, false, false}, 0, 0, 0, false, false},
    };
    write_texts({1, 1, 1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_with_player();
        file_records(c.records);
        menu::DiaryScreen* diary = open_diary();
        ASSERT_NE(nullptr, diary);
        ASSERT_EQ(c.enabled.size(), diary->chapter_buttons().size());
        for (std::size_t i = 0; i < c.enabled.size(); ++i)
            EXPECT_EQ(c.enabled[i], diary->chapter_buttons()[i]->is_enabled()) << "chapter " << i;
        EXPECT_EQ(c.chapter, diary->chapter_shown());
        EXPECT_EQ(c.begin, diary->record_begin());
        EXPECT_EQ(c.end, diary->record_end());
        EXPECT_EQ(c.prev, diary->prev_page_button()->is_enabled());
        EXPECT_EQ(c.next, diary->next_page_button()->is_enabled());
        // Each record in these cases has one line, so the expected page is made from the length of
        // the range alone; an empty range gives an empty page.
        EXPECT_EQ(page_of(std::vector<int>(std::size_t(c.end - c.begin), 1)), diary->page_text());
        end_game();
    }
}

// Going forward r0 and r1 take 3 + 1 + 1 = 5 lines and r2 no longer fits. Going back from r4, the
// records r3, r2 and r1 take 1 + 1 + 1 and two empty lines, again 5, and r0 would be too much.
TEST_F(DiaryFixture, PagesFillForwardFromTheEndAndBackwardFromTheStart)
{
    // Lines of the records: going forward the pages are [0, 2), [2, 4) and [4, 5); going
    // back from the last page fills [1, 4), as many before it as fit.
    write_texts({3, 1, 1, 1, 5});
    start_with_player();
    file_records({{0, {0, 1, 2, 3, 4}}});
    menu::DiaryScreen* diary = open_diary();
    ASSERT_NE(nullptr, diary);
    struct Page {
        int begin, end;
    };
    // Both arrows follow from the range alone: forward while records remain after its end, 5 being
    // the number filed, and back while its start is above 0.
    const auto expect_page = [&](Page page, const char* what) {
        EXPECT_EQ(page.begin, diary->record_begin()) << what;
        EXPECT_EQ(page.end, diary->record_end()) << what;
        EXPECT_EQ(page.end < 5, diary->next_page_button()->is_enabled()) << what;
        EXPECT_EQ(page.begin > 0, diary->prev_page_button()->is_enabled()) << what;
    };
    expect_page({4, 5}, "opened on the last page");
    EXPECT_EQ(page_of({5}), diary->page_text());
    diary->prev_page();
    expect_page({1, 4}, "back from the last page");
    EXPECT_EQ(page_of({1, 1, 1}), diary->page_text());
    // Just r0 lies before record 1, so this page is [0, 1) although r1 would fit beside it.
    // Forward from its end gives [1, 4) again: pages are filled from where the reader stands, not
    // from a fixed division.
    diary->prev_page();
    expect_page({0, 1}, "back to the first record");
    diary->next_page();
    expect_page({1, 4}, "forward again");
    diary->open_chapter(0);
    expect_page({4, 5}, "the chapter reopened");

    // A range outside the chapter is refused.
    korvo::test::LogCapture log;
    // The chapter has 5 records, so an end of 6 is past them. The log is captured from just before
    // this call, and the page shown must stay as it was.
    diary->show_records(2, 6);
    expect_page({4, 5}, "unchanged");
    EXPECT_NE(std::string::npos,
              log.text().find("EXPECT: record_begin >= 0 && record_end <= (int)diary_records().size()"))
        << log.text();
}

TEST_F(DiaryFixture, RecordsWithoutTextOrTallerThanThePageStillLetTheChapterOpen)
{
    struct Case {
        const char* what;
        std::vector<int> lines; // of r0, r1, ...
        std::vector<int> filed;
        int begin, end;
        std::vector<int> page;
        const char* logged;
    };
    // r7 has no text, yet it keeps its place in the range: [0, 3) covers three records while the
    // page shows two. In the other case r1 has 7 lines on a page of 5; it is still shown, alone,
    // and r0 is left to the page before.
    const Case cases[] = {
        {"a record whose text is missing is left out", {1, 1}, {0, 7, 1}, 0, 3, {1, 1}, "menu/diary/r7"},
        {"a record taller than the page has a page of its own",
         {1, page_lines + 2},
         {0, 1},
         1,
         2,
         {page_lines + 2},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_texts(c.lines);
        // Capturing begins before the game starts, so the message is found whether it is logged on
        // filing the record or on opening the diary.
        korvo::test::LogCapture log;
        start_with_player();
        file_records({{0, c.filed}});
        menu::DiaryScreen* diary = open_diary();
        ASSERT_NE(nullptr, diary);
        EXPECT_EQ(c.begin, diary->record_begin());
        EXPECT_EQ(c.end, diary->record_end());
        EXPECT_EQ(page_of(c.page), diary->page_text());
        if (c.logged) {
            EXPECT_NE(std::string::npos, log.text().find(c.logged)) << log.text();
        }
        // For the tall record: the page before must end exactly where this one began, so that no
        // record is lost between the two.
        if (c.begin > 0) {
            diary->prev_page();
            EXPECT_EQ(0, diary->record_begin()) << "the page before it";
            EXPECT_EQ(c.begin, diary->record_end());
        }
        end_game();
    }
}

TEST_F(DiaryFixture, ChapterButtonsEndAtTheFirstGapAndOpenTheirChapter)
{
    write_texts({1, 1, 1});
    // Makes the buttons 0, 1 and 3. The diary stops looking at the missing 2, so chapter 3 cannot
    // be shown and chapter 1 is the newest that can.
    write_skin(4, 2);
    start_with_player();
    file_records({{0, {0}}, {1, {1, 2}}, {3, {0}}});
    menu::DiaryScreen* diary = open_diary();
    ASSERT_NE(nullptr, diary);
    ASSERT_EQ(2u, diary->chapter_buttons().size()) << "no button 2: button 3 is not made";
    EXPECT_EQ(1, diary->chapter_shown()) << "chapter 3's records have no button";
    diary->open_chapter(0);
    EXPECT_EQ(page_of({1}), diary->page_text());
    EXPECT_EQ(0, diary->chapter_shown());
}

TEST_F(DiaryFixture, WithoutAPlayerOrChapterButtonsThePageStaysEmpty)
{
    struct Case {
        const char* what;
        int chapters;
        bool player;
        const char* logged;
    };
    const Case cases[] = {
        {"no player", 2, false, "EXPECT: player()"},
        {"no chapter buttons", 0, true, "EXPECT: нет chapters_buttons"},
    };
    write_texts({1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_skin(c.chapters);
        korvo::test::LogCapture log;
        // Records are filed in this branch alone, because file_records goes through the current
        // player, and the other case has none.
        if (c.player) {
            start_with_player();
            file_records({{0, {0}}});
        } else {
            app = start_past_logo();
        }
        menu::DiaryScreen* diary = open_diary();
        ASSERT_NE(nullptr, diary);
        EXPECT_EQ(L"", diary->page_text());
        // This checks something in the case without a player, which has two buttons; without
        // buttons the loop does not run.
        for (const auto& button : diary->chapter_buttons())
            EXPECT_FALSE(button->is_enabled());
        EXPECT_NE(std::string::npos, log.text().find(c.logged)) << log.text();
        end_game();
    }
}

TEST_F(DiaryFixture, TheMenusDiaryOpensItAndBackOrEscClosesIt)
{
    namespace vk = ::platform::os::vk;
    write_texts({1});
    start_with_player();
    file_records({{0, {0}}});
    korvo::test::WindowInput input{[&] { return app->window(); }, [&] { app->step(); }, 2};
    // The pointer is moved to the control's centre before the click. For the Back button at 20,700
    // with a size of 120 by 36 that is the point 80,718.
    const auto click = [&](const korvo::engine::Control& control) {
        const auto at = control.absolute_position();
        const auto size = control.dimensions();
        input.mouse(platform::os::MessageType::mouse_move, at.x + size.x / 2, at.y + size.y / 2);
        input.click(at.x + size.x / 2, at.y + size.y / 2);
    };
    auto* main_menu = top_as<menu::MainMenuScreen>(*app);
    ASSERT_NE(nullptr, main_menu);
    const auto open_from_menu = [&]() -> menu::DiaryScreen* {
        // ADD_FAILURE with a return, since a fatal assertion cannot be used in a lambda that
        // returns a value. The callers' ASSERT_NE then ends the test.
        if (!main_menu->diary_button()) {
            ADD_FAILURE() << "no Diary on the menu";
            return nullptr;
        }
        click(*main_menu->diary_button());
        auto* diary = step_to<menu::DiaryScreen>(*app);
        for (int i = 0; i < 10 && diary && !diary->back_button(); ++i)
            app->step();
        return diary;
    };
    menu::DiaryScreen* diary = open_from_menu();
    ASSERT_NE(nullptr, diary);
    ASSERT_NE(nullptr, diary->back_button());
    EXPECT_EQ(page_of({1}), diary->page_text());
    click(*diary->back_button());
    app->step();
    // Compared by address: the menu under the diary must be the same object as before, not a new
    // one.
    EXPECT_EQ(main_menu, top_as<menu::MainMenuScreen>(*app)) << "Back goes back to the menu";

    // Opened a second time from the same menu, which also shows that its button still works after
    // the first diary was closed.
    ASSERT_NE(nullptr, open_from_menu());
    input.key(vk::escape);
    app->step();
    EXPECT_EQ(main_menu, top_as<menu::MainMenuScreen>(*app)) << "Esc goes back to the menu";
    // Esc must close the diary alone and not go on to end the game from the menu.
    EXPECT_FALSE(app->exiting());
}

} // namespace
