/*
 * Builds the graph campaign from the campaign file and works out which of its levels the player
 * can start. Chapters and levels are read once, in the campaign's constructor; the progress keeps
 * its own table of level records, indexed by chapter and level, and looks the rules up in the
 * campaign it is bound to. levels_active combines the two and caches its answer, and chapter_curr
 * is derived from the first id of that answer. The steps here that replace, cut or complete
 * records therefore also clear m_active_valid.
 */
#include "game/core/campaign/campaign_graph.h"

#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"

namespace korvo::game::core {


// ---- Chapter ------------------------------------------------------------------------

bool ChapterGraphDescriptor::load(const engine::XmlReader& reader, const std::string& path)
{
    // A false answer ends read_chapters, so chapter numbers must run from 0 without a gap: with
    // only chapter0 and chapter2 in the file, one chapter is kept.
    if (!ChapterDescriptor::load(reader, path))
        return false;
    load_start_level(reader, path);
    read_chapter_levels(reader, path, levels, [&reader](GraphLevel& level, const std::string& level_path) {
        for (int k = 0;; ++k) {
            // The keys must be numbered without a gap too; with _0 and _2 present, only _0 is
            // read.
            const std::string key = level_path + "/@level_for_activation_" + std::to_string(k);
            if (!reader.exists(key))
                break;
            level.level_for_activation.push_back(get_int(reader, key, 0));
        }
    });
    return true;
}

const GraphLevel& ChapterGraphDescriptor::level(std::size_t index) const
{
    if (index >= levels.size()) {
        soft_check_failed("index < levels.size()");
        // Static, so the returned reference stays valid after the call; callers share this one
        // empty level.
        static const GraphLevel none;
        return none;
    }
    return levels[index];
}

// ---- Campaign -----------------------------------------------------------------------

CampaignGraph::CampaignGraph() : CampaignGraph(campaign_xml()) {}

CampaignGraph::CampaignGraph(const engine::XmlReader& reader) : ChapterCampaign(type_graph, reader) {}

// Gives the new level a chapter of its own, holding a single game action. With three chapters
// present it returns "3;0". The level has no prerequisites, but levels_active reaches it only once
// no earlier chapter has an open level.
StrDup CampaignGraph::add_game_level(const std::string& fname)
{
    const int index = static_cast<int>(m_chapters.size());
    auto chapter = std::make_unique<ChapterGraphDescriptor>(index);
    GraphLevel level;
    LevelActionDescriptor action;
    action.type = LevelActionDescriptor::game;
    auto data = std::make_shared<LevelActionData_Game>();
    data->fname = fname;
    action.data = data;
    level.actions.push_back(action);
    chapter->levels.push_back(std::move(level));
    m_chapters.push_back(std::move(chapter));
    return make_level_id(index, 0);
}

std::shared_ptr<CampaignProgressBase> CampaignGraph::create_progress() const
{
    return std::make_shared<CampaignGraphProgress>();
}

// ---- Progress -----------------------------------------------------------------------

bool trim_level_infos(std::vector<std::vector<LevelInfo>>& table, const std::vector<std::size_t>& sizes)
{
    // The table is only ever shortened; rows shorter than the campaign's stay as they are. Rows of
    // 3, 2 and 1 records against sizes {2, 5} become rows of 2 and 2, and the answer is true.
    bool cut = false;
    if (table.size() > sizes.size()) {
        table.resize(sizes.size());
        cut = true;
    }
    // The table now has no more rows than sizes has entries, so sizes[c] is in range.
    for (std::size_t c = 0; c < table.size(); ++c)
        if (table[c].size() > sizes[c]) {
            table[c].resize(sizes[c]);
            cut = true;
        }
    return cut;
}

const CampaignGraph& CampaignGraphProgress::graph() const
{
    return campaign_as<CampaignGraph>("dynamic_cast<const CampaignGraph*>(&campaign())");
}

// load reads these three parts back in the same order, so a change here needs the same change
// there. The cached active list is not written, because it can be worked out from the records.
void CampaignGraphProgress::save(io::OStream& out) const
{
    out.write_byte(0);
    CampaignProgressBase::save(out);
    write_level_infos(out, m_level_infos);
}

void CampaignGraphProgress::load(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    CampaignProgressBase::load(in);
    read_level_infos(in, m_level_infos);
    m_active_valid = false;
}

void CampaignGraphProgress::start_campaign(const CampaignBase& campaign)
{
    CampaignProgressBase::start_campaign(campaign);
    m_level_infos.clear();
    m_active_valid = false;
}

void CampaignGraphProgress::complete_level_action(StrDup level_id, std::int32_t action_index)
{
    // The base asks chapter_curr() after recording the action: the cached answer must
    // not hide that the last level was just finished.
    m_active_valid = false;
    CampaignProgressBase::complete_level_action(level_id, action_index);
    // If the base called chapter_curr, that filled the cache again in the middle of the update;
    // clearing it once more makes the next question see the final records.
    m_active_valid = false;
}

// The numbers are level indexes within the same chapter: {0, 2} in chapter 1 asks for "1;0" and
// "1;2". An empty list opens the level at once.
bool CampaignGraphProgress::level_avail(int chapter, const GraphLevel& level)
{
    ProfileScope scope("CampaignGraphProgress::level_avail()");
    for (std::int32_t t : level.level_for_activation)
        if (!level_info(make_level_id(chapter, t)).complete)
            return false;
    return true;
}

std::vector<StrDup> CampaignGraphProgress::levels_active()
{
    ProfileScope scope("CampaignGraphProgress::levels_active()");
    // A flag marks the cache as filled, since an empty list is also a valid answer once nothing is
    // open.
    if (m_active_valid)
        return m_active_levels;
    std::vector<StrDup> result;
    const CampaignGraph& g = graph();
    for (std::size_t c = 0; c < g.chapters().size(); ++c) {
        ProfileScope chapter_scope("process chapter");
        const ChapterGraphDescriptor& chapter = *g.chapters()[c];
        for (std::size_t l = 0; l < chapter.levels.size(); ++l) {
            ProfileScope level_scope("process level");
            const StrDup id = make_level_id(static_cast<int>(c), static_cast<int>(l));
            if (!level_info(id).complete && level_avail(static_cast<int>(c), chapter.levels[l])) {
                ProfileScope push_scope("res.push_back(level_id)");
                result.push_back(id);
            }
        }
        // Only the first chapter with an open level counts. A chapter is passed over when all its
        // levels are complete, and also when those left are still waiting for others.
        if (!result.empty())
            break;
    }
    m_active_levels = result;
    m_active_valid = true;
    return result;
}

// The result points into the campaign, which owns the chapter; null means that no level is active.
const ChapterDescriptor* CampaignGraphProgress::chapter_curr()
{
    ProfileScope scope("CampaignGraphProgress::chapter_curr()");
    const std::vector<StrDup> active = levels_active();
    if (active.empty())
        return nullptr;
    const int c = parse_level_id2(active.front()).first;
    const auto& chapters = graph().chapters();
    return c >= 0 && static_cast<std::size_t>(c) < chapters.size() ? chapters[static_cast<std::size_t>(c)].get()
                                                                    : nullptr;
}

LevelInfo& CampaignGraphProgress::level_info(StrDup level_id)
{
    ProfileScope scope("CampaignGraphProgress::level_info()");
    return level_info_in(m_level_infos, level_id);
}

bool CampaignGraphProgress::fits_campaign() const { return bound_campaign_is(CampaignBase::type_graph); }

void CampaignGraphProgress::drop_levels_outside_campaign()
{
    CampaignProgressBase::drop_levels_outside_campaign();
    // The cast gives null for an unbound progress as well as for another kind of campaign, and the
    // table is then left untouched.
    auto* g = dynamic_cast<const CampaignGraph*>(m_campaign);
    if (!g)
        return;
    std::vector<std::size_t> sizes;
    for (const auto& chapter : g->chapters())
        sizes.push_back(chapter->levels.size());
    if (trim_level_infos(m_level_infos, sizes))
        log_dropped_level("level records beyond", StrDup("the campaign's levels"));
    m_active_valid = false;
}

} // namespace korvo::game::core
