// The common catalogue files: "Static.xml", "Animated.xml", "Compound.xml",
// "shadows.xml" and "light_sources.xml" in the objects folder.
#include "game/core/objs_data_reader.h"
#include "game/core/objs_data_reader_impl.h"

#include "k/exception.h"
#include "k/log.h"
#include "k/profiler.h"
#include "k/str_dup_ahead.h"
#include "data_access/xml_attributes_reader.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace korvo::game::core {

using engine::XmlAttributesReader;
using engine::XmlElements;

using namespace logic;

namespace {
// Loads a common file as a tree. A file that loads is there: only one that does not is
// looked for, so that a missing file is logged as ever while a present one is not found
// twice (each search resolves the path on the disk, or asks the archive).
bool load_common_file(XmlAttributesReader& reader, const std::string& path, std::string_view check_text)
{
    if (reader.load_tree(path))
        return true;
    soft_check(engine::data_file_exists(path), check_text);
    return false;
}

std::string entry_key(int n)
{
    return numbered("obj", n);
}

// The same key made on the stack: one is made for every entry of every file read.
class EntryKey {
public:
    explicit EntryKey(int n)
    {
        std::char_traits<char>::copy(m_text, "obj", 3);
        m_size = static_cast<std::size_t>(std::to_chars(m_text + 3, m_text + sizeof m_text, n).ptr - m_text);
    }
    operator std::string_view() const { return {m_text, m_size}; }

private:
    char m_text[16];
    std::size_t m_size;
};
// The numbered entries of a common file one after the other, each with the text of its
// "name/@value", up to the first without one. The next entry is looked up while the
// current one is read and, on a reading that meets its names for the first time, the
// pool is asked ahead for the next name's place (see pool_ahead): its lookup would
// otherwise wait on memory at the start of every entry.
class EntryWalk {
public:
    EntryWalk(const XmlAttributesReader& reader, bool ask_ahead) : m_reader(reader), m_ask_ahead(ask_ahead)
    {
        look(0);
        look(1);
    }
    EntryWalk(const EntryWalk&) = delete;
    EntryWalk& operator=(const EntryWalk&) = delete;
    bool more() const { return m_names[m_at & 1].has_value(); }
    int number() const { return m_at; }
    const XmlElements& entry() const { return *m_views[m_at & 1]; }
    const XmlValue& name() const { return m_names[m_at & 1]; }
    // On to the next entry; views taken from the current one must be gone.
    void next()
    {
        ++m_at;
        if (more())
            look(m_at + 1);
    }

private:
    void look(int n)
    {
        std::optional<XmlElements>& view = m_views[n & 1];
        view.emplace(m_reader, EntryKey(n));
        m_names[n & 1] = view->child_find("name", "value");
        if (m_ask_ahead && n > m_at && m_names[n & 1])
            korvo::pool_ahead(*m_names[n & 1]);
    }

    const XmlAttributesReader& m_reader;
    bool m_ask_ahead;
    int m_at = 0;
    std::array<std::optional<XmlElements>, 2> m_views;
    std::array<XmlValue, 2> m_names;
};
} // namespace

void ObjsDataReader::apply_scaling(PresentationData& p) const
{
    if (m->scalings.empty())
        return;
    auto it = m->scalings.find(p.id.str());
    if (it != m->scalings.end())
        p.junction_point = p.junction_point_in_file * it->second;
}

namespace {
// The record a name held at this place in the last reading, fetched from memory while
// the element's attributes are read: reading into it touches every line of it, and
// its place was looked up through two records that lie anywhere. A wrong guess only
// fetches lines for nothing.
void fetch_record(const ObjsDataReader::PresentationPtr* slot)
{
    if (!slot || !*slot)
        return;
    const char* at = reinterpret_cast<const char*>(slot->get());
    for (std::size_t line = 0; line < sizeof(PresentationData); line += 64)
        __builtin_prefetch(at + line, 1);
}

// The map node of a name met soon after, fetched ahead: the record's place is read
// from it, and the record cannot be fetched before it has come.
void fetch_slot(const ObjsDataReader::PresentationPtr* slot)
{
    if (slot)
        __builtin_prefetch(slot);
}
} // namespace

Name ObjsDataReader::read_presentation_data(const XmlAttributesReader& reader, const std::string& key)
{
    return read_presentation_data(XmlElements(reader, key));
}

PresentationData* ObjsDataReader::read_and_store_presentation(const XmlElements& presentation)
{
    // The id first, to find the stored record; the rest is read straight into it (the
    // reading sets every field, so a record read before ends as a fresh one would).
    PresentationData::Attributes& attributes = m->presentation_attributes;
    // The id is pooled only when it differs from the name read at this place before.
    PresentationPtr* guessed_slot = nullptr;
    if (m->indexes) {
        const std::size_t place = m->names.place();
        attributes.id = m->names.guess();
        guessed_slot = m->indexes->presentation_guessed(place);
        fetch_record(guessed_slot);
        // A kind's names come between its presentations': two places ahead mostly
        // hold the next presentation.
        fetch_slot(m->indexes->presentation_guessed(place + 1));
        fetch_slot(m->indexes->presentation_guessed(place + 2));
    }
    const void* guessed_id = attributes.id.handle();
    if (!PresentationData::read_id(presentation, attributes))
        return nullptr;
    if (m->indexes)
        m->names.met(attributes.id);
    auto& map = m->data->presentations;
    auto* index = m->indexes ? &m->indexes->presentations : nullptr;
    // The slot guessed is the id's when the guess was right.
    PresentationPtr* slot =
        guessed_slot && attributes.id.handle() == guessed_id ? guessed_slot : find_slot(map, index, attributes.id);
    if (!slot || !*slot)
        slot = &(make_slot(map, index, attributes.id) = make_record<PresentationData>(m->indexes));
    else if (m->take_inherited(slot->get()))
        *slot = make_record<PresentationData>(m->indexes);
    PresentationData& stored = **slot;
    stored.read_rest(presentation, attributes);
    // The stored record keeps the file's junction point before it is scaled, so a
    // presentation read twice is scaled once.
    apply_scaling(stored);
    return &stored;
}

Name ObjsDataReader::read_presentation_data(const XmlElements& presentation)
{
    const PresentationData* stored = read_and_store_presentation(presentation);
    return stored ? stored->id : Name();
}

PresentationElementsReader ObjsDataReader::immediate_presentation_reader()
{
    return [this](const XmlElements& presentation) { return read_presentation_data(presentation); };
}

ObjsDataReader::ObjDataPtr ObjsDataReader::read_static_obj_data(const XmlAttributesReader& reader,
                                                                const std::string& key,
                                                                std::vector<PresentationPtr>& presentations)
{
    return read_static_obj_data(XmlElements(reader, key), [&](const XmlElements& presentation) {
        auto p = std::make_shared<PresentationData>();
        if (!p->read_xml(presentation))
            return Name();
        apply_scaling(*p);
        presentations.push_back(p);
        return p->id;
    });
}

ObjsDataReader::ObjDataPtr ObjsDataReader::read_static_obj_data(const XmlElements& entry,
                                                                const PresentationElementsReader& read)
{
    if (!entry.child_find("name", "value"))
        return nullptr;
    auto kind = std::make_shared<StaticObjData>();
    read_static_obj_data(*kind, entry, read);
    return kind;
}

namespace {
void check_static_kind(const ObjData& kind)
{
    soft_check(!kind.name.empty(), "!obj_data->name.empty()");
    soft_check(!kind.states.empty(), "!obj_data->states.empty()");
}
} // namespace

void ObjsDataReader::read_static_obj_data(ObjData& kind, const XmlElements& entry, const PresentationElementsReader& read)
{
    kind.read_xml(entry, read);
    check_static_kind(kind);
}

void ObjsDataReader::load_static_objs(const XmlAttributesReader& reader, std::vector<ObjDataPtr>& objs,
                                      std::vector<std::vector<PresentationPtr>>& presentations)
{
    korvo::ProfileScope scope("ObjsDataReader::load_static_objs()");
    for (int n = 0;; ++n) {
        std::vector<PresentationPtr> list;
        ObjDataPtr kind = read_static_obj_data(reader, entry_key(n), list);
        if (!kind)
            break;
        objs.push_back(std::move(kind));
        presentations.push_back(std::move(list));
    }
}

void ObjsDataReader::read_shadows_xml(const XmlAttributesReader& reader, std::vector<ShadowPtr>& out)
{
    ShadowData read;
    for (int n = 0; read.read_entry_xml(XmlElements(reader, EntryKey(n))); ++n)
        out.push_back(std::make_shared<ShadowData>(read));
}

void ObjsDataReader::read_common_static_objs()
{
    const Reading reading(m->indexes, *m->data, m->names, m->index_cuts);
    const std::string file_path = objects_folder() + "/Static.xml";
    XmlAttributesReader reader;
    if (!load_common_file(reader, file_path, "paklib::p_FileExists(file_path.c_str())"))
        return;
    // The presentations go into the catalogue as they are read (nothing reads the
    // catalogue's kinds meanwhile, and storing a presentation logs nothing); the kinds
    // are stored after the whole file, as before, so their messages keep their place.
    const PresentationElementsReader store_at_once = [this](const XmlElements& presentation) {
        const PresentationData* stored = read_and_store_presentation(presentation);
        if (!stored)
            return Name();
        ++m->presentations_data_version;
        return stored->id;
    };
    std::vector<ObjDataPtr> objs;
    // Kinds read in place are counted, not stored: storing one would find it where it is.
    std::int32_t read_in_place = 0;
    {
        korvo::ProfileScope scope("ObjsDataReader::load_static_objs()");
        auto& stored_objs = m->data->objs;
        for (EntryWalk walk(reader, m->names.met_all()); walk.more(); walk.next()) {
            const XmlElements& entry = walk.entry();
            const XmlValue& name_value = walk.name();
            // A static kind this catalogue already holds as its own is read again in
            // place: storing it would only move a fresh reading into it. Anything else
            // (a new name, another kind, a record shared with the catalogue this one was
            // copied from) is read fresh and stored after the whole file, so that the
            // lines the storing logs keep their place. The name found here is not
            // looked up again.
            const Name name = m->names.name(*name_value);
            ObjDataPtr* slot = find_slot(stored_objs, &m->indexes->objs, name);
            if (slot && *slot && typeid(**slot) == typeid(StaticObjData) && !m->is_inherited(slot->get())) {
                auto& kind = static_cast<StaticObjData&>(**slot);
                kind.read_xml(entry, *name_value, store_at_once);
                check_static_kind(kind);
                ++read_in_place;
                continue;
            }
            auto kind = m->indexes->make<StaticObjData>();
            // A fresh kind takes the name found here, which its reading then keeps rather
            // than pools again.
            kind->name = name;
            kind->read_xml(entry, *name_value, store_at_once);
            check_static_kind(*kind);
            objs.push_back(std::move(kind));
        }
    }
    for (auto& kind : objs)
        add_obj_data(std::move(kind));
    m->objs_data_version += read_in_place;
}

template <class Kind>
void ObjsDataReader::read_common_kind_file(const char* file_name, int line, const char* function)
{
    const Reading reading(m->indexes, *m->data, m->names, m->index_cuts);
    const std::string file_path = objects_folder() + "/" + file_name;
    XmlAttributesReader reader;
    if (!load_common_file(reader, file_path, "paklib::p_FileExists(file_path.c_str())")) {
        const std::string message = "Cannot open" + file_path;
        korvo::throw_runtime_error(korvo::SourceLocation{"core\\ObjsDataReader", line, function}, message.c_str());
    }
    const int expected_kind = Kind().kind;
    auto& objs = m->data->objs;
    for (EntryWalk walk(reader, m->names.met_all()); walk.more(); walk.next()) {
        const XmlElements& entry = walk.entry();
        const Name name = m->names.name(*walk.name());
        std::shared_ptr<Kind> record;
        ObjDataPtr* slot = find_slot(objs, &m->indexes->objs, name);
        if (!slot || !*slot) {
            record = m->indexes->make<Kind>();
            record->name = name; // kept by the reading, not pooled again
            m->indexes->objs.slot(name) = record;
        } else {
            record = std::dynamic_pointer_cast<Kind>(*slot);
            if (!record || (*slot)->kind != expected_kind) {
                log_catalogue.entry() << file_path << ": " << std::string_view(EntryKey(walk.number()))
                                      << ": object kind \"" << name << "\" is "
                                      << obj_kind_name((*slot)->kind) << " in the catalogue, not "
                                      << obj_kind_name(expected_kind) << ": entry skipped" << std::endl;
                continue;
            }
            if (m->take_inherited(slot->get())) {
                record = m->indexes->make<Kind>();
                record->name = name;
                *slot = record;
            }
        }
        // Read again in place: holders keep the record; its states are the file's.
        const std::uint64_t logged = korvo::log_entries_opened();
        record->read_xml(entry, immediate_presentation_reader());
        // A compound kind's reading has stored the presentations of its CompoundObj
        // element already. Reading them once more stores the same records again and logs
        // again just what the first reading logged: it is left out when that logged
        // nothing. An animated kind's presentations are read only here.
        if (!std::is_same_v<Kind, CompoundObjData> || korvo::log_entries_opened() != logged)
            read_kind_presentations(entry, *record);
    }
}

namespace {
void check_presentation(Name id)
{
    soft_check(!id.empty(), "!pres_name.empty()");
}
} // namespace

void ObjsDataReader::read_kind_presentations(const XmlElements& entry, AnimatedObjData& kind)
{
    const XmlElements animated = entry.child("AnimatedObj");
    for (std::size_t i = 0; i < kind.animated_states.states.size(); ++i) {
        const XmlElements s = animated.child("state", static_cast<int>(i));
        check_presentation(read_presentation_data(s.child("presentation")));
        const XmlElements animation = s.child("animation");
        if (animation.exists("file_name"))
            check_presentation(read_presentation_data(animation));
    }
}

void ObjsDataReader::read_kind_presentations(const XmlElements& entry, CompoundObjData& kind)
{
    const XmlElements compound = entry.child("CompoundObj");
    check_presentation(read_presentation_data(compound.child("presentation")));
    for (std::size_t i = 0; i < kind.compound_states.size(); ++i)
        check_presentation(read_presentation_data(compound.child("state", static_cast<int>(i)).child("presentation")));
}

void ObjsDataReader::read_common_animated_objs()
{
    read_common_kind_file<AnimatedObjData>("Animated.xml", 541,
                                           "korvo::game::core::ObjsDataReader::read_common_animated_objs");
}

void ObjsDataReader::read_common_compound_objs()
{
    read_common_kind_file<CompoundObjData>("Compound.xml", 591,
                                           "korvo::game::core::ObjsDataReader::read_common_compound_objs");
}

void ObjsDataReader::read_common_shadows()
{
    const Reading reading(m->indexes, *m->data, m->names, m->index_cuts);
    const std::string shadows_file_path = objects_folder() + "/shadows.xml";
    XmlAttributesReader reader;
    if (!load_common_file(reader, shadows_file_path, "paklib::p_FileExists(shadows_file_path.c_str())"))
        return;
    // Each entry is read into one of two records kept for the next ones and copied into
    // the stored one (a record is made only for a shadow the catalogue does not hold as
    // its own). The next entry is read before the current one is stored, and on a
    // reading that meets its names for the first time the pool is asked ahead for the
    // next file name's place, which storing the current one looks up meanwhile: reading
    // and storing log nothing, so they may take turns so.
    const bool ask_ahead = m->names.met_all();
    std::array<ShadowData, 2> read;
    bool more = read[0].read_entry_xml(XmlElements(reader, EntryKey(0)));
    for (int n = 0; more; ++n) {
        ShadowData& next = read[(n + 1) & 1];
        more = next.read_entry_xml(XmlElements(reader, EntryKey(n + 1)));
        if (more && ask_ahead)
            korvo::pool_ahead(next.file_name);
        store_shadow_copy(read[n & 1]);
    }
}

void ObjsDataReader::store_shadow_copy(const ShadowData& s)
{
    if (ShadowPtr* slot = place_for_shadow(s))
        *slot = make_record<ShadowData>(m->indexes, s);
}

void ObjsDataReader::read_light_sources(const std::string& path)
{
    const Reading reading(m->indexes, *m->data, m->names, m->index_cuts);
    XmlAttributesReader reader;
    reader.load_tree(path); // a missing file simply has no keys
    auto& map = m->data->light_sources;
    auto& index = m->indexes->light_sources;
    // A record is made only for a light source the catalogue does not hold as its own;
    // one it holds takes the reading's fields.
    for (int n = 0;; ++n) {
        LightSourcePresentationData record;
        if (!record.read_xml(XmlElements(reader, EntryKey(n))))
            break;
        std::shared_ptr<LightSourcePresentationData>* slot = find_slot(map, &index, record.id);
        if (!slot || !*slot) {
            index.slot(record.id) = m->indexes->make<LightSourcePresentationData>(std::move(record));
        } else if (m->take_inherited(slot->get())) {
            *slot = m->indexes->make<LightSourcePresentationData>(std::move(record));
        } else {
            **slot = record;
        }
    }
}

void ObjsDataReader::reread(bool with_masks)
{
    korvo::ProfileScope scope("ObjsDataReader::reread()");
    const Reading reading(m->indexes, *m->data, m->names, m->index_cuts);
    read_scalings();
    read_common_static_objs();
    read_common_animated_objs();
    read_common_compound_objs();
    read_common_shadows();
    read_light_sources(objects_folder() + "/light_sources.xml");
    if (with_masks)
        load_masks();
}

} // namespace korvo::game::core
