#pragma once
// Play results kept for every player of the machine in one file ("saves/results.bin"):
// the records of each level (every completion appends one) and named tables of
// whole-game results that keep only the best few. The whole file is written after
// every change; docs/formats/results-bin.md gives its layout.
#include "k/io/object.h"
#include "k/str_dup.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::game::core {

// An int32 kept in memory and in the file as a masked value with a check word, so
// that a score edited by hand is noticed. A failed check is remembered process-wide;
// the next save of the results then writes an empty store.
class ProtectedInt {
public:
    ProtectedInt() { set(0); }
    explicit ProtectedInt(std::int32_t value) { set(value); }

    void set(std::int32_t value);
    // The value; a failed check notes the tampering and answers 0.
    std::int32_t get() const;
    bool intact() const;

    void write(io::OStream& out) const;
    bool read(io::IStream& in);

    static bool tampering_detected();
    static void clear_tampering();

private:
    std::uint32_t m_masked = 0;
    std::uint32_t m_check = 0;
};

// Every result: an io::Object that can be compared with another of its kind.
class PlayResultI : public io::Object {
public:
    virtual bool equals(const PlayResultI& other) const = 0;
    // This result ranks below the other.
    virtual bool is_worse_than(const PlayResultI& other) const = 0;
};
using PlayResultPtr = std::shared_ptr<PlayResultI>;

// A result that belongs to one level.
class LevelResultBase : public PlayResultI {
public:
    LevelResultBase() = default;
    LevelResultBase(StrDup player_name, StrDup level_id) : m_player_name(player_name), m_level_id(level_id) {}

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    StrDup player_name() const { return m_player_name; }
    StrDup level_id() const { return m_level_id; }

private:
    StrDup m_player_name;
    StrDup m_level_id;
};
using LevelResultPtr = std::shared_ptr<LevelResultBase>;

class ScoreLevelResult : public LevelResultBase {
public:
    ScoreLevelResult() = default;
    ScoreLevelResult(StrDup player_name, StrDup level_id, std::int32_t score)
        : LevelResultBase(player_name, level_id), m_score(score) {}

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    bool equals(const PlayResultI& other) const override;
    bool is_worse_than(const PlayResultI& other) const override;

    std::int32_t score() const { return m_score.get(); }

private:
    ProtectedInt m_score;
};

class GameScoreResult : public PlayResultI {
public:
    GameScoreResult() = default;
    explicit GameScoreResult(std::int32_t score) : m_score(score) {}

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    bool equals(const PlayResultI& other) const override;
    bool is_worse_than(const PlayResultI& other) const override;

    std::int32_t score() const { return m_score.get(); }

private:
    ProtectedInt m_score;
};

// A whole-game time: the shorter time ranks higher.
class GameTimeResult : public PlayResultI {
public:
    GameTimeResult() = default;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    bool equals(const PlayResultI& other) const override;
    bool is_worse_than(const PlayResultI& other) const override;

    std::int32_t time() const { return m_time.get(); }
    // For tools and tests; the game reads times only from files.
    void set_time(std::int32_t time) { m_time.set(time); }

private:
    ProtectedInt m_time;
};

class ResultEntry {
public:
    ResultEntry() = default;
    ResultEntry(std::string player_name, PlayResultPtr result)
        : player_name(std::move(player_name)), result(std::move(result)) {}
    virtual ~ResultEntry() = default;

    std::string player_name;
    PlayResultPtr result;
};

// Entry a before entry b exactly when b's result is worse than a's.
struct ResultEntryOrder {
    bool operator()(const ResultEntry& a, const ResultEntry& b) const
    {
        return b.result->is_worse_than(*a.result);
    }
};

// Level ids ordered by their text, byte by byte.
struct LevelIdTextLess {
    bool operator()(StrDup a, StrDup b) const { return a.view() < b.view(); }
};

class ResultsManager {
public:
    using Table = std::multiset<ResultEntry, ResultEntryOrder>;
    using Tables = std::map<std::string, Table, std::less<>>;
    using LevelResults = std::map<StrDup, std::vector<LevelResultPtr>, LevelIdTextLess>;

    // Creates the folders of the path and loads the file.
    ResultsManager(std::string path, std::int32_t capacity);
    virtual ~ResultsManager() = default;
    ResultsManager(const ResultsManager&) = delete;
    ResultsManager& operator=(const ResultsManager&) = delete;

    // True when the file was read. A file that cannot be read is renamed aside
    // (logged) and the store starts empty; the damaged file is never overwritten.
    bool load();
    // Writes beside the file and renames into place; false when anything failed, and
    // then the previous file is untouched.
    bool save();
    void clear();

    void add(const LevelResultPtr& result);
    // The level's score results, best first (ties in order of addition), at most
    // max_count of them (-1: all).
    std::vector<LevelResultPtr> results_of(StrDup level_id, unsigned max_count) const;
    // Index of that very object in results_of its level, or -1.
    std::int32_t place_of(const LevelResultPtr& result) const;
    // Adds, cuts the table to the capacity, saves; answers the entry's place (1 the
    // best) or 0 when it was cut off.
    std::int32_t add_to_table(std::string_view key, const ResultEntry& entry);
    std::vector<ResultEntry> table_top(std::string_view key, unsigned max_count) const;
    // Whether the result is the one added last, in this run of the game: the tables show
    // the player where their new entry landed. Nothing of it is saved.
    bool is_latest(const PlayResultI* result) const { return result && result == m_latest.lock().get(); }

    const std::string& path() const { return m_path; }
    std::int32_t capacity() const { return m_capacity; }
    const Tables& tables() const { return m_tables; }
    const LevelResults& level_results() const { return m_level_results; }

    // Direct access for tools and the benchmark (nothing is saved).
    LevelResults& mutable_level_results() { return m_level_results; }

    // The store's payload without the stream header (the benchmark and tests use it).
    void write_store(io::OStream& out) const;
    // Throws korvo::io::Failure on damage (the stream must throw on failure).
    void read_store(io::IStream& in);
    // Whether the file reads whole as a results file; nothing is loaded, moved or logged.
    static bool file_is_whole(const std::string& path);

private:
    struct Scratch {};
    explicit ResultsManager(Scratch);

    std::string m_path;
    std::int32_t m_capacity;
    Tables m_tables;
    LevelResults m_level_results;
    std::weak_ptr<const PlayResultI> m_latest;
};

// "stars_by_contour" 0, "loupe" 1; any other text logs and gives 2.
std::int32_t tip_type_from_str(std::string_view text);

// Makes sure the factories of the result classes are registered (reading a file
// needs them; the static library would otherwise leave them out).
void register_result_factories();

} // namespace korvo::game::core
