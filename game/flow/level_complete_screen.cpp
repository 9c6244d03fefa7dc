// The results table of a completed level.
#include "level_complete_screen.h"

#include "records_screens.h"
#include "table_layout.h"

#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "framework/graphics.h"
#include "game/shell/session_controller.h"
#include "k/log.h"

#include <string>

namespace korvo::game::flow {


namespace {

const std::string root = LevelCompleteScreen::node;

// Guards the buttons that push a screen: it holds only while this screen is on top and its system
// has no change waiting. A second click that arrives before the first one's push has been carried
// out therefore does nothing, as does a click while the screen belongs to no system.
bool no_change_queued(const screens::Screen& screen)
{
    const screens::ScreenSystem* system = screen.screen_system();
    return system && system->changes_empty() && screen.is_top();
}

} // namespace

// Gives a key only for places inside the ranked range, both ends included: place 3 gives
// "menu/LevelCompleteScreen/result/top_rank/place3", while place 0, a result outside the list,
// gives none.
std::optional<std::string> top_rank_text_key(int place)
{
    if (place < top_rank_first || place > top_rank_last)
        return std::nullopt;
    return root + "/result/top_rank/place" + std::to_string(place);
}

LevelCompleteScreen::LevelCompleteScreen(StrDup level_id, std::function<void()> continue_notify)
    : FlowDialogScreen(node), m_level_id(level_id), m_top_rank_spot(std::make_unique<engine::TextSpot>())
{
    add_button("continue", std::move(continue_notify));
    // Hidden until set_restart_control() supplies the object that carries out the restart, because
    // on_restart() hands that pointer on.
    add_button("restart", [this] { on_restart(); }).hide();
    add_button("records", [this] { on_records(); });
    // The spot's look is read once, here. Without a skin it keeps its defaults, which does not
    // show, since drawing stops early without a skin.
    if (const engine::Skin* skin = engine::skin()) {
        const std::string spot = root + "/result/top_rank";
        m_top_rank_spot->set_break_words(false);
        m_top_rank_spot->set_position(skin->position(spot));
        m_top_rank_spot->set_dimensions(skin->dimensions(spot));
        m_top_rank_spot->set_color(skin->color(spot));
        m_top_rank_spot->set_font(skin->font_by_node(spot));
        m_top_rank_spot->set_line_alignment(engine::TextSpot::align_center);
    }
}

LevelCompleteScreen::~LevelCompleteScreen() = default;

// Only the common skin can turn the screen off; with no common skin or no "enable" value it is on.
bool LevelCompleteScreen::is_enabled()
{
    const engine::Skin* common = engine::common_skin();
    if (!common || !common->value_exist(root, "enable"))
        return true;
    return common->boolean(root, "enable", true);
}

void LevelCompleteScreen::set_restart_control(LevelRestarter* desktop)
{
    // The pointer is kept without ownership, so the desktop has to outlive its use by the restart
    // confirmation.
    m_restart_control = desktop;
    button("restart")->set_visible(true);
}

void LevelCompleteScreen::set_result(int total, int place)
{
    // A flag of its own tells a total of 0, which is drawn, from a total not yet given, which is
    // not.
    m_result_known = true;
    m_total_score = total;
    m_top_place = place;
}

std::wstring LevelCompleteScreen::top_rank_text() const
{
    const engine::Skin* skin = engine::skin();
    const std::optional<std::string> key = top_rank_text_key(m_top_place);
    return skin && key ? skin->text(*key) : std::wstring();
}

// Both columns share one step, stored in the skin as dimensions. With column0 at (40, 100) and an
// interval of (0, 24), row 2 has its text at (40, 148). Without a skin both points are the default
// ones.
LevelCompleteScreen::RowPoints LevelCompleteScreen::bonus_row_points(int row)
{
    const engine::Skin* skin = engine::skin();
    if (!skin)
        return {};
    const std::string table = root + "/table_bonuses";
    const math::Dimensions2<int> interval = skin->dimensions(table + "/strings_interval");
    const math::Point2<int> step{interval.x, interval.y};
    return {table_row_point(skin->position(table + "/column0"), step, row),
            table_row_point(skin->position(table + "/column1"), step, row)};
}

void LevelCompleteScreen::on_records()
{
    if (!no_change_queued(*this))
        return;
    push_modal_screen(create_level_records_screen(m_level_id));
}

void LevelCompleteScreen::on_restart()
{
    if (!no_change_queued(*this))
        return;
    auto confirm = create_confirm_level_restart_screen(m_restart_control);
    // The callback holds a bare this pointer, so this screen must still exist when the
    // confirmation notifies; the results table then closes itself.
    confirm->set_notify([this] { close(); });
    push_modal_screen(confirm);
}

// Uses the skin unchecked, so the caller must have made sure that there is one. It leaves the
// label's font set on the graphics, and the score and total values drawn right after their labels
// rely on that.
void LevelCompleteScreen::draw_label(fw::Graphics& graphics, const std::string& font_node,
                                     const std::string& text_node, const std::string& position_node) const
{
    const engine::Skin* skin = engine::skin();
    graphics.SetFont(skin->font_by_node(font_node));
    const math::Point2<int> at = skin->position(position_node);
    graphics.DrawString(skin->text(text_node), at.x, at.y);
}

void LevelCompleteScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    FlowDialogScreen::on_screen_control_draw(graphics);
    const engine::Skin* skin = engine::skin();
    if (!skin || !control().is_visible())
        return;

    const std::string level_score = root + "/level_score";
    draw_label(graphics, level_score, level_score, level_score);
    const math::Point2<int> score_at = skin->position(level_score + "/value");
    graphics.DrawString(std::to_wstring(m_level_score), score_at.x, score_at.y);

    const std::string table = root + "/table_bonuses";
    draw_label(graphics, table + "/title", table + "/title", table + "/title");
    // The title's label has left its own font set, so the rows' font is chosen after it, once for
    // all rows.
    graphics.SetFont(skin->font_by_node(table));
    for (int i = 0; i < int(m_bonus_rows.size()); ++i) {
        const RowPoints at = bonus_row_points(i);
        graphics.DrawString(m_bonus_rows[std::size_t(i)].text, at.text.x, at.text.y);
        graphics.DrawString(std::to_wstring(m_bonus_rows[std::size_t(i)].value), at.value.x, at.value.y);
    }

    if (m_result_known) {
        const std::string total = root + "/result/total_level_score";
        draw_label(graphics, total, total, root + "/result");
        const math::Point2<int> total_at = skin->position(root + "/result/value");
        graphics.DrawString(std::to_wstring(m_total_score), total_at.x, total_at.y);
    }

    // Looked up at each draw, so a later set_result() shows without further calls. An empty text
    // covers an unranked place and a missing skin text alike.
    const std::wstring rank = top_rank_text();
    if (!rank.empty()) {
        m_top_rank_spot->set_text(rank);
        m_top_rank_spot->draw(graphics);
    }
}

std::shared_ptr<LevelCompleteScreen> create_level_complete_screen(StrDup level_id,
                                                                  std::function<void()> continue_notify)
{
    return std::make_shared<LevelCompleteScreen>(level_id, std::move(continue_notify));
}

} // namespace korvo::game::flow
