#pragma once
// The graph campaign: inside a chapter each level may name levels of the same
// chapter that must be complete before it opens; the player works on the first
// chapter that still has an open level.
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_progress.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo::game::core {

struct GraphLevel {
    std::string level_button_id;
    LevelActions actions;
    std::vector<std::int32_t> level_for_activation;
};

class ChapterGraphDescriptor : public ChapterDescriptor {
public:
    static constexpr std::string_view level_check_text =
        "chapter < chapters.size() && level < chapters[chapter].levels_num()";

    using ChapterDescriptor::ChapterDescriptor;
    bool load(const engine::XmlReader& reader, const std::string& path) override;

    std::size_t levels_num() const { return levels.size(); }
    const GraphLevel& level(std::size_t index) const;

    std::vector<GraphLevel> levels;
    friend class CampaignGraph;
};

class CampaignGraph : public ChapterCampaign<ChapterGraphDescriptor> {
public:
    CampaignGraph();
    explicit CampaignGraph(const engine::XmlReader& reader);

    StrDup add_game_level(const std::string& fname) override;
    std::shared_ptr<CampaignProgressBase> create_progress() const override;
};

class CampaignGraphProgress : public CampaignProgressBase {
public:
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

    void start_campaign(const CampaignBase& campaign) override;
    void complete_level_action(StrDup level_id, std::int32_t action_index) override;
    const ChapterDescriptor* chapter_curr() override;
    std::vector<StrDup> levels_active() override;
    LevelInfo& level_info(StrDup level_id) override;
    bool fits_campaign() const override;

    const std::vector<std::vector<LevelInfo>>& level_infos() const { return m_level_infos; }

protected:
    void drop_levels_outside_campaign() override;

private:
    const CampaignGraph& graph() const;
    bool level_avail(int chapter, const GraphLevel& level);

    std::vector<std::vector<LevelInfo>> m_level_infos;
    std::vector<StrDup> m_active_levels;
    bool m_active_valid = false;
};

// Cuts a two-level table to the campaign's chapters and levels; answers whether
// anything was cut.
bool trim_level_infos(std::vector<std::vector<LevelInfo>>& table, const std::vector<std::size_t>& sizes);

// Appends the chapter's levels "level0", "level1", ... under the chapter's path, up to
// the first without "/@level_button_id", each with its button id and actions;
// read_more(level, level_path) then reads what the chapter kind's levels keep
// besides, before the next level is read (so the log keeps the file's order).
template <class Level, class ReadMore>
void read_chapter_levels(const engine::XmlReader& reader, const std::string& chapter_path, std::vector<Level>& levels,
                         ReadMore read_more)
{
    for (int n = 0;; ++n) {
        const std::string level_path = chapter_path + "/level" + std::to_string(n);
        const std::string* button = reader.find(level_path + "/@level_button_id");
        if (!button)
            break;
        Level level;
        level.level_button_id = *button;
        load_level_actions(level.actions, reader, level_path);
        read_more(level, level_path);
        levels.push_back(std::move(level));
    }
}

} // namespace korvo::game::core
