#pragma once
// The owner of the object catalogue: reads the catalogue files into the shared
// record (ObjsDataManager::Data), keeps masks, scale factors and the per-level
// lists, and copies itself into the readers of levels and screens (assign).
//
//   ObjsDataReader common;            // one per session
//   common.reread(true);              // catalogue files, scale factors, masks
//   ObjsDataReader level;             // one per level in play
//   level.assign(common);             // shares the records ...
//   level.try_load_level_objs(objs_path, shadows_path, light_sources_path);
//   ObjsDataManager catalogue(level.data());
//
// A level's own entries never reach the common catalogue: an entry that a level
// redefines gets a record of its own in the level's copy.
#include "game/lib/str_dup_less.h"
#include "game/logic/data/objs_data_manager.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fw {
class Image;
}

namespace korvo::game::core {

class MaskData;

using NameSet = std::set<logic::Name, lib::StrDupLess>;

struct LevelObjsData {
    NameSet objs;           // the level's object kinds
    int version = 0;
    NameSet presentations;  // the level's presentations
};

class ObjsDataReader {
public:
    using DataPtr = logic::ObjsDataManager::DataPtr;
    using ObjDataPtr = std::shared_ptr<logic::ObjData>;
    using PresentationPtr = std::shared_ptr<logic::PresentationData>;
    using ShadowPtr = std::shared_ptr<logic::ShadowData>;
    using MaskPtr = std::shared_ptr<MaskData>;
    using ImagePtr = std::shared_ptr<fw::Image>;
    // Loads an image by path (no_cache: do not keep it in the skin's cache); null
    // when it cannot. Installed by the application (the skin's image lookup).
    using ImageLoader = std::function<ImagePtr(const std::string& path, bool no_cache)>;

    ObjsDataReader();
    // With "debug/@cheating" on, writes the masks first, but only when this
    // reader's masks changed (see save_masks).
    ~ObjsDataReader();
    ObjsDataReader(const ObjsDataReader&) = delete;
    ObjsDataReader& operator=(const ObjsDataReader&) = delete;

    // --- the store ---
    const DataPtr& data() const;
    int objs_data_version() const;
    int presentations_data_version() const;
    void add_obj_data(ObjDataPtr o);
    // The same; false when the entry was refused (the name belongs to another kind).
    bool add_obj_data_checked(ObjDataPtr o);
    void add_presentation_data(PresentationPtr p);
    void add_shadow_data(ShadowPtr s);
    // This reader becomes a copy of other: its own record with the same entries
    // (records shared), masks, scale factors, level lists and counters.
    void assign(const ObjsDataReader& other);

    // --- folders (defaults from "data/@objects_folder", "data/@objects_images_folder") ---
    const std::string& objects_folder() const;
    const std::string& objects_images_folder() const;
    void set_folders(std::string objects_folder, std::string images_folder);
    void set_mask_file_path(std::string path);
    // Level files are written only inside this folder (default: the current folder).
    const std::string& data_root() const;
    void set_data_root(std::string root);

    // --- the common files ---
    void reread(bool with_masks);
    void read_common_static_objs();
    void read_common_animated_objs();   // throws when the file cannot be read
    void read_common_compound_objs();   // throws when the file cannot be read
    void read_common_shadows();
    void read_light_sources(const std::string& path);
    void load_static_objs(const engine::XmlAttributesReader& reader, std::vector<ObjDataPtr>& objs,
                          std::vector<std::vector<PresentationPtr>>& presentations);
    ObjDataPtr read_static_obj_data(const engine::XmlAttributesReader& reader, const std::string& key,
                                    std::vector<PresentationPtr>& presentations);
    static void read_shadows_xml(const engine::XmlAttributesReader& reader, std::vector<ShadowPtr>& out);
    // Reads one presentation and registers it at once; the empty id on failure.
    logic::Name read_presentation_data(const engine::XmlAttributesReader& reader, const std::string& key);
    logic::Name read_presentation_data(const engine::XmlElements& presentation);

    // --- images ---
    static void set_image_loader(ImageLoader loader);
    static ImagePtr image_representation(const char* name, int representation_type, bool no_cache);
    static ImagePtr shadow_image(const std::string& name, bool no_cache);
    static ImagePtr icon_image(const std::string& name, bool no_cache);
    static ImagePtr part_image(const std::string& name, bool no_cache);
    // Paths under the configured images folder.
    static std::string image_path(const std::string& name);
    static std::string shadow_image_path(const std::string& name);
    static std::string icon_image_path(const std::string& name);
    static std::string part_image_path(const std::string& name);

    // --- a level's own lists ---
    void try_load_level_objs(const std::string& objs_file, const std::string& shadows_file,
                             const std::string& light_sources_file);
    // Any record with objs_data_file_path, shadows_data_file_path and
    // light_sources_data_file_path (the level's data file paths).
    template <class Files>
    void try_load_level_objs(const Files& files)
    {
        try_load_level_objs(files.objs_data_file_path, files.shadows_data_file_path,
                            files.light_sources_data_file_path);
    }
    std::vector<ObjDataPtr> level_objs_data(const std::string& objs_file);
    std::vector<PresentationPtr> level_presentations_data(const std::string& objs_file);
    std::vector<ShadowPtr> level_shadows_data(const std::string& shadows_file);
    int level_objs_data_version(const std::string& objs_file);
    void add_level_obj_data(const std::string& objs_file, ObjDataPtr o);
    void add_level_presentation_data(const std::string& objs_file, PresentationPtr p);
    void set_shadow_data(const std::string& shadows_file, ShadowPtr s);
    // Write the level's lists; false (logged) for a path outside the data root or a
    // file that could not be written.
    bool save_level_objs(const std::string& objs_file);
    bool save_level_shadows(const std::string& shadows_file);
    // Callbacks of the level description reader.
    std::string read_dyn_obj_data(const engine::XmlAttributesReader& reader, const std::string& key);
    std::string read_place_presentation(const std::string& name, const engine::XmlAttributesReader& reader,
                                        const std::string& key);
    // The same two, taking the description's path: they share one flat reader loaded
    // with the last path given (reloaded only when the path changes); a path that does
    // not load gives the empty text. Bound to this reader, which must outlive them.
    using DynObjDataFn = std::function<std::string(const std::string& description_path, const std::string& key)>;
    using PlacePresentationFn = std::function<std::string(const std::string& kind_name,
                                                          const std::string& description_path, const std::string& key)>;
    std::pair<DynObjDataFn, PlacePresentationFn> description_callbacks();

    // --- scale factors and masks ---
    void read_scalings();
    const std::map<std::string, float>& scalings() const;
    void load_masks();
    // Writes the masks that this reader changed (added, replaced, painted or removed
    // since they were loaded or last saved) into the mask file, keeping every other
    // mask the file holds; writes nothing when nothing changed. Never throws;
    // answers whether the file now holds this reader's masks.
    bool save_masks();
    bool masks_changed() const;
    MaskPtr mask_data(const std::string& name) const;
    void set_mask_data(MaskPtr mask);
    void remove_mask_data(const std::string& name);
    std::string new_mask_name(const std::string& base);
    void trim_masks();
    void untrim_masks();
    const std::map<std::string, MaskPtr>& masks() const;

private:
    struct Impl;
    bool representation_exists(const char* image, int type) const;
    void install_representation_exists();
    bool store_obj(ObjDataPtr o);
    logic::PresentationData& store_presentation(PresentationPtr p);
    // Stores the shadow as add_shadow_data does, copying it into the record held.
    void store_shadow_copy(const logic::ShadowData& s);
    // Where a shadow of that file name goes: a new slot, or one whose inherited record is
    // to be replaced; null when the catalogue's own record took the shadow's fields.
    ShadowPtr* place_for_shadow(const logic::ShadowData& s);
    // Reads one presentation into the record stored under its id (a new one when there
    // is none or it is shared with the catalogue this one was assigned from); null when
    // the element is no presentation.
    logic::PresentationData* read_and_store_presentation(const engine::XmlElements& presentation);
    ObjDataPtr read_static_obj_data(const engine::XmlElements& entry, const logic::PresentationElementsReader& read);
    // Reads the entry into a static kind with no states.
    static void read_static_obj_data(logic::ObjData& kind, const engine::XmlElements& entry,
                                     const logic::PresentationElementsReader& read);
    // The presentation reader that registers each presentation at once.
    logic::PresentationElementsReader immediate_presentation_reader();
    void apply_scaling(logic::PresentationData& p) const;
    template <class Kind>
    void read_common_kind_file(const char* file_name, int line, const char* function);
    bool inside_data_root(const std::string& path) const;
    void read_kind_presentations(const engine::XmlElements& entry, logic::AnimatedObjData& kind);
    void read_kind_presentations(const engine::XmlElements& entry, logic::CompoundObjData& kind);
    std::unique_ptr<Impl> m;
};

} // namespace korvo::game::core
