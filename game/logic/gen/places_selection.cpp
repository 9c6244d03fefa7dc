/*
 * Finds the alternative sets of place indices that could serve one task element and strikes the
 * kinds that would also answer it from the fillers. Both get_places_selections overloads meet in
 * places_selections, which picks a search by the element's type; the title, image and keys
 * elements share find_objects, and an info object tells it how many objects are needed and which
 * kinds match. A generation's fillers bring a memo that speeds up the lookups, while the plain
 * list works from the catalogue. Nothing is marked used or hidden here: the caller picks a
 * selection and applies it. The used flags are not consulted either, so a place already marked
 * used is still offered.
 */
#include "game/logic/gen/places_selection.h"

#include "game/logic/data/obj_reaction.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/gen/gen_helpers.h"
#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace korvo::game::logic {

// m_places is declared before m_used, so the flags are sized from the member already filled and
// not from the moved-from argument.
PlacesManager::PlacesManager(Places places) : m_places(std::move(places)), m_used(m_places.size(), false) {}

Place& PlacesManager::operator[](std::size_t place_index)
{
    if (soft_check(place_index < m_places.size(), "place_index < m_places.size()"))
        return m_places[place_index];
    static Place spare;
    // Callers may have written to the spare place after an earlier bad index, so it is emptied
    // before being handed out again. The one object is shared by all managers.
    spare = Place();
    return spare;
}

const Place& PlacesManager::operator[](std::size_t place_index) const
{
    if (soft_check(place_index < m_places.size(), "place_index < m_places.size()"))
        return m_places[place_index];
    // Needs no reset, since it cannot be written through a const reference.
    static const Place spare;
    return spare;
}

std::vector<int> PlacesManager::used_indices() const
{
    return std::vector<int>(m_used.true_begin(), m_used.true_end());
}

void erase_fillers_named(ObjDataList& fillers, Name name)
{
    // Walking down means that the filler moved into a freed slot has already been looked at. With
    // [A, B, A] and the name A, slot 2 goes first, B stays, then B moves into slot 0 and [B]
    // remains. Null fillers are kept.
    for (std::size_t i = fillers.size(); i-- > 0;)
        if (fillers[i] && fillers[i]->name == name)
            erase_unordered(fillers, i);
}

namespace {

// What the three find-objects kinds look for.
class TaskElementTakeObjs {
public:
    virtual ~TaskElementTakeObjs() = default;
    virtual int objs_needed() const = 0;
    virtual bool matches(const ObjData& kind) const = 0;
    // The positions of the fillers that match, ascending.
    void matching_fillers(const ObjDataList& fillers, std::vector<std::size_t>& out) const
    {
        for (std::size_t i = 0; i < fillers.size(); ++i)
            if (fillers[i] && matches(*fillers[i]))
                out.push_back(i);
    }
    // Virtual so that a kind of element can replace the full pass with a lookup. An override must
    // still append ascending positions, because find_objects erases them from the back.
    virtual void matching_fillers(const FittingKinds& fillers, std::vector<std::size_t>& out) const
    {
        for (std::size_t i = 0; i < fillers.size(); ++i)
            if (const ObjDataPtr& kind = fillers.at(i); kind && matches(*kind))
                out.push_back(i);
    }
};

// Matches kinds by title, through the memo when there is one and through the catalogue otherwise.
// Its matching_fillers hides the plain-list overload in this class's scope; find_objects reaches
// both because it calls through the base reference.
class TaskElementObjByTitleInfo : public TaskElementTakeObjs {
public:
    TaskElementObjByTitleInfo(const TaskElementObjByTitle& element, const ObjsDataManager& catalogue, FitMemo* memo)
        : m_title_key(element.title_key), m_catalogue(catalogue), m_memo(memo)
    {
        // Asked of every filler kind: the pooled name is compared, not the text. A title
        // never pooled is carried by no presentation, nor is one with a zero byte.
        m_title_pooled = m_title_key.find('\0') == std::string::npos && Name::find(m_title_key, m_title);
    }
    int objs_needed() const override { return 1; }
    bool matches(const ObjData& kind) const override
    {
        // With a memo, a title that was never pooled matches nothing, so the name is compared only
        // when it is valid.
        if (m_memo)
            return m_title_pooled && obj_has_title_key(*m_memo, kind, m_title);
        return obj_data_has_title_key(m_catalogue, kind, m_title_key);
    }
    // Every element of a generation would test every filler's looks: the memo lists
    // the catalogue's kinds by title once, and the few kinds of this title are found
    // among the fillers by name.
    void matching_fillers(const FittingKinds& fillers, std::vector<std::size_t>& out) const override
    {
        if (!m_title_pooled)
            return;
        // Marks where this call's positions start, so that the sort below leaves alone what out
        // already held.
        const std::size_t first = out.size();
        for (const FitMemo::TitledKind& entry : fillers.memo().kinds_titled(m_title)) {
            const ObjData* kind = entry.kind->get();
            // A kind already struck from the fillers has a negative position. The pointer
            // comparison makes sure that the filler of that name is the very kind the memo listed.
            if (const std::ptrdiff_t at = fillers.position(kind->name);
                at >= 0 && fillers.at(static_cast<std::size_t>(at)).get() == kind)
                out.push_back(static_cast<std::size_t>(at));
        }
        // The memo lists kinds in its own order, not in filler order: positions found as 7, 2, 5
        // become 2, 5, 7, and find_objects then erases 7, 5, 2.
        std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    }

private:
    std::string m_title_key;
    Name m_title;
    // m_title may be used only while this is true.
    bool m_title_pooled = false;
    // Held by reference: the info object is a temporary made for one find_objects call and must
    // not outlive the catalogue.
    const ObjsDataManager& m_catalogue;
    // Null when the search runs over a plain filler list.
    FitMemo* m_memo;
};

class TaskElementObjByImageInfo : public TaskElementTakeObjs {
public:
    explicit TaskElementObjByImageInfo(const TaskElementObjByImage& element) : m_id(element.presentation_data_id) {}
    int objs_needed() const override { return 1; }
    bool matches(const ObjData& kind) const override { return obj_data_has_presentation(kind, m_id); }

private:
    Name m_id;
};

// Matches kinds by keys. Unlike the title and image elements it may need several objects, for
// which find_objects draws one random set instead of offering each place as an alternative.
class TaskElementObjsByKeysInfo : public TaskElementTakeObjs {
public:
    TaskElementObjsByKeysInfo(const TaskElementObjsByKeys& element, const ObjsDataManager& catalogue)
        : m_keys(element.keys), m_num(element.num), m_catalogue(catalogue)
    {
    }
    // Comes straight from the element's data, so it can be zero or negative; find_objects has a
    // branch for that.
    int objs_needed() const override { return m_num; }
    bool matches(const ObjData& kind) const override { return obj_data_has_keys(m_catalogue, kind, m_keys); }

private:
    Keys m_keys;
    int m_num;
    const ObjsDataManager& m_catalogue;
};

// The two forms of fillers a search strikes kinds from: a plain list, and the counted
// list of a generation, whose names are unique.
void erase_filler_at(ObjDataList& fillers, std::size_t index) { erase_unordered(fillers, index); }
void erase_filler_at(FittingKinds& fillers, std::size_t index) { fillers.erase_unordered(index); }
void erase_fillers_named(FittingKinds& fillers, Name name)
{
    // A kind struck earlier has no position any more, and striking it again does nothing.
    if (const std::ptrdiff_t at = fillers.position(name); at >= 0)
        fillers.erase_unordered(static_cast<std::size_t>(at));
}

// For places whose objects must be in the level and are also taken or moved by the player.
void append_needed_taken(PlacesSelection& selection, const std::vector<int>& places)
{
    selection.needed_places.insert(selection.needed_places.end(), places.begin(), places.end());
    selection.taken_places.insert(selection.taken_places.end(), places.begin(), places.end());
}

// A generation's memo finds the kinds on the marked places once for all its task
// elements; without one, the catalogue is searched.
template <class Fillers>
PlacesSelections find_objects(const ObjsDataManager& catalogue, const PlacesManager& places,
                              const TaskElementTakeObjs& info, Fillers* fillers, FitMemo* memo)
{
    std::vector<int> everpresent;
    std::vector<int> others;
    // The memo answers only for the catalogue it was built over; for another one the places are
    // looked up in the catalogue itself.
    if (memo && memo->catalogue().data() != catalogue.data())
        memo = nullptr;
    const Places& all = places.places();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Place& place = all[i];
        if (place.obj_name().empty())
            continue;
        // Keeps the kind from the catalogue alive while the raw pointer is in use; it stays empty
        // when the memo answers.
        ObjDataPtr found;
        const ObjData* kind =
            memo ? memo->kind_named(place.obj_name()) : (found = catalogue.obj_data(place.obj_name())).get();
        if (!kind || !info.matches(*kind))
            continue;
        (place.everpresent ? everpresent : others).push_back(static_cast<int>(i));
    }
    // The matches are only collected here and struck at the very end, so a search that fails
    // leaves the fillers as they were.
    std::vector<std::size_t> matching_fillers;
    if (fillers)
        info.matching_fillers(*fillers, matching_fillers);

    // Signed and wide, so that a negative number from the data compares correctly with the list
    // sizes.
    long long num_left = info.objs_needed();
    // Only objects already marked on places count; random filling cannot supply what is missing.
    // An element needing 3 with one everpresent and one other match has 2 < 3, so it is logged and
    // gets no selection.
    if (static_cast<long long>(everpresent.size() + others.size()) < num_left) {
        soft_check_failed("Для элемента задания не найдено нужное кол-во расставленных объектов, а автозаполнение "
                          "пустых неподдержано");
        return {};
    }

    PlacesSelections result;
    // Each matching place becomes an alternative of its own, and the choice is left to the caller.
    // Everpresent {4} and others {1, 7} give three selections, for the places 4, 1 and 7 in that
    // order.
    if (num_left == 1) {
        for (const std::vector<int>* list : {&everpresent, &others}) {
            for (int index : *list) {
                PlacesSelection selection;
                selection.needed_places.push_back(index);
                selection.taken_places.push_back(index);
                result.push_back(std::move(selection));
            }
        }
        num_left = 0;
    } else if (num_left <= 0) {
        // An element asking for no objects is logged, yet gets one selection without places: the
        // list is not empty, but that selection's success() is false.
        soft_check_failed("num_left > 0");
        result.emplace_back();
        num_left = 0;
    } else {
        // Everpresent places are drawn first and the others only make up the rest. With 3 needed
        // and both of two everpresent places drawn, 1 is left to draw from the others. The result
        // is a single random set, so a repeated call can give a different one.
        PlacesSelection selection;
        const std::vector<int> drawn = random_subset(everpresent, num_left);
        append_needed_taken(selection, drawn);
        num_left -= static_cast<long long>(drawn.size());
        if (num_left > 0 && !others.empty()) {
            const std::vector<int> more = random_subset(others, num_left);
            append_needed_taken(selection, more);
            num_left -= static_cast<long long>(more.size());
        }
        result.push_back(std::move(selection));
    }
    // The count was checked above, so this triggers only if the draws returned fewer places than
    // asked for.
    if (num_left > 0)
        return {};
    if (fillers) {
        // Goes from the highest position down, because an erase moves the last filler into the
        // freed slot. With matches at 0 and 6 of 7 fillers, erasing 0 first would move filler 6 to
        // the front and leave position 6 past the end.
        for (std::size_t i = matching_fillers.size(); i-- > 0;)
            erase_filler_at(*fillers, matching_fillers[i]);
    }
    return result;
}

// Offers a single selection: the compound object and every place whose kind sets one of its parts,
// not just one setter per part. The fillers are touched only once the whole set is found.
template <class Fillers>
PlacesSelections compound_complete(const ObjsDataManager& catalogue, const PlacesManager& places,
                                   const TaskElementCompoundComplete& element, Fillers* fillers)
{
    const CompoundPlaces found = get_compound_complete_objs_places(catalogue, element, places);
    if (!found.found) {
        soft_check_failed("В разметке не найдены объекты для task_element_compound_complete с presentation_data_id = " +
                          element.presentation_data_id.str());
        return {};
    }
    PlacesSelection selection;
    // The compound object must be in the level but is not taken by the player, so it goes to the
    // needed places alone. Its kind is struck so that random filling adds no second one.
    selection.needed_places.push_back(found.compound_place);
    if (fillers)
        erase_fillers_named(*fillers, places[static_cast<std::size_t>(found.compound_place)].obj_name());
    // A place that sets two parts is listed once for each. With the compound at 0 and parts {2, 5}
    // and {5}, needed is 0, 2, 5, 5 and taken is 2, 5, 5.
    for (const std::vector<int>& part : found.part_places) {
        for (int index : part) {
            const Name name = places[static_cast<std::size_t>(index)].obj_name();
            if (!soft_check(!name.empty(), "!places_manager[place_index].obj_name().empty()"))
                continue;
            selection.needed_places.push_back(index);
            selection.taken_places.push_back(index);
            if (fillers)
                erase_fillers_named(*fillers, name);
        }
    }
    return {selection};
}

// Gives the last place of that name, or -1 when there is none. A repeated name is logged under
// repeat_check but does not stop the search.
int place_named(const PlacesManager& places, Name name, const char* repeat_check)
{
    int found = -1;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].obj_name() != name)
            continue;
        soft_check(found < 0, repeat_check);
        found = static_cast<int>(i);
    }
    return found;
}

// Gathers the pairs of all items into one selection, so a single missing object fails the whole
// element. An item with an empty name, or with the same name twice, is logged and skipped; if no
// item is left, the one selection has no places and its success() is false.
template <class Fillers>
PlacesSelections place_objects(const PlacesManager& places, const TaskElementPlaceObjects& element,
                               Fillers* fillers)
{
    PlacesSelection selection;
    for (const TaskElementPlaceObjects::Item& item : element.items) {
        if (!soft_check(!item.obj_appear_data_id.empty() && !item.obj_moving_data_id.empty() &&
                            item.obj_appear_data_id != item.obj_moving_data_id,
                        "!item.obj_appear_data_id.empty() && !item.obj_moving_data_id.empty() && "
                        "item.obj_appear_data_id != item.obj_moving_data_id"))
            continue;
        const int appear = place_named(places, item.obj_appear_data_id, "obj_appear_place_index < 0");
        const int moving = place_named(places, item.obj_moving_data_id, "obj_moving_place_index < 0");
        if (appear < 0) {
            soft_check_failed("Нет свободного объекта для task_element_place_objects для item.obj_appear_data_id = " +
                              item.obj_appear_data_id.str());
            return {};
        }
        if (moving < 0) {
            soft_check_failed("Нет свободного объекта для task_element_place_objects для item.obj_moving_data_id = " +
                              item.obj_moving_data_id.str());
            return {};
        }
        append_needed_taken(selection, {appear, moving});
        // The appearing object starts hidden while the moving one stays visible. Only the moving
        // kind is struck from the fillers, and kinds struck for earlier items stay struck if a
        // later item fails.
        selection.hidden_places.push_back(appear);
        if (fillers)
            erase_fillers_named(*fillers, item.obj_moving_data_id);
    }
    return {selection};
}

// Unlike place_named, takes the first place of that name and says nothing about repeats.
int first_place_named(const PlacesManager& places, Name name)
{
    for (std::size_t i = 0; i < places.size(); ++i)
        if (places[i].obj_name() == name)
            return static_cast<int>(i);
    return -1;
}

// Selects the search by the type tag and confirms it with a dynamic_cast. An element whose class
// does not fit its tag leaves the switch and ends in the same log and empty result as an unknown
// type.
template <class Fillers>
PlacesSelections places_selections(const ObjsDataManager& catalogue, const PlacesManager& places,
                                   const TaskElementBase& element, Fillers* fillers, FitMemo* memo)
{
    switch (element.type) {
    case task_element_obj_by_title:
        if (const auto* e = dynamic_cast<const TaskElementObjByTitle*>(&element))
            return find_objects(catalogue, places, TaskElementObjByTitleInfo(*e, catalogue, memo), fillers, memo);
        break;
    case task_element_obj_by_image:
        if (const auto* e = dynamic_cast<const TaskElementObjByImage*>(&element))
            return find_objects(catalogue, places, TaskElementObjByImageInfo(*e), fillers, memo);
        break;
    case task_element_objs_by_keys:
        if (const auto* e = dynamic_cast<const TaskElementObjsByKeys*>(&element))
            return find_objects(catalogue, places, TaskElementObjsByKeysInfo(*e, catalogue), fillers, memo);
        break;
    case task_element_compound_complete:
        if (const auto* e = dynamic_cast<const TaskElementCompoundComplete*>(&element))
            return compound_complete(catalogue, places, *e, fillers);
        break;
    case task_element_place_objects:
        if (const auto* e = dynamic_cast<const TaskElementPlaceObjects*>(&element))
            return place_objects(places, *e, fillers);
        break;
    case task_element_group_elements:
        if (const auto* e = dynamic_cast<const TaskElementGroupElements*>(&element)) {
            // Only the base object is looked for; the group's members are elements of their own
            // with their own selections. A missing base gives an empty result without a log here.
            const int base = first_place_named(places, e->base_obj_data_id);
            if (base < 0)
                return {};
            PlacesSelection selection;
            selection.needed_places.push_back(base);
            if (e->hide_base_obj_and_appear_with_task_element)
                selection.hidden_places.push_back(base);
            return {selection};
        }
        break;
    case task_element_change_obj_state:
        if (const auto* e = dynamic_cast<const TaskElementChangeObjState*>(&element)) {
            PlacesSelection selection;
            const int index = first_place_named(places, e->obj_data_id);
            // When no place has the object, the result still holds one selection, without places,
            // so the caller has to look at success() and not only at the list size.
            if (index >= 0)
                selection.needed_places.push_back(index);
            return {selection};
        }
        break;
    default:
        break;
    }
    soft_check_failed("Wrong task_element.type");
    return {};
}

} // namespace

PlacesSelections get_places_selections(const ObjsDataManager& catalogue, const PlacesManager& places,
                                       const TaskElementBase& element, ObjDataList* fillers)
{
    // Without a memo, the kind on each named place is looked up in the catalogue.
    return places_selections(catalogue, places, element, fillers, nullptr);
}

PlacesSelections get_places_selections(const ObjsDataManager& catalogue, const PlacesManager& places,
                                       const TaskElementBase& element, FittingKinds& fillers)
{
    return places_selections(catalogue, places, element, &fillers, &fillers.memo());
}

CompoundPlaces get_compound_complete_objs_places(const ObjsDataManager& catalogue,
                                                 const TaskElementCompoundComplete& element,
                                                 const PlacesManager& places)
{
    ProfileScope scope("get_compound_complete_objs_places(const PlacesManager&)");
    // The manager's indices are those of its place list.
    return get_compound_complete_objs_places(catalogue, element, places.places());
}

// Callers must test found before using the indices: when a part has no setter, compound_place is
// already filled in although the search failed.
CompoundPlaces get_compound_complete_objs_places(const ObjsDataManager& catalogue,
                                                 const TaskElementCompoundComplete& element, const Places& places)
{
    ProfileScope scope("get_compound_complete_objs_places(const vector<Place>&)");
    CompoundPlaces result;
    result.presentation_data_id = element.presentation_data_id;
    const std::shared_ptr<PresentationData> presentation = catalogue.presentation_data(element.presentation_data_id);
    if (!presentation)
        return result;
    // The first place in list order whose kind has the presentation is taken as the compound
    // object; later ones are not considered.
    for (std::size_t i = 0; i < places.size() && result.compound_place < 0; ++i) {
        const ObjDataPtr kind = catalogue.obj_data(places[i].obj_name());
        if (kind && obj_data_has_presentation(*kind, element.presentation_data_id))
            result.compound_place = static_cast<int>(i);
    }
    if (result.compound_place < 0) {
        soft_check_failed("Не найден объект для task_element_compound_complete с presentation_data_id = " +
                          element.presentation_data_id.str());
        return result;
    }
    // The part setters refer to the compound by its object name, not by its presentation id.
    const Name compound_name = places[static_cast<std::size_t>(result.compound_place)].obj_name();
    const std::size_t parts = presentation->compound_out_data.parts.size();
    // Looks for the setters of one part at a time, through the reactions of all states of each
    // placed kind. Part indices count from 0.
    for (std::size_t k = 0; k < parts; ++k) {
        std::vector<int> setters;
        for (std::size_t i = 0; i < places.size(); ++i) {
            const ObjDataPtr kind = catalogue.obj_data(places[i].obj_name());
            if (!kind)
                continue;
            for (const ObjState& state : kind->states) {
                for (const ObjReaction& reaction : state.reactions) {
                    if (reaction.action_type != obj_action_compound_set_part)
                        continue;
                    const auto* action = dynamic_cast<const ObjActionDataCompoundSetPart*>(reaction.action_data.get());
                    if (action && action->compound_obj_name == compound_name &&
                        action->part_index == static_cast<int>(k)) {
                        setters.push_back(static_cast<int>(i));
                        // Leaves only this state's reactions, so a kind that sets the part in two
                        // states has its place listed twice.
                        break;
                    }
                }
            }
        }
        if (setters.empty()) {
            soft_check_failed("Не найден объект который выставит для compound_out presentation_data_id = " +
                              element.presentation_data_id.str() + " part_index = " + std::to_string(k));
            // Drops the parts gathered so far, so a failed result has no partial list: with three
            // parts and no setter for the last, the first two are cleared as well.
            result.part_places.clear();
            return result;
        }
        result.part_places.push_back(std::move(setters));
    }
    // Also reached by a presentation without parts, which counts as found with an empty
    // part_places.
    result.found = true;
    return result;
}

} // namespace korvo::game::logic
