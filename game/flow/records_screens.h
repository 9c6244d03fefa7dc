#pragma once
// The score tables outside a level and the choices around them: the game's best
// results (with clearing behind a confirmation), one level's records, the offer to
// continue a saved game, and the choice of the game mode.
//
// A table is two columns of one-line texts (name, score); each column's node gives
// its first row's "position", the "offset" from one row to the next, its "/font" and
// its "color". A table shows at most ten entries. The screen's "panel" (an image of
// the resource list at its node, drawn at its "position") stands behind the table, and
// its "title" (a text laid out as the dialogs' titles are) over it.
#include "flow_dialogs.h"
#include "game/flow/named_buttons.h"

#include "k/str_dup.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
}
namespace korvo::engine {
class ImageTextPushButton;
class StringSpot;
class TextSpot;
} // namespace korvo::engine
namespace korvo::game::core {
class Session;
}

namespace korvo::game::flow {

inline constexpr unsigned table_rows_max = 10;

// The rows of a name and score table over a plain screen.
class ScoreTableScreen : public shell::BasicScreen {
public:
    explicit ScoreTableScreen(const std::string& skin_path);
    ~ScoreTableScreen() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;
    void on_escape() override { close(); }

    struct Row {
        std::wstring name;
        std::wstring score;
        bool latest = false; // the player's new entry, shown marked
    };
    // The colour of the new entry's texts, and of the band behind it.
    static constexpr std::uint32_t latest_text_argb = 0xFFFFD75Au;
    static constexpr std::uint32_t latest_band_argb = 0x50FFD75Au;
    // The rows as shown, in table order.
    std::vector<Row> rows() const;
    // Where the spot of a row's name or score stands.
    math::Point2<int> name_position(std::size_t row) const;
    math::Point2<int> score_position(std::size_t row) const;
    // The panel behind the table and where it stands, and the title; null without them.
    const std::shared_ptr<fw::Image>& panel() const { return m_panel; }
    math::Point2<int> panel_position() const { return m_panel_position; }
    const engine::TextSpot* title() const { return m_title.get(); }

protected:
    void clear_rows();
    void add_row(const std::string& name, std::int32_t score, bool latest = false);
    engine::ImageTextPushButton& add_button(const std::string& name, std::function<void()> on_click);

public:
    // The button of that name, or null.
    engine::ImageTextPushButton* button(const std::string& name) const;
    void click(const std::string& name);

private:
    std::shared_ptr<engine::StringSpot> column_spot(const std::string& column, const std::wstring& text,
                                                    std::size_t row) const;
    void load_panel_and_title();
    NamedButtons m_buttons;
    std::vector<std::shared_ptr<engine::StringSpot>> m_spots;
    std::size_t m_latest_row = std::size_t(-1);
    std::shared_ptr<fw::Image> m_panel;
    math::Point2<int> m_panel_position{0, 0};
    std::shared_ptr<engine::TextSpot> m_title;
};

// Refilled each time it becomes active (after the clear confirmation, say).
class BestResultsScreen : public ScoreTableScreen {
public:
    static constexpr const char* node = "menu/best-results";
    // Null takes the session of the game's controller.
    explicit BestResultsScreen(core::Session* session = nullptr);
    void fill();
    void on_clear_button();
    void clear_results();
    bool clear_enabled() const;

protected:
    void on_activated() override;

private:
    core::Session* session() const;
    core::Session* m_session;
};
std::shared_ptr<BestResultsScreen> create_best_results_screen(core::Session* session = nullptr);

class LevelRecordsScreen : public ScoreTableScreen {
public:
    static constexpr const char* node = "menu/LevelRecordsScreen";
    LevelRecordsScreen(StrDup level_id, core::Session* session = nullptr);
    void fill();
    StrDup level_id() const { return m_level_id; }

private:
    StrDup m_level_id;
    core::Session* m_session;
};
std::shared_ptr<LevelRecordsScreen> create_level_records_screen(StrDup level_id, core::Session* session = nullptr);

// "Clear the best results?": ok (Enter) closes and runs the notify, cancel (Esc) closes.
class ConfirmRemoveResultsScreen : public FlowDialogScreen {
public:
    static constexpr const char* node = "menu/confirm-remove-results";
    ConfirmRemoveResultsScreen();
    void set_notify(std::function<void()> notify) { m_notify = std::move(notify); }
    void on_forward() override;
    void on_escape() override;

private:
    std::function<void()> m_notify;
};
std::shared_ptr<ConfirmRemoveResultsScreen> create_confirm_remove_results_screen();

// Load the saved game, start anew, or cancel. The creator closes it; Esc reports
// cancel and Enter does nothing.
class ContinueSavedGameScreen : public FlowDialogScreen {
public:
    static constexpr const char* node = "menu/continue-saved-game";
    enum ButtonId { id_cancel = 0, id_load_saved_game = 1, id_start_new_game = 2 };
    ContinueSavedGameScreen();
    ~ContinueSavedGameScreen() override;
    void set_notify(std::function<void(ButtonId)> notify) { m_notify = std::move(notify); }
    void on_escape() override { report(id_cancel); }
    void on_resources_ready() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;

private:
    void report(ButtonId id);
    std::function<void(ButtonId)> m_notify;
    // Styled from the skin; nothing yet gives them a text.
    std::unique_ptr<engine::StringSpot> m_score_spot, m_stage_spot;
};
std::shared_ptr<ContinueSavedGameScreen> create_continue_saved_game_screen();

// Campaign, single game or back; only the buttons answer, and the creator closes it.
class SelectGameModeScreen : public FlowDialogScreen {
public:
    static constexpr const char* node = "menu/select-gamemode";
    enum ButtonId { id_campaign = 0, id_single = 1, id_back = 2 };
    SelectGameModeScreen();
    void set_notify(std::function<void(ButtonId)> notify) { m_notify = std::move(notify); }

private:
    void report(ButtonId id);
    std::function<void(ButtonId)> m_notify;
};
std::shared_ptr<SelectGameModeScreen> create_select_game_mode_screen();

} // namespace korvo::game::flow
