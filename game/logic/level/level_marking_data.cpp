// The marking file of a level (an object stream), its reconciliation with the level
// description and the repairs of inconsistent markings.
#include "game/logic/level/level_marking_data.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "game/logic/data/description_reads.h"
#include "game/logic/level/indexed_flags.h"
#include "game/logic/level/record_io.h"
#include "k/exception.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/math/to_string.h"
#include "k/profiler.h"
#include "k/random.h"
#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "data_access/xml_document.h"

namespace korvo::game::logic {

namespace {

// Loads a level's description and its binary marking file, brings the two into agreement and
// writes the marking back. load fills the object in a fixed order: description, marking file,
// dynamic objects of the description, then optional checks, and last the step of the play
// parameters on the places. Dynamic objects are held both as edited and as the description gave
// them, and the copy saved with the marking tells whether the description has changed since.
// Places and dynamic-object states are tied by place id, which the queries and the level repairs
// rely on.
engine::ConfigValueReadOnly<bool> g_check_empty_places("debug/@check_empty_places", false);
// Looked at only in the checking branch of load, so a load with check set to false ignores it.
engine::ConfigValueReadOnly<bool> g_check_places_in_window("debug/@check_places_in_window", false);
engine::ConfigValueReadOnly<std::string> g_play_mode_prefer("debug/@play_mode_prefer", "");

korvo::LogChannel& marking_log()
{
    // A function-local static is built on first use, so logging works even when called while other
    // globals are still being initialised.
    static korvo::LogChannel channel("Logic.LevelMarking", korvo::log_kind_error);
    return channel;
}

LevelMarkingHooks& hooks_storage()
{
    static LevelMarkingHooks hooks;
    return hooks;
}

void show_box(const std::string& caption, const std::string& text)
{
    // Calling an empty std::function throws std::bad_function_call, hence the test before the
    // call.
    if (hooks_storage().message_box)
        hooks_storage().message_box(caption, text);
    else
        ::korvo::default_warning_channel.entry() << caption << ": " << text << std::endl;
}

// The smallest records: a place of the older versions (no block record), a dynamic object
// of version 0.
constexpr std::size_t place_min_bytes = 1 + 4 + 4 + 4 + 4 + 8 + 5;
// Adds up to 26 bytes, against 30 for a place. The list reads take these as the least size of one
// element, so they must not exceed the smallest record that any supported version can hold.
constexpr std::size_t dyn_obj_min_bytes = 1 + 4 + 4 + 4 + 1 + 4 + 4 + 4;

// Reads past a list that older versions stored and nothing uses now, so that the stream stands at
// the next field. element_bytes must not exceed 16, the size of the buffer.
void skip_old_list(io::IStream& in, std::size_t element_bytes)
{
    std::int32_t count = 0;
    if (!rec::get_count(in, count, element_bytes))
        return;
    char buffer[16];
    // Stops at the first failed read, so a count larger than the data does not keep the loop
    // running.
    for (std::int32_t i = 0; i < count && !in.fail(); ++i)
        in.read(buffer, element_bytes);
}

// A position of the level check: its level, the record it changes and the insertion order.
struct LevelEntry {
    std::int32_t level;
    std::size_t order;
    // Points into the vectors of m_dyn_objs or m_places, so these must not grow or shrink while
    // entries are in use.
    Position* position;
};

void sort_entries(std::vector<LevelEntry>& m)
{
    // The sort is stable, so positions of equal level keep the order in which they were collected.
    // The renumbering that follows depends on this to give the same result each time.
    std::stable_sort(m.begin(), m.end(), [](const LevelEntry& a, const LevelEntry& b) { return a.level < b.level; });
}

} // namespace

// Replaces the whole set: a hook left empty in the argument becomes empty here, even if one was
// set before.
void set_level_marking_hooks(LevelMarkingHooks hooks) { hooks_storage() = std::move(hooks); }
const LevelMarkingHooks& level_marking_hooks() { return hooks_storage(); }

bool path_stays_in_data_root(const std::string& path)
{
    return path_stays_in_root(path);
}

// Leaves the level's base path alone, because load_level sets it just before load calls this.
void LevelMarkingData::clear()
{
    m_play_params.clear();
    m_windows.clear();
    m_plane_sizes.clear();
    m_places.clear();
    m_dyn_objs.clear();
    m_description_dyn_objs.clear();
    m_persons.clear();
    m_music_playlist.clear();
    m_ambient_sounds.clear();
    m_texts.start_dialog_id.clear();
    m_texts.complete_dialog_id.clear();
    m_next_place_id = 0;
    m_marking_file_read = false;
}

void LevelMarkingData::load_level(const LevelInfo& info)
{
    // Kept for later: save and check_marking_for_play work out the marking path from this member,
    // not from the LevelInfo.
    m_level_file_path_without_ext = info.level_path;
    load(info, true);
}

void LevelMarkingData::load(const LevelInfo& info, bool check)
{
    korvo::ProfileScope scope("LevelMarkingData::load()");
    clear();
    const std::string description = info.level_path + ".xml";
    load_level_xml(info, description);

    const std::string marking_path = level_data_files(info.level_path).level_marking_file_path;
    bool exists = false;
    // A path that leaves the data root is logged and then treated like a missing file, so the load
    // goes on without a marking.
    if (!marking_path.empty() && !path_stays_in_data_root(marking_path)) {
        marking_log().entry() << "The marking file path leaves the data folder and is not read: " << marking_path
                              << std::endl;
    } else if (!marking_path.empty() && engine::data_file_exists(marking_path)) {
        exists = true;
        read_marking_file(marking_path);
    }
    // Reached only if the reading did not throw. After a damaged file the flag keeps the false
    // that clear gave it, and the object is left partly filled.
    m_marking_file_read = exists;

    load_dyn_objs_xml(info, description);

    // The snapshot is the description's dynamic objects as they were at the last save. If they
    // equal the fresh read, the description has not changed and the editor's version is kept;
    // otherwise the description wins and the edits are dropped. Files before version 3 give an
    // empty snapshot, which matches only a description without dynamic objects.
    if (exists && m_description_dyn_objs == m_stored_snapshot) {
        m_dyn_objs = m_stored_dyn_objs;
    } else {
        m_dyn_objs = m_description_dyn_objs;
        if (exists) {
            // A state with place id -1 is tied to no place. Only if there is such a state is the
            // user warned and the levels laid out anew.
            bool own_presentation = false;
            for (const DynObjInfo& d : m_dyn_objs)
                for (const DynObjStateData& s : d.states)
                    own_presentation = own_presentation || s.place_id == -1;
            if (own_presentation) {
                show_box("Warning", "DynObjs изменились в xml и будут пересозданы. Проверьте корректность объектов в "
                                    "редакторе и сохраните разметку");
                rebuild_dyn_objs();
            }
        }
    }

    if (check) {
        korvo::ProfileScope check_scope("check");
        for (Place& place : m_places)
            if (!place.obj_name().empty() && !(info.catalogue && info.catalogue.exist(place.obj_name())))
                place.m_obj_creation_data.obj_name = StrDup();
        // Runs after m_dyn_objs has been chosen above, since it renumbers those states together
        // with the free places.
        check_levels();
        if (g_check_empty_places.get()) {
            int empty = count_empty_places();
            if (empty != 0)
                soft_check_failed("Пустых точек разметки: " + std::to_string(empty));
        }
        if (g_check_places_in_window.get())
            check_places_in_windows();
    }

    // Done whether or not check is set, and last, so the play parameters work on places whose ids,
    // names and levels have already been repaired.
    const auto read = read_description_document(description);
    for (const PlayParams& params : m_play_params)
        params.apply_to_marking(info.catalogue, read->document, "root/" + params.node_path() + "/necessary_objects",
                                m_places);
}

void LevelMarkingData::check_marking_for_play() const
{
    // The flag is also false when the marking path was empty or refused, so those cases are judged
    // like a missing file.
    if (m_marking_file_read)
        return;
    // Play parameters without necessary objects ask for nothing; one record that does ask is
    // enough to refuse the level.
    const bool asks_for_objects = std::any_of(m_play_params.begin(), m_play_params.end(), [](const PlayParams& params) {
        return params.necessary_objects() && params.necessary_objects()->asks_for_objects();
    });
    if (!asks_for_objects)
        return;
    const std::string path = level_data_files(m_level_file_path_without_ext).level_marking_file_path;
    marking_log().entry() << "The marking file " << path << " of the level " << m_level_file_path_without_ext
                          << " is missing: its task asks for objects that only the marking places, so the level "
                             "cannot be played"
                          << std::endl;
    KORVO_THROW(DamagedMarking("The marking file is missing: " + path));
}

void LevelMarkingData::read_marking_file(const std::string& path)
{
    std::string bytes;
    if (!engine::read_data_file(path, bytes)) {
        marking_log().entry() << "Could not read the marking file " << path << std::endl;
        KORVO_THROW(DamagedMarking("The marking file cannot be read: " + path));
    }
    io::MemStream in(std::move(bytes));
    in.read_header();
    load_user_marking(in);
    // What was read before the damage is no level: its places, and with them the
    // objects of its task, are missing, and a task without them counts as done at once.
    if (in.fail()) {
        marking_log().entry() << "The marking file " << path << " is damaged; the level cannot be played" << std::endl;
        KORVO_THROW(DamagedMarking("The marking file is damaged: " + path));
    }
}

// Reads the fields in the order write_user_marking puts them, with the differences of older
// versions. Version 0 has two extra lists before the places, version 2 two after them, version 3
// brought the dynamic objects and version 4 the next free id. Read errors are not handled here;
// read_marking_file tests the stream once at the end.
void LevelMarkingData::load_user_marking(io::IStream& in)
{
    korvo::ProfileScope scope("LevelMarkingData::load_user_marking()");
    std::uint8_t version = 0;
    rec::get_u8(in, version);
    if (version == 0) {
        skip_old_list(in, 16);
        skip_old_list(in, 8);
    }
    rec::get_list(in, m_places, place_min_bytes, [&](Place& p) { p.load(in); });
    if (version == 2) {
        skip_old_list(in, 4);
        skip_old_list(in, 4);
    }
    if (version >= 3) {
        rec::get_list(in, m_stored_dyn_objs, dyn_obj_min_bytes, [&](DynObjInfo& d) { d.load(in); });
        rec::get_list(in, m_stored_snapshot, dyn_obj_min_bytes, [&](DynObjInfo& d) { d.load(in); });
    } else {
        // Emptied because clear does not touch these two lists, and those of a level loaded
        // earlier would otherwise be compared with this one.
        m_stored_dyn_objs.clear();
        m_stored_snapshot.clear();
    }
    if (version >= 4)
        rec::get_i32(in, m_next_place_id);
    // Before version 4 no next id was stored, so m_next_place_id keeps its earlier value, 0 after
    // clear, and is moved here past the ids in use.
    fix_place_ids();
}

// Writes the newest layout whatever version was read. A change of fields or order needs a new
// file_version and a matching branch in load_user_marking.
void LevelMarkingData::write_user_marking(io::OStream& out) const
{
    rec::put_u8(out, file_version);
    rec::put_list(out, m_places, [&](const Place& p) { p.save(out); });
    rec::put_list(out, m_dyn_objs, [&](const DynObjInfo& d) { d.save(out); });
    // Writes the description's current objects, not the snapshot that was read, so the next load
    // finds them equal and keeps the edited ones.
    rec::put_list(out, m_description_dyn_objs, [&](const DynObjInfo& d) { d.save(out); });
    rec::put_i32(out, m_next_place_id);
}

void LevelMarkingData::save() const
{
    const std::string path = level_data_files(m_level_file_path_without_ext).level_marking_file_path;
    if (!path_stays_in_data_root(path)) {
        marking_log().entry() << "Refused to write the marking file outside the data folder: \"" << path << "\""
                              << std::endl;
        KORVO_THROW(io::Failure("The marking file path leaves the data folder: " + path));
    }
    // The whole record is made in memory, then written beside the target and renamed
    // into place, so a failure never leaves a half-written marking behind.
    io::MemStream out;
    // Set before the first write, so that a failed write throws before the target file is touched.
    out.exceptions(io::Stream::badbit | io::Stream::failbit | io::Stream::incompletebit);
    out.write_header();
    write_user_marking(out);
    const std::string target = korvo::resolve_path(path);
    if (!korvo::write_file_atomic(target, out.str()))
        KORVO_THROW(io::Failure("Could not write the marking file: " + target));
}

void LevelMarkingData::set_places(const Places& places)
{
    // places() hands out m_places itself, so a caller may pass the same object back; then there is
    // nothing to copy.
    if (&places != &m_places)
        m_places = places;
}

// The pointer goes into m_dyn_objs and is valid only until that list is changed or reloaded. If
// ids repeat, the first match is returned.
const DynObjInfo* LevelMarkingData::dyn_obj_info(const std::string& id) const
{
    for (const DynObjInfo& d : m_dyn_objs)
        if (d.id == id)
            return &d;
    return nullptr;
}

std::pair<std::string, int> LevelMarkingData::dyn_obj_state_of_place(std::int32_t place_id) const
{
    // States without a place also carry -1, so searching for it would wrongly match one of them.
    if (place_id != -1)
        for (const DynObjInfo& d : m_dyn_objs)
            for (std::size_t i = 0; i < d.states.size(); ++i)
                if (d.states[i].place_id == place_id)
                    return {d.id, static_cast<int>(i)};
    return {std::string(), -1};
}

bool LevelMarkingData::is_place_in_dyn_obj(std::int32_t place_id) const
{
    // Tells by the id being empty, so a dynamic object must have a non-empty id for its places to
    // count as taken.
    return !dyn_obj_state_of_place(place_id).first.empty();
}

Places LevelMarkingData::free_places() const
{
    Places free;
    for (const Place& p : m_places)
        if (!is_place_in_dyn_obj(p.id))
            free.push_back(p);
    return free;
}

bool LevelMarkingData::check_auto_marking(const std::function<bool(const PlayParams&, const Places&)>& check) const
{
    const Places all = m_places;
    bool passed = true;
    // With an empty check function nothing can fail and the answer is true.
    for (const PlayParams& params : m_play_params)
        if (check && !check(params, all))
            passed = false;
    if (!passed)
        show_box("Error", "Алгоритм авторазметки не всегда сможет заполнить уровень в соответствии с заданием "
                          "(m_level_file_path_without_ext = " +
                              m_level_file_path_without_ext + ")");
    return passed;
}

// The reference goes into m_play_params and lasts only while that list is unchanged. A preferred
// mode that the level does not have falls through to the random choice.
const PlayParams& LevelMarkingData::play_params_rand() const
{
    const std::string& prefer = g_play_mode_prefer.get();
    if (!prefer.empty()) {
        PlayMode mode = play_mode_from_str(prefer);
        for (const PlayParams& p : m_play_params)
            if (p.play_mode == mode)
                return p;
    }
    // An empty list must be caught here, because the modulo below would divide by zero.
    if (m_play_params.empty()) {
        korvo::SourceLocation where{"logic\\LevelMarkingData", 698,
                                    "korvo::game::logic::LevelMarkingData::play_params_rand"};
        korvo::raise(where, std::runtime_error("LevelMarkingData::m_play_params.empty()"));
    }
    return m_play_params[static_cast<std::size_t>(korvo::rand()) % m_play_params.size()];
}

// The first place with an id keeps it and later ones get new ids. With ids 5, 5, 0 and a next id
// of 0, the second place takes 0, the third then counts as a duplicate and takes 1, and the next
// id ends at 2.
void LevelMarkingData::fix_place_ids()
{
    std::set<std::int32_t> seen;
    bool repaired = false;
    for (Place& place : m_places) {
        if (seen.count(place.id)) {
            while (seen.count(m_next_place_id))
                ++m_next_place_id;
            place.id = m_next_place_id++;
            repaired = true;
        }
        seen.insert(place.id);
    }
    // Needed even without duplicates: the next id handed out must not belong to a place already
    // there.
    while (seen.count(m_next_place_id))
        ++m_next_place_id;
    if (repaired)
        soft_check_failed("Есть точки разметки с одинаковым ID. ID скорректированы.\nПроверьте корректность уровня и "
                          "сохраните разметку");
}

// Works plane by plane; positions on a plane outside m_plane_sizes are not looked at. Levels are
// rewritten only on planes where a clash was found.
void LevelMarkingData::check_levels()
{
    for (int p = 0; p < static_cast<int>(m_plane_sizes.size()); ++p) {
        std::vector<LevelEntry> m;
        bool clash = false;
        auto add = [&](Position& position, bool first) {
            // Only the first position of an object or place can raise a clash, but it is compared
            // with all those collected before it, later states included.
            if (first && std::any_of(m.begin(), m.end(),
                                     [&](const LevelEntry& e) { return e.level == position.level(); }))
                clash = true;
            m.push_back(LevelEntry{position.level(), m.size(), &position});
        };
        for (DynObjInfo& d : m_dyn_objs)
            for (std::size_t i = 0; i < d.states.size(); ++i)
                if (d.states[i].position.plane == p)
                    add(d.states[i].position, i == 0);
        for (Place& place : m_places) {
            // Such a place is represented by its dynamic object's states, already collected above.
            if (is_place_in_dyn_obj(place.id))
                continue;
            auto& positions = place.m_obj_creation_data.positions;
            for (std::size_t i = 0; i < positions.size(); ++i)
                if (positions[i].plane == p)
                    add(positions[i], i == 0);
        }
        if (!clash)
            continue;
        soft_check_failed("Есть позиции у объектов одной плоскости с одинаковым уровнем");
        sort_entries(m);
        // Levels become 0, 1, 2 and so on in sorted order. Collected levels 3, 1, 3 turn into 1,
        // 0, 2: the lowest stays lowest, and the two equal ones are parted in collecting order.
        for (std::size_t k = 0; k < m.size(); ++k)
            m[k].position->set_level(static_cast<std::int32_t>(k));
        soft_check_failed("Уровни позиций скорректированы. Проверьте и сохраните разметку");
    }
}

// Puts the dynamic-object states of each plane at levels 0 to n-1 in their present order and lifts
// the free places above them.
void LevelMarkingData::rebuild_dyn_objs()
{
    for (int p = 0; p < static_cast<int>(m_plane_sizes.size()); ++p) {
        std::vector<LevelEntry> states;
        for (DynObjInfo& d : m_dyn_objs)
            for (DynObjStateData& s : d.states)
                if (s.position.plane == p)
                    states.push_back(LevelEntry{s.position.level(), states.size(), &s.position});
        sort_entries(states);
        const std::int32_t n = static_cast<std::int32_t>(states.size());
        for (std::int32_t k = 0; k < n; ++k)
            states[static_cast<std::size_t>(k)].position->set_level(k);

        std::vector<Position*> others;
        for (Place& place : m_places) {
            if (is_place_in_dyn_obj(place.id))
                continue;
            for (Position& position : place.m_obj_creation_data.positions)
                if (position.plane == p)
                    others.push_back(&position);
        }
        // Starting from n means that an empty list, or places already at n or higher, leads to no
        // shift. With n = 3 and places at 1 and 4, low is 1 and both rise by 2, to 3 and 6,
        // keeping their distance.
        std::int32_t low = n;
        for (const Position* position : others)
            low = std::min(low, position->level());
        if (low < n)
            for (Position* position : others)
                position->set_level(position->level() + (n - low));
    }
}

int LevelMarkingData::count_empty_places() const
{
    return static_cast<int>(
        std::count_if(m_places.begin(), m_places.end(), [](const Place& p) { return p.obj_name().empty(); }));
}

void LevelMarkingData::check_places_in_windows() const
{
    for (const Place& place : m_places)
        for (const Position& position : place.m_obj_creation_data.positions) {
            // The cast cuts off the fraction, and the right and bottom edges are outside: for x =
            // 0 and width = 100, 99.9 counts as 99 and is inside, while 100 is not.
            const int x = static_cast<int>(position.point.x), y = static_cast<int>(position.point.y);
            bool inside = false;
            // A window index that is negative or past the list leaves the position counted as
            // outside.
            if (position.window >= 0 && position.window < static_cast<int>(m_windows.size())) {
                const LevelWindow& w = m_windows[static_cast<std::size_t>(position.window)];
                inside = w.x <= x && x < w.x + w.width && w.y <= y && y < w.y + w.height;
            }
            if (!inside)
                soft_check_failed("Точка разметки вне окна: " + math::to_string(position.point));
        }
}

} // namespace korvo::game::logic
