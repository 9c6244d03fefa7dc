/*
 * Answers skin queries from two flat XML readers, one for the common skin and one for the
 * application skin, and holds the one installed skin for the whole program. Each query joins node
 * and attribute into a single key and hands the caller's default to the reader.
 */
#include "game/core/campaign/campaign_skin.h"

#include "k/io/file.h"

namespace korvo::game::core {

namespace {
// The readers are keyed by flat paths: "menu/game" and "score_initial" become
// "menu/game/@score_initial".
std::string key_of(std::string_view node, std::string_view attribute)
{
    return std::string(node) + "/@" + std::string(attribute);
}

// Built on first use, so a query made before any skin is set still finds an object. It returns a
// reference to the pointer itself, which lets set_campaign_skin replace it.
std::shared_ptr<const CampaignSkin>& installed()
{
    static std::shared_ptr<const CampaignSkin> skin = std::make_shared<XmlCampaignSkin>();
    return skin;
}
} // namespace

bool XmlCampaignSkin::value_exist(std::string_view node, std::string_view attribute) const
{
    return common.exists(key_of(node, attribute));
}

std::string XmlCampaignSkin::string(std::string_view node, std::string_view attribute, std::string_view def) const
{
    return common.value(key_of(node, attribute), def);
}

float XmlCampaignSkin::float_value(std::string_view node, std::string_view attribute, float def) const
{
    return common.get_float(key_of(node, attribute), def);
}

bool XmlCampaignSkin::boolean(std::string_view node, std::string_view attribute, bool def) const
{
    return common.get_bool(key_of(node, attribute), def);
}

bool XmlCampaignSkin::app_value_exist(std::string_view node, std::string_view attribute) const
{
    return app.exists(key_of(node, attribute));
}

float XmlCampaignSkin::app_float(std::string_view node, std::string_view attribute, float def) const
{
    return app.get_float(key_of(node, attribute), def);
}

std::wstring XmlCampaignSkin::text(std::string_view key) const
{
    return texts ? texts(key) : to_wide(key);
}

const CampaignSkin& campaign_skin() { return *installed(); }

// Replacing the skin releases the previous one, so a reference from campaign_skin() must not be
// kept across this call unless something else owns that skin.
void set_campaign_skin(std::shared_ptr<const CampaignSkin> skin)
{
    installed() = skin ? std::move(skin) : std::make_shared<XmlCampaignSkin>();
}

} // namespace korvo::game::core
