#pragma once
// The campaign read from "campaign.xml": campaign-wide values, score groups and the
// chapters of one of three kinds (graph of levels, random levels, graph of groups).
// Level ids are pooled texts of decimal numbers joined by ";" ("2;5", or "1;0;3" in
// a graph of groups); a group id joins chapter and group with "; " ("1; 0").
#include "game/core/campaign/level_actions.h"
#include "game/lib/value_parse.h"
#include "k/log.h"
#include "k/str_dup.h"
#include "data_access/xml_attributes_reader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo::game::core {

class CampaignProgressBase;

// ---- Typed reads on the campaign file -----------------------------------------------
// The configuration conversions: a bad number raises "Cannot convert value to UInt"
// (or "... Int"); the default when the key is absent.
std::uint32_t get_uint(const engine::XmlReader& reader, const std::string& key, std::uint32_t default_value);
std::int32_t get_int(const engine::XmlReader& reader, const std::string& key, std::int32_t default_value);
std::string get_string(const engine::XmlReader& reader, const std::string& key, const std::string& default_value);

// The one reader of "campaign.xml", loaded on the first call ("levels/@dir" +
// "/campaign.xml", the localised copy first) and kept for the rest of the run;
// "Cannot open campaign file" when it cannot be read.
const engine::XmlReader& campaign_xml();
// The language whose localised copy of the file is preferred ("en" until the shell
// sets the current language, before the file is first read). A language set once the
// file is read changes nothing until the next start (logged).
void set_campaign_language(const std::string& code);
const std::string& campaign_language();
// Replaces the reader's content by the file (tools, tests); false when it cannot be read.
bool load_campaign_xml(const std::string& path);
// Empties the reader: the next campaign_xml reads the file again (a new game in the
// same process, as tests start them).
void forget_campaign_xml();

// "empty" 0, "graph" 1, "random_level" 2, "graph_groups" 3; anything else is logged, 0.
std::int32_t campaign_type_from_str(std::string_view text);
// "empty" 0, "ghosts" 1, "score" 2, "cursor_hide" 3, "blot" 4, "cursor_take_away" 5;
// anything else logs "Wrong fouls_type: " and the text, 0.
std::int32_t fouls_type_from_str(std::string_view text);

// ---- Level ids ----------------------------------------------------------------------
StrDup make_level_id(int chapter, int level);
StrDup make_level_id(int chapter, int group, int level);
StrDup make_group_id(int chapter, int group);
// Lenient parsing (atoi rules) with the soft checks of negative parts.
std::pair<int, int> parse_level_id2(StrDup id);
lib::IntTriple parse_level_id3(StrDup id);

// ---- Campaigns of chapters holding levels --------------------------------------------
// The graph and the random-level campaigns both keep a vector of chapters, each with
// a vector `levels`, and name a level "chapter;level".

template <class Chapters>
std::vector<StrDup> chapter_level_ids(const Chapters& chapters)
{
    std::vector<StrDup> ids;
    for (std::size_t c = 0; c < chapters.size(); ++c)
        for (std::size_t l = 0; l < chapters[c]->levels.size(); ++l)
            ids.push_back(make_level_id(static_cast<int>(c), static_cast<int>(l)));
    return ids;
}

// The level named by the id, or null. With check, the id is parsed with its soft checks
// and a level outside the campaign logs check_text.
template <class Chapters>
auto find_chapter_level(const Chapters& chapters, StrDup level_id, bool check, std::string_view check_text)
    -> decltype(&chapters[0]->levels[0])
{
    auto [c, l] = check ? parse_level_id2(level_id) : lib::vector2i_from_string(level_id.view(), false);
    if (c < 0 || l < 0 || static_cast<std::size_t>(c) >= chapters.size() ||
        static_cast<std::size_t>(l) >= chapters[static_cast<std::size_t>(c)]->levels.size()) {
        if (check)
            soft_check_failed(check_text);
        return nullptr;
    }
    return &chapters[static_cast<std::size_t>(c)]->levels[static_cast<std::size_t>(l)];
}

// Only the text the campaign itself makes names a level ("2;5", not "2;5x" or "02;5").
template <class Chapters>
bool has_chapter_level(const Chapters& chapters, StrDup level_id)
{
    auto [c, l] = lib::vector2i_from_string(level_id.view(), false);
    return find_chapter_level(chapters, level_id, false, {}) && make_level_id(c, l) == level_id;
}

// ---- Chapters -----------------------------------------------------------------------
class ChapterDescriptor {
public:
    explicit ChapterDescriptor(std::int32_t index = 0) : index(index) {}
    virtual ~ChapterDescriptor() = default;
    // The level (or group) that starts by itself; empty for none.
    virtual const StrDup& start_level_auto() const { return m_start_level; }
    // False when neither "/@background" nor "/@animation_3d_path" exists.
    virtual bool load(const engine::XmlReader& reader, const std::string& path);

    std::int32_t index;
    std::string background;
    std::string animation_3d_path;

protected:
    // "/@start_level_auto": a negative value is none, v gives the id "index;v".
    void load_start_level(const engine::XmlReader& reader, const std::string& path);
    StrDup m_start_level;
};

// ---- The campaign -------------------------------------------------------------------
class CampaignBase {
public:
    enum Type : std::int32_t { type_empty = 0, type_graph = 1, type_random_level = 2, type_graph_groups = 3 };

    CampaignBase(std::int32_t type, const engine::XmlReader& reader);
    virtual ~CampaignBase() = default;
    CampaignBase(const CampaignBase&) = delete;
    CampaignBase& operator=(const CampaignBase&) = delete;

    virtual StrDup add_game_level(const std::string& fname);
    virtual std::shared_ptr<CampaignProgressBase> create_progress() const = 0;
    virtual std::vector<StrDup> level_ids() const = 0;
    virtual const LevelActions& level_actions(StrDup level_id) const = 0;
    virtual std::int32_t chapter_index(StrDup level_id) const = 0;
    // The number of chapters; the progress uses it to check ids read from files.
    virtual std::size_t chapters_count() const = 0;
    // Whether the id names a level of this campaign.
    virtual bool has_level(StrDup level_id) const = 0;

    std::int32_t type() const { return m_type; }
    std::uint32_t num_fouls_for_level() const { return m_num_fouls_for_level; }
    const std::vector<std::pair<std::int32_t, std::int32_t>>& score_groups() const { return m_score_groups; }

protected:
    // Chapters path "campaign/chapter" + N, up to the first that does not load.
    template <class Chapter>
    void read_chapters(const engine::XmlReader& reader, std::vector<std::unique_ptr<Chapter>>& chapters)
    {
        for (int n = 0;; ++n) {
            chapters.push_back(std::make_unique<Chapter>(n));
            if (!chapters.back()->load(reader, "campaign/chapter" + std::to_string(n))) {
                chapters.pop_back();
                break;
            }
        }
    }
    // One static empty list: the answer to ids out of range.
    static const LevelActions& no_actions();

private:
    std::int32_t m_type;
    std::uint32_t m_num_fouls_for_level = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_score_groups;
};

namespace campaign {

class CampaignButtonsInterface {
public:
    virtual ~CampaignButtonsInterface() = default;
    virtual StrDup level_button_id(StrDup level_id) const = 0;
};

class CampaignLevelsGroupInterface {
public:
    virtual ~CampaignLevelsGroupInterface() = default;
    virtual StrDup group_id(StrDup level_id) const = 0;
    virtual std::vector<StrDup> group_level_ids(StrDup group_id) const = 0;
};

} // namespace campaign

// A campaign of chapters that each hold a vector `levels` of records with a button id
// and actions, a level named "chapter;level": the graph and the random-level
// campaigns, which differ only in their chapter kind (and their progress). The chapter
// kind names the soft check of an id outside the campaign (`level_check_text`).
template <class Chapter>
class ChapterCampaign : public CampaignBase, public campaign::CampaignButtonsInterface {
public:
    using Level = typename decltype(Chapter::levels)::value_type;

    ChapterCampaign(std::int32_t type, const engine::XmlReader& reader) : CampaignBase(type, reader)
    {
        read_chapters(reader, m_chapters);
    }

    std::vector<StrDup> level_ids() const override { return chapter_level_ids(m_chapters); }
    const LevelActions& level_actions(StrDup level_id) const override
    {
        const Level* level = find_level(level_id, true);
        return level ? level->actions : no_actions();
    }
    std::int32_t chapter_index(StrDup level_id) const override { return parse_level_id2(level_id).first; }
    std::size_t chapters_count() const override { return m_chapters.size(); }
    bool has_level(StrDup level_id) const override { return has_chapter_level(m_chapters, level_id); }
    StrDup level_button_id(StrDup level_id) const override
    {
        const Level* level = find_level(level_id, true);
        return level ? StrDup(level->level_button_id) : StrDup();
    }

    const std::vector<std::unique_ptr<Chapter>>& chapters() const { return m_chapters; }

protected:
    const Level* find_level(StrDup level_id, bool check) const
    {
        return find_chapter_level(m_chapters, level_id, check, Chapter::level_check_text);
    }

    std::vector<std::unique_ptr<Chapter>> m_chapters;
};

// Makes the campaign of the kind that "campaign/@type" names; the fatal error
// "campaign_empty" for "empty" or an unknown text.
std::unique_ptr<CampaignBase> create_campaign(const engine::XmlReader& reader);

} // namespace korvo::game::core
