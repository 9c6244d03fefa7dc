// The name lists the editor keeps for the editing dialog in the callbacks table: what
// the dialog offers for a place (object kinds, shadows, presentations, light sources),
// the places and dynamic objects of the level, and the levels the editor can switch to.
#include "game/editor/editor_lists.h"

#include "data_access/config.h"
#include "data_access/pak_interface.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/level_actions.h"
#include "game/core/objs_data_reader.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/shell/screen_data.h"
#include "k/io/file.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::game::editor {

namespace {

engine::ConfigValueReadOnly<std::string> cfg_levels_dir("levels/@dir", "data/logic/levels");

// Object kinds by group, then by name, in byte order; equal entries keep their order.
void sort_obj_entries(std::vector<EditorCallbacks::ObjEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const EditorCallbacks::ObjEntry& a, const EditorCallbacks::ObjEntry& b) {
                         // The name decides only within one group: group "a", name "z" comes
                         // before group "b", name "a".
                         return a.group != b.group ? a.group < b.group : a.name < b.name;
                     });
}

// The dialog scenes' extension, dropped from their names.
constexpr std::size_t xml_extension_size = 4;

} // namespace

// The stamp is overwritten even when nothing changed, so a true answer is given once per change.
// The caller must rebuild its list on true, because the next call with the same catalogue answers
// false.
bool EditorLists::restamp(CatalogueStamp& stamp, int version) const
{
    const core::ObjsDataReader* reader = m_context.objs_data_reader();
    const std::shared_ptr<const void> data = reader ? reader->data() : nullptr;
    // All comparisons must run before the stamp is overwritten below. The expiry test counts only
    // when there is a record: an empty weak_ptr always reads as expired, so without that condition
    // a missing catalogue would cause a rebuild on every call.
    const bool stale =
        !stamp.built || stamp.address != data.get() || (data && stamp.data.expired()) || stamp.version != version;
    stamp.built = true;
    stamp.address = data.get();
    stamp.data = data;
    stamp.version = version;
    return stale;
}

bool EditorLists::rebuild_obj_entries()
{
    const core::ObjsDataReader* reader = m_context.objs_data_reader();
    // Without a reader the version counts as 0 and the record as null, so the first call builds a
    // list holding just the empty entry and later calls return here.
    if (!restamp(m_obj_entries_stamp, reader ? reader->objs_data_version() : 0))
        return false;
    EditorCallbacks& c = m_context.callbacks;
    c.obj_entries.clear();
    // The old index referred to the previous order, so the choice is dropped. This happens only on
    // a real rebuild; an unchanged catalogue leaves the dialog's choice alone.
    c.obj_index = -1;
    c.obj_entries.push_back({empty_entry, empty_entry});
    if (reader && reader->data())
        for (const auto& entry : reader->data()->objs) {
            const std::shared_ptr<logic::ObjData>& obj_data = entry.second;
            if (!soft_check(obj_data != nullptr, "obj_data"))
                continue;
            // Dynamic objects are made by the level, never placed by hand.
            if (obj_data->kind == logic::obj_kind_dynamic)
                continue;
            c.obj_entries.push_back({obj_data->group, obj_data->name.str()});
        }
    // The empty entry is sorted with the rest, so its position follows from byte order, unlike in
    // rebuild_shadow_names, which keeps it out of the sort.
    sort_obj_entries(c.obj_entries);
    return true;
}

bool EditorLists::rebuild_static_obj_entries()
{
    const core::ObjsDataReader* reader = m_context.objs_data_reader();
    // This list needs its own stamp although it depends on the same version as
    // rebuild_obj_entries: with a shared one, whichever ran first would take the change and the
    // other would stay old.
    if (!restamp(m_static_obj_entries_stamp, reader ? reader->objs_data_version() : 0))
        return false;
    EditorCallbacks& c = m_context.callbacks;
    c.static_obj_entries.clear();
    if (reader && reader->data())
        for (const auto& obj_data : logic::ObjsDataManager(reader->data()).objs_data_of_kind(logic::obj_kind_static))
            c.static_obj_entries.push_back({obj_data->group, obj_data->name.str()});
    sort_obj_entries(c.static_obj_entries);
    return true;
}

bool EditorLists::rebuild_presentation_names()
{
    const core::ObjsDataReader* reader = m_context.objs_data_reader();
    // Presentations have their own version, so a change to the object kinds alone, within the same
    // record, does not rebuild this list.
    if (!restamp(m_presentation_names_stamp, reader ? reader->presentations_data_version() : 0))
        return false;
    EditorCallbacks& c = m_context.callbacks;
    c.presentation_names.clear();
    if (reader && reader->data())
        for (const auto& [id, presentation] : reader->data()->presentations) {
            if (!soft_check(presentation != nullptr, "presentation_data"))
                continue;
            c.presentation_names.push_back(id.str());
        }
    std::stable_sort(c.presentation_names.begin(), c.presentation_names.end());
    // Copied after the sort, so an index means the same name in both lists.
    c.presentation_names_2 = c.presentation_names;
    return true;
}

void EditorLists::rebuild_place_entries()
{
    m_context.callbacks.place_entries.clear();
    // The entries keep the order of the places and are not sorted, so entry i describes place i.
    for (const logic::Place& place : m_context.places.places())
        m_context.callbacks.place_entries.push_back({place.id, place.obj_name().str()});
}

void EditorLists::rebuild_dyn_obj_entries()
{
    EditorCallbacks& c = m_context.callbacks;
    c.dyn_obj_entries.clear();
    for (const logic::DynObjInfo& info : m_context.game().level_marking().dyn_objs())
        c.dyn_obj_entries.push_back({info.id, std::int32_t(info.states.size())});
    std::stable_sort(
        c.dyn_obj_entries.begin(), c.dyn_obj_entries.end(),
        [](const EditorCallbacks::DynObjEntry& a, const EditorCallbacks::DynObjEntry& b) { return a.id < b.id; });
    // The chosen object is dropped on every rebuild, even if it is still in the level. With an
    // empty id the commands that move a state's level return at once.
    c.dyn_obj_id.clear();
}

void EditorLists::rebuild_light_source_names()
{
    EditorCallbacks& c = m_context.callbacks;
    c.light_source_names.clear();
    const core::ObjsDataReader* reader = m_context.objs_data_reader();
    if (reader && reader->data())
        for (const auto& entry : reader->data()->light_sources)
            c.light_source_names.push_back(entry.first.str());
    std::stable_sort(c.light_source_names.begin(), c.light_source_names.end());
}

void EditorLists::rebuild_shadow_names()
{
    EditorCallbacks& c = m_context.callbacks;
    c.shadow_names.clear();
    c.shadow_index = -1;
    // Added before the catalogue is looked at, so the list is never empty and begin() + 1 in the
    // sort below is valid even without a reader.
    c.shadow_names.push_back(empty_entry);
    const core::ObjsDataReader* reader = m_context.objs_data_reader();
    if (reader && reader->data())
        for (const logic::Name& name : logic::ObjsDataManager(reader->data()).shadow_names())
            c.shadow_names.push_back(name.str());
    // "<empty>" stays first, whatever the shadows are called.
    std::stable_sort(c.shadow_names.begin() + 1, c.shadow_names.end());
}

void EditorLists::rebuild_level_entries()
{
    EditorCallbacks& c = m_context.callbacks;
    c.level_names.clear();
    m_level_list.clear();
    c.level_index = -1;
    const std::string current = m_context.level_folder();
    // Adds to both lists in step, so an index into level_names also finds the path in
    // m_level_list.
    auto offer = [&](shell::LevelPath level) {
        // The size before the push is the index the new entry will get: with two levels already
        // listed, a matching third sets 2. If several entries share the current folder, the last
        // one wins.
        if (level.folder_path == current)
            c.level_index = std::int32_t(m_level_list.size());
        // The name has to be copied first, because the next line moves the whole level away.
        c.level_names.push_back(level.level_name);
        m_level_list.push_back(std::make_shared<const shell::LevelPath>(std::move(level)));
    };
    // The campaign's levels, each by its first action that plays a game.
    if (const core::CampaignBase* campaign = m_context.host.campaign ? m_context.host.campaign() : nullptr)
        for (const StrDup& level_id : campaign->level_ids()) {
            const core::LevelActions& actions = campaign->level_actions(level_id);
            const std::int32_t index = core::first_game_action_index(actions);
            // A negative index means the level has no action that plays a game, so there is
            // nothing for the editor to open.
            if (index < 0)
                continue;
            const auto* game_action =
                dynamic_cast<const core::LevelActionData_Game*>(actions[std::size_t(index)].data.get());
            if (!soft_check(game_action != nullptr, "game_action"))
                continue;
            // The action id keeps both the level and the index of its action; the dialog scenes
            // below belong to no campaign action and get an empty id.
            offer(
                {core::LevelActionID(level_id, index), core::level_file_path(game_action->fname), game_action->fname});
        }
    // The backgrounds of the story dialogs, which are levels of their own.
    const std::string dialogs_pattern = cfg_levels_dir.get() + "/dialogs/*.xml";
    for (DirectoryIterator it(dialogs_pattern, DirectoryIterator::files); !it.at_end(); ++it) {
        if (!paklib::p_FileExists(it->path()))
            continue;
        const std::string file = "/dialogs/" + it->name;
        if (file.size() <= xml_extension_size)
            continue;
        // For "intro.xml" the file is "/dialogs/intro.xml", 18 characters, and the name keeps the
        // first 14: "/dialogs/intro".
        const std::string name = file.substr(0, file.size() - xml_extension_size);
        offer({{}, core::level_file_path(name), name});
    }
}

void EditorLists::select_shadow_by_name(const std::string& name, bool push)
{
    const auto& names = m_context.callbacks.shadow_names;
    const auto found = std::find(names.begin(), names.end(), name);
    // The index counts from the list's start, where the empty entry holds 0, so the first shadow
    // is 1. An unknown name gives -1.
    m_context.callbacks.shadow_index = found == names.end() ? -1 : std::int32_t(found - names.begin());
    if (push)
        m_context.push_params();
}

void EditorLists::rebuild_name_lists()
{
    // None of these rebuilds refreshes the dialog; the caller has to push the parameters itself.
    rebuild_shadow_names();
    rebuild_level_entries();
    rebuild_catalogue_lists();
}

void EditorLists::rebuild_catalogue_lists()
{
    // The cached lists are built afresh, whatever they were built from before.
    m_obj_entries_stamp = {};
    m_static_obj_entries_stamp = {};
    m_presentation_names_stamp = {};
    // A reset stamp reads as never built, so the cached rebuilds cannot return early here. They
    // stamp the catalogue again, and the next refresh_catalogue_lists finds nothing to do unless
    // it changes once more.
    rebuild_obj_entries();
    rebuild_presentation_names();
    rebuild_light_source_names();
    rebuild_static_obj_entries();
    rebuild_dyn_obj_entries();
}

void EditorLists::refresh_catalogue_lists()
{
    // An unset hook means no dialog is attached. The stamps stay as they are, so a catalogue
    // change made meanwhile is still noticed once the dialog is there.
    if (!m_context.callbacks.editor_apply_params)
        return;
    // The answers are stored first because calling the rebuilds inside the || would skip the later
    // ones as soon as one answered true. One push then serves all three lists.
    const bool objs = rebuild_obj_entries();
    const bool static_objs = rebuild_static_obj_entries();
    const bool presentations = rebuild_presentation_names();
    if (objs || static_objs || presentations)
        m_context.push_params();
}

} // namespace korvo::game::editor
