#pragma once
// The generator of the play mode "search_pairs": the player finds two objects that
// belong together. In the task mode "titles" every pair has its own title; in "num"
// two objects make a pair when their titles and keys agree. Objects the designer put
// on the marking are paired first; otherwise pairs are placed on empty places.
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/gen/generator_base.h"
#include "game/logic/tasklist/task_list_kinds.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvo::game::logic {

class NecessaryObjectsPairs : public CatalogueGenerator {
public:
    NecessaryObjectsPairs() = default;
    explicit NecessaryObjectsPairs(std::int32_t mode) : task_mode(mode) {}

    // The base's fields, u8 0, the task mode, the title keys.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    using CatalogueGenerator::check_marking;
    bool is_data_correct(const ObjsDataManager& catalogue) override;
    void save_xml(engine::XmlDocument& document, const std::string& path) const override;
    // The base's fields; then "obj0", "obj1", ... and the children "obj" with "title_key".
    void load_xml(const engine::XmlDocument& document, const std::string& path) override;
    // Children "obj" with "title_key" and "score_group": every place whose object can
    // show the title gets the score group.
    void apply_to_marking(const ObjsDataManager& catalogue, const engine::XmlDocument& document, const std::string& path,
                          Places& places) override;

    // The same as the overrides, over the catalogue alone; ask_all stands for the
    // developer switch that asks for the most pairs the level can give.
    bool check_marking(const ObjsDataManager& catalogue, const Places& places, bool ask_all = false);
    void generate(GeneratedObjs& result, const ObjsDataManager& catalogue, const Places& places,
                  float random_filling_percentage, float not_everpresent_objects_percentage, bool ask_all);

    std::int32_t task_mode = pairs_task_mode_titles;
    std::vector<std::string> title_keys;

private:
    bool check_marking_over(const ObjsDataManager& catalogue, const Places& places, bool ask_all) override;
    void generate_over(GeneratedObjs& result, const ObjsDataManager& catalogue,
                       const GenerationRequest& request) override;
};

// Registers the generator's maker for "search_pairs" with the generator frame.
void install_pairs_generator();

} // namespace korvo::game::logic
