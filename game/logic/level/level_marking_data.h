#pragma once
// Everything known about one level before it is played: what its description says (play
// parameters, windows, planes, persons, music, prize, dialogs, dynamic objects) and what
// its marking file says (the places at which objects stand, the dynamic objects as the
// level editor left them, the next free place id).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/level/necessary_objects.h"
#include "game/logic/level/play_params.h"
#include "game/logic/level/dyn_obj_info.h"
#include "game/logic/level/level_info.h"
#include "game/logic/level/place.h"
#include "k/exception.h"

namespace korvo::engine {
class XmlAttributesReader;
class XmlDocument;
} // namespace korvo::engine

namespace korvo::game::logic {

class PersonParams;
using PersonParamsPtr = std::shared_ptr<PersonParams>;

struct LevelWindow {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const LevelWindow&, const LevelWindow&) = default;
};
struct PlaneSize {
    std::int32_t width = 0, height = 0;
    friend bool operator==(const PlaneSize&, const PlaneSize&) = default;
};

struct LevelTexts {
    std::string start_dialog_id;
    std::string complete_dialog_id;
    float a3d_play_time_min_before_level_complete = 0;
};

// A level whose own files cannot be read: no game of it can be made or restored until
// they are mended, and a saved game of it is no less sound for that.
class UnreadableLevel : public io::Failure {
public:
    using io::Failure::Failure;
};

// A level's marking file that is there but cannot be read whole, or that is missing while
// the level's task asks for objects: no game of the level can be made or restored until it
// is mended.
class DamagedMarking : public UnreadableLevel {
public:
    using UnreadableLevel::UnreadableLevel;
};

// Services of the neighbouring layers that the level files call; each may be left empty.
struct LevelMarkingHooks {
    // Reads the person described at the key; null when there is none there.
    std::function<PersonParamsPtr(const engine::XmlAttributesReader&, const engine::XmlDocument&,
                                  const std::string& key)>
        read_person;
    // A message box with an OK button (caption, text). Without one the text is logged.
    std::function<void(const std::string& caption, const std::string& text)> message_box;
    // A question with Yes and No buttons (caption, text); true for Yes. Without one the
    // question is logged and answered No, so nothing changes unasked.
    std::function<bool(const std::string& caption, const std::string& text)> ask_yes_no;
};
void set_level_marking_hooks(LevelMarkingHooks hooks);
const LevelMarkingHooks& level_marking_hooks();

// The objects one new game of a level makes, and the title key of its task list.
struct ObjsToCreate : GeneratedObjs {
    std::string tasks_list_title_key;
};

class LevelMarkingData {
public:
    static constexpr std::uint8_t file_version = 4;

    LevelMarkingData() = default;

    // ---- Loading --------------------------------------------------------------------
    // The level's base path from the argument, then load with the checks on. A marking
    // file that is there but cannot be read whole throws DamagedMarking (logged): the
    // level cannot be played from it.
    void load_level(const LevelInfo& info);
    void load(const LevelInfo& info, bool check);
    // A game of the level is played, not edited: when its marking file was not read and
    // its task asks for objects, which only the marking's places give, throws
    // DamagedMarking (logged). A level new in the editor has no marking yet.
    void check_marking_for_play() const;
    // The marking file's record, then the place ids are repaired.
    void load_user_marking(io::IStream& in);
    void write_user_marking(io::OStream& out) const;
    // Writes the marking file (the path from the description) through a temporary file
    // renamed into place. A path that leaves the data root is refused. Throws
    // korvo::io::Failure when the file cannot be written.
    void save() const;

    // ---- The description ------------------------------------------------------------
    static LevelDataFiles level_data_files(const std::string& base_path);
    void load_level_xml(const LevelInfo& info, const std::string& description_path);
    void load_dyn_objs_xml(const LevelInfo& info, const std::string& description_path);
    // The size of the level's first window; (0, 0) when it cannot be read.
    static std::pair<int, int> read_window(const std::string& description_path);

    // ---- Queries and changes --------------------------------------------------------
    void clear();
    void set_places(const Places& places);
    std::int32_t next_place_id() { return m_next_place_id++; }
    std::int32_t peek_next_place_id() const { return m_next_place_id; }
    void set_next_place_id(std::int32_t id) { m_next_place_id = id; }
    std::string& complete_dialog_id() { return m_texts.complete_dialog_id; }
    const DynObjInfo* dyn_obj_info(const std::string& id) const;
    // (dynamic object id, state index) of the first state showing the place; empty id when none.
    std::pair<std::string, int> dyn_obj_state_of_place(std::int32_t place_id) const;
    bool is_place_in_dyn_obj(std::int32_t place_id) const;
    // The preferred play mode's first record ("debug/@play_mode_prefer"), else a random one.
    const PlayParams& play_params_rand() const;
    // Free places (not shown by a dynamic-object state), in order: what generation is offered.
    Places free_places() const;
    // Lets each play parameters' generator check the marking (check(params, every place)).
    // Every check runs; when any fails one box ("Error") says the automatic marking will not
    // always fill the level. Answers whether all passed.
    bool check_auto_marking(const std::function<bool(const PlayParams&, const Places&)>& check) const;

    // The repairs of a load, public for the editor and the tests.
    void fix_place_ids();
    void check_levels();
    void rebuild_dyn_objs();
    int count_empty_places() const;
    void check_places_in_windows() const;

    // ---- Members --------------------------------------------------------------------
    const LevelTexts& texts() const { return m_texts; }
    LevelTexts& texts() { return m_texts; }
    const std::vector<PlayParams>& play_params() const { return m_play_params; }
    std::vector<PlayParams>& play_params() { return m_play_params; }
    const std::vector<LevelWindow>& windows() const { return m_windows; }
    std::vector<LevelWindow>& windows() { return m_windows; }
    const std::vector<PlaneSize>& plane_sizes() const { return m_plane_sizes; }
    std::vector<PlaneSize>& plane_sizes() { return m_plane_sizes; }
    const Places& places() const { return m_places; }
    Places& places() { return m_places; }
    const DynObjInfos& dyn_objs() const { return m_dyn_objs; }
    DynObjInfos& dyn_objs() { return m_dyn_objs; }
    const DynObjInfos& description_dyn_objs() const { return m_description_dyn_objs; }
    DynObjInfos& description_dyn_objs() { return m_description_dyn_objs; }
    const DynObjInfos& stored_dyn_objs() const { return m_stored_dyn_objs; }
    const std::string& music_playlist() const { return m_music_playlist; }
    const std::string& ambient_sounds() const { return m_ambient_sounds; }
    std::int32_t prize() const { return m_prize; }
    std::int32_t result_default() const { return m_result_default; }
    std::int32_t result_default_delta() const { return m_result_default_delta; }
    const std::vector<PersonParamsPtr>& persons() const { return m_persons; }
    std::vector<PersonParamsPtr>& persons() { return m_persons; }
    const std::string& level_file_path_without_ext() const { return m_level_file_path_without_ext; }
    void set_level_file_path_without_ext(const std::string& p) { m_level_file_path_without_ext = p; }

private:
    // The marking file's records, or DamagedMarking (logged) when it cannot be read whole.
    void read_marking_file(const std::string& path);
    void read_dyn_obj(const LevelInfo& info, const std::string& description_path,
                      const engine::XmlAttributesReader& reader, const engine::XmlDocument* document,
                      const std::string& key, int window, std::vector<std::pair<std::string, std::string>>& bindings);
    Place* find_place_by_obj_name(const std::string& name);

    LevelTexts m_texts;
    std::vector<PlayParams> m_play_params;
    std::vector<LevelWindow> m_windows;
    std::vector<PlaneSize> m_plane_sizes;
    Places m_places;
    DynObjInfos m_dyn_objs;
    DynObjInfos m_description_dyn_objs;
    DynObjInfos m_stored_dyn_objs;
    DynObjInfos m_stored_snapshot;
    std::string m_music_playlist;
    std::string m_ambient_sounds;
    std::int32_t m_prize = 0;
    std::int32_t m_result_default = 0;
    std::int32_t m_result_default_delta = 0;
    std::int32_t m_next_place_id = 0;
    bool m_marking_file_read = false;
    std::vector<PersonParamsPtr> m_persons;
    std::string m_level_file_path_without_ext;
};

// The held form of a level's data (the shell prepares a level's screen with it).
class LevelMarking : public LevelMarkingData {};

// Whether a path from a data file stays inside the data root: relative, and no ".."
// that climbs above its start.
bool path_stays_in_data_root(const std::string& path);

} // namespace korvo::game::logic
