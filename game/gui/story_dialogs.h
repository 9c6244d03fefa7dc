#pragma once
// The game's story dialogs: the sub-quests of the quest "q" of the dialogs file
// ("levels/@dir" + "/dialogs.xml", or the language's copy of it when there is one), with
// their texts from the current language file under "menu/dialogs". The file is read on
// the first call; a file that cannot be read leaves the game without dialogs (logged),
// and every id then answers none. Screen data may look dialogs up on a loader thread: a
// call that comes while another is reading waits for it.
//
//   if (core::quests::SubQuest* intro = load_dialogs("intro")) ...
#include <string>

namespace korvo::game::core::quests {
class SubQuest;
}

namespace korvo::game::gui {

// The quest whose sub-quests are the game's dialogs.
inline constexpr const char* story_quest_name = "q";

// The dialog of that id, or null (logged "Не найден диалог с name = " and the id).
core::quests::SubQuest* load_dialogs(const std::string& dialog_id);

// "levels/@dir" + "/dialogs.xml".
std::string dialogs_file_path();

// Whether the first reading has begun, and whether it has ended with the texts in place.
bool dialogs_loading();
bool dialogs_loaded();

// Forgets the loaded dialogs when made and when it goes, so that the next call reads
// the files again (tests that write their own).
class LoadedDialogsScope {
public:
    LoadedDialogsScope();
    ~LoadedDialogsScope();
    LoadedDialogsScope(const LoadedDialogsScope&) = delete;
    LoadedDialogsScope& operator=(const LoadedDialogsScope&) = delete;
};

} // namespace korvo::game::gui
