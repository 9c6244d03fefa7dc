#pragma once
// The generator of the play mode "by_keys": the task list shows groups, each with a
// title and a set of keys, and the player finds a given number of objects that carry
// all the group's keys. Each group draws among all the marked objects that carry its
// keys (also ones that carry another group's keys); missing ones are put on empty
// places that they fit.
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/gen/generator_base.h"
#include "game/logic/tasklist/task_list_kinds.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvo::game::logic {

struct KeysGroup {
    std::string title_key;
    Keys keys;
    std::int32_t num = 0;
};

class NecessaryObjectsKeys : public CatalogueGenerator {
public:
    // The base's fields, u8 0, the groups (u8 0, title, num, keys each).
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    using CatalogueGenerator::check_marking;
    bool is_data_correct(const ObjsDataManager& catalogue) override;
    void save_xml(engine::XmlDocument& document, const std::string& path) const override;
    // The base's fields, then one group per child "group" with "title_key" and "num".
    void load_xml(const engine::XmlDocument& document, const std::string& path) override;
    // The groups' counts are what the task asks for.
    bool asks_for_objects() const override;

    // The same as the overrides, over the catalogue alone. The check is true when the
    // generator can serve every group in full: some draw of the marked objects, group by
    // group as the generator takes them, leaves missing objects that fit on distinct
    // empty places. A marking the generator always serves passes.
    bool check_marking(const ObjsDataManager& catalogue, const Places& places);
    void generate(GeneratedObjs& result, const ObjsDataManager& catalogue, const Places& places,
                  float random_filling_percentage, float not_everpresent_objects_percentage);

    std::vector<KeysGroup> groups;

private:
    bool check_marking_over(const ObjsDataManager& catalogue, const Places& places, bool ask_all) override;
    void generate_over(GeneratedObjs& result, const ObjsDataManager& catalogue,
                       const GenerationRequest& request) override;
};

// Registers the generator's maker for "by_keys" with the generator frame. Idempotent.
void install_keys_generator();

} // namespace korvo::game::logic
