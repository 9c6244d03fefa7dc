/*
 * Splits a campaign of groups into a read-only description and one player's progress through it.
 * CampaignGraphGroups owns the loaded chapters and answers questions by level id through const
 * methods, and create_progress makes the progress object that goes with it. That object keeps its
 * LevelInfo records in a table nested by three indexes. The base progress class drives it through
 * the overrides: bind supplies the campaign, start_campaign begins it, and later score and action
 * changes go through level_info.
 */
#pragma once
// The campaign of groups: each chapter has groups of levels; a group opens when the
// groups it names are complete, and then all its unfinished levels may be played.
// Level ids have three numbers (chapter;group;level).
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_progress.h"

#include <memory>
#include <string>
#include <vector>

namespace korvo::game::core {

struct LevelsGroupDescriptor {
    std::vector<LevelActions> levels; // a level is just its actions
};
struct GroupButtonDescriptor {
    std::string level_button_id;
    LevelsGroupDescriptor group_descriptor;
};
struct LevelsGroup {
    GroupButtonDescriptor button_descriptor;
    std::vector<std::int32_t> group_for_activation;
};

class ChapterGraphGroupsDescriptor : public ChapterDescriptor {
public:
    using ChapterDescriptor::ChapterDescriptor;
    bool load(const engine::XmlReader& reader, const std::string& path) override;

    std::vector<LevelsGroup> groups;
};

class CampaignGraphGroups : public CampaignBase,
                            public campaign::CampaignButtonsInterface,
                            public campaign::CampaignLevelsGroupInterface {
public:
    CampaignGraphGroups();
    explicit CampaignGraphGroups(const engine::XmlReader& reader);

    std::shared_ptr<CampaignProgressBase> create_progress() const override;
    std::vector<StrDup> level_ids() const override;
    const LevelActions& level_actions(StrDup level_id) const override;
    std::int32_t chapter_index(StrDup level_id) const override;
    std::size_t chapters_count() const override { return m_chapters.size(); }
    bool has_level(StrDup level_id) const override;
    StrDup level_button_id(StrDup level_id) const override;
    StrDup group_id(StrDup level_id) const override;
    std::vector<StrDup> group_level_ids(StrDup group_id) const override;

    const std::vector<std::unique_ptr<ChapterGraphGroupsDescriptor>>& chapters() const { return m_chapters; }

private:
    const LevelsGroup* find_group(int chapter, int group) const;
    // Held by pointer, so a chapter keeps its address when the vector grows.
    std::vector<std::unique_ptr<ChapterGraphGroupsDescriptor>> m_chapters;
};

class CampaignGraphGroupsProgress : public CampaignProgressBase {
public:
    using Table = std::vector<std::vector<std::vector<LevelInfo>>>;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    void start_campaign(const CampaignBase& campaign) override;
    // Null has a meaning for the base class: complete_level_action sends its packet only when this
    // returns null.
    const ChapterDescriptor* chapter_curr() override;
    std::vector<StrDup> levels_active() override;
    // The base class writes scores and the action index through this reference, so for a level of
    // the campaign it has to be the stored record, not a temporary one.
    LevelInfo& level_info(StrDup level_id) override;
    bool fits_campaign() const override;

    bool group_complete(std::size_t chapter, std::size_t group);
    bool group_avail(std::size_t chapter, std::size_t group);
    const Table& level_infos() const { return m_level_infos; }

protected:
    // Called by bind only after fits_campaign has returned true.
    void drop_levels_outside_campaign() override;

private:
    const CampaignGraphGroups& groups_campaign() const;
    bool group_in_range(std::size_t chapter, std::size_t group) const;

    Table m_level_infos;
};

} // namespace korvo::game::core
