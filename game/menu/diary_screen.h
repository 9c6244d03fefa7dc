#pragma once
// The diary: the short texts the story has filed in the player's progress, by chapter.
// One chapter shows at a time, on a page that holds as many of its records as fit;
// the page buttons turn to the records after or before the page, the chapter buttons
// open a chapter (a chapter without records has its button disabled), and Back or Esc
// closes the diary. It only reads the progress.
//
//   shell::push_modal_screen(std::make_shared<menu::DiaryScreen>());
//
// Skin (below "menu/DiaryScreen", application skin): the buttons "/back", "/next_page",
// "/prev_page" and "/chapter_0_button", "/chapter_1_button", ... (the first without a
// "position" ends the list), and the page's text "/page_text" (its place, font and
// colour). The resource group "diary" is active while the screen is up. A chapter opens
// on its last page, the newest records; a record whose language text is missing is left
// off the page (logged), and a record taller than the page gets a page of its own.
#include "game/core/campaign/campaign_progress.h"
#include "game/shell/game_screens.h"

#include <memory>
#include <string>
#include <vector>

namespace fw {
class Graphics;
}
namespace korvo::engine {
class ImageTextPushButton;
class TextSpot;
class TextSpotProp;
} // namespace korvo::engine

namespace korvo::game::menu {

class DiaryScreen : public shell::BasicScreen {
public:
    static constexpr const char* node = "menu/DiaryScreen";
    static constexpr const char* resource_group_name = "diary";

    DiaryScreen();
    ~DiaryScreen() override;

    void on_resources_ready() override;
    void on_escape() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;

    // The page shows the chapter's records [begin, end); a range outside the chapter is
    // logged and changes nothing.
    void show_records(int begin, int end);
    // The records after the page, as many as fit.
    void next_page();
    // The records before the page, as many as fit, filled backwards from its first.
    void prev_page();
    // The chapter on its last page.
    void open_chapter(int chapter);

    // -1 before a chapter is opened.
    int chapter_shown() const { return m_chapter; }
    int record_begin() const { return m_record_begin; }
    int record_end() const { return m_record_end; }
    std::wstring page_text() const;
    // Null until the resources are ready.
    engine::ImageTextPushButton* back_button() const { return m_back.get(); }
    engine::ImageTextPushButton* next_page_button() const { return m_next_page.get(); }
    engine::ImageTextPushButton* prev_page_button() const { return m_prev_page.get(); }
    const std::vector<std::shared_ptr<engine::ImageTextPushButton>>& chapter_buttons() const
    {
        return m_chapter_buttons;
    }

private:
    // The current player's records of the chapter, oldest first; none without a player.
    std::vector<core::DiaryRecord> diary_records(int chapter) const;
    int record_count() const { return int(m_records.size()); }
    bool page_fits() const;
    void update_buttons();
    void make_page_text();
    void make_chapter_buttons();

    std::shared_ptr<engine::ImageTextPushButton> m_back;
    std::shared_ptr<engine::ImageTextPushButton> m_next_page;
    std::shared_ptr<engine::ImageTextPushButton> m_prev_page;
    std::vector<std::shared_ptr<engine::ImageTextPushButton>> m_chapter_buttons;
    int m_chapter = -1;
    std::unique_ptr<engine::TextSpotProp> m_page_prop;
    std::shared_ptr<engine::TextSpot> m_page;
    int m_record_begin = 0;
    int m_record_end = 0;
    // The records of the chapter shown.
    std::vector<core::DiaryRecord> m_records;
    bool m_closing = false;
};

} // namespace korvo::game::menu
