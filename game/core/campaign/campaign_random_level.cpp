/*
 * Reads chapters whose levels form a plain list and tracks a player's way through them. The
 * progress holds a table of level records and the id of the level now on offer. levels_active
 * draws that id while it is empty, complete_level_action empties it once the level's record is
 * complete, and the next levels_active call draws again. save and load carry both values, and
 * drop_levels_outside_campaign later removes what the bound campaign does not have.
 */
#include "game/core/campaign/campaign_random_level.h"

#include "game/core/campaign/campaign_graph.h"
#include "k/io/str_dup_io.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"
#include "k/random.h"

namespace korvo::game::core {


bool ChapterDescriptorArray::load(const engine::XmlReader& reader, const std::string& path)
{
    if (!ChapterDescriptor::load(reader, path))
        return false;
    load_start_level(reader, path);
    read_chapter_levels(reader, path, levels, [](ArrayLevel&, const std::string&) {});
    return true;
}

CampaignRandomLevel::CampaignRandomLevel() : CampaignRandomLevel(campaign_xml()) {}

CampaignRandomLevel::CampaignRandomLevel(const engine::XmlReader& reader)
    : ChapterCampaign(type_random_level, reader)
{
}

std::shared_ptr<CampaignProgressBase> CampaignRandomLevel::create_progress() const
{
    return std::make_shared<CampaignRandomLevelProgress>();
}

// ---- Progress -----------------------------------------------------------------------

const CampaignRandomLevel& CampaignRandomLevelProgress::random_campaign() const
{
    return campaign_as<CampaignRandomLevel>("dynamic_cast<const CampaignRandomLevel*>(&campaign())");
}

void CampaignRandomLevelProgress::save(io::OStream& out) const
{
    // A version byte goes first. load reads the parts back in this same order, so a part added or
    // moved here has to be added or moved there too.
    out.write_byte(0);
    CampaignProgressBase::save(out);
    write_level_infos(out, m_level_infos);
    out << m_chosen_level;
}

void CampaignRandomLevelProgress::load(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    CampaignProgressBase::load(in);
    read_level_infos(in, m_level_infos);
    in >> m_chosen_level;
}

void CampaignRandomLevelProgress::start_campaign(const CampaignBase& campaign)
{
    CampaignProgressBase::start_campaign(campaign);
    m_level_infos.clear();
}

void CampaignRandomLevelProgress::complete_level_action(StrDup level_id, std::int32_t action_index)
{
    // The base handles the action first, because the check below has to see the record as it
    // stands afterwards. A level with actions left stays the chosen one.
    CampaignProgressBase::complete_level_action(level_id, action_index);
    if (level_info(level_id).complete)
        m_chosen_level = StrDup();
}

// Scans chapters and levels in campaign order and stops at the first incomplete record. With
// chapter 0 finished and one level open in chapter 1 the answer is 1; with nothing left to play,
// or no chapters, it is -1, which chapter_curr turns into null.
std::int32_t CampaignRandomLevelProgress::chapter_curr_index()
{
    ProfileScope scope("CampaignRandomLevelProgress::chapter_curr_index()");
    const auto& chapters = random_campaign().chapters();
    for (std::size_t c = 0; c < chapters.size(); ++c)
        for (std::size_t l = 0; l < chapters[c]->levels.size(); ++l)
            if (!level_info(make_level_id(static_cast<int>(c), static_cast<int>(l))).complete)
                return static_cast<std::int32_t>(c);
    return -1;
}

const ChapterDescriptor* CampaignRandomLevelProgress::chapter_curr()
{
    const std::int32_t c = chapter_curr_index();
    const auto& chapters = random_campaign().chapters();
    return c >= 0 && static_cast<std::size_t>(c) < chapters.size() ? chapters[static_cast<std::size_t>(c)].get()
                                                                    : nullptr;
}

// Asking has a side effect only while no level is chosen; after that, repeated calls return the
// same single id. Without a current chapter the cast gives null and the list comes back empty.
std::vector<StrDup> CampaignRandomLevelProgress::levels_active()
{
    ProfileScope scope("CampaignRandomLevelProgress::levels_active()");
    if (m_chosen_level.empty()) {
        if (auto* chapter = dynamic_cast<const ChapterDescriptorArray*>(chapter_curr())) {
            const std::int32_t c = chapter_curr_index();
            std::vector<StrDup> open;
            for (std::size_t l = 0; l < chapter->levels.size(); ++l) {
                const StrDup id = make_level_id(c, static_cast<int>(l));
                if (!level_info(id).complete)
                    open.push_back(id);
            }
            // The draw is by position among the open levels, not by level number. With levels 0 to
            // 3 and level 1 complete, open holds 0, 2 and 3; a random value of 7 gives 7 % 3 = 1,
            // so level 2 is chosen.
            if (!open.empty())
                m_chosen_level = open[static_cast<std::size_t>(korvo::rand()) % open.size()];
        }
    }
    return m_chosen_level.empty() ? std::vector<StrDup>() : std::vector<StrDup>{m_chosen_level};
}

LevelInfo& CampaignRandomLevelProgress::level_info(StrDup level_id) { return level_info_in(m_level_infos, level_id); }

bool CampaignRandomLevelProgress::fits_campaign() const { return bound_campaign_is(CampaignBase::type_random_level); }

void CampaignRandomLevelProgress::drop_levels_outside_campaign()
{
    CampaignProgressBase::drop_levels_outside_campaign();
    auto* c = dynamic_cast<const CampaignRandomLevel*>(m_campaign);
    if (!c)
        return;
    // A chosen level the campaign does not have could never be completed, so the
    // player would be stuck with it; it is drawn again instead.
    if (!m_chosen_level.empty() && !c->has_level(m_chosen_level)) {
        log_dropped_level("the chosen level", m_chosen_level);
        m_chosen_level = StrDup();
    }
    std::vector<std::size_t> sizes;
    for (const auto& chapter : c->chapters())
        sizes.push_back(chapter->levels.size());
    if (trim_level_infos(m_level_infos, sizes))
        log_dropped_level("level records beyond", StrDup("the campaign's levels"));
}

} // namespace korvo::game::core
