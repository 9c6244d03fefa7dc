#pragma once
// The results table that closes a completed level: the level score, one row per end
// bonus, the total after the bonuses and the rank text of the result's place among
// the level's best (places 1 to 10 only). Continue runs the raiser's notify; restart
// asks first; records opens the level's records once per click, however quickly the
// player clicks.
//
//   auto screen = create_level_complete_screen(level_id, [&] { end_level(); });
//   screen->set_restart_control(&desktop);
//   screen->set_bonus_rows(rows);
//   screen->set_level_score(score);
//   screen->set_result(total, place);
//   push_modal_screen(screen);
#include "flow_dialogs.h"

#include "k/math/vector2.h"
#include "k/str_dup.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvo::engine {
class TextSpot;
}

namespace korvo::game::flow {

class LevelCompleteScreen : public FlowDialogScreen {
public:
    static constexpr const char* node = "menu/LevelCompleteScreen";
    struct BonusRow {
        std::wstring text;
        std::int32_t value = 0;
    };

    LevelCompleteScreen(StrDup level_id, std::function<void()> continue_notify);
    ~LevelCompleteScreen() override;

    // Shows the restart button, which restarts through this desktop once confirmed.
    void set_restart_control(LevelRestarter* desktop);
    void set_bonus_rows(const std::vector<BonusRow>& rows) { m_bonus_rows = rows; }
    void set_level_score(int score) { m_level_score = score; }
    // place is 1-based; 0 when the result is not in the level's list.
    void set_result(int total, int place);
    // The common skin's "enable" of the node; absent means on.
    static bool is_enabled();

    void on_records();
    void on_restart();
    void on_screen_control_draw(fw::Graphics& graphics) override;

    const std::vector<BonusRow>& bonus_rows() const { return m_bonus_rows; }
    // The rank text shown now (empty when none).
    std::wstring top_rank_text() const;
    // Where row i's text and value are drawn: the columns' positions plus i times the
    // skin's "strings_interval".
    struct RowPoints {
        math::Point2<int> text, value;
    };
    static RowPoints bonus_row_points(int row);

private:
    void draw_label(fw::Graphics& graphics, const std::string& font_node, const std::string& text_node,
                    const std::string& position_node) const;

    StrDup m_level_id;
    std::vector<BonusRow> m_bonus_rows;
    bool m_result_known = false;
    int m_total_score = 0;
    int m_top_place = 0;
    int m_level_score = 0;
    std::unique_ptr<engine::TextSpot> m_top_rank_spot;
    LevelRestarter* m_restart_control = nullptr;
};

std::shared_ptr<LevelCompleteScreen> create_level_complete_screen(StrDup level_id,
                                                                  std::function<void()> continue_notify);

} // namespace korvo::game::flow
