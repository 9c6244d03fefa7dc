/*
 * Prepares and compares the data that screens are built from. Equality has two stages: the base
 * compares kind and skin path, then each class adds its own key, and the screen factory matches
 * announcements by the result. The heavy work is the level load, which opens the level's resource
 * group, settles on a catalogue, reads the marking, runs the installed hook and may announce a
 * start dialog to the screen creator. The saved-game query and the marking hook are shared by the
 * whole program, so they have to be set before the load that should use them.
 */
#include "game/shell/screen_data.h"

#include "engine/app.h"
#include "engine/gui/skin.h"
#include "game/core/campaign/session.h"
#include "game/core/objs_data_reader.h"
#include "game/gui/story_dialogs.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_info.h"
#include "game/logic/level/level_marking_data.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_factory.h"
#include "k/log.h"
#include "resources/group_resource_manager.h"

#include <exception>

namespace korvo::game::shell {

namespace {

LogChannel log_screen_data("game.screen_data", log_kind_error);

// A function-local static is built on first use, so a setter called from another file's static
// initialiser already finds it ready.
GameScreenData::SavedGameQuery& saved_game_query()
{
    static GameScreenData::SavedGameQuery query;
    return query;
}

GameScreenData::MarkingLoadedHook& marking_loaded_hook()
{
    static GameScreenData::MarkingLoadedHook hook;
    return hook;
}

// Null while there is no application or no session; load() then falls back on the content its own
// reader holds.
core::ObjsDataReader* common_objs_data_reader()
{
    GameApp* app = game_app();
    core::Session* session = app ? app->session() : nullptr;
    return session ? &session->objs_data_reader() : nullptr;
}

// Everything the level's load records goes into the level's group, and the group is
// popped on every way out of the load.
class ResourceGroupScope {
public:
    // The manager is looked up once and kept, so the pop goes to the same manager as the push;
    // without one both are skipped.
    explicit ResourceGroupScope(const std::string& name) : m_grm(engine::grm())
    {
        if (m_grm)
            m_grm->push_group(name);
    }
    ~ResourceGroupScope()
    {
        if (m_grm)
            m_grm->pop_group();
    }
    // A copy would pop the same group a second time.
    ResourceGroupScope(const ResourceGroupScope&) = delete;
    ResourceGroupScope& operator=(const ResourceGroupScope&) = delete;

private:
    resources::GroupResourceManager* m_grm;
};

} // namespace

// ---- ScreenDataBasic ----

ScreenDataBasic::ScreenDataBasic(ScreenSystem* owner, unsigned kind, std::string skin_path)
    : m_owner(owner), m_kind(kind), m_skin_path(std::move(skin_path))
{
}

ScreenDataBasic::~ScreenDataBasic()
{
    // The loaded copy of a screen's data gives back the skin resources of its screen.
    if (m_loaded)
        if (const engine::Skin* skin = engine::skin())
            skin->release_resources(m_skin_path);
}

bool ScreenDataBasic::is_equal(const ScreenDataBasic& other) const
{
    return m_kind == other.m_kind && m_skin_path == other.m_skin_path;
}

// Overrides have to call this: the flag is what makes the destructor release the skin's resources.
// Data that is only announced or compared stays unloaded and releases nothing.
void ScreenDataBasic::load() { m_loaded = true; }

void ScreenDataBasic::class_mismatch(const char* key) { soft_check_failed(key); }

// ---- AnimationScreenData ----

AnimationScreenData::AnimationScreenData(ScreenSystem* owner, std::string animation_name)
    : ScreenDataBasic(owner, screen_data_animation, skin), m_animation_name(std::move(animation_name))
{
}

bool AnimationScreenData::is_equal(const ScreenDataBasic& other) const
{
    // Null here means another kind or skin path, or the right kind held by another class; only the
    // second case is reported.
    const auto* same = same_class<AnimationScreenData>(other, "animation_data");
    return same && same->m_animation_name == m_animation_name;
}

// ---- DialogScreenData ----

DialogScreenData::DialogScreenData(ScreenSystem* owner, std::string skin_path, std::string dialog_id,
                                   unsigned char flag)
    : ScreenDataBasic(owner, screen_data_dialog, std::move(skin_path)), m_dialog_id(std::move(dialog_id)),
      m_dialog(gui::load_dialogs(m_dialog_id)), m_flag(flag)
{
    if (!m_dialog)
        soft_check_failed("Не загружен dialog с dialog_id = ", m_dialog_id);
}

bool DialogScreenData::is_equal(const ScreenDataBasic& other) const
{
    // The flag and the notifies take no part: two data with the same skin path and dialog id count
    // as one announcement.
    const auto* same = same_class<DialogScreenData>(other, "dialog_data");
    return same && same->m_dialog_id == m_dialog_id;
}

// ---- GameScreenData ----

GameScreenData::GameScreenData(std::shared_ptr<const LevelPath> level)
    : ScreenDataBasic(screen_system(), screen_data_game, skin),
      m_level(level ? std::move(level) : std::make_shared<const LevelPath>()),
      m_reader(std::make_shared<core::ObjsDataReader>())
{
}

// The announced start dialog and the loaded flag are left out on purpose of the copy's own load(),
// which sets them afresh.
GameScreenData::GameScreenData(const GameScreenData& other)
    : ScreenDataBasic(other.owner(), screen_data_game, skin), m_level(other.m_level),
      m_level_complete(other.m_level_complete), m_level_failed(other.m_level_failed), m_leave(other.m_leave),
      m_back_to_campaign(other.m_back_to_campaign), m_manager(other.m_manager),
      m_reader(std::make_shared<core::ObjsDataReader>())
{
    // The copy gets a reader of its own, so the level lists its load reads do not land in the
    // reader of the data it was copied from.
    m_reader->assign(*other.m_reader);
}

GameScreenData::~GameScreenData() = default;

bool GameScreenData::is_equal(const ScreenDataBasic& other) const
{
    // The level pointer can be followed without a check because the constructor puts an empty
    // LevelPath in place of null. Two data made without a level therefore compare equal.
    const auto* same = same_class<GameScreenData>(other, "game_data");
    return same && same->m_level->folder_path == m_level->folder_path;
}

std::string GameScreenData::name() const { return "GameScreenData(" + m_level->level_name + ")"; }

std::string GameScreenData::resource_group() const { return resource_group_prefix + m_level->level_name; }

void GameScreenData::set_saved_game_query(SavedGameQuery query) { saved_game_query() = std::move(query); }
void GameScreenData::set_marking_loaded_hook(MarkingLoadedHook hook) { marking_loaded_hook() = std::move(hook); }

// An installed query replaces the session's answer altogether. With neither a query nor a session
// the answer is false, so the start dialog is announced.
bool GameScreenData::has_saved_game() const
{
    if (const SavedGameQuery& query = saved_game_query())
        return query(m_level->level_name);
    GameApp* app = game_app();
    core::Session* session = app ? app->session() : nullptr;
    return session && session->saved_game_exists(StrDup(m_level->level_name.c_str()));
}

void GameScreenData::load()
{
    // Declared first and so destroyed last: the marking, the hook and the dialog announcement all
    // run while the group is still open.
    ResourceGroupScope group(resource_group());
    ScreenDataBasic::load();

    core::ObjsDataReader* common = common_objs_data_reader();
    if (!soft_check(common && common->data(), "common_objs_data_reader().data()")) {
        // Without a catalogue there is nothing to load the level against: the level
        // stays empty and the screen shows its own fallback.
        if (!soft_check(static_cast<bool>(m_reader->data()), "m.objs_data_reader->data()"))
            return;
    } else {
        m_reader->assign(*common);
    }
    // This replaces the manager pointer taken over by the copy constructor; the data copied from
    // keeps its own manager. It has to follow the choice of catalogue above, whose data it is
    // built on.
    m_manager = std::make_shared<logic::ObjsDataManager>(m_reader->data());

    // A level without a folder ends with the catalogue only: no marking, no hook and no start
    // dialog.
    if (m_level->folder_path.empty())
        return;
    try {
        m_reader->try_load_level_objs(logic::LevelMarkingData::level_data_files(m_level->folder_path));
        logic::LevelMarkingData marking;
        logic::LevelInfo info;
        info.level_path = m_level->folder_path;
        info.catalogue = *m_manager;
        auto callbacks = m_reader->description_callbacks();
        info.read_dyn_obj_data = callbacks.first;
        info.read_dyn_obj_presentation = callbacks.second;
        // This reading is for the level's texts and sounds; the level's own reading
        // places its objects with their pictures' sizes.
        info.image_params = [](const std::string&) { return logic::ImageParams{}; };
        marking.load_level(info);
        if (const MarkingLoadedHook& hook = marking_loaded_hook())
            hook(*this, marking);
        const std::string& start_dialog = marking.texts().start_dialog_id;
        // The saved game is looked up by level name, so a level without a name announces no
        // dialog.
        if (!m_level->level_name.empty() && !start_dialog.empty() && !has_saved_game()) {
            m_start_dialog = start_dialog;
            // This only counts one use in the creator and builds no screen. The entry is matched
            // by skin path and dialog id, so whoever opens the dialog later has to use the same
            // two for the count to come down.
            screens_background_creator().start_screen_creation(
                std::make_shared<DialogScreenData>(owner(), start_dialog_skin, start_dialog, 0));
        }
    } catch (const std::exception& e) {
        // A broken level file leaves the level with the catalogue it has; the desktop
        // reports the level as not created and leaves it.
        log_screen_data.entry() << "GameScreenData::load(" << m_level->folder_path << "): " << e.what() << std::endl;
    }
}

} // namespace korvo::game::shell
