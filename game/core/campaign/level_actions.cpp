/*
 * Builds a level's list of actions from XML and finds the level data files an action needs.
 * load_level_actions reads the numbered nodes one by one; for each, LevelActionDescriptor::load
 * picks the data class by the type attribute and lets that class read its own attributes. Later,
 * level_data_files_of_action takes an action's id back to its descriptor and gets the level name
 * from the game or dialog data.
 */
#include "game/core/campaign/level_actions.h"

#include "game/core/campaign/campaign_base.h"
#include "game/logic/level/level_marking_data.h"
#include "k/exception.h"
#include "k/log.h"
#include "data_access/config.h"

#include <string>

namespace korvo::game::core {

namespace {

// True only when both attributes exist. The suffixes are appended to the path as they are, so they
// bring their own "/@".
bool both(const engine::XmlReader& r, const std::string& path, const char* a, const char* b)
{
    return r.exists(path + a) && r.exists(path + b);
}

} // namespace

// Only the id is required; without it nothing is stored and the result is false. Background and
// opening conditions are optional.
bool LevelActionData_Dialog::load(const engine::XmlReader& r, const std::string& path)
{
    if (!r.exists(path + "/@id"))
        return false;
    id = get_string(r, path + "/@id", "");
    const std::string background = get_string(r, path + "/@background_level", "");
    if (!background.empty())
        background_level = "/dialogs/" + background;
    // The conditions are numbered from 0 and reading stops at the first missing number: with
    // need_for_open_0, _1 and _3 present, only the first two are taken.
    for (int n = 0;; ++n) {
        const std::string key = path + "/@need_for_open_" + std::to_string(n);
        if (!r.exists(key))
            break;
        need_for_open.push_back(get_uint(r, key, 0));
    }
    return true;
}

bool LevelActionData_ScenarioAction::load(const engine::XmlReader& r, const std::string& path)
{
    if (!both(r, path, "/@id", "/@image"))
        return false;
    id = get_string(r, path + "/@id", "");
    image = get_string(r, path + "/@image", "");
    return true;
}

bool LevelActionData_MiniGame::load(const engine::XmlReader& r, const std::string& path)
{
    if (!both(r, path, "/@mini_game_type", "/@id"))
        return false;
    mini_game_type = get_string(r, path + "/@mini_game_type", "");
    id = get_string(r, path + "/@id", "");
    return true;
}

// The file name is required. The diary record is read from a child node and has no influence on
// the result.
bool LevelActionData_Game::load(const engine::XmlReader& r, const std::string& path)
{
    if (!r.exists(path + "/@fname"))
        return false;
    fname = get_string(r, path + "/@fname", "");
    diary_record.load(r, path + "/diary_record");
    return true;
}

bool LevelActionData_Comics::load(const engine::XmlReader& r, const std::string& path)
{
    if (!both(r, path, "/@images_folder", "/@fragments_skin_path"))
        return false;
    images_folder = get_string(r, path + "/@images_folder", "");
    fragments_skin_path = get_string(r, path + "/@fragments_skin_path", "");
    return true;
}

bool LevelActionData_animation_a3d::load(const engine::XmlReader& r, const std::string& path)
{
    if (!r.exists(path + "/@id"))
        return false;
    id = get_string(r, path + "/@id", "");
    return true;
}

// Has three ways to end without a usable action. A node with no type returns false silently, which
// is how the end of a list looks; an unknown type throws with the type and path in the message; a
// known type whose data fails to load is reported by a soft check and returns false.
bool LevelActionDescriptor::load(const engine::XmlReader& reader, const std::string& path)
{
    const std::string* text = reader.find(path + "/@type");
    if (!text)
        return false;
    // The position of a name becomes the stored type and is what the switch compares, so the order
    // here must match the type constants, and the loop bound must match the number of names. A new
    // type needs a name, a larger bound and its own case, or it falls into the default branch.
    static const char* const names[] = {"dialog", "scenario_action", "mini_game", "game", "comics", "animation_a3d"};
    int found = -1;
    for (int i = 0; i < 6; ++i)
        if (*text == names[i]) {
            found = i;
            break;
        }
    if (found < 0) {
        const std::string message = "Did not find type: " + *text + " LevelAction::path = " + path;
        throw_runtime_error(SourceLocation{__FILE__, __LINE__, "korvo::game::core::LevelActionDescriptor::load"},
                            message.c_str());
    }
    type = found;
    std::shared_ptr<LevelActionData> made;
    switch (found) {
    case dialog: made = std::make_shared<LevelActionData_Dialog>(); break;
    case scenario_action: made = std::make_shared<LevelActionData_ScenarioAction>(); break;
    case mini_game: made = std::make_shared<LevelActionData_MiniGame>(); break;
    case game: made = std::make_shared<LevelActionData_Game>(); break;
    case comics: made = std::make_shared<LevelActionData_Comics>(); break;
    default: made = std::make_shared<LevelActionData_animation_a3d>(); break;
    }
    data = made;
    const bool loaded = made->load(reader, path);
    if (!loaded)
        soft_check_failed("data_loaded");
    return loaded;
}

// Appends action0, action1 and so on until one fails to load. Loading happens in place, so the
// entry that failed is popped again. Numbers must be consecutive: with action0, action1 and
// action3 the list ends after two entries. The result is false when the list is empty.
bool load_level_actions(LevelActions& actions, const engine::XmlReader& reader, const std::string& level_path)
{
    for (int n = 0;; ++n) {
        actions.emplace_back();
        if (!actions.back().load(reader, level_path + "/action" + std::to_string(n))) {
            actions.pop_back();
            break;
        }
    }
    return !actions.empty();
}

// Index of the first action of type game, or -1 if there is none; for dialog, comics, game it is
// 2.
std::int32_t first_game_action_index(const LevelActions& actions)
{
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (actions[i].type == LevelActionDescriptor::game)
            return static_cast<std::int32_t>(i);
    return -1;
}

// The configured directory is looked up through one static object shared by all calls. With the
// default directory, "intro" gives "data/logic/levels/intro".
std::string level_file_path(const std::string& level_name)
{
    static engine::ConfigValueReadOnly<std::string> levels_dir("levels/@dir", "data/logic/levels");
    return levels_dir.get() + "/" + level_name;
}

logic::LevelDataFiles level_data_files_of_action(const CampaignBase& campaign, const LevelActionID& id)
{
    const LevelActions& actions = campaign.level_actions(id.level_id());
    // The index may come from stored or received ids, so it is checked against the level's list
    // before use. An index outside it is reported and answered with an empty set of files.
    if (id.level_action_index() < 0 || static_cast<std::size_t>(id.level_action_index()) >= actions.size()) {
        soft_check_failed("level_action_id.level_action_index() < level.actions.size()");
        return {};
    }
    const LevelActionDescriptor& action = actions[static_cast<std::size_t>(id.level_action_index())];
    std::string level_name;
    // Only game and dialog actions carry a level name: a game names its own level, a dialog the
    // one shown behind it. The type selects the branch, and the cast confirms that the data object
    // is of the matching class.
    if (action.type == LevelActionDescriptor::game) {
        if (auto* game = dynamic_cast<const LevelActionData_Game*>(action.data.get()))
            level_name = game->fname;
        else
            soft_check_failed("dynamic_cast<const LevelActionData_Game*>(level_action.data.get())");
    } else if (action.type == LevelActionDescriptor::dialog) {
        if (auto* dialog = dynamic_cast<const LevelActionData_Dialog*>(action.data.get()))
            level_name = dialog->background_level;
        else
            soft_check_failed("dynamic_cast<const LevelActionData_Dialog*>(level_action.data.get())");
    } else {
        soft_check_failed("level_action.type == LevelActionDescriptor::game || "
                          "level_action.type == LevelActionDescriptor::dialog");
    }
    return logic::LevelMarkingData::level_data_files(level_file_path(level_name));
}

} // namespace korvo::game::core
