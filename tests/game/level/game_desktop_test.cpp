// The level desktop: its reactions to the game actions that concern the screen, the
// click path from the platform's queue to the logic, and the level's saved games.
#include "desktop_fixture.h"
#include "game/level/desktop/desktop_renderers.h"
#include "game/level/desktop/level_saves.h"
#include "game/level/desktop/desktop_actions.h"
#include "data_access/config.h"
#include "framework/widget_manager.h"

#include "base/log_capture.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/results.h"
#include "game/core/objs_data_reader.h"
#include "game/fixtures/level_logic_scope.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/kinds.h"
#include "game/logic/level/dyn_obj_info.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/objects/shape.h"
#include "game/logic/tasklist/mission.h"
#include "game/scene/effects/click_marks.h"
#include "game/scene/effects/text_renderers.h"
#include "game/shell/screen_factory.h"
#include "k/io/file.h"
#include "k/io/stream.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

namespace {

using namespace korvo::test;
using korvo::game::level::GameDesktop;
namespace fs = std::filesystem;

// ---- reactions by action ----

struct ReactionCase {
    const char* what;
    logic::GameAction action;
    std::vector<std::string> sounds;
    const char* logged; // the soft check expected, or null
};

TEST_F(LevelDesktop, AnswersTheActionsThatConcernTheScreen)
{
    open();
    auto bad_click = std::make_shared<logic::GameActionData_BadClick>();
    bad_click->foul_allowed = false;
    // A dynamic object whose kind is not a dynamic object's (here: none at all).
    auto kindless = std::make_shared<logic::DynamicObj>();
    auto state_change = std::make_shared<logic::GameActionData_DynObjChangeState>(kindless, logic::DynObjStateData{},
                                                                                  logic::DynObjStateData{});
    bool unlocked = false;
    auto unlock = std::make_shared<logic::GameActionDynObjUnlock>(*kindless, [&] { unlocked = true; });
    const ReactionCase cases[] = {
        {"an unlock without payload", logic::GameAction(logic::game_action_dyn_obj_unlock), {}, "EXPECT: data"},
        {"an unlock of an object nothing draws", logic::GameAction(logic::game_action_dyn_obj_unlock, unlock), {},
         nullptr},
        {"a tooltip without its request", logic::GameAction(logic::game_action_create_tooltip), {}, "EXPECT: data"},
        {"a light source changed", logic::GameAction(logic::game_action_light_source_changed),
         {"data/sound/game/light_source_changed"}, nullptr},
        {"a compound object changed", logic::GameAction(logic::game_action_compound_obj_changed),
         {"data/sound/game/compound_obj_changed"}, nullptr},
        {"a foul without a fouls type", logic::GameAction(logic::game_action_foul), {"data/sound/game/foul"}, nullptr},
        {"a bad click", logic::GameAction(logic::game_action_bad_click, bad_click), {"data/sound/game/bad_click"},
         nullptr},
        {"a bad click without its answers", logic::GameAction(logic::game_action_bad_click),
         {"data/sound/game/bad_click"}, "EXPECT: data"},
        {"a taken object without payload", logic::GameAction(logic::game_action_take_obj), {}, "EXPECT: data"},
        {"a state change of a gone object", logic::GameAction(logic::game_action_dyn_obj_change_state), {}, nullptr},
        {"a state change of an object of another kind",
         logic::GameAction(logic::game_action_dyn_obj_change_state, state_change), {},
         "EXPECT: dynamic_cast<const DynamicObjData*>(obj->obj_data())"},
        {"tutoring off without payload", logic::GameAction(logic::game_action_tutoring_enabled), {}, "EXPECT: data"},
        {"light of an object without payload", logic::GameAction(logic::game_action_obj_state_changed), {},
         "EXPECT: data"},
        {"a message without a message", logic::GameAction(logic::game_action_show_message), {},
         "EXPECT: data && data->value"},
        {"a placed object that is gone", logic::GameAction(logic::game_action_obj_placed), {}, nullptr},
        {"a mini-game without payload", logic::GameAction(logic::game_action_run_mini_game), {}, "EXPECT: data"},
        {"an action of no concern", logic::GameAction(logic::game_action_tip_used), {}, nullptr},
    };
    for (const ReactionCase& c : cases) {
        SCOPED_TRACE(c.what);
        sounds.clear();
        seen.clear();
        LogCapture log;
        desktop->send_packet(c.action);
        EXPECT_EQ(sounds, c.sounds);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), c.action.id()) << "the subscribers hear every action first";
        if (c.logged)
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        else
            EXPECT_EQ(log.text().find("EXPECT: "), std::string::npos) << log.text();
    }
    EXPECT_TRUE(unlocked && unlock->done) << "an unlock with no stars to show goes on at once";
    EXPECT_TRUE(bad_click->foul_allowed) << "no lesson forbids the foul";
    EXPECT_TRUE(bad_click->reset_on_foul) << "the fouls are not ghosts";
}

TEST_F(LevelDesktop, SwitchesCountTheirOffsAndTheClickSwitchIsSetOutright)
{
    open();
    const auto send_bool = [&](int id, bool value) {
        desktop->send_packet(logic::GameAction(id, std::make_shared<logic::GameActionData_Bool>(value)));
    };
    send_bool(logic::game_action_tutoring_enabled, false);
    send_bool(logic::game_action_tutoring_enabled, false);
    send_bool(logic::game_action_tutoring_enabled, true);
    EXPECT_FALSE(desktop->tutoring_enabled()) << "two offs and one on";
    send_bool(logic::game_action_tutoring_enabled, true);
    EXPECT_TRUE(desktop->tutoring_enabled());

    send_bool(logic::game_action_tooltips_enabled, false);
    EXPECT_FALSE(desktop->tooltips_enabled());

    send_bool(logic::game_action_click_on_objs_enabled, false);
    EXPECT_FALSE(desktop->enable_click_on_objs());
    LogCapture log;
    send_bool(logic::game_action_click_on_objs_enabled, false);
    EXPECT_NE(log.text().find("EXPECT: m->enable_click_on_objs != v"), std::string::npos);
    EXPECT_FALSE(desktop->enable_click_on_objs());
}

TEST_F(LevelDesktop, LendsTheSessionsSenderToWhoeverAsks)
{
    open();
    auto query = std::make_shared<logic::GameActionData_GamePacketSender>();
    desktop->send_packet(logic::GameAction(logic::game_action_get_packet_sender, query));
    EXPECT_EQ(query->sender.get(), &session->packet_sender());
}

TEST_F(LevelDesktop, ATakeConfirmationIsAnsweredByTheScreensButton)
{
    open();
    std::function<void(int)> press;
    shell::NamedScreenRegistration take{shell::screen_take_object, [&](const shell::ScreenRequest& r) {
                                          press = r.on_button;
                                          return std::make_shared<korvo::screens::Screen>();
                                      }};
    desktop->send_packet(logic::GameAction(logic::game_action_confirm_take_request));
    ASSERT_TRUE(press);
    seen.clear();
    press(shell::named_button_continue);
    EXPECT_EQ(seen, std::vector<int>{logic::game_action_confirm_take_answer});
}

TEST_F(LevelDesktop, ACursorHideFoulGrowsWhileTheCursorIsHidden)
{
    session->fouls().type = core::FoulsSettings::cursor_hide;
    auto params = std::make_unique<core::FoulCursorHideParams>();
    params->value = 5.0f;
    session->fouls().params = std::move(params);
    open();
    const float now = desktop->game_time();
    desktop->send_simple_packet(logic::game_action_foul);
    EXPECT_FLOAT_EQ(desktop->actions().cursor_hidden_until(), now + 5.0f);
    desktop->send_simple_packet(logic::game_action_foul);
    EXPECT_FLOAT_EQ(desktop->actions().cursor_hidden_until(), now + 10.0f);
    EXPECT_EQ(sounds, (std::vector<std::string>{"data/sound/game/foul", "data/sound/game/foul"}));
}

// ---- the click path ----

struct ClickCase {
    const char* what;
    bool paused, veto, on_hud, clicks_on_objs;
    std::vector<int> sent; // to the subscribers, from the press on
    std::optional<scene::ClickMark> mark; // what the player sees at the pointer
};

// The marks at the pointer among the desktop's renderers, with where they stand.
std::vector<std::pair<scene::ClickMark, korvo::math::Point2F>> click_marks(const GameDesktop& desktop)
{
    std::vector<std::pair<scene::ClickMark, korvo::math::Point2F>> marks;
    for (const auto& renderer : desktop.renderers().list())
        if (const auto* mark = dynamic_cast<const scene::ClickMarkRenderer*>(renderer.get()))
            marks.emplace_back(mark->kind(), mark->position());
    return marks;
}

TEST_F(LevelDesktop, AClickGoesThroughTheClickPathToTheLogic)
{
    using namespace logic;
    const ClickCase cases[] = {
        {"a click on the empty scene is a bad click", false, false, false, true,
         {game_action_select_press, game_action_click_allowed_query, game_action_scene_click,
          game_action_scene_point_free_query, game_action_bad_click,
          game_action_select_release},
         scene::ClickMark::missed},
        {"a vetoed click stops before the logic", false, true, false, true,
         {game_action_select_press, game_action_click_allowed_query, game_action_select_release},
         scene::ClickMark::refused},
        {"the HUD keeps its clicks from the scene", false, false, true, true,
         {game_action_select_press, game_action_click_allowed_query, game_action_select_release}, std::nullopt},
        {"a vetoed click on the HUD is the HUD's", false, true, true, true,
         {game_action_select_press, game_action_click_allowed_query, game_action_select_release}, std::nullopt},
        {"clicks on objects off still ask the question", false, false, false, false,
         {game_action_select_press, game_action_click_allowed_query, game_action_select_release},
         scene::ClickMark::refused},
        {"a paused level sends nothing but the release", true, false, false, true, {game_action_select_release},
         std::nullopt},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        veto_clicks = c.veto;
        desktop->set_hud_hit_test([&](korvo::math::Point2<int> p) { return c.on_hud && p.y > 600; });
        if (!c.clicks_on_objs)
            desktop->set_enable_click_on_objs(false);
        if (c.paused)
            desktop->game_retain();
        move(300, 700);
        seen.clear();
        press(300, 700);
        release(300, 700);
        EXPECT_EQ(seen, c.sent);
        EXPECT_EQ(desktop->cursor_pos(), (korvo::math::Point2<int>{300, 700}));
        const auto marks = click_marks(*desktop);
        if (c.mark) {
            ASSERT_EQ(marks.size(), 1u);
            EXPECT_EQ(marks[0].first, *c.mark);
            EXPECT_EQ(marks[0].second, (korvo::math::Point2F{300.f, 700.f})) << "the mark stands at the pointer";
        } else {
            EXPECT_TRUE(marks.empty());
        }
    }
}

TEST_F(LevelDesktop, AClickMarkFadesAndGoes)
{
    open();
    move(200, 200);
    press(200, 200);
    release(200, 200);
    ASSERT_EQ(click_marks(*desktop).size(), 1u);
    std::shared_ptr<scene::ClickMarkRenderer> mark;
    for (const auto& renderer : desktop->renderers().list())
        if (auto m = std::dynamic_pointer_cast<scene::ClickMarkRenderer>(renderer))
            mark = m;
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->alpha(), 255);
    mark->update(scene::ClickMarkRenderer::life_time * 0.8f);
    EXPECT_GT(mark->alpha(), 0);
    EXPECT_LT(mark->alpha(), 255);
    EXPECT_FALSE(mark->expired());
    mark->update(scene::ClickMarkRenderer::life_time * 0.2f + 0.01f);
    EXPECT_TRUE(mark->expired());
    EXPECT_EQ(mark->alpha(), 0);
}

TEST_F(LevelDesktop, AnObjectThatNothingDrawsHasAnEmptyShape)
{
    open();
    auto obj = std::make_shared<logic::StaticObj>();
    LogCapture log;
    std::shared_ptr<logic::Shape> shape = desktop->obj_shape_function(*obj);
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->hit_test({0.0f, 0.0f}));
    EXPECT_NE(log.text().find("EXPECT: Can not find Renderer for MaterialObj"), std::string::npos);
}

// ---- saved games ----

TEST_F(LevelDesktop, ALevelLeftInProgressIsSavedAndRestoredOnce)
{
    open();
    ASSERT_TRUE(desktop->level_started());
    desktop->game().set_points(42);
    desktop.reset(); // leaving the level saves it
    ASSERT_TRUE(fs::exists(saved_game_path()));

    open();
    EXPECT_FALSE(desktop->new_level());
    EXPECT_EQ(desktop->game().points(), 42);
    // Read once and written anew as the level goes on: it holds the level as resumed.
    ASSERT_TRUE(fs::exists(saved_game_path()));
    desktop->game().set_points(0);
    ASSERT_TRUE(desktop->load_saved_level());
    EXPECT_EQ(desktop->game().points(), 42);
    for (const auto& entry : fs::directory_iterator(session->player_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// What a run that ends without its exit (a crash, a kill) leaves of the level: the
// player's folder as it stands at that moment, whatever leaving the level would have
// written after. A level in play is on disk from its start and after each take, without
// a save at every frame; one that has ended leaves no saved game to resume.
TEST_F(LevelDesktop, ARunKilledInTheMiddleOfALevelLeavesItsSavedGameAsItStood)
{
    struct KillCase {
        const char* what;
        bool take, complete;
        bool resumed;
        std::int32_t points; // of the level opened again
    };
    const KillCase cases[] = {
        {"just started", false, false, true, 0},
        {"after a take", true, false, true, 42},
        // Begun anew, with the points the completed level carried over.
        {"completed", true, true, false, 42},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectImages images;
        open();
        const auto box = show_box(*desktop, images, {{100.f, 100.f}, 8});
        desktop->game().set_points(42);
        if (c.take)
            desktop->send_packet(logic::GameAction(logic::game_action_take_obj,
                                                   std::make_shared<logic::GameActionTakeObj>(box.get(), nullptr)));
        if (c.complete)
            desktop->game().mission()->do_complete();
        desktop->update();
        // The kill: the files as they stand now come back after the level is gone.
        const fs::path saved = saved_game_path(), kept = saved.string() + ".at_kill";
        const bool on_disk = fs::exists(saved);
        if (on_disk)
            fs::copy_file(saved, kept, fs::copy_options::overwrite_existing);
        desktop.reset();
        fs::remove(saved);
        if (on_disk)
            fs::rename(kept, saved);

        EXPECT_EQ(on_disk, c.resumed);
        open();
        EXPECT_EQ(!desktop->new_level(), c.resumed);
        EXPECT_EQ(desktop->game().points(), c.points);
        desktop.reset();
        fs::remove(saved);
    }
}

TEST_F(LevelDesktop, ACompletedLevelIsNotSaved)
{
    open();
    desktop->game().mission()->do_complete();
    desktop.reset();
    EXPECT_FALSE(fs::exists(saved_game_path()));
}

TEST_F(LevelDesktop, AnUnreadableSaveIsSetAsideAndTheLevelBeginsAnew)
{
    open();
    const std::string path = saved_game_path();
    desktop.reset();
    desktop = nullptr;
    korvo::create_directories_for(path);
    std::ofstream(path, std::ios::binary) << "not a saved game";
    LogCapture log;
    open();
    EXPECT_TRUE(desktop->new_level());
    EXPECT_TRUE(desktop->game().created());
    EXPECT_TRUE(fs::exists(path + ".bad")) << "kept for inspection";
    EXPECT_NE(log.text().find("cannot be read"), std::string::npos) << log.text();
}

TEST_F(LevelDesktop, ASaveThatCannotBePutInPlaceIsReportedAndLeavesNoTemporaryFile)
{
    open();
    // Something that is no saved game stands where the saved game goes.
    const fs::path target = saved_game_path();
    fs::remove(target); // the one the level's start wrote
    fs::create_directories(target / "inside");
    LogCapture log;
    EXPECT_FALSE(desktop->saves().save_level_state());
    EXPECT_TRUE(fs::exists(target / "inside"));
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    EXPECT_NE(log.text().find("was not written"), std::string::npos) << log.text();
}

TEST_F(LevelDesktop, ARestartBringsBackThePlayersFilesButNotOtherLevelsSaves)
{
    open();
    const std::string player = session->player_path();
    const std::string restart = session->level_restart_folder(korvo::StrDup("empty"));
    ASSERT_TRUE(fs::exists(restart + "/player_data.dat")) << "a new level keeps its restart copy";
    // Since the level began: another level was saved, the player's own file changed.
    std::ofstream(player + "/level_other", std::ios::binary) << "other level";
    std::ofstream(player + "/notes.txt", std::ios::binary) << "later";
    desktop->restart_level();
    EXPECT_TRUE(fs::exists(player + "/level_other")) << "another level's saved game stays";
    EXPECT_TRUE(desktop->new_level());
    EXPECT_TRUE(desktop->level_started());
}

// A level whose task asks for a box, found by its title, and whose marking (one_box_marking)
// has the one place the box stands on.
constexpr const char* one_box_level =
    "<root><level prize=\"1\"><results-default result_default=\"0\" result_default_delta=\"0\"/>"
    "<play_params play_mode=\"by_title\" not_everpresent_objects_percentage=\"100\" "
    "random_filling_percentage=\"0\"><necessary_objects num=\"1\" output_group=\"1\"><obj title_key=\"box\"/>"
    "</necessary_objects></play_params><window0 position=\"0;0\" dimensions=\"1024;768\"/>"
    "<plane0 dimensions=\"1024;768\"/></level></root>";

// The box of one_box_level, put into the session's catalogue.
void add_box_kind(core::SingleSession& session)
{
    auto& data = *session.objs_data_reader().data();
    auto look = std::make_shared<logic::PresentationData>();
    look->id = logic::Name("box_look");
    look->title_key = logic::Name("box");
    data.presentations[look->id] = look;
    auto kind = std::make_shared<logic::StaticObjData>();
    kind->name = logic::Name("box");
    kind->randomable = false;
    kind->states.emplace_back(look->id);
    data.objs[kind->name] = kind;
}

// The marking file of one_box_level, whole.
std::string one_box_marking()
{
    logic::Place place(1, logic::Position(0, 0, korvo::math::Point2F(100, 100), 1, true));
    place.m_obj_creation_data.obj_name = korvo::StrDup("box");
    logic::LevelMarkingData marking;
    marking.places().push_back(place);
    marking.set_next_place_id(2);
    korvo::io::MemStream out;
    out.write_header();
    marking.write_user_marking(out);
    return out.str();
}

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t stream_header_size()
{
    korvo::io::MemStream out;
    out.write_header();
    return out.str().size();
}

// The bare level the tests open is whole as the game's levels are, so that what a test
// reads in the log is its own: its start, with the level logic installed as the game
// installs it, logs no missing part of its description and no missing sounds file.
TEST_F(LevelDesktop, TheBareLevelStartsWithoutLoggingMissingPartsOfItsData)
{
    const korvo::test::LevelLogicScope level_logic;
    LogCapture log;
    open();
    desktop->update();
    ASSERT_TRUE(desktop->game().created());
    const std::string text = log.text();
    for (const char* missing : {"not_everpresent_objects_percentage", "EXPECT: node", "level_sounds_file"})
        EXPECT_EQ(std::string::npos, text.find(missing)) << missing << " in\n" << text;
}

// A level whose description or marking is damaged, or that a campaign names but that is
// not there, is not played: the reason is logged and the desktop stays without a level,
// while the rest of the game (its other levels, the player's files) goes on. A marking
// read only up to its damage would have lost the places of the task's objects, and a
// task left without them counts as done the moment the level opens.
TEST_F(LevelDesktop, ALevelThatCannotBeReadIsNotPlayedAndTheGameGoesOn)
{
    const korvo::test::LevelLogicScope level_logic;
    add_box_kind(*session);
    const std::string marking = one_box_marking();
    const std::size_t header = stream_header_size();
    struct Case {
        const char* what;
        const char* description; // null: no file at all
        std::string marking;     // the level's marking file; empty: none
    };
    const Case cases[] = {
        {"an empty file", ""},
        {"bytes that are no XML", "\x89\x13\xfe garbage \x01"},
        {"a level without play parameters",
         "<root><level prize=\"1\"><window0 position=\"0;0\" dimensions=\"1024;768\"/></level></root>"},
        {"no file", nullptr},
        {"a marking cut inside its first place", one_box_level, marking.substr(0, header + 8)},
        {"a marking cut before its next place id", one_box_level, marking.substr(0, marking.size() - 2)},
        {"a marking of bytes without a header", one_box_level, "\x93\x1f\xc4\x00\x7a no header at all"},
        {"a task asking for its box without a marking file", one_box_level, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories("levels"); // below the program's folder, the current one
        fs::remove("levels/broken.xml");
        fs::remove("levels/broken.dat");
        if (c.description)
            std::ofstream("levels/broken.xml", std::ios::binary) << c.description;
        if (!c.marking.empty())
            std::ofstream("levels/broken.dat", std::ios::binary) << c.marking;
        LogCapture log;
        EXPECT_NO_THROW(open("broken", "levels/broken"));
        ASSERT_NE(desktop, nullptr);
        EXPECT_FALSE(desktop->game().created());
        EXPECT_FALSE(desktop->level_started());
        EXPECT_NE(log.text().find("cannot be played"), std::string::npos) << log.text();
        EXPECT_NO_THROW(desktop->update());
        EXPECT_EQ(nullptr, desktop->game().mission()) << "nothing that could count the level as done";
        desktop.reset();
        EXPECT_FALSE(fs::exists(saved_game_path("broken"))) << "nothing of the level is saved for the player";
    }
    EXPECT_NO_THROW(open());
    EXPECT_TRUE(desktop->game().created()) << "a sound level still opens after them";
    std::ofstream("levels/broken.xml", std::ios::binary) << one_box_level;
    std::ofstream("levels/broken.dat", std::ios::binary) << marking;
    open("broken", "levels/broken");
    ASSERT_TRUE(desktop->game().created()) << "the level of the damaged markings, whole";
    desktop->update();
    ASSERT_NE(nullptr, desktop->game().mission());
    EXPECT_EQ(logic::Mission::in_progress, desktop->game().mission()->state()) << "its box is still to be found";
}

// The player's saved game of a level is sound when the level's own files are not: it is
// neither read into a level that cannot be played nor set aside, and the level goes on
// from it once its files are whole again. A saved game that names another level, which
// cannot be read, is damaged itself: it goes aside and its level begins anew.
TEST_F(LevelDesktop, ASavedGameWaitsWhileItsLevelCannotBeRead)
{
    const korvo::test::LevelLogicScope level_logic;
    add_box_kind(*session);
    const std::string marking = one_box_marking();
    fs::create_directories("levels");
    std::ofstream("levels/boxed.xml", std::ios::binary) << one_box_level;
    std::ofstream("levels/boxed.dat", std::ios::binary) << marking;
    open("boxed", "levels/boxed");
    ASSERT_TRUE(desktop->game().created());
    desktop->update();
    desktop.reset(); // left in progress: saved
    const std::string saved = saved_game_path("boxed");
    ASSERT_TRUE(fs::exists(saved));
    const std::string bytes = file_bytes(saved);

    struct Damage {
        const char* what;
        std::optional<std::string> description; // none: the file is gone
        std::optional<std::string> marking;     // none: the file is gone
    };
    const Damage damages[] = {
        {"a marking cut inside its first place", one_box_level, marking.substr(0, stream_header_size() + 8)},
        {"no marking file", one_box_level, std::nullopt},
        {"no description", std::nullopt, marking},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        fs::remove("levels/boxed.xml");
        if (d.description)
            std::ofstream("levels/boxed.xml", std::ios::binary) << *d.description;
        fs::remove("levels/boxed.dat");
        if (d.marking)
            std::ofstream("levels/boxed.dat", std::ios::binary) << *d.marking;
        LogCapture log;
        open("boxed", "levels/boxed");
        EXPECT_FALSE(desktop->game().created());
        EXPECT_NE(log.text().find("the saved game is kept"), std::string::npos) << log.text();
        desktop.reset();
        EXPECT_EQ(bytes, file_bytes(saved)) << "the saved game as it was, in its place";
        EXPECT_FALSE(fs::exists(saved + ".bad"));
    }

    std::ofstream("levels/boxed.xml", std::ios::binary) << one_box_level;
    std::ofstream("levels/boxed.dat", std::ios::binary) << marking;
    open("boxed", "levels/boxed");
    EXPECT_TRUE(desktop->game().created());
    EXPECT_FALSE(desktop->new_level()) << "the level goes on from its saved game";
    desktop.reset();

    // The same saved game naming a level of another folder, one that is not there.
    std::string elsewhere = file_bytes(saved);
    const std::size_t folder = elsewhere.find("levels/boxed");
    ASSERT_NE(folder, std::string::npos);
    elsewhere.replace(folder, 12, "levels/gone!");
    std::ofstream(saved, std::ios::binary) << elsewhere;
    LogCapture log;
    open("boxed", "levels/boxed");
    EXPECT_TRUE(desktop->game().created()) << "its own level begins anew";
    EXPECT_TRUE(desktop->new_level());
    EXPECT_TRUE(fs::exists(saved + ".bad")) << "the damaged saved game, aside";
    EXPECT_NE(log.text().find("names the level levels/gone!"), std::string::npos) << log.text();
}

struct UnsafeIdCase {
    const char* id;
};

TEST_F(LevelDesktop, LevelIdsThatLeaveThePlayersFolderNameNoFiles)
{
    // The last one names the file outside through a folder "level_a" of the player's.
    const UnsafeIdCase cases[] = {{"../outside"}, {"a/b"}, {"a\\b"}, {".."}, {"a/../../outside/keep.txt"}};
    for (const UnsafeIdCase& c : cases) {
        SCOPED_TRACE(c.id);
        const fs::path outside = fs::path(session->player_path()).parent_path() / "outside";
        fs::create_directories(outside);
        std::ofstream(outside / "keep.txt") << "keep";
        fs::create_directories(fs::path(session->player_path()) / "level_a");
        LogCapture log;
        open(c.id);
        EXPECT_FALSE(desktop->saves().save_level_state());
        EXPECT_FALSE(desktop->saves().save_state_for_level_restart());
        desktop->restart_level();
        EXPECT_TRUE(fs::exists(outside / "keep.txt"));
        EXPECT_NE(log.text().find("cannot name a saved game"), std::string::npos);
        desktop.reset();
    }
}

// ---- level end ----

TEST_F(LevelDesktop, AFailedMissionRunsTheFailedNotifyOnce)
{
    open();
    int failed = 0;
    desktop->set_mission_failed_notify([&] { ++failed; });
    desktop->game().mission()->set_state_3();
    desktop->update();
    desktop->update();
    EXPECT_EQ(failed, 1);
}

} // namespace

namespace {

// A renderer that notes when it is drawn.
struct NotingRenderer : korvo::game::scene::BasicGameRenderer {
    NotingRenderer(korvo::game::scene::GameInterface& desktop, int plane, int level, std::string name,
                   std::vector<std::string>& drawn)
        : BasicGameRenderer(desktop, plane, level), name(std::move(name)), drawn(drawn)
    {
    }
    bool expired() const override { return gone; }
    void draw(fw::Graphics&) override { drawn.push_back(name); }
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return while_paused; }
    std::string name;
    std::vector<std::string>& drawn;
    bool gone = false;
    bool while_paused = false;
};

struct DrawCase {
    const char* name;
    int plane, level;
};

TEST_F(LevelDesktop, DrawsByPlaneThenLevelAndKeepsTheForegroundsLateLists)
{
    open();
    std::vector<std::string> drawn;
    const DrawCase renderers[] = {
        {"front late A", -1, 812'500'001}, {"front late B", -1, 812'500'000}, {"front scene", -1, 650'000'000},
        {"caustic", 0, 547'500'000},       {"obj high", 0, 500'000'000},       {"obj", 0, 10},
        {"obj same level, later", 0, 10}, {"back plane", 2, 999'999'999},
    };
    std::vector<std::shared_ptr<NotingRenderer>> made;
    for (const DrawCase& c : renderers) {
        made.push_back(std::make_shared<NotingRenderer>(desktop->scene(), c.plane, c.level, c.name, drawn));
        desktop->add_renderer(made.back());
    }
    auto target = solid_image(64, 64, 0);
    fw::Graphics g(target.get());
    desktop->draw_renderers(g);
    EXPECT_EQ(drawn, (std::vector<std::string>{"back plane", "obj", "obj same level, later", "obj high", "caustic",
                                               "front scene"}));
    ASSERT_EQ(desktop->renderers().front_list().size(), 1u);
    EXPECT_EQ(desktop->renderers().front_list()[0].lock(), made[0]);
    ASSERT_EQ(desktop->renderers().over_hud_list().size(), 1u);
    EXPECT_EQ(desktop->renderers().over_hud_list()[0].lock(), made[1]);

    drawn.clear();
    desktop->renderers().draw_front_list(g);
    EXPECT_EQ(drawn, std::vector<std::string>{"front late A"});
}

// Where the scene draws no picture (its picture is missing, here none at all) the level
// shows a plain fill: the desktop drew nothing there, and the screen kept showing the
// frame before it through the hole.
TEST_F(LevelDesktop, WhereTheSceneDrawsNoPictureTheLevelShowsAPlainFill)
{
    open();
    const std::uint32_t frame_before = 0xFF20C040u;
    auto target = solid_image(1024, 768, frame_before);
    {
        fw::Graphics g(target.get());
        desktop->on_draw(g);
    }
    int showing_through = 0;
    for (int y = 0; y < 768; y += 4)
        for (int x = 0; x < 1024; x += 4)
            showing_through += target->GetPixel(x, y) == frame_before;
    EXPECT_EQ(showing_through, 0);
    EXPECT_EQ(target->GetPixel(512, 300) >> 24, 0xFFu) << "an opaque fill";
}

TEST_F(LevelDesktop, APausedLevelDrawsOnlyWhatStaysVisibleAndAnExpiredRendererIsDropped)
{
    open();
    std::vector<std::string> drawn;
    auto shown = std::make_shared<NotingRenderer>(desktop->scene(), 0, 1, "shown", drawn);
    shown->while_paused = true;
    auto hidden = std::make_shared<NotingRenderer>(desktop->scene(), 0, 2, "hidden", drawn);
    auto gone = std::make_shared<NotingRenderer>(desktop->scene(), 0, 3, "gone", drawn);
    for (const auto& r : {shown, hidden, gone})
        desktop->add_renderer(r);
    desktop->game_retain();
    auto target = solid_image(8, 8, 0);
    fw::Graphics g(target.get());
    desktop->draw_renderers(g);
    EXPECT_EQ(drawn, std::vector<std::string>{"shown"});

    desktop->game_release();
    gone->gone = true;
    desktop->update_renderers(0.01f);
    EXPECT_EQ(desktop->renderers().list().size(), 2u);
    auto late = std::make_shared<NotingRenderer>(desktop->scene(), 0, 4, "late", drawn);
    late->gone = true;
    desktop->add_renderer(late);
    EXPECT_EQ(desktop->renderers().list().size(), 2u) << "an expired renderer is not added";
}

} // namespace

namespace {

TEST_F(LevelDesktop, TheOpeningDialogOfANewLevelGoesOnceTheScreenMayShowIt)
{
    std::filesystem::create_directories("levels");
    std::ofstream("levels/intro.xml") << "<root><level prize=\"1\" start_dialog_id=\"hello\"><results-default "
                                         "result_default=\"0\" result_default_delta=\"0\"/><play_params "
                                         "play_mode=\"by_title\"/><window0 position=\"0;0\" "
                                         "dimensions=\"1024;768\"/></level></root>";
    open("intro", "levels/intro");
    const auto dialogs = [&] { return std::count(seen.begin(), seen.end(), logic::game_action_start_dialog); };
    EXPECT_EQ(dialogs(), 0) << "the screen has not said it may show one";
    desktop->set_screen_ready();
    EXPECT_EQ(dialogs(), 1);
    desktop->set_screen_ready();
    EXPECT_EQ(dialogs(), 1) << "once";

    desktop.reset(); // saved: the level is in progress
    open("intro", "levels/intro");
    desktop->set_screen_ready();
    EXPECT_EQ(dialogs(), 0) << "a restored level has had its opening dialog";
}

} // namespace

namespace {

TEST_F(LevelDesktop, ReadingBackWithoutASavedGameChangesNothingAndWithOneRestoresIt)
{
    open();
    fs::remove(saved_game_path()); // the one the level's start wrote
    desktop->game().set_points(7);
    EXPECT_FALSE(desktop->load_saved_level());
    EXPECT_EQ(desktop->game().points(), 7);

    ASSERT_TRUE(desktop->saves().save_level_state());
    desktop->game().set_points(99);
    EXPECT_TRUE(desktop->load_saved_level());
    EXPECT_EQ(desktop->game().points(), 7);
    EXPECT_TRUE(desktop->game().created());
}

} // namespace

namespace {

TEST_F(LevelDesktop, ALevelWithoutResultsGetsTenDefaultOnesSteppedByTheDescription)
{
    std::filesystem::create_directories("levels");
    std::ofstream("levels/scored.xml") << "<root><level prize=\"1\"><results-default result_default=\"1000\" "
                                          "result_default_delta=\"-100\"/><play_params play_mode=\"by_title\"/>"
                                          "<window0 position=\"0;0\" dimensions=\"1024;768\"/></level></root>";
    open("scored", "levels/scored");
    auto results = session->results_manager().results_of(korvo::StrDup("scored"), 20);
    ASSERT_EQ(results.size(), 10u);
    std::vector<int> scores;
    for (const auto& r : results)
        scores.push_back(static_cast<const core::ScoreLevelResult&>(*r).score());
    EXPECT_EQ(scores, (std::vector<int>{1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}));
    open("scored", "levels/scored");
    EXPECT_EQ(session->results_manager().results_of(korvo::StrDup("scored"), 20).size(), 10u) << "only once";
}

} // namespace

namespace {

// The developer's time factor runs the level's own clock, not only the cursor's: at 2 a
// step of a tenth of a second moves the level on by a fifth.
TEST_F(LevelDesktop, TheDevelopersTimeFactorSpeedsTheLevelsClock)
{
    struct FactorGuard {
        float was = korvo::engine::app_config().get_float("debug/@game_time_k", 1.0f);
        void set(float k) const
        {
            korvo::engine::app_config().set_float("debug/@game_time_k", k);
            korvo::engine::app_config().sync_values();
        }
        ~FactorGuard() { set(was); }
    } factor;
    for (const float k : {1.0f, 2.0f}) {
        SCOPED_TRACE(k);
        factor.set(k);
        open();
        desktop->set_step_source([] { return 0.1f; });
        const float before = desktop->game().play_time();
        desktop->update();
        EXPECT_NEAR(desktop->game().play_time() - before, 0.1f * k, 1e-5f);
    }
}

} // namespace

namespace {

// A pointer the level carries off (the cursor take-away) is put where the player sees it:
// in a window twice the logical screen's size the warp lands on the mapped pixel, and the
// pointer's position read back maps to the scene point again.
TEST_F(LevelDesktop, APointerWarpInAScaledWindowLandsOnTheMappedPixel)
{
    open();
    ASSERT_NE(app->window(), nullptr);
    struct Case {
        platform::os::Rect presentation;
        platform::os::Point expected; // the client pixel of scene point (300, 200)
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, {300, 200}},
        {{0, 0, 2048, 1536}, {600, 400}},
        {{100, 0, 1536, 1152}, {550, 300}}, // letterboxed, 1.5 times
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.x);
        app->widget_manager()->set_mapping({0, 0, 1024, 768}, c.presentation);
        desktop->set_mouse_pos({300.f, 200.f});
        EXPECT_EQ(app->window()->cursor_client_position(), c.expected);
        EXPECT_EQ(app->widget_manager()->to_logical(app->window()->cursor_client_position()), (platform::os::Point{300, 200}));
    }
    app->widget_manager()->set_mapping({0, 0, 1024, 768}, {0, 0, 1024, 768});
}

} // namespace
