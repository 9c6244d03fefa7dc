#pragma once
// The generator of the play mode "by_title": each new start of a level draws its task
// list from the level's task elements (keeping every availability condition
// satisfiable), gives every drawn element objects from the marking, keeps part of the
// other fixed objects and fills part of the empty places at random with kinds that
// cannot make the task ambiguous. The marking check tells the level designer whether
// that always works.
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/gen/generator_base.h"
#include "game/logic/gen/places_selection.h"
#include "game/logic/gen/task_elements_chooser.h"
#include "game/logic/tasks/titles_data.h"
#include "game/logic/reactions/game_reaction_data.h"
#include "game/logic/tasklist/task_list_kinds.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace korvo::game::logic {

class NecessaryObjectsTitles : public CatalogueGenerator {
public:
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    using CatalogueGenerator::check_marking;
    bool is_data_correct(const ObjsDataManager& catalogue) override;
    void save_xml(engine::XmlDocument& document, const std::string& path) const override;
    // The base's fields, the task elements, the reactions; a negative num becomes the
    // number of task elements.
    void load_xml(const engine::XmlDocument& document, const std::string& path) override;
    void apply_to_marking(const ObjsDataManager& catalogue, const engine::XmlDocument& document, const std::string& path,
                          Places& places) override;

    // The same as the overrides, over the catalogue alone.
    bool check_marking(const ObjsDataManager& catalogue, const Places& places);
    void generate(GeneratedObjs& result, const ObjsDataManager& catalogue, const Places& places,
                  const IndexedFlags& place_objs_taken, float random_filling_percentage,
                  float not_everpresent_objects_percentage);

    TaskElements task_elements;

    // The level's reactions ("dialog" and "message" children), kept for the creation
    // of the level's objects; neither saved with a game nor written back.
    const std::vector<GameReactionDialogData>& dialog_reactions() const { return m_dialog_reactions; }
    const std::vector<GameReactionMessageData>& message_reactions() const { return m_message_reactions; }
    // The dialog and message reactions, made anew.
    std::vector<std::shared_ptr<Obj>> make_mode_objs() const override;

private:
    bool check_marking_over(const ObjsDataManager& catalogue, const Places& places, bool ask_all) override;
    void generate_over(GeneratedObjs& result, const ObjsDataManager& catalogue,
                       const GenerationRequest& request) override;
    void read_title_reactions(const engine::XmlDocument& document, const std::string& path);

    std::vector<GameReactionDialogData> m_dialog_reactions;
    std::vector<GameReactionMessageData> m_message_reactions;
};

// Draws one of the element's places selections (one rand() draw) and applies it:
// its needed places become used, its hidden places start hidden, and an image
// element takes the turn and mirroring of the object that lies there. False when the
// element cannot be served.
bool select_objs_for_task_element(const ObjsDataManager& catalogue, PlacesManager& places,
                                  TaskElementBase& element, FittingKinds& fillers);

// Walks the elements wave by wave as they can appear and logs elements that find no
// objects or that fight over the same object with another element of their wave.
void check_task_elements_availability_conditions(const ObjsDataManager& catalogue, const Places& places,
                                                 const TaskElements& elements);

// Registers the generator's maker for "by_title" with the generator frame (its stream
// factory is registered at start-up). Idempotent.
void install_titles_generator();

} // namespace korvo::game::logic
