/*
 * Serves the game's campaign settings, texts, images and animations from the engine's skins. The
 * adapter answers campaign queries by passing them to one of two skins it shares, and the
 * installer puts it in place together with two loaders for ImagesCache. All three hold shared
 * pointers, so the skins live at least as long as the seams that use them.
 */
#include "game/gui/engine_skins.h"

#include "game/gui/images_cache.h"
#include "engine/gui/skin.h"

#include <string>

namespace korvo::game::gui {

// common must not be null, as the getters use it unchecked; install_engine_skins() sees to that.
// app may be null.
EngineCampaignSkin::EngineCampaignSkin(std::shared_ptr<const engine::Skin> common,
                                       std::shared_ptr<const engine::Skin> app)
    : m_common(std::move(common)), m_app(std::move(app))
{
}

bool EngineCampaignSkin::value_exist(std::string_view node, std::string_view attribute) const
{
    return m_common->value_exist(std::string(node), std::string(attribute));
}

std::string EngineCampaignSkin::string(std::string_view node, std::string_view attribute, std::string_view def) const
{
    return m_common->string(std::string(node), std::string(attribute), std::string(def));
}

float EngineCampaignSkin::float_value(std::string_view node, std::string_view attribute, float def) const
{
    return m_common->float_value(std::string(node), std::string(attribute), def);
}

bool EngineCampaignSkin::boolean(std::string_view node, std::string_view attribute, bool def) const
{
    return m_common->boolean(std::string(node), std::string(attribute), def);
}

bool EngineCampaignSkin::app_value_exist(std::string_view node, std::string_view attribute) const
{
    return m_app && m_app->value_exist(std::string(node), std::string(attribute));
}

float EngineCampaignSkin::app_float(std::string_view node, std::string_view attribute, float def) const
{
    // Without an application skin the caller's default is the answer; the common skin is not asked
    // instead.
    return m_app ? m_app->float_value(std::string(node), std::string(attribute), def) : def;
}

std::wstring EngineCampaignSkin::text(std::string_view key) const
{
    return m_common->text(std::string(key));
}

void install_engine_skins(std::shared_ptr<const engine::Skin> common, std::shared_ptr<const engine::Skin> app)
{
    // With empty loaders ImagesCache goes back to its own choice of skin.
    if (!common) {
        core::set_campaign_skin(nullptr);
        ImagesCache::set_image_loader(nullptr);
        ImagesCache::set_animation_loader(nullptr);
        return;
    }
    // Media by path come from the application skin, or the common one without it.
    std::shared_ptr<const engine::Skin> media = app ? app : common;
    // app is moved away here, so media has to be chosen before this line.
    core::set_campaign_skin(std::make_shared<EngineCampaignSkin>(common, std::move(app)));
    ImagesCache::set_image_loader([media](const std::string& path, bool no_cache) {
        return media->get_image(path, no_cache);
    });
    ImagesCache::set_animation_loader([media](const std::string& path) { return media->get_a3d_animation(path); });
}

} // namespace korvo::game::gui
