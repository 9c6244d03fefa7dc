#pragma once
// Level actions: the ordered steps of a level (a dialog, a scenario action, a
// mini-game, a hidden-object game, a comics, an a3d animation), read from the
// campaign file.
#include "game/core/campaign/diary_record.h"
#include "game/core/campaign/level_action_id.h"
#include "game/logic/level/level_info.h"
#include "data_access/xml_attributes_reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvo::game::core {

class CampaignBase;

class LevelActionData {
public:
    virtual ~LevelActionData() = default;
    virtual bool load(const engine::XmlReader& reader, const std::string& path) = 0;
};

class LevelActionData_Dialog : public LevelActionData {
public:
    bool load(const engine::XmlReader& reader, const std::string& path) override;
    std::string id;
    std::string background_level; // "/dialogs/" + the attribute, or empty
    std::vector<std::uint32_t> need_for_open;
};

class LevelActionData_ScenarioAction : public LevelActionData {
public:
    bool load(const engine::XmlReader& reader, const std::string& path) override;
    std::string id;
    std::string image;
};

class LevelActionData_MiniGame : public LevelActionData {
public:
    bool load(const engine::XmlReader& reader, const std::string& path) override;
    std::string mini_game_type;
    std::string id;
};

class LevelActionData_Game : public LevelActionData {
public:
    bool load(const engine::XmlReader& reader, const std::string& path) override;
    std::string fname;
    // The diary page the level adds once it is played ("diary_record" child; empty when none).
    DiaryRecord diary_record;
};

class LevelActionData_Comics : public LevelActionData {
public:
    bool load(const engine::XmlReader& reader, const std::string& path) override;
    std::string images_folder;
    std::string fragments_skin_path;
};

class LevelActionData_animation_a3d : public LevelActionData {
public:
    bool load(const engine::XmlReader& reader, const std::string& path) override;
    std::string id;
};

class LevelActionDescriptor {
public:
    enum Type : std::int32_t { dialog = 0, scenario_action, mini_game, game, comics, animation_a3d };

    // False when there is no action at the path or its data is incomplete; an unknown
    // type text raises "Did not find type: ...".
    bool load(const engine::XmlReader& reader, const std::string& path);

    std::int32_t type = dialog;
    std::shared_ptr<const LevelActionData> data;
};
using LevelActions = std::vector<LevelActionDescriptor>;

// Appends the actions path + "/action" + N up to the first that does not load; true
// when the vector is not empty.
bool load_level_actions(LevelActions& actions, const engine::XmlReader& reader, const std::string& level_path);

// The index of the first game action, -1 when there is none.
std::int32_t first_game_action_index(const LevelActions& actions);

// "levels/@dir" (default "data/logic/levels"), "/" and the level name.
std::string level_file_path(const std::string& level_name);

// The data files of the level that a game or dialog action plays.
logic::LevelDataFiles level_data_files_of_action(const CampaignBase& campaign, const LevelActionID& id);

} // namespace korvo::game::core
