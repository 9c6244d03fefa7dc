#include "game/gui/story_dialogs.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "game/Core/quests/quests.h"
#include "k/log.h"

#include <memory>

namespace korvo::game::gui {

namespace {

engine::ConfigValueReadOnly<std::string> cfg_levels_dir("levels/@dir", "data/logic/levels");

// The model is read once and lives as long as the program: the screens hold plain
// pointers into it.
struct LoadedDialogs {
    bool loaded = false;
    engine::quests::QuestMap quests;
    std::shared_ptr<engine::quests::Quest> story;
};

LoadedDialogs& loaded_dialogs()
{
    static LoadedDialogs dialogs;
    return dialogs;
}

void load_once(LoadedDialogs& dialogs)
{
    if (dialogs.loaded)
        return;
    dialogs.loaded = true;
    engine::quests::read_quests(dialogs.quests, dialogs_file_path());
    auto found = dialogs.quests.find(story_quest_name);
    if (found == dialogs.quests.end()) {
        soft_check_failed("g_q");
        return;
    }
    dialogs.story = found->second;
    const std::string& language_file = engine::language_text_file();
    if (!language_file.empty())
        engine::quests::read_quest_texts(language_file, "menu/dialogs", dialogs.quests);
}

} // namespace

std::string dialogs_file_path() { return cfg_levels_dir.get() + "/dialogs.xml"; }

engine::quests::SubQuest* load_dialogs(const std::string& dialog_id)
{
    LoadedDialogs& dialogs = loaded_dialogs();
    load_once(dialogs);
    engine::quests::SubQuest* found = dialogs.story ? dialogs.story->sub_quest(dialog_id) : nullptr;
    if (!found)
        soft_check_failed("Не найден диалог с name = ", dialog_id);
    return found;
}

LoadedDialogsScope::LoadedDialogsScope() { loaded_dialogs() = LoadedDialogs(); }
LoadedDialogsScope::~LoadedDialogsScope() { loaded_dialogs() = LoadedDialogs(); }

} // namespace korvo::game::gui
