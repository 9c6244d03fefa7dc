#pragma once
// The game's skin seams served by the engine's loaded skins: the campaign's settings
// and texts from the common and application skins, and the images and scene animations
// of the images cache through the application skin's lookups (the common skin's when
// there is no application skin): their caches and the localised paths.
#include "game/core/campaign/campaign_skin.h"

#include <memory>

namespace korvo::engine {
class Skin;
}

namespace korvo::game::gui {

class EngineCampaignSkin : public core::CampaignSkin {
public:
    EngineCampaignSkin(std::shared_ptr<const engine::Skin> common, std::shared_ptr<const engine::Skin> app);

    bool value_exist(std::string_view node, std::string_view attribute) const override;
    std::string string(std::string_view node, std::string_view attribute, std::string_view def) const override;
    float float_value(std::string_view node, std::string_view attribute, float def) const override;
    bool boolean(std::string_view node, std::string_view attribute, bool def) const override;
    bool app_value_exist(std::string_view node, std::string_view attribute) const override;
    float app_float(std::string_view node, std::string_view attribute, float def) const override;
    std::wstring text(std::string_view key) const override;

private:
    std::shared_ptr<const engine::Skin> m_common;
    std::shared_ptr<const engine::Skin> m_app;
};

// Installs both seams over the loaded skins (the application does this once its skins
// are read); with no common skin both go back to their defaults.
void install_engine_skins(std::shared_ptr<const engine::Skin> common, std::shared_ptr<const engine::Skin> app);

} // namespace korvo::game::gui
