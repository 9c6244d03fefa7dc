// Profiles files as every version of the game wrote them, put together byte by byte from
// their documented layout (docs/formats/profiles-dat.md, object-stream.md) rather than by
// the writer under test: the reader takes each into the fields it held, and the writer
// puts each back in the current form, byte for byte.
#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/campaign_graph_groups.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_random_level.h"
#include "game/core/campaign/profiles.h"
#include "base/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string_view>

namespace core = korvo::game::core;
using korvo::StrDup;

namespace {

// Little-endian fields appended one by one.
class Bytes {
public:
    Bytes& u8(std::uint8_t v)
    {
        m_bytes.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& i32(std::int32_t v)
    {
        // The value goes through an unsigned type so that the right shifts of a negative number
        // bring in zeros rather than copies of the sign. The lowest byte goes out first: 450 is
        // 0x1C2 and becomes C2 01 00 00.
        const auto bits = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            u8(static_cast<std::uint8_t>(bits >> shift));
        return *this;
    }
    Bytes& f32(float v)
    {
        // The bit pattern is copied, not the value converted, so 10.5f keeps its fraction and
        // comes back exactly equal. It needs a float of four bytes, the size of the integer it is
        // copied into.
        std::int32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return i32(bits);
    }
    Bytes& text(std::string_view t)
    {
        // The length counts bytes and no terminator follows, so "0;1" takes seven bytes and an
        // empty text is four zero bytes. Use raw() where the layout has no length in front.
        i32(static_cast<std::int32_t>(t.size()));
        return raw(t);
    }
    Bytes& raw(std::string_view bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    const std::string& str() const { return m_bytes; }

private:
    std::string m_bytes;
};

// The records of an object stream with a header and sized objects, numbered as the game's
// writer numbers them: ids from 2 in the order the records are begun, a factory name in
// full at its first use and by its index (from 1) after it.
class ObjectRecords {
public:
    // A shared pointer: the object record with the payload that `payload` writes, then the
    // holder's count record.
    void holder(Bytes& out, std::string_view class_name, const std::function<void(Bytes&)>& payload)
    {
        // The id is taken before the payload runs, so an outer object is numbered ahead of those
        // inside it. In profiles_file the profile gets 2, the player 3 and the progress 4; the
        // count records follow from the inside out as 5, 6 and 7.
        begin_record(out, class_name);
        // The payload is gathered apart because its size stands in front of it. That size takes in
        // the complete records of nested objects, their count records too.
        Bytes inner;
        payload(inner);
        out.i32(static_cast<std::int32_t>(inner.str().size())).raw(inner.str());
        // The count record is numbered like an object and names its factory "long" by the same
        // rule, so the first one spells the name out and the later two give its index. Its payload
        // is four bytes holding 0.
        begin_record(out, "long");
        out.i32(4).i32(0);
    }

private:
    void begin_record(Bytes& out, std::string_view class_name)
    {
        out.i32(static_cast<std::int32_t>(0xFFFFFF01u)).i32(m_next_id++).i32(0);
        // An index is the position plus one, which leaves 0 free to announce a name in full. With
        // the profile, the player and the progress already met, "long" becomes the fourth name and
        // later count records write 4.
        for (std::size_t i = 0; i < m_factories.size(); ++i)
            if (m_factories[i] == class_name) {
                out.i32(static_cast<std::int32_t>(i + 1));
                return;
            }
        m_factories.emplace_back(class_name);
        out.i32(0).text(class_name);
    }

    // The ids and the names met so far belong to one file, so a new file needs a new
    // ObjectRecords, while the nested holders of one file must share the same one.
    std::int32_t m_next_id = 2;
    std::vector<std::string> m_factories;
};

// The kind picks both the class name in the object record and the layout after the common part of
// the progress, so progress_class, progress and level_table have to agree on it.
enum class Kind { graph, random_level, graph_groups };

// What one stored file holds, in the form of one version of each record.
struct Form {
    // The cases below fill this struct by position, so a field added or moved in the middle shifts
    // their values. In the writing code this version also decides the layout of the trophies.
    int player_version = 2;
    int base_version = 5;
    Kind kind = Kind::graph;
    float play_time = 95.5f;
    bool started = false;      // the started byte (version 5 on)
    float level_play_time = 0; // the place every level record keeps for its play time
    std::vector<core::TrophyId> trophies;
    // The version whose fields the progress holds, when it is written in a later form
    // (-1: the version it is written in); what that version lacked is written empty.
    int base_fields = -1;
};

const std::string folder_id = "0123456789ABCDEF0123456789ABCDEF";

// The seed makes the four blocks of a player differ, so a block read into the wrong place shows
// up. For seed 2, item 3 holds 5, then 203, 0 and -2.
void statistics(Bytes& out, std::int32_t seed, std::int32_t points, float play_time)
{
    out.u8(0).u8(1);
    for (std::int32_t item = 0; item < 12; ++item) {
        out.u8(0).i32(seed + item);
        out.i32(seed * 100 + item).i32(0).i32(-seed);
        // One item has a text and the other eleven have empty ones, so both lengths are passed
        // through within the same block.
        out.text(item == 0 ? "first" : "");
    }
    out.i32(seed).i32(points).f32(play_time);
}

void level_records(Bytes& out, const Form& form, std::initializer_list<std::int32_t> scores)
{
    out.i32(static_cast<std::int32_t>(scores.size()));
    std::int32_t index = 0;
    for (std::int32_t score : scores) {
        // The first record is complete with action index 2 and the rest are neither, so a reader
        // that slips by a field gives a wrong flag or score. The play time sits between the score
        // and the index and has a place in every version.
        out.u8(0).u8(index == 0 ? 1 : 0).i32(score).f32(form.level_play_time).i32(index == 0 ? 2 : 0);
        ++index;
    }
}

void base_progress(Bytes& out, const Form& form)
{
    const int v = form.base_version;
    // Two numbers steer the optional parts: v says whether a field has a place at all, held
    // whether it has contents. With v 5 and base_fields 2 the completed action is written in full,
    // while the diary and the taken objects shrink to a zero count.
    const int held = form.base_fields < 0 ? v : form.base_fields;
    out.u8(static_cast<std::uint8_t>(v)).text("0;1").f32(form.play_time);
    out.i32(1).u8(0).text("torch").i32(2);
    out.i32(4).i32(3).i32(20).i32(30);
    if (v >= 1 && held >= 1)
        out.i32(1).text("0;0").i32(1);
    else if (v >= 1)
        out.i32(0);
    // The test is for equality because this list has a place in version 2 alone. A file read from
    // version 2 and written as version 5 therefore carries no trace of it, not even a zero count.
    if (v == 2)
        out.i32(2).text("old").text("texts");
    if (v >= 3 && held >= 3)
        out.i32(1).i32(1).i32(1).u8(0).text("diary/first").i32(1);
    else if (v >= 3)
        out.i32(0);
    if (v >= 4 && held >= 4) {
        out.i32(1).text("levels/0_0").i32(1);
        // One object "key" with one position. The point's two coordinates differ in size and sign,
        // so swapping them would not go unnoticed in the written file.
        out.u8(0).text("key").i32(1).u8(0).i32(1).i32(2).f32(10.5f).f32(-3.0f);
    } else if (v >= 4) {
        out.i32(0);
    }
    // Earlier versions have no such byte, so for them the test expects the answer to follow from
    // the play time: started when it is above 0.
    if (v >= 5)
        out.u8(form.started ? 1 : 0);
}

void progress(Bytes& out, const Form& form)
{
    out.u8(0);
    base_progress(out, form);
    if (form.kind == Kind::graph_groups) {
        // Groups add one level of nesting: one outer entry holding two lists of records, with
        // scores 70 and 71, then 72. The other kinds have one list under a single count, and
        // random levels add the chosen level's id after it.
        out.i32(1).i32(2);
        level_records(out, form, {70, 71});
        level_records(out, form, {72});
        return;
    }
    out.i32(1);
    level_records(out, form, {70, 71});
    if (form.kind == Kind::random_level)
        out.text("0;1");
}

const char* progress_class(Kind kind)
{
    switch (kind) {
    case Kind::graph:
        return "class korvo::game::core::CampaignGraphProgress";
    case Kind::random_level:
        return "class korvo::game::core::CampaignRandomLevelProgress";
    case Kind::graph_groups:
        return "class korvo::game::core::CampaignGraphGroupsProgress";
    }
    // Reached only by a value outside the three enumerators, since each of them returns above.
    return "";
}

void player(Bytes& out, ObjectRecords& records, const Form& form)
{
    out.u8(static_cast<std::uint8_t>(form.player_version)).u8(0).text(folder_id);
    // These two blocks are read back as mode_statistics[0] and [1]: the test looks for 120 points
    // in the first and a play time of 2.25 in the second.
    statistics(out, 1, 120, 33.5f);
    statistics(out, 2, 7, 2.25f);
    out.u8(1).u8(0).i32(3).i32(450);
    statistics(out, 3, 0, 0);
    out.i32(1).text("chapter_0");
    statistics(out, 4, 0, 0);
    out.i32(0).u8(1);
    // The numbers rise by 3 from 1 to 214, so no two are alike and a lost or swapped entry changes
    // the bytes that are compared after saving.
    for (std::int32_t i = 0; i < 72; ++i)
        out.i32(3 * i + 1);
    // The two mode records differ in their flags, numbers and lists: this one ends with a count of
    // 2 and the numbers 5 and 6, the next with a count of 0, which covers the empty list.
    out.u8(0).i32(11).i32(12).i32(13).u8(1).u8(0).i32(2).i32(5).i32(6);
    out.u8(0).i32(21).i32(22).i32(23).u8(0).u8(1).i32(0);
    for (std::int32_t i = 0; i < 24; ++i)
        out.i32(100 + i);
    out.f32(1.25f).i32(7).i32(8).i32(9);
    // Two tutor lessons, each a done flag and a count: lesson 0 is done with 4, lesson 1 is not
    // done with 1.
    out.i32(2).u8(1).i32(4).u8(0).i32(1);
    // The names stand in sorted order, the order of the std::set they are compared with after
    // reading.
    out.i32(2).text("met_owl").text("saw_fox");
    // The progress takes its ids from the same ObjectRecords as the player around it. A separate
    // one would start again at 2 and repeat names in full.
    records.holder(out, progress_class(form.kind), [&form](Bytes& payload) { progress(payload, form); });
    out.i32(static_cast<std::int32_t>(form.trophies.size()));
    for (const core::TrophyId& t : form.trophies) {
        // The first record kept a map from slot to item, with no chapter.
        if (form.player_version == 0)
            out.i32(t.slot).i32(t.item);
        else
            out.i32(t.chapter).i32(t.slot).i32(t.item);
    }
}

std::string profiles_file(const Form& form)
{
    ObjectRecords records;
    Bytes out;
    // The signature is written without a length, unlike the other texts of the file.
    out.raw("korvo::io::Stream").i32(2);
    out.i32(0).i32(1);
    records.holder(out, "class korvo::game::core::Profile", [&](Bytes& profile) {
        // The class name here is plain text within the profile and does not enter the table of
        // factories. The player's own object record, which comes next, therefore still spells the
        // name out.
        profile.i32(0).text("Anna").i32(1).text("class korvo::game::core::CampaignPlayer");
        records.holder(profile, "class korvo::game::core::CampaignPlayer",
                       [&](Bytes& payload) { player(payload, records, form); });
    });
    return out.str();
}

// The result has the same type for all kinds, a list of lists of levels, so the test can check [0]
// alike. It is null when the progress is of another class than the kind says, or when the group
// asked for was not read; the other kinds ignore the group.
const std::vector<std::vector<core::LevelInfo>>* level_table(const core::CampaignProgressBase& progress, Kind kind,
                                                             std::size_t group)
{
    switch (kind) {
    case Kind::graph: {
        auto* graph = dynamic_cast<const core::CampaignGraphProgress*>(&progress);
        return graph ? &graph->level_infos() : nullptr;
    }
    case Kind::random_level: {
        auto* random = dynamic_cast<const core::CampaignRandomLevelProgress*>(&progress);
        return random ? &random->level_infos() : nullptr;
    }
    case Kind::graph_groups: {
        auto* groups = dynamic_cast<const core::CampaignGraphGroupsProgress*>(&progress);
        // The order of the checks matters: the cast and the outer list must hold before element 0
        // is touched.
        return groups && !groups->level_infos().empty() && group < groups->level_infos()[0].size()
                   ? &groups->level_infos()[0]
                   : nullptr;
    }
    }
    return nullptr;
}

// Whether a log holds nothing but the notes of files opened.
bool only_files_opened(const std::string& log)
{
    std::istringstream lines(log);
    // Empty lines pass, and a single line of another sort makes the answer false. The message is
    // matched by its ending because the path in front of it changes with the temporary directory.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.find("' file opened.") == std::string::npos)
            return false;
    return true;
}

// Where two byte strings part, for a message that a plain comparison of binaries lacks.
std::string first_difference(const std::string& a, const std::string& b)
{
    // When one string is the beginning of the other, the position is the shorter one's size: for
    // sizes 10 and 8 with equal starts it gives 8.
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
           std::to_string(i);
}

} // namespace

TEST(CampaignProfiles, StoredFilesOfEveryVersion)
{
    using T = core::TrophyId;
    // The chapters are out of order on purpose. Sorted they become -1, then 1, so the cases for
    // player versions 1 and 2 expect different lists from the same stored one.
    const std::vector<T> bought{{1, 0, 4}, {-1, 2, 0}};
    struct Case {
        const char* what;
        Form stored;
        std::vector<T> read_trophies;
    };
    // The values follow the fields of Form and leave base_fields at -1. In the version 0 case the
    // stored chapter is not written, and the trophies are expected with chapter -1. The version 4
    // cases differ in play time, 95.5 against 0, and so in whether the progress counts as started.
    const Case cases[] = {
        {"player version 0: trophies from slot to item",
         {0, 5, Kind::graph, 95.5f, true, 0, {{0, 0, 2}, {0, 3, 1}}},
         {{-1, 0, 2}, {-1, 3, 1}}},
        {"player version 1: trophies sorted", {1, 5, Kind::graph, 95.5f, true, 0, bought}, {{-1, 2, 0}, {1, 0, 4}}},
        {"player version 2: the order of purchase", {2, 5, Kind::graph, 95.5f, false, 0, bought}, bought},
        {"progress version 0: no completed actions", {2, 0, Kind::graph, 95.5f, false, 12.5f, bought}, bought},
        {"progress version 1", {2, 1, Kind::graph, 95.5f, false, 12.5f, bought}, bought},
        {"progress version 2: a list of texts dropped", {2, 2, Kind::graph, 95.5f, false, 12.5f, bought}, bought},
        {"progress version 3: the diary", {2, 3, Kind::graph, 95.5f, false, 12.5f, bought}, bought},
        {"progress version 4: taken objects", {2, 4, Kind::graph, 95.5f, false, 12.5f, bought}, bought},
        {"progress version 4 never played", {2, 4, Kind::graph, 0.0f, false, 0, bought}, bought},
        {"random levels, version 5", {2, 5, Kind::random_level, 95.5f, true, 12.5f, bought}, bought},
        {"graph of groups, version 5", {2, 5, Kind::graph_groups, 95.5f, true, 12.5f, bought}, bought},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Form& stored = c.stored;
        korvo::test::TempDir dir;
        dir.write_file("profiles.dat", profiles_file(stored));
        // The capture begins before the load and lives to the end of the pass, so the last check
        // covers both the reading and the saving.
        korvo::test::LogCapture log;
        core::ProfilesList list;
        // A failed ASSERT leaves the whole test, not just this pass, so the cases after it do not
        // run.
        ASSERT_TRUE(list.load((dir / "profiles.dat").string())) << log.text();
        ASSERT_EQ(1u, list.size());
        EXPECT_EQ("Anna", list.at(0)->name());
        const auto player = list.at(0)->property<core::CampaignPlayer>();
        ASSERT_NE(nullptr, player);

        EXPECT_EQ(folder_id, player->save_folder_id());
        EXPECT_EQ(120, player->mode_statistics[0].points());
        EXPECT_EQ(2.25f, player->mode_statistics[1].play_time());
        EXPECT_TRUE(player->carry_over());
        EXPECT_EQ(3, player->carried_counters().lives);
        EXPECT_EQ(450, player->carried_counters().points);
        EXPECT_EQ(0, player->game_mode);
        EXPECT_TRUE(player->mode_choice);
        EXPECT_EQ(12, player->mode_records[0].kept_number_2);
        EXPECT_EQ((std::vector<std::int32_t>{5, 6}), player->mode_records[0].kept_numbers);
        EXPECT_TRUE(player->tutor_lesson_done(0));
        EXPECT_EQ(1, player->tutor_lesson_count(1));
        EXPECT_EQ((std::set<std::string>{"met_owl", "saw_fox"}), player->dialog_texts());
        EXPECT_EQ(c.read_trophies, player->trophies());

        const auto progress = player->campaign_progress();
        ASSERT_NE(nullptr, progress);
        const int v = stored.base_version;
        EXPECT_EQ(StrDup("0;1"), progress->level_id_curr());
        EXPECT_EQ(stored.play_time, progress->play_time());
        ASSERT_EQ(1u, progress->inventory().size());
        EXPECT_EQ(2, progress->inventory()[0].count);
        EXPECT_EQ(3, progress->num_fouls(0));
        EXPECT_EQ(v >= 1 ? 1u : 0u, progress->completed_level_actions().size());
        EXPECT_EQ(v >= 3 ? 1u : 0u, progress->diary_records(1).size());
        // This has to be an ASSERT: the block below dereferences the first entry.
        ASSERT_EQ(v >= 4 ? 1u : 0u, progress->taken_objs().size());
        if (v >= 4) {
            const auto& taken = progress->taken_objs().begin()->second;
            ASSERT_EQ(1u, taken.size());
            EXPECT_EQ(StrDup("key"), taken[0].name);
            ASSERT_EQ(1u, taken[0].positions.size());
            EXPECT_EQ(10.5f, taken[0].positions[0].point.x);
        }
        EXPECT_EQ(v >= 5 ? stored.started : stored.play_time > 0, progress->started());
        // Group 1 is the second one, so for a graph of groups a table comes back only if both
        // groups were read; the checks below then look at the first.
        const auto* levels = level_table(*progress, stored.kind, 1);
        ASSERT_NE(nullptr, levels) << "the progress of its kind";
        ASSERT_FALSE(levels->empty());
        ASSERT_EQ(2u, (*levels)[0].size());
        EXPECT_TRUE((*levels)[0][0].complete);
        EXPECT_EQ(70, (*levels)[0][0].score);
        EXPECT_EQ(2, (*levels)[0][0].action_index);
        EXPECT_EQ(71, (*levels)[0][1].score) << "the level's play time is passed over";
        if (stored.kind == Kind::random_level) {
            auto* random = dynamic_cast<const core::CampaignRandomLevelProgress*>(progress.get());
            EXPECT_EQ(StrDup("0;1"), random->chosen_level());
        }

        // Written back, the file is the current form of what was read: the level records
        // keep their place for a play time, written 0.
        Form current = stored;
        current.player_version = 2;
        current.base_version = 5;
        // The expected file is in the newest layout but holds no more than the stored version
        // knew. A stored version 3 keeps its action and diary and gets an empty list of taken
        // objects.
        current.base_fields = stored.base_version;
        current.started = v >= 5 ? stored.started : stored.play_time > 0;
        current.level_play_time = 0;
        current.trophies = c.read_trophies;
        // No path is passed; the test expects the file that was loaded to be written over, and
        // reads it back under the same name.
        ASSERT_TRUE(list.save());
        const std::string written = dir.read_file("profiles.dat");
        const std::string expected = profiles_file(current);
        // Comparing inside EXPECT_TRUE keeps two binary files out of the failure message, which
        // gives their sizes and the first differing byte instead.
        EXPECT_TRUE(written == expected) << first_difference(written, expected);
        EXPECT_TRUE(only_files_opened(log.text())) << "nothing is doubted or dropped\n" << log.text();
    }
}
