#pragma once
// Both skins of the built sample data made the way the application makes them, over the
// build's data folder, with every setting they change given back afterwards.
#include "framework/app_base.h"
#include "framework/resource_image.h"
#include "imaging/images/image_link.h"
#include "imaging/images/memory_image.h"
#include "engine/a3d_resource.h"
#include "engine/gui/skin.h"
#include "data_access/lang_texts.h"
#include "engine/properties/property_registry.h"
#include "engine/resource_manager.h"
#include "resources/group_resource_manager.h"
#include "support/current_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace korvo::test {

namespace engine = korvo::engine;

struct SkinSettingsGuard {
    ~SkinSettingsGuard()
    {
        engine::set_load_on_demand(on_demand);
        engine::set_data_path(data);
        engine::set_skin_file(skin);
        engine::set_common_skin_file(common);
        engine::set_language_text_file(texts);
        engine::set_resources_file(resources);
        engine::set_language(language);
    }
    bool on_demand = engine::load_on_demand();
    std::string data = engine::data_path(), skin = engine::skin_file(), common = engine::common_skin_file(),
                texts = engine::language_text_file(), resources = engine::resources_file(),
                language = engine::language();
};

// Both skins over the built data folder, made the way the application makes them, with
// the start-up group and the showcase's group loaded.
class SampleGui : public ::testing::Test {
protected:
    SampleGui() : cache_guard(&cache)
    {
        fw::register_resource_loaders(cache);
        cache.register_loader(engine::a3d_type(), std::make_shared<engine::ResourceA3dLoader>());
        selecter->register_property_manager(engine::common_property_manager_id, "");
        selecter->register_property_manager(engine::lang_property_manager_id, "");
        app.start_sound(false);
        engine::set_load_on_demand(false);
        engine::set_data_path("data/");
        engine::set_language("en");
        engine::set_resources_file("data/resources.xml");
        engine::set_skin_file("data/skin_en.xml");
        engine::set_common_skin_file("data/common_skin.xml");
        engine::set_language_text_file("data/en.xml");
        engine::create_skin(&manifest);
        engine::create_common_skin(&manifest);
        fw::ImageLinkCache::instance().clear();
    }
    ~SampleGui() override
    {
        // The skins hold images the application's memory list knows: they go first.
        engine::destroy_skin();
        engine::destroy_common_skin();
        fw::ImageLinkCache::instance().clear();
    }

    static std::shared_ptr<fw::MemoryImage> pixels(const std::shared_ptr<fw::Image>& image)
    {
        return std::dynamic_pointer_cast<fw::MemoryImage>(image);
    }

    korvo::test::CurrentFolder folder{SAMPLE_DATA_ROOT};
    SkinSettingsGuard settings;
    fw::AppBase app;
    korvo::resources::GroupResourceManager cache;
    korvo::resources::ApplicationCacheGuard cache_guard;
    engine::ResourceManager manifest;
    std::shared_ptr<engine::PropertyManagerSelecter> selecter = std::make_shared<engine::PropertyManagerSelecter>();
    engine::PropertyManagerSelecterGuard guard{selecter};
};

} // namespace korvo::test
