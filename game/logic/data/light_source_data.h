#pragma once
// Lighting: the level's darkening record, the catalogue's light-source records and
// the cached candle record (holder, candle, lighter).
#include "game/logic/data/xml_values.h"

#include <string>
#include <utility>
#include <vector>

namespace korvo::game::logic {

class ObjsDataManager;

class LevelLighting {
public:
    // Reads "level/darkening" of a level description file.
    void load(const std::string& level_description_path);
    void read(const engine::XmlAttributesReader& reader);
    // "data/gui/Lightings/" + the file name; empty without darkening.
    std::string file_path() const;

    std::string file_name;
    bool reflection_hor = false;
};

struct LightSourceAnimation {
    std::string file_name;
    int num_rows = 1;
    bool additive = true;
    float play_time = 1.0f;
    math::Vector2F junction_point;
    ValueTimeKeys lighting_animation;
};

class LightSourcePresentationData {
public:
    // False when the element has no "/@id".
    bool read_xml(const engine::XmlAttributesReader& reader, const std::string& key);
    bool read_xml(const engine::XmlElements& elements);

    Name id;
    std::vector<LightSourceAnimation> light_source_animations;
    std::vector<std::pair<int, int>> animations_changing;  // (times min, times max)
    std::string lighting_image_default;
    bool default_center_missing = false;
    math::Vector2F lighting_default_center_pos;
};

struct ObjsDataCache {
    std::string item_name;           // the candle
    std::string compound_name;       // the holder's kind
    std::string lighter_name;        // the kind that lights the candle
    std::string first_presentation;  // the holder before the candle is installed
    std::string lit_presentation;    // the holder with the candle in place
};

// The process-wide candle record, rebuilt from the catalogue whenever any of its
// texts is empty.
const ObjsDataCache& objs_data_cache(const ObjsDataManager& manager);

} // namespace korvo::game::logic
