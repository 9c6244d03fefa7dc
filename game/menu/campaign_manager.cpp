#include "game/menu/campaign_manager.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#include "data_access/config.h"
#include "engine/gui/change_screen_effect.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/level_actions.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/results.h"
#include "game/core/campaign/session.h"
#include "game/core/quests/quests.h"
#include "game/logic/objects/game_action.h"
#include "game/flow/comics_screen.h"
#include "game/flow/minigame_host/minigame_screen.h"
#include "game/flow/minigame_host/minigame_screen_data.h"
#include "engine/gui/screen_control.h"
#include "game/flow/story/animation_a3d_screen.h"
#include "game/flow/story/dialog_screen.h"
#include "game/flow/story/scenario_action_screen.h"
#include "game/gui/story_dialogs.h"
#include "game/logic/objects/game_packets.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"
#include "k/log.h"

namespace korvo::game::menu {
namespace {

using core::LevelActionDescriptor;

engine::ConfigValueReadOnly<bool> cfg_skip_dialogs("debug/@skip_dialogs", false);
engine::ConfigValueReadOnly<bool> cfg_play_all_game_actions("debug/@play_all_game_actions", false);
engine::ConfigValueReadOnly<bool> cfg_skip_level_game_actions("debug/@skip_level_game_actions", false);
engine::ConfigValueReadOnly<std::string> cfg_start_level_id("debug/@start_level_id", "");

// The whole-game score of the progress.
constexpr std::int32_t score_kind_game = 2;

const char* const change_effect_check = "screen_system().change_screen_effect()";

// What the scenario screens' actions report to. The campaign evaluates none of them, and
// the receiver lives as long as the program, so that it outlives every screen given it.
core::quests::QuestsEvents& story_events()
{
    static core::quests::QuestsEvents events;
    return events;
}

// The story dialog a dialog or scenario action plays, or null.
const std::string* story_dialog_id(const core::LevelActionDescriptor& action)
{
    if (const auto* dialog = dynamic_cast<const core::LevelActionData_Dialog*>(action.data.get()))
        return &dialog->id;
    if (const auto* scenario = dynamic_cast<const core::LevelActionData_ScenarioAction*>(action.data.get()))
        return &scenario->id;
    return nullptr;
}

} // namespace

namespace {

// The rank, -1 for a type outside the six.
int known_skip_rank(std::int32_t action_type)
{
    switch (action_type) {
    case LevelActionDescriptor::dialog: return 2;
    case LevelActionDescriptor::scenario_action: return 1;
    case LevelActionDescriptor::mini_game: return 5;
    case LevelActionDescriptor::game: return 5;
    case LevelActionDescriptor::comics: return 3;
    case LevelActionDescriptor::animation_a3d: return 4;
    default: return -1;
    }
}

// The kind of screen data a story action's screen is built from; -1 for the actions whose
// screens the runner makes itself, and for games and mini-games, which are the play
// itself and are never passed over.
int story_screen_data_kind(std::int32_t action_type)
{
    switch (action_type) {
    case LevelActionDescriptor::dialog: return shell::screen_data_dialog;
    case LevelActionDescriptor::animation_a3d: return shell::screen_data_animation;
    default: return -1;
    }
}

} // namespace

int level_action_skip_rank(std::int32_t action_type)
{
    const int rank = known_skip_rank(action_type);
    if (rank >= 0)
        return rank;
    soft_check_failed("false");
    return 0;
}

struct CampaignManager::Impl : std::enable_shared_from_this<CampaignManager::Impl> {
    explicit Impl(shell::SessionControllerBase& c) : controller(c) {}

    shell::SessionControllerBase& controller;
    logic::GamePacketClient packets;
    std::function<void()> level_finished_notify;
    std::function<void()> dialog_text_notify;
    shell::ScreensBackgroundCreator creator;
    StrDup current_level;
    bool waiting_for_effect = false;
    int skip_level = 0;
    bool left_by_player = false;

    core::Session& session() { return controller.session(); }

    core::CampaignProgressBase* progress()
    {
        core::CampaignProgressBase* progress = core::current_progress_of(&session());
        if (!progress)
            soft_check_failed("player");
        return progress;
    }

    engine::ChangeScreenEffect* change_effect()
    {
        auto* system = dynamic_cast<engine::ScreenSystem*>(&controller.screen_system());
        return system ? system->change_screen_effect().get() : nullptr;
    }

    // Takes run_next_action back from the screen-change effect.
    void stop_waiting_for_effect()
    {
        if (!waiting_for_effect)
            return;
        if (engine::ChangeScreenEffect* effect = change_effect())
            effect->set_finish_callback({});
        else
            soft_check_failed(change_effect_check);
        waiting_for_effect = false;
    }

    void start_level(StrDup level_id)
    {
        if (level_id.empty())
            return;
        if (level_id == current_level) {
            creator.reset_usings();
        } else {
            creator.cancel_all();
            current_level = level_id;
        }
        start_known_level(level_id);
    }

    void start_known_level(StrDup level_id)
    {
        core::CampaignProgressBase* p = progress();
        if (!p)
            return;
        skip_level = 0;
        left_by_player = false;
        p->set_level_curr(level_id);
        run_next_action();
    }

    void run_next_action()
    {
        stop_waiting_for_effect();
        core::CampaignProgressBase* p = progress();
        if (!p)
            return;
        const StrDup level = p->level_id_curr();
        const core::LevelActions& actions = p->campaign().level_actions(level);
        const std::int32_t index = p->level_action_curr_index(level);
        if (index < 0 || static_cast<std::size_t>(index) >= actions.size()) {
            level_played_through(*p, level);
            return;
        }
        const core::LevelActionDescriptor& action = actions[static_cast<std::size_t>(index)];
        p->level_action_hook(level, index);
        const core::LevelActionID id(level, index);
        default_info_channel.entry() << "level_action start, type = " << action.type << std::endl;
        if (!playable(action.type)) {
            // Logged once: the campaign goes on past what this build cannot show.
            on_action_done(true);
            return;
        }
        if (level_action_skip_rank(action.type) <= skip_level) {
            // Skipped by the player: completed without its screen, its diary record filed all the same.
            if (action.type == LevelActionDescriptor::scenario_action)
                if (const std::string* dialog = story_dialog_id(action); dialog && !gui::load_dialogs(*dialog))
                    soft_check_failed("dialog");
            on_action_done(true);
            return;
        }
        if (action.type != LevelActionDescriptor::game)
            preload_following_actions(id);
        if (suppressed(action.type)) {
            on_action_done(true);
            return;
        }
        run(action, id);
    }

    // Whether the runner can show an action of that type: one of the six kinds, and for a
    // story told by a screen built from screen data, a maker for it (logged "screen" when
    // there is none). A story that cannot be told is passed; a game or a mini-game whose
    // screen cannot be made stays current instead.
    static bool playable(std::int32_t type)
    {
        if (known_skip_rank(type) < 0) {
            level_action_skip_rank(type);
            return false;
        }
        const int kind = story_screen_data_kind(type);
        if (kind >= 0 && !shell::has_screen_maker(static_cast<unsigned>(kind))) {
            soft_check_failed("screen");
            return false;
        }
        return true;
    }

    static bool suppressed(std::int32_t type)
    {
        switch (type) {
        case LevelActionDescriptor::dialog: return cfg_skip_dialogs.get() || cfg_play_all_game_actions.get();
        case LevelActionDescriptor::scenario_action:
        case LevelActionDescriptor::mini_game:
        case LevelActionDescriptor::comics: return cfg_play_all_game_actions.get();
        case LevelActionDescriptor::game: return cfg_skip_level_game_actions.get();
        default: return false;
        }
    }

    // The profiles file gets the progress as soon as a step of the campaign is taken: a
    // run that ends without its normal exit must not send the player back over it. A
    // failed write is logged by the list and leaves the last saved file whole.
    void save_progress() { session().profiles().save(); }

    // The current level's current action is done; answers that level.
    static StrDup complete_current_action(core::CampaignProgressBase& p)
    {
        const StrDup level = p.level_id_curr();
        file_diary_record(p, level, p.level_action_curr_index(level));
        p.complete_level_action(level, p.level_action_curr_index(level));
        return level;
    }

    // The diary page an action adds: its story dialog's, or the game action's own.
    static const core::DiaryRecord* action_diary_record(const core::LevelActionDescriptor& action)
    {
        if (const auto* game = dynamic_cast<const core::LevelActionData_Game*>(action.data.get()))
            return &game->diary_record;
        const std::string* id = story_dialog_id(action);
        if (!id)
            return nullptr;
        const core::quests::SubQuest* sub_quest = gui::load_dialogs(*id);
        const core::quests::QuestDialog* dialog = sub_quest ? sub_quest->dialog() : nullptr;
        return dialog ? &dialog->diary_record() : nullptr;
    }

    // A story action's dialog or a played level may add a page to the player's diary; it
    // is filed once, however the action ended (played, skipped or turned off).
    static void file_diary_record(core::CampaignProgressBase& p, StrDup level, std::int32_t index)
    {
        const core::LevelActions& actions = p.campaign().level_actions(level);
        if (index < 0 || static_cast<std::size_t>(index) >= actions.size())
            return;
        const core::DiaryRecord* page = action_diary_record(actions[static_cast<std::size_t>(index)]);
        if (!page || page->empty())
            return;
        const core::DiaryRecord& record = *page;
        const std::vector<core::DiaryRecord> filed = p.diary_records(record.diary_chapter);
        const bool known = std::any_of(filed.begin(), filed.end(), [&](const core::DiaryRecord& r) {
            return r.lang_xml_path == record.lang_xml_path;
        });
        if (!known)
            p.add_diary_record(record);
    }

    void level_played_through(core::CampaignProgressBase& p, StrDup level)
    {
        p.leave_level_curr(level);
        save_progress();
        if (p.levels_active().empty()) {
            if (shell::exit_promo_image_exists())
                if (shell::GameApp* app = shell::game_app())
                    app->show_exit_promo();
            return;
        }
        if (level_finished_notify)
            level_finished_notify();
        const auto* groups = dynamic_cast<const core::campaign::CampaignLevelsGroupInterface*>(&p.campaign());
        if (!groups)
            return; // the player picks the next level on the map
        const StrDup next = next_unfinished_of_group(p, *groups, level);
        if (next.empty())
            return;
        if (next != current_level) {
            creator.cancel_all();
            current_level = next;
        } else {
            creator.reset_usings();
        }
        start_known_level(next);
    }

    static StrDup next_unfinished_of_group(core::CampaignProgressBase& p,
                                           const core::campaign::CampaignLevelsGroupInterface& groups, StrDup level)
    {
        const std::vector<StrDup> members = groups.group_level_ids(groups.group_id(level));
        const auto at = std::find(members.begin(), members.end(), level);
        auto unfinished = [&](StrDup id) { return !p.level_info(id).complete; };
        if (at != members.end()) {
            const auto after = std::find_if(at + 1, members.end(), unfinished);
            if (after != members.end())
                return *after;
        }
        const auto first = std::find_if(members.begin(), members.end(), unfinished);
        return first != members.end() ? *first : StrDup();
    }

    void on_action_done(bool complete)
    {
        core::CampaignProgressBase* p = progress();
        if (!p)
            return;
        session().remove_saved_game(p->level_id_curr());
        if (complete) {
            complete_current_action(*p);
            save_progress();
        }
        if (p->level_id_curr().empty())
            return;
        if (engine::ChangeScreenEffect* effect = change_effect(); effect && effect->is_enabled()) {
            if (effect->in_progress() && effect->state() != engine::ChangeScreenEffect::state_screen_changing)
                soft_check_failed("!screen_system().change_screen_effect()->in_progress() || "
                                  "screen_system().change_screen_effect()->state() == "
                                  "ChangeScreenEffect::state_screen_changing");
            if (!effect->in_progress() && effect->should_start()) {
                // The next action's screen comes once the covering phase is over.
                std::weak_ptr<Impl> self = weak_from_this();
                effect->set_finish_callback([self] {
                    if (auto impl = self.lock())
                        impl->run_next_action();
                });
                waiting_for_effect = true;
                return;
            }
        }
        run_next_action();
    }

    // ---- running the actions ----

    template <class Data>
    static const Data* payload(const core::LevelActionDescriptor& action, const char* check)
    {
        const auto* data = dynamic_cast<const Data*>(action.data.get());
        if (!data)
            soft_check_failed(check);
        return data;
    }

    void run(const core::LevelActionDescriptor& action, const core::LevelActionID& id)
    {
        switch (action.type) {
        case LevelActionDescriptor::dialog:
            if (const auto* data = payload<core::LevelActionData_Dialog>(
                    action, "dynamic_cast<const LevelActionData_Dialog*>(level_action.data.get())"))
                run_dialog(*data);
            break;
        case LevelActionDescriptor::scenario_action:
            if (const auto* data = payload<core::LevelActionData_ScenarioAction>(
                    action, "dynamic_cast<const LevelActionData_ScenarioAction*>(level_action.data.get())"))
                run_scenario_action(*data);
            break;
        case LevelActionDescriptor::mini_game:
            if (const auto* data = payload<core::LevelActionData_MiniGame>(
                    action, "dynamic_cast<const LevelActionData_MiniGame*>(level_action.data.get())"))
                run_mini_game(*data);
            break;
        case LevelActionDescriptor::game:
            if (const auto* data = payload<core::LevelActionData_Game>(
                    action, "dynamic_cast<const LevelActionData_Game*>(level_action.data.get())"))
                run_game(*data, id);
            break;
        case LevelActionDescriptor::comics:
            if (const auto* data = payload<core::LevelActionData_Comics>(
                    action, "dynamic_cast<const LevelActionData_Comics*>(level_action.data.get())"))
                run_comics(*data);
            break;
        case LevelActionDescriptor::animation_a3d:
            if (const auto* data = payload<core::LevelActionData_animation_a3d>(
                    action, "dynamic_cast<const LevelActionData_animation_a3d*>(level_action.data.get())"))
                run_animation(*data);
            break;
        default: break;
        }
    }

    shell::ScreenSystem* game_screens() const { return shell::screen_system(); }

    // A notify that reaches the runner while it lives and does nothing after: the screens
    // it opened may outlive it.
    template <class Call>
    std::function<void()> while_alive(Call call)
    {
        return [self = weak_from_this(), call] {
            if (auto impl = self.lock())
                std::invoke(call, *impl);
        };
    }

    std::shared_ptr<shell::GameScreenData> make_game_screen_data(const core::LevelActionID& id, const std::string& fname)
    {
        auto level = std::make_shared<shell::LevelPath>(shell::LevelPath{id, core::level_file_path(fname), fname});
        auto data = std::make_shared<shell::GameScreenData>(std::move(level));
        data->set_level_complete_notify(while_alive(&Impl::on_game_level_complete));
        data->set_level_failed_notify(while_alive(&Impl::on_game_level_failed));
        data->set_leave_notify(while_alive(&Impl::on_game_level_continue));
        data->set_back_to_campaign_notify(while_alive([](Impl& impl) { impl.back_to_campaign(true); }));
        return data;
    }

    void run_game(const core::LevelActionData_Game& game, const core::LevelActionID& id)
    {
        const auto data = make_game_screen_data(id, game.fname);
        if (creator.loading_state(data) == 0)
            creator.start_screen_creation(data);
        push_built(data, false);
    }

    std::shared_ptr<shell::DialogScreenData> make_dialog_screen_data(const std::string& dialog_id, bool borders_closed)
    {
        return std::make_shared<shell::DialogScreenData>(game_screens(), flow::quest_dialog_skin_path(), dialog_id,
                                                       static_cast<unsigned char>(borders_closed ? 1 : 0));
    }

    // The level a dialog plays over: a level screen of its own, which reports nothing. It
    // is found by its folder alone: a level without a name is shown, not played, so it
    // has no HUD, no results, no saved games and no music of its own.
    static std::shared_ptr<shell::GameScreenData> make_background_level_data(const std::string& level_name)
    {
        auto level = std::make_shared<shell::LevelPath>(shell::LevelPath{{}, core::level_file_path(level_name), {}});
        return std::make_shared<shell::GameScreenData>(std::move(level));
    }

    // The dialog's level, pushed under it in full colour; whether one was.
    bool push_background_level(const std::string& level_name)
    {
        const shell::ScreenPtr screen = creator.create_screen(make_background_level_data(level_name));
        auto* level = dynamic_cast<engine::BasicScreen*>(screen.get());
        if (!level) {
            soft_check_failed("screen");
            return false;
        }
        level->control().disable_inactive_drawer();
        controller.push(screen);
        return true;
    }

    bool screen_changes_queued() const { return !controller.screen_system().changes_empty(); }

    // The dialog screen ends its action through on_dialog_done; a screen the factory
    // cannot make is logged and the action stays current.
    void run_dialog(const core::LevelActionData_Dialog& dialog)
    {
        const bool background = !dialog.background_level.empty() && push_background_level(dialog.background_level);
        // After a push the dialog's frame comes already closed: the level is seen at once.
        const auto data = make_dialog_screen_data(dialog.id, screen_changes_queued());
        data->set_complete_notify([self = weak_from_this(), background](bool skipped) {
            if (auto impl = self.lock())
                impl->on_dialog_done(background, skipped);
        });
        data->set_text_notify([self = weak_from_this()](const std::string& text) {
            if (auto impl = self.lock())
                impl->on_dialog_text(text);
        });
        const shell::ScreenPtr screen = creator.create_screen(data);
        if (!dynamic_cast<flow::DialogScreen*>(screen.get())) {
            soft_check_failed("screen");
            if (background)
                controller.pop();
            return;
        }
        controller.push_modal(screen);
    }

    // A scenario step whose dialog is unknown stops the flow there: the action stays
    // current, as for a screen that cannot be made.
    void run_scenario_action(const core::LevelActionData_ScenarioAction& scenario)
    {
        core::quests::SubQuest* sub_quest = gui::load_dialogs(scenario.id);
        if (!sub_quest) {
            soft_check_failed("dialog");
            return;
        }
        auto screen = std::make_shared<flow::ScenarioActionScreen>(sub_quest, scenario.image, story_events());
        screen->set_complete_notify(while_alive([](Impl& impl) {
            impl.skip_level = 0;
            impl.on_action_done(true);
        }));
        // A scenario step skipped skips the scenario steps after it, not the dialogs.
        screen->set_skip_notify(while_alive([](Impl& impl) {
            impl.skip_level = std::max(impl.skip_level, level_action_skip_rank(LevelActionDescriptor::scenario_action));
            impl.on_action_done(true);
        }));
        controller.push(screen);
    }

    void run_mini_game(const core::LevelActionData_MiniGame& mini_game)
    {
        const shell::ScreenPtr screen =
            creator.create_screen(flow::make_mini_game_screen_data(mini_game.mini_game_type, mini_game.id));
        auto* host = dynamic_cast<flow::MiniGameScreen*>(screen.get());
        if (!soft_check(host != nullptr, "screen"))
            return;
        // The win is recorded at once, the next action waits for the complete screen.
        host->set_won_notify(while_alive(&Impl::on_mini_game_won));
        host->set_complete_notify(while_alive([](Impl& impl) {
            impl.skip_level = 0;
            impl.on_action_done(false);
        }));
        host->set_close_notify(while_alive([](Impl& impl) { impl.back_to_campaign(false); }));
        controller.push_modal(screen);
    }

    // The comics ends its action when its last page is closed.
    void run_comics(const core::LevelActionData_Comics& comics)
    {
        controller.push(flow::create_comics_screen(comics.images_folder, comics.fragments_skin_path,
                                                  while_alive([](Impl& impl) { impl.on_action_done(true); })));
    }

    void run_animation(const core::LevelActionData_animation_a3d& animation)
    {
        const shell::ScreenPtr screen =
            creator.create_screen(std::make_shared<shell::AnimationScreenData>(game_screens(), animation.id));
        auto* scene = dynamic_cast<flow::AnimationA3D_Screen*>(screen.get());
        if (!soft_check(scene != nullptr, "screen"))
            return;
        scene->set_complete_notify([self = weak_from_this()](bool skipped) {
            if (auto impl = self.lock())
                impl->on_animation_done(skipped);
        });
        controller.push(screen);
    }

    // The screen of the data, pushed; none is logged ("screen") and the action stays current.
    void push_built(const shell::ScreenDataPtr& data, bool modal)
    {
        const shell::ScreenPtr screen = creator.create_screen(data);
        if (!screen)
            return;
        if (modal)
            controller.push_modal(screen);
        else
            controller.push(screen);
    }

    // ---- preloading ----

    void preload_following_actions(const core::LevelActionID& source)
    {
        core::CampaignProgressBase* p = progress();
        if (!p)
            return;
        const core::LevelActions& actions = p->campaign().level_actions(source.level_id());
        const auto index = static_cast<std::size_t>(source.level_action_index());
        if (source.level_action_index() < 0 || index >= actions.size()) {
            soft_check_failed("level_action_src_id.level_action_index() < level.actions.size()");
            return;
        }
        const int rank = std::max(0, known_skip_rank(actions[index].type));
        std::size_t preloaded = actions.size();
        if (rank != 5)
            for (std::size_t i = index + 1; i < actions.size(); ++i)
                if (known_skip_rank(actions[i].type) > rank) {
                    preload_action(actions, core::LevelActionID(source.level_id(), static_cast<std::int32_t>(i)));
                    preloaded = i;
                    break;
                }
        if (index + 1 < actions.size() && index + 1 != preloaded)
            preload_action(actions, core::LevelActionID(source.level_id(), static_cast<std::int32_t>(index + 1)));
    }

    void preload_action(const core::LevelActions& actions, const core::LevelActionID& id)
    {
        const auto index = static_cast<std::size_t>(id.level_action_index());
        if (index >= actions.size()) {
            soft_check_failed("level_action_id.level_action_index() < level.actions.size()");
            return;
        }
        const core::LevelActionDescriptor& action = actions[index];
        switch (action.type) {
        case LevelActionDescriptor::dialog:
            if (const auto* d = dynamic_cast<const core::LevelActionData_Dialog*>(action.data.get())) {
                if (!d->background_level.empty())
                    creator.start_screen_creation(make_background_level_data(d->background_level));
                creator.start_screen_creation(make_dialog_screen_data(d->id, false));
            } else {
                soft_check_failed("data");
            }
            break;
        case LevelActionDescriptor::mini_game:
            if (const auto* m = dynamic_cast<const core::LevelActionData_MiniGame*>(action.data.get()))
                creator.start_screen_creation(flow::make_mini_game_screen_data(m->mini_game_type, m->id));
            else
                soft_check_failed("data");
            break;
        case LevelActionDescriptor::game:
            if (const auto* g = dynamic_cast<const core::LevelActionData_Game*>(action.data.get()))
                creator.start_screen_creation(make_game_screen_data(id, g->fname));
            else
                soft_check_failed("data");
            break;
        case LevelActionDescriptor::animation_a3d:
            if (const auto* a = dynamic_cast<const core::LevelActionData_animation_a3d*>(action.data.get()))
                creator.start_screen_creation(std::make_shared<shell::AnimationScreenData>(game_screens(), a->id));
            else
                soft_check_failed("data");
            break;
        default: break; // scenario actions and comics are made when they run
        }
    }

    // ---- the screens' notifies ----

    void on_dialog_done(bool background_pushed, bool skipped)
    {
        skip_level = skipped ? std::max(skip_level, level_action_skip_rank(LevelActionDescriptor::dialog)) : 0;
        if (background_pushed)
            controller.pop();
        on_action_done(true);
    }

    // The dialog's text goes with the player's saves, on disk at once like every step of
    // the campaign; the owner hears of it after.
    void on_dialog_text(const std::string& text)
    {
        const core::CampaignPlayerPtr player = session().current_player();
        if (!player) {
            soft_check_failed("player");
            return;
        }
        player->add_dialog_text(text);
        save_progress();
        if (dialog_text_notify)
            dialog_text_notify();
    }

    // A skipped animation skips the comics, dialogs and scenario steps after it too.
    void on_animation_done(bool skipped)
    {
        skip_level =
            skipped ? std::max(skip_level, level_action_skip_rank(LevelActionDescriptor::animation_a3d)) : 0;
        on_action_done(true);
    }

    void on_game_level_complete()
    {
        core::CampaignProgressBase* p = progress();
        if (!p)
            return;
        const StrDup level = complete_current_action(*p);
        session().remove_saved_game(level);
        packets.send_packet(logic::GameAction(logic::game_action_level_restart));
    }

    void on_mini_game_won()
    {
        core::CampaignProgressBase* p = progress();
        if (!p)
            return;
        complete_current_action(*p);
        save_progress();
    }

    void on_game_level_failed()
    {
        core::CampaignProgressBase* p = progress();
        if (!p)
            return;
        session().remove_saved_game(p->level_id_curr());
    }

    void on_game_level_continue()
    {
        skip_level = 0;
        on_action_done(false);
    }

    void back_to_campaign(bool pop)
    {
        core::CampaignProgressBase* p = progress();
        if (!p)
            return;
        p->leave_level_curr(p->level_id_curr());
        left_by_player = true;
        if (pop)
            controller.pop();
    }

    void on_level_action_completed()
    {
        core::CampaignProgressBase* p = progress();
        const core::ProfilePtr profile = session().current_profile();
        if (!p || !profile)
            return;
        session().add_game_score(
            core::ResultEntry(profile->name(), std::make_shared<core::GameScoreResult>(p->score(score_kind_game))));
    }

    void on_game_level_started(const logic::GameAction& action)
    {
        const auto* data = action.data<logic::GameActionData_Value<core::LevelActionID>>();
        if (!data) {
            soft_check_failed("data");
            return;
        }
        preload_following_actions(data->value);
    }

    // Completes every playable level before the wanted one, as if it had been played.
    void fast_forward_to(const std::string& wanted)
    {
        core::CampaignProgressBase* p = progress();
        if (!p)
            return;
        for (;;) {
            const std::vector<StrDup> active = p->levels_active();
            if (active.empty()) {
                soft_check_failed("Could not start level = \"", wanted, "\". Возможно уровень был пройден");
                return;
            }
            for (StrDup level : active) {
                if (level.view() == wanted)
                    return;
                p->set_level_curr(level);
                const std::size_t count = p->campaign().level_actions(level).size();
                for (std::int32_t i = p->level_action_curr_index(level); i >= 0 && static_cast<std::size_t>(i) < count;
                     i = p->level_action_curr_index(level)) {
                    p->level_action_hook(level, i);
                    p->complete_level_action(level, i);
                    if (p->level_action_curr_index(level) <= i)
                        break; // the progress did not advance: do not spin on it
                }
                // Passed over, not under way: the map then starts the wanted level.
                if (p->level_id_curr() == level)
                    p->leave_level_curr(level);
            }
        }
    }
};

CampaignManager::CampaignManager(shell::SessionControllerBase& controller) : m(std::make_shared<Impl>(controller))
{
    m->packets.set_sender(&controller.session().packet_sender());
    std::weak_ptr<Impl> self = m;
    m->packets.subscribe(core::packet_campaign_finished, [self](const logic::GameAction&) {
        if (auto impl = self.lock())
            impl->on_level_action_completed();
    });
    m->packets.subscribe(logic::game_action_level_action_started, [self](const logic::GameAction& action) {
        if (auto impl = self.lock())
            impl->on_game_level_started(action);
    });
    if (!cfg_start_level_id.get().empty())
        m->fast_forward_to(cfg_start_level_id.get());
}

CampaignManager::~CampaignManager()
{
    m->stop_waiting_for_effect();
    m->creator.cancel_all();
    m->packets.clear();
}

void CampaignManager::start_level(StrDup level_id) { m->start_level(level_id); }
void CampaignManager::set_level_finished_notify(std::function<void()> notify)
{
    m->level_finished_notify = std::move(notify);
}
void CampaignManager::set_dialog_text_notify(std::function<void()> notify) { m->dialog_text_notify = std::move(notify); }
core::CampaignProgressBase* CampaignManager::campaign_progress() const { return m->progress(); }
shell::ScreensBackgroundCreator& CampaignManager::background_creator() { return m->creator; }
int CampaignManager::skip_level() const { return m->skip_level; }
bool CampaignManager::level_left_by_player() const { return m->left_by_player; }

} // namespace korvo::game::menu
