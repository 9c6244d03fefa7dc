/*
 * Runs the part of campaign progress that does not depend on how levels are arranged: the current
 * level, scores, completed actions, inventory, diary and taken objects. Derived classes supply
 * level_info, chapter_curr and fits_campaign, and this code reads and changes level records
 * through them. A progress is first loaded or started, then bound to a campaign and a packet
 * sender; after that set_level_curr, complete_level_action and leave_level_curr follow a level
 * from start to end. Most broken preconditions are reported by soft_check_failed and execution
 * continues, so each method also settles what happens afterwards.
 */
#include "game/core/campaign/campaign_progress.h"

#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/campaign_skin.h"
#include "game/logic/objects/game_packets.h"
#include "k/io/str_dup_io.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"
#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"

#include <algorithm>

namespace korvo::game::core {

using logic::GamePacketSender;
using logic::InventoryItem;
using logic::TakenObjInfo;

namespace {
engine::ConfigValueReadOnly<bool>& score_initial_infinity()
{
    // One setting governs two starting amounts: a new LevelInfo's score and, in start_campaign,
    // the purse. Being a local static, it is constructed on first use.
    static engine::ConfigValueReadOnly<bool> value("debug/@score_initial_infinity", false);
    return value;
}


LogChannel& progress_log()
{
    static LogChannel channel("game.progress", log_kind_warning);
    return channel;
}
} // namespace

void log_dropped_level(std::string_view what, StrDup level_id)
{
    progress_log().entry() << "The saved progress names " << what << " \"" << level_id
                           << "\", which the campaign does not have; it is dropped." << std::endl;
}

// ---- LevelInfo ----------------------------------------------------------------------

LevelInfo::LevelInfo() : score(score_initial_infinity().get() ? 1000000000 : 0) {}

void LevelInfo::advance(std::int32_t n, std::int32_t count)
{
    // Actions are completed strictly in order; an index other than the current one changes
    // nothing.
    if (n != action_index) {
        soft_check_failed("action_index == action_index_");
        return;
    }
    action_index = n + 1;
    // With count = 3, finishing action 2 sets action_index to 3 and completes the level. With
    // count = 0 the index still moves to 1, but the level is not marked complete.
    if (action_index == count)
        complete = true;
}

void LevelInfo::write(io::OStream& out) const
{
    out.write_byte(0);
    out.write_byte(complete ? 1 : 0);
    out.write_pod(score);
    // A level's own play time was once kept here; its bytes stay so that stored files
    // keep their layout.
    out.write_pod(0.0f);
    out.write_pod(action_index);
}

void LevelInfo::read(io::IStream& in)
{
    std::uint8_t version = 0, done = 0;
    // Read to keep the place in the stream; the layout does not depend on its value.
    in.read_byte(version);
    in.read_byte(done);
    complete = done != 0;
    in.read_pod(score);
    float unused_play_time = 0;
    in.read_pod(unused_play_time);
    in.read_pod(action_index);
}

void write_level_infos(io::OStream& out, const std::vector<std::vector<LevelInfo>>& table)
{
    io::write_count(out, table.size());
    for (const auto& row : table) {
        // Each row has its own count because chapters may differ in length.
        io::write_count(out, row.size());
        for (const LevelInfo& info : row)
            info.write(out);
    }
}

void read_level_infos(io::IStream& in, std::vector<std::vector<LevelInfo>>& table)
{
    table.clear();
    std::int32_t rows = 0;
    // A failed count leaves the table empty, since the old contents are already gone.
    if (!io::read_count(in, rows, 4))
        return;
    for (std::int32_t r = 0; r < rows && !in.fail(); ++r) {
        table.emplace_back();
        std::int32_t n = 0;
        // One stored LevelInfo takes 14 bytes: two single bytes and three four-byte values, the
        // unused play time included. If the count cannot be read, the rows read so far stay, with
        // this one empty.
        if (!io::read_count(in, n, 14))
            return;
        for (std::int32_t i = 0; i < n && !in.fail(); ++i) {
            table.back().emplace_back();
            table.back().back().read(in);
        }
    }
}

// ---- DiaryRecord --------------------------------------------------------------------

void DiaryRecord::load(const engine::XmlReader& reader, const std::string& node_path)
{
    const std::string* path = reader.find(node_path + "/@lang_xml_path");
    const std::string* chapter = reader.find(node_path + "/@diary_chapter");
    // The chapter is stored even when the path is missing, but the record counts as loaded only
    // with both attributes. Having neither is accepted silently, having just one is reported, and
    // in both cases the path ends up empty.
    if (chapter)
        diary_chapter = engine::text_to_int(*chapter);
    if (path && chapter) {
        lang_xml_path = *path;
        return;
    }
    if (path || chapter)
        soft_check_failed("!lang_xml_path_loaded && !diary_chapter_loaded");
    lang_xml_path.clear();
}

// ---- Stream form --------------------------------------------------------------------

void CampaignProgressBase::save(io::OStream& out) const
{
    // The version that load compares with: completed actions came with 1, the diary with 3, taken
    // objects with 4 and the started flag with 5. A new field needs a higher number and a matching
    // test there.
    out.write_byte(5);
    out << m_level_id_curr;
    out.write_pod(m_total_play_time);
    io::write_count(out, m_inventory.size());
    for (const InventoryItem& item : m_inventory)
        item.save(out);
    out.write_pod(m_general_counter);
    out.write_pod(m_fouls_left);
    out.write_pod(m_purse_coins);
    out.write_pod(m_total_score);
    io::write_count(out, m_completed_level_actions.size());
    for (const LevelActionID& id : m_completed_level_actions) {
        out << id.level_id();
        out.write_pod(id.level_action_index());
    }
    io::write_count(out, m_diary_by_chapter.size());
    for (const auto& [chapter, records] : m_diary_by_chapter) {
        out.write_pod(chapter);
        io::write_count(out, records.size());
        for (const DiaryRecord& record : records) {
            out.write_byte(0);
            out << record.lang_xml_path;
            out.write_pod(record.diary_chapter);
        }
    }
    io::write_count(out, m_taken_objs_by_location.size());
    for (const auto& [location, infos] : m_taken_objs_by_location) {
        out << location;
        io::write_count(out, infos.size());
        for (const TakenObjInfo& info : infos)
            info.save(out);
    }
    out.write_byte(m_started ? 1 : 0);
}

void CampaignProgressBase::load(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    in >> m_level_id_curr;
    in.read_pod(m_total_play_time);
    m_inventory.clear();
    std::int32_t count = 0;
    if (io::read_count(in, count, 9))
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            m_inventory.emplace_back();
            m_inventory.back().load(in);
        }
    in.read_pod(m_general_counter);
    in.read_pod(m_fouls_left);
    in.read_pod(m_purse_coins);
    in.read_pod(m_total_score);

    m_completed_level_actions.clear();
    // The version test comes first so that, for version 0, no count is read: those bytes would
    // belong to whatever follows. The diary and the taken objects rely on the same order of tests.
    if (version >= 1 && io::read_count(in, count, 8))
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            StrDup id;
            std::int32_t index = 0;
            in >> id;
            in.read_pod(index);
            m_completed_level_actions.emplace_back(id, index);
        }
    // Version 2 alone has a list of strings here. It is read and thrown away so that the next read
    // starts in the right place.
    if (version == 2) {
        std::vector<std::string> dropped;
        io::read_string_vector(in, dropped);
    }
    m_diary_by_chapter.clear();
    if (version >= 3 && io::read_count(in, count, 8))
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            std::int32_t chapter = 0, n = 0;
            in.read_pod(chapter);
            std::vector<DiaryRecord>& records = m_diary_by_chapter[chapter];
            // If a chapter appears twice, the later records replace the earlier ones instead of
            // joining them.
            records.clear();
            if (!io::read_count(in, n, 9))
                break;
            for (std::int32_t r = 0; r < n && !in.fail(); ++r) {
                DiaryRecord record;
                std::uint8_t v = 0;
                in.read_byte(v);
                in >> record.lang_xml_path;
                in.read_pod(record.diary_chapter);
                records.push_back(std::move(record));
            }
        }
    m_taken_objs_by_location.clear();
    if (version >= 4 && io::read_count(in, count, 8))
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            std::string location;
            std::int32_t n = 0;
            in >> location;
            std::vector<TakenObjInfo>& infos = m_taken_objs_by_location[location];
            // As with the diary, a repeated location replaces its earlier list.
            infos.clear();
            if (!io::read_count(in, n, 9))
                break;
            for (std::int32_t r = 0; r < n && !in.fail(); ++r) {
                infos.emplace_back();
                infos.back().load(in);
            }
        }
    if (version >= 5) {
        std::uint8_t started = 0;
        in.read_byte(started);
        m_started = started != 0;
    } else {
        // Streams before version 5 have no flag, so it is derived: a play time of 12.5 means
        // started, 0 means not started.
        m_started = m_total_play_time > 0;
    }
}

// ---- Binding and the campaign -------------------------------------------------------

bool CampaignProgressBase::bind(const CampaignBase* campaign, GamePacketSender* sender)
{
    // Both pointers are set before the checks, which look at m_campaign, and they stay set even
    // when the result is false.
    m_campaign = campaign;
    m_packets_sender = sender;
    const bool fits = fits_campaign();
    // Levels are dropped only from a progress of a fitting kind. Otherwise the stored state is
    // left as it was and the caller decides, as init_campaign does by starting anew.
    if (fits)
        drop_levels_outside_campaign();
    return fits;
}

const CampaignBase& CampaignProgressBase::campaign() const
{
    if (m_campaign)
        return *m_campaign;
    // The return type is a reference, so the unbound case needs an object too and goes through
    // campaign_as.
    return campaign_as<CampaignGraph>("m_campaign");
}

// With no campaign bound, the missing campaign is what gets reported, whatever check the caller
// passed.
void CampaignProgressBase::report_wrong_campaign(const char* check) const { soft_check_failed(m_campaign ? check : "m_campaign"); }

const engine::XmlReader& CampaignProgressBase::empty_campaign_reader()
{
    // Built once, on the first call, and shared afterwards. The foul count is the one value it
    // sets.
    static const engine::XmlReader reader = [] {
        engine::XmlReader r;
        r.set_value("campaign/@num_fouls_for_level", "0");
        return r;
    }();
    return reader;
}

bool CampaignProgressBase::level_in_campaign(StrDup level_id) const
{
    // Also false while no campaign is bound. drop_levels_outside_campaign would then drop every
    // level it looks at, so it depends on bind having set the campaign.
    return m_campaign && m_campaign->has_level(level_id);
}

LevelInfo& CampaignProgressBase::scratch_level_info()
{
    // Reset on each call so that scores written for one unknown level do not show up in the next.
    // Earlier references point to this same object and see the reset.
    m_scratch_level_info = LevelInfo();
    return m_scratch_level_info;
}

LevelInfo& CampaignProgressBase::level_info_in(std::vector<std::vector<LevelInfo>>& table, StrDup level_id)
{
    auto [c, l] = parse_level_id2(level_id);
    // The id is rebuilt from the parsed numbers, so the check covers exactly the indexes used
    // below. It also keeps a level unknown to the bound campaign from enlarging the table; the
    // caller gets a scratch record whose changes are not kept.
    if (c < 0 || l < 0 || (m_campaign && !m_campaign->has_level(make_level_id(c, l))))
        return scratch_level_info();
    // The table grows as levels are asked for: chapter 2, level 3 on an empty table makes three
    // rows, the last with four records. Growth can move records, so a reference from an earlier
    // call should not be held across this one.
    if (table.size() <= static_cast<std::size_t>(c))
        table.resize(static_cast<std::size_t>(c) + 1);
    auto& row = table[static_cast<std::size_t>(c)];
    if (row.size() <= static_cast<std::size_t>(l))
        row.resize(static_cast<std::size_t>(l) + 1);
    return row[static_cast<std::size_t>(l)];
}

bool CampaignProgressBase::bound_campaign_is(std::int32_t type) const
{
    // A missing campaign is reported, while a campaign of another type is an ordinary false.
    if (!m_campaign) {
        soft_check_failed("m_campaign");
        return false;
    }
    return m_campaign->type() == type;
}

// Covers the state held in this class; a derived class with its own level table has to extend it.
void CampaignProgressBase::drop_levels_outside_campaign()
{
    if (!m_level_id_curr.empty() && !level_in_campaign(m_level_id_curr)) {
        log_dropped_level("the current level", m_level_id_curr);
        m_level_id_curr = StrDup();
    }
    auto outside = [this](const LevelActionID& id) {
        if (level_in_campaign(id.level_id()))
            return false;
        log_dropped_level("the completed level", id.level_id());
        return true;
    };
    // remove_if tests each entry once, so each dropped action is logged once, and those that
    // remain keep their order.
    m_completed_level_actions.erase(std::remove_if(m_completed_level_actions.begin(), m_completed_level_actions.end(), outside), m_completed_level_actions.end());
}

void CampaignProgressBase::send_packet(int id, const char* check_text)
{
    // Without a sender the packet is lost, but changes the caller has already made stay.
    if (!m_packets_sender) {
        soft_check_failed(check_text);
        return;
    }
    m_packets_sender->send(logic::GameAction(id));
}

// ---- Campaign flow ------------------------------------------------------------------

void CampaignProgressBase::start_campaign(const CampaignBase& campaign)
{
    // The address is kept, so the campaign has to outlive this progress or be replaced by a later
    // bind.
    m_campaign = &campaign;
    m_started = false;
    m_level_id_curr = StrDup();
    m_total_play_time = 0;
    m_inventory.clear();
    m_general_counter = 0;
    m_fouls_left = static_cast<std::int32_t>(campaign.num_fouls_for_level());
    m_purse_coins = static_cast<std::int32_t>(campaign_skin().float_value("menu/game", "score_initial", 0.0f));
    m_total_score = 0;
    m_taken_objs_by_location.clear();
    // A caller that wants to keep completed actions has to copy them before this call and set them
    // again after it, as CampaignPlayer::new_campaign does.
    m_completed_level_actions.clear();
    m_diary_by_chapter.clear();
    // Placed after the skin's starting amount so that the debug setting wins.
    if (score_initial_infinity().get())
        m_purse_coins = 1000000000;
}

void CampaignProgressBase::set_level_curr(StrDup level_id)
{
    m_level_id_curr = level_id;
    // An empty id just clears the current level; it does not mark the campaign as started.
    if (level_id.empty())
        return;
    m_started = true;
    if (!m_campaign) {
        soft_check_failed("m_campaign");
        return;
    }
    const std::int32_t index = level_action_curr_index(level_id);
    const std::size_t count = m_campaign->level_actions(level_id).size();
    // A level whose last action is done stays current until it is left; a run that ended
    // in between (the progress is saved at each action) comes back to it only to leave it.
    const bool played_through = count > 0 && static_cast<std::size_t>(index) == count && level_info(level_id).complete;
    // With three actions, indexes 0 to 2 pass, and 3 passes only if the level is complete. A level
    // without actions is reported even at index 0. The report changes nothing: the level is
    // already current.
    if (index < 0 || (static_cast<std::size_t>(index) >= count && !played_through))
        soft_check_failed("Для level_id = \"", level_id, "\" текущий action = ", index, ", а всего в уровне actions.size == ", count, "\nВозможно вы продолжили сейв с другой кампании");
}

void CampaignProgressBase::leave_level_curr(StrDup level_id)
{
    // Sent while the level is still current, so a receiver that runs during the send can still ask
    // for its score.
    send_packet(logic::game_action_campaign_score_changed, "m_packets_sender");
    // A different id is reported, yet the current level is cleared all the same.
    if (level_id != m_level_id_curr)
        soft_check_failed("level_id_curr() == level_id");
    m_level_id_curr = StrDup();
}

void CampaignProgressBase::complete_level_action(StrDup level_id, std::int32_t action_index)
{
    // These three checks report and go on. The one that stops a wrong index from moving the level
    // forward is inside advance.
    if (level_id != m_level_id_curr)
        soft_check_failed("level_id_curr() == level_id_base");
    if (level_action_curr_index(level_id) != action_index)
        soft_check_failed("level_action_curr_index(level_id_base) == action_index");
    LevelInfo& info = level_info(level_id);
    if (info.complete)
        soft_check_failed("!level_info_.complete");
    const LevelActionID id(level_id, action_index);
    // The action may be listed already, since completed actions can be carried into a new
    // campaign; the search keeps each one single.
    if (std::find(m_completed_level_actions.begin(), m_completed_level_actions.end(), id) == m_completed_level_actions.end())
        m_completed_level_actions.push_back(id);
    // Without a campaign the count is 0, so advance moves the index but cannot complete the level.
    const std::size_t count = m_campaign ? m_campaign->level_actions(level_id).size() : 0;
    info.advance(action_index, static_cast<std::int32_t>(count));
    // Asked after advance, so a derived class answers from the updated level record.
    if (!chapter_curr())
        send_packet(logic::game_action_level_action_complete, "m_packets_sender");
}

void CampaignProgressBase::add_play_time(float dt)
{
    m_total_play_time += dt;
}

std::int32_t CampaignProgressBase::level_score(StrDup level_id)
{
    if (level_id.empty()) {
        soft_check_failed("!level_id.empty()");
        return 0;
    }
    return level_info(level_id).score;
}

void CampaignProgressBase::add_diary_record(const DiaryRecord& record)
{
    // Records are filed under their own chapter in the order added, and repeats are kept.
    m_diary_by_chapter[record.diary_chapter].push_back(record);
}

std::vector<DiaryRecord> CampaignProgressBase::diary_records(std::int32_t chapter) const
{
    // find is used instead of indexing so that asking about a chapter with no records does not
    // create an entry. The caller gets a copy and cannot change the diary through it.
    auto it = m_diary_by_chapter.find(chapter);
    return it == m_diary_by_chapter.end() ? std::vector<DiaryRecord>() : it->second;
}

// ---- Level logic side ---------------------------------------------------------------

void CampaignProgressBase::add_inventory_item(std::int32_t, StrDup name) { logic::inventory_add(m_inventory, name); }

bool CampaignProgressBase::remove_inventory_item(std::int32_t, StrDup name)
{
    // The location argument is ignored here, as in add_inventory_item: one inventory serves the
    // whole progress.
    return logic::inventory_take(m_inventory, name);
}

std::int32_t CampaignProgressBase::score(std::int32_t kind)
{
    switch (kind) {
    case 0:
        // The level score is the only kind that needs a current level; the purse and the total can
        // be read between levels.
        if (m_level_id_curr.empty()) {
            soft_check_failed("!m_level_id_curr.empty()");
            return 0;
        }
        return level_info(m_level_id_curr).score;
    case 1: return m_purse_coins;
    case 2: return m_total_score;
    default: return 0;
    }
}

void CampaignProgressBase::inc_score(std::int32_t amount, std::int32_t event)
{
    // Events that cost points are reported as misuse, while numbers outside both ranges are
    // ignored silently by the next test.
    if (event >= score_foul && event <= score_bought_trophy) {
        soft_check_failed("inc_score for dec_score event");
        return;
    }
    if (event < 0 || event > score_coin)
        return;
    // The purse and the total change before the level is checked: 10 points gained with no current
    // level still add 10 to both, and only the level's share is missing.
    m_purse_coins += amount;
    m_total_score += amount;
    if (m_level_id_curr.empty())
        soft_check_failed("!m_level_id_curr.empty()");
    else
        level_info(m_level_id_curr).score += amount;
}

void CampaignProgressBase::dec_score(std::int32_t amount, std::int32_t event)
{
    if (event >= 0 && event <= score_coin) {
        soft_check_failed("dec_score for inc_score event");
        return;
    }
    // Buying a trophy spends coins without lowering the result: a purse of 50 and a total of 80
    // become 20 and 80 after a price of 30, and the level score is untouched.
    if (event == score_bought_trophy) {
        m_purse_coins -= amount;
        return;
    }
    if (event != score_foul && event != score_bought_tip)
        return;
    if (m_level_id_curr.empty())
        soft_check_failed("!m_level_id_curr.empty()");
    else
        level_info(m_level_id_curr).score -= amount;
    // A foul or a bought tip lowers the level score, the total and the purse by the same amount.
    // There is no floor at zero: a purse of 5 less 10 becomes -5.
    m_total_score -= amount;
    m_purse_coins -= amount;
}

std::vector<TakenObjInfo>& CampaignProgressBase::taken_objs_info_curr_location()
{
    ProfileScope scope("CampaignProgressBase::taken_objs_info_curr_location()");
    if (!m_campaign || m_level_id_curr.empty()) {
        soft_check_failed("m_campaign && !m_level_id_curr.empty()");
        static std::vector<TakenObjInfo> none;
        // The shared fallback list is emptied on each call, so entries a caller added to it do not
        // reach the next one.
        none.clear();
        return none;
    }
    const LevelActionID id(m_level_id_curr, level_action_curr_index(m_level_id_curr));
    // The key is the objects file of the current action, so actions that use the same file share
    // one list. The first request for a file creates an empty list, and the caller changes the
    // stored list directly.
    return m_taken_objs_by_location[level_data_files_of_action(*m_campaign, id).objs_data_file_path];
}

} // namespace korvo::game::core
