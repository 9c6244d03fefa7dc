#include "game/gui/story_dialogs.h"

#include "data_access/config.h"
#include "data_access/user_paths.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/gui/skin.h"
#include "game/core/quests/quests.h"
#include "k/log.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace korvo::game::gui {

namespace {

engine::ConfigValueReadOnly<std::string> cfg_levels_dir("levels/@dir", "data/logic/levels");

// How long a caller that finds the dialogs being read waits between looks.
constexpr auto wait_step = std::chrono::milliseconds(20);

// The model is read once and lives as long as the program: the screens hold plain
// pointers into it. Screen data may look a dialog up on a loader thread: the first caller
// reads, and the loaded mark is set only once the model and its texts are in place.
struct LoadedDialogs {
    std::atomic<bool> loading{false};
    std::atomic<bool> loaded{false};
    core::quests::QuestMap quests;
    std::shared_ptr<core::quests::Quest> story;

    void forget()
    {
        quests.clear();
        story.reset();
        loaded = false;
        loading = false;
    }
};

LoadedDialogs& loaded_dialogs()
{
    static LoadedDialogs dialogs;
    return dialogs;
}

// The language's copy of the dialogs file when there is one, else the file itself.
std::string dialogs_file_to_read()
{
    const std::string plain = dialogs_file_path();
    const std::string local = engine::resource_local_path(plain, engine::language());
    return local != plain && engine::data_file_exists(local) ? local : plain;
}

void read_dialogs(LoadedDialogs& dialogs)
{
    core::quests::read_quests(dialogs.quests, dialogs_file_to_read());
    auto found = dialogs.quests.find(story_quest_name);
    if (found == dialogs.quests.end()) {
        soft_check_failed("g_q");
        return;
    }
    dialogs.story = found->second;
    const std::string& language_file = engine::language_text_file();
    if (!language_file.empty())
        core::quests::read_quest_texts(language_file, "menu/dialogs", dialogs.quests);
}

void load_once(LoadedDialogs& dialogs)
{
    if (dialogs.loaded)
        return;
    bool first = false;
    if (dialogs.loading.compare_exchange_strong(first, true)) {
        read_dialogs(dialogs);
        dialogs.loaded = true;
        return;
    }
    while (!dialogs.loaded)
        std::this_thread::sleep_for(wait_step);
}

} // namespace

std::string dialogs_file_path() { return cfg_levels_dir.get() + "/dialogs.xml"; }

core::quests::SubQuest* load_dialogs(const std::string& dialog_id)
{
    LoadedDialogs& dialogs = loaded_dialogs();
    load_once(dialogs);
    core::quests::SubQuest* found = dialogs.story ? dialogs.story->sub_quest(dialog_id) : nullptr;
    if (!found)
        soft_check_failed("Не найден диалог с name = ", dialog_id);
    return found;
}

bool dialogs_loading() { return loaded_dialogs().loading; }
bool dialogs_loaded() { return loaded_dialogs().loaded; }

LoadedDialogsScope::LoadedDialogsScope() { loaded_dialogs().forget(); }
LoadedDialogsScope::~LoadedDialogsScope() { loaded_dialogs().forget(); }

} // namespace korvo::game::gui
