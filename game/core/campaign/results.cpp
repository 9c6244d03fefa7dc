/*
 * Keeps results in memory and in one file, both as ranked tables under a key and as lists per
 * level. Scores and times are held in ProtectedInt, where a check word that does not match sets
 * one flag for the whole program. add(), add_to_table() and clear() each write the whole store
 * through save(), which empties it first when that flag is set. Reading rebuilds the results by
 * class, so the constructors register the factories before anything is read.
 */
#include "game/core/campaign/results.h"

#include "game/lib/enum_string.h"
#include "k/io/file.h"
#include "k/io/shared.h"
#include "k/io/str_dup_io.h"
#include "k/io/stream.h"
#include "k/log.h"

#include <algorithm>
#include <atomic>

namespace korvo::game::core {

namespace {

LogChannel& results_log()
{
    static LogChannel channel("game.results", log_kind_warning);
    return channel;
}

// Shared by all values: whichever one fails its check, the next save() learns of it. Being atomic,
// it can be set and read from different threads without a data race.
std::atomic<bool> g_tampered{false};

// The mask and the check word make a hand-edited value fail the check; they are no
// secret, only a guard against casual edits.
constexpr std::uint32_t value_mask = 0x5A17C3E9u;
constexpr std::uint32_t check_mask = 0xC0FFEE11u;

// n must lie between 1 and 31: for 0 the right shift would be by 32, which is undefined for a
// 32-bit value. The one caller passes 7.
std::uint32_t rotl(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// Computed from the plain value, not the masked one, with unsigned arithmetic that wraps. For 0
// the rotated and multiplied terms vanish and the check word is check_mask itself. Changing a mask
// or the multiplier makes the values in existing files fail their check.
std::uint32_t check_of(std::uint32_t value) { return rotl(value, 7) ^ check_mask ^ (value * 2654435761u); }

void read_version_block(io::IStream& in, std::int32_t& version) { in.read_pod(version); }

// A result's one protected value in a version block of its own (version 0); a block
// of another version leaves the value as it was.
void write_value_block(io::OStream& out, const ProtectedInt& value)
{
    out.write_pod(std::int32_t(0));
    value.write(out);
}

void read_value_block(io::IStream& in, ProtectedInt& value)
{
    // Starts at -1 so that a read that delivers nothing is not taken for version 0.
    std::int32_t version = -1;
    read_version_block(in, version);
    if (version == 0)
        value.read(in);
}

} // namespace

// ---- ProtectedInt -----------------------------------------------------------------------

void ProtectedInt::set(std::int32_t value)
{
    // The cast lets negative numbers pass through the mask and back unchanged. For 100 (0x64) the
    // stored word is 0x5A17C3E9 ^ 0x64 = 0x5A17C38D, and get() applies the same mask again to
    // recover 100.
    const auto v = static_cast<std::uint32_t>(value);
    m_masked = v ^ value_mask;
    m_check = check_of(v);
}

bool ProtectedInt::intact() const { return check_of(m_masked ^ value_mask) == m_check; }

std::int32_t ProtectedInt::get() const
{
    // A value that fails the check reads as 0 instead of some arbitrary number, and the flag makes
    // the next save() reset the results.
    if (!intact()) {
        g_tampered = true;
        return 0;
    }
    return static_cast<std::int32_t>(m_masked ^ value_mask);
}

void ProtectedInt::write(io::OStream& out) const
{
    out.write_pod(m_masked);
    out.write_pod(m_check);
}

bool ProtectedInt::read(io::IStream& in)
{
    // Both words go into locals first: a stream that ends between them leaves the old pair, whose
    // halves still belong together.
    std::uint32_t masked = 0, check = 0;
    if (!in.read_pod(masked) || !in.read_pod(check))
        return false;
    m_masked = masked;
    m_check = check;
    if (!intact()) {
        g_tampered = true;
        results_log().entry() << "A result in the results file fails its check; the results will be reset."
                              << std::endl;
    }
    // True means that both words were read, not that they match. A failed check shows through the
    // flag and the log, and get() then answers 0.
    return true;
}

bool ProtectedInt::tampering_detected() { return g_tampered; }
void ProtectedInt::clear_tampering() { g_tampered = false; }

// ---- Result classes ---------------------------------------------------------------------

void LevelResultBase::save(io::OStream& out) const
{
    out.write_pod(std::int32_t(0));
    out << m_player_name << m_level_id;
}

void LevelResultBase::load(io::IStream& in)
{
    std::int32_t version = -1;
    read_version_block(in, version);
    if (version == 0)
        in >> m_player_name >> m_level_id;
}

void ScoreLevelResult::save(io::OStream& out) const
{
    // The base writes its own version block ahead of the score's block, so load() has to read the
    // two in this same order.
    LevelResultBase::save(out);
    write_value_block(out, m_score);
}

void ScoreLevelResult::load(io::IStream& in)
{
    LevelResultBase::load(in);
    read_value_block(in, m_score);
}

bool ScoreLevelResult::equals(const PlayResultI& other) const
{
    // The cast gives null for a result of another class, so results of different kinds are neither
    // equal nor worse than one another.
    auto* o = dynamic_cast<const ScoreLevelResult*>(&other);
    return o && o->score() == score();
}

bool ScoreLevelResult::is_worse_than(const PlayResultI& other) const
{
    auto* o = dynamic_cast<const ScoreLevelResult*>(&other);
    return o && score() < o->score();
}

void GameScoreResult::save(io::OStream& out) const
{
    write_value_block(out, m_score);
}

void GameScoreResult::load(io::IStream& in)
{
    read_value_block(in, m_score);
}

bool GameScoreResult::equals(const PlayResultI& other) const
{
    auto* o = dynamic_cast<const GameScoreResult*>(&other);
    return o && o->score() == score();
}

bool GameScoreResult::is_worse_than(const PlayResultI& other) const
{
    auto* o = dynamic_cast<const GameScoreResult*>(&other);
    return o && score() < o->score();
}

void GameTimeResult::save(io::OStream& out) const
{
    write_value_block(out, m_time);
}

void GameTimeResult::load(io::IStream& in)
{
    read_value_block(in, m_time);
}

bool GameTimeResult::equals(const PlayResultI& other) const
{
    auto* o = dynamic_cast<const GameTimeResult*>(&other);
    return o && o->time() == time();
}

bool GameTimeResult::is_worse_than(const PlayResultI& other) const
{
    auto* o = dynamic_cast<const GameTimeResult*>(&other);
    // A longer time is the worse one, the reverse of the score classes: 90 is worse than 75.
    return o && time() > o->time();
}

void register_result_factories()
{
    factory_of<ScoreLevelResult>();
    factory_of<GameScoreResult>();
    factory_of<GameTimeResult>();
}

// ---- ResultsManager ---------------------------------------------------------------------

ResultsManager::ResultsManager(std::string path, std::int32_t capacity)
    : m_path(std::move(path)), m_capacity(capacity)
{
    // The order matters: load() reads the file at once and needs the factories, and the folder has
    // to be there for the saves that follow.
    register_result_factories();
    create_directories_for(m_path);
    load();
}

// An instance without a path that loads nothing. file_is_whole() fills it through read_store(),
// which does not look at the capacity, so 0 cuts nothing.
ResultsManager::ResultsManager(Scratch) : m_capacity(0) { register_result_factories(); }

bool ResultsManager::file_is_whole(const std::string& path)
{
    std::string bytes;
    if (!file_exists(path) || !read_file(path, bytes))
        return false;
    try {
        io::MemStream in(bytes);
        // With exceptions on, a stream failure ends in the catch below, as does the Failure that
        // read_store() throws for a result it cannot rebuild.
        in.exceptions(io::Stream::failbit | io::Stream::badbit);
        in.read_header();
        // Parsing into a scratch store leaves the real results alone and, unlike load(), does not
        // move a damaged file aside.
        ResultsManager scratch{Scratch{}};
        scratch.read_store(in);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void ResultsManager::write_store(io::OStream& out) const
{
    // Layout: a version, the tables with their entries, then the levels with their results, each
    // group led by its count. read_store() follows the same sequence, so a change here needs its
    // counterpart there.
    out.write_pod(std::int32_t(0));
    io::write_count(out, m_tables.size());
    for (const auto& [key, table] : m_tables) {
        out << key;
        io::write_count(out, table.size());
        for (const ResultEntry& entry : table) {
            // Each table entry has a version word of its own ahead of the player's name; results
            // of levels are written without one here.
            out.write_pod(std::int32_t(0));
            out << entry.player_name;
            io::write_ptr(out, entry.result);
        }
    }
    io::write_count(out, m_level_results.size());
    for (const auto& [level_id, results] : m_level_results) {
        out << level_id;
        io::write_count(out, results.size());
        for (const LevelResultPtr& result : results)
            io::write_ptr(out, result);
    }
}

void ResultsManager::read_store(io::IStream& in)
{
    auto missing = [](const char* what) { throw io::Failure(what); };
    std::int32_t version = 0;
    in.read_pod(version);

    // Everything is read into locals and moved into the members at the very end, so a throw on the
    // way leaves the store as it was.
    Tables tables;
    std::int32_t count = 0;
    io::read_count(in, count);
    for (std::int32_t i = 0; i < count; ++i) {
        std::string key;
        in >> key;
        std::int32_t entries = 0;
        io::read_count(in, entries);
        Table table;
        for (std::int32_t e = 0; e < entries; ++e) {
            std::int32_t entry_version = 0;
            in.read_pod(entry_version);
            ResultEntry entry;
            in >> entry.player_name;
            io::read_ptr(in, entry.result);
            // add_to_table() turns away entries without a result, so a null here means that the
            // file is damaged or names a class with no factory.
            if (!entry.result)
                missing("a table entry without a result of a known class");
            table.insert(std::move(entry));
        }
        tables[key] = std::move(table);
    }

    LevelResults level_results;
    io::read_count(in, count);
    for (std::int32_t i = 0; i < count; ++i) {
        StrDup level_id;
        in >> level_id;
        std::vector<LevelResultPtr> results;
        std::int32_t n = 0;
        io::read_count(in, n);
        for (std::int32_t r = 0; r < n; ++r) {
            LevelResultPtr result;
            io::read_ptr(in, result);
            if (!result)
                missing("a level result of an unknown class");
            results.push_back(std::move(result));
        }
        level_results[level_id] = std::move(results);
    }
    // Catches a stream that fails without throwing, before its partial data can replace the
    // members.
    if (in.fail())
        missing("the results file ends early");
    m_tables = std::move(tables);
    m_level_results = std::move(level_results);
}

bool ResultsManager::load()
{
    remove_stale_temporaries(m_path);
    if (!file_exists(m_path))
        return false;
    try {
        io::IFStream in;
        in.exceptions(io::Stream::failbit | io::Stream::badbit);
        in.open(m_path);
        read_store(in);
        return true;
    } catch (const std::exception& e) {
        results_log().entry() << "The results file '" << m_path << "' cannot be read (" << e.what()
                              << "); it is kept aside and the results start empty." << std::endl;
    }
    // read_store() leaves the earlier contents in place when it throws, so they are dropped here
    // to make the results really start empty.
    m_tables.clear();
    m_level_results.clear();
    // Moved away so that the next save() does not write over the damaged file.
    keep_aside(m_path);
    return false;
}

bool ResultsManager::save()
{
    // Taken once, so that emptying the store and resetting the flag below follow the same answer.
    const bool tampered = ProtectedInt::tampering_detected();
    try {
        io::OFStream out;
        out.exceptions(io::Stream::failbit | io::Stream::badbit);
        if (!out.open_replacing(m_path))
            return false;
        // Done only after the file could be opened: a save that fails to open it leaves the
        // results in memory.
        if (tampered) {
            m_tables.clear();
            m_level_results.clear();
        }
        write_store(out);
        if (!out.commit()) {
            results_log().entry() << "The results could not be written to '" << m_path << "'." << std::endl;
            return false;
        }
    } catch (const std::exception& e) {
        results_log().entry() << "The results could not be written to '" << m_path << "': " << e.what()
                              << std::endl;
        return false;
    }
    // The flag goes down only after a successful commit; after a failed one it stays up and the
    // next save() resets the results again.
    if (tampered)
        ProtectedInt::clear_tampering();
    return true;
}

void ResultsManager::clear()
{
    m_tables.clear();
    m_level_results.clear();
    save();
}

void ResultsManager::add(const LevelResultPtr& result)
{
    EXPECT(result);
    if (!result)
        return;
    // The subscript creates the level's list on its first result. Results are appended in the
    // order of play and are not limited in number here.
    m_level_results[result->level_id()].push_back(result);
    m_latest = result;
    save();
}

std::vector<LevelResultPtr> ResultsManager::results_of(StrDup level_id, unsigned max_count) const
{
    std::vector<LevelResultPtr> out;
    auto it = m_level_results.find(level_id);
    if (it == m_level_results.end())
        return out;
    // Only results with a score can be ranked. This filter is also what makes the static_casts in
    // the sort below valid.
    for (const LevelResultPtr& r : it->second)
        if (dynamic_cast<const ScoreLevelResult*>(r.get()))
            out.push_back(r);
    // Highest score first, and the stable sort keeps equal scores in the order they were added.
    // Scores 50, 80, 80 with a max_count of 2 give both 80s, the earlier one first.
    std::stable_sort(out.begin(), out.end(), [](const LevelResultPtr& a, const LevelResultPtr& b) {
        return static_cast<const ScoreLevelResult&>(*a).score() > static_cast<const ScoreLevelResult&>(*b).score();
    });
    if (max_count < out.size())
        out.resize(max_count);
    return out;
}

std::int32_t ResultsManager::place_of(const LevelResultPtr& result) const
{
    if (!result)
        return -1;
    // -1 turned into unsigned is the largest value, so the list is not cut.
    const auto all = results_of(result->level_id(), static_cast<unsigned>(-1));
    // Compares pointers, not scores: another result with the same score is not a match. The place
    // counts from 0, unlike that of add_to_table(), which counts from 1 and uses 0 for none.
    auto it = std::find(all.begin(), all.end(), result);
    return it == all.end() ? -1 : static_cast<std::int32_t>(it - all.begin());
}

std::int32_t ResultsManager::add_to_table(std::string_view key, const ResultEntry& entry)
{
    EXPECT(entry.result);
    if (!entry.result)
        return 0;
    // Set before the table is cut, so an entry that ranks too low to stay is still the latest
    // result.
    m_latest = entry.result;
    auto it = m_tables.find(key);
    if (it == m_tables.end()) {
        it = m_tables.emplace(std::string(key), Table{}).first;
        it->second.insert(entry);
    } else {
        Table& table = it->second;
        // upper_bound() points behind the entries of equal rank, so an earlier result stays ahead
        // of a later tie.
        table.insert(table.upper_bound(entry), entry);
        // A negative capacity means no limit. With a capacity of 3 and four entries, the cut
        // starts at the fourth and removes it.
        if (m_capacity >= 0 && table.size() > static_cast<std::size_t>(m_capacity)) {
            auto cut = table.begin();
            std::advance(cut, m_capacity);
            table.erase(cut, table.end());
        }
    }
    save();
    Table& table = it->second;
    auto found = table.lower_bound(entry);
    // The place goes by rank, not by identity: an entry that ties with the second one gets place 2
    // even though it stands behind it. When nothing of equal rank is in the table, as after a cut,
    // the answer is 0.
    if (found == table.end() || ResultEntryOrder()(entry, *found))
        return 0;
    return 1 + static_cast<std::int32_t>(std::distance(table.begin(), found));
}

std::vector<ResultEntry> ResultsManager::table_top(std::string_view key, unsigned max_count) const
{
    std::vector<ResultEntry> out;
    auto it = m_tables.find(key);
    if (it == m_tables.end())
        return out;
    for (const ResultEntry& e : it->second) {
        // Tested before the entry is added, so a max_count of 0 gives an empty list.
        if (out.size() >= max_count)
            break;
        out.push_back(e);
    }
    return out;
}

std::int32_t tip_type_from_str(std::string_view text)
{
    // The order of the names matters, since the answer is a number found from this array alone; a
    // new name belongs at the end.
    static const char* const names[] = {"stars_by_contour", "loupe"};
    return lib::enum_from_string(names, text);
}

} // namespace korvo::game::core
