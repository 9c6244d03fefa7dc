/*
 * Implements the campaign whose chapters hold groups of levels, together with the player's
 * progress through it. Prerequisites bind groups rather than levels: a group opens when the groups
 * it names in the same chapter are complete, and all its unfinished levels are then active at
 * once. The campaign answers questions about ids from the chapters it read when constructed. The
 * progress keeps a separate table of records by chapter, group and level, which level_info extends
 * on demand, and works out active levels and the current chapter anew on each call.
 */
#include "game/core/campaign/campaign_graph_groups.h"

#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"

namespace korvo::game::core {

namespace {
constexpr const char* group_range_check =
    "chapter < m->chapters.size() && group < m->chapters[chapter].groups.size()";
} // namespace

// Groups, levels and activation keys are each numbered from 0 and read up to the first that is
// absent or does not load, so a gap hides whatever follows it. A group needs a button id to exist,
// but it is kept even when no level loads for it.
bool ChapterGraphGroupsDescriptor::load(const engine::XmlReader& reader, const std::string& path)
{
    if (!ChapterDescriptor::load(reader, path))
        return false;
    load_start_level(reader, path);
    for (int n = 0;; ++n) {
        const std::string group_path = path + "/group" + std::to_string(n);
        const std::string* button = reader.find(group_path + "/@level_button_id");
        if (!button)
            break;
        LevelsGroup group;
        group.button_descriptor.level_button_id = *button;
        for (int k = 0;; ++k) {
            // A fresh list each round, so whatever a failed load leaves in it is dropped and never
            // joins the group.
            LevelActions actions;
            if (!load_level_actions(actions, reader, group_path + "/level" + std::to_string(k)))
                break;
            group.button_descriptor.group_descriptor.levels.push_back(std::move(actions));
        }
        for (int k = 0;; ++k) {
            const std::string key = group_path + "/@group_for_activation_" + std::to_string(k);
            if (!reader.exists(key))
                break;
            group.group_for_activation.push_back(get_int(reader, key, 0));
        }
        // The group is moved from here, so everything that belongs to it has to be read before
        // this point.
        groups.push_back(std::move(group));
    }
    return true;
}

CampaignGraphGroups::CampaignGraphGroups() : CampaignGraphGroups(campaign_xml()) {}

CampaignGraphGroups::CampaignGraphGroups(const engine::XmlReader& reader) : CampaignBase(type_graph_groups, reader)
{
    read_chapters(reader, m_chapters);
}

std::shared_ptr<CampaignProgressBase> CampaignGraphGroups::create_progress() const
{
    return std::make_shared<CampaignGraphGroupsProgress>();
}

std::vector<StrDup> CampaignGraphGroups::level_ids() const
{
    std::vector<StrDup> ids;
    for (std::size_t c = 0; c < m_chapters.size(); ++c)
        for (std::size_t g = 0; g < m_chapters[c]->groups.size(); ++g)
            for (std::size_t l = 0; l < m_chapters[c]->groups[g].button_descriptor.group_descriptor.levels.size(); ++l)
                ids.push_back(make_level_id(static_cast<int>(c), static_cast<int>(g), static_cast<int>(l)));
    return ids;
}

// Answers null without logging, which lets has_level probe any id quietly while the other callers
// raise their own soft check. The pointer leads into the campaign's own chapters.
const LevelsGroup* CampaignGraphGroups::find_group(int chapter, int group) const
{
    if (chapter < 0 || group < 0 || static_cast<std::size_t>(chapter) >= m_chapters.size() ||
        static_cast<std::size_t>(group) >= m_chapters[static_cast<std::size_t>(chapter)]->groups.size())
        return nullptr;
    return &m_chapters[static_cast<std::size_t>(chapter)]->groups[static_cast<std::size_t>(group)];
}

const LevelActions& CampaignGraphGroups::level_actions(StrDup level_id) const
{
    const auto v = parse_level_id3(level_id);
    const LevelsGroup* group = find_group(v.a, v.b);
    // The order matters: the group must be known to exist before its level count is looked at.
    if (!group || v.c < 0 || static_cast<std::size_t>(v.c) >= group->button_descriptor.group_descriptor.levels.size()) {
        soft_check_failed("chapter < m->chapters.size() && group < m->chapters[chapter].groups.size() && level < "
                    "m->chapters[chapter].groups[group].button_descriptor.group_descriptor.levels.size()");
        return no_actions();
    }
    return group->button_descriptor.group_descriptor.levels[static_cast<std::size_t>(v.c)];
}

// The number is taken from the id as written and not compared with the campaign: "7;0;0" gives 7
// even when there are three chapters.
std::int32_t CampaignGraphGroups::chapter_index(StrDup level_id) const { return parse_level_id3(level_id).a; }

// Parses without the soft checks of parse_level_id3, since a foreign id is an expected question
// here. The id is then built again from its numbers and compared, so "1;0;03" is refused even
// where it reads as 1, 0 and 3.
bool CampaignGraphGroups::has_level(StrDup level_id) const
{
    const auto v = lib::parse_int_triple(level_id.view());
    const LevelsGroup* group = find_group(v.a, v.b);
    return group && v.c >= 0 && static_cast<std::size_t>(v.c) < group->button_descriptor.group_descriptor.levels.size() &&
           make_level_id(v.a, v.b, v.c) == level_id;
}

// The button belongs to the group, so "1;0;0" and "1;0;3" give the same one; the level part is not
// checked.
StrDup CampaignGraphGroups::level_button_id(StrDup level_id) const
{
    const auto v = parse_level_id3(level_id);
    const LevelsGroup* group = find_group(v.a, v.b);
    if (!group) {
        soft_check_failed(group_range_check);
        return StrDup();
    }
    return StrDup(group->button_descriptor.level_button_id);
}

// Turns "1;0;3" into "1; 0" without asking whether such a group exists; group_level_ids makes that
// check when it gets the id.
StrDup CampaignGraphGroups::group_id(StrDup level_id) const
{
    const auto v = parse_level_id3(level_id);
    return make_group_id(v.a, v.b);
}

std::vector<StrDup> CampaignGraphGroups::group_level_ids(StrDup group_id) const
{
    // The space in a group id such as "1; 0" does no harm, because the parts are read by atoi
    // rules.
    auto [c, g] = parse_level_id2(group_id);
    const LevelsGroup* group = find_group(c, g);
    if (!group) {
        soft_check_failed(group_range_check);
        return {};
    }
    std::vector<StrDup> ids;
    for (std::size_t l = 0; l < group->button_descriptor.group_descriptor.levels.size(); ++l)
        ids.push_back(make_level_id(c, g, static_cast<int>(l)));
    return ids;
}

// ---- Progress -----------------------------------------------------------------------

const CampaignGraphGroups& CampaignGraphGroupsProgress::groups_campaign() const
{
    return campaign_as<CampaignGraphGroups>("dynamic_cast<const CampaignGraphGroups*>(&campaign())");
}

// Each chapter is itself a table of groups and levels, the shape write_level_infos takes, so the
// chapter count is written first and then one such table per chapter. load depends on this order.
void CampaignGraphGroupsProgress::save(io::OStream& out) const
{
    out.write_byte(0);
    CampaignProgressBase::save(out);
    io::write_count(out, m_level_infos.size());
    for (const auto& chapter : m_level_infos)
        write_level_infos(out, chapter);
}

void CampaignGraphGroupsProgress::load(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    CampaignProgressBase::load(in);
    // Cleared before the count is read, so a failed count leaves an empty table rather than the
    // records of the earlier progress.
    m_level_infos.clear();
    std::int32_t chapters = 0;
    if (!io::read_count(in, chapters, 4))
        return;
    // The stream is tested in each round, so a file that ends early stops the loop instead of
    // adding empty chapters up to the count it announced.
    for (std::int32_t c = 0; c < chapters && !in.fail(); ++c) {
        m_level_infos.emplace_back();
        read_level_infos(in, m_level_infos.back());
    }
}

void CampaignGraphGroupsProgress::start_campaign(const CampaignBase& campaign)
{
    CampaignProgressBase::start_campaign(campaign);
    m_level_infos.clear();
}

// Guards the direct indexing in group_complete and group_avail. The group number can come from the
// campaign file's activation keys, so it may name a group the chapter does not have.
bool CampaignGraphGroupsProgress::group_in_range(std::size_t chapter, std::size_t group) const
{
    const auto& chapters = groups_campaign().chapters();
    if (chapter < chapters.size() && group < chapters[chapter]->groups.size())
        return true;
    soft_check_failed("chapter_index < campaign_().chapters().size() && group_index < "
                "campaign_().chapters()[chapter_index].groups.size()");
    return false;
}

// A group without levels counts as complete and so does not hold back the groups that name it. A
// group out of range counts as incomplete, which keeps its dependents closed.
bool CampaignGraphGroupsProgress::group_complete(std::size_t chapter, std::size_t group)
{
    if (!group_in_range(chapter, group))
        return false;
    const auto& levels = groups_campaign().chapters()[chapter]->groups[group].button_descriptor.group_descriptor.levels;
    for (std::size_t l = 0; l < levels.size(); ++l)
        if (!level_info(make_level_id(static_cast<int>(chapter), static_cast<int>(group), static_cast<int>(l))).complete)
            return false;
    return true;
}

bool CampaignGraphGroupsProgress::group_avail(std::size_t chapter, std::size_t group)
{
    if (!group_in_range(chapter, group))
        return false;
    // For {0, 2}, groups 0 and 2 of this chapter must both be complete; an empty list opens the
    // group at once. A negative number keeps it closed without reaching the soft check in
    // group_complete.
    for (std::int32_t g : groups_campaign().chapters()[chapter]->groups[group].group_for_activation)
        if (g < 0 || !group_complete(chapter, static_cast<std::size_t>(g)))
            return false;
    return true;
}

// Say group 0 has two levels, the first one complete, and group 1 waits for group 0: the answer is
// just "0;0;1". Once that level is complete, all the unfinished levels of group 1 appear together.
std::vector<StrDup> CampaignGraphGroupsProgress::levels_active()
{
    ProfileScope scope("CampaignGraphGroupsProgress::levels_active()");
    std::vector<StrDup> result;
    const auto& chapters = groups_campaign().chapters();
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        for (std::size_t g = 0; g < chapters[c]->groups.size(); ++g) {
            if (!group_avail(c, g))
                continue;
            const auto& levels = chapters[c]->groups[g].button_descriptor.group_descriptor.levels;
            for (std::size_t l = 0; l < levels.size(); ++l) {
                const StrDup id = make_level_id(static_cast<int>(c), static_cast<int>(g), static_cast<int>(l));
                if (!level_info(id).complete)
                    result.push_back(id);
            }
        }
        // Later chapters are looked at only while nothing active has been found.
        if (!result.empty())
            break;
    }
    return result;
}

// Looks for the first unfinished level without asking whether its group is open. It can therefore
// name an earlier chapter than levels_active does, when the groups left in that chapter are all
// closed.
const ChapterDescriptor* CampaignGraphGroupsProgress::chapter_curr()
{
    ProfileScope scope("CampaignGraphGroupsProgress::chapter_curr()");
    const auto& chapters = groups_campaign().chapters();
    for (std::size_t c = 0; c < chapters.size(); ++c)
        for (std::size_t g = 0; g < chapters[c]->groups.size(); ++g) {
            const auto& levels = chapters[c]->groups[g].button_descriptor.group_descriptor.levels;
            for (std::size_t l = 0; l < levels.size(); ++l)
                if (!level_info(make_level_id(static_cast<int>(c), static_cast<int>(g), static_cast<int>(l))).complete)
                    return chapters[c].get();
        }
    return nullptr;
}

// Records are created on demand: "1;0;3" on an empty table makes two chapters, one group in the
// second and four records in it. Growing a vector can move its elements, so a reference from an
// earlier call must not be kept across a later one.
LevelInfo& CampaignGraphGroupsProgress::level_info(StrDup level_id)
{
    const auto v = parse_level_id3(level_id);
    // The id is rebuilt from its numbers because has_level accepts only the exact spelling. A
    // refused id leaves the table alone, which keeps stray numbers from enlarging it. With no
    // campaign bound, only negative parts are refused.
    if (v.a < 0 || v.b < 0 || v.c < 0 || (m_campaign && !m_campaign->has_level(make_level_id(v.a, v.b, v.c))))
        return scratch_level_info();
    const auto c = static_cast<std::size_t>(v.a), g = static_cast<std::size_t>(v.b), l = static_cast<std::size_t>(v.c);
    if (m_level_infos.size() <= c)
        m_level_infos.resize(c + 1);
    if (m_level_infos[c].size() <= g)
        m_level_infos[c].resize(g + 1);
    if (m_level_infos[c][g].size() <= l)
        m_level_infos[c][g].resize(l + 1);
    return m_level_infos[c][g][l];
}

bool CampaignGraphGroupsProgress::fits_campaign() const { return bound_campaign_is(CampaignBase::type_graph_groups); }

void CampaignGraphGroupsProgress::drop_levels_outside_campaign()
{
    CampaignProgressBase::drop_levels_outside_campaign();
    // Null for an unbound progress or another kind of campaign; without the described sizes there
    // is nothing to cut against.
    auto* campaign = dynamic_cast<const CampaignGraphGroups*>(m_campaign);
    if (!campaign)
        return;
    const auto& chapters = campaign->chapters();
    bool cut = false;
    // The cuts go from the outside in: once the chapters are trimmed, chapters[c] below is in
    // range, and trimming the groups does the same for described[g]. Rows shorter than the
    // campaign's stay short, since level_info extends them when needed.
    if (m_level_infos.size() > chapters.size()) {
        m_level_infos.resize(chapters.size());
        cut = true;
    }
    for (std::size_t c = 0; c < m_level_infos.size(); ++c) {
        auto& groups = m_level_infos[c];
        const auto& described = chapters[c]->groups;
        if (groups.size() > described.size()) {
            groups.resize(described.size());
            cut = true;
        }
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const std::size_t n = described[g].button_descriptor.group_descriptor.levels.size();
            if (groups[g].size() > n) {
                groups[g].resize(n);
                cut = true;
            }
        }
    }
    // One entry is logged however many rows were cut.
    if (cut)
        log_dropped_level("level records beyond", StrDup("the campaign's levels"));
}

} // namespace korvo::game::core
