// Framework images and fonts as cached resources: image links and their atlases, the
// file watchers and reloads in place, and images that come from the pak archive only.
#include "framework/app_base.h"
#include "framework/image_font.h"
#include "imaging/images/image_link.h"
#include "imaging/images/memory_image.h"
#include "data_access/pak_interface.h"
#include "framework/resource_image.h"
#include "pak_writer.h"
#include "resources/group_resource_manager.h"

#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using korvo::test::TempDir;
namespace fs = std::filesystem;

// An uncompressed top-down 32-bit TGA whose pixel (x, y) is colour(x, y).
template <class Colour>
std::string tga(int width, int height, Colour colour)
{
    // The header is 18 bytes and starts zeroed, so only the fields that differ from zero are set
    // below; pixel data follows it directly.
    std::string out(18, '\0');
    out[2] = 2;
    // Sizes are stored low byte first: a width of 300 becomes 44 and then 1, since 300 = 1 * 256 +
    // 44.
    out[12] = char(width & 255), out[13] = char(width >> 8);
    out[14] = char(height & 255), out[15] = char(height >> 8);
    out[16] = 32;
    out[17] = char(0x28); // eight alpha bits, top-left origin
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = colour(x, y);
            // Copies the value in the machine's own byte order. On a little-endian machine
            // 0xFF112233 is written as 33 22 11 FF, the blue, green, red, alpha order that TGA
            // uses.
            out.append(reinterpret_cast<const char*>(&p), 4);
        }
    return out;
}
std::string solid_tga(int width, int height, std::uint32_t argb)
{
    return tga(width, height, [argb](int, int) { return argb; });
}

// Reads one pixel under a read lock that lasts until the return. The pitch is in bytes, hence the
// division by 4: with a pitch of 8, pixel (1, 1) is element 8 / 4 + 1 = 3. A lock without pixels
// yields a marker value that no test expects, so the comparison fails instead of dereferencing
// null. The coordinates are not checked, so callers must stay inside the image.
std::uint32_t pixel(fw::Image& image, int x, int y)
{
    fw::Image::Lock lock(&image, nullptr, fw::Image::lock_read);
    return lock.pixels ? lock.pixels[y * lock.pitch / 4 + x] : 0xDEADBEEFu;
}

// Moves a file's last-write time forward, as an edit a second later would.
void touch_later(const fs::path& path, int seconds)
{
    // The shift is relative to the time the file has now, so call this after rewriting the file.
    // Without it, a rewrite within the clock's resolution could leave the same time as before.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

// A temporary data folder that is the current folder, with a cache of its own as the
// application's and an empty link cache.
class ResourceFixture : public ::testing::Test {
protected:
    ResourceFixture() : here(dir.path()), cache_guard(&cache)
    {
        fw::register_resource_loaders(cache);
        fs::create_directories(dir / "data/gui");
        // The link cache is one instance for the whole process, so it is cleared both before and
        // after each test; entries left by another test would upset the counts checked here.
        fw::ImageLinkCache::instance().clear();
    }
    ~ResourceFixture() override { fw::ImageLinkCache::instance().clear(); }

    // The declaration order matters: the current folder needs the directory's path and the guard
    // needs the cache's address. Destruction runs the other way, so the guard ends before its
    // cache and the folder is left before the directory object goes.
    TempDir dir;
    korvo::test::CurrentFolder here;
    korvo::resources::GroupResourceManager cache;
    korvo::resources::ApplicationCacheGuard cache_guard;
};

// The table covers line endings, malformed rectangles and repeated keys. The last check puts 1020
// newlines before the text, so just the four letters "text" fall inside the first 1024 bytes and
// no texture is found.
TEST(ImageLinks, LinkFilesParse)
{
    struct Case {
        const char* text;
        fw::Rect rect;
        const char* texture;
    };
    const Case cases[] = {
        {"texture=..\\gui_atlas.png\r\nrect=10,20,64,32\r\n", {10, 20, 64, 32}, "..\\gui_atlas.png"},
        {"rect=10,20,64,32\ntexture=atlas.png", {10, 20, 64, 32}, "atlas.png"},
        {"rect=1,2,3\ntexture=a.png\n", {0, 0, 0, 0}, "a.png"},        // three numbers: no rectangle
        {"rect=1,2,3,4,5\n", {0, 0, 0, 0}, ""},                         // five: no rectangle either
        {"rect=1;2;3;4\nrect=5,6,7,8\n", {5, 6, 7, 8}, ""},             // a later line wins
        {"# rect=1,2,3,4\nTEXTURE=x\n", {0, 0, 0, 0}, ""},               // other lines are ignored
        {"texture=a\r", {0, 0, 0, 0}, "a\r"},                           // the last line stays as it is
        {"", {0, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        const fw::ImageLink link = fw::parse_image_link(c.text);
        EXPECT_EQ(link.rect, c.rect) << c.text;
        EXPECT_EQ(link.texture, c.texture) << c.text;
    }
    // Only the first 1024 bytes count.
    EXPECT_EQ(fw::parse_image_link(std::string(1020, '\n') + "texture=abc").texture, "");
}

TEST(ImageLinks, TexturePathsStepOutOfFoldersButNotOutOfTheData)
{
    EXPECT_EQ(fw::image_link_file("data/gui/button.png"), "data/gui/button.ilnk");
    EXPECT_EQ(fw::image_link_file("data/gui/button"), "data/gui/button.ilnk");
    // The texture name is taken relative to the image's own folder, and backslashes come out as
    // forward slashes.
    EXPECT_EQ(fw::image_link_texture_path("data/gui/button.png", "..\\gui_atlas.png"), "data/gui_atlas.png");
    EXPECT_EQ(fw::image_link_texture_path("data/gui/button.png", "atlas.png"), "data/gui/atlas.png");
    // Two steps up from data/gui reach the root itself, which is still allowed; the third step in
    // the refused names below goes beyond it.
    EXPECT_EQ(fw::image_link_texture_path("data/gui/button.png", "..\\..\\atlas.png"), "atlas.png");
    EXPECT_EQ(fw::image_link_texture_path("button.png", "atlas.png"), "atlas.png");
    // Names that would leave the data root are refused.
    EXPECT_EQ(fw::image_link_texture_path("data/gui/button.png", "..\\..\\..\\..\\etc\\passwd"), "");
    EXPECT_EQ(fw::image_link_texture_path("data/gui/button.png", "../../../x.png"), "");
    EXPECT_EQ(fw::image_link_texture_path("data/gui/button.png", ""), "");
}

TEST_F(ResourceFixture, LinkedImagesAreViewsOnOneSharedAtlas)
{
    // Each pixel carries its own position, x in the green byte and y in the blue one, so a pixel
    // read through a view tells which atlas pixel it came from. Both sizes stay below 256, so
    // neither value spills over.
    dir.write_file("data/gui_atlas.tga", tga(100, 60, [](int x, int y) { return 0xFF000000u | (x << 8) | y; }));
    dir.write_file("data/gui/button.ilnk", "texture=..\\gui_atlas.tga\r\nrect=10,20,64,32\r\n");
    dir.write_file("data/gui/knob.ilnk", "texture=..\\gui_atlas.tga\nrect=0,0,5,5\n");
    // A weak pointer lets the test watch the atlas' lifetime without prolonging it.
    std::weak_ptr<fw::Image> atlas;
    {
        // No button.png exists; the request succeeds through button.ilnk alone.
        fw::ImagePtr button = fw::image_resource("data/gui/button.png");
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetWidth(), 64);
        EXPECT_EQ(button->GetHeight(), 32);
        EXPECT_TRUE(button->m_link);
        ASSERT_TRUE(button->atlas());
        EXPECT_EQ(button->atlas()->m_file_path, "data/gui_atlas.tga");
        EXPECT_EQ(button->atlas_rect(), (fw::Rect{10, 20, 64, 32}));
        EXPECT_EQ(pixel(*button, 0, 0), 0xFF000000u | (10 << 8) | 20);
        // The view's origin is added to the coordinates: 10 + 3 = 13 and 20 + 2 = 22.
        EXPECT_EQ(pixel(*button, 3, 2), 0xFF000000u | (13 << 8) | 22);
        fw::ImagePtr knob = fw::image_resource("data/gui/knob");
        ASSERT_TRUE(knob);
        EXPECT_EQ(knob->atlas(), button->atlas());
        EXPECT_EQ(fw::ImageLinkCache::instance().atlas_count(), 1u);
        atlas = button->atlas();
        // Must come before the views are dropped, or the cache's own references could keep the
        // atlas alive and hide what the views do.
        cache.stop(); // the cache lets its resources go; the views live on here
        EXPECT_FALSE(atlas.expired());
        button.reset();
        EXPECT_FALSE(atlas.expired()) << "the knob still shows the atlas";
    }
    EXPECT_TRUE(atlas.expired()) << "the last view gave the atlas back";
    EXPECT_EQ(fw::ImageLinkCache::instance().atlas_count(), 0u);
}

TEST_F(ResourceFixture, LinksThatCannotBeResolvedFallBackToTheImageFile)
{
    dir.write_file("data/gui/plain.tga", solid_tga(4, 4, 0xFF112233u));
    dir.write_file("data/gui/plain.ilnk", "rect=0,0,2,2\n");                  // no texture
    dir.write_file("data/gui/away.tga", solid_tga(3, 3, 0xFF445566u));
    dir.write_file("data/gui/away.ilnk", "texture=..\\..\\..\\..\\x.tga\nrect=0,0,2,2\n"); // leaves the data
    dir.write_file("data/gui/wide.ilnk", "texture=..\\gui_atlas.tga\nrect=90,50,64,32\n");
    dir.write_file("data/gui_atlas.tga", solid_tga(100, 60, 0xFF000001u));
    fw::ImagePtr plain = fw::image_resource("data/gui/plain");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->m_link);
    // The full width of the file, not the 2 that the link's rectangle asks for, shows that the
    // link was dropped as a whole.
    EXPECT_EQ(plain->GetWidth(), 4);
    fw::ImagePtr away = fw::image_resource("data/gui/away");
    ASSERT_TRUE(away);
    EXPECT_EQ(pixel(*away, 0, 0), 0xFF445566u);
    // A rectangle past the atlas' edge is cut to it.
    fw::ImagePtr wide = fw::image_resource("data/gui/wide");
    ASSERT_TRUE(wide);
    // From x = 90 only 100 - 90 = 10 columns remain, and from y = 50 only 60 - 50 = 10 rows.
    EXPECT_EQ(wide->GetWidth(), 10);
    EXPECT_EQ(wide->GetHeight(), 10);
    EXPECT_FALSE(fw::image_resource("data/gui/none"));
}

TEST_F(ResourceFixture, ChangedFilesReloadInPlaceOnce)
{
    dir.write_file("data/gui/box.tga", solid_tga(2, 2, 0xFF0000FFu));
    // The companion image supplies the alpha: its low byte 0x80 replaces the 0xFF of box.tga,
    // which gives the 0x800000FF expected below.
    dir.write_file("data/gui/_box.tga", solid_tga(2, 2, 0xFF000080u));
    // Fetched as the resource rather than through image_resource, because the test needs its
    // watchers, its callback and check_file.
    auto resource = std::dynamic_pointer_cast<fw::ResourceImage>(cache.get(fw::image_type(), "data/gui/box", ""));
    ASSERT_TRUE(resource && resource->image());
    EXPECT_EQ(resource->image_watcher().path(), "data/gui/box.tga");
    EXPECT_EQ(resource->alpha_watcher().path(), "data/gui/_box.tga");
    fw::ImagePtr held = resource->image();
    EXPECT_EQ(pixel(*held, 1, 1), 0x800000FFu);
    int changes = 0;
    // The callback refers to a local counter, so nothing may reload this resource once the test
    // body has ended.
    resource->add_change_callback("test", [&] { ++changes; });

    // A check with no edit sets the baseline: loading has already recorded the files' times, so
    // the first check does not count as a change.
    resource->check_file();
    EXPECT_EQ(changes, 0) << "nothing changed yet";
    dir.write_file("data/gui/box.tga", solid_tga(2, 2, 0xFF00FF00u));
    touch_later(dir / "data/gui/box.tga", 5);
    resource->check_file();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pixel(*held, 1, 1), 0x8000FF00u) << "holders see the new pixels through the same image";
    resource->check_file();
    EXPECT_EQ(changes, 1) << "no further change, no further reload";

    // The alpha image changes; then the colour image goes: transparent black.
    dir.write_file("data/gui/_box.tga", solid_tga(2, 2, 0xFF000010u));
    touch_later(dir / "data/gui/_box.tga", 5);
    resource->check_file();
    // The green from the previous reload stays and only the alpha moves, from 0x80 to 0x10.
    EXPECT_EQ(pixel(*held, 0, 0), 0x1000FF00u);
    fs::remove(dir / "data/gui/box.tga");
    fs::remove(dir / "data/gui/_box.tga");
    resource->check_file();
    EXPECT_EQ(pixel(*held, 0, 0), 0u);
    // Even with both files gone the image object is kept and just its pixels are replaced, so
    // pointers held elsewhere remain valid.
    EXPECT_EQ(held, resource->image());
}

TEST_F(ResourceFixture, ImagesAndFontsLoadOnceThroughTheCache)
{
    dir.write_file("data/gui/a.tga", solid_tga(3, 2, 0xFFFFFFFFu));
    fw::ImagePtr first = fw::image_resource("data/gui/a");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, fw::image_resource("data/gui/a"));
    // The path is the name as requested, without the extension of the file that was found.
    EXPECT_EQ(first->m_file_path, "data/gui/a");

    dir.write_file("data/fonts/sheet.tga", solid_tga(32, 16, 0xFFFFFFFFu));
    // The sheet is named without a folder and lies beside the descriptor in data/fonts.
    dir.write_file("data/fonts/main.txt", "SetDefaultPointSize 12\nCreateLayer Main\nLayerSetImage Main \"sheet.tga\"\n"
                                          "LayerSetAscent Main 10\nLayerSetCharWidths Main [\"A\"] [8]\n");
    fw::FontPtr font = fw::font_resource("data/fonts/main.txt");
    ASSERT_TRUE(font);
    EXPECT_EQ(font, fw::font_resource("data/fonts/main.txt"));
    EXPECT_EQ(font->char_width(L'A'), 8);
    auto* image_font = dynamic_cast<fw::ImageFont*>(font.get());
    ASSERT_TRUE(image_font);
    // The descriptor changes on disk: the same font object reads it again.
    dir.write_file("data/fonts/main.txt", "SetDefaultPointSize 12\nCreateLayer Main\nLayerSetImage Main \"sheet.tga\"\n"
                                          "LayerSetAscent Main 10\nLayerSetCharWidths Main [\"A\"] [11]\n");
    touch_later(dir / "data/fonts/main.txt", 5);
    // Goes through the cache as a whole instead of checking one resource; the font pointer
    // obtained earlier must then report 11 instead of 8.
    cache.check_and_reload();
    EXPECT_EQ(font->char_width(L'A'), 11);

    EXPECT_FALSE(fw::font_resource("data/fonts/none.txt"));
    EXPECT_FALSE(fw::image_resource("data/gui/none"));
}

TEST_F(ResourceFixture, ImagesFromThePakOnlyNeverChange)
{
    std::string error;
    ASSERT_TRUE(paklib::tools::write_pak((dir / "main.pak").string(),
                                         {{"data/gui/packed.tga", solid_tga(2, 2, 0xFF102030u)}}, error))
        << error;
    paklib::PakInterface pak(false);
    // Declared after the pak so that it is destroyed first, while the interface it points to still
    // exists.
    paklib::RegisteredInterfaceGuard guard(&pak);
    ASSERT_TRUE(pak.MountPakFile((dir / "main.pak").string()));
    auto resource = std::dynamic_pointer_cast<fw::ResourceImage>(cache.get(fw::image_type(), "data/gui/packed", ""));
    ASSERT_TRUE(resource && resource->image());
    EXPECT_EQ(pixel(*resource->image(), 0, 0), 0xFF102030u);
    // Zero means that no file on disk is being tracked; it has to stay zero after the loose file
    // appears below.
    EXPECT_EQ(resource->image_watcher().last_write(), 0);
    int changes = 0;
    resource->add_change_callback("test", [&] { ++changes; });
    resource->check_file();
    resource->check_file();
    EXPECT_EQ(changes, 0);

    // A loose file of the same name that appears or changes is shadowed by the
    // archive's: it changes nothing the game reads, so it reloads nothing.
    dir.write_file("data/gui/packed.tga", solid_tga(2, 2, 0xFF405060u));
    touch_later(dir / "data/gui/packed.tga", 5);
    resource->check_file();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(resource->image_watcher().last_write(), 0);
    EXPECT_EQ(pixel(*resource->image(), 0, 0), 0xFF102030u) << "still the archive's";
}

TEST_F(ResourceFixture, TheApplicationsImageLookupAndLoaders)
{
    dir.write_file("data/gui/a.tga", solid_tga(3, 2, 0xFF445566u));
    dir.write_file("data/gui/b.ilnk", "texture=a.tga\nrect=0,0,1,1\n");
    // This cache takes the fixture's place as the application's, and the fixture registered its
    // loaders with the other one, so the application has to register them again.
    korvo::resources::GroupResourceManager own;
    korvo::resources::ApplicationCacheGuard guard(&own);
    {
        // The inner scope ends the application before the last check.
        fw::AppBase app;
        app.register_resource_loaders();
        fw::ImagePtr image = app.get_image("data/gui/a");
        ASSERT_TRUE(image);
        EXPECT_EQ(image, fw::image_resource("data/gui/a"));
        EXPECT_TRUE(own.is_loaded(korvo::resources::ResourceDesc(fw::image_type(), "data/gui/a", "").key));
        EXPECT_FALSE(app.get_image("data/gui/none"));
        EXPECT_TRUE(app.get_image("data/gui/b"));
        // Only b was reached through a link file; a was loaded directly and the missing name added
        // nothing.
        EXPECT_EQ(fw::ImageLinkCache::instance().link_count(), 1u);
        own.stop();
    }
    // Checked while the fixture is still alive, since its destructor clears the link cache as well
    // and would hide a failure.
    EXPECT_EQ(fw::ImageLinkCache::instance().link_count(), 0u) << "emptied with the application";
}

} // namespace
