/*
 * Draws the room where trophies bought with campaign score stand, sells further ones and starts
 * the campaign's levels. Screen events drive it: once the resources are ready the buttons and then
 * the shop are built, showing the room makes the renderers of the owned trophies, activation
 * brings chapter and background up to date, and the calculation step moves lessons, renderers and
 * shop. Clicks and free trophies both end in buy(), which changes the player's progress and adds a
 * renderer. Session, player and progress may be absent, so they are looked up at each use instead
 * of being kept. The ways out share m_closing, so the room closes once.
 */
#include "game/menu/trophy_screen.h"

#include "data_access/config.h"
#include "engine/app.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "engine/sound.h"
#include "framework/graphics.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/level_actions.h"
#include "game/core/campaign/session.h"
#include "game/flow/flow_dialogs.h"
#include "game/flow/records_screens.h"
#include "game/level/level_tutor.h"
#include "game/level/minigame_lessons.h"
#include "game/logic/objects/game_action.h"
#include "game/menu/campaign_manager.h"
#include "game/menu/options_screen.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/effects/trophy_renderer.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "imaging/images/memory_image.h"
#include "k/io/file.h"
#include "k/log.h"
#include "k/substitute.h"

#include <algorithm>
#include <ostream>

namespace korvo::game::menu {
using scene::BasicRenderer;
using shell::BasicScreen;
using scene::GameActionData_Trophy;
using flow::GameBreakScreen;
using shell::ScreenSystem;
using shell::SessionControllerBase;
using scene::StarEntries;
using scene::TrophyAppearRenderer;
using level::Tutor;
using level::TutorOwner;
using flow::create_best_results_screen;
using flow::create_game_break_screen;
using scene::create_take_obj_effect_on_screen;
using shell::make_skin_title;
using shell::pop_screen;
using shell::push_modal_screen;
using shell::screen_system;

namespace {

korvo::LogChannel log_trophy("Game.TrophyRoom", korvo::log_kind_error);

engine::ConfigValueReadOnly<bool> cfg_show_all_trophies("debug/@show_all_trophys", false);
engine::ConfigValueReadOnly<std::string> cfg_start_level_id("debug/@start_level_id", "");
engine::ConfigValueReadOnly<bool> cfg_play_all_game_actions("debug/@play_all_game_actions", false);
engine::ConfigValueReadOnly<bool> cfg_buttons_for_all_levels("debug/@buttons_for_all_levels", false);
// Serves the column layout of the debug level buttons: it decides how many of them fit under one
// another.
engine::ConfigValueReadOnly<int> cfg_screen_height("screen/@ly", 768);

// Prefix of the room's skin nodes; buttons, chapters, the coin line and the view mode's settings
// are all looked up below it.
const std::string root = TrophyScreen::node;

// The debug start level runs once per process, whichever room is opened.
bool g_start_level_run = false;

// Length of one calculation step, from milliseconds to seconds: 10 ms gives 0.01. Without an
// application it is 0, so nothing timed moves.
float step_seconds()
{
    const engine::App* application = engine::app();
    return float(application ? application->step_ms() : 0) / 1000.0f;
}

void play_once(const char* sound) { engine::play_sound_file(sound, false, false); }

// Chapter 2 gives the room's node followed by "/chapter2"; the number is the chapter's own index,
// not a position in a list.
std::string chapter_node(int chapter) { return root + "/chapter" + std::to_string(chapter); }

// Null while there is no screen system or it holds no controller; callers must test it before
// asking for the session.
SessionControllerBase* controller_if_any()
{
    ScreenSystem* screens = screen_system();
    return screens ? screens->session_controller().get() : nullptr;
}

// The file name of the level a game action plays, without its folder.
std::wstring level_file_name(const core::LevelActionDescriptor& action)
{
    // An action with other data, or with none, makes the cast null; the path is then empty and so
    // is the resulting name.
    const auto* game = dynamic_cast<const core::LevelActionData_Game*>(action.data.get());
    const std::string path = game ? game->fname : std::string();
    // Either kind of slash ends the folder part. In "levels/a/b.xml" the last one is at 8, so the
    // name starts at 9 and is "b.xml"; a path without a slash is taken whole.
    const std::size_t slash = path.find_last_of("/\\");
    return korvo::to_wide(slash == std::string::npos ? path : path.substr(slash + 1));
}

} // namespace

// What the lessons of the room ask of it.
class TrophyScreen::Owner : public TutorOwner {
public:
    // Keeps a plain reference to the room. That holds because the room owns the tutor and the
    // tutor is given this object, so the room is there as long as its lessons are.
    explicit Owner(TrophyScreen& screen) : m_screen(screen) {}
    float clock() const override { return m_screen.m_clock; }
    // Pauses are counted, not flagged: after two pauses one resume leaves the clock standing, and
    // the second lets it run. Each pause therefore needs its own resume.
    void pause() override { ++m_screen.m_pauses; }
    void resume() override { --m_screen.m_pauses; }
    bool on_top() const override
    {
        // Being on top is not enough: a screen change still waiting in the queue may be about to
        // cover or close the room.
        const engine::ScreenSystem* screens = m_screen.screen_system();
        return m_screen.is_top() && screens && screens->changes_empty();
    }
    engine::Control* control() const override { return &m_screen.control(); }
    core::Session* session() const override
    {
        SessionControllerBase* controller = controller_if_any();
        return controller ? &controller->session() : nullptr;
    }

private:
    TrophyScreen& m_screen;
};

// The campaign map counts as enabled unless the common skin says otherwise; a missing skin or a
// missing "enable" value both give true.
bool campaign_map_enabled()
{
    const engine::Skin* skin = engine::common_skin();
    return !skin || !skin->value_exist("menu/campaign", "enable") || skin->boolean("menu/campaign", "enable", true);
}

// The view room is for looking: it has Back in place of Play and Menu, and sells only where the
// skin allows it.
std::shared_ptr<TrophyScreen> create_trophy_screen_view(bool resume)
{
    return std::make_shared<TrophyScreen>(TrophyScreen::Mode::view, resume);
}

// The campaign room has Play and Menu, runs the lessons and closes by itself once no level is left
// to play.
std::shared_ptr<TrophyScreen> create_trophy_screen_campaign(bool resume)
{
    return std::make_shared<TrophyScreen>(TrophyScreen::Mode::campaign, resume);
}

// The owner is handed a room still under construction, which is fine as its constructor just
// stores the reference. Without a session controller there is no runner, so whatever starts a
// level tests m_runner first.
TrophyScreen::TrophyScreen(Mode mode, bool resume) : BasicScreen(node), m_mode(mode), m_resume(resume)
{
    m_tutor = std::make_unique<Tutor>(std::make_unique<Owner>(*this), level::build_trophy_room_lessons());
    if (SessionControllerBase* controller = controller_if_any())
        m_runner = std::make_unique<CampaignManager>(*controller);
}

TrophyScreen::~TrophyScreen() = default;

// A missing player is reported here and null is still returned, so callers have to handle null but
// need not report it again.
std::shared_ptr<core::CampaignPlayer> TrophyScreen::player() const
{
    SessionControllerBase* controller = controller_if_any();
    core::CampaignPlayerPtr player = core::current_player_of(controller ? &controller->session() : nullptr);
    if (!player)
        soft_check_failed("player");
    return player;
}

// The pointer is borrowed from the player's progress. Fetch it again where it is needed rather
// than keeping it in a member.
core::CampaignProgressBase* TrophyScreen::progress() const
{
    const core::CampaignPlayerPtr current = player();
    return current ? current->campaign_progress().get() : nullptr;
}

void TrophyScreen::on_resources_ready()
{
    BasicScreen::on_resources_ready();
    // The buttons come first: the shop is given the toggle button, and the mode branches below
    // show and hide the others.
    build_buttons();
    m_shop = std::make_unique<BuyInterface>(*this, player(), m_toggle.get());
    if (m_mode == Mode::view) {
        m_play->hide();
        m_menu->hide();
        m_back->set_visible(true);
        if (sells()) {
            m_toggle->set_visible(!m_shop->toggle_disabled());
        } else {
            // A view room that does not sell still has a shop object, because the list of bought
            // trophies comes from it; just its interface and its toggle are put away.
            m_shop->set_hidden();
            m_shop->disable_toggle();
        }
    } else {
        m_play->set_visible(true);
        m_menu->set_visible(true);
        m_toggle->set_visible(!m_shop->toggle_disabled());
        m_back->hide();
    }
    // on_shown() skips the trophies while there is no shop. If the room was shown before its
    // resources were ready, they are made up for here.
    if (is_shown())
        show_bought_trophies();
}

// The campaign room always sells. The view room does so when the common skin sets "shop" under its
// mode_view node, and not at all without that skin.
bool TrophyScreen::sells() const
{
    if (m_mode == Mode::campaign)
        return true;
    const engine::Skin* common = engine::common_skin();
    return common && common->boolean(root + "/mode_view", "shop", false);
}

void TrophyScreen::build_buttons()
{
    m_play = std::make_unique<engine::ImageTextPushButton>(&control(), root + "/play");
    m_play->set_on_click([this] { on_play(); });
    m_done = std::make_unique<engine::ImageTextPushButton>(&control(), root + "/done");
    // Done starts a level just as Play does. It stays hidden until show_done_before_last_level()
    // puts it in Play's place.
    m_done->set_on_click([this] { on_play(); });
    m_done->hide();
    m_menu = std::make_unique<engine::ImageTextPushButton>(&control(), root + "/menu");
    m_menu->set_on_click([this] { on_menu(); });
    m_back = std::make_unique<engine::ImageTextPushButton>(&control(), root + "/back");
    m_back->set_on_click([this] { on_escape(); });
    // No click handler is set here: the button is passed to the shop right after the buttons are
    // built.
    m_toggle = std::make_unique<engine::ImageTextPushButton>(&control(), root + "/show_buy_interface");
    if (cfg_buttons_for_all_levels.get())
        build_level_buttons();
}

void TrophyScreen::build_level_buttons()
{
    m_level_buttons.clear();
    SessionControllerBase* controller = controller_if_any();
    const core::CampaignBase* campaign = controller ? controller->session().campaign() : nullptr;
    if (!campaign)
        return;
    // Columns of Play-sized buttons from x 200, as many rows as the screen is high.
    const math::Dimensions2<int> size = m_play->dimensions();
    // At least one row, even for a button of no height or one taller than the screen, so the
    // divisions by rows below cannot be by zero.
    const unsigned rows = size.y > 0 ? std::max(1u, unsigned(cfg_screen_height.get()) / unsigned(size.y)) : 1u;
    for (const StrDup& level_id : campaign->level_ids()) {
        const core::LevelActions& actions = campaign->level_actions(level_id);
        const std::int32_t game = core::first_game_action_index(actions);
        // A level without a game action gets no button. Places are counted from the buttons made
        // so far, so a skipped level leaves no gap.
        if (game < 0)
            continue;
        const unsigned n = unsigned(m_level_buttons.size());
        auto button = std::make_unique<engine::ImageTextPushButton>(&control(), root + "/play");
        button->set_caption(level_file_name(actions[std::size_t(game)]));
        // Filled downwards, then to the right. With a 768 screen and buttons 60 high there are 12
        // rows, so button 12 (counted from 0) starts the second column at x = 200 + one button
        // width, y = 0.
        button->set_position({int(n / rows) * size.x + 200, int(n % rows) * size.y});
        button->set_visible(true);
        // level_id is captured by value, since the loop's reference is gone by the time the button
        // is clicked.
        button->set_on_click([this, level_id] {
            if (m_runner)
                m_runner->start_level(level_id);
        });
        m_level_buttons.push_back(std::move(button));
    }
}

// Loads a picture once and then serves it from m_pictures until the room is hidden. The result is
// stored as it came, null included, so a picture that failed to load is not tried again on every
// draw.
std::shared_ptr<fw::Image> TrophyScreen::picture(const std::string& path, bool checked)
{
    if (const auto found = m_pictures.find(path); found != m_pictures.end())
        return found->second;
    std::shared_ptr<fw::Image> image = m_images.load_image(path, checked ? lib::check_existance : lib::no_check);
    m_pictures.emplace(path, image);
    return image;
}

std::shared_ptr<fw::Image> TrophyScreen::trophy_picture(const core::Trophy& trophy)
{
    return picture(pictures_folder + trophy.fname, true);
}

void TrophyScreen::on_shown()
{
    BasicScreen::on_shown();
    if (m_shop)
        show_bought_trophies();
}

// Builds the renderers anew from what the player owns, or from all trophies under the debug
// switch. Clearing the list also ends purchase effects still running, so call it when the set has
// to be replaced, not after a purchase. The shop must exist; without progress or a current chapter
// the room stays empty.
void TrophyScreen::show_bought_trophies()
{
    m_renderers.clear();
    core::CampaignProgressBase* current = progress();
    if (!current || !current->chapter_curr())
        return;
    SessionControllerBase* controller = controller_if_any();
    logic::GamePacketSender* sender = controller ? &controller->session().packet_sender() : nullptr;
    const std::vector<core::Trophy> trophies =
        cfg_show_all_trophies.get() ? m_shop->all_trophies() : m_shop->bought_trophies();
    for (const core::Trophy& trophy : trophies) {
        std::shared_ptr<fw::Image> image = trophy_picture(trophy);
        // One missing picture costs its own trophy, not the rest of the room.
        if (!soft_check(image != nullptr, "image"))
            continue;
        m_renderers.push_back(std::make_shared<scene::TrophyAppearRenderer>(
            sender, trophy, scene::StarEntries{}, std::move(image), trophy.pos, trophy.depth, 255.f));
    }
}

// Gives up the pictures while the room is out of sight. The renderers go too, as they were handed
// the same images; on_shown() builds them again and the cache refills as pictures are asked for.
void TrophyScreen::on_hidden()
{
    BasicScreen::on_hidden();
    m_pictures.clear();
    if (m_shop)
        m_shop->clear_images();
    m_renderers.clear();
}

void TrophyScreen::on_activated()
{
    BasicScreen::on_activated();
    // Forgets where the cursor was before another screen covered the room; hover and clicks use
    // the new position from the next cursor move on.
    m_cursor = {-1, -1};
    if (!m_shop)
        return;
    const int chapter_before = m_shop->chapter();
    m_shop->update_chapter();
    // Rebuilt just for a change of chapter: coming back from a menu within the same chapter leaves
    // running effects alone.
    if (m_shop->chapter() != chapter_before)
        show_bought_trophies();
    // This runs at every activation and gives nothing twice, because buy() refuses a trophy the
    // player already has.
    m_shop->take_free_trophies([this](const core::Trophy& trophy) { buy(trophy, false); });
    set_chapter_background();
    if (m_mode == Mode::campaign)
        show_done_before_last_level();
    run_debug_levels();
}

void TrophyScreen::set_chapter_background()
{
    core::CampaignProgressBase* current = progress();
    const core::ChapterDescriptor* chapter = current ? current->chapter_curr() : nullptr;
    const engine::Skin* common = engine::common_skin();
    if (!chapter || !common || !common->value_exist(chapter_node(chapter->index), "background"))
        return;
    // Without a picture the room keeps the background it had.
    if (std::shared_ptr<fw::Image> image = picture(common->string(chapter_node(chapter->index), "background", ""), true))
        control().set_background_image(std::move(image));
}

void TrophyScreen::show_done_before_last_level()
{
    const engine::Skin* common = engine::common_skin();
    core::CampaignProgressBase* current = progress();
    if (!common || !current || !common->boolean(root, "show_button_done_before_last_level", false))
        return;
    const std::vector<StrDup> levels = current->campaign().level_ids();
    const auto completed = std::count_if(levels.begin(), levels.end(),
                                         [current](const StrDup& id) { return current->level_info(id).complete; });
    // True with exactly one level left: of 10 levels, 9 complete. With 8 complete Play stays, and
    // with all 10 the room is on its way out through leave_when_campaign_done().
    if (levels.size() == std::size_t(completed) + 1) {
        m_play->hide();
        m_done->set_visible(true);
    }
}

// Two independent debug switches: one starts a named level once per process, the other starts the
// first active level whenever the room is activated with no level under way, so the levels follow
// one another without clicks.
void TrophyScreen::run_debug_levels()
{
    if (!m_runner)
        return;
    if (!cfg_start_level_id.get().empty() && !g_start_level_run) {
        // Marked before the start, so that an activation caused by starting the level does not
        // start it again.
        g_start_level_run = true;
        m_runner->start_level(StrDup(cfg_start_level_id.get().c_str()));
    }
    core::CampaignProgressBase* current = cfg_play_all_game_actions.get() ? progress() : nullptr;
    if (current && current->level_id_curr().empty()) {
        const std::vector<StrDup> active = current->levels_active();
        if (!active.empty())
            m_runner->start_level(active.front());
    }
}

void TrophyScreen::on_calculate()
{
    BasicScreen::on_calculate();
    const float dt = step_seconds();
    // The lessons' clock stands while one of them is shown.
    if (m_pauses == 0)
        m_clock += dt;
    if (m_resume)
        resume_level();
    // Nothing more is updated in the step in which the room closes itself.
    if (m_mode == Mode::campaign && leave_when_campaign_done())
        return;
    update_renderers(dt);
    if (m_mode == Mode::campaign)
        m_tutor->update();
    if (m_shop)
        m_shop->update(dt);
}

void TrophyScreen::resume_level()
{
    // Cleared before anything else, so resuming is tried in one step only, whether or not there is
    // a level to take up.
    m_resume = false;
    const engine::ScreenSystem* screens = screen_system();
    if (!screens || !screens->changes_empty() || !is_top())
        soft_check_failed("!system().has_pending_actions() && is_top()");
    core::CampaignProgressBase* current = progress();
    if (!m_runner || !current || current->level_id_curr().empty())
        return;
    // The runner takes the level up at its current action, from its save when it has one.
    m_runner->start_level(current->level_id_curr());
}

// Closes the room when the campaign has no active level left and tells the caller so. It waits
// until the room is on top and no screen change is pending, and m_closing keeps later steps from
// closing it a second time.
bool TrophyScreen::leave_when_campaign_done()
{
    core::CampaignProgressBase* current = progress();
    const engine::ScreenSystem* screens = screen_system();
    if (m_closing || !current || !current->levels_active().empty() || !screens || !screens->changes_empty() ||
        !is_top())
        return false;
    m_closing = true;
    // The room is closed first and the best results pushed after it, so the results do not return
    // to a finished room.
    close();
    if (shell::show_best_results_screen())
        push_modal_screen(create_best_results_screen());
    return true;
}

void TrophyScreen::update_renderers(float dt)
{
    // Removed twice on purpose: first those that expired since the last step, so they are not
    // updated again, then those that expired in this update, so they are not drawn once more.
    std::erase_if(m_renderers,
                  [](const std::shared_ptr<scene::BasicRenderer>& renderer) { return renderer->expired(); });
    for (const auto& renderer : m_renderers)
        renderer->update(dt);
    std::erase_if(m_renderers,
                  [](const std::shared_ptr<scene::BasicRenderer>& renderer) { return renderer->expired(); });
}

// Drawing order, back to front: the higher plane first, and within a plane the lower level first.
// Plane 2 level 5, plane 1 level 3 and plane 1 level 7 are drawn in just that order, the last one
// covering the others.
bool TrophyScreen::renderer_order(const scene::BasicRenderer& a, const scene::BasicRenderer& b)
{
    if (a.plane != b.plane)
        return a.plane > b.plane;
    return a.level < b.level;
}

// Called while drawing, so the message to the renderers is repeated at every draw as long as the
// cursor rests on a trophy. The sound is not: m_hovered lets it play on entering, and it plays
// again after the cursor has been over no trophy in between.
std::optional<core::Trophy> TrophyScreen::hovered_trophy()
{
    std::optional<core::Trophy> hovered = m_shop ? m_shop->trophy_at(m_cursor) : std::nullopt;
    if (!hovered) {
        m_hovered = false;
        return hovered;
    }
    // The standing trophy of the same group steps aside for the preview.
    if (SessionControllerBase* controller = controller_if_any())
        controller->session().packet_sender().send(logic::GameAction(
            logic::game_action_trophy_screen_show, std::make_shared<scene::GameActionData_Trophy>(*hovered)));
    if (!m_hovered) {
        m_hovered = true;
        play_once("data/sound/game/TrophyScreen/trophy_by_cursor");
    }
    return hovered;
}

void TrophyScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    BasicScreen::on_screen_control_draw(graphics);
    // Asked before the renderers are drawn, so that a standing trophy of the same group can react
    // in this very frame.
    const std::optional<core::Trophy> hovered = sells() ? hovered_trophy() : std::nullopt;
    draw_renderers(graphics, hovered);
    // The cover goes over the trophies but under the shop and the coins.
    if (m_mode == Mode::view)
        draw_view_cover(graphics);
    if (!sells())
        return;
    if (m_shop)
        m_shop->draw(graphics);
    draw_coins(graphics);
}

void TrophyScreen::draw_renderers(fw::Graphics& graphics, const std::optional<core::Trophy>& hovered)
{
    // The sorting is done on borrowed pointers valid for this call; m_renderers keeps its own
    // order. As the sort is stable, renderers of equal plane and level are drawn in the order they
    // were added.
    std::vector<scene::BasicRenderer*> order;
    for (const auto& renderer : m_renderers)
        order.push_back(renderer.get());
    std::stable_sort(order.begin(), order.end(), [](const scene::BasicRenderer* a, const scene::BasicRenderer* b) {
        return renderer_order(*a, *b);
    });
    std::shared_ptr<fw::Image> preview = hovered ? trophy_picture(*hovered) : nullptr;
    // Draws the preview and lets go of it, so the null test at both call sites makes it appear
    // once. Without a hovered trophy, or without its picture, it is never called.
    const auto draw_preview = [&] {
        graphics.DrawImage(preview.get(), float(hovered->pos.x), float(hovered->pos.y));
        preview.reset();
    };
    // Goes through runs of equal plane and level. All shadows of a run are drawn before its first
    // body, so no shadow falls on a neighbour standing at the same level.
    for (std::size_t run = 0; run < order.size();) {
        std::size_t end = run;
        while (end < order.size() && order[end]->plane == order[run]->plane && order[end]->level == order[run]->level)
            ++end;
        for (std::size_t i = run; i < end; ++i)
            order[i]->draw_shadow(graphics);
        for (std::size_t i = run; i < end; ++i) {
            // The preview slips in before the first renderer with a greater level than its depth:
            // at depth 5 among levels 3, 5 and 8 it is drawn after the 5 and before the 8.
            if (preview && hovered->depth < order[i]->level)
                draw_preview();
            order[i]->draw(graphics);
        }
        run = end;
    }
    // Nothing stood above the preview, or the room is empty: it is drawn last.
    if (preview)
        draw_preview();
}

void TrophyScreen::draw_view_cover(fw::Graphics& graphics)
{
    const engine::Skin* common = engine::common_skin();
    const std::string cover = root + "/mode_view/background_1";
    if (!common || !common->value_exist(cover, "image"))
        return;
    // Drawn every frame, but loaded once thanks to the picture cache.
    if (std::shared_ptr<fw::Image> image = picture(common->string(cover, "image", ""), true)) {
        const math::Point2<int> at = common->position(cover);
        graphics.DrawImage(image.get(), float(at.x), float(at.y));
    }
}

std::wstring TrophyScreen::coins_text() const
{
    const engine::Skin* skin = engine::skin();
    core::CampaignProgressBase* current = progress();
    if (!skin || !current)
        return {};
    std::wstring text = skin->text(root + "/money");
    korvo::TextSubstitutions subs;
    // The same score that buy() checks and spends, so the line follows a purchase at the next
    // draw. A skin text "Coins: %value%" with a score of 250 reads "Coins: 250".
    subs.set(L"%value%", current->score(1));
    subs.apply(text);
    return text;
}

void TrophyScreen::draw_coins(fw::Graphics& graphics)
{
    const engine::Skin* skin = engine::skin();
    // The coin line is optional: a skin that gives it no position has none.
    if (!skin || !skin->value_exist(root + "/money", "position"))
        return;
    const std::shared_ptr<engine::TextSpot> line = make_skin_title(root + "/money");
    if (!line)
        return;
    // The title is made anew for each draw with the skin's raw text; this puts the amount in place
    // of the %value% mark.
    line->set_text(coins_text());
    line->draw(graphics);
}

void TrophyScreen::on_cursor_move(int x, int y)
{
    BasicScreen::on_cursor_move(x, y);
    // Just remembered here; the draw looks up the hovered trophy and on_select() the clicked one
    // from it.
    m_cursor = {x, y};
}

void TrophyScreen::on_select()
{
    BasicScreen::on_select();
    if (!sells() || !m_shop || !is_top())
        return;
    m_shop->on_select(m_cursor, [this](const core::Trophy& trophy) { buy(trophy, true); });
}

// Also reached from Back and from the exit choice of the in-game menu; a second call while the
// room is closing does nothing.
void TrophyScreen::on_escape()
{
    if (m_closing)
        return;
    m_closing = true;
    close();
}

// Returns whether the trophy changed hands. It is refused without progress, when already owned, or
// when the price is above the score; a price equal to the score is accepted and leaves 0.
bool TrophyScreen::buy(const core::Trophy& trophy, bool with_effect)
{
    const core::CampaignPlayerPtr buyer = player();
    core::CampaignProgressBase* current = buyer ? buyer->campaign_progress().get() : nullptr;
    if (!current || current->score(1) < trophy.price || buyer->has_trophy(trophy.key()))
        return false;
    current->dec_score(trophy.price, core::CampaignProgressBase::score_bought_trophy);
    buyer->add_trophy(trophy.key());
    const auto image = std::dynamic_pointer_cast<fw::MemoryImage>(trophy_picture(trophy));
    // By now the trophy is paid for and owned, so a picture that is missing or of another kind
    // means no renderer, yet the result is still true.
    if (!soft_check(image != nullptr, "image_m"))
        return true;
    SessionControllerBase* controller = controller_if_any();
    logic::GamePacketSender* sender = controller ? &controller->session().packet_sender() : nullptr;
    // A click plays the taking effect with its sound; a free trophy simply stands in the room.
    if (with_effect) {
        m_renderers.push_back(create_take_obj_effect_on_screen(sender, trophy, image, trophy.pos, trophy.depth));
        play_once("data/sound/game/TrophyScreen/trophy_appear_effect");
    } else {
        m_renderers.push_back(std::make_shared<scene::TrophyAppearRenderer>(sender, trophy, scene::StarEntries{}, image,
                                                                            trophy.pos, trophy.depth, 255.f));
    }
    return true;
}

// Starts the first of the active levels. An empty list is reported and nothing starts.
void TrophyScreen::on_play()
{
    core::CampaignProgressBase* current = progress();
    if (!current || !m_runner)
        return;
    const std::vector<StrDup> levels = current->levels_active();
    if (!soft_check(!levels.empty(), "!levels.empty()"))
        return;
    m_runner->start_level(levels.front());
}

void TrophyScreen::on_menu()
{
    // Once a menu lies over the room, another click cannot stack a second one.
    if (!is_top())
        return;
    std::shared_ptr<GameBreakScreen> menu = create_game_break_screen();
    menu->set_notify([this](GameBreakScreen::ButtonId choice) { on_game_menu_choice(choice); });
    push_modal_screen(menu);
}

void TrophyScreen::on_game_menu_choice(int choice)
{
    switch (choice) {
    case GameBreakScreen::id_exit:
        // The menu on top goes first, then the room under it.
        pop_screen();
        on_escape();
        break;
    case GameBreakScreen::id_options:
        // The in-game menu waits under the options and comes back when they close.
        push_modal_screen(std::make_shared<OptionsScreen>(shell::screen_system()));
        break;
    // The other choices just close the menu and leave the player in the room.
    default: pop_screen(); break;
    }
}

} // namespace korvo::game::menu
