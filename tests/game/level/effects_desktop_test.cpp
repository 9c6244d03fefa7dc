// The level's desktop with the scene's actors and fouls: a taken object leaves with the
// disappearances the skin switches on (none when it flies to the task list), its prize
// goes to a purse, the bonus task's outcome pops up, fouls let a ghost, a blot or the
// cursor take-away loose as the session says, each holding clicks back while it lives;
// fairies come while the tip recharges, and a caught one keeps its click from the level.
#include "desktop_fixture.h"
#include "game/level/desktop/desktop_renderers.h"
#include "game/level/desktop/level_saves.h"
#include "game/level/desktop/desktop_effects.h"

#include "base/log_capture.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/logic/level/place.h"
#include "game/logic/objects/task_element_manager_base.h"
#include "game/logic/tasklist/mission.h"
#include "game/scene/effects/click_marks.h"
#include "game/scene/effects/disappearance_renderers.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/effects/purse_renderer.h"
#include "game/scene/effects/text_renderers.h"
#include "game/scene/fairy/fairies_manager.h"
#include "game/scene/fairy/fairy_renderer.h"
#include "game/scene/fouls/fouls.h"
#include "game/scene/ghosts/ghost_renderer.h"
#include "game/scene/scene_fixture.h"
#include "game/scene/scene_test_support.h"
#include "game/scene/skin_files.h"
#include "platform/os/file_system.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvo::test;
using korvo::game::level::GameDesktop;
namespace fs = std::filesystem;

// A renderer that answers for a task element and draws nothing.
struct QuietRenderer : scene::BasicGameRenderer {
    using BasicGameRenderer::BasicGameRenderer;
    bool expired() const override { return false; }
    void draw(fw::Graphics&) override {}
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return true; }
};

struct Element : logic::TaskElementManagerBase {
    std::shared_ptr<logic::TaskElementBase> element_data() const override { return {}; }
    std::optional<korvo::StrDup> element_id() const override { return std::nullopt; }
};

class LevelEffects : public LevelDesktop {
protected:
    // An 8 x 8 opaque box at (100, 100) of score group `group`, drawn by the desktop.
    std::shared_ptr<logic::StaticObj> show_box(int group = 0)
    {
        return korvo::test::show_box(*desktop, images, {{100.f, 100.f}, 8, group});
    }
    // The blot's pictures beside the level's saved game.
    std::vector<std::string> pictures_beside_saved_game() { return core::saved_game_blot_files(saved_game_path()); }
    template <class T> std::size_t count_of() const
    {
        std::size_t n = 0;
        for (const auto& r : desktop->renderers().list())
            n += std::dynamic_pointer_cast<T>(r) != nullptr;
        return n;
    }
    void take(const logic::MaterialObj& obj, logic::TaskElementManagerBase* element = nullptr)
    {
        desktop->send_packet(logic::GameAction(logic::game_action_take_obj,
                                               std::make_shared<logic::GameActionTakeObj>(&obj, element)));
    }
    bool may_level_end()
    {
        auto answer = std::make_shared<logic::GameActionData_Bool>(true);
        session->packet_sender().send(logic::GameAction(logic::game_action_scene_idle_query, answer));
        return answer->value;
    }
    bool click_reaches_level(int x, int y)
    {
        move(x, y);
        seen.clear();
        press(x, y);
        release(x, y);
        return std::find(seen.begin(), seen.end(), logic::game_action_scene_click) != seen.end();
    }
    void play(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 100.f + 0.5f); ++i)
            desktop->update();
    }
    // Clicks the ghost until its life is gone, at a point no other ghost covers (they
    // wander, so a while later if they overlap), then lets it fade out.
    void kill(std::shared_ptr<scene::GhostRenderer> ghost)
    {
        // Ghosts drift between clicks, so every click looks again for a point of this ghost
        // that no other ghost covers: a click must never hit two.
        const auto alone_point = [&]() -> std::optional<korvo::math::Point2F> {
            for (int dy = -10; dy <= 10; dy += 2)
                for (int dx = -10; dx <= 10; dx += 2) {
                    const korvo::math::Point2F p{ghost->ghost().position().x + float(dx),
                                                 ghost->ghost().position().y + float(dy)};
                    bool covered = false;
                    for (const auto& other : desktop->renderers().living_ghosts())
                        covered = covered || (other != ghost && other->hit_test(p));
                    if (ghost->hit_test(p) && !covered)
                        return p;
                }
            return std::nullopt;
        };
        for (int tries = 0; tries < 400 && ghost->life() > 0.f; ++tries) {
            if (const auto at = alone_point())
                click_reaches_level(static_cast<int>(at->x), static_cast<int>(at->y));
            else
                play(0.1f);
        }
        ASSERT_EQ(ghost->life(), 0.f) << "the clicks hit it";
        ghost.reset();
        play(3.f);
    }
    core::CampaignProgressBase& progress()
    {
        return dynamic_cast<core::CampaignProgressBase&>(*session->current_player()->campaign_progress());
    }

    ObjectImages images;
    VisibleThreshold threshold{128u};
    SeededRandom seed{11};
};

const char* const both_disappearances = R"(<menu><game><take_obj_effects>
  <ObjDisappearanceByContourAndAlphaRenderer enable="true"/>
  <TakeObjEffectBrush enable="true" data_path="brushes/none" playing_time="1"/>
</take_obj_effects></game></menu>)";

TEST_F(LevelEffects, ATakenObjectLeavesWithTheDisappearancesTheSkinSwitchesOn)
{
    struct Case {
        const char* what;
        const char* skin;
        std::size_t fades, brushes;
    };
    const Case cases[] = {
        {"both switches on", both_disappearances, 1, 1},
        {"the fade alone",
         R"(<menu><game><take_obj_effects><ObjDisappearanceByContourAndAlphaRenderer enable="true"/>
            </take_obj_effects></game></menu>)",
         1, 0},
        {"the brush alone",
         R"(<menu><game><take_obj_effects><TakeObjEffectBrush enable="true"/></take_obj_effects></game></menu>)", 0, 1},
        {"both off", "<menu><game/></menu>", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        SkinFileScope skin(SkinFileScope::common, c.skin);
        auto box = show_box();
        take(*box);
        EXPECT_EQ(count_of<scene::ObjDisappearanceByContourAndAlphaRenderer>(), c.fades);
        EXPECT_EQ(count_of<scene::ObjDisappearanceByBrushWithContourRenderer>(), c.brushes);
    }
}

TEST_F(LevelEffects, AnObjectThatFliesToItsTaskElementGetsNoDisappearance)
{
    open();
    SkinFileScope skin(SkinFileScope::common, both_disappearances);
    auto answering = std::make_shared<QuietRenderer>(desktop->scene(), 0, 0);
    connections.push_back(session->packet_sender().subscribe(
        logic::game_action_get_task_element_group_renderer_item, [&](const logic::GameAction& a) {
            if (auto* query = a.data<scene::GameAction_GetTaskElementGroupRendererItem>())
                query->answer(answering, 0);
        }));
    Element element;
    auto box = show_box();
    take(*box, &element);
    EXPECT_EQ(count_of<scene::ObjDisappearanceByContourAndAlphaRenderer>(), 0u);
    EXPECT_EQ(count_of<scene::ObjDisappearanceByBrushWithContourRenderer>(), 0u);

    answering.reset();
    auto another = show_box();
    take(*another, &element);
    EXPECT_EQ(count_of<scene::ObjDisappearanceByContourAndAlphaRenderer>(), 1u) << "a gone answer flies nowhere";
}

TEST_F(LevelEffects, TheLevelWaitsForTheFadeOfATakenObject)
{
    open();
    SkinFileScope skin(SkinFileScope::common, both_disappearances);
    auto box = show_box();
    EXPECT_TRUE(may_level_end());
    take(*box);
    desktop->game().remove_obj(*box);
    EXPECT_FALSE(may_level_end()) << "the fade answers no";
    play(1.2f);
    EXPECT_EQ(count_of<scene::ObjDisappearanceByContourAndAlphaRenderer>(), 0u) << "gone after its second";
    EXPECT_TRUE(may_level_end());
}

TEST_F(LevelEffects, ATakesPrizeGoesToAPurseUnlessSomeoneShowsItAlready)
{
    struct Case {
        const char* what;
        bool purse_on;
        bool shown_elsewhere;
        std::size_t purses;
    };
    const Case cases[] = {
        {"purses on", true, false, 1},
        {"purses off", false, false, 0},
        {"a purse on the scene takes it", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        SkinFileScope skin(SkinFileScope::common, std::string("<menu><game><PurseRenderer enable=\"") +
                                                      (c.purse_on ? "true" : "false") + "\"/></game></menu>");
        std::vector<int> prizes;
        auto connection = session->packet_sender().subscribe(
            logic::game_action_take_obj_score_prize, [&](const logic::GameAction& a) {
                if (auto* prize = a.data<logic::GameActionData_TakeObjScorePrize>()) {
                    prizes.push_back(prize->prize);
                    if (c.shown_elsewhere)
                        prize->show = false;
                }
            });
        auto box = show_box(0);
        take(*box);
        session->packet_sender().unsubscribe(connection);
        ASSERT_EQ(prizes.size(), 1u);
        // The campaign's score group 0 is 2 to 10, its top never drawn.
        EXPECT_GE(prizes[0], 2);
        EXPECT_LT(prizes[0], 10);
        EXPECT_EQ(count_of<scene::PurseRenderer>(), c.purses);
    }
}

TEST_F(LevelEffects, AnObjectOutsideTheScoreGroupsHasNoPrize)
{
    open();
    int prizes = 0;
    connections.push_back(session->packet_sender().subscribe(logic::game_action_take_obj_score_prize,
                                                             [&](const logic::GameAction&) { ++prizes; }));
    auto box = show_box(7);
    take(*box);
    EXPECT_EQ(prizes, 0);
}

// A foul that costs score takes it from the player's score at the level and shows the
// loss where the pointer is; a loss larger than the score takes what there is and fails
// the level.
TEST_F(LevelEffects, AFoulThatCostsScoreShowsTheLossAtThePointer)
{
    session->fouls().type = core::FoulsSettings::score;
    open();
    manifest.add_font("pop_up_score", std::make_shared<BoxFont>());
    SkinFileScope skin(SkinFileScope::common, R"(<menu><game><fouls type="score" value="30"/></game></menu>)",
                       &manifest);
    progress().set_level_curr(korvo::StrDup("empty"));
    progress().inc_score(40, 0);
    const auto level_score = [&] { return progress().score(logic::CampaignProgressData::location_level); };
    ASSERT_EQ(level_score(), 40);
    const auto losses = [&] {
        std::vector<std::pair<std::wstring, korvo::math::Point2F>> found;
        for (const auto& renderer : desktop->renderers().list())
            if (const auto* text = dynamic_cast<const scene::TextRenderer*>(renderer.get()))
                found.emplace_back(text->lines().front(), text->position());
        return found;
    };
    move(400, 300);
    desktop->send_simple_packet(logic::game_action_foul);
    EXPECT_EQ(level_score(), 10);
    EXPECT_EQ(losses(), (std::vector<std::pair<std::wstring, korvo::math::Point2F>>{{L"-30", {400.f, 300.f}}}));
    ASSERT_TRUE(desktop->game().mission());
    EXPECT_NE(desktop->game().mission()->state(), logic::Mission::failed);

    desktop->send_simple_packet(logic::game_action_foul);
    EXPECT_EQ(level_score(), 0);
    ASSERT_EQ(losses().size(), 2u);
    EXPECT_EQ(losses().back().first, L"-10") << "no more than the player had";
    EXPECT_EQ(desktop->game().mission()->state(), logic::Mission::failed);

    desktop->send_simple_packet(logic::game_action_foul);
    EXPECT_EQ(losses().size(), 2u) << "nothing left to lose shows nothing";
}

TEST_F(LevelEffects, TheBonusTasksOutcomePopsUpOverItsPanel)
{
    open();
    manifest.add_font("pop_up_score", std::make_shared<BoxFont>());
    manifest.add_font("menu/game/interface/BonusTask/fail", std::make_shared<BoxFont>());
    SkinFileScope skin(SkinFileScope::common,
                       R"(<menu><game><text_colors><pop_up_score color="255,255,0,255"/></text_colors></game></menu>)",
                       &manifest);
    // Score kinds: the level's, the purse (1), the campaign's total.
    constexpr std::int32_t purse = 1;
    const std::int32_t before = progress().score(purse);
    desktop->send_packet(logic::GameAction(logic::game_action_bonus_task_success,
                                           std::make_shared<logic::GameActionData_BonusTaskComplete>(25)));
    EXPECT_EQ(progress().score(purse), before + 25);
    ASSERT_EQ(count_of<scene::TextRenderer>(), 1u);
    EXPECT_EQ(sounds, std::vector<std::string>{"data/sound/game/BonusTask/success"});

    LogCapture log;
    desktop->send_simple_packet(logic::game_action_bonus_task_fail);
    EXPECT_EQ(count_of<scene::TextRenderer>(), 2u);
    EXPECT_EQ(sounds.back(), "data/sound/game/BonusTask/fail");
    EXPECT_NE(log.text().find("bonus_task_fail"), std::string::npos) << "the missing colour is named";
}

// ---- fouls ----

const char* const ghost_skin = R"(<menu><game><interface>
  <fouls position="10,600" dimensions="200,100" p0="10;600" p1="210;600" p2="210;700">
    <ghost speed_average="40" scale_time="0.1" wait_time_min="1" wait_time_max="2" num_rows="1" time_animation="1"/>
    <ghost_big speed_average="30" num_points="4"/>
  </fouls>
</interface></game></menu>)";

TEST_F(LevelEffects, AGhostFoulTakesAFoulAndHoldsClicksOnObjectsWhileItLives)
{
    make_skin(ghost_skin);
    images.images["ghost_big"] = image_of(64, 64, [](int, int) { return 0xFFFFFFFFu; });
    open();
    session->fouls().type = core::FoulsSettings::ghosts;
    const std::int32_t fouls = progress().num_fouls(logic::CampaignProgressData::location_level);
    ASSERT_GT(fouls, 0);
    EXPECT_TRUE(click_reaches_level(300, 300));

    LogCapture log;
    desktop->send_simple_packet(logic::game_action_foul);
    ASSERT_EQ(desktop->renderers().living_ghosts().size(), 1u) << log.text();
    EXPECT_EQ(progress().num_fouls(logic::CampaignProgressData::location_level), fouls - 1);
    EXPECT_TRUE(desktop->has_ghosts());
    EXPECT_FALSE(click_reaches_level(300, 300)) << "the ghost holds the click back";
    EXPECT_EQ(sounds.back(), "data/sound/game/foul");

    desktop->send_simple_packet(logic::game_action_foul);
    ASSERT_EQ(desktop->renderers().living_ghosts().size(), 2u);
    play(0.3f); // both have grown to their size
    // The first ghost to go leaves the second holding the clicks; the last one gives
    // them back.
    kill(desktop->renderers().living_ghosts().front());
    ASSERT_EQ(desktop->renderers().living_ghosts().size(), 1u);
    EXPECT_FALSE(click_reaches_level(300, 300));
    kill(desktop->renderers().living_ghosts().front());
    EXPECT_TRUE(desktop->renderers().living_ghosts().empty());
    EXPECT_GT(desktop->effects().last_ghost_hit_time(), 0.f) << "the hits were noted";
    EXPECT_TRUE(click_reaches_level(300, 300)) << "clicks come back when the last ghost goes";
}

// While a ghost holds the clicks back, a click on the ghost is the ghost's own (it speeds
// away): no sign of a refused click; one beside it on the scene gets the sign.
TEST_F(LevelEffects, AClickOnAGhostNeedsNoRefusalSignAndOneBesideItGetsOne)
{
    make_skin(ghost_skin);
    images.images["ghost_big"] = image_of(64, 64, [](int, int) { return 0xFFFFFFFFu; });
    open();
    session->fouls().type = core::FoulsSettings::ghosts;
    desktop->send_simple_packet(logic::game_action_foul);
    play(0.3f); // grown to its size
    ASSERT_EQ(desktop->renderers().living_ghosts().size(), 1u);
    const std::shared_ptr<scene::GhostRenderer> ghost = desktop->renderers().living_ghosts().front();
    const korvo::math::Point2F at = ghost->ghost().position();
    ASSERT_TRUE(ghost->hit_test(at));
    EXPECT_FALSE(click_reaches_level(int(at.x), int(at.y)));
    EXPECT_EQ(count_of<scene::ClickMarkRenderer>(), 0u);
    EXPECT_LT(ghost->life(), 1.f) << "the click hit the ghost";

    const korvo::math::Point2F away{at.x < 512.f ? at.x + 300.f : at.x - 300.f, at.y};
    ASSERT_FALSE(ghost->hit_test(away));
    EXPECT_FALSE(click_reaches_level(int(away.x), int(away.y)));
    EXPECT_EQ(count_of<scene::ClickMarkRenderer>(), 1u);
}

TEST_F(LevelEffects, AGhostFoulWithoutFoulsLeftIsLoggedAndChangesNothing)
{
    make_skin(ghost_skin);
    open();
    session->fouls().type = core::FoulsSettings::ghosts;
    progress().dec_fouls(logic::CampaignProgressData::location_level,
                         progress().num_fouls(logic::CampaignProgressData::location_level));
    LogCapture log;
    desktop->send_simple_packet(logic::game_action_foul);
    EXPECT_TRUE(desktop->renderers().living_ghosts().empty());
    EXPECT_NE(log.text().find("num_fouls(CampaignProgressData::location_level) > 0"), std::string::npos);
}

TEST_F(LevelEffects, ABlotFoulCoversTheSceneWhereTheHudLeavesRoom)
{
    images.images["blot_0"] = image_of(40, 40, [](int, int) { return 0xFF202020u; });
    open();
    session->fouls().type = core::FoulsSettings::blot;
    desktop->send_simple_packet(logic::game_action_foul);
    EXPECT_EQ(desktop->effects().blot().count(), 1);
    ASSERT_NE(desktop->effects().blot().blot_image(), nullptr);
    EXPECT_EQ(desktop->effects().blot().blot_image()->GetWidth(), desktop->free_rect().width());
    EXPECT_EQ(sounds.back(), "data/sound/game/foul");
}

TEST_F(LevelEffects, ABlotIsSavedWithTheLevelAndComesBackWhereItWas)
{
    images.images["blot_0"] = image_of(40, 40, [](int x, int y) { return (x + y) % 3 ? 0xFF202020u : 0u; });
    open();
    session->fouls().type = core::FoulsSettings::blot;
    desktop->send_simple_packet(logic::game_action_foul);
    desktop->send_simple_packet(logic::game_action_foul);
    const auto blot = desktop->effects().blot().blot_image();
    ASSERT_NE(blot, nullptr);
    const int visible = desktop->effects().blot().visible();
    ASSERT_GT(visible, 0);
    const std::vector<std::uint32_t> pixels(blot->GetBits(), blot->GetBits() + blot->PixelCount());
    ASSERT_TRUE(desktop->saves().save_level_state());
    EXPECT_EQ(pictures_beside_saved_game(), std::vector<std::string>{desktop->effects().blot().picture_path()});

    desktop->set_level(level_data()); // the saved game is read back and set aside
    const auto restored = desktop->effects().blot().blot_image();
    ASSERT_NE(restored, nullptr) << "the blot came back with the level";
    EXPECT_EQ(desktop->effects().blot().count(), 2);
    EXPECT_EQ(desktop->effects().blot().visible(), visible);
    ASSERT_EQ(restored->PixelCount(), pixels.size());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), restored->GetBits())) << "the same pixels";
    play(0.01f);
    EXPECT_TRUE(desktop->effects().clicks_on_objs_blocked()) << "the restored blot holds clicks until rubbed away";

    fs::remove(saved_game_path());    // the one the restored level's start wrote
    desktop->set_level(level_data()); // no saved game now: the level begins anew
    EXPECT_EQ(desktop->effects().blot().count(), 0);
    EXPECT_EQ(desktop->effects().blot().blot_image(), nullptr);
    EXPECT_FALSE(desktop->effects().clicks_on_objs_blocked());
}

// The blot's picture is a part of the level's saved game: a level left half-way and
// resumed keeps it through the saves of its start and its end, however soon the level is
// left again, and it goes when the saved game goes.
TEST_F(LevelEffects, ABlotsPictureStaysWithItsSavedGameAndGoesWithIt)
{
    images.images["blot_0"] = image_of(40, 40, [](int, int) { return 0xFF202020u; });
    open();
    session->fouls().type = core::FoulsSettings::blot;
    desktop->send_simple_packet(logic::game_action_foul);
    ASSERT_TRUE(desktop->saves().save_level_state());
    // Each save names its one picture beside the saved game, and the others go.
    const auto only_the_named_picture = [&] {
        const std::string named = desktop->effects().blot().picture_path();
        EXPECT_FALSE(named.empty());
        EXPECT_TRUE(fs::exists(named));
        EXPECT_EQ(pictures_beside_saved_game(), std::vector<std::string>{named});
    };
    only_the_named_picture();

    for (int resumed = 1; resumed <= 2; ++resumed) {
        SCOPED_TRACE("resumed " + std::to_string(resumed) + " time(s)");
        desktop.reset(); // left in progress: saved
        ASSERT_TRUE(fs::exists(saved_game_path()));
        EXPECT_EQ(pictures_beside_saved_game().size(), 1u) << "the picture stays beside the saved game";
        open();
        ASSERT_NE(desktop->effects().blot().blot_image(), nullptr) << "the blot came back";
        only_the_named_picture();
    }

    struct Removal {
        const char* what;
        std::function<void()> remove;
    };
    const Removal removals[] = {
        {"the campaign's removal of the saved game", [&] { session->remove_saved_game(korvo::StrDup("empty")); }},
        {"the level's end",
         [&] {
             desktop->game().mission()->do_complete();
             desktop->update();
             desktop.reset();
         }},
    };
    for (const Removal& r : removals) {
        SCOPED_TRACE(r.what);
        open();
        desktop->send_simple_packet(logic::game_action_foul);
        ASSERT_TRUE(desktop->saves().save_level_state());
        only_the_named_picture();
        r.remove();
        EXPECT_FALSE(fs::exists(saved_game_path()));
        EXPECT_EQ(pictures_beside_saved_game(), std::vector<std::string>{}) << "the pictures went with the saved game";
    }
}

// The blot's picture and the saved game that counts it are committed together: a save
// that fails at any step of its writes keeps the saved game in place and the one picture
// it names, and the first save that succeeds names its new picture alone.
TEST_F(LevelEffects, ABlotsPictureAndItsSavedGameAreCommittedTogether)
{
    images.images["blot_0"] = image_of(40, 40, [](int, int) { return 0xFF202020u; });
    open();
    session->fouls().type = core::FoulsSettings::blot;
    desktop->send_simple_packet(logic::game_action_foul);
    ASSERT_TRUE(desktop->saves().save_level_state());
    const std::string first = desktop->effects().blot().picture_path();
    const auto bytes_of = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string saved = bytes_of(saved_game_path());

    desktop->send_simple_packet(logic::game_action_foul); // a new blot: a new picture
    struct Disarm {
        ~Disarm() { platform::fs::disarm_fault(); }
    } disarm;
    for (std::uint64_t k = 1;; ++k) {
        SCOPED_TRACE("the failing write operation " + std::to_string(k));
        ASSERT_LT(k, 100u);
        platform::fs::arm_fault(k, platform::fs::Fault::disk_full);
        const bool ok = desktop->saves().save_level_state();
        const bool fired = platform::fs::fault_fired();
        platform::fs::disarm_fault();
        if (!fired) {
            ASSERT_TRUE(ok);
            EXPECT_NE(desktop->effects().blot().picture_path(), first);
            EXPECT_EQ(pictures_beside_saved_game(), std::vector<std::string>{desktop->effects().blot().picture_path()});
            EXPECT_NE(bytes_of(saved_game_path()), saved);
            break;
        }
        EXPECT_FALSE(ok) << "the failure is reported";
        EXPECT_EQ(bytes_of(saved_game_path()), saved) << "the old saved game stays";
        EXPECT_EQ(desktop->effects().blot().picture_path(), first);
        EXPECT_EQ(pictures_beside_saved_game(), std::vector<std::string>{first}) << "with the picture it names";
    }
}

TEST_F(LevelEffects, TheCursorTakeAwayHoldsClicksForItsTimeAndStopsWhenTheScreenGoesBack)
{
    session->fouls().type = core::FoulsSettings::cursor_take_away;
    open();
    // The level set up again under the skin that times the foul.
    SkinFileScope skin(SkinFileScope::common,
                       R"(<menu><game><fouls><FoulCursorTakeAway time="0.5"/></fouls></game></menu>)");
    desktop->set_level(level_data());
    move(300, 300);
    desktop->send_simple_packet(logic::game_action_foul);
    ASSERT_TRUE(desktop->effects().take_away().active());
    EXPECT_TRUE(desktop->effects().clicks_on_objs_blocked());
    play(0.2f);
    EXPECT_TRUE(desktop->effects().take_away().active());
    desktop->on_screen_deactivated();
    EXPECT_FALSE(desktop->effects().take_away().active()) << "a deactivated screen stops it";
    EXPECT_FALSE(desktop->effects().clicks_on_objs_blocked());
    desktop->on_screen_activated();

    desktop->send_simple_packet(logic::game_action_foul);
    play(3.f);
    EXPECT_FALSE(desktop->effects().take_away().active()) << "over after its time and the fade back";
    EXPECT_FALSE(desktop->effects().clicks_on_objs_blocked());
}

TEST_F(LevelEffects, ClickBlocksAreCountedAndAnUnmatchedUnblockIsLogged)
{
    open();
    desktop->scene().block_clicks_on_objs();
    desktop->scene().block_clicks_on_objs();
    desktop->scene().unblock_clicks_on_objs();
    EXPECT_FALSE(click_reaches_level(300, 300));
    desktop->scene().unblock_clicks_on_objs();
    EXPECT_TRUE(click_reaches_level(300, 300));
    LogCapture log;
    desktop->scene().unblock_clicks_on_objs();
    EXPECT_NE(log.text().find("obj_click_blocks > 0"), std::string::npos);
    desktop->scene().block_clicks_on_objs();
    EXPECT_FALSE(click_reaches_level(300, 300)) << "the extra unblock did not cancel a later block";
}

// ---- fairies ----

// How long a fairy stays at the least before she leaves (the configuration's default).
constexpr float shortest_fairy_stay = 20.f;

TEST_F(LevelEffects, AFairyComesWhileTheTipRechargesAndACaughtOneKeepsItsClick)
{
    images.images["fairy_hint"] = image_of(32, 32, [](int, int) { return 0xFFFFFFFFu; });
    open();
    std::vector<std::weak_ptr<scene::BasicGameRenderer>> announced;
    connections.push_back(
        session->packet_sender().subscribe(logic::game_action_fairy_appear, [&](const logic::GameAction& a) {
            if (auto* fairy = a.data<scene::GameActionData_Fairy>())
                announced.push_back(fairy->fairy);
        }));
    desktop->game().set_tip_progress(0.5f);
    play(0.1f);
    const float due = desktop->effects().fairies().next_appear_time();
    ASSERT_FALSE(std::isinf(due));
    play(due - desktop->game_time() + 0.05f);
    auto fairy = desktop->effects().fairies().last_fairy();
    ASSERT_NE(fairy, nullptr);
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0].lock(), fairy);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), scene::FairiesManager::appear_sound), sounds.end());

    // She comes in from beyond an edge towards a first point drawn anywhere in the scene,
    // and her curved way may skim the edge outside for a while or swing out past it: the
    // test waits for her on the scene as long as her shortest stay, not a fixed time.
    const auto on_scene = [&] {
        const korvo::math::Point2F at = fairy->position();
        return at.x >= 0 && at.x < 1024 && at.y >= 0 && at.y < 768;
    };
    const float flown_in_by = desktop->game_time() + shortest_fairy_stay;
    while (!on_scene() && desktop->game_time() < flown_in_by)
        play(0.1f);
    ASSERT_TRUE(on_scene()) << "flown in: " << fairy->position().x << "," << fairy->position().y;
    ASSERT_FALSE(fairy->expired());
    const int x = static_cast<int>(fairy->position().x), y = static_cast<int>(fairy->position().y);
    EXPECT_FALSE(click_reaches_level(x, y)) << "a caught fairy keeps its click";
    EXPECT_TRUE(fairy->caught());
}

// A fairy stays longer than the next one waits: the next came while she still flew, and
// two fairies wandered the scene at once. The next now waits until she has gone.
TEST_F(LevelEffects, OneFairyFliesAtATimeAndTheNextComesOnceSheHasGone)
{
    images.images["fairy_hint"] = image_of(32, 32, [](int, int) { return 0xFFFFFFFFu; });
    open();
    int announced = 0;
    connections.push_back(session->packet_sender().subscribe(logic::game_action_fairy_appear,
                                                             [&](const logic::GameAction&) { ++announced; }));
    std::size_t most_at_once = 0;
    for (int frame = 0; frame < 90 * 100; ++frame) {
        desktop->game().set_tip_progress(0.1f); // recharging all along
        desktop->update();
        most_at_once = std::max(most_at_once, count_of<scene::FairyRenderer>());
    }
    EXPECT_EQ(most_at_once, 1u);
    EXPECT_GE(announced, 2) << "each one after the last has gone";
}

} // namespace
