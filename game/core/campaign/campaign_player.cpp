/*
 * Keeps one player's campaign state and moves it to and from the profile stream. save and load are
 * mirror images: fields have no names in the stream, so their order and sizes are the format, and
 * a leading version byte tells load how the trophies were stored. The campaign and the packet
 * sender are not stored; they are borrowed pointers that have to be set again and passed to the
 * progress through bind. set_packets_sender therefore belongs before init_campaign, which keeps a
 * stored progress that fits, or new_campaign, which replaces it.
 */
#include "game/core/campaign/campaign_player.h"

#include <algorithm>

#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/campaign_graph_groups.h"
#include "game/core/campaign/campaign_random_level.h"
#include "game/core/campaign/campaign_skin.h"
#include "game/core/campaign/player_folder.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "data_access/config.h"

namespace korvo::game::core {

using logic::GamePacketSender;

namespace {

LogChannel& player_log()
{
    static LogChannel channel("game.player", log_kind_warning);
    return channel;
}

// Writes the elements with no count before them, since the reader knows N from the type. Changing
// the size of a stored array therefore shifts everything after it in the stream.
template <class T, std::size_t N>
void write_array(io::OStream& out, const std::array<T, N>& a)
{
    for (const T& v : a)
        out.write_pod(v);
}
template <class T, std::size_t N>
void read_array(io::IStream& in, std::array<T, N>& a)
{
    for (T& v : a)
        in.read_pod(v);
}
} // namespace

void register_campaign_player_factories()
{
    factory_of<CampaignPlayer>();
    factory_of<CampaignGraphProgress>();
    factory_of<CampaignRandomLevelProgress>();
    factory_of<CampaignGraphGroupsProgress>();
}

// ---- GameStatistics -----------------------------------------------------------------

void GameStatistics::write(io::OStream& out) const
{
    // A version byte; read takes it in to keep its place but does not branch on it. Each item
    // below has one of its own.
    out.write_byte(0);
    out.write_byte(kept_flag);
    for (const Item& item : kept_items) {
        out.write_byte(0);
        out.write_pod(item.count);
        write_array(out, item.values);
        out << item.text;
    }
    out.write_pod(kept_counter);
    out.write_pod(m_run_start_points);
    out.write_pod(m_run_start_play_time);
}

void GameStatistics::read(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    in.read_byte(kept_flag);
    // There is no stored count: write puts out the whole fixed array, used or not, so the same
    // number of items is read back.
    for (Item& item : kept_items) {
        in.read_byte(version);
        in.read_pod(item.count);
        read_array(in, item.values);
        in >> item.text;
    }
    in.read_pod(kept_counter);
    in.read_pod(m_run_start_points);
    in.read_pod(m_run_start_play_time);
}

// ---- Settings -----------------------------------------------------------------------

bool clear_completed_levels_actions_setting()
{
    const CampaignSkin& skin = campaign_skin();
    const char* node = "menu/CampaignProgress";
    const char* name = "clear_completed_levels_actions_when_new_campaign";
    // Absence is settled before the lookup because a missing setting means true, while the lookup
    // below is given false.
    if (!skin.value_exist(node, name))
        return true;
    return skin.boolean(node, name, false);
}

// ---- Folder and campaign ------------------------------------------------------------

std::string CampaignPlayer::save_folder_name()
{
    if (m_save_folder_id.empty())
        m_save_folder_id = new_save_folder_id();
    // The suffix goes on the returned name only, so the stored id is the same in both modes: id
    // "abc" gives "abc" in mode 0 and "abcS" otherwise.
    return game_mode != 0 ? m_save_folder_id + "S" : m_save_folder_id;
}

void CampaignPlayer::new_campaign(const CampaignBase* campaign)
{
    m_campaign = campaign;
    if (!m_packets_sender)
        soft_check_failed("m_packets_sender");
    // Without a campaign the old progress stays in place, although m_campaign is already null. A
    // missing sender, in contrast, is reported and the work goes on.
    if (!campaign) {
        soft_check_failed("m_campaign");
        return;
    }
    const bool keep_completed = !clear_completed_levels_actions_setting();
    std::vector<LevelActionID> completed;
    // Taken before the old progress is replaced by the next statement.
    if (m_progress && keep_completed)
        completed = m_progress->completed_level_actions();
    m_progress = campaign->create_progress();
    // bind is what hands over the packet sender; the base start_campaign sets the campaign pointer
    // but not the sender.
    m_progress->bind(campaign, m_packets_sender);
    m_progress->start_campaign(*campaign);
    // Has to follow start_campaign, because the base version empties the list of completed
    // actions.
    if (keep_completed)
        m_progress->set_completed_level_actions(std::move(completed));
    m_dialog_texts.clear();
    m_progress->add_inventory_item(CampaignProgressBase::location_level, StrDup("torch"));
    m_trophies.clear();
    // Tutorial lessons survive a new campaign unless this debug setting is on, unlike the trophies
    // and dialog texts cleared above.
    static engine::ConfigValueReadOnly<bool> tutor_clear("debug/@tutor_lessons_info_clear", false);
    if (tutor_clear.get())
        m_tutor_lessons.clear();
}

bool CampaignPlayer::init_campaign(const CampaignBase* campaign)
{
    m_campaign = campaign;
    if (!m_packets_sender)
        soft_check_failed("m_packets_sender");
    // With no stored progress there is nothing to compare, so the answer is true and no progress
    // is created here.
    if (!m_progress)
        return true;
    if (campaign && m_progress->bind(campaign, m_packets_sender))
        return true;
    // Emptied first because new_campaign may carry completed actions over, and these belong to a
    // campaign that did not fit.
    m_progress->set_completed_level_actions({});
    new_campaign(campaign);
    return false;
}

void CampaignPlayer::set_carry_over(bool value)
{
    // Calls made in another game mode are ignored, so the value set in mode 0 is still there on
    // return to it. The carried counters follow the same rule.
    if (game_mode == 0)
        m_carry_over = value;
}

void CampaignPlayer::set_carried_counters(std::int32_t lives, std::int32_t points)
{
    if (game_mode == 0)
        m_carried_counters = {lives, points};
}

void CampaignPlayer::set_tutor_lesson_done(std::size_t i)
{
    // Lessons are addressed by index and the list grows on demand: i = 5 on an empty list makes
    // six records, the first five untaught with zero shows.
    if (m_tutor_lessons.size() <= i)
        m_tutor_lessons.resize(i + 1);
    m_tutor_lessons[i].taught = true;
}

TutorLessonInfo CampaignPlayer::inc_tutor_lesson_count(std::size_t i)
{
    if (m_tutor_lessons.size() <= i)
        m_tutor_lessons.resize(i + 1);
    ++m_tutor_lessons[i].shows;
    // A copy taken after the increment, so the first call for a new lesson returns shows = 1.
    return m_tutor_lessons[i];
}

// ---- Stream form --------------------------------------------------------------------

bool CampaignPlayer::has_trophy(const TrophyId& trophy) const
{
    return std::find(m_trophies.begin(), m_trophies.end(), trophy) != m_trophies.end();
}

bool CampaignPlayer::add_trophy(const TrophyId& trophy)
{
    if (has_trophy(trophy))
        return false;
    // Appending keeps the order of purchase, which a sorted container would lose; the search above
    // keeps duplicates out.
    m_trophies.push_back(trophy);
    return true;
}

void CampaignPlayer::save(io::OStream& out) const
{
    // The version of this record alone; the statistics and the progress write their own. A change
    // to the sequence below needs the same change in load.
    out.write_byte(2);
    out.write_byte(m_kept_flag ? 1 : 0);
    out << m_save_folder_id;
    mode_statistics[0].write(out);
    mode_statistics[1].write(out);
    out.write_byte(m_carry_over ? 1 : 0);
    // A filler byte that load reads into skip; leaving it out would shift the counters after it.
    out.write_byte(0);
    out.write_pod(m_carried_counters.lives);
    out.write_pod(m_carried_counters.points);
    m_kept_statistics.write(out);
    io::write_count(out, m_kept_statistics_by_name.size());
    for (const auto& [key, statistics] : m_kept_statistics_by_name) {
        out << key;
        statistics.write(out);
    }
    out.write_pod(game_mode);
    out.write_byte(mode_choice ? 1 : 0);
    write_array(out, m_kept_table_24x3);
    for (const GameModeRecord& record : mode_records) {
        out.write_byte(0);
        out.write_pod(record.kept_number_1);
        out.write_pod(record.kept_number_2);
        out.write_pod(record.kept_number_3);
        out.write_byte(record.kept_flag_1 ? 1 : 0);
        out.write_byte(record.kept_flag_2 ? 1 : 0);
        io::write_count(out, record.kept_numbers.size());
        for (std::int32_t v : record.kept_numbers)
            out.write_pod(v);
    }
    write_array(out, m_kept_numbers_24);
    write_array(out, m_kept_float_bytes);
    write_array(out, m_kept_triple);
    io::write_count(out, m_tutor_lessons.size());
    for (const TutorLessonInfo& lesson : m_tutor_lessons) {
        out.write_byte(lesson.taught ? 1 : 0);
        out.write_pod(lesson.shows);
    }
    io::write_count(out, m_dialog_texts.size());
    for (const std::string& name : m_dialog_texts)
        out << name;
    io::write_ptr(out, m_progress);
    io::write_count(out, m_trophies.size());
    for (const TrophyId& t : m_trophies) {
        out.write_pod(t.chapter);
        out.write_pod(t.slot);
        out.write_pod(t.item);
    }
}

void CampaignPlayer::take_state_of(CampaignPlayer&& loaded)
{
    // The move assignment overwrites these two pointers as well, and load never fills them, so
    // they are put aside and restored.
    const CampaignBase* campaign = m_campaign;
    GamePacketSender* sender = m_packets_sender;
    *this = std::move(loaded);
    m_campaign = campaign;
    m_packets_sender = sender;
    // The progress that was moved in has its own campaign and sender pointers, so it needs binding
    // again. The result is not used here; replacing a progress that does not fit is the work of
    // init_campaign.
    if (m_progress && m_campaign && m_packets_sender)
        m_progress->bind(m_campaign, m_packets_sender);
}

void CampaignPlayer::load(io::IStream& in)
{
    auto read_bool = [&in](bool& value) {
        std::uint8_t b = 0;
        in.read_byte(b);
        value = b != 0;
    };
    std::uint8_t version = 0, skip = 0;
    in.read_byte(version);
    read_bool(m_kept_flag);
    std::string folder;
    in >> folder;
    // The name becomes part of paths that are written and deleted: only a name of the
    // form the game makes is kept; any other is dropped and a new one made when needed.
    if (!folder.empty() && !is_save_folder_name(folder)) {
        player_log().entry() << "The profiles file names the save folder \"" << folder
                             << "\", which the game never makes; it is not used." << std::endl;
        folder.clear();
    }
    m_save_folder_id = folder;
    mode_statistics[0].read(in);
    mode_statistics[1].read(in);
    read_bool(m_carry_over);
    in.read_byte(skip);
    in.read_pod(m_carried_counters.lives);
    in.read_pod(m_carried_counters.points);
    m_kept_statistics.read(in);
    m_kept_statistics_by_name.clear();
    std::int32_t count = 0;
    if (io::read_count(in, count, 4))
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            std::string key;
            in >> key;
            // A repeated key is read into the same entry, so the last one in the stream wins.
            m_kept_statistics_by_name[key].read(in);
        }
    in.read_pod(game_mode);
    read_bool(mode_choice);
    read_array(in, m_kept_table_24x3);
    for (GameModeRecord& record : mode_records) {
        in.read_byte(skip);
        in.read_pod(record.kept_number_1);
        in.read_pod(record.kept_number_2);
        in.read_pod(record.kept_number_3);
        read_bool(record.kept_flag_1);
        read_bool(record.kept_flag_2);
        // Needed because load may run on a record already in use; otherwise the new numbers would
        // be added to the old.
        record.kept_numbers.clear();
        if (io::read_count(in, count, 4))
            for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
                std::int32_t v = 0;
                in.read_pod(v);
                record.kept_numbers.push_back(v);
            }
    }
    read_array(in, m_kept_numbers_24);
    read_array(in, m_kept_float_bytes);
    read_array(in, m_kept_triple);
    m_tutor_lessons.clear();
    // The 5 is the stored size of one lesson: one byte for taught and four for shows. It has to
    // follow the record if that changes.
    if (io::read_count(in, count, 5))
        for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
            TutorLessonInfo lesson;
            read_bool(lesson.taught);
            in.read_pod(lesson.shows);
            m_tutor_lessons.push_back(lesson);
        }
    io::read_string_set(in, m_dialog_texts);
    io::read_ptr(in, m_progress);
    m_trophies.clear();
    // Version 0 stored pairs with no chapter. They pass through a map, so a repeated slot keeps
    // its last item and the result is ordered by slot; the pair 3, 7 becomes chapter -1, slot 3,
    // item 7.
    if (version == 0) {
        std::int32_t n = 0;
        if (io::read_count(in, n, 8)) {
            std::map<std::int32_t, std::int32_t> old;
            for (std::int32_t i = 0; i < n && !in.fail(); ++i) {
                std::int32_t key = 0, value = 0;
                in.read_pod(key);
                in.read_pod(value);
                old[key] = value;
            }
            for (const auto& [key, value] : old)
                m_trophies.push_back({-1, key, value});
        }
    } else {
        std::int32_t n = 0;
        if (io::read_count(in, n, 12))
            for (std::int32_t i = 0; i < n && !in.fail(); ++i) {
                TrophyId t;
                in.read_pod(t.chapter);
                in.read_pod(t.slot);
                in.read_pod(t.item);
                m_trophies.push_back(t);
            }
        // Version 1 lists may hold duplicates. The set removes them but also sorts by chapter,
        // slot and item: (1,2,3), (0,5,1), (1,2,3) becomes (0,5,1), (1,2,3). Version 2 lists keep
        // their stored order.
        if (version == 1) {
            std::set<TrophyId> unique(m_trophies.begin(), m_trophies.end());
            m_trophies.assign(unique.begin(), unique.end());
        }
    }
    // A fresh record has neither pointer yet, and its progress then stays unbound until
    // take_state_of or init_campaign.
    if (m_progress && m_campaign && m_packets_sender)
        m_progress->bind(m_campaign, m_packets_sender);
}

} // namespace korvo::game::core
