#pragma once
// Play parameters: one way to play a level's scene (play mode, its generator, how full the
// scene is made, the task list's title, a final action and three bonus tasks).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::engine {
class XmlAttributesReader;
class XmlDocument;
} // namespace korvo::engine

namespace korvo::game::logic {

class ObjsDataManager;
class NecessaryObjects;
class Place;
using NecessaryObjectsPtr = std::shared_ptr<NecessaryObjects>;

enum PlayMode : std::int32_t {
    play_mode_by_title = 0,
    play_mode_search_pairs = 1,
    play_mode_search_differences = 2,
    play_mode_by_image = 3,
    play_mode_by_keys = 4,
};

// "by_title", "search_pairs", "search_differences", "by_image", "by_keys"; anything else is
// fatal ("Wrong play_mode: " and the text, through the throw handler).
PlayMode play_mode_from_str(const std::string& text);
const char* play_mode_to_str(PlayMode mode);

enum ImageType : std::int32_t { image_type_contour = 0, image_type_icon = 1, image_type_part = 2 };
enum SearchPairsTaskMode : std::int32_t { search_pairs_titles = 0, search_pairs_num = 1 };
// Exact, case-sensitive; others raise "Wrong image_type: " / "Wrong task_mode: ".
ImageType image_type_from_str(const std::string& text);
SearchPairsTaskMode search_pairs_task_mode_from_str(const std::string& text);

struct NecessaryAction {
    std::string title_key;
    std::string dyn_obj_id;
};

class BonusGroupParams {
public:
    bool load_xml(const engine::XmlAttributesReader& reader, const std::string& path);
    void write(io::OStream& out) const;
    void read(io::IStream& in);

    bool active = false;
    std::uint32_t group_size = 0;
    std::uint32_t groups_num = 0;
    std::int32_t score_prize = 0;
};

class BonusGoodClicksParams {
public:
    bool load_xml(const engine::XmlAttributesReader& reader, const std::string& path);
    void write(io::OStream& out) const;
    void read(io::IStream& in);

    bool active = false;
    std::map<std::uint32_t, std::int32_t> prizes; // bad_clicks_max -> score_prize
};

class BonusWithoutTipsParams {
public:
    bool load_xml(const engine::XmlAttributesReader& reader, const std::string& path);
    void write(io::OStream& out) const;
    void read(io::IStream& in);

    bool active = false;
    std::int32_t score_prize = 0;
};

// What the level generation provides for the generators (registered at start-up): the
// play parameters only hold the generator; making, reading, checking and saving it is
// the generation's.
struct GeneratorHooks {
    // Makes the generator of the mode (the task mode or image type already parsed into
    // `argument`); null for a mode without one.
    std::function<NecessaryObjectsPtr(PlayMode mode, std::int32_t argument)> create;
    // Reads the generator's node from the document at the path.
    std::function<void(NecessaryObjects&, const engine::XmlDocument&, const std::string& path)> load_xml;
    std::function<bool(NecessaryObjects&, const ObjsDataManager&)> is_data_correct;
    // Lets the generator read data from its node into the marking's places.
    std::function<void(NecessaryObjects&, const ObjsDataManager&, const engine::XmlDocument&, const std::string& path,
                       std::vector<Place>& places)>
        apply_to_marking;
    // Writes and reads the shared generator as an object of the stream.
    std::function<void(io::OStream&, const NecessaryObjectsPtr&)> write;
    std::function<void(io::IStream&, NecessaryObjectsPtr&)> read;
};
void set_generator_hooks(GeneratorHooks hooks);
const GeneratorHooks& generator_hooks();

class PlayParams {
public:
    PlayParams();

    // False (record unchanged) when the node has no "/@play_mode". Opens the level file
    // as a document as well, for the generator's node.
    bool load_xml(const ObjsDataManager& catalogue, const std::string& level_path,
                  const engine::XmlAttributesReader& reader, const std::string& node_path);
    // Lets the generator read its data into the places (after the marking was read).
    void apply_to_marking(const ObjsDataManager& catalogue, const engine::XmlDocument& document,
                          const std::string& path, std::vector<Place>& places) const;

    void write(io::OStream& out) const;
    void read(io::IStream& in);

    NecessaryObjectsPtr necessary_objects() const { return m_necessary_objects; }
    void set_necessary_objects(NecessaryObjectsPtr g) { m_necessary_objects = std::move(g); }
    void set_tasks_list_title_key(const std::string& key) { tasks_list_title_key = key; }
    // The node the record was read from ("level/play_params" or "level/play_params" + N).
    const std::string& node_path() const { return m_node_path; }
    void set_node_path(const std::string& path) { m_node_path = path; }

    PlayMode play_mode = play_mode_by_title;
    float random_filling_percentage = 0;
    float not_everpresent_objects_percentage = 100;
    NecessaryAction necessary_action;
    std::string tasks_list_title_key;
    std::shared_ptr<BonusGroupParams> bonus_group_params;
    std::shared_ptr<BonusGoodClicksParams> bonus_good_clicks_params;
    std::shared_ptr<BonusWithoutTipsParams> bonus_without_tips_params;

private:
    NecessaryObjectsPtr m_necessary_objects;
    std::string m_node_path;
};

} // namespace korvo::game::logic
