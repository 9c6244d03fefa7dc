// A level's own object, shadow and light-source lists.
#include "game/core/objs_data_reader.h"
#include "game/core/objs_data_reader_impl.h"

#include "k/exception.h"
#include "k/log.h"
#include "k/profiler.h"
#include "data_access/xml_attributes_reader.h"
#include "data_access/xml_document.h"

#include <filesystem>
#include <map>

namespace korvo::game::core {

using engine::XmlAttributesReader;
using engine::XmlDocument;

using namespace logic;

// Keeps, per level file, the names of the objects, presentations and shadows it brought in, while
// the records themselves live in the catalogue in m->data. Loading and the add and set methods put
// a name in the level's list and hand the record to the catalogue; the level getters go the other
// way, looking up each name again. Saving uses those getters, so it writes what the catalogue
// holds at that moment. The read methods at the end fill dynamic objects from description files,
// and description_callbacks wraps them as two functions sharing one parsed file.
void ObjsDataReader::try_load_level_objs(const std::string& objs_file, const std::string& shadows_file,
                                         const std::string& light_sources_file)
{
    korvo::ProfileScope scope("ObjsDataReader::try_load_level_objs()");
    LevelObjsData& level = m->levels_objs_data[objs_file];
    level.objs.clear();
    // The version is raised, not reset, on a reload, so a caller comparing numbers sees the
    // change. It goes up once here and once for each object read: a file with 3 objects adds 4,
    // even if some are not accepted.
    ++level.version;
    level.presentations.clear();
    NameSet& level_shadows = m->levels_shadows_data[shadows_file];
    level_shadows.clear();

    {
        korvo::ProfileScope inner("objs_data and presentations_data");
        XmlAttributesReader reader;
        // A failed load leaves the cleared lists empty, but the level's entry now exists, so
        // save_level_objs will accept this path. Shadows and light sources are still read after a
        // failure here.
        if (reader.load_tree(objs_file)) {
            std::vector<ObjDataPtr> objs;
            std::vector<std::vector<PresentationPtr>> presentations;
            load_static_objs(reader, objs, presentations);
            for (auto& kind : objs) {
                const Name name = kind->name;
                ++level.version;
                // Only accepted objects are listed, so level_objs_data does not return a catalogue
                // record that this level failed to supply.
                if (add_obj_data_checked(kind))
                    level.objs.insert(name);
            }
            for (auto& list : presentations)
                for (auto& p : list) {
                    level.presentations.insert(p->id);
                    add_presentation_data(p);
                }
        }
    }
    {
        korvo::ProfileScope inner("shadows_data");
        XmlAttributesReader reader;
        if (reader.load_tree(shadows_file)) {
            std::vector<ShadowPtr> shadows;
            read_shadows_xml(reader, shadows);
            for (auto& s : shadows) {
                // Shadows have no name of their own here: the file name serves as the key, and
                // set_shadow_data must build it the same way.
                level_shadows.insert(Name(s->file_name));
                add_shadow_data(s);
            }
        }
    }
    {
        korvo::ProfileScope inner("light_sources");
        read_light_sources(light_sources_file);
    }
}

namespace {
// Turns a list of names into catalogue records. A name with no record, or with a null one, is
// reported and skipped, so the result may be shorter than the list but holds no null pointers. The
// order is the iteration order of NameSet, which also decides the numbering in saved files.
template <class Map, class Record>
void collect(const NameSet& names, const Map& map, std::vector<std::shared_ptr<Record>>& out, const char* check)
{
    for (Name name : names) {
        auto it = map.find(name);
        if (it != map.end() && it->second)
            out.push_back(it->second);
        else
            soft_check_failed(check);
    }
}
} // namespace

std::vector<ObjsDataReader::ObjDataPtr> ObjsDataReader::level_objs_data(const std::string& objs_file)
{
    std::vector<ObjDataPtr> out;
    collect(m->levels_objs_data[objs_file].objs, m->data->objs, out, "obj_data_");
    return out;
}

std::vector<ObjsDataReader::PresentationPtr> ObjsDataReader::level_presentations_data(const std::string& objs_file)
{
    std::vector<PresentationPtr> out;
    collect(m->levels_objs_data[objs_file].presentations, m->data->presentations, out, "presentation_data_");
    return out;
}

std::vector<ObjsDataReader::ShadowPtr> ObjsDataReader::level_shadows_data(const std::string& shadows_file)
{
    std::vector<ShadowPtr> out;
    collect(m->levels_shadows_data[shadows_file], m->data->shadows, out, "shadow_data_");
    return out;
}

// Asking about a path not seen before creates an empty entry for it, as level_objs_data does too.
int ObjsDataReader::level_objs_data_version(const std::string& objs_file)
{
    return m->levels_objs_data[objs_file].version;
}

void ObjsDataReader::add_level_obj_data(const std::string& objs_file, ObjDataPtr o)
{
    if (!o)
        return;
    LevelObjsData& level = m->levels_objs_data[objs_file];
    // The name must be copied first, because the pointer is moved into the call below and is no
    // longer usable for the insert.
    const Name name = o->name;
    ++level.version;
    if (add_obj_data_checked(std::move(o)))
        level.objs.insert(name);
}

// Unlike add_level_obj_data, this leaves the level's version unchanged. The id is inserted before
// the pointer is moved away.
void ObjsDataReader::add_level_presentation_data(const std::string& objs_file, PresentationPtr p)
{
    if (!p)
        return;
    m->levels_objs_data[objs_file].presentations.insert(p->id);
    add_presentation_data(std::move(p));
}

void ObjsDataReader::set_shadow_data(const std::string& shadows_file, ShadowPtr s)
{
    if (!s)
        return;
    m->levels_shadows_data[shadows_file].insert(Name(s->file_name));
    add_shadow_data(std::move(s));
}

// Compares whole path components after making both paths absolute and folding "." and "..". With
// root /game/data, /game/data/levels/a.xml passes; /game/database/a.xml fails because "database"
// differs from "data", and /game/data/../a.xml fails because it folds to /game/a.xml.
bool ObjsDataReader::inside_data_root(const std::string& path) const
{
    namespace fs = std::filesystem;
    std::string cleaned = path;
    for (char& c : cleaned)
        if (c == '\\')
            c = '/';
    std::error_code ec;
    const fs::path root = fs::absolute(m->data_root.empty() ? fs::path(".") : fs::path(m->data_root), ec).lexically_normal();
    const fs::path target = fs::absolute(fs::path(cleaned), ec).lexically_normal();
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end(); ++r, ++t) {
        // Such a root ends in an empty component, which would never equal the next component of a
        // path inside it. An empty data_root can lead here as well: /work/. normalizes to /work/.
        if (r->empty() && std::next(r) == root.end())
            break; // a root given with a trailing separator
        if (t == target.end() || *r != *t)
            return false;
    }
    // The path must go on past the root, so for root /game/data the path /game/data itself is
    // refused.
    return t != target.end();
}

bool ObjsDataReader::save_level_objs(const std::string& objs_file)
{
    if (!objs_file.empty() && !inside_data_root(objs_file)) {
        log_catalogue.entry() << "refused to write a level's objects outside the data folder: \"" << objs_file
                              << "\"" << std::endl;
        return false;
    }
    // The lookup uses find because operator[] would create the entry and make this test pass every
    // time. It has to come before level_objs_data, which does use operator[].
    if (m->levels_objs_data.find(objs_file) == m->levels_objs_data.end()) {
        soft_check_failed("m.levels_objs_data.find(level_objs_data_file_path) != m.levels_objs_data.end()");
        return false;
    }
    const std::vector<ObjDataPtr> kinds = level_objs_data(objs_file);
    // Only the common part of the other kinds has a written form: saving them would
    // lose their movement, parts or states, so the old file stays and the save fails.
    for (const ObjDataPtr& kind : kinds) {
        // All kinds are checked before the document is built, so one unsupported object stops the
        // save with nothing written.
        if (kind && kind->kind != obj_kind_static) {
            log_catalogue.entry() << "cannot save the level's objects to \"" << objs_file << "\": the "
                                  << obj_kind_name(kind->kind) << " kind \"" << kind->name
                                  << "\" has no written form; the file is left as it was" << std::endl;
            return false;
        }
    }
    // Holds only the presentations listed for this level. An object that refers to one known just
    // to the catalogue makes the writer below report it and return false.
    std::map<Name, PresentationPtr, lib::StrDupLess> presentations;
    for (auto& p : level_presentations_data(objs_file))
        presentations[p->id] = p;

    // The level's lists are read as UTF-8 (try_load_level_objs): they are written so.
    XmlDocument document;
    document.set_encoding(XmlDocument::Encoding::utf8);
    // Captures the map by reference, so it may be used only while this function runs.
    const PresentationWriter writer = [&](XmlNode& node, Name id) {
        auto it = presentations.find(id);
        if (!soft_check(it != presentations.end(), "it != presentations.end()"))
            return false;
        it->second->write_xml(node);
        return true;
    };
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i])
            kinds[i]->write_xml(document, numbered("root/obj", static_cast<int>(i)), writer);
    const bool saved = document.save(objs_file);
    // Trips only if a save to an empty path reports success; an ordinary failed save is reported
    // just below.
    soft_check(!saved || !objs_file.empty(), "!saved || !level_objs_data_file_path.empty()");
    if (!saved)
        soft_check_failed("Не смог сохранить level_objs_data по пути = \"" + objs_file + "\"");
    return saved;
}

bool ObjsDataReader::save_level_shadows(const std::string& shadows_file)
{
    if (!shadows_file.empty() && !inside_data_root(shadows_file)) {
        log_catalogue.entry() << "refused to write a level's shadows outside the data folder: \"" << shadows_file
                              << "\"" << std::endl;
        return false;
    }
    const std::vector<ShadowPtr> shadows = level_shadows_data(shadows_file);
    XmlDocument document;
    document.set_encoding(XmlDocument::Encoding::utf8);
    for (std::size_t i = 0; i < shadows.size(); ++i)
        shadows[i]->write_xml(document, numbered("root/obj", static_cast<int>(i)));
    const bool saved = document.save(shadows_file);
    soft_check(!saved || !shadows_file.empty(), "!saved || !level_shadows_data_file_path.empty()");
    if (!saved)
        soft_check_failed("Не смог сохранить level_shadows_data по пути = \"" + shadows_file + "\"");
    return saved;
}

// Reads one dynamic object into the catalogue and returns its name, or an empty string if the
// entry has no name or the name belongs to another kind. An absent or null record is created and
// registered before it is filled.
std::string ObjsDataReader::read_dyn_obj_data(const XmlAttributesReader& reader, const std::string& key)
{
    auto name_it = reader.find(key + "/name/@value");
    if (name_it == nullptr)
        return std::string();
    const Name name(*name_it);
    auto& objs = m->data->objs;
    std::shared_ptr<DynamicObjData> record;
    auto it = objs.find(name);
    if (it == objs.end() || !it->second) {
        record = std::make_shared<DynamicObjData>();
        objs[name] = record;
    } else {
        record = std::dynamic_pointer_cast<DynamicObjData>(it->second);
        // Both tests matter: a record may be of a class derived from DynamicObjData and still
        // carry a different kind.
        if (!record || it->second->kind != obj_kind_dynamic) {
            log_catalogue.entry() << key << ": dynamic object \"" << name << "\" is "
                                  << obj_kind_name(it->second->kind) << " in the catalogue: entry skipped" << std::endl;
            return std::string();
        }
        // When take_inherited returns true, a blank record replaces the pointer in this catalogue,
        // so read_xml does not alter the old object for others still holding it. Otherwise the
        // existing record is read into in place.
        if (m->take_inherited(it->second.get())) {
            record = std::make_shared<DynamicObjData>();
            it->second = record;
        }
    }
    record->read_xml(engine::XmlElements(reader, key), immediate_presentation_reader());
    return name.str();
}

std::string ObjsDataReader::read_place_presentation(const std::string& name, const XmlAttributesReader& reader,
                                                    const std::string& key)
{
    auto& objs = m->data->objs;
    auto it = objs.find(Name(name));
    std::shared_ptr<DynamicObjData> kind;
    if (it != objs.end())
        kind = std::dynamic_pointer_cast<DynamicObjData>(it->second);
    if (!kind) {
        log_catalogue.entry() << key << ": a place presentation of \"" << name
                              << "\", which is no dynamic object of the catalogue: skipped" << std::endl;
        return std::string();
    }
    // The same replacement as in read_dyn_obj_data, but with a copy instead of a blank record:
    // only one presentation is added here, so the rest of the object's data must be kept.
    if (m->take_inherited(kind.get())) {
        kind = std::make_shared<DynamicObjData>(*kind);
        it->second = kind;
    }
    const Name id = read_presentation_data(reader, key);
    soft_check(!id.empty(), "!presentation_name.empty()");
    kind->add_presentation(id);
    return id.str();
}

namespace {
// Remembers the last description file only. Requests for a, a, b, a load three times, as b
// displaces a. A failed load is tried again on the next request, even for the same path. The
// pointer returned refers to the single reader inside, so its content changes once another path is
// asked for.
struct DescriptionCache {
    std::string path;
    bool loaded = false;
    XmlAttributesReader reader;

    const XmlAttributesReader* get(const std::string& description_path)
    {
        if (description_path != path || !loaded) {
            path = description_path;
            loaded = reader.load(description_path);
        }
        return loaded ? &reader : nullptr;
    }
};
} // namespace

// Both functions own the cache jointly, so reading an object and then its place presentations from
// the same file parses it once. They hold a plain pointer to this reader, which must outlive them.
// A file that cannot be loaded gives an empty string, the same result as a skipped entry.
std::pair<ObjsDataReader::DynObjDataFn, ObjsDataReader::PlacePresentationFn> ObjsDataReader::description_callbacks()
{
    auto cache = std::make_shared<DescriptionCache>();
    DynObjDataFn dyn = [this, cache](const std::string& path, const std::string& key) {
        const XmlAttributesReader* reader = cache->get(path);
        return reader ? read_dyn_obj_data(*reader, key) : std::string();
    };
    PlacePresentationFn place = [this, cache](const std::string& kind, const std::string& path, const std::string& key) {
        const XmlAttributesReader* reader = cache->get(path);
        return reader ? read_place_presentation(kind, *reader, key) : std::string();
    };
    return {std::move(dyn), std::move(place)};
}

} // namespace korvo::game::core
