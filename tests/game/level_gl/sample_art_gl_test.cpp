// The level's actors drawn on the GL device with the built sample art and the sample
// common skin's values, so that what a player meets in the sample game is not a blank:
// a fairy flying in shows her picture and her light, and a coin's trail star and the
// purse are pictures the images cache finds under the names the actors ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "game/Core/campaign/campaign_graph.h"
#include "game/Core/campaign/session.h"
#include "game/fixtures/visible_alpha_scope.h"
#include "game/level/game_desktop.h"
#include "game/scene/fairy/fairies_manager.h"
#include "game/scene/fairy/fairy_renderer.h"
#include "game/scene/scene_fixture.h"
#include "game/scene/scene_test_support.h"
#include "engine/gui/skin.h"
#include "game/scene/skin_files.h"
#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"
#include "support/current_folder.h"

namespace {

using namespace korvo::test;
namespace core = korvo::game::core;
namespace fs = std::filesystem;

const fs::path sample_data = fs::path(SAMPLE_DATA_ROOT) / "data";

std::string file_text(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The built picture of an actor's image name, from the folders the sample art is made in.
std::shared_ptr<fw::Image> sample_picture(const std::string& path)
{
    const std::string name = path.substr(path.find_last_of('/') + 1);
    for (const char* folder : {"Gui/Images", "Gui/Effects", "Gui/Game/Fouls/FoulBlot"}) {
        const fs::path file = sample_data / folder / (name + ".png");
        if (!fs::exists(file))
            continue;
        const auto bits = fw::load_image_file(file.string(), true);
        if (!bits)
            return nullptr;
        auto image = std::make_shared<fw::MemoryImage>(bits->width, bits->height);
        fw::set_image_bits(*image, *bits, true);
        return image;
    }
    return nullptr;
}

class SampleArtGl : public GlRendererTest {
protected:
    void SetUp() override
    {
        GlRendererTest::SetUp();
        korvo::game::lib::ImagesCache::set_image_loader(
            [](const std::string& path, bool) { return sample_picture(path); });
        fs::create_directories("levels");
        std::ofstream("levels/empty.xml") << "<root><level prize=\"1\"><results-default result_default=\"0\" "
                                             "result_default_delta=\"0\"/><play_params play_mode=\"by_title\"/>"
                                             "<window0 position=\"0;0\" dimensions=\"1024;768\"/></level></root>";
        ASSERT_TRUE(core::load_campaign_xml(std::string(KORVO_TESTS_DIR) + "/game/fixtures/campaign/graph.xml"));
        m_profiles.load((m_dir / "profiles.dat").string());
        m_session = std::make_unique<core::SingleSession>(m_profiles, (m_dir / "saves").string() + "/");
        m_session->packet_sender().send(logic::GameAction(core::packet_skins_ready));
        auto player = std::make_shared<core::Profile>("Anna");
        m_profiles.add(player);
        m_session->set_current_profile(player);
        const gui::GameScreenData data(std::make_shared<const gui::LevelPath>(gui::LevelPath{{}, "levels/empty", "empty"}));
        m_desktop = std::make_unique<gui::GameDesktop>(nullptr, data, m_session.get());
        m_desktop->set_dimensions({W, H});
        m_desktop->set_sound_player([](const std::string&, bool) {});
        m_desktop->set_step_source([] { return 0.01f; });
        m_desktop->set_level(data);
        // Made last: its property set-up stands in front of the one the level's making reads.
        m_common_skin.emplace(SkinFileScope::common, file_text(sample_data / "common_skin.xml"));
    }
    void TearDown() override
    {
        m_common_skin.reset();
        m_desktop.reset();
        m_session.reset();
        korvo::game::lib::ImagesCache::set_image_loader(nullptr);
        GlRendererTest::TearDown();
    }
    std::vector<std::uint32_t> device_frame()
    {
        {
            fw::Graphics g(m_renderer->screen_image());
            g.SetColor(fw::Color(0, 0, 0));
            g.FillRect(0, 0, W, H);
            m_desktop->draw_scene(g, false);
            m_desktop->draw_front_list(g);
        }
        m_renderer->finish_frame();
        return read_back_buffer();
    }
    static std::size_t lit_pixels(const std::vector<std::uint32_t>& frame)
    {
        return std::size_t(std::count_if(frame.begin(), frame.end(), [](std::uint32_t p) {
            return (p & 0xFFFFFFu) != 0u;
        }));
    }

    CurrentFolder m_here{m_dir.path()};
    SkinFileScope m_app_skin{SkinFileScope::application, "<menu/>"};
    std::optional<SkinFileScope> m_common_skin;
    VisibleAlphaScope m_visible{128.f};
    SeededRandom m_seed{4};
    core::ProfilesList m_profiles;
    std::unique_ptr<core::SingleSession> m_session;
    std::unique_ptr<gui::GameDesktop> m_desktop;
};

TEST_F(SampleArtGl, TheSampleFairyFliesInWithHerPictureAndLight)
{
    ASSERT_TRUE(sample_picture("data/gui/images/fairy_hint")) << "the sample data is built";
    EXPECT_EQ(lit_pixels(device_frame()), 0u);
    m_desktop->game().set_tip_progress(0.5f);
    m_desktop->fairies().update();
    m_desktop->game().update(m_desktop->fairies().next_appear_time() - m_desktop->game_time() + 0.01f);
    m_desktop->fairies().update();
    auto fairy = m_desktop->fairies().last_fairy();
    ASSERT_NE(fairy, nullptr) << "the sample skin lets fairies come";
    const auto inside = [&] {
        const auto p = fairy->position();
        return p.x > 48 && p.x < W - 48 && p.y > 48 && p.y < H - 48;
    };
    for (int i = 0; i < 1500 && !inside(); ++i)
        m_desktop->update_renderers(0.01f);
    ASSERT_TRUE(inside()) << "flown in: " << fairy->position().x << "," << fairy->position().y;
    // Her 48 x 48 picture at least, with the halo around it.
    EXPECT_GT(lit_pixels(device_frame()), 400u);
}

TEST_F(SampleArtGl, ThePicturesTheActorsNameAreFoundByTheImagesCache)
{
    auto* cache = m_desktop->images_cache();
    ASSERT_NE(cache, nullptr);
    const std::string trail = korvo::engine::common_skin()->string("menu/game/CoinRenderer/stars", "fname", "");
    for (const std::string& path : {std::string("data/gui/images/purse"), std::string("data/gui/images/coin"),
                                    std::string("data/gui/images/ghost_big"), trail})
        EXPECT_TRUE(cache->load_image(path, 0)) << path;
}

} // namespace
