/*
 * Reads the campaign file once into a reader shared by the whole program and turns its text into
 * typed values, ids and the campaign object. campaign_xml loads on first demand and later calls
 * get the same reader, until forget_campaign_xml empties it. The language code takes part in
 * choosing the file, so it has to be set before that first demand. create_campaign picks the class
 * from the file's type, and the base constructor reads the settings common to the campaign types.
 */
#include "game/core/campaign/campaign_base.h"

#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/campaign_graph_groups.h"
#include "game/core/campaign/campaign_random_level.h"
#include "k/exception.h"
#include "k/io/file.h"
#include "k/log.h"
#include "data_access/config.h"
#include "data_access/user_paths.h"

#include <algorithm>

namespace korvo::game::core {

// ---- Typed reads --------------------------------------------------------------------

std::uint32_t get_uint(const engine::XmlReader& reader, const std::string& key, std::uint32_t default_value)
{
    // The default stands in only for an absent key; text that is present goes through
    // ConfigAttribute, whatever it holds.
    const std::string* text = reader.find(key);
    if (!text)
        return default_value;
    return static_cast<unsigned int>(engine::ConfigAttribute(*text));
}

std::int32_t get_int(const engine::XmlReader& reader, const std::string& key, std::int32_t default_value)
{
    const std::string* text = reader.find(key);
    if (!text)
        return default_value;
    return static_cast<int>(engine::ConfigAttribute(*text));
}

std::string get_string(const engine::XmlReader& reader, const std::string& key, const std::string& default_value)
{
    const std::string* text = reader.find(key);
    return text ? *text : default_value;
}

// ---- The campaign file --------------------------------------------------------------

namespace {
engine::XmlReader& campaign_reader()
{
    static engine::XmlReader reader;
    return reader;
}
// True only while the shared reader holds a file that loaded without damage; campaign_xml relies
// on it to skip loading.
bool g_campaign_loaded = false;
} // namespace

namespace {
std::string& language_code()
{
    static std::string code = "en";
    return code;
}
} // namespace

void set_campaign_language(const std::string& code)
{
    // Logged before the assignment below, so that the message names the previous code. The new
    // code is stored either way and counts at the next load.
    if (g_campaign_loaded && code != language_code())
        default_error_channel.entry() << "The campaign file was read for the language '" << language_code()
                                      << "' already; it stays until the next start" << std::endl;
    language_code() = code;
}
const std::string& campaign_language() { return language_code(); }

bool load_campaign_xml(const std::string& path)
{
    engine::XmlReader& reader = campaign_reader();
    // Emptied first, so a load that fails does not leave the previous campaign in the reader.
    // References handed out by campaign_xml see this change, as they refer to the same object.
    reader.clear();
    g_campaign_loaded = reader.load(path);
    // The players' progress is bound to the campaign's levels, and the levels it lacks
    // are dropped from it: the part of a damaged file before its fault is no campaign.
    if (g_campaign_loaded && !reader.damage().empty()) {
        default_error_channel.entry() << "The campaign file '" << path << "' is damaged (" << reader.damage()
                                      << "); it is not played, and the players' progress stays as it was."
                                      << std::endl;
        reader.clear();
        g_campaign_loaded = false;
    }
    return g_campaign_loaded;
}

void forget_campaign_xml()
{
    campaign_reader().clear();
    g_campaign_loaded = false;
}

const engine::XmlReader& campaign_xml()
{
    // A failed load leaves the flag false, so after the exception the next call tries the file
    // again.
    if (g_campaign_loaded)
        return campaign_reader();
    static engine::ConfigValueReadOnly<std::string> levels_dir("levels/@dir", "data/logic/levels");
    const std::string plain = levels_dir.get() + "/campaign.xml";
    const std::string local = engine::resource_local_path(plain, campaign_language());
    // The localized file is optional: without it the plain campaign.xml is read.
    const std::string path = engine::data_file_exists(local) ? local : plain;
    if (!load_campaign_xml(engine::resolve_data_path(path)))
        throw_runtime_error(SourceLocation{__FILE__, __LINE__, "korvo::game::core::campaign_xml"},
                            "Cannot open campaign file");
    return campaign_reader();
}

std::int32_t campaign_type_from_str(std::string_view text)
{
    // The position in the table is the result, "graph_groups" giving 3, and create_campaign
    // compares it with the CampaignBase type constants: the order here must match theirs.
    static const char* const names[] = {"empty", "graph", "random_level", "graph_groups"};
    for (int i = 0; i < 4; ++i)
        if (text == names[i])
            return i;
    // Unknown text, the empty string included, is logged and then treated like "empty".
    default_error_channel.entry() << "Wrong campaign type: " << text << std::endl;
    return 0;
}

std::int32_t fouls_type_from_str(std::string_view text)
{
    // Here too the position is the value, "cursor_hide" giving 3; a new name also needs the loop's
    // bound raised.
    static const char* const names[] = {"empty", "ghosts", "score", "cursor_hide", "blot", "cursor_take_away"};
    for (int i = 0; i < 6; ++i)
        if (text == names[i])
            return i;
    default_error_channel.entry() << "Wrong fouls_type: " << text << std::endl;
    return 0;
}

// ---- Level ids ----------------------------------------------------------------------

StrDup make_level_id(int chapter, int level)
{
    // Chapter 2 and level 5 give "2;5".
    return StrDup(std::to_string(chapter) + ";" + std::to_string(level));
}

StrDup make_level_id(int chapter, int group, int level)
{
    return StrDup(std::to_string(chapter) + ";" + std::to_string(group) + ";" + std::to_string(level));
}

StrDup make_group_id(int chapter, int group)
{
    // A space follows the semicolon: chapter 2 and group 5 give "2; 5", a different text from the
    // level id "2;5".
    return StrDup(std::to_string(chapter) + "; " + std::to_string(group));
}

std::pair<int, int> parse_level_id2(StrDup id)
{
    auto v = lib::vector2i_from_string(id.view(), true);
    // A negative part is only reported; the caller still receives the pair as parsed.
    if (v.first < 0 || v.second < 0)
        soft_check_failed("v.x() >= 0 && v.y() >= 0");
    return v;
}

lib::IntTriple parse_level_id3(StrDup id)
{
    auto v = lib::parse_int_triple(id.view());
    if (v.a < 0 || v.b < 0 || v.c < 0)
        soft_check_failed("v.x() >= 0 && v.y() >= 0 && v.z() >= 0");
    return v;
}

// ---- Chapters -----------------------------------------------------------------------

bool ChapterDescriptor::load(const engine::XmlReader& reader, const std::string& path)
{
    // Either attribute is enough to make a chapter. With neither, the fields keep their earlier
    // values.
    if (!reader.exists(path + "/@background") && !reader.exists(path + "/@animation_3d_path"))
        return false;
    background = get_string(reader, path + "/@background", "");
    animation_3d_path = get_string(reader, path + "/@animation_3d_path", "");
    return true;
}

void ChapterDescriptor::load_start_level(const engine::XmlReader& reader, const std::string& path)
{
    // Uses index, which must be set before this call. With index 2, a value of 0 gives "2;0"; an
    // absent or negative value gives the empty id.
    const std::int32_t v = get_int(reader, path + "/@start_level_auto", -1);
    m_start_level = v < 0 ? StrDup() : make_level_id(index, v);
}

// ---- CampaignBase -------------------------------------------------------------------

CampaignBase::CampaignBase(std::int32_t type, const engine::XmlReader& reader) : m_type(type)
{
    const std::string num_fouls_key = "campaign/@num_fouls_for_level";
    // A missing count is reported, and the level then gets 0 from the read below.
    if (!reader.exists(num_fouls_key))
        soft_check_failed("xml_reader.exists(num_fouls_key)");
    m_num_fouls_for_level = get_uint(reader, num_fouls_key, 0);
    // Groups are numbered from 0 and reading stops at the first gap: with score_group_0,
    // score_group_1 and score_group_3 present, two are kept.
    for (int n = 0;; ++n) {
        const std::string* text = reader.find("campaign/@score_group_" + std::to_string(n));
        if (!text)
            break;
        auto v = lib::vector2i_from_string(*text, true);
        // The bounds may come in either order; 500 and 100 are stored as 100 and 500.
        m_score_groups.emplace_back(std::min(v.first, v.second), std::max(v.first, v.second));
    }
}

StrDup CampaignBase::add_game_level(const std::string&) { return StrDup(); }

const LevelActions& CampaignBase::no_actions()
{
    // Static, so the returned reference stays valid after the call.
    static const LevelActions empty;
    return empty;
}

std::unique_ptr<CampaignBase> create_campaign(const engine::XmlReader& reader)
{
    // An absent type reads as empty text, which becomes 0 and, like "empty" itself, ends in the
    // exception below: the function returns a campaign or throws, never null.
    switch (campaign_type_from_str(get_string(reader, "campaign/@type", ""))) {
    case CampaignBase::type_graph: return std::make_unique<CampaignGraph>(reader);
    case CampaignBase::type_random_level: return std::make_unique<CampaignRandomLevel>(reader);
    case CampaignBase::type_graph_groups: return std::make_unique<CampaignGraphGroups>(reader);
    default: break;
    }
    throw_runtime_error(SourceLocation{"core\\Session_Impl_", 270, "korvo::game::core::Session_Impl_::on_skin_loaded"},
                        "campaign_empty");
}

} // namespace korvo::game::core
