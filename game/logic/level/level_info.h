#pragma once
// The level-loading argument and the paths of a level's data files.
#include <functional>
#include <memory>
#include <string>

#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/obj_box.h"

namespace korvo::game::logic {

struct LevelInfo {
    // The level's base path, without extension (the description is this + ".xml").
    std::string level_path;
    // The object catalogue of the level.
    ObjsDataManager catalogue;
    // Reads the dynamic object kind described at the entry key of the description into
    // the catalogue; answers its name.
    std::function<std::string(const std::string& description_path, const std::string& key)> read_dyn_obj_data;
    // Reads the presentation at the key into the catalogue and binds it to the dynamic
    // kind; answers its id.
    std::function<std::string(const std::string& kind_name, const std::string& description_path,
                              const std::string& key)>
        read_dyn_obj_presentation;
    // Size in pixels and pivot of a presentation's image ((128,128), (0.5,0.5) when unknown).
    std::function<ImageParams(const std::string& presentation_id)> image_params;
};

struct LevelDataFiles {
    std::string level_marking_file_path;
    std::string objs_data_file_path;
    std::string shadows_data_file_path;
    std::string light_sources_data_file_path;
};

} // namespace korvo::game::logic
