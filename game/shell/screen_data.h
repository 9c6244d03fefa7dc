#pragma once
// What a screen that needs prepared data is built from. The code that decides to show
// a level, a story dialog, a mini-game or a scene animation describes it by screen data
// and asks the screen factory (screen_factory.h) for the screen; the screen keeps its
// own copy of the data and loads that copy when its resource groups are ready, behind
// the loading screen, on the main thread.
//
//   auto level = std::make_shared<LevelPath>(LevelPath{{}, "data/logic/levels/study", "study"});
//   auto data = std::make_shared<GameScreenData>(level);
//   data->set_level_failed_notify([] { ... });
//   push_screen(screens_background_creator().create_screen(data));
#include "game/gui/images_cache.h"
#include "game/core/campaign/level_action_id.h"

#include <functional>
#include <memory>
#include <string>

namespace korvo::game::core::quests {
class SubQuest;
}
namespace korvo::game::core {
class ObjsDataReader;
}
namespace korvo::game::logic {
class LevelMarkingData;
class ObjsDataManager;
}

namespace korvo::game::shell {

class ScreenSystem;

enum ScreenDataKind : unsigned {
    screen_data_dialog = 0,
    screen_data_game = 1,
    screen_data_mini_game = 2,
    screen_data_animation = 3,
};

// The level a level screen plays: its campaign action, its folder (the level's base path
// without extension, what identifies it) and its name (what its resource group and its
// saved games are named by).
struct LevelPath {
    core::LevelActionID action_id;
    std::string folder_path;
    std::string level_name;
};

class ScreenDataBasic {
public:
    ScreenDataBasic(ScreenSystem* owner, unsigned kind, std::string skin_path);
    virtual ~ScreenDataBasic();
    ScreenDataBasic(const ScreenDataBasic&) = delete;
    ScreenDataBasic& operator=(const ScreenDataBasic&) = delete;

    // Same kind and skin path; each kind adds its own key.
    virtual bool is_equal(const ScreenDataBasic& other) const;
    // Prepares what the screen needs; called once, on the screen's own copy.
    virtual void load();
    virtual std::string name() const = 0;

    ScreenSystem* owner() const { return m_owner; }
    unsigned kind() const { return m_kind; }
    const std::string& skin_path() const { return m_skin_path; }
    bool loaded() const { return m_loaded; }
    gui::ImagesCache& images_cache() { return m_images_cache; }

protected:
    // The base rule, and when it holds but the other data is of another class, the soft
    // check with the class's key; the derived class compares its own key after it.
    template <class Derived>
    const Derived* same_class(const ScreenDataBasic& other, const char* key) const
    {
        if (!ScreenDataBasic::is_equal(other))
            return nullptr;
        const auto* same = dynamic_cast<const Derived*>(&other);
        if (!same)
            class_mismatch(key);
        return same;
    }

private:
    static void class_mismatch(const char* key);

    ScreenSystem* m_owner;
    unsigned m_kind;
    std::string m_skin_path;
    bool m_loaded = false;
    gui::ImagesCache m_images_cache;
};

class AnimationScreenData : public ScreenDataBasic {
public:
    static constexpr const char* skin = "menu/AnimationA3D_Screen";
    AnimationScreenData(ScreenSystem* owner, std::string animation_name);
    bool is_equal(const ScreenDataBasic& other) const override;
    std::string name() const override { return "AnimationScreenData(" + m_animation_name + ")"; }
    const std::string& animation_name() const { return m_animation_name; }

private:
    std::string m_animation_name;
};

// A story dialog. The dialog's record is looked up by its id when the data is made (an
// unknown id is logged and leaves the data without one).
class DialogScreenData : public ScreenDataBasic {
public:
    DialogScreenData(ScreenSystem* owner, std::string skin_path, std::string dialog_id, unsigned char flag);
    bool is_equal(const ScreenDataBasic& other) const override;
    std::string name() const override { return "DialogScreenData(" + m_dialog_id + ")"; }
    const std::string& dialog_id() const { return m_dialog_id; }
    // The dialog's record in the story's model, or null.
    core::quests::SubQuest* dialog() const { return m_dialog; }
    unsigned char flag() const { return m_flag; }
    // Run by the dialog screen when the dialog ends, with whether the player skipped it;
    // whoever opened it goes on from there.
    using CompleteNotify = std::function<void(bool skipped)>;
    void set_complete_notify(CompleteNotify notify) { m_complete_notify = std::move(notify); }
    const CompleteNotify& complete_notify() const { return m_complete_notify; }
    // For a text the dialog reports to its opener (the campaign keeps such texts with the
    // player).
    using TextNotify = std::function<void(const std::string& text)>;
    void set_text_notify(TextNotify notify) { m_text_notify = std::move(notify); }
    const TextNotify& text_notify() const { return m_text_notify; }

private:
    std::string m_dialog_id;
    core::quests::SubQuest* m_dialog;
    unsigned char m_flag;
    CompleteNotify m_complete_notify;
    TextNotify m_text_notify;
};

class GameScreenData : public ScreenDataBasic {
public:
    static constexpr const char* skin = "menu/game";
    static constexpr const char* resource_group_prefix = "game_screen_";
    static constexpr const char* start_dialog_skin = "menu/quest_dialog";
    using Notify = std::function<void()>;

    explicit GameScreenData(std::shared_ptr<const LevelPath> level);
    // The level screen's own copy: a fresh, unloaded base; the notifies and the level
    // copied, the catalogue manager shared and the reader's content copied.
    GameScreenData(const GameScreenData& other);
    ~GameScreenData() override;

    bool is_equal(const ScreenDataBasic& other) const override;
    // Under the level's resource group: the level's catalogue (the session's common one
    // with the level's own lists), its marking, and the start dialog announced when the
    // player has no saved game of it.
    void load() override;
    std::string name() const override;

    const std::shared_ptr<const LevelPath>& level() const { return m_level; }
    std::string resource_group() const;
    const std::shared_ptr<logic::ObjsDataManager>& objs_data_manager() const { return m_manager; }
    core::ObjsDataReader& objs_data_reader() const { return *m_reader; }
    // The start dialog the load announced, empty when it announced none.
    const std::string& announced_start_dialog() const { return m_start_dialog; }

    void set_level_complete_notify(Notify n) { m_level_complete = std::move(n); }
    void set_level_failed_notify(Notify n) { m_level_failed = std::move(n); }
    void set_leave_notify(Notify n) { m_leave = std::move(n); }
    void set_back_to_campaign_notify(Notify n) { m_back_to_campaign = std::move(n); }
    const Notify& level_complete_notify() const { return m_level_complete; }
    const Notify& level_failed_notify() const { return m_level_failed; }
    const Notify& leave_notify() const { return m_leave; }
    const Notify& back_to_campaign_notify() const { return m_back_to_campaign; }

    // Whether the current player has a saved game of the level (the start dialog is then
    // not announced). The shell asks its session; tests and tools may answer themselves.
    using SavedGameQuery = std::function<bool(const std::string& level_name)>;
    static void set_saved_game_query(SavedGameQuery query);
    // Run with the data and the level's marking as soon as the load has read it, behind
    // the loading screen and inside the level's resource group: the level's screen
    // preloads what the level will play. None by default.
    using MarkingLoadedHook = std::function<void(GameScreenData& data, const logic::LevelMarkingData& marking)>;
    static void set_marking_loaded_hook(MarkingLoadedHook hook);

private:
    bool has_saved_game() const;

    std::shared_ptr<const LevelPath> m_level;
    Notify m_level_complete, m_level_failed, m_leave, m_back_to_campaign;
    std::shared_ptr<logic::ObjsDataManager> m_manager;
    std::shared_ptr<core::ObjsDataReader> m_reader;
    std::string m_start_dialog;
};

} // namespace korvo::game::shell
