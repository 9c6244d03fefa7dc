#pragma once
// The name lists the level editor keeps for the editing dialog in the callbacks table:
// what the dialog offers for a place (object kinds, shadows, presentations, light
// sources), the places and dynamic objects of the level, and the levels the editor can
// switch to. The three lists of the catalogue's kinds and presentations remember what
// they were built from and are built again only when the catalogue changed.
//
//   EditorLists lists(context);
//   lists.rebuild_all();               // entering editor mode
//   lists.refresh_catalogue_lists();   // every frame
#include "game/editor/editor_context.h"

#include <memory>
#include <string>
#include <vector>

namespace korvo::game::shell {
struct LevelPath;
}

namespace korvo::game::editor {

class EditorLists {
public:
    explicit EditorLists(EditorContext& context) : m_context(context) {}

    // Each list built anew from its source. The three cached ones rebuild only when the
    // catalogue record or its version changed and answer whether they did.
    bool rebuild_obj_entries();
    bool rebuild_static_obj_entries();
    bool rebuild_presentation_names();
    void rebuild_place_entries();
    void rebuild_dyn_obj_entries();
    void rebuild_light_source_names();
    void rebuild_shadow_names();
    // The campaign's levels that play a game, then the dialog scenes of the levels folder.
    void rebuild_level_entries();
    // Entering editor mode: every list but the places', the cached ones afresh.
    void rebuild_name_lists();
    // After the catalogue was read again: the lists of the catalogue afresh.
    void rebuild_catalogue_lists();
    // Every frame while the dialog is there: the cached lists whose catalogue changed;
    // the dialog is refreshed when any was rebuilt.
    void refresh_catalogue_lists();
    // shadow_index names the shadow's entry (-1 for none); push: the dialog is refreshed.
    void select_shadow_by_name(const std::string& name, bool push);
    // The levels behind level_names, in the same order.
    const std::vector<std::shared_ptr<const shell::LevelPath>>& level_list() const { return m_level_list; }

private:
    // What a cached list was built from: the catalogue record (held weakly) and its version.
    struct CatalogueStamp {
        bool built = false;
        const void* address = nullptr;  // tells a record made anew at the same place...
        std::weak_ptr<const void> data; // ... by this one having expired
        int version = 0;
    };
    // Whether the stamp differs from the reader's record and version; it takes them.
    bool restamp(CatalogueStamp& stamp, int version) const;

    EditorContext& m_context;
    CatalogueStamp m_obj_entries_stamp;
    CatalogueStamp m_static_obj_entries_stamp;
    CatalogueStamp m_presentation_names_stamp;
    std::vector<std::shared_ptr<const shell::LevelPath>> m_level_list;
};

} // namespace korvo::game::editor
