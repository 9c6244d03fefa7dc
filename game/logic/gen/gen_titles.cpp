/*
 * Generates the objects and the task list of a level played by titles, and checks beforehand that
 * a level's marking can supply them. The settings come from a binary stream or from XML, which
 * also brings the dialog and message reactions that make_mode_objs turns into objects. Generation
 * works on its own copy of the places in a fixed order: task elements first, then fixed objects
 * outside the task, then empty places. One set of filler kinds is shared by these steps and
 * shrinks as kinds are placed, so a later step depends on the earlier ones. The marking check
 * follows the task elements in rounds as they become available, then asks a matching whether the
 * titles without an object can be served from empty places.
 */
#include "game/logic/gen/gen_titles.h"

#include "game/logic/gen/bipartite_matching.h"
#include "game/logic/gen/gen_helpers.h"
#include "game/logic/reactions/game_reaction.h"
#include "k/log.h"
#include "k/factory.h"
#include "k/profiler.h"
#include "k/random.h"

#include <algorithm>
#include <string>
#include <utility>

KORVO_REGISTER_FACTORY(korvo::game::logic::NecessaryObjectsTitles);

namespace korvo::game::logic {

namespace {

// A null element gives an empty string, so the error messages can be built without testing the
// pointer first.
std::string describe(const TaskElementBase* element) { return element ? element->dump() : std::string(); }

// The reason finishes the last Russian sentence of the message, so callers pass a phrase that
// reads on from "for this level it", not a whole sentence.
std::string taken_conflict(const Place& place, const char* reason)
{
    return "Конфликт\nОбъект Place (palce_id = " + std::to_string(place.id) +
           ", obj_data_id = " + place.obj_name().str() +
           ") был взят ранее в другом уровне с этим level_objs.xml\nА для этого уровня он " + reason;
}

// The drawn positions plus the always-taken ones, ascending.
std::vector<int> chosen_positions(const std::vector<int>& candidates, long long count, const std::vector<int>& always)
{
    // The two lists must not share a position, since duplicates are not removed here. Both callers
    // put a position in one list or the other. Candidates {7, 4, 1} with a draw of {7, 1} and an
    // always list of {5} give {1, 5, 7}. The ascending order matters: callers walk the result
    // backwards while they remove places.
    std::vector<int> chosen = random_subset(candidates, count);
    chosen.insert(chosen.end(), always.begin(), always.end());
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

} // namespace

// ---- data ---------------------------------------------------------------------------

void NecessaryObjectsTitles::save(io::OStream& out) const
{
    // The base part goes first and the task elements follow; load reads in the same order, so a
    // change here needs the same change there. The dialog and message reactions are not part of
    // the stream.
    NecessaryObjects::save(out);
    write_title_task_elements(out, task_elements);
}

void NecessaryObjectsTitles::load(io::IStream& in)
{
    NecessaryObjects::load(in);
    read_title_task_elements(in, task_elements);
}

bool NecessaryObjectsTitles::is_data_correct(const ObjsDataManager& catalogue)
{
    return title_task_elements_correct(catalogue, task_elements);
}

void NecessaryObjectsTitles::save_xml(engine::XmlDocument& document, const std::string& path) const
{
    NecessaryObjects::save_xml(document, path);
    save_title_task_elements_xml(document, path, task_elements);
}

void NecessaryObjectsTitles::load_xml(const engine::XmlDocument& document, const std::string& path)
{
    NecessaryObjects::load_xml(document, path);
    fill_task_elements(document, path, task_elements);
    read_title_reactions(document, path);
    // A num that is still negative after the base part was read stands for as many as there are
    // task elements: with five elements, -1 becomes 5. An explicit 0 stays 0. The elements have to
    // be filled before this test, as their number is what it takes.
    if (num < 0)
        num = static_cast<std::int32_t>(task_elements.size());
}

void NecessaryObjectsTitles::read_title_reactions(const engine::XmlDocument& document, const std::string& path)
{
    // Clearing comes before the node lookup, so a second load does not add to the first one's
    // records, and a path without a node leaves both lists empty.
    m_dialog_reactions.clear();
    m_message_reactions.clear();
    engine::xml::NodePtr node = document.find_node(path);
    if (!node)
        return;
    // A record that reads badly is kept: it still becomes a reaction, so the level
    // behaves the same whether or not the designer sees the log.
    for (const engine::xml::NodePtr& child : node->children()) {
        if (!child || child->name() != "dialog")
            continue;
        // The record is appended before it is read, and the result of the read goes to soft_check
        // alone; that is what keeps a bad record in the list.
        m_dialog_reactions.emplace_back();
        soft_check(m_dialog_reactions.back().load_xml(*child), "Неправильно задан GameReactionDialogData");
    }
    // Messages are gathered in a second pass, into their own list, so the order between a dialog
    // and a message in the document is lost while the order within each kind stays.
    for (const engine::xml::NodePtr& child : node->children()) {
        if (!child || child->name() != "message")
            continue;
        m_message_reactions.emplace_back();
        soft_check(m_message_reactions.back().load_xml(*child), "loaded");
    }
}

void NecessaryObjectsTitles::apply_to_marking(const ObjsDataManager& catalogue, const engine::XmlDocument& document,
                                              const std::string& path, Places& places)
{
    NecessaryObjects::apply_to_marking(catalogue, document, path, places);
    apply_title_score_groups(catalogue, document, path, places);
}

// ---- generation ---------------------------------------------------------------------

bool select_objs_for_task_element(const ObjsDataManager& catalogue, PlacesManager& places, TaskElementBase& element,
                                  FittingKinds& fillers)
{
    // Asks for the ways in which the element can get its objects, then draws one of them at
    // random. The filler set is handed on so that kinds can be struck from it for the element's
    // sake. False means the element got nothing, and no place has been marked as used by this
    // function at that point.
    const PlacesSelections selections = get_places_selections(catalogue, places, element, fillers);
    if (selections.empty())
        return false;
    // The empty case has returned already, so the remainder is never taken by zero.
    const PlacesSelection& selection =
        selections[static_cast<std::size_t>(korvo::rand()) % selections.size()];
    if (!soft_check(selection.success(), "selection.success()"))
        return false;
    // Marking the places as used keeps them out of the remainder that generate later fills, and
    // puts them among those whose objects it outputs first.
    for (int index : selection.needed_places)
        places.set_used(static_cast<std::size_t>(index));
    // A hidden place is expected to have exactly one position. With several, the mismatch is
    // reported and the first one alone is switched off; with none, nothing is touched.
    for (int index : selection.hidden_places) {
        std::vector<Position>& positions = places[static_cast<std::size_t>(index)].m_obj_creation_data.positions;
        soft_check(positions.size() == 1, "places_manager[place_index].all_possible_positions().size() == 1");
        if (!positions.empty())
            positions.front().active = false;
    }
    // The picture shown for the task must be turned and mirrored like the object on the scene, so
    // the angle and both mirror flags are copied from the image box of the place's first position.
    // If several needed places have positions, the last one's values remain. They are written into
    // the element itself, the same one that generate adds to the task list.
    if (element.type == task_element_obj_by_image) {
        if (auto* image = dynamic_cast<TaskElementObjByImage*>(&element)) {
            for (int index : selection.needed_places) {
                const std::vector<Position>& positions =
                    places[static_cast<std::size_t>(index)].m_obj_creation_data.positions;
                if (positions.empty())
                    continue;
                const ObjBox& box = positions.front().image_box;
                image->representation_angle = box.angle();
                image->representation_reflected_hor = box.mirror_x;
                image->representation_reflected_ver = box.mirror_y;
            }
        }
    }
    return true;
}

void NecessaryObjectsTitles::generate(GeneratedObjs& out, const ObjsDataManager& catalogue, const Places& places_,
                                      const IndexedFlags& place_objs_taken, float random_filling_percentage,
                                      float not_everpresent_objects_percentage)
{
    out.objs.clear();
    out.task_list.reset();
    // The list is built aside and handed to the result at the very end; until then the result's
    // task list is null.
    auto task_list = std::make_shared<TaskListTitles>();
    PlacesManager places(places_);

    soft_check(places_.size() == place_objs_taken.num_elements(), "places_.size() == place_objs_taken.num_elements()");

    // The memo numbers the key sets, and the filler set is asked by those numbers further down, so
    // both have to come from this one memo.
    FitMemo memo(catalogue);
    // What random filling may put on empty places: the task elements strike from it the
    // kinds that would make them ambiguous, the placed kinds leave it.
    FittingKinds fitting = FittingKinds::searched_kinds(memo, true, true);

    // A level that must be completable in full asks for all its task elements; otherwise the
    // configured need decides. The same number is compared with the selection's flags after the
    // objects have been taken out.
    const std::size_t need = check_level_complete_ability() ? task_elements.size() : task_list_elements_need();
    const TaskElementsSelection selection = choose_task_elements(task_elements, static_cast<int>(need));

    for (std::size_t i = 0; i < selection.task_elements.size(); ++i) {
        const TaskElementPtr& element = selection.task_elements[i];
        if (element && select_objs_for_task_element(catalogue, places, *element, fitting)) {
            // An element can be selected without being meant for the list. It still takes its
            // places, but the player's task list does not get it.
            if (selection.from_task_list.get(i))
                task_list->add_element(element);
            continue;
        }
        // The first element that gets no objects ends the loop, not just its own turn. Finishing
        // one element may change an object that a later element waits for, so going on past a gap
        // could leave a task that can never appear or be completed. The elements already placed
        // stay.
        const std::string info = describe(element.get());
        soft_check_failed("Не смог выбрать объекты для task_element, task_element_info: " + info);
        soft_check_failed("Т.к. task_element: " + info +
                          "\nне был добавлен, во избежание мертвой точки в появлениии и выполнении (когда выполнение "
                          "элемента задания изменяет объект для следующего задания) элементов задания все "
                          "последующие задания не будут включены");
        break;
    }

    // Takes a kind out of the filler set once an object of it has been put out, so random filling
    // does not place it again. A name the set does not hold gives a negative position and nothing
    // happens.
    auto erase_filler = [&fitting](Name name) {
        if (const std::ptrdiff_t at = fitting.position(name); at >= 0)
            fitting.erase_unordered(static_cast<std::size_t>(at));
    };
    // The used places are not looked at again: their records move out.
    for (int index : places.used_indices()) {
        Place& place = places[static_cast<std::size_t>(index)];
        // The conflict is reported, but the object is still put out: the task element needs it.
        if (place_objs_taken.get(static_cast<std::size_t>(index)))
            soft_check_failed(taken_conflict(place, "нужен для элемента задания"));
        if (!soft_check(!place.obj_name().empty(), "!place.obj_name().empty()"))
            continue;
        // The name is copied before the record moves away, because the place can't be asked for it
        // afterwards and the filler set still needs it.
        const Name name = place.obj_name();
        out.objs.push_back(std::move(place.m_obj_creation_data));
        erase_filler(name);
    }

    if (selection.from_task_list.count(true) < need)
        soft_check_failed("Кол-во элементов задания для списка задания меньше чем требуется, автозаполнение списка "
                          "задания не поддержано");

    // The rest, with each place's index among all places (for its taken flag); the
    // working copy is not needed any more, so its places move.
    Places rest;
    // Runs parallel to rest: the flags in place_objs_taken are numbered by the original places,
    // and skipping the used ones shifts the positions. If places 0 and 2 of four are used, rest
    // holds 1 and 3, and rest_index is {1, 3}.
    std::vector<std::size_t> rest_index;
    rest.reserve(places.size());
    rest_index.reserve(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places.is_used(i))
            continue;
        rest.push_back(std::move(places[i]));
        rest_index.push_back(i);
    }
    // Both lists lose the same slot in the same way, which keeps them parallel. The order is not
    // kept: another place may move into the freed slot, so positions at or above it are no longer
    // valid after a call.
    auto take_out_of_rest = [&](std::size_t position) {
        erase_unordered(rest, position);
        erase_unordered(rest_index, position);
    };

    // Fixed objects outside the task: everpresent ones always stay, those taken in
    // another level of the location go, a share of the others stays.
    std::vector<int> candidates;
    std::vector<int> always;
    // Counts down with an unsigned index; the test comes before the decrement, so an empty rest
    // runs no step.
    for (std::size_t p = rest.size(); p-- > 0;) {
        const Place& place = rest[p];
        if (place.obj_name().empty())
            continue;
        const bool taken = place_objs_taken.get(rest_index[p]);
        if (place.everpresent) {
            if (taken)
                soft_check_failed(taken_conflict(place, "everpresent"));
            // An everpresent object is kept even if its taken flag is set; the conflict is only
            // reported.
            always.push_back(static_cast<int>(p));
        } else if (!taken) {
            // A taken object that is not everpresent enters neither list. It stays in rest with
            // its name, and the pass over empty places skips it, so it never reaches the output.
            candidates.push_back(static_cast<int>(p));
        }
    }
    const std::vector<int> kept =
        chosen_positions(candidates, share_of(candidates.size(), not_everpresent_objects_percentage), always);
    // Goes from the highest position down. A removal disturbs the freed slot and the end of the
    // list, both of which are already dealt with or not chosen, so the lower positions still to
    // come stay right. Going up would make them point at other places.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        const std::size_t p = static_cast<std::size_t>(*it);
        Place& place = rest[p];
        if (soft_check(!place.obj_name().empty(), "!places[place_index].obj_name().empty()")) {
            const Name name = place.obj_name();
            out.objs.push_back(std::move(place.m_obj_creation_data));
            erase_filler(name);
        }
        take_out_of_rest(p);
    }

    // Empty places: everpresent ones are always filled, a share of the others.
    candidates.clear();
    // Both lists are used again, and the positions are collected anew because the removals above
    // have changed rest.
    always.clear();
    for (std::size_t p = rest.size(); p-- > 0;) {
        if (!rest[p].obj_name().empty())
            continue;
        (rest[p].everpresent ? always : candidates).push_back(static_cast<int>(p));
    }
    // Two percentages are multiplied, so the result is a percentage again: 50 and 40 give 20. It
    // applies to the places that are not everpresent; the others are added in full.
    const double fill_percentage =
        static_cast<double>(not_everpresent_objects_percentage) * random_filling_percentage / 100.0;
    // The set is tested for being empty just once, to give a clear message. The loop still runs
    // then and reports place by place.
    const std::vector<int> filled = chosen_positions(candidates, share_of(candidates.size(), fill_percentage), always);
    if (!filled.empty() && fitting.size() == 0)
        soft_check_failed("Ошибка при заполнении пустых точек:\nнет объектов для автозаполнения пустых точек");
    for (auto it = filled.rbegin(); it != filled.rend(); ++it) {
        const std::size_t p = static_cast<std::size_t>(*it);
        Place& place = rest[p];
        if (!soft_check(place.obj_name().empty(), "place.obj_name().empty()")) {
            // Keeps its object.
        } else {
            const int keys = memo.keys_id(place.keys);
            // The count is taken anew for every place, since each object placed before may have
            // removed a kind that fitted. It also guards the remainder below against zero.
            const std::size_t count = fitting.count(keys);
            if (count == 0)
                soft_check_failed("Нет подходящих объектов для заполнения пустой точки с id = " +
                                  std::to_string(place.id));
            else
                place.m_obj_creation_data.obj_name =
                    fitting.nth(keys, static_cast<std::size_t>(korvo::rand()) % count)->name;
        }
        // A place that found no kind still has no name; it is left in rest and yields no object.
        if (!soft_check(!place.obj_name().empty(), "!place.obj_name().empty()"))
            continue;
        const Name name = place.obj_name();
        out.objs.push_back(std::move(place.m_obj_creation_data));
        erase_filler(name);
        take_out_of_rest(p);
    }

    task_list->set_output_group_0_size(output_group);
    out.task_list = std::move(task_list);
}

// ---- marking check ------------------------------------------------------------------

void check_task_elements_availability_conditions(const ObjsDataManager& catalogue, const Places& places,
                                                 const TaskElements& elements)
{
    ProfileScope scope("check_task_elements_availability_conditions()");
    // The chooser may draw all the elements, so each round opens those whose conditions are met by
    // the rounds before. Findings are reported through soft_check and not returned, so the caller
    // goes on whatever is found here.
    TaskElementsChooser chooser(elements, static_cast<int>(elements.size()));
    const PlacesManager manager(places);
    for (;;) {
        const TaskElements avail = chooser.available_elements();
        if (avail.empty())
            break;
        std::vector<PlacesSelections> selections;
        for (const TaskElementPtr& element : avail) {
            if (!soft_check(element != nullptr, "*task_element_it"))
                continue;
            // The manager is const and stays as it was made, so options are worked out as if
            // nobody had taken a place. Clashes are looked for separately below. The null argument
            // means that there is no filler set to strike kinds from.
            selections.push_back(get_places_selections(catalogue, manager, *element, nullptr));
        }
        // A null element adds no selections, which would shift the later ones against their
        // elements. The sizes then differ and the comparison is left out for this round, while the
        // chooser still moves on.
        if (soft_check(avail.size() == selections.size(), "elements_avail.size() == places_selections.size()")) {
            // For each place, the index in avail of the element that holds it, or -1. It starts
            // afresh every round, so only elements available at the same time compete for places.
            std::vector<int> places_using(manager.size(), -1);
            // An index out of range is reported and then answered like a free place, which is why
            // the code that writes the holders checks the range again.
            auto holder_of = [&](int index) -> int {
                if (!soft_check(index >= 0 && static_cast<std::size_t>(index) < places_using.size(),
                                "place_index < places_using.size()"))
                    return -1;
                return places_using[static_cast<std::size_t>(index)];
            };
            for (std::size_t i = 0; i < avail.size(); ++i) {
                if (!soft_check(avail[i] != nullptr, "elements_avail[i]"))
                    continue;
                const PlacesSelections& options = selections[i];
                if (options.empty()) {
                    soft_check_failed("Проверка элементов задания\nНе найдены свободные объекты для task_element: " +
                                      describe(avail[i].get()) +
                                      "\nпосле того как были выбраны объекты для всех возможных предшествующих "
                                      "элементов задания");
                    continue;
                }
                const PlacesSelection* free = nullptr;
                // The first option whose places are all free wins and is not revisited. With place
                // 5 held, the options {2, 5} and {3} lead to {3}, and place 3 is then held for the
                // elements after it.
                for (const PlacesSelection& option : options) {
                    const bool all_free = std::all_of(option.taken_places.begin(), option.taken_places.end(),
                                                      [&](int index) { return holder_of(index) < 0; });
                    if (all_free) {
                        free = &option;
                        break;
                    }
                }
                if (free) {
                    for (int index : free->taken_places)
                        if (index >= 0 && static_cast<std::size_t>(index) < places_using.size())
                            places_using[static_cast<std::size_t>(index)] = static_cast<int>(i);
                    continue;
                }
                std::string text = "Проверка элементов задания\nЭлемент задания (" + describe(avail[i].get()) +
                                   ") конфликтует с другими элементами задания по поводу объектов\n";
                // Reached when every option has at least one held place; the text names each such
                // place with the element that holds it.
                for (const PlacesSelection& option : options) {
                    text += "Для одного из вариантов выбора объектов:";
                    for (int index : option.taken_places) {
                        const int holder = holder_of(index);
                        if (holder < 0)
                            continue;
                        if (!soft_check(static_cast<std::size_t>(holder) < avail.size(),
                                        "place_index < places_manager.size() && (UInt)places_using[place_index] < "
                                        "elements_avail.size()"))
                            continue;
                        // The index is known to be in range here, because a holder that is not
                        // negative can only come from a valid index.
                        const Place& place = manager[static_cast<std::size_t>(index)];
                        text += "\n\tточка (place_id = " + std::to_string(place.id) +
                                " place_obj_data_id = " + place.obj_name().str() +
                                ") уже выбрана для элемента задания (" +
                                describe(avail[static_cast<std::size_t>(holder)].get()) + ")";
                    }
                    text += "\n";
                }
                soft_check_failed(text);
            }
        }
        // Has to run even after errors: it is what opens the next round and finally leaves nothing
        // available, which ends the loop.
        chooser.select_all_available();
    }
    // Elements whose condition never came true were not drawn. If A waits for B, B waits for A and
    // C waits for nothing, one of three is drawn and the error is reported.
    if (chooser.task_list_drawn() != elements.size())
        soft_check_failed("Ошибка в зависимостях появления элементов задания\nВозможно есть невыполнимое условие "
                          "(отсутствует элемент с некоторым id, на который ссылается другой элемент) или "
                          "циклическая зависимость");
}

bool NecessaryObjectsTitles::check_marking(const ObjsDataManager& catalogue, const Places& places)
{
    ProfileScope scope("NecessaryObjectsTitles::check_marking");
    check_task_elements_availability_conditions(catalogue, places, task_elements);

    // Starts with the kinds of the pool and loses those that match a task element already served
    // by the marking; what remains may serve as extra objects.
    ObjsPool pool = objs_pool(catalogue, true);
    auto erase_from_pool = [&](auto&& test) {
        // Erasing gives the next iterator, since the erased one can't be advanced. An entry with a
        // null kind is not tested and stays.
        for (auto it = pool.begin(); it != pool.end();)
            it = it->second && test(*it->second) ? pool.erase(it) : std::next(it);
    };

    const TaskElementsSelection selection =
        choose_task_elements(task_elements, static_cast<int>(task_elements.size()));
    std::vector<std::string> titles_without_place;
    for (const TaskElementPtr& element : selection.task_elements) {
        if (!element)
            continue;
        if (element->type == task_element_obj_by_title) {
            const auto* title = dynamic_cast<const TaskElementObjByTitle*>(element.get());
            if (!title)
                continue;
            // One place with an object that shows the title in any of its states is enough.
            // Otherwise the title is remembered, and an empty place has to supply it later.
            const bool placed = std::any_of(places.begin(), places.end(), [&](const Place& place) {
                return is_any_state_contain_title_key(catalogue, place.obj_name(), title->title_key);
            });
            if (placed)
                erase_from_pool(
                    [&](const ObjData& kind) { return obj_data_has_title_key(catalogue, kind, title->title_key); });
            else
                titles_without_place.push_back(title->title_key);
        } else if (element->type == task_element_compound_complete) {
            const auto* compound = dynamic_cast<const TaskElementCompoundComplete*>(element.get());
            if (!compound)
                continue;
            // A compound object has to be in the marking already. Unlike a title, it has no second
            // chance on an empty place, so a missing one fails the check at once.
            const CompoundPlaces found = get_compound_complete_objs_places(catalogue, *compound, places);
            if (!found.found) {
                soft_check_failed(
                    "В разметке не найдены объекты для task_element_compound_complete с presentation_data_id = " +
                    compound->presentation_data_id.str());
                return false;
            }
            erase_from_pool(
                [&](const ObjData& kind) { return obj_data_has_presentation(kind, compound->presentation_data_id); });
        } else if (element->type == task_element_type_invalid || element->type == -1) {
            soft_check_failed("Wrong task_element.type");
        }
    }

    Places empty_places;
    for (const Place& place : places)
        if (place.obj_name().empty())
            empty_places.push_back(place);

    // One list of possible kinds for each title without a place. A title with no kind at all fails
    // here, as no empty place could help it.
    std::vector<ObjDataList> mandatory;
    for (const std::string& title_key : titles_without_place) {
        ObjDataList kinds = catalogue.objs_data_by_title_key(title_key, true, true);
        if (kinds.empty()) {
            soft_check_failed("В разметке не найдена свободная точка с объектом для task_element_obj_by_title с "
                              "title_key = " +
                              title_key +
                              "\nПри попытке выставить подходящий объект в пустую точку возникла ошибка:\nНет "
                              "ObjData: randomable, !item, title_key = " +
                              title_key);
            return false;
        }
        mandatory.push_back(std::move(kinds));
    }

    ObjDataList optional;
    for (const auto& entry : pool)
        optional.push_back(entry.second);
    // The subtraction is done in signed 64-bit numbers because the size is unsigned. A num of 8
    // with 5 elements leaves 3 extra objects; a num of 3 gives -2, which is passed on as 0.
    const long long extra = static_cast<long long>(num) - static_cast<long long>(task_elements.size());

    TaskMatchingCheck matching;
    // Each remembered title and the extra objects compete for the same empty places, so they are
    // checked together in one matching and not one by one. Its answer is the result of the whole
    // check.
    return matching.check(catalogue, mandatory, optional, extra > 0 ? static_cast<int>(extra) : 0, empty_places);
}

// ---- registration -------------------------------------------------------------------

bool NecessaryObjectsTitles::check_marking_over(const ObjsDataManager& catalogue, const Places& places, bool)
{
    // The last parameter has no name and no effect: the check is the same for both values.
    return check_marking(catalogue, places);
}

void NecessaryObjectsTitles::generate_over(GeneratedObjs& result, const ObjsDataManager& catalogue,
                                           const GenerationRequest& request)
{
    generate(result, catalogue, request.places, request.place_objs_taken, request.random_filling_percentage,
             request.not_everpresent_objects_percentage);
}

void install_titles_generator()
{
    // Ties this type to the by-title play mode, apart from the factory registration at the top.
    register_generator<NecessaryObjectsTitles>(play_mode_by_title);
}

std::vector<std::shared_ptr<Obj>> NecessaryObjectsTitles::make_mode_objs() const
{
    std::vector<std::shared_ptr<Obj>> objs;
    // The temporary list lives until the loop ends, so its pointers can be moved out while they
    // are converted to the base type. The stored reaction records are not changed.
    for (auto& reaction : make_game_reactions(m_dialog_reactions, m_message_reactions))
        objs.push_back(std::move(reaction));
    return objs;
}

} // namespace korvo::game::logic
