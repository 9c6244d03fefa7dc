#pragma once
// The campaign of random levels: the player is offered one level at a time, drawn
// among the unfinished levels of the first chapter that still has one, and keeps it
// (across saves) until it is complete.
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_progress.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::game::core {

struct ArrayLevel {
    std::string level_button_id;
    LevelActions actions;
};

class ChapterDescriptorArray : public ChapterDescriptor {
public:
    static constexpr std::string_view level_check_text =
        "chapter < chapters.size() && level < chapters[chapter].levels.size()";

    using ChapterDescriptor::ChapterDescriptor;
    bool load(const engine::XmlReader& reader, const std::string& path) override;

    std::vector<ArrayLevel> levels;
};

class CampaignRandomLevel : public ChapterCampaign<ChapterDescriptorArray> {
public:
    CampaignRandomLevel();
    explicit CampaignRandomLevel(const engine::XmlReader& reader);

    std::shared_ptr<CampaignProgressBase> create_progress() const override;
};

class CampaignRandomLevelProgress : public CampaignProgressBase {
public:
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    void start_campaign(const CampaignBase& campaign) override;
    void complete_level_action(StrDup level_id, std::int32_t action_index) override;
    const ChapterDescriptor* chapter_curr() override;
    std::vector<StrDup> levels_active() override;
    LevelInfo& level_info(StrDup level_id) override;
    bool fits_campaign() const override;

    std::int32_t chapter_curr_index();
    StrDup chosen_level() const { return m_chosen_level; }
    const std::vector<std::vector<LevelInfo>>& level_infos() const { return m_level_infos; }

protected:
    void drop_levels_outside_campaign() override;

private:
    const CampaignRandomLevel& random_campaign() const;

    std::vector<std::vector<LevelInfo>> m_level_infos;
    StrDup m_chosen_level;
};

} // namespace korvo::game::core
