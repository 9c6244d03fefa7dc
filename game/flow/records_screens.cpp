// The score tables and the choices around them.
#include "records_screens.h"

#include "table_layout.h"

#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "game/core/campaign/results.h"
#include "game/core/campaign/session.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "k/io/file.h"
#include "k/log.h"

namespace korvo::game::flow {

using shell::BasicScreen;
using shell::SessionControllerBase;
using shell::make_skin_title;
using shell::session_controller;

namespace {

korvo::LogChannel log_records("Game.Records", korvo::log_kind_error);

// Null while no controller exists; the screens then show an empty table instead of failing.
core::Session* controller_session()
{
    SessionControllerBase* controller = session_controller();
    return controller ? &controller->session() : nullptr;
}

} // namespace

// ---- ScoreTableScreen ----

ScoreTableScreen::ScoreTableScreen(const std::string& skin_path) : BasicScreen(skin_path) { load_panel_and_title(); }

// Panel and title are both optional: a node without a "position" is skipped silently. A panel that
// has a position but no image is logged, and the draw then leaves it out.
void ScoreTableScreen::load_panel_and_title()
{
    const engine::Skin* skin = engine::skin();
    if (!skin)
        return;
    const std::string panel_node = screen_skin_path() + "/panel";
    if (skin->value_exist(panel_node, "position")) {
        m_panel = skin->image_no_throw(panel_node);
        m_panel_position = skin->position(panel_node);
        if (!m_panel)
            log_records.entry() << "the table's panel " << panel_node << " cannot be loaded" << std::endl;
    }
    const std::string title_node = screen_skin_path() + "/title";
    if (skin->value_exist(title_node, "position"))
        m_title = make_skin_title(title_node);
}

ScoreTableScreen::~ScoreTableScreen() = default;

engine::ImageTextPushButton& ScoreTableScreen::add_button(const std::string& name, std::function<void()> on_click)
{
    return m_buttons.add(control(), screen_skin_path(), name, std::move(on_click));
}

engine::ImageTextPushButton* ScoreTableScreen::button(const std::string& name) const { return m_buttons.button(name); }

void ScoreTableScreen::click(const std::string& name) { m_buttons.click(name); }

void ScoreTableScreen::clear_rows()
{
    m_spots.clear();
    // The largest size_t stands for "no new entry". In the draw 2 * row + 1 wraps round to that
    // same largest value, which is never below the number of spots, so no band is drawn.
    m_latest_row = std::size_t(-1);
}

// Builds one cell of the table. The dimensions are set last because they are measured from the
// text, which needs its font first; the band behind a new entry relies on them. Without a skin the
// cell has only its text, which is enough for rows().
std::shared_ptr<engine::StringSpot> ScoreTableScreen::column_spot(const std::string& column, const std::wstring& text,
                                                                  std::size_t row) const
{
    auto spot = std::make_shared<engine::StringSpot>();
    if (const engine::Skin* skin = engine::skin()) {
        const std::string node = screen_skin_path() + "/" + column;
        spot->set_font(skin->font_by_node(node + "/font"));
        spot->set_color(skin->color(node));
        spot->set_text(text);
        spot->set_position(table_row_point(skin->position(node), skin->offset(node), int(row)));
        spot->set_dimensions(spot->text_size());
    } else {
        spot->set_text(text);
    }
    return spot;
}

void ScoreTableScreen::add_row(const std::string& name, std::int32_t score, bool latest)
{
    // Each row takes two neighbouring spots, the name at the even index and the score at the odd
    // one. With 6 spots stored the new row is 3, and its spots become 6 and 7. Other methods find
    // cells by this pairing, so the two pushes must stay together and in this order.
    const std::size_t row = m_spots.size() / 2;
    m_spots.push_back(column_spot("name", korvo::to_wide(name), row));
    m_spots.push_back(column_spot("score", std::to_wstring(score), row));
    if (latest) {
        // If several rows are added as latest, each gets the marked text colour, but the band and
        // the flag in rows() follow the last one.
        m_latest_row = row;
        for (std::size_t i = m_spots.size() - 2; i < m_spots.size(); ++i)
            m_spots[i]->set_color(fw::Color::from_argb(latest_text_argb));
    }
}

std::vector<ScoreTableScreen::Row> ScoreTableScreen::rows() const
{
    std::vector<Row> rows;
    for (std::size_t i = 0; i + 1 < m_spots.size(); i += 2)
        rows.push_back({m_spots[i]->text(), m_spots[i + 1]->text(), i / 2 == m_latest_row});
    return rows;
}

// The at() calls throw std::out_of_range for a row that is not in the table.
math::Point2<int> ScoreTableScreen::name_position(std::size_t row) const { return m_spots.at(2 * row)->position(); }
math::Point2<int> ScoreTableScreen::score_position(std::size_t row) const
{
    return m_spots.at(2 * row + 1)->position();
}

// Paints from back to front: the base screen, panel, title, band, then the texts. The spots come
// last so that the band does not tint them.
void ScoreTableScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    BasicScreen::on_screen_control_draw(graphics);
    if (m_panel)
        graphics.DrawImage(m_panel.get(), static_cast<float>(m_panel_position.x),
                           static_cast<float>(m_panel_position.y));
    if (m_title)
        m_title->draw(graphics);
    if (2 * m_latest_row + 1 < m_spots.size()) {
        // A soft band from the name's left to the score's right, a little taller than the
        // line, so that the new entry stands out from the rows round it.
        const engine::StringSpot& name = *m_spots[2 * m_latest_row];
        const engine::StringSpot& score = *m_spots[2 * m_latest_row + 1];
        // The min and max make the band cover both cells whichever column stands on the left. With
        // the name at x 100 and a score 50 wide at x 300, the band runs from 92 to 358, so it is
        // 266 wide.
        const int left = std::min(name.position().x, score.position().x) - 8;
        const int right = std::max(name.position().x + name.dimensions().x, score.position().x + score.dimensions().x) + 8;
        const int top = std::min(name.position().y, score.position().y) - 3;
        const int bottom = std::max(name.position().y + name.dimensions().y, score.position().y + score.dimensions().y) + 3;
        graphics.SetDrawMode(fw::DRAWMODE_NORMAL);
        graphics.SetColor(fw::Color::from_argb(latest_band_argb));
        graphics.FillRect(left, top, right - left, bottom - top);
    }
    for (const auto& spot : m_spots)
        spot->draw(graphics);
}

// ---- BestResultsScreen ----

BestResultsScreen::BestResultsScreen(core::Session* session) : ScoreTableScreen(node), m_session(session)
{
    add_button("cancel", [this] { on_escape(); });
    add_button("clear", [this] { on_clear_button(); });
    // Must follow the add_button calls, because fill() uses the "clear" button without a null
    // check.
    fill();
}

// The controller is asked on each call rather than once, so a screen made without a session
// follows whatever session the controller has at that moment.
core::Session* BestResultsScreen::session() const { return m_session ? m_session : controller_session(); }

void BestResultsScreen::fill()
{
    clear_rows();
    core::Session* session = this->session();
    const std::vector<core::ResultEntry> entries =
        session ? session->best_results(table_rows_max) : std::vector<core::ResultEntry>();
    // Nothing to clear means no clear button; a missing session gives an empty list and so ends
    // here too.
    button("clear")->set_enabled(!entries.empty());
    for (const core::ResultEntry& entry : entries) {
        const auto* result = dynamic_cast<const core::GameScoreResult*>(entry.result.get());
        // An entry whose result is of another type has no score to show. It is reported and
        // skipped, and the rows after it close up because add_row numbers them by what is already
        // stored.
        if (!soft_check(result != nullptr, "result"))
            continue;
        add_row(entry.player_name, result->score(), session->results_manager().is_latest(result));
    }
}

bool BestResultsScreen::clear_enabled() const { return button("clear")->is_enabled(); }

void BestResultsScreen::on_activated()
{
    // The base class handles the activation first, then the rows are read again from the session.
    ScoreTableScreen::on_activated();
    fill();
}

// Nothing is removed here: the results go only if the confirmation runs its notify. The notify
// holds a bare pointer to this screen, so this screen has to outlive the confirmation.
void BestResultsScreen::on_clear_button()
{
    auto confirm = create_confirm_remove_results_screen();
    confirm->set_notify([this] { clear_results(); });
    push_modal_screen(confirm);
}

// Clears first and loads the defaults second, so that the clear does not touch the freshly loaded
// ones. The table itself is left as it was; the rows change when on_activated() calls fill()
// again.
void BestResultsScreen::clear_results()
{
    if (core::Session* session = this->session()) {
        session->clear_results();
        session->load_default_best_results();
    }
}

std::shared_ptr<BestResultsScreen> create_best_results_screen(core::Session* session)
{
    return std::make_shared<BestResultsScreen>(session);
}

// ---- LevelRecordsScreen ----

LevelRecordsScreen::LevelRecordsScreen(StrDup level_id, core::Session* session)
    : ScoreTableScreen(node), m_level_id(level_id), m_session(session)
{
    add_button("ok", [this] { on_escape(); });
    fill();
}

// Filled by the constructor and not again on activation, unlike the best results, so a caller that
// changes the records must call it to see them. Without a session the table stays empty.
void LevelRecordsScreen::fill()
{
    clear_rows();
    core::Session* session = m_session ? m_session : controller_session();
    if (!session)
        return;
    for (const core::LevelResultPtr& record : session->results_manager().results_of(m_level_id, table_rows_max)) {
        // Records of a kind without a score are passed over silently, so fewer rows than the
        // requested maximum may appear.
        const auto* score = dynamic_cast<const core::ScoreLevelResult*>(record.get());
        if (score)
            add_row(std::string(score->player_name().c_str()), score->score(),
                    session->results_manager().is_latest(score));
    }
}

std::shared_ptr<LevelRecordsScreen> create_level_records_screen(StrDup level_id, core::Session* session)
{
    return std::make_shared<LevelRecordsScreen>(level_id, session);
}

// ---- ConfirmRemoveResultsScreen ----

ConfirmRemoveResultsScreen::ConfirmRemoveResultsScreen() : FlowDialogScreen(node)
{
    add_button("ok", [this] { on_forward(); });
    add_button("cancel", [this] { on_escape(); });
}

// Only this path hands over the notify; on_escape() gives none, so cancelling leaves the results
// alone.
void ConfirmRemoveResultsScreen::on_forward() { answer_and_close(m_notify); }

void ConfirmRemoveResultsScreen::on_escape() { answer_and_close(); }

std::shared_ptr<ConfirmRemoveResultsScreen> create_confirm_remove_results_screen()
{
    return std::make_shared<ConfirmRemoveResultsScreen>();
}

// ---- ContinueSavedGameScreen ----

ContinueSavedGameScreen::ContinueSavedGameScreen()
    : FlowDialogScreen(node), m_score_spot(std::make_unique<engine::StringSpot>()),
      m_stage_spot(std::make_unique<engine::StringSpot>())
{
    // The three buttons share one path through report(), which differs only in the id it passes.
    // None of them closes the dialog.
    add_button("load-saved-game", [this] { report(id_load_saved_game); });
    add_button("start-new-game", [this] { report(id_start_new_game); });
    add_button("cancel", [this] { report(id_cancel); });
}

// The spots are held by unique_ptr to a type the header only declares, so the destructor has to be
// defined where that type is complete.
ContinueSavedGameScreen::~ContinueSavedGameScreen() = default;

// Fonts and colours are taken from the skin here rather than in the constructor, after the base
// class has done its own part. Without a skin both spots keep their defaults.
void ContinueSavedGameScreen::on_resources_ready()
{
    FlowDialogScreen::on_resources_ready();
    if (const engine::Skin* skin = engine::skin()) {
        const std::string root = node;
        m_score_spot->set_font(skin->font_by_node(root + "/score/font"));
        m_score_spot->set_color(skin->color(root + "/score"));
        m_stage_spot->set_font(skin->font_by_node(root + "/game-stage/font"));
        m_stage_spot->set_color(skin->color(root + "/game-stage"));
    }
}

void ContinueSavedGameScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    FlowDialogScreen::on_screen_control_draw(graphics);
    m_score_spot->draw(graphics);
    m_stage_spot->draw(graphics);
}

// Without a notify a click has no effect at all, so the creator must set one before the dialog can
// be left through it.
void ContinueSavedGameScreen::report(ButtonId id)
{
    if (m_notify)
        m_notify(id);
}

std::shared_ptr<ContinueSavedGameScreen> create_continue_saved_game_screen()
{
    return std::make_shared<ContinueSavedGameScreen>();
}

// ---- SelectGameModeScreen ----

SelectGameModeScreen::SelectGameModeScreen() : FlowDialogScreen(node)
{
    add_button("campaign", [this] { report(id_campaign); });
    add_button("single", [this] { report(id_single); });
    add_button("back", [this] { report(id_back); });
}

// Passes on the choice and leaves the screen open; with no notify set the press is dropped.
void SelectGameModeScreen::report(ButtonId id)
{
    if (m_notify)
        m_notify(id);
}

std::shared_ptr<SelectGameModeScreen> create_select_game_mode_screen()
{
    return std::make_shared<SelectGameModeScreen>();
}

} // namespace korvo::game::flow
