#pragma once
// The generator of the play mode "search_differences": the scene is shown in two
// pictures, and the differences are objects that stand in only one of them. Each new
// start fills empty places at random up to the filling percentage, draws which
// objects become differences, and gives every other shown object to both pictures.
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/gen/generator_base.h"
#include "game/logic/tasklist/task_list_kinds.h"

#include <cstdint>

namespace korvo::game::logic {

class NecessaryObjectsDifferences : public CatalogueGenerator {
public:
    // The base's fields, then the byte 0.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    using CatalogueGenerator::check_marking;
    bool is_data_correct(const ObjsDataManager&) override { return true; }
    void save_xml(engine::XmlDocument& document, const std::string& path) const override;

    // The same as the overrides, over the catalogue alone. Every record's positions
    // carry the picture index (0 or 1) as their window.
    bool check_marking(const ObjsDataManager& catalogue, const Places& places);
    void generate(GeneratedObjs& result, const ObjsDataManager& catalogue, const Places& places,
                  float random_filling_percentage, float not_everpresent_objects_percentage);

private:
    bool check_marking_over(const ObjsDataManager& catalogue, const Places& places, bool ask_all) override;
    void generate_over(GeneratedObjs& result, const ObjsDataManager& catalogue,
                       const GenerationRequest& request) override;
};

// Registers the generator's maker for "search_differences" with the generator frame.
void install_differences_generator();

} // namespace korvo::game::logic
