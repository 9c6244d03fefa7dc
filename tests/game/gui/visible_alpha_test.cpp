// The outline's visible-pixel alpha comes from the common skin when nothing set it.
#include "engine/gui/skin.h"
#include "game/gui/engine_seams.h"
#include "engine/properties/property_registry.h"
#include "game/logic/level/contour.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

namespace engine = korvo::engine;

// The common skin of a file of the test's own, and an unset alpha, for the test's scope.
struct CommonSkinScope {
    explicit CommonSkinScope(const std::string& file) : previous_file(engine::common_skin_file())
    {
        korvo::game::logic::set_visible_pixel_alpha(-1.f);
        engine::set_common_skin_file(file);
        engine::create_common_skin();
    }
    ~CommonSkinScope()
    {
        engine::destroy_common_skin();
        engine::set_common_skin_file(previous_file);
        korvo::game::logic::set_visible_pixel_alpha(-1.f);
    }
    std::string previous_file;
};

// The engine's seams for the test's scope.
struct EngineSeams {
    EngineSeams() { korvo::game::gui::install_engine_seams(); }
    ~EngineSeams() { korvo::game::gui::remove_engine_seams(); }
};

TEST(VisiblePixelAlpha, ReadFromTheCommonSkinOnce)
{
    EngineSeams seams;
    korvo::test::TempDir dir;
    dir.write_file("common_skin.xml", "<menu><game visible_pixel_alpha=\"77\"/></menu>");
    auto selecter = std::make_shared<engine::PropertyManagerSelecter>();
    engine::PropertyManagerSelecterGuard guard{selecter};
    selecter->register_property_manager(engine::common_property_manager_id, "");
    {
        korvo::game::logic::set_visible_pixel_alpha(-1.f);
        EXPECT_EQ(korvo::game::logic::visible_pixel_alpha(), 0.f) << "no common skin yet";
    }
    CommonSkinScope scope((dir / "common_skin.xml").string());
    EXPECT_EQ(korvo::game::logic::visible_pixel_alpha(), 77.f);
    dir.write_file("common_skin.xml", "<menu><game visible_pixel_alpha=\"5\"/></menu>");
    EXPECT_EQ(korvo::game::logic::visible_pixel_alpha(), 77.f) << "kept for the run";
}

} // namespace
