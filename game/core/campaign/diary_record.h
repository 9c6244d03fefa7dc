#pragma once
// One page of a player's diary: the language-text key of its words and the diary chapter
// it is filed under. A story dialog or a level's game action may carry one; the campaign
// files it in the player's progress when that action is done.
#include <cstdint>
#include <string>

namespace korvo::engine {
class XmlAttributesReader;
using XmlReader = XmlAttributesReader;
} // namespace korvo::engine

namespace korvo::game::core {

struct DiaryRecord {
    bool empty() const { return lang_xml_path.empty(); }
    // "lang_xml_path" and "diary_chapter" of the node's attributes (both or none).
    void load(const engine::XmlReader& reader, const std::string& node_path);

    std::string lang_xml_path;
    std::int32_t diary_chapter = 0;
};

} // namespace korvo::game::core
