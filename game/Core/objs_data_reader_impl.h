#pragma once
// The private record of the catalogue reader, shared by its source files.
#include "game/Core/mask_data.h"
#include "game/Core/objs_data_reader.h"
#include "k/log.h"
#include "korvo/engine/config.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace korvo::game::core {

extern korvo::LogChannel log_catalogue;
// "debug/@cheating": the level editor is on.
bool cheating_value();

struct ObjsDataReader::Impl {
    DataPtr data;
    std::map<std::string, MaskPtr> masks;
    std::map<std::string, float> scalings;
    std::int32_t objs_data_version = 0;
    std::int32_t presentations_data_version = 0;
    std::map<std::string, LevelObjsData> levels_objs_data;
    std::map<std::string, NameSet> levels_shadows_data;

    // Records shared with the reader this one was assigned from.
    std::set<const void*> inherited;
    // The masks as they were loaded, assigned or last saved: what save_masks compares
    // against to tell this reader's own changes.
    std::map<std::string, std::pair<MaskPtr, std::uint64_t>> remembered_masks;

    bool folders = false;
    std::string objects_folder;
    std::string images_folder;
    std::string mask_file = "data/logic/objects/mask_data.dat";
    std::string data_root = ".";

    void remember_masks()
    {
        remembered_masks.clear();
        for (const auto& [name, mask] : masks)
            remembered_masks[name] = {mask, mask ? mask->revision() : 0};
    }
};

} // namespace korvo::game::core
