#pragma once
// A player's progress in the campaign: current level, completed level actions,
// scores, fouls, inventory, play time, diary and the objects taken per location.
// The three campaign kinds derive their progress from CampaignProgressBase; the
// level logic sees it through logic::CampaignProgressData.
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/diary_record.h"
#include "game/core/campaign/level_action_id.h"
#include "game/logic/game/campaign_progress_data.h"
#include "k/io/object.h"
#include "k/str_dup.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace korvo::game::logic {
class GamePacketSender;
}

namespace korvo::game::core {

class ChapterDescriptor;

struct LevelInfo {
    LevelInfo();
    // Soft check "action_index == action_index_" unless n is the next action; then
    // the index moves on and the level is complete after its last action.
    void advance(std::int32_t n, std::int32_t count);
    void write(io::OStream& out) const;
    void read(io::IStream& in);

    bool complete = false;
    std::int32_t action_index = 0;
    std::int32_t score = 0;
};

class CampaignProgressBase : public io::Object, public logic::CampaignProgressData {
public:
    static constexpr std::int32_t location_level = 0;
    // Why a score changes: 0..4 raise it, 5..7 lower it.
    enum ScoreEvent : std::int32_t {
        score_level_complete = 0, score_good_clicks, score_no_tips, score_taken_obj, score_coin,
        score_foul, score_bought_tip, score_bought_trophy
    };

    CampaignProgressBase() = default;
    CampaignProgressBase(const CampaignProgressBase&) = default;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    virtual void start_campaign(const CampaignBase& campaign);
    virtual void set_level_curr(StrDup level_id);
    virtual void leave_level_curr(StrDup level_id);
    virtual void before_complete_level_action(StrDup, std::int32_t) {}
    virtual void complete_level_action(StrDup level_id, std::int32_t action_index);
    virtual void level_action_hook(StrDup, std::int32_t) {}
    virtual const ChapterDescriptor* chapter_curr() = 0;
    virtual std::vector<StrDup> levels_active() = 0;
    virtual std::int32_t level_action_curr_index(StrDup level_id) { return level_info(level_id).action_index; }
    virtual LevelInfo& level_info(StrDup level_id) = 0;
    virtual bool fits_campaign() const = 0;

    // Stores both and answers fits_campaign(); a fitting progress then drops what it
    // read from the file that names no level of the campaign (logged).
    bool bind(const CampaignBase* campaign, logic::GamePacketSender* sender);
    const CampaignBase& campaign() const;

    StrDup level_id_curr() const { return m_level_id_curr; }
    bool started() const { return m_started; }
    float play_time() const { return m_total_play_time; }
    void add_play_time(float dt);
    std::int32_t level_score(StrDup level_id);

    const std::vector<LevelActionID>& completed_level_actions() const { return m_completed_level_actions; }
    void set_completed_level_actions(std::vector<LevelActionID> list) { m_completed_level_actions = std::move(list); }
    void add_diary_record(const DiaryRecord& record);
    std::vector<DiaryRecord> diary_records(std::int32_t chapter) const;
    const std::map<std::string, std::vector<logic::TakenObjInfo>>& taken_objs() const
    {
        return m_taken_objs_by_location;
    }

    // ---- What the level logic reads and changes -----------------------------------
    logic::Inventory& inventory() override { return m_inventory; }
    const logic::Inventory& inventory(std::int32_t) const { return m_inventory; }
    void add_inventory_item(std::int32_t location, StrDup name);
    bool remove_inventory_item(std::int32_t location, StrDup name);
    std::int32_t counter(std::int32_t) const { return m_general_counter; }
    void inc_counter(std::int32_t, std::int32_t n) { m_general_counter += n; }
    void dec_counter(std::int32_t, std::int32_t n) { m_general_counter -= n; }
    std::int32_t num_fouls(std::int32_t) const override { return m_fouls_left; }
    void inc_fouls(std::int32_t, std::int32_t n) { m_fouls_left += n; }
    void dec_fouls(std::int32_t, std::int32_t n) { m_fouls_left -= n; }
    std::int32_t score(std::int32_t kind);
    void inc_score(std::int32_t amount, std::int32_t event);
    void dec_score(std::int32_t amount, std::int32_t event);
    std::vector<logic::TakenObjInfo>& taken_objs_info_curr_location() override;
    void add_taken_obj_info(const logic::TakenObjInfo& info) { taken_objs_info_curr_location().push_back(info); }
    void clear_taken_objs_info() { taken_objs_info_curr_location().clear(); }

protected:
    // Whether the id names a level of the bound campaign (false without one).
    bool level_in_campaign(StrDup level_id) const;
    // A default record for ids outside the campaign: it never joins the tables.
    LevelInfo& scratch_level_info();
    // The record of a "chapter/level" id in a table by chapter and level, grown to hold
    // it; numbers the bound campaign does not have get the scratch record, so an id from
    // a damaged or foreign file cannot make the table grow without bound.
    LevelInfo& level_info_in(std::vector<std::vector<LevelInfo>>& table, StrDup level_id);
    // Whether a campaign is bound (logged when not) and is of the type.
    bool bound_campaign_is(std::int32_t type) const;
    // The bound campaign as the progress's own kind. Unbound or of another kind it is
    // logged (the check's text), and the answer is an empty campaign of the kind: no
    // chapters, no levels, so every question gets a neutral answer.
    template <class Kind>
    const Kind& campaign_as(const char* check) const
    {
        if (auto* kind = dynamic_cast<const Kind*>(m_campaign))
            return *kind;
        report_wrong_campaign(check);
        static const Kind none(empty_campaign_reader());
        return none;
    }
    // Drops ids and records that the bound campaign does not have (after bind).
    virtual void drop_levels_outside_campaign();
    void send_packet(int id, const char* check_text);
    void report_wrong_campaign(const char* check) const;
    static const engine::XmlReader& empty_campaign_reader();

    const CampaignBase* m_campaign = nullptr;
    logic::GamePacketSender* m_packets_sender = nullptr;
    StrDup m_level_id_curr;
    bool m_started = false;
    float m_total_play_time = 0;
    logic::Inventory m_inventory;
    std::int32_t m_general_counter = 0;
    std::int32_t m_fouls_left = 0;
    std::int32_t m_purse_coins = 0;
    std::int32_t m_total_score = 0;
    std::map<std::string, std::vector<logic::TakenObjInfo>> m_taken_objs_by_location;
    std::vector<LevelActionID> m_completed_level_actions;
    std::map<std::int32_t, std::vector<DiaryRecord>> m_diary_by_chapter;
    LevelInfo m_scratch_level_info;
};
using CampaignProgressPtr = std::shared_ptr<CampaignProgressBase>;

// Level-info tables of the kinds: nested vectors written as counts and records.
void write_level_infos(io::OStream& out, const std::vector<std::vector<LevelInfo>>& table);
void read_level_infos(io::IStream& in, std::vector<std::vector<LevelInfo>>& table);

// Logs that a stored id does not fit the campaign.
void log_dropped_level(std::string_view what, StrDup level_id);

} // namespace korvo::game::core
