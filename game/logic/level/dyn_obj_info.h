#pragma once
// Dynamic objects of a marking (objects with states, such as a cupboard that opens).
#include <cstdint>
#include <string>
#include <vector>

#include "game/logic/level/key_frames.h"
#include "game/logic/level/position.h"
#include "k/str_dup.h"

namespace korvo::game::logic {

class DynObjStateData {
public:
    static constexpr std::uint8_t record_version = 1;

    void save(io::OStream& out) const;
    void load(io::IStream& in);
    friend bool operator==(const DynObjStateData&, const DynObjStateData&) = default;

    // The marking place whose object this state shows; -1 for a state with its own presentation.
    std::int32_t place_id = -1;
    StrDup name;
    Position position;
    bool separate_window = false;
    KeyFrames movement;
};

class DynObjInfo {
public:
    static constexpr std::uint8_t record_version = 1;

    void save(io::OStream& out) const;
    void load(io::IStream& in);
    friend bool operator==(const DynObjInfo&, const DynObjInfo&) = default;

    StrDup name;
    std::string id;
    std::vector<DynObjStateData> states;
    bool locked = false;
    std::string key_name;
    std::string mini_game_type;
    std::string mini_game_id;
    std::string start_sound_file_path;
};

using DynObjInfos = std::vector<DynObjInfo>;

} // namespace korvo::game::logic
