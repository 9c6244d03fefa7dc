#pragma once
// The application skin over files of a test's own, in a temporary folder that is the
// current folder: "skin.xml", the language texts "lang.xml" and the resource list
// "properties/resources.xml" (entries load when asked), with both property managers
// registered and a resource cache as the application's. Every process-wide setting it
// changes, the skin itself and the language store it adds go back when it ends.
#include "framework/resource_image.h"
#include "engine/gui/skin.h"
#include "data_access/lang_texts.h"
#include "engine/properties/property_registry.h"
#include "engine/resource_manager.h"
#include "resources/group_resource_manager.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"
#include "support/tga_image.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace korvo::test {

struct GuiSkinSettings {
    ~GuiSkinSettings()
    {
        korvo::engine::destroy_skin();
        korvo::engine::set_skin_file(skin_file);
        korvo::engine::set_language_text_file(text_file);
        korvo::engine::set_resources_file(resources_file);
        korvo::engine::set_language_resources_file(language_resources_file);
        korvo::engine::set_data_path(data_path);
        korvo::engine::set_load_on_demand(on_demand);
    }
    std::string skin_file = korvo::engine::skin_file();
    std::string text_file = korvo::engine::language_text_file();
    std::string resources_file = korvo::engine::resources_file();
    std::string language_resources_file = korvo::engine::language_resources_file();
    std::string data_path = korvo::engine::data_path();
    bool on_demand = korvo::engine::load_on_demand();
};

class GuiSkin {
public:
    // resources: the <Resources> elements of the list.
    GuiSkin(const std::string& skin_xml, const std::string& lang_xml, const std::string& resources)
    {
        fw::register_resource_loaders(cache);
        std::filesystem::create_directories(dir / "properties");
        std::filesystem::create_directories(dir / "data/gui");
        std::filesystem::create_directories(dir / "data/fonts");
        dir.write_file("data/fonts/sheet.tga", solid_tga(16, 16, 0xFFFFFFFFu));
        dir.write_file("data/fonts/main.txt", "SetDefaultPointSize 12\nCreateLayer Main\n"
                                              "LayerSetImage Main \"sheet.tga\"\nLayerSetCharWidths Main [\"A\"] [8]\n");
        dir.write_file("skin.xml", skin_xml);
        dir.write_file("lang.xml", lang_xml);
        dir.write_file("properties/resources.xml", "<ResourceManifest>" + resources + "</ResourceManifest>");
        selecter->register_property_manager(korvo::engine::common_property_manager_id, "");
        selecter->register_property_manager(korvo::engine::lang_property_manager_id, "");
        korvo::engine::set_skin_file("skin.xml");
        korvo::engine::set_language_text_file("lang.xml");
        korvo::engine::set_resources_file("properties/resources.xml");
        korvo::engine::set_language_resources_file("properties/resources.xml");
        korvo::engine::set_data_path("data/");
        korvo::engine::set_load_on_demand(true);
        korvo::engine::create_skin(&manifest);
    }
    ~GuiSkin()
    {
        // A skin made without a language file leaves no text store behind.
        const auto store = korvo::engine::skin()->texts();
        korvo::engine::set_language_text_file("");
        korvo::engine::create_skin(nullptr);
        korvo::engine::destroy_skin();
        korvo::engine::LanguageText::set_create_missing_texts(create_missing);
        if (auto* list = korvo::engine::LanguageText::languages())
            list->erase(std::remove(list->begin(), list->end(), store), list->end());
    }
    GuiSkin(const GuiSkin&) = delete;
    GuiSkin& operator=(const GuiSkin&) = delete;

    korvo::engine::Skin& skin() const { return *korvo::engine::skin(); }

    TempDir dir;
    CurrentFolder here{dir.path()};
    bool create_missing = korvo::engine::LanguageText::create_missing_texts();
    GuiSkinSettings settings;
    korvo::resources::GroupResourceManager cache;
    korvo::resources::ApplicationCacheGuard cache_guard{&cache};
    korvo::engine::ResourceManager manifest;
    std::shared_ptr<korvo::engine::PropertyManagerSelecter> selecter =
        std::make_shared<korvo::engine::PropertyManagerSelecter>();
    korvo::engine::PropertyManagerSelecterGuard selecter_guard{selecter};
};

} // namespace korvo::test
