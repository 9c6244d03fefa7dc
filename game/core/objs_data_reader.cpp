/*
 * Stores kinds, presentations and shadows in a catalogue record, copies catalogues between readers
 * and finds the pictures of objects. An entry under a new name takes a slot; one under a known
 * name updates the held record in place, so whoever shares that record sees the change. After
 * assign the records are shared with the source catalogue, so the store functions first ask
 * take_inherited and put a new record in the slot instead of writing into a shared one. Pictures
 * go through one loader that all readers share and that must be installed before any can be found.
 */
#include "game/core/objs_data_reader.h"

#include "game/core/mask_data.h"
#include "game/core/objs_data_reader_impl.h"
#include "imaging/images/memory_image.h"
#include "k/exception.h"
#include "k/log.h"
#include "k/profiler.h"

namespace korvo::game::core {

using namespace logic;

namespace {
engine::ConfigValueReadOnly<std::string> objects_folder_value("data/@objects_folder", "data\\Logic\\Objects");
engine::ConfigValueReadOnly<std::string> objects_images_folder_value("data/@objects_images_folder", "data\\Gui\\Objects");

// A static inside the function is built at the first call, so the loader can be installed or asked
// for at any point of start-up.
ObjsDataReader::ImageLoader& image_loader()
{
    static ObjsDataReader::ImageLoader loader;
    return loader;
}

// cup.png gives cup; cup.jpeg stays cup.jpeg.
std::string without_extension(const std::string& name)
{
    // The length test comes first because size() - 4 is unsigned and would wrap for shorter names.
    // Only the last four characters count: a.b.png gives a.b.
    if (name.size() > 3 && name[name.size() - 4] == '.')
        return name.substr(0, name.size() - 4);
    return name;
}
} // namespace

korvo::LogChannel log_catalogue("game.catalogue", korvo::log_kind_error);

// --- construction and the store --------------------------------------------------------

ObjsDataReader::ObjsDataReader() : m(std::make_unique<Impl>())
{
    // The record must exist before the callback is installed, since the callback is stored inside
    // it.
    m->data = std::make_shared<ObjsDataManager::Data>();
    install_representation_exists();
}

ObjsDataReader::~ObjsDataReader()
{
    try {
        if (cheating_value())
            save_masks();
    } catch (...) {
        // save_masks reports its own failures; a destructor must complete.
    }
}

const ObjsDataReader::DataPtr& ObjsDataReader::data() const { return m->data; }
int ObjsDataReader::objs_data_version() const { return m->objs_data_version; }
int ObjsDataReader::presentations_data_version() const { return m->presentations_data_version; }

void ObjsDataReader::install_representation_exists()
{
    // The callback captures this reader, so it may be called only while the reader lives, even if
    // others still hold the record. Each new record needs its own: a copied one would still ask
    // the reader it was copied from.
    m->data->representation_exists = [this](const char* image, int type) { return representation_exists(image, type); };
}

// Answers false for a null entry or for a name held by another kind; otherwise the entry is stored
// as a new record, as a replacement for an inherited one, or by copying its common fields into the
// record held.
bool ObjsDataReader::store_obj(ObjDataPtr o)
{
    if (!o)
        return false;
    auto& objs = m->data->objs;
    // The index is optional: without one, find_slot and make_slot get null and work with the map.
    auto* index = m->indexes ? &m->indexes->objs : nullptr;
    const Name name = o->name;
    ObjDataPtr* slot = find_slot(objs, index, name);
    // A slot may exist and hold null; it is then filled like a missing one.
    if (!slot || !*slot) {
        make_slot(objs, index, name) = std::move(o);
        return true;
    }
    ObjDataPtr& stored = *slot;
    // The kinds must agree, because the update below copies only the common part and cannot turn
    // one kind into another.
    if (stored->kind != o->kind) {
        log_catalogue.entry() << "object kind \"" << o->name << "\" is listed as " << obj_kind_name(o->kind)
                              << " but the catalogue holds it as " << obj_kind_name(stored->kind)
                              << ": entry skipped" << std::endl;
        return false;
    }
    if (m->take_inherited(stored.get())) {
        // Shared with the catalogue this one was copied from: this copy gets its own.
        stored = std::move(o);
        return true;
    }
    // Has to come before the update: o would otherwise be assigned onto itself.
    if (stored == o)
        return true; // read again in place
    // A record read just now and held nowhere else gives up its states.
    if (o.use_count() == 1)
        stored->assign_common(std::move(*o));
    else
        stored->assign_common(*o);
    return true;
}

void ObjsDataReader::add_obj_data(ObjDataPtr o)
{
    korvo::ProfileScope scope("ObjsDataReader::add_obj_data()");
    add_obj_data_checked(std::move(o));
}

bool ObjsDataReader::add_obj_data_checked(ObjDataPtr o)
{
    const bool stored = store_obj(std::move(o));
    // Advances even when the entry was null or refused, so a new number means that an entry was
    // offered, not that the data differs.
    ++m->objs_data_version;
    return stored;
}

// Needs a non-null p, whose id is read at once. The reference returned is to the record the
// catalogue holds, which need not be the one passed in.
PresentationData& ObjsDataReader::store_presentation(PresentationPtr p)
{
    auto& map = m->data->presentations;
    auto* index = m->indexes ? &m->indexes->presentations : nullptr;
    PresentationPtr* slot = find_slot(map, index, p->id);
    if (!slot || !*slot) {
        PresentationPtr& made = make_slot(map, index, p->id);
        made = std::move(p);
        // Returned through the slot, since p is empty after the move.
        return *made;
    }
    PresentationPtr& stored = *slot;
    if (m->take_inherited(stored.get())) {
        stored = std::move(p);
        return *stored;
    }
    // A record read just now and held nowhere else is taken over rather than copied.
    if (stored != p) {
        if (p.use_count() == 1)
            *stored = std::move(*p);
        else
            *stored = *p;
    }
    return *stored;
}

void ObjsDataReader::add_presentation_data(PresentationPtr p)
{
    korvo::ProfileScope scope("ObjsDataReader::add_presentation_data()");
    // A null presentation stores nothing, yet the version still advances.
    if (p)
        store_presentation(std::move(p));
    ++m->presentations_data_version;
}

void ObjsDataReader::add_shadow_data(ShadowPtr s)
{
    korvo::ProfileScope scope("ObjsDataReader::add_shadow_data()");
    if (!s)
        return;
    // Null means that the held record has already taken the fields, so s is needed no more.
    // Otherwise the slot, new or inherited, takes the record itself.
    if (ShadowPtr* slot = place_for_shadow(*s))
        *slot = std::move(s);
}

auto ObjsDataReader::place_for_shadow(const ShadowData& s) -> ShadowPtr*
{
    const Name key = m->indexes ? m->names.name(s.file_name) : Name(s.file_name);
    auto& map = m->data->shadows;
    auto* index = m->indexes ? &m->indexes->shadows : nullptr;
    ShadowPtr* slot = find_slot(map, index, key);
    if (!slot || !*slot)
        return &make_slot(map, index, key);
    if (m->take_inherited(slot->get()))
        return slot;
    // When the caller passes the very record that is held, there is nothing to copy.
    if (slot->get() != &s) {
        if ((*slot)->file_name != s.file_name)
            (*slot)->file_name = s.file_name;
        (*slot)->junction_point = s.junction_point;
    }
    return nullptr;
}

void ObjsDataReader::assign(const ObjsDataReader& other)
{
    // Copies the maps but not the records: both catalogues point to the same objects afterwards.
    // Adding a name here leaves the other catalogue's maps alone.
    auto fresh = std::make_shared<ObjsDataManager::Data>(*other.m->data);
    // Assigning a reader to itself still makes a new record but keeps the inherited set: filling
    // it anew would mark this reader's own records as shared.
    const bool self = &other == this;
    // Whoever took data() earlier keeps the old record and sees none of the later additions; the
    // pointer has to be fetched again after assign.
    m->data = fresh;
    install_representation_exists();
    if (!self) {
        m->masks = other.m->masks;
        m->scalings = other.m->scalings;
        m->levels_objs_data = other.m->levels_objs_data;
        m->levels_shadows_data = other.m->levels_shadows_data;
        m->folders = other.m->folders;
        m->mask_file = other.m->mask_file;
        m->data_root = other.m->data_root;
        // Records that both catalogues now hold: a change that this copy makes to one
        // of them gives this copy a record of its own.
        m->inherited.clear();
        // The set holds plain addresses of the records, taken from the new maps, so it must be
        // filled after they are copied.
        for (const auto& e : fresh->objs)
            m->inherited.insert(e.second.get());
        for (const auto& e : fresh->presentations)
            m->inherited.insert(e.second.get());
        for (const auto& e : fresh->shadows)
            m->inherited.insert(e.second.get());
        for (const auto& e : fresh->light_sources)
            m->inherited.insert(e.second.get());
        m->remember_masks();
    }
    // The counters are taken over, not advanced, so the copy starts at the versions of its source.
    m->objs_data_version = other.m->objs_data_version;
    m->presentations_data_version = other.m->presentations_data_version;
}

// Contour and original are answered without looking for a picture. For icon and part the picture
// is really loaded, with no_cache set so that a mere question does not fill the cache.
bool ObjsDataReader::representation_exists(const char* image, int type) const
{
    switch (type) {
    case representation_contour:
    case representation_original: return true;
    case representation_icon:
    case representation_part: return image_representation(image, type, true) != nullptr;
    case 4: soft_check_failed("false"); return false;
    default: return false;
    }
}

// --- folders ----------------------------------------------------------------------------

const std::string& ObjsDataReader::objects_folder() const
{
    // The flag decides, not the text: once set_folders has run, its folders are used even when
    // empty.
    return m->folders ? m->objects_folder : objects_folder_value.get();
}

const std::string& ObjsDataReader::objects_images_folder() const
{
    return m->folders ? m->images_folder : objects_images_folder_value.get();
}

void ObjsDataReader::set_folders(std::string objects_folder, std::string images_folder)
{
    m->objects_folder = std::move(objects_folder);
    m->images_folder = std::move(images_folder);
    m->folders = true;
}

void ObjsDataReader::set_mask_file_path(std::string path) { m->mask_file = std::move(path); }
const std::string& ObjsDataReader::data_root() const { return m->data_root; }
void ObjsDataReader::set_data_root(std::string root) { m->data_root = std::move(root); }

// --- images -----------------------------------------------------------------------------

void ObjsDataReader::set_image_loader(ImageLoader loader) { image_loader() = std::move(loader); }

std::string ObjsDataReader::image_path(const std::string& name)
{
    // The path functions are static and use the configured folder; folders given to one reader
    // through set_folders do not change these paths.
    return objects_images_folder_value.get() + "/" + name;
}

std::string ObjsDataReader::shadow_image_path(const std::string& name)
{
    return objects_images_folder_value.get() + "/shadows/" + name;
}

std::string ObjsDataReader::icon_image_path(const std::string& name)
{
    // The ending is dropped here, unlike for shadows: cup.png under the default folder gives
    // data\Gui\Objects/Representations/Icons/cup.
    return objects_images_folder_value.get() + "/" + "Representations/Icons/" + without_extension(name);
}

std::string ObjsDataReader::part_image_path(const std::string& name)
{
    return objects_images_folder_value.get() + "/" + "Representations/Parts/" + without_extension(name);
}

namespace {
ObjsDataReader::ImagePtr load_image(const std::string& path, bool no_cache)
{
    const auto& loader = image_loader();
    // Until a loader is installed every picture is null, so representation_exists answers false
    // for icons and parts.
    return loader ? loader(path, no_cache) : nullptr;
}
} // namespace

ObjsDataReader::ImagePtr ObjsDataReader::shadow_image(const std::string& name, bool no_cache)
{
    return load_image(shadow_image_path(name), no_cache);
}

ObjsDataReader::ImagePtr ObjsDataReader::icon_image(const std::string& name, bool no_cache)
{
    return load_image(icon_image_path(name), no_cache);
}

ObjsDataReader::ImagePtr ObjsDataReader::part_image(const std::string& name, bool no_cache)
{
    return load_image(part_image_path(name), no_cache);
}

ObjsDataReader::ImagePtr ObjsDataReader::image_representation(const char* name, int type, bool no_cache)
{
    // A null name is read as empty text, since building a string from a null pointer is undefined.
    const std::string text = name ? name : "";
    switch (type) {
    case representation_contour: {
        korvo::default_error_channel.entry() << "ObjsDataReader::image_representation(" << text
                                             << ", representation_contour" << std::endl;
        auto image = std::make_shared<fw::MemoryImage>();
        // A contour request is logged as an error but still gets a 1 x 1 picture, so the caller
        // has something to use.
        image->Create(1, 1);
        return image;
    }
    case representation_icon: return icon_image(text, no_cache);
    case representation_part: return part_image(text, no_cache);
    case representation_original:
    // Originals are not served here: the check fails and the answer is null, although
    // representation_exists says true for them.
    case 4: soft_check_failed("false"); return nullptr;
    default: return nullptr;
    }
}

} // namespace korvo::game::core
