// The resource list: entries by id and group, images and fonts shared through the
// resource cache, "!ref:" fonts, step-by-step loading with its counters and failure,
// and sounds taken from the language's folder.
#include "framework/app_base.h"
#include "framework/image_font.h"
#include "imaging/images/image_link.h"
#include "imaging/images/memory_image.h"
#include "framework/resource_image.h"
#include "framework/sound_manager.h"
#include "engine/gui/skin.h"
#include "engine/resource_manager.h"
#include "resources/group_resource_manager.h"

#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

using korvo::test::TempDir;
namespace fs = std::filesystem;

std::string solid_tga(int width, int height, std::uint32_t argb)
{
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = char(width), out[14] = char(height);
    out[16] = 32;
    out[17] = char(0x28);
    for (int i = 0; i < width * height; ++i)
        out.append(reinterpret_cast<const char*>(&argb), 4);
    return out;
}

std::uint32_t first_pixel(const fw::ImagePtr& image)
{
    fw::Image::Lock lock(image.get(), nullptr, fw::Image::lock_read);
    return lock.pixels ? lock.pixels[0] : 0xDEADBEEFu;
}

// The language setting for a scope.
struct LanguageGuard {
    explicit LanguageGuard(const std::string& language) : previous(korvo::engine::language())
    {
        korvo::engine::set_language(language);
    }
    ~LanguageGuard() { korvo::engine::set_language(previous); }
    std::string previous;
};

const char* font_descriptor = "SetDefaultPointSize 12\nCreateLayer Main\nLayerSetImage Main \"sheet.tga\"\n"
                              "LayerSetAscent Main 10\nLayerSetCharWidths Main [\"A\"] [8]\n";

class ResourceListFixture : public ::testing::Test {
protected:
    ResourceListFixture() : here(dir.path()), cache_guard(&cache)
    {
        fw::register_resource_loaders(cache);
        fs::create_directories(dir / "data/gui");
        fs::create_directories(dir / "data/fonts");
        dir.write_file("data/gui/a.tga", solid_tga(2, 2, 0xFF112233u));
        dir.write_file("data/gui/alpha1.tga", solid_tga(2, 2, 0xFF000040u));
        dir.write_file("data/gui/alpha2.tga", solid_tga(2, 2, 0xFF000080u));
        dir.write_file("data/fonts/sheet.tga", solid_tga(16, 16, 0xFFFFFFFFu));
        dir.write_file("data/fonts/main.txt", font_descriptor);
        fw::ImageLinkCache::instance().clear();
    }
    ~ResourceListFixture() override { fw::ImageLinkCache::instance().clear(); }

    TempDir dir;
    korvo::test::CurrentFolder here;
    korvo::resources::GroupResourceManager cache;
    korvo::resources::ApplicationCacheGuard cache_guard;
    korvo::engine::ResourceManager list;
};

TEST_F(ResourceListFixture, EntriesWithOneFileShareOneObject)
{
    ASSERT_TRUE(list.parse_resources_text(R"(<ResourceManifest>
  <Resources id="Init">
    <SetDefaults path="data/gui/" idprefix="IMAGE_"/>
    <Image id="ONE" path="a" alphaimage="alpha1.tga" rows="2"/>
    <Image id="TWO" path="a" alphaimage="alpha2.tga"/>
  </Resources>
  <Resources id="Fonts">
    <Font id="SLASH" path="data/fonts/main.txt" tags="bold, small"/>
    <Font id="BACKSLASH" path="DATA\fonts\Main.txt"/>
    <Font id="ALIAS" path="!ref:SLASH"/>
  </Resources>
</ResourceManifest>)", "resources.xml"))
        << list.error_text();
    EXPECT_FALSE(list.image_handle("IMAGE_ONE")) << "handles never load";
    ASSERT_TRUE(list.load_resources("init")) << list.error_text(); // group names ignore case when loaded again
    ASSERT_TRUE(list.load_resources("Init")) << list.error_text();
    fw::ImagePtr one = list.image_handle("IMAGE_ONE"), two = list.image_handle("IMAGE_TWO");
    ASSERT_TRUE(one);
    EXPECT_EQ(one, two);
    EXPECT_EQ(first_pixel(one), 0x40112233u) << "the second entry's alpha image is not applied";
    EXPECT_EQ(one->m_num_rows, 1) << "the last entry's rows win";

    ASSERT_TRUE(list.load_resources("Fonts")) << list.error_text();
    fw::FontPtr slash = list.font_handle("SLASH");
    ASSERT_TRUE(slash);
    EXPECT_EQ(slash, list.font_handle("BACKSLASH"));
    EXPECT_EQ(slash, list.font_handle("ALIAS"));
    auto* font = dynamic_cast<fw::ImageFont*>(slash.get());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->m_tags, (std::vector<std::wstring>{L"bold", L"small"}));
    EXPECT_EQ(slash, fw::font_resource("data/fonts/main.txt")) << "from the resource cache";
}

TEST_F(ResourceListFixture, FailuresAreRecordedAndStepLoadingRaisesThem)
{
    ASSERT_TRUE(list.parse_resources_text(R"(<ResourceManifest>
  <Resources id="Early">
    <Font id="ALIAS" path="!ref:LATER"/>
    <Font id="LATER" path="data/fonts/main.txt"/>
  </Resources>
  <Resources id="Broken">
    <Image id="A" path="data/gui/a"/>
    <Image id="MISSING" path="data/gui/missing"/>
    <Font id="NOFONT" path="data/fonts/none.txt"/>
  </Resources>
</ResourceManifest>)", "resources.xml"));
    EXPECT_FALSE(list.load_resources("Early"));
    EXPECT_EQ(list.error_text(), "Ref font not found: LATER");

    list.start_load("Broken");
    EXPECT_FALSE(list.had_error()) << "start_load clears the error";
    EXPECT_EQ(list.total_count(), 3);
    EXPECT_TRUE(list.load_next());
    EXPECT_EQ(list.loaded_count(), 1);
    try {
        list.load_next();
        FAIL() << "a failed entry raises";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Can't load resourcesFailed to load image: data/gui/missing"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(list.is_group_loaded("Broken"));

    // A descriptor that does not exist is a failure, not an empty font.
    list.clear_error();
    EXPECT_FALSE(list.get_font("NOFONT"));
    EXPECT_EQ(list.error_text(), "Failed to load font: data/fonts/none.txt");

    // Once its target is loaded, the reference takes the target's font.
    list.clear_error();
    ASSERT_TRUE(list.get_font("LATER"));
    EXPECT_TRUE(list.load_resources("Early")) << list.error_text();
    EXPECT_EQ(list.font_handle("ALIAS"), list.font_handle("LATER"));
}

// With resources fetched on demand a group's step loading counts everything as loaded
// and loads nothing.
TEST_F(ResourceListFixture, StepLoadingOnDemandLoadsNothing)
{
    struct OnDemandGuard {
        bool previous = korvo::engine::load_on_demand();
        ~OnDemandGuard() { korvo::engine::set_load_on_demand(previous); }
    } guard;
    ASSERT_TRUE(list.parse_resources_text(R"(<ResourceManifest>
  <Resources id="Init">
    <Image id="A" path="data/gui/a"/>
    <Image id="MISSING" path="data/gui/missing"/>
  </Resources>
</ResourceManifest>)", "resources.xml"));
    korvo::engine::set_load_on_demand(true);
    list.start_load("Init");
    EXPECT_TRUE(list.load_next());
    EXPECT_EQ(list.loaded_count(), 2);
    EXPECT_EQ(list.total_count(), 2);
    EXPECT_TRUE(list.load_next()) << "the missing image is never tried";
    EXPECT_FALSE(list.had_error());
    EXPECT_FALSE(list.image_handle("A"));
}

TEST_F(ResourceListFixture, ListsThatCannotBeReadAndPathsOutsideTheData)
{
    EXPECT_FALSE(list.parse_resources_file("data/none.xml"));
    EXPECT_EQ(list.error_text(), "Resource file not found: data/none.xml");
    list.clear_error();
    EXPECT_FALSE(list.parse_resources_text(R"(<ResourceManifest><Resources id="G">
      <Image id="OUT" path="../../etc/passwd"/><Image id="ABS" path="/etc/passwd"/></Resources></ResourceManifest>)",
                                           "r.xml"));
    EXPECT_EQ(list.error_text(), "Resource path outside the data: ../../etc/passwd");
    EXPECT_FALSE(list.image_entry("OUT"));
    EXPECT_FALSE(list.image_entry("ABS"));
    list.clear_error();
    EXPECT_FALSE(list.parse_resources_text("<ResourceManifest><Resources id=\"G\"><Image", "r.xml"));
    EXPECT_TRUE(list.had_error());
}

TEST_F(ResourceListFixture, SoundsComeFromTheLanguageFolderWhenItHasThem)
{
    fw::AppBase app;
    app.start_sound(false);
    LanguageGuard language("en");
    fs::create_directories(dir / "data/en/sounds");
    fs::create_directories(dir / "data/sounds");
    // Two different placeholder sounds: the language's one is longer.
    const auto wav = [](int samples) {
        std::string out = "RIFF";
        const auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [&](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
        u32(36 + samples * 2);
        out += "WAVEfmt ";
        u32(16), u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
        out += "data";
        u32(samples * 2);
        out.append(std::size_t(samples) * 2, '\0');
        return out;
    };
    dir.write_file("data/en/sounds/click.wav", wav(2205));
    dir.write_file("data/sounds/click.wav", wav(220));
    dir.write_file("data/sounds/only.wav", wav(220));
    ASSERT_TRUE(list.parse_resources_text(R"(<ResourceManifest><Resources id="Sounds">
      <Sound id="CLICK" path="data/sounds/click"/><Sound id="ONLY" path="data/sounds/only.wav"/>
    </Resources></ResourceManifest>)", "r.xml"));
    ASSERT_TRUE(list.load_resources("Sounds")) << list.error_text();
    EXPECT_EQ(list.sound_entry("CLICK")->path, "data/en/sounds/click");
    EXPECT_NEAR(app.sound_manager()->length(list.sound_entry("CLICK")->sound_id), 0.1, 0.01);
    EXPECT_EQ(list.sound_entry("ONLY")->path, "data/sounds/only.wav");
}

} // namespace
