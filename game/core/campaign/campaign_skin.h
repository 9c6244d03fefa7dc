#pragma once
// The skin values that players, progress and session read: the common skin's
// settings ("menu/game/@score_initial", "menu/game/fouls/@type", ...) and the
// application skin's default best results with their language texts. The game shell
// installs the skin it loaded; until then every value is its default.
#include "data_access/xml_attributes_reader.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace korvo::game::core {

class CampaignSkin {
public:
    virtual ~CampaignSkin() = default;
    // The common skin: node path and attribute name.
    virtual bool value_exist(std::string_view node, std::string_view attribute) const = 0;
    virtual std::string string(std::string_view node, std::string_view attribute, std::string_view def) const = 0;
    virtual float float_value(std::string_view node, std::string_view attribute, float def) const = 0;
    virtual bool boolean(std::string_view node, std::string_view attribute, bool def) const = 0;
    // The application skin.
    virtual bool app_value_exist(std::string_view node, std::string_view attribute) const = 0;
    virtual float app_float(std::string_view node, std::string_view attribute, float def) const = 0;
    // The language text of a key.
    virtual std::wstring text(std::string_view key) const = 0;
};

// A skin made of two flat readers and a text lookup (the shell's adapter and tests).
class XmlCampaignSkin : public CampaignSkin {
public:
    bool value_exist(std::string_view node, std::string_view attribute) const override;
    std::string string(std::string_view node, std::string_view attribute, std::string_view def) const override;
    float float_value(std::string_view node, std::string_view attribute, float def) const override;
    bool boolean(std::string_view node, std::string_view attribute, bool def) const override;
    bool app_value_exist(std::string_view node, std::string_view attribute) const override;
    float app_float(std::string_view node, std::string_view attribute, float def) const override;
    std::wstring text(std::string_view key) const override;

    engine::XmlReader common;
    engine::XmlReader app;
    std::function<std::wstring(std::string_view)> texts; // none: the key itself
};

// The installed skin (an empty XmlCampaignSkin until one is set; null restores it).
const CampaignSkin& campaign_skin();
void set_campaign_skin(std::shared_ptr<const CampaignSkin> skin);

} // namespace korvo::game::core
