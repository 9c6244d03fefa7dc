#pragma once
// The generator frame: the base of the one generator per play mode that reads its node
// of the level description, checks it against the catalogue, tells whether the level's
// marking always allows a complete task, and builds the objects and the task list of
// each new game of the level.
#include "game/logic/level/indexed_flags.h"
#include "game/logic/level/play_params.h"
#include "game/logic/level/place.h"
#include "k/io/object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::engine {
class XmlDocument;
}

namespace korvo::game::logic {

class LevelContext;
class Obj;
class ObjsDataManager;
class TaskList;

// What one generation makes: the objects to create, in creation order, and the task
// list of the play mode.
struct GeneratedObjs {
    std::vector<ObjPlaceData> objs;
    std::shared_ptr<TaskList> task_list;
};

// A count read from a level file that must not be negative: a negative value logs the
// soft check and counts as 0 (an absent count reads as -1, and used unsigned it would
// ask for every candidate there is).
std::uint32_t non_negative_count(std::int64_t value, std::string_view check_text);

class NecessaryObjects : public io::Object {
public:
    // u8 version 0, int32 num, int32 output_group; generators write theirs after it.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    // True when generation over this marking can always make the full task.
    virtual bool check_marking(LevelContext& game, const Places& places) = 0;
    // One new game: fills result (objs cleared by the caller's fresh record). The places
    // offered, one taken flag per place (same order), and the two percentages.
    virtual void generate_objs(GeneratedObjs& result, LevelContext& game, const Places& places,
                               const IndexedFlags& place_objs_taken, float random_filling_percentage,
                               float not_everpresent_objects_percentage) = 0;
    // Every object the data names or asks for exists in a usable form.
    virtual bool is_data_correct(const ObjsDataManager& catalogue) = 0;
    // Sets "num" and "output_group" on the node at the path (made when absent).
    virtual void save_xml(engine::XmlDocument& document, const std::string& path) const;
    // No node: soft check "node". No "output_group": soft check, nothing changes.
    // Otherwise output_group and num ("num" absent: -1).
    virtual void load_xml(const engine::XmlDocument& document, const std::string& path);
    // Data from the node written into the marking's places after it was read; nothing here.
    virtual void apply_to_marking(const ObjsDataManager& catalogue, const engine::XmlDocument& document,
                                  const std::string& path, Places& places);

    // The mode's own objects every new game of the level gets besides the generated ones
    // (the title mode's dialog and message reactions); none here.
    virtual std::vector<std::shared_ptr<Obj>> make_mode_objs() const;

    // Whether the task asks for any object: a game of it takes them from the marking's
    // places, and without them it would count as done at once.
    virtual bool asks_for_objects() const { return num > 0; }

    // How many task items to make: num, or 0 (with the soft check
    // "task_list_elements_need() >= 0") when it is negative.
    std::uint32_t task_list_elements_need() const;

    std::int32_t num = 0;
    std::int32_t output_group = 0;
};

// The developer switch "debug/@check_level_complete_ability" (default false): the
// titles, images and pairs generators then ask for the most the level can give.
bool check_level_complete_ability();

// For generators whose description cannot be written back.
[[noreturn]] void throw_save_xml_not_implemented();

// Generators by play mode. A maker gets the mode's argument (the task mode of pairs,
// the image type of images; 0 otherwise) and answers a fresh generator.
using GeneratorMaker = std::function<NecessaryObjectsPtr(std::int32_t argument)>;
void register_generator_maker(PlayMode mode, GeneratorMaker maker);
// Every maker registered, by mode; set_generator_makers replaces them all (a scope that
// registered makers for a while puts back what it found).
std::map<PlayMode, GeneratorMaker> generator_makers();
void set_generator_makers(std::map<PlayMode, GeneratorMaker> makers);
// The generator of the mode, or null when no maker is registered (or it made none).
NecessaryObjectsPtr make_generator(PlayMode mode, std::int32_t argument);
// Points the play parameters at this frame: making generators through the makers
// above, their XML, checks and marking data, and their stream form as shared objects.
// Idempotent; call once at start-up before any level is read.
void install_generator_hooks();

} // namespace korvo::game::logic
