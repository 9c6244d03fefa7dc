/*
 * Looks up and searches the object catalogue: single records by pooled name, lists of kinds by
 * presentation, keys or title key, and answers about one kind. A lookup gives null or an empty
 * value when the handle holds no data or the name is not in the map. The searches that take flags
 * share one walk over the kinds, which calls back into the free functions to test a kind. Those
 * tests collect the kind's presentation ids into per-thread buffers and, where the record itself
 * matters, look each id up in the presentations map, so the order of the ids decides which
 * presentation wins.
 */
#include "game/logic/data/objs_data_manager.h"

#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>

namespace korvo::game::logic {

namespace {

// The member pointer picks the map, so one body serves the maps of all record types. No catalogue
// and an unknown key both give a null pointer; a caller that must tell them apart has to test
// data() itself.
template <class Map>
typename Map::mapped_type find_in(const ObjsDataManager::DataPtr& data, Map ObjsDataManager::Data::*map, Name key)
{
    if (!data)
        return {};
    const Map& m = (*data).*map;
    auto it = m.find(key);
    return it == m.end() ? typename Map::mapped_type() : it->second;
}

// Gives the functions that return a reference to a Name something to refer to when nothing is
// found; being static, it outlives the call.
const Name& empty_name()
{
    static const Name empty;
    return empty;
}

} // namespace

// Tells only that the key is in the map. An entry holding a null record counts as existing here,
// while obj_data gives null for it, so the pointer still needs its own test.
bool ObjsDataManager::exist(Name name) const
{
    return m_data && m_data->objs.count(name) != 0;
}

ObjsDataManager::ObjDataPtr ObjsDataManager::obj_data(Name name) const
{
    return find_in(m_data, &Data::objs, name);
}

bool ObjsDataManager::presentation_exists(Name id) const
{
    return m_data && m_data->presentations.count(id) != 0;
}

std::shared_ptr<PresentationData> ObjsDataManager::presentation_data(Name id) const
{
    return find_in(m_data, &Data::presentations, id);
}

bool ObjsDataManager::shadow_data_exists(Name name) const
{
    return m_data && m_data->shadows.count(name) != 0;
}

std::shared_ptr<ShadowData> ObjsDataManager::shadow_data(Name name) const
{
    return find_in(m_data, &Data::shadows, name);
}

std::shared_ptr<LightSourcePresentationData> ObjsDataManager::light_source_data(Name id) const
{
    return find_in(m_data, &Data::light_sources, id);
}

std::vector<Name> ObjsDataManager::shadow_names() const
{
    std::vector<Name> names;
    if (!m_data)
        return names;
    names.reserve(m_data->shadows.size());
    for (const auto& entry : m_data->shadows)
        names.push_back(entry.first);
    return names;
}

// The common walk of the searches with flags. The flags are tested first, so the test, which may
// collect and look up a list of presentations, runs only for kinds that searched() admits. The
// result shares the catalogue's records and keeps the map's order. Being a template defined in
// this file, it can be instantiated only here.
template <class Test>
ObjsDataManager::ObjDataList ObjsDataManager::search(bool only_randomable, bool without_items, Test test) const
{
    ObjDataList result;
    if (!m_data)
        return result;
    result.reserve(8);
    for (const auto& [name, kind] : m_data->objs) {
        if (!kind || !searched(*kind, only_randomable, without_items))
            continue;
        if (test(*kind))
            result.push_back(kind);
    }
    return result;
}

ObjsDataManager::ObjDataList ObjsDataManager::all_objs_data(bool only_randomable, bool without_items) const
{
    ObjDataList result = search(only_randomable, without_items, [](const ObjData&) { return true; });
    return result;
}

ObjsDataManager::ObjDataList ObjsDataManager::objs_data_by_presentation(Name id, bool only_randomable,
                                                                        bool without_items) const
{
    return search(only_randomable, without_items,
                  [&](const ObjData& kind) { return obj_data_has_presentation(kind, id); });
}

ObjsDataManager::ObjDataList ObjsDataManager::objs_data_by_keys(const Keys& keys, bool only_randomable,
                                                                bool without_items) const
{
    return search(only_randomable, without_items,
                  [&](const ObjData& kind) { return obj_data_has_keys(*this, kind, keys); });
}

ObjsDataManager::ObjDataList ObjsDataManager::objs_data_by_title_key(std::string_view title_key, bool only_randomable,
                                                                     bool without_items) const
{
    return search(only_randomable, without_items,
                  [&](const ObjData& kind) { return obj_data_has_title_key(*this, kind, title_key); });
}

// Does not go through searched(): item kinds and kinds that are not randomable are listed too.
ObjsDataManager::ObjDataList ObjsDataManager::objs_data_of_kind(int kind_number) const
{
    ObjDataList result;
    if (!m_data)
        return result;
    for (const auto& entry : m_data->objs)
        if (entry.second && entry.second->kind == kind_number)
            result.push_back(entry.second);
    return result;
}

// --- free queries ---------------------------------------------------------------------

std::string presentation_title_key(const ObjsDataManager& m, Name id)
{
    auto p = m.presentation_data(id);
    return p ? p->title_key.str() : std::string();
}

// Returns the keys inside the catalogue's record, so the reference is good only while that record
// lives and shows new keys after the record is read again. No catalogue, an unknown id and a null
// record all end in the same failed check and the shared empty list.
const Keys& presentation_keys(const ObjsDataManager& m, Name id)
{
    static const Keys empty;
    if (m.data()) {
        auto it = m.data()->presentations.find(id);
        if (it != m.data()->presentations.end() && it->second)
            return it->second->keys;
    }
    soft_check_failed("presentation_data");
    return empty;
}

bool obj_data_has_presentation(const ObjData& kind, Name id)
{
    // Asked for every kind of the catalogue in a row: the list is not made anew each time.
    thread_local std::vector<Name> names;
    // The buffer is not cleared here: the call has to replace what the previous kind left in it,
    // or ids of that kind would match as well.
    kind.collect_presentations_names(names);
    return std::find(names.begin(), names.end(), id) != names.end();
}

bool obj_has_presentation(const ObjsDataManager& m, Name obj_name, Name id)
{
    auto kind = m.obj_data(obj_name);
    return kind && obj_data_has_presentation(*kind, id);
}

Name first_presentation_name(const ObjData& kind)
{
    // Asked for every kind of a generation: one buffer per thread, not a list per call.
    static thread_local std::vector<Name> names;
    kind.collect_presentations_names(names);
    if (!soft_check(!names.empty(), "!presentations_names.empty()"))
        return Name();
    return names.front();
}

// An unknown object gives the empty name quietly; a known kind without presentations also gives
// it, but through the failed check in first_presentation_name.
Name obj_first_presentation_name(const ObjsDataManager& m, Name obj_name)
{
    auto kind = m.obj_data(obj_name);
    return kind ? first_presentation_name(*kind) : Name();
}

// Takes the first id as it stands: if the catalogue has no record for it the result is null, even
// when a later id of the kind has one. first_matching, by contrast, skips such ids.
std::shared_ptr<PresentationData> first_presentation_data(const ObjsDataManager& m, const ObjData& kind)
{
    return m.presentation_data(first_presentation_name(kind));
}

std::shared_ptr<PresentationData> obj_first_presentation_data(const ObjsDataManager& m, Name obj_name)
{
    auto kind = m.obj_data(obj_name);
    return kind ? first_presentation_data(m, *kind) : nullptr;
}

std::string first_presentation_title_key(const ObjsDataManager& m, const ObjData& kind)
{
    auto p = first_presentation_data(m, kind);
    return p ? p->title_key.str() : std::string();
}

std::string obj_first_presentation_title_key(const ObjsDataManager& m, Name obj_name)
{
    auto kind = m.obj_data(obj_name);
    return kind ? first_presentation_title_key(m, *kind) : std::string();
}

namespace {
// The first presentation of the kind, in presentations_names order and present in
// the catalogue, that passes the test. The generators ask this for every kind against
// every place, so it neither builds a list per call nor copies shared records; the
// test must not search the catalogue again (the id list is shared).
template <class Test>
const std::shared_ptr<PresentationData>* first_matching(const ObjsDataManager& m, const ObjData& kind, Test test)
{
    // Tested before anything else because the map below is reached through the data pointer.
    if (!m.data())
        return nullptr;
    thread_local std::vector<Name> names;
    kind.collect_presentations_names(names);
    const auto& presentations = m.data()->presentations;
    // With ids a, b, c where a has no record and b fails the test, the result is the record of c.
    // The pointer returned leads to the map's own entry, so it holds only until that entry is
    // erased.
    for (Name id : names) {
        auto it = presentations.find(id);
        if (it != presentations.end() && it->second && test(*it->second))
            return &it->second;
    }
    return nullptr;
}
} // namespace

// The shared pointer is copied only here, for the one record found, so the caller may keep it
// whatever happens to the map entry.
std::shared_ptr<PresentationData> first_takeable_presentation(const ObjsDataManager& m, const ObjData& kind)
{
    const auto* p = first_matching(m, kind, [](const PresentationData& d) { return d.takeable; });
    return p ? *p : nullptr;
}

bool obj_data_has_takeable_presentation(const ObjsDataManager& m, const ObjData& kind)
{
    return first_matching(m, kind, [](const PresentationData& d) { return d.takeable; }) != nullptr;
}

// The reference leads into the catalogue's record, or to the static empty name when nothing
// matches. A caller that keeps the id beyond the life of the record must copy the Name.
const Name& presentation_id_by_title_key(const ObjsDataManager& m, const ObjData& kind, std::string_view title_key)
{
    auto p = first_matching(m, kind, [&](const PresentationData& d) { return d.title_key.view() == title_key; });
    return p ? (*p)->id : empty_name();
}

// The keys are matched against one presentation at a time, never against the keys of several
// presentations of the kind taken together.
const Name& presentation_id_by_keys(const ObjsDataManager& m, const ObjData& kind, const Keys& keys)
{
    auto p = first_matching(m, kind, [&](const PresentationData& d) { return d.keys.matches(keys); });
    return p ? (*p)->id : empty_name();
}

// Rests on the empty id meaning "nothing found" in presentation_id_by_title_key.
bool obj_data_has_title_key(const ObjsDataManager& m, const ObjData& kind, std::string_view title_key)
{
    return !presentation_id_by_title_key(m, kind, title_key).empty();
}

// Looks through the presentations of the object's kind in the catalogue, not at the state some
// placed object is in; an unknown object gives false.
bool is_any_state_contain_title_key(const ObjsDataManager& m, Name obj_name, std::string_view title_key)
{
    auto kind = m.obj_data(obj_name);
    return kind && obj_data_has_title_key(m, *kind, title_key);
}

bool obj_data_has_keys(const ObjsDataManager& m, const ObjData& kind, const Keys& keys)
{
    return !presentation_id_by_keys(m, kind, keys).empty();
}

bool is_any_state_contain_keys(const ObjsDataManager& m, Name obj_name, const Keys& keys)
{
    auto kind = m.obj_data(obj_name);
    return kind && obj_data_has_keys(m, *kind, keys);
}

} // namespace korvo::game::logic
