#pragma once
// The generator of the play mode "by_image": the task list shows pictures of objects
// (presentations), and the player clicks the objects that look like them. Each new
// start draws the pictures, puts an object that shows each on a marked place (one the
// designer already placed when there is one), fills further places at random and drops
// part of the scenery.
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/gen/generator_base.h"
#include "game/logic/tasklist/task_list_kinds.h"

#include <cstdint>
#include <vector>

namespace korvo::game::logic {

// How the task list draws its pictures: "contour" 0, "icon" 1, "part" 2; 4 until known.
inline constexpr std::int32_t image_type_unknown = 4;

class NecessaryObjectsImages : public CatalogueGenerator {
public:
    NecessaryObjectsImages() = default;
    explicit NecessaryObjectsImages(std::int32_t type) : image_type(type) {}

    // The base's fields, u8 0, the image type, the presentation names.
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    using CatalogueGenerator::check_marking;
    bool is_data_correct(const ObjsDataManager& catalogue) override;
    void save_xml(engine::XmlDocument& document, const std::string& path) const override;
    // The base's fields; then the names "obj0", "obj1", ... and the children "obj" with
    // "presentation_name", in that order.
    void load_xml(const engine::XmlDocument& document, const std::string& path) override;
    // Children "obj" with "presentation_name" and "score_group": the first place whose
    // object has the presentation gets the score group.
    void apply_to_marking(const ObjsDataManager& catalogue, const engine::XmlDocument& document, const std::string& path,
                          Places& places) override;

    // The same as the overrides, over the catalogue alone; ask_all stands for the
    // developer switch that asks for every listed picture.
    bool check_marking(const ObjsDataManager& catalogue, const Places& places);
    void generate(GeneratedObjs& result, const ObjsDataManager& catalogue, const Places& places,
                  float random_filling_percentage, float not_everpresent_objects_percentage, bool ask_all);

    std::int32_t image_type = image_type_unknown;
    std::vector<Name> presentation_names;

private:
    bool check_marking_over(const ObjsDataManager& catalogue, const Places& places, bool ask_all) override;
    void generate_over(GeneratedObjs& result, const ObjsDataManager& catalogue,
                       const GenerationRequest& request) override;
};

// Registers the generator's maker for "by_image" with the generator frame.
void install_images_generator();

} // namespace korvo::game::logic
