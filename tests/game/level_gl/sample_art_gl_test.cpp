// The level's actors drawn on the GL device with the built sample art and the sample
// common skin's values, so that what a player meets in the sample game is not a blank:
// a fairy flying in shows her picture and her light, a taken object leaves the sample
// star along its outline, and a coin's trail star and the
// purse are pictures the images cache finds under the names the actors ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "game/core/campaign/session.h"
#include "game/fixtures/level_desktop.h"
#include "game/fixtures/visible_alpha_scope.h"
#include "game/level/game_desktop.h"
#include "game/level/desktop/desktop_renderers.h"
#include "game/level/desktop/desktop_effects.h"
#include "game/scene/fairy/fairies_manager.h"
#include "game/scene/fairy/fairy_renderer.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/presentations/presentation_drawer_compound.h"
#include "data_access/xml_attributes_reader.h"
#include "game/scene/scene_fixture.h"
#include "game/scene/scene_test_support.h"
#include "engine/gui/skin.h"
#include "game/scene/skin_files.h"
#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"
#include "support/current_folder.h"
#include "support/sample_data_links.h"
#include "engine/resource_manager.h"
#include "framework/resource_image.h"
#include "resources/group_resource_manager.h"
#include "game/logic/objects/game_action.h"

namespace {

using namespace korvo::test;
namespace core = korvo::game::core;
namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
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
    for (const char* folder : {"Gui/Images", "Gui/Effects", "Gui/Game/Fouls/FoulBlot", "Gui/Objects"}) {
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

// The sample resource list in English, the previous list and language given back.
struct ResourceListScope {
    ResourceListScope()
    {
        korvo::engine::set_resources_file("data/resources.xml");
        korvo::engine::set_language("en");
    }
    ~ResourceListScope()
    {
        korvo::engine::set_resources_file(resources);
        korvo::engine::set_language(language);
    }
    std::string resources = korvo::engine::resources_file(), language = korvo::engine::language();
};

class SampleArtGl : public GlRendererTest {
protected:
    void SetUp() override
    {
        GlRendererTest::SetUp();
        korvo::game::gui::ImagesCache::set_image_loader(
            [this](const std::string& path, bool) -> std::shared_ptr<fw::Image> {
                const auto made = m_images.images.find(path.substr(path.find_last_of('/') + 1));
                return made != m_images.images.end() ? made->second : sample_picture(path);
            });
        write_empty_level("levels/empty");
        m_session = start_level_session(m_profiles, (m_dir / "profiles.dat").string(), (m_dir / "saves").string() + "/");
        m_desktop = open_level_desktop(nullptr, *m_session, empty_level_data(), {W, H});
        // Made last: its property set-up stands in front of the one the level's making reads.
        m_common_skin.emplace(SkinFileScope::common, file_text(sample_data / "common_skin.xml"));
    }
    void TearDown() override
    {
        m_common_skin.reset();
        m_desktop.reset();
        m_session.reset();
        korvo::game::gui::ImagesCache::set_image_loader(nullptr);
        GlRendererTest::TearDown();
    }
    std::vector<std::uint32_t> device_frame()
    {
        {
            fw::Graphics g(m_renderer->screen_image());
            g.SetColor(fw::Color(0, 0, 0));
            g.FillRect(0, 0, W, H);
            m_desktop->draw_scene(g, false);
            m_desktop->renderers().draw_front_list(g);
        }
        m_renderer->finish_frame();
        return read_back_buffer();
    }
    // A 16 x 16 box at (40, 40), drawn by the desktop.
    std::shared_ptr<logic::StaticObj> show_box() { return korvo::test::show_box(*m_desktop, m_images, {{40.f, 40.f}, 16}); }
    static std::size_t lit_pixels(const std::vector<std::uint32_t>& frame)
    {
        return std::size_t(std::count_if(frame.begin(), frame.end(), [](std::uint32_t p) {
            return (p & 0xFFFFFFu) != 0u;
        }));
    }

    CurrentFolder m_here{m_dir.path()};
    ObjectImages m_images;
    SkinFileScope m_app_skin{SkinFileScope::application, "<menu/>"};
    std::optional<SkinFileScope> m_common_skin;
    VisibleAlphaScope m_visible{128.f};
    SeededRandom m_seed{4};
    core::ProfilesList m_profiles;
    std::unique_ptr<core::SingleSession> m_session;
    std::unique_ptr<level::GameDesktop> m_desktop;
};

TEST_F(SampleArtGl, TheSampleFairyFliesInWithHerPictureAndLight)
{
    ASSERT_TRUE(sample_picture("data/gui/images/fairy_hint")) << "the sample data is built";
    EXPECT_EQ(lit_pixels(device_frame()), 0u);
    m_desktop->game().set_tip_progress(0.5f);
    m_desktop->effects().fairies().update();
    m_desktop->game().update(m_desktop->effects().fairies().next_appear_time() - m_desktop->game_time() + 0.01f);
    m_desktop->effects().fairies().update();
    auto fairy = m_desktop->effects().fairies().last_fairy();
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

// The taken object's outline stars are the sample's own: the skin finds its star
// by id in the resource list's start-up group, read from the built data.
TEST_F(SampleArtGl, ATakenObjectsStarsAreDrawnFromTheSampleStar)
{
    link_sample_data(sample_data, "data");
    korvo::resources::GroupResourceManager cache;
    korvo::resources::ApplicationCacheGuard cache_guard(&cache);
    fw::register_resource_loaders(cache);
    ResourceListScope list;
    korvo::engine::ResourceManager manifest;
    SkinFileScope application(SkinFileScope::application, "<menu/>", &manifest);
    m_app->start_sound(false); // the start-up group holds sounds too
    ASSERT_NO_THROW(korvo::engine::skin()->load_resources("Init"));
    ASSERT_TRUE(korvo::engine::skin()->image_no_throw("effect_take_obj"));
    auto box = show_box();
    m_desktop->send_packet(logic::GameAction(logic::game_action_take_obj,
                                             std::make_shared<logic::GameActionTakeObj>(box.get())));
    m_desktop->game().remove_obj(*box);
    box.reset();
    m_desktop->game().update(0.f);
    m_desktop->update_renderers(0.1f);
    const auto frame = device_frame();
    // The box is red; the stars are near white.
    const auto pale = std::count_if(frame.begin(), frame.end(), [](std::uint32_t p) {
        return (p >> 16 & 255u) > 150u && (p >> 8 & 255u) > 150u && (p & 255u) > 80u;
    });
    EXPECT_GT(pale, 50) << "stars along the box's outline";
}

// The sample catalogue's compound object, the candlestick, shows its base picture and,
// once the candle is set into it, the candle's picture where the catalogue shifts it:
// the device shows the part's pixels as the part's own picture has them.
TEST_F(SampleArtGl, TheSampleCandlestickShowsItsCandleOnceItIsSet)
{
    const korvo::test::CompoundDrawersScope registered;
    korvo::engine::XmlAttributesReader catalogue;
    ASSERT_TRUE(catalogue.load(std::string(KORVO_TESTS_DIR) + "/../data-src/catalogue/Compound.xml"));
    auto presentation = std::make_shared<logic::PresentationData>();
    ASSERT_TRUE(presentation->read_xml(catalogue, "obj0/state_0/presentation"));
    ASSERT_EQ(presentation->out_type, logic::presentation_data::out_compound);
    ASSERT_EQ(presentation->compound_out_data.parts.size(), 1u);
    auto& data = *m_desktop->objs_data_manager()->data();
    data.presentations[presentation->id] = presentation;
    auto kind = std::make_shared<logic::StaticObjData>();
    kind->name = logic::Name("candlestick");
    kind->states.emplace_back(presentation->id);
    data.objs[kind->name] = kind;
    auto obj = std::make_shared<logic::StaticObj>();
    obj->set_obj_data_id(kind->name);
    logic::ObjPlaceData place;
    place.positions.push_back(logic::Position(0, 0, {80.f, 60.f}, 10, true));
    obj->set_from_place_data(place, nullptr);
    m_desktop->game().add_obj(obj);
    m_desktop->update_renderers(0.f);
    auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(m_desktop->find_renderer(*obj));
    ASSERT_TRUE(renderer);
    auto drawer =
        std::dynamic_pointer_cast<scene::PresentationDrawerCompound>(renderer->drawer().presentation_drawer_curr());
    ASSERT_TRUE(drawer && drawer->base_image()) << "the sample's base picture is built";
    // Centred on the screen, on whole pixels.
    const auto r = renderer->drawer().bounding_rect();
    auto& at = obj->edit_position().point;
    at.x = std::round(at.x + 80.f - (r.left + r.right) / 2);
    at.y = std::round(at.y + 66.f - (r.top + r.bottom) / 2);
    m_desktop->update_renderers(0.f);
    const auto before = device_frame();

    obj->set_compound_part(0);
    m_desktop->update_renderers(0.f);
    const auto after = device_frame();
    ASSERT_EQ(drawer->parts().size(), 1u);
    const auto& candle = *drawer->parts()[0].image();
    const auto corner = drawer->parts()[0].image_pos(renderer->drawer().position());
    int opaque = 0, matching = 0, changed = 0;
    for (int y = 0; y < candle.GetHeight(); ++y)
        for (int x = 0; x < candle.GetWidth(); ++x) {
            const int sx = int(corner.x) + x, sy = int(corner.y) + y;
            if (sx < 0 || sy < 0 || sx >= W || sy >= H || (candle.GetPixel(x, y) >> 24) != 255u)
                continue;
            ++opaque;
            const std::uint32_t shown = after[std::size_t(sy) * W + std::size_t(sx)];
            const std::uint32_t want = candle.GetPixel(x, y);
            bool near = true;
            for (int sh = 0; sh < 24; sh += 8)
                near = near && std::abs(int(shown >> sh & 255u) - int(want >> sh & 255u)) <= 8;
            matching += near;
            changed += shown != before[std::size_t(sy) * W + std::size_t(sx)];
        }
    ASSERT_GT(opaque, 100) << "the candle's picture lies on the screen";
    EXPECT_EQ(matching, opaque) << "the device shows the candle as its picture has it";
    EXPECT_GT(changed, opaque / 2) << "the candle was not there before it was set";
}

} // namespace

