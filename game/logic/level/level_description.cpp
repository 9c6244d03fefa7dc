// Reading the level description (the level's base path + ".xml") into a marking.
#include <algorithm>
#include <stdexcept>

#include "game/logic/data/description_reads.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/text_values.h"
#include "k/exception.h"
#include "k/io/file.h"
#include "k/log.h"
#include "k/profiler.h"
#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "data_access/xml_document.h"

namespace korvo::game::logic {

namespace {

// Gates only the message box in read_dyn_obj; the soft check beside it runs either way.
engine::ConfigValueReadOnly<bool> g_cheating("debug/@cheating", false);

// Both kinds of slash separate, so "data/levels\attic" gives "attic". A base without a slash is
// returned whole.
std::string level_name_of(const std::string& base)
{
    std::size_t slash = base.find_last_of("/\\");
    return slash == std::string::npos ? base : base.substr(slash + 1);
}

// A level path given in the info wins over the description's own path. Otherwise a closing ".xml"
// is cut, so "data/attic.xml" gives "data/attic"; the comparison is case-sensitive, and a path
// with another ending is returned unchanged.
std::string base_of_description(const LevelInfo& info, const std::string& description_path)
{
    if (!info.level_path.empty())
        return info.level_path;
    const std::string ext = ".xml";
    if (description_path.size() >= ext.size() &&
        description_path.compare(description_path.size() - ext.size(), ext.size(), ext) == 0)
        return description_path.substr(0, description_path.size() - ext.size());
    return description_path;
}

// A missing key is reported and read as 0, so one absent number does not stop the rest of the
// level from being read.
int required_int(const engine::XmlAttributesReader& r, const std::string& key)
{
    if (!r.exists(key))
        soft_check_failed("level_reader.exists(\"" + key + "\")");
    return r.get_int(key, 0);
}

} // namespace

// Paths the description does not give are built from the base: for "lvl/attic" the objects file
// becomes "lvl/attic_objs.xml". These fallbacks apply only when the description itself was loaded;
// otherwise the result is returned as constructed.
LevelDataFiles LevelMarkingData::level_data_files(const std::string& base)
{
    korvo::ProfileScope scope("LevelMarkingData::level_data_files()");
    LevelDataFiles files;
    const std::string description = base + ".xml";
    const auto read = read_description_attributes(description);
    const engine::XmlAttributesReader& r = read->reader;
    if (!read->loaded) {
        soft_check_failed("Не загружен файл уровня fname = \"" + description + "\"");
        return files;
    }
    files.level_marking_file_path = r.value("level/@level_marking_file_path", base + ".dat");
    files.objs_data_file_path = r.value("level/@objs_data_file_path", base + "_objs.xml");
    files.shadows_data_file_path = r.value("level/@shadows_data_file_path", base + "_shadows.xml");
    files.light_sources_data_file_path = r.value("level/@light_sources_data_file_path", base + "_light_sources.xml");
    return files;
}

// Looks at window 0 alone and changes no member. The position must be present although only the
// dimensions are returned, which is the same condition load_level_xml sets for a window. A result
// of {0, 0} stands for failure.
std::pair<int, int> LevelMarkingData::read_window(const std::string& description_path)
{
    const auto read = read_description_attributes(description_path);
    const engine::XmlAttributesReader& r = read->reader;
    if (read->loaded && r.exists("level/window0/@position") && r.exists("level/window0/@dimensions")) {
        math::Vector2I d = parse_vector2i(r.value("level/window0/@dimensions"));
        return {d.x, d.y};
    }
    soft_check_failed("Could not load window_size for level = " + description_path);
    return {0, 0};
}

// An unreadable description raises before any member is changed, so the marking keeps its earlier
// content. After that point each list is cleared or replaced, and nothing is merged with an
// earlier load.
void LevelMarkingData::load_level_xml(const LevelInfo& info, const std::string& path)
{
    korvo::ProfileScope scope("LevelMarkingData::load_level_xml()");
    const auto read = read_description_attributes(path);
    const engine::XmlAttributesReader& r = read->reader;
    if (!read->loaded) {
        korvo::SourceLocation where{"logic\\LevelMarkingData", 989, "korvo::game::logic::LevelMarkingData::load_level_xml"};
        korvo::raise(where, std::runtime_error("Could not open: " + path));
    }

    m_play_params.clear();
    // Index -1 stands for the node without a number, and its absence does not end the loop; from 0
    // on, the first node that fails to load does. With "play_params", "play_params0" and
    // "play_params2" present, the first two are taken.
    for (int u = -1;; ++u) {
        const std::string key = u < 0 ? std::string("level/play_params") : "level/play_params" + std::to_string(u);
        PlayParams params;
        if (params.load_xml(info.catalogue, path, r, key)) {
            params.set_node_path(key);
            m_play_params.push_back(std::move(params));
        } else if (u >= 0) {
            break;
        }
    }
    if (m_play_params.empty())
        soft_check_failed("В level.xml не прописаны или прописаны некорректно play_params");

    m_windows.clear();
    for (int n = 0;; ++n) {
        const std::string key = "level/window" + std::to_string(n);
        // Stopping at the first incomplete window keeps a window's index in the list equal to its
        // number in the description.
        if (!r.exists(key + "/@position") || !r.exists(key + "/@dimensions"))
            break;
        math::Vector2I p = parse_vector2i(r.value(key + "/@position"));
        math::Vector2I d = parse_vector2i(r.value(key + "/@dimensions"));
        m_windows.push_back(LevelWindow{p.x, p.y, d.x, d.y});
    }

    std::vector<PlaneSize> planes;
    for (int n = 0;; ++n) {
        const std::string key = "level/plane" + std::to_string(n) + "/@dimensions";
        if (!r.exists(key))
            break;
        math::Vector2I d = parse_vector2i(r.value(key));
        planes.push_back(PlaneSize{d.x, d.y});
    }
    m_plane_sizes = std::move(planes);

    m_persons.clear();
    // Without a reader hook the list of persons stays empty and the document is not requested.
    // With one, the first null person ends the numbering.
    if (const auto& read_person = level_marking_hooks().read_person) {
        const auto document = read_description_document(path);
        for (int n = 0;; ++n) {
            PersonParamsPtr person = read_person(r, document->document, "level/persons/person_" + std::to_string(n));
            if (!person)
                break;
            m_persons.push_back(std::move(person));
        }
    }

    // The playlist may be named in the description, while the ambient sound path always follows
    // the level name: a base of "data/levels/attic" gives "data/sound/game/amb/attic.xml".
    const std::string base = base_of_description(info, path);
    const std::string name = level_name_of(base);
    m_music_playlist = r.value("level/music/@playlist", "data/music/" + name + ".txt");
    m_ambient_sounds = "data/sound/game/amb/" + name + ".xml";
    m_prize = required_int(r, "level/@prize");
    m_result_default = required_int(r, "level/results-default/@result_default");
    m_result_default_delta = required_int(r, "level/results-default/@result_default_delta");
    m_texts.start_dialog_id = r.value("level/@start_dialog_id");
    m_texts.complete_dialog_id = r.value("level/@complete_dialog_id");
    m_texts.a3d_play_time_min_before_level_complete = r.get_float("level/@a3d_play_time_min_before_level_complete", 0);
}

// Searches on after a match so that duplicates are reported; with several matches the last one is
// returned. The pointer refers to an element of m_places and is valid no longer than that element.
Place* LevelMarkingData::find_place_by_obj_name(const std::string& name)
{
    Place* found = nullptr;
    for (Place& place : m_places) {
        if (place.obj_name().view() != name)
            continue;
        if (found)
            soft_check_failed("Несколько точек с obj_name = " + name);
        found = &place;
    }
    return found;
}

void LevelMarkingData::load_dyn_objs_xml(const LevelInfo& info, const std::string& path)
{
    korvo::ProfileScope scope("LevelMarkingData::load_dyn_objs_xml()");
    const auto read = read_description_attributes(path);
    const engine::XmlAttributesReader& r = read->reader;
    // Returns before the clear below, so an unreadable description leaves the earlier dynamic
    // objects in place.
    if (!read->loaded)
        return;
    const auto read_document = read_description_document(path);
    const engine::XmlDocument& document = read_document->document;
    const bool document_loaded = read_document->loaded;
    // Objects and states come from the attributes alone, so reading goes on without the document;
    // a null pointer is then passed down and no child bindings are collected.
    if (!document_loaded)
        soft_check_failed("loaded");

    m_description_dyn_objs.clear();
    // (object name, dynamic object id): the child bindings of the whole level.
    std::vector<std::pair<std::string, std::string>> bound;
    // m_windows has to be filled beforehand: with no windows, no dynamic object is read.
    for (int w = 0; w < static_cast<int>(m_windows.size()); ++w) {
        for (int n = 0;; ++n) {
            const std::string key = "level/dyn_obj" + std::to_string(n);
            if (!r.exists(key + "/@id"))
                break;
            read_dyn_obj(info, path, r, document_loaded ? &document : nullptr, key, w, bound);
        }
    }
}

// Reads the object's own attributes, then its numbered states while gathering the names of their
// children, and last binds those children to places. Besides adding to m_description_dyn_objs it
// changes places and catalogue kinds on the way, so it is more than a plain read.
void LevelMarkingData::read_dyn_obj(const LevelInfo& info, const std::string& path, const engine::XmlAttributesReader& r,
                                    const engine::XmlDocument* document, const std::string& d, int window,
                                    std::vector<std::pair<std::string, std::string>>& level_bindings)
{
    DynObjInfo dyn;
    dyn.id = r.value(d + "/@id");
    if (info.read_dyn_obj_data)
        dyn.name = StrDup(info.read_dyn_obj_data(path, d));
    else
        soft_check_failed("data.read_dyn_obj_data");
    dyn.locked = r.get_bool(d + "/@locked", false);
    dyn.key_name = r.value(d + "/@key_name");
    const std::string g = d + "/mini_game";
    // Type and id count only as a pair; when one is missing, both fields stay empty.
    if (r.exists(g + "/@type") && r.exists(g + "/@id")) {
        dyn.mini_game_type = r.value(g + "/@type");
        dyn.mini_game_id = r.value(g + "/@id");
    }
    dyn.start_sound_file_path = r.value(d + "/@start_sound_file_path");

    std::vector<std::pair<int, std::string>> children; // (state index, object name)
    // A state with an object name shows the object of a marking place; one without needs a
    // presentation file, plane, position and level of its own. The first number that satisfies
    // neither form ends the list.
    for (int m = 0;; ++m) {
        const std::string s = d + "/state" + std::to_string(m);
        DynObjStateData state;
        if (!r.exists(s + "/@obj_name")) {
            if (!r.exists(s + "/presentation/@file_name") || !r.exists(s + "/@plane_index") ||
                !r.exists(s + "/@position") || !r.exists(s + "/@level"))
                break;
            if (info.read_dyn_obj_presentation)
                info.read_dyn_obj_presentation(dyn.name.str(), path, s + "/presentation");
            else
                soft_check_failed("data.read_dyn_obj_presentation");
            state.place_id = -1;
            state.name = StrDup(r.value(s + "/presentation/@file_name"));
            math::Vector2I p = parse_vector2i(r.value(s + "/@position"));
            state.position = Position(window, r.get_int(s + "/@plane_index", 0),
                                      Point2F(static_cast<float>(p.x), static_cast<float>(p.y)),
                                      r.get_int(s + "/@level", 0), true);
            // The image decides the size and pivot of the box. Without the callback the box keeps
            // what the Position constructor gave it.
            if (info.image_params) {
                ImageParams ip = info.image_params(state.name.str());
                state.position.image_box.set_size_pivot(ip.size, ip.pivot);
            } else {
                soft_check_failed("data.image_params");
            }
        } else {
            const std::string name = r.value(s + "/@obj_name");
            ObjsDataManager::ObjDataPtr kind = info.catalogue ? info.catalogue.obj_data(StrDup(name)) : nullptr;
            if (!kind)
                soft_check_failed("obj_data");
            Place* place = find_place_by_obj_name(name);
            if (!place)
                soft_check_failed("place_it != m_places.end()");
            // A kind or place that cannot be found ends the whole list and not just this state: if
            // state1 fails, only state0 is kept, even when state2 is complete.
            if (!kind || !place)
                break;
            state.name = first_presentation_name(*kind);
            // Only the first position of the place is copied. A place without positions leaves the
            // state's position at its default.
            if (!place->m_obj_creation_data.positions.empty())
                state.position = place->m_obj_creation_data.positions.front();
            state.place_id = place->id;
            // The presentation is added to the kind of the dynamic object itself, which is a
            // different lookup from the state's own kind above.
            ObjsDataManager::ObjDataPtr own = info.catalogue ? info.catalogue.obj_data(dyn.name) : nullptr;
            if (auto* dynamic_kind = dynamic_cast<DynamicObjData*>(own.get()))
                dynamic_kind->add_presentation(state.name);
            else
                soft_check_failed("dyn_obj_data");
        }
        state.separate_window = r.get_bool(s + "/@separate_window", false);
        state.movement.read_xml(r, s + "/movement");
        dyn.states.push_back(std::move(state));

        if (document) {
            // Paths in the document begin with "root/", which the attribute keys leave out. The
            // state has been appended by now, so m is its index in dyn.states.
            if (engine::xml::NodePtr node = document->find_node("root/" + s)) {
                for (const engine::xml::NodePtr& child : node->children()) {
                    if (!child || child->name() != "child")
                        continue;
                    if (const engine::XmlAttribute* a = child->attribute("obj_name"))
                        children.emplace_back(m, korvo::narrow(a->value()));
                }
            }
        }
    }

    // First pass: an object may belong to one dynamic object of the level only.
    for (const auto& [m, name] : children) {
        auto found = std::find_if(level_bindings.begin(), level_bindings.end(),
                                  [&](const auto& b) { return b.first == name; });
        // The first object to name a child stays its recorded owner; a later claim is reported
        // with that owner's id and not stored. A child named under two states of one object counts
        // as a repeat too.
        if (found == level_bindings.end())
            level_bindings.emplace_back(name, dyn.id);
        else
            soft_check_failed("Ошибка привязки объекта к DynamicObj с id = " + dyn.id +
                              " в level.xml: объект с obj_name = " + name +
                              " уже привязан в level.xml к DynamicObj c id = " + found->second);
    }
    // Second pass: the child places take one position per state, the bound one active.
    for (const auto& [m, name] : children) {
        Place* place = find_place_by_obj_name(name);
        const bool state_valid = m < static_cast<int>(dyn.states.size());
        if (!state_valid)
            soft_check_failed("state_index < dyn_obj_info.states.size()");
        if (!place)
            soft_check_failed("Не найден объект - child (obj_data_id = \"" + name + "\") для DynamicObj (id = \"" +
                              dyn.id + "\")");
        if (!place || !state_valid)
            continue;
        auto& positions = place->m_obj_creation_data.positions;
        // A place already bound to this object with one position per state is left alone, which
        // keeps positions set earlier in the marking. Another owner or a changed number of states
        // leads to the rebuild below.
        if (place->m_obj_creation_data.parent_id == dyn.id && positions.size() == dyn.states.size())
            continue;
        const std::string text = "Точке разметки с place_id = " + std::to_string(place->id) +
                                 " будут изменены позиции в соответствии с привязанным DynamicObj в level.xml. "
                                 "Проверьте корректность новых позиций и сохраните разметку";
        soft_check_failed(text);
        if (g_cheating.get() && level_marking_hooks().message_box)
            level_marking_hooks().message_box("Warning", text);
        // Copied by value first, because assign overwrites the list it comes from.
        Position first = positions.empty() ? Position() : positions.front();
        positions.assign(dyn.states.size(), first);
        // With three states and m = 1 the flags become false, true, false.
        for (std::size_t k = 0; k < positions.size(); ++k)
            positions[k].active = static_cast<int>(k) == m;
        // With the owner set and the list sized, the check above now skips this place. If a later
        // state of the same object names the child again, the binding made here therefore stands.
        place->m_obj_creation_data.parent_id = dyn.id;
    }

    // The object is stored only when at least one state was read, so users of
    // m_description_dyn_objs find a first state in each entry added here.
    if (dyn.states.empty()) {
        soft_check_failed("!dyn_obj_info.states.empty()");
        return;
    }
    m_description_dyn_objs.push_back(std::move(dyn));
}

} // namespace korvo::game::logic
