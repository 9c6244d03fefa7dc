#pragma once
// The state of one player in the campaign, kept as a property of the player's
// profile: the progress, the save folder's name, the game mode, the lives and points
// carried between levels, run statistics, tutorial lessons, trophies and names.
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/profiles.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace korvo::game::logic {
class Game;
}

namespace korvo::game::core {

// A level run's statistics: the Game's points and play time when the run began. The
// rest of the record is kept as the file holds it; nothing in the game reads it.
class GameStatistics {
public:
    struct Item {
        std::int32_t count = 0;
        std::array<std::uint32_t, 3> values{};
        std::string text;
    };

    void reset() { *this = GameStatistics(); }
    void set_points(std::int32_t points) { m_run_start_points = points; }
    void set_play_time(float seconds) { m_run_start_play_time = seconds; }
    std::int32_t points() const { return m_run_start_points; }
    float play_time() const { return m_run_start_play_time; }

    void write(io::OStream& out) const;
    void read(io::IStream& in);

    std::uint8_t kept_flag = 0;
    std::array<Item, 12> kept_items{};
    std::int32_t kept_counter = 0;

private:
    std::int32_t m_run_start_points = 0;
    float m_run_start_play_time = 0;
};

// The Game's lives and points when the last level's mission completed.
struct CarriedCounters {
    std::int32_t lives = 0;
    std::int32_t points = 0;
};

// A record per game mode whose contents the game keeps without reading them: a lost
// level clears the three numbers and the first flag. Numbered in the order written.
struct GameModeRecord {
    void reset()
    {
        kept_number_1 = kept_number_2 = kept_number_3 = 0;
        kept_flag_1 = false;
    }
    std::int32_t kept_number_1 = 0, kept_number_2 = 0, kept_number_3 = 0;
    bool kept_flag_1 = true, kept_flag_2 = true;
    std::vector<std::int32_t> kept_numbers;
};

// How far one tutorial lesson went: taught, and how many times it was shown.
struct TutorLessonInfo {
    bool taught = false;
    std::int32_t shows = 0;
};

struct TrophyId {
    std::int32_t chapter = 0, slot = 0, item = 0;
    friend auto operator<=>(const TrophyId&, const TrophyId&) = default;
};

class CampaignPlayer : public ProfileProperty {
public:
    CampaignPlayer() = default;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    // The state a fresh record read, taken whole; this record keeps its campaign and its
    // packet sender, and the progress is bound to them.
    void take_state_of(CampaignPlayer&& loaded);

    void set_packets_sender(logic::GamePacketSender* sender) { m_packets_sender = sender; }
    const CampaignProgressPtr& campaign_progress() const { return m_progress; }

    // The folder name, made from a new GUID the first time; "S" appended in game mode 1.
    std::string save_folder_name();
    const std::string& save_folder_id() const { return m_save_folder_id; }

    void new_campaign(const CampaignBase* campaign);
    // False when the stored progress is of another campaign kind (the player then has
    // a new campaign).
    bool init_campaign(const CampaignBase* campaign);

    bool carry_over() const { return game_mode != 1 && m_carry_over; }
    void set_carry_over(bool value);
    void set_carried_counters(std::int32_t lives, std::int32_t points);
    const CarriedCounters& carried_counters() const { return m_carried_counters; }

    bool tutor_lesson_done(std::size_t i) const { return i < m_tutor_lessons.size() && m_tutor_lessons[i].taught; }
    std::int32_t tutor_lesson_count(std::size_t i) const { return i < m_tutor_lessons.size() ? m_tutor_lessons[i].shows : 0; }
    void set_tutor_lesson_done(std::size_t i);
    TutorLessonInfo inc_tutor_lesson_count(std::size_t i);
    const std::vector<TutorLessonInfo>& tutor_lessons() const { return m_tutor_lessons; }
    void set_tutor_lessons(std::vector<TutorLessonInfo> lessons) { m_tutor_lessons = std::move(lessons); }

    // A trophy is recorded once: false, changing nothing, when it is already the player's.
    bool add_trophy(const TrophyId& trophy);
    bool has_trophy(const TrophyId& trophy) const;
    // In the order of purchase.
    const std::vector<TrophyId>& trophies() const { return m_trophies; }
    // The texts the story's dialogs reported, kept with the player's saves.
    void add_dialog_text(const std::string& text) { m_dialog_texts.insert(text); }
    const std::set<std::string>& dialog_texts() const { return m_dialog_texts; }

    // Fields the main menu and the level screen use directly.
    std::int32_t game_mode = 0;
    bool mode_choice = false;
    std::array<GameStatistics, 2> mode_statistics{};
    std::array<GameModeRecord, 2> mode_records{};

private:
    const CampaignBase* m_campaign = nullptr;
    logic::GamePacketSender* m_packets_sender = nullptr;
    // Read and written back as the file holds it; nothing in the game reads it.
    bool m_kept_flag = true;
    std::string m_save_folder_id;
    bool m_carry_over = false;
    CarriedCounters m_carried_counters;
    // Kept as the file holds them, like the four below.
    GameStatistics m_kept_statistics;
    std::map<std::string, GameStatistics> m_kept_statistics_by_name;
    std::array<std::int32_t, 72> m_kept_table_24x3{};
    std::array<std::int32_t, 24> m_kept_numbers_24{};
    std::array<std::uint8_t, 4> m_kept_float_bytes{};
    std::array<std::int32_t, 3> m_kept_triple{};
    std::vector<TutorLessonInfo> m_tutor_lessons;
    std::set<std::string> m_dialog_texts;
    CampaignProgressPtr m_progress;
    std::vector<TrophyId> m_trophies;
};
using CampaignPlayerPtr = std::shared_ptr<CampaignPlayer>;

// When the common skin has "menu/CampaignProgress/@clear_completed_levels_actions_when_new_campaign",
// that flag; true when it has not.
bool clear_completed_levels_actions_setting();

} // namespace korvo::game::core
