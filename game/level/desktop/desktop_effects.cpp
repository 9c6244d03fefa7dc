/*
 * Runs a level's fouls, fairies and ghosts, and turns game actions into renderers on the scene.
 * The actors sit in one struct that actors() builds on first use, so set_up(), update() and the
 * drawing calls share it without null checks. The effects of game actions do not touch that
 * struct: they read the action's data, ask the host for the scene, score and sounds, and add their
 * renderers.
 */
#include "game/level/desktop/desktop_effects.h"

#include "engine/gui/skin.h"
#include "game/core/campaign/session.h"
#include "game/logic/game/game.h"
#include "game/logic/level/plane.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/effects/animation_renderers.h"
#include "game/scene/effects/click_marks.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/effects/purse_renderer.h"
#include "game/scene/effects/take_obj_effects.h"
#include "game/scene/effects/text_renderers.h"
#include "game/scene/fairy/fairies_manager.h"
#include "game/scene/fouls/fouls.h"
#include "game/scene/ghosts/ghost_renderer.h"
#include "game/scene/ghosts/hud_ghosts.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/scene_desktop.h"
#include "k/log.h"
#include "k/random.h"

#include <algorithm>

namespace korvo::game::level {

using logic::GameAction;

namespace {

// The object's box on each of the two pictures of a differences level: where it was taken
// and the same place on the other picture. Empty when the box lies on no picture.
std::vector<math::RectF> difference_boxes(const logic::WindowBoxes& windows, const math::RectF& box)
{
    // The centre alone picks the picture, so a box that overhangs an edge still counts while its
    // middle lies inside.
    const math::Point2F centre{(box.left + box.right) / 2.f, (box.top + box.bottom) / 2.f};
    const int on = logic::find_box_containing(windows, centre);
    if (on < 0 || windows.size() < 2)
        return {};
    // Only the first two windows are paired. With pictures at x 0 and 400, a box found on the
    // first is shifted by 400 and one found on the second by -400.
    const logic::WindowBox& other = windows[on == 0 ? 1 : 0];
    const math::Point2F shift = other.position() - windows[std::size_t(on)].position();
    return {box, {box.left + shift.x, box.top + shift.y, box.right + shift.x, box.bottom + shift.y}};
}

// Integer halves drop the fraction: edges 10 and 15 give 12.
math::Point2I centre_of(const math::RectI& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

} // namespace

// What the level keeps for its actors and fouls, made with the desktop's level.
struct DesktopEffects::Actors {
    // The sound callback holds the host by reference, so the host must outlive the actors.
    explicit Actors(DesktopEffectsHost& host)
        : fairies(host.effects_scene(), [&host](const std::string& name) { host.play_effect_sound(name); }),
          hud_ghosts(host.effects_scene())
    {
        blot.init(host.effects_scene(), host.effects_images());
    }
    scene::FairiesManager fairies;
    scene::FoulBlot blot;
    scene::FoulCursorTakeAway take_away;
    scene::HudGhosts hud_ghosts;
};

// Makes no call on the host, so a host can build this object as a member while it is still being
// constructed itself.
DesktopEffects::DesktopEffects(DesktopEffectsHost& host) : m_host(host) {}
// Defined here, where Actors is complete; the header only declares it.
DesktopEffects::~DesktopEffects() = default;

DesktopEffects::Actors& DesktopEffects::actors()
{
    // The first caller, whichever it is, makes the host give its scene and images, so both must be
    // available by then.
    if (!m_actors)
        m_actors = std::make_unique<Actors>(m_host);
    return *m_actors;
}

scene::FoulBlot& DesktopEffects::blot() { return actors().blot; }
scene::FoulCursorTakeAway& DesktopEffects::take_away() { return actors().take_away; }
scene::FairiesManager& DesktopEffects::fairies() { return actors().fairies; }
scene::HudGhosts& DesktopEffects::hud_ghosts() { return actors().hud_ghosts; }

void DesktopEffects::set_up(bool restored)
{
    Actors& a = actors();
    // Stopped for a restored level too, and before the foul kind is tested: the kind may have
    // changed, and a take-away still running would otherwise go on into a level that does not use
    // it.
    a.take_away.stop();
    // The blot is initialised once with the actors, but the take-away gets its scene and freshly
    // loaded parameters at each level start that uses it.
    if (m_host.fouls_type() == core::FoulsSettings::cursor_take_away) {
        scene::FoulCursorTakeAway::Params params;
        params.load();
        a.take_away.init(m_host.effects_scene(), params);
    }
    if (!restored) {
        a.blot.rub_out();
        a.blot.reset_count();
        a.take_away.reset_count();
    }
}

void DesktopEffects::update(float dt)
{
    Actors& a = actors();
    // The HUD's ghosts are missing here because draw_hud_ghosts() advances and draws them in one
    // call; a frame that skips that call does not move them.
    a.fairies.update();
    a.blot.update(dt);
    a.take_away.update(dt);
}

void DesktopEffects::stop_for_deactivation()
{
    Actors& a = actors();
    // Only the cursor is given back; the blot is not rubbed out and the foul counts stay as they
    // are.
    a.blot.restore_cursor();
    a.take_away.stop();
}

void DesktopEffects::draw_fouls(fw::Graphics& graphics) { actors().blot.draw(graphics); }

void DesktopEffects::draw_hud_ghosts(fw::Graphics& graphics, float dt)
{
    const std::optional<int> ghosts = m_host.level_fouls_left();
    if (!soft_check(ghosts.has_value(), "m_campaign_data"))
        return;
    // A negative count is raised to 0, so -1 asks for an empty crowd.
    actors().hud_ghosts.update_and_draw(graphics, dt, std::max(*ghosts, 0), m_host.bad_clicks_error());
}

void DesktopEffects::start_scene_foul(std::int32_t type)
{
    Actors& a = actors();
    switch (type) {
    case core::FoulsSettings::ghosts: {
        if (!soft_check(m_host.has_hud() && m_host.fouls_left() > 0,
                        "game_interface && player->campaign_progress().num_fouls(CampaignProgressData::location_level) "
                        "> 0"))
            return;
        // The crowd matches the fouls left from its first frame; a foul before that frame
        // still finds its ghost.
        const int left = m_host.fouls_left();
        // The count is above 0 after the check, so the cast keeps its value. With 3 fouls left and
        // 1 ghost standing, the crowd is brought up to date with a zero time step; with 3 standing
        // it is left alone.
        if (a.hud_ghosts.size() < static_cast<std::size_t>(left))
            a.hud_ghosts.update(0.f, left, m_host.bad_clicks_error());
        std::shared_ptr<scene::Ghost> ghost = a.hud_ghosts.take_ghost();
        if (!ghost)
            return; // the crowd is off or empty (logged): no foul is taken for nothing
        // Taken after the crowd was matched to the count, so the ghost coming down is still part
        // of it. With 1 foul left, taking it first would have matched the crowd to 0.
        m_host.take_foul();
        scene::SceneDesktop& scene = m_host.effects_scene();
        scene.add_renderer(std::make_shared<scene::GhostRenderer>(scene, std::move(ghost)));
        break;
    }
    case core::FoulsSettings::blot:
        a.blot.start();
        break;
    case core::FoulsSettings::cursor_take_away:
        a.take_away.start();
        break;
    // A kind with no actor here is passed over without a message.
    default:
        break;
    }
}

// ---- what the game actions show on the scene ----

void DesktopEffects::play_animation(const GameAction& action)
{
    auto* data = action.data<logic::GameActionAnimation>();
    if (!soft_check(data != nullptr, "data"))
        return;
    scene::SceneDesktop& scene = m_host.effects_scene();
    scene.add_renderer(
        std::make_shared<scene::AnimationRenderer>(scene, data->file_name, data->position, data->animation_time));
}

void DesktopEffects::show_take_obj_effects(const GameAction& action)
{
    auto* data = action.data<logic::GameActionTakeObj>();
    if (!data || !data->obj)
        return;
    scene::SceneDesktop& scene = m_host.effects_scene();
    // Everything below hangs on this renderer: with none on the scene, or one of another type,
    // there is no flight, no ring and no prize. The shared pointer also keeps it alive for the
    // bounding box further down, even if the scene lets go of it meanwhile.
    auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(scene.find_renderer(*data->obj));
    if (!renderer)
        return;
    // A taken object that flies to its task-list cell gets no disappearance here.
    if (!m_host.start_take_flight(action))
        show_take_obj_disappearance(scene, *renderer, data->obj->position());
    // A found difference stays ringed on both pictures, so the player sees what is done.
    logic::Game& game = m_host.effects_game();
    if (game.play_mode() == logic::Game::search_differences) {
        std::vector<math::RectF> boxes = difference_boxes(game.windows(), renderer->drawer().bounding_rect());
        if (!boxes.empty())
            scene.add_renderer(std::make_shared<scene::DifferenceMarkRenderer>(scene, std::move(boxes)));
    }
    send_take_obj_prize(*data->obj);
}

// A result of 0 means no prize, either because there is no campaign or because the object's group
// number lies outside the table; send_take_obj_prize() then sends nothing.
std::int32_t DesktopEffects::take_obj_prize(const logic::MaterialObj& obj) const
{
    const DesktopEffectsHost::ScoreGroups* groups = m_host.score_groups();
    if (!groups)
        return 0;
    const std::int32_t group = obj.creation_data().number;
    if (group < 0 || static_cast<std::size_t>(group) >= groups->size())
        return 0;
    const auto [low, high] = (*groups)[static_cast<std::size_t>(group)];
    // The top of the range never comes out: low + rand() % (high - low).
    if (high == low)
        return low;
    // Equal ends have returned already, since a remainder by zero is undefined. With 10 and 15, a
    // rand() of 7 gives 10 + 7 % 5 = 12.
    return low + korvo::rand() % (high - low);
}

void DesktopEffects::send_take_obj_prize(const logic::MaterialObj& obj)
{
    const std::int32_t prize = take_obj_prize(obj);
    if (prize <= 0)
        return;
    auto data = std::make_shared<logic::GameActionData_TakeObjScorePrize>(prize);
    m_host.ask_subscribers(GameAction(logic::game_action_take_obj_score_prize, data));
    scene::SceneDesktop& scene = m_host.effects_scene();
    // The show flag is read from the same data object after the subscribers were asked, so a
    // change they make to it decides whether the purse appears. Reading it earlier would miss
    // their answer.
    if (data->show && scene::PurseRenderer::enabled())
        scene.add_renderer(std::make_shared<scene::PurseRenderer>(scene, prize));
}

void DesktopEffects::show_bonus_task_success(const GameAction& action)
{
    // Tested before the score is touched: without a panel the prize is not added either.
    const std::optional<math::RectI> panel = m_host.bonus_task_rect();
    if (!soft_check(panel.has_value(), "game_interface"))
        return;
    auto* data = action.data<logic::GameActionData_BonusTaskComplete>();
    // Missing data counts as a prize of 0; the pop-up and the sound still follow.
    const std::int32_t prize = data ? data->amount : 0;
    m_host.add_bonus_task_score(prize);
    scene::SceneDesktop& scene = m_host.effects_scene();
    scene.add_renderer(create_pop_up_score(scene, prize, centre_of(*panel)));
    m_host.play_effect_sound("data/sound/game/BonusTask/success");
}

void DesktopEffects::show_bonus_task_fail()
{
    const std::optional<math::RectI> panel = m_host.bonus_task_rect();
    if (!soft_check(panel.has_value(), "game_interface"))
        return;
    const char* key = "menu/game/interface/BonusTask/fail";
    const engine::Skin* skin = engine::skin();
    const engine::Skin* common = engine::common_skin();
    // Text and font share one key but come from different skins, the text from the current one and
    // the font from the common one. A missing skin leaves an empty text or a null font, and the
    // renderer and sound still follow.
    const std::wstring text = skin ? skin->text(key) : std::wstring();
    std::shared_ptr<fw::Font> font = common ? common->font_no_throw(key) : nullptr;
    const char* colour_node = "menu/game/text_colors/bonus_task_fail";
    fw::Color colour = fw::Color::White;
    // The null test comes first, so a missing common skin fails the check without being called,
    // and the colour stays white.
    if (soft_check(common && common->value_exist(colour_node, "color"),
                   "common_skin().value_exist(\"menu/game/text_colors/bonus_task_fail\", \"color\")"))
        colour = common->color(colour_node);
    scene::SceneDesktop& scene = m_host.effects_scene();
    scene.add_renderer(
        std::make_shared<scene::TextRenderer>(scene, scene::foreground_plane, std::vector<std::wstring>{text},
                                              math::Point2F(centre_of(*panel)), std::move(font), colour));
    m_host.play_effect_sound("data/sound/game/BonusTask/fail");
}

// ---- what the big ghosts leave on the level's clicks ----

void DesktopEffects::unblock_clicks_on_objs()
{
    // Every block has its unblock; one too many would let a later block pass unnoticed.
    if (soft_check(m_obj_click_blocks > 0, "obj_click_blocks > 0"))
        --m_obj_click_blocks;
}

} // namespace korvo::game::level
