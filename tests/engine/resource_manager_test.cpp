// The resource list: entries by id and group, images and fonts shared through the
// resource cache, "!ref:" fonts, step-by-step loading with its counters and failure,
// and sounds taken from the language's folder.
#include "framework/app_base.h"
#include "framework/image_font.h"
#include "imaging/images/image_link.h"
#include "k/io/file.h"
#include "imaging/images/memory_image.h"
#include "framework/resource_image.h"
#include "framework/sound_manager.h"
#include "engine/gui/skin.h"
#include "engine/resource_manager.h"
#include "resources/group_resource_manager.h"

#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <vector>
#include <stdexcept>
#include <string>

namespace {

using korvo::test::TempDir;
namespace fs = std::filesystem;

// Builds an uncompressed 32-bit TGA file of one colour in memory. The sizes are written as single
// bytes with their high bytes left zero, so a side must stay below 256.
std::string solid_tga(int width, int height, std::uint32_t argb)
{
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = char(width), out[14] = char(height);
    out[16] = 32;
    // The descriptor byte gives eight alpha bits and rows stored from the top.
    out[17] = char(0x28);
    // The number is copied as it lies in memory; on a little-endian machine that is blue, green,
    // red, alpha, the order TGA expects.
    for (int i = 0; i < width * height; ++i)
        out.append(reinterpret_cast<const char*>(&argb), 4);
    return out;
}

std::uint32_t first_pixel(const fw::ImagePtr& image)
{
    // The lock is held until the function returns, so the pixel is read before it is released. If
    // there are no pixels, the marker value comes back and differs from the colours the tests
    // expect.
    fw::Image::Lock lock(image.get(), nullptr, fw::Image::lock_read);
    return lock.pixels ? lock.pixels[0] : 0xDEADBEEFu;
}

// The language setting for a scope.
struct LanguageGuard {
    // The old language is read in the initialiser, before the body sets the new one. The
    // destructor puts it back even when a failed ASSERT leaves the test early, so later tests
    // don't run in the wrong language.
    explicit LanguageGuard(const std::string& language) : previous(korvo::engine::language())
    {
        korvo::engine::set_language(language);
    }
    ~LanguageGuard() { korvo::engine::set_language(previous); }
    std::string previous;
};

// The sheet is named without a folder, and the fixture writes it beside the descriptor in
// data/fonts. Loading the font therefore loads an image as well.
const char* font_descriptor = "SetDefaultPointSize 12\nCreateLayer Main\nLayerSetImage Main \"sheet.tga\"\n"
                              "LayerSetAscent Main 10\nLayerSetCharWidths Main [\"A\"] [8]\n";

class ResourceListFixture : public ::testing::Test {
protected:
    // The temporary folder must exist before it is made the current one, and the cache before the
    // guard receives its address. Tests can then use relative paths such as data/gui/a.
    ResourceListFixture() : here(dir.path()), cache_guard(&cache)
    {
        fw::register_resource_loaders(cache);
        fs::create_directories(dir / "data/gui");
        fs::create_directories(dir / "data/fonts");
        // The plain image and the two alpha images have the same size. The low byte of an alpha
        // image is what the tests expect as the resulting alpha: 0x40 from the first and 0x80 from
        // the second.
        dir.write_file("data/gui/a.tga", solid_tga(2, 2, 0xFF112233u));
        dir.write_file("data/gui/alpha1.tga", solid_tga(2, 2, 0xFF000040u));
        dir.write_file("data/gui/alpha2.tga", solid_tga(2, 2, 0xFF000080u));
        dir.write_file("data/fonts/sheet.tga", solid_tga(16, 16, 0xFFFFFFFFu));
        dir.write_file("data/fonts/main.txt", font_descriptor);
        // The image link cache is reached through one shared instance, so it outlives a fixture.
        // It is emptied before and after, or a test could receive an image made from another
        // test's folder.
        fw::ImageLinkCache::instance().clear();
    }
    ~ResourceListFixture() override { fw::ImageLinkCache::instance().clear(); }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The list goes first, then the guard, and the cache only after nothing points to it;
    // the folder is removed last.
    TempDir dir;
    korvo::test::CurrentFolder here;
    korvo::resources::GroupResourceManager cache;
    korvo::resources::ApplicationCacheGuard cache_guard;
    korvo::engine::ResourceManager list;
};

TEST_F(ResourceListFixture, EntriesWithOneFileShareOneObject)
{
    // IMAGE_ONE and IMAGE_TWO name one file but ask for different alpha images and rows, so the
    // test can tell whose settings reach the shared object. The two font paths differ only in
    // letter case and slashes and must count as one file.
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
    // The file's colour is 0x112233 and the first alpha image gives 0x40; had the second been
    // applied, the top byte would be 0x80.
    EXPECT_EQ(first_pixel(one), 0x40112233u) << "the second entry's alpha image is not applied";
    // ONE asks for two rows and TWO names none. Both write to the same object, which ends with one
    // row.
    EXPECT_EQ(one->m_num_rows, 1) << "the last entry's rows win";

    ASSERT_TRUE(list.load_resources("Fonts")) << list.error_text();
    fw::FontPtr slash = list.font_handle("SLASH");
    ASSERT_TRUE(slash);
    EXPECT_EQ(slash, list.font_handle("BACKSLASH"));
    EXPECT_EQ(slash, list.font_handle("ALIAS"));
    auto* font = dynamic_cast<fw::ImageFont*>(slash.get());
    ASSERT_TRUE(font);
    // The attribute is split at the comma and the space dropped. BACKSLASH and ALIAS have no tags
    // of their own, and sharing the font doesn't wipe the ones SLASH gave it.
    EXPECT_EQ(font->m_tags, (std::vector<std::wstring>{L"bold", L"small"}));
    EXPECT_EQ(slash, fw::font_resource("data/fonts/main.txt")) << "from the resource cache";
}

TEST_F(ResourceListFixture, FailuresAreRecordedAndStepLoadingRaisesThem)
{
    // ALIAS stands before the font it refers to, so the reference can't be resolved on the first
    // pass through the group. In the second group a good entry comes first, so the counter has
    // something to count before the failure.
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
    // The total is known before anything is loaded: two images and one font.
    EXPECT_EQ(list.total_count(), 3);
    EXPECT_TRUE(list.load_next());
    EXPECT_EQ(list.loaded_count(), 1);
    try {
        // load_next reports a broken entry by throwing, unlike load_resources, which returns
        // false. FAIL is reached only if nothing was thrown.
        list.load_next();
        FAIL() << "a failed entry raises";
    } catch (const std::exception& e) {
        // The two parts of the message are joined without a separator. The test searches for them
        // because the text may hold more around them.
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
    // get_font loads a single entry outside the group's order, where font_handle would only look
    // it up. The group is then loaded again, and this time ALIAS finds its target.
    ASSERT_TRUE(list.get_font("LATER"));
    EXPECT_TRUE(list.load_resources("Early")) << list.error_text();
    EXPECT_EQ(list.font_handle("ALIAS"), list.font_handle("LATER"));
}

// What one step-by-step load of a group gave: per entry its size, rows and every pixel
// (nothing for an entry without an image), the failure raised, and what the cache's
// active group recorded, in its order.
struct GroupLoad {
    // An image's vector starts with width, height and rows, so its first pixel is at index 3.
    // Keeping them together lets one comparison cover size, rows and content.
    std::map<std::string, std::vector<std::uint32_t>> pixels;
    std::string failure;
    std::int32_t loaded = 0;
    std::vector<std::string> recorded;
    // Compares all four members, including the order of the recorded keys.
    bool operator==(const GroupLoad&) const = default;
};

// AGAIN repeats P3 in another letter case. ALPHA, COLOURED and GRID take their alpha from a second
// file in different ways. MISSING is the fourteenth of fifteen entries, so thirteen load before
// it, and AFTER has a file of its own that must not be reached.
const char* const threaded_list = R"(<ResourceManifest>
  <Resources id="Menu">
    <SetDefaults path="data/gui/" idprefix="IMAGE_"/>
    <Image id="P0" path="p0"/> <Image id="P1" path="p1"/> <Image id="P2" path="p2"/>
    <Image id="P3" path="p3"/> <Image id="P4" path="p4"/> <Image id="P5" path="p5"/>
    <Image id="P6" path="p6"/> <Image id="P7" path="p7"/> <Image id="P8" path="p8"/>
    <Image id="AGAIN" path="P3"/>
    <Image id="ALPHA" path="q2" alphaimage="alpha1.tga"/>
    <Image id="COLOURED" path="p10" alphaimage="alpha2.tga" alphacolor="#FF0000"/>
    <Image id="GRID" path="q4" alphagrid="alpha2.tga" rows="2" cols="2"/>
    <Image id="MISSING" path="missing"/>
    <Image id="AFTER" path="p12"/>
  </Resources>
</ResourceManifest>)";

// Polls until `ready` answers true or about twenty seconds have passed; answers the last
// answer. The loaders work on their own threads, so a test waits for what they make.
bool wait_for(const std::function<bool()>& ready)
{
    // A sleep lasts at least a millisecond, so 20000 rounds make the limit about twenty seconds or
    // more. A result that is ready early ends the wait at once.
    for (int i = 0; i < 20000; ++i) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks once more, so an answer that came during the last sleep still counts.
    return ready();
}

// Loads the list's group entry by entry, as a loading screen does, to its end or to its
// first failure; answers the failure's text (empty when none).
std::string load_entry_by_entry(korvo::engine::ResourceManager& list, const char* group)
{
    // Must come first: it picks the group and resets the error and the counters that load_next
    // works on.
    list.start_load(group);
    try {
        // load_next does the work and answers false once the group is finished, so the loop needs
        // no body. A broken entry leaves the loop through the exception, and the count reached
        // stays in the list for the caller to read.
        while (list.load_next()) {
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// The application's cache with that many loader threads, started with its group "menu"
// open, and a resource list that loads through it; the cache is the application's while
// this lives.
struct CacheAndList {
    // The guard takes the address of the cache, which works because the cache is declared before
    // it. In reverse order the list and the guard are gone before the cache is destroyed.
    explicit CacheAndList(int threads) : guard(&cache)
    {
        // The thread count and the loaders are in place before start, so the cache never runs
        // without them.
        cache.set_thread_count(threads);
        fw::register_resource_loaders(cache);
        cache.start("", "", 0);
        // Requests are recorded in the open group; the callers later read them back under this
        // name.
        cache.push_group("menu");
    }
    korvo::resources::GroupResourceManager cache;
    korvo::resources::ApplicationCacheGuard guard;
    korvo::engine::ResourceManager list;
};

// Loads the group as a loading screen does, entry by entry, from a cache with that many
// loader threads; with threads, the group is prefetched and its images decoded by the
// loaders before the first entry is asked for.
GroupLoad load_menu_group(int threads)
{
    // The fixture has a cache of its own, but this one takes its place while the load runs. A new
    // cache and a new list for each call keep one run's images from making the next run look
    // loaded.
    CacheAndList loading(threads);
    korvo::resources::GroupResourceManager& cache = loading.cache;
    korvo::engine::ResourceManager& list = loading.list;
    EXPECT_TRUE(list.parse_resources_text(threaded_list, "resources.xml")) << list.error_text();
    if (threads > 0) {
        list.prefetch_group("Menu");
        // Builds the key the cache is expected to use for an image without further settings: type,
        // path and empty parameters.
        const auto key = [](const char* path) {
            return korvo::resources::ResourceDesc(fw::image_type(), std::string("data/gui/") + path, "").key;
        };
        const bool decoded = wait_for([&] {
            // The missing file is waited for too: is_loaded also becomes true for a load that was
            // tried and failed. Waiting for all of these means the loaders are done with them
            // before the entry-by-entry load starts.
            for (const char* path : {"p0", "p5", "p8", "P3", "q2", "q4", "missing", "p12"})
                if (!cache.is_loaded(key(path)))
                    return false;
            return true;
        });
        EXPECT_TRUE(decoded) << "the loaders decode the group's images ahead";
        EXPECT_FALSE(cache.is_loaded(key("p10"))) << "an entry with its own alpha colour loads where asked";
        EXPECT_TRUE(cache.existing_group("menu")->resources().empty()) << "prefetching records nothing";
    }
    GroupLoad out;
    // The same call serves both cases. Without threads it does all the loading itself; with them
    // it should find most of the work done, yet give the same outcome.
    out.failure = load_entry_by_entry(list, "Menu");
    out.loaded = list.loaded_count();
    for (const char* id : {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "AGAIN", "ALPHA", "COLOURED",
                           "GRID", "MISSING", "AFTER"}) {
        // Indexing the map creates the entry before the image is checked, so an id without an
        // image stays as an empty vector and both runs have the same set of ids.
        std::vector<std::uint32_t>& pixels = out.pixels[id];
        fw::ImagePtr image = list.image_handle(std::string("IMAGE_") + id);
        if (!image)
            continue;
        pixels = {std::uint32_t(image->GetWidth()), std::uint32_t(image->GetHeight()), std::uint32_t(image->m_num_rows)};
        fw::Image::Lock lock(image.get(), nullptr, fw::Image::lock_read);
        // The pitch is in bytes and a pixel takes four, hence the division. The null test stands
        // in the loop condition, so a failed lock leaves only the three leading numbers.
        for (int y = 0; lock.pixels && y < image->GetHeight(); ++y)
            for (int x = 0; x < image->GetWidth(); ++x)
                pixels.push_back(lock.pixels[y * lock.pitch / 4 + x]);
    }
    // Read while the group is still open, before the cache is stopped.
    for (const auto& desc : cache.existing_group("menu")->resources())
        out.recorded.push_back(desc.key);
    cache.stop();
    return out;
}

// The numbered images differ in both size and colour. Image 5, for example, is 2 + 1 * 2 = 4 wide
// and 2 + 1 * 2 = 4 high with the colour 0x535251. The largest, image 12, reaches 0xC3C2C1, so
// adding never carries into the alpha byte.
TEST_F(ResourceListFixture, AGroupDecodedAheadOnTheLoadersLoadsAsTheSerialLoadDoes)
{
    // Distinct sizes and colours, so that an image given to the wrong entry shows.
    for (int i = 0; i <= 12; ++i)
        dir.write_file("data/gui/p" + std::to_string(i) + ".tga",
                       solid_tga(2 + i % 4 * 2, 2 + i / 4 * 2, 0xFF000000u | std::uint32_t(i * 0x101010 + 0x030201)));
    dir.write_file("data/gui/q2.tga", solid_tga(2, 2, 0xFF102030u));
    dir.write_file("data/gui/q4.tga", solid_tga(4, 4, 0xFF405060u));
    // The run without threads is the reference. Its own results are checked first, or two equally
    // wrong runs would pass the comparison below.
    GroupLoad serial = load_menu_group(0);
    EXPECT_NE(serial.failure.find("Can't load resourcesFailed to load image: data/gui/missing"), std::string::npos)
        << serial.failure;
    EXPECT_EQ(serial.loaded, 13) << "the entries before the missing one";
    EXPECT_TRUE(serial.pixels["MISSING"].empty());
    EXPECT_TRUE(serial.pixels["AFTER"].empty()) << "the load stops at the failure";
    // A 2 x 2 image has four pixels after the three leading numbers. These size checks are ASSERTs
    // because the next lines index into the vector.
    ASSERT_EQ(serial.pixels["ALPHA"].size(), 3u + 4u);
    EXPECT_EQ(serial.pixels["ALPHA"][3], 0x40102030u) << "the alpha file applied";
    ASSERT_EQ(serial.pixels["GRID"].size(), 3u + 16u);
    // GRID is 4 x 4 in two rows and two columns, so a cell is 2 x 2, the size of the alpha image.
    // Index 3 + 15 is the last pixel, in the fourth cell, which gets its alpha only if the small
    // image is repeated.
    EXPECT_EQ(serial.pixels["GRID"][3 + 15], 0x80405060u) << "the alpha cell repeated over the grid";
    // Thread timing differs from run to run, so the comparison is repeated to meet more than one
    // order of completion.
    for (int run = 0; run < 4; ++run) {
        const GroupLoad threaded = load_menu_group(4);
        EXPECT_EQ(threaded.failure, serial.failure);
        EXPECT_EQ(threaded.loaded, serial.loaded);
        EXPECT_EQ(threaded.pixels, serial.pixels);
        EXPECT_EQ(threaded.recorded, serial.recorded) << "the requests are recorded as the serial load records them";
    }
}

// What one load of the fonts' group gave: the failure, the count, which entries share a
// font, each font's tags and ascent, what the cache's active group recorded and which keys
// the cache holds (a second spelling of one file must not be loaded beside the first).
struct FontGroupLoad {
    // Holds plain text and flags instead of font pointers, since fonts of two separate loads are
    // different objects and could never compare equal.
    std::string failure;
    std::int32_t loaded = 0;
    std::vector<std::string> sharing;
    std::vector<std::string> recorded;
    std::map<std::string, bool> cached, nested;
    bool operator==(const FontGroupLoad&) const = default;
};

FontGroupLoad load_font_group(int threads)
{
    // Works like the image version, with a descriptor per font that brings in an image of its own.
    CacheAndList loading(threads);
    korvo::resources::GroupResourceManager& cache = loading.cache;
    korvo::engine::ResourceManager& list = loading.list;
    // The missing font is the fifth of six, so four entries load before the failure. SAME is
    // another spelling of FONT's path and REF points to it by id.
    EXPECT_TRUE(list.parse_resources_text(R"(<ResourceManifest>
  <Resources id="Fonts">
    <Font id="FONT" path="data/fonts/main.txt" tags="bold"/>
    <Font id="SAME" path="DATA\fonts\Main.txt"/>
    <Font id="REF" path="!ref:FONT"/>
    <Font id="SECOND" path="data/fonts/second.txt"/>
    <Font id="NONE" path="data/fonts/none.txt"/>
    <Font id="AFTER" path="data/fonts/third.txt"/>
  </Resources>
</ResourceManifest>)", "resources.xml")) << list.error_text();
    const auto font_key = [](const char* path) { return korvo::resources::ResourceDesc(fw::font_type(), path, "").key; };
    if (threads > 0) {
        list.prefetch_group("Fonts");
        const bool loaded = wait_for([&] {
            // A font file that doesn't exist counts as done once its load was tried, so it can be
            // waited for like the others.
            return cache.is_loaded(font_key("data/fonts/main.txt")) &&
                   cache.is_loaded(font_key("data/fonts/second.txt")) &&
                   cache.is_loaded(font_key("data/fonts/none.txt"));
        });
        EXPECT_TRUE(loaded) << "the loaders load the group's font files ahead";
        EXPECT_TRUE(cache.existing_group("menu")->resources().empty()) << "prefetching records nothing";
    }
    FontGroupLoad out;
    out.failure = load_entry_by_entry(list, "Fonts");
    out.loaded = list.loaded_count();
    // Null when FONT itself didn't load, which is why the comparison below also asks for a font:
    // two missing fonts must not pass as shared.
    const fw::FontPtr first = list.font_handle("FONT");
    for (const char* id : {"FONT", "SAME", "REF", "SECOND", "NONE", "AFTER"}) {
        const fw::FontPtr font = list.font_handle(id);
        std::string line = std::string(id) + (font ? "" : " none") + (font && font == first ? " shares FONT's" : "");
        // The cast gives null for a missing font, so such an entry keeps only its id and the word
        // none. A loaded one reads, for example, "SECOND ascent 14".
        if (auto* image_font = dynamic_cast<fw::ImageFont*>(font.get())) {
            line += " ascent " + std::to_string(image_font->ascent());
            for (const std::wstring& tag : image_font->m_tags)
                line += " tag " + korvo::narrow(tag);
        }
        out.sharing.push_back(line);
    }
    for (const auto& desc : cache.existing_group("menu")->resources())
        out.recorded.push_back(desc.key);
    for (const char* path : {"data/fonts/main.txt", "DATA\\fonts\\Main.txt", "data/fonts/second.txt",
                             "data/fonts/none.txt", "data/fonts/third.txt"})
        out.cached[path] = cache.is_loaded(font_key(path));
    // This key is never listed in the manifest; the image is loaded because the descriptors name
    // it. A nested load is noted apart from the requests of the group.
    const std::string sheet = korvo::resources::ResourceDesc(fw::image_type(), "data/fonts/sheet.tga", "").key;
    out.nested[sheet] = cache.is_nested(sheet);
    cache.stop();
    return out;
}

TEST_F(ResourceListFixture, AGroupsFontFilesLoadAheadOnTheLoadersAsTheSerialLoadGivesThem)
{
    // Another ascent than the 10 of the first descriptor, so the two fonts can be told apart in
    // the text lines even though both use the same sheet.
    dir.write_file("data/fonts/second.txt", "SetDefaultPointSize 16\nCreateLayer Main\nLayerSetImage Main \"sheet.tga\"\n"
                                            "LayerSetAscent Main 14\nLayerSetCharWidths Main [\"A\"] [9]\n");
    dir.write_file("data/fonts/third.txt", font_descriptor);
    const FontGroupLoad serial = load_font_group(0);
    EXPECT_NE(serial.failure.find("Failed to load font: data/fonts/none.txt"), std::string::npos) << serial.failure;
    EXPECT_EQ(serial.loaded, 4) << "the entries before the missing one";
    // SAME has no tags in the list but shows bold, because it is the very font that FONT has
    // tagged.
    EXPECT_EQ(serial.sharing[1], "SAME shares FONT's ascent 10 tag bold");
    EXPECT_EQ(serial.sharing[3], "SECOND ascent 14");
    // The cache has no entry under this spelling: the list found the font by the first one and
    // made no second request.
    EXPECT_FALSE(serial.cached.at("DATA\\fonts\\Main.txt")) << "the second spelling shares the first's font";
    EXPECT_FALSE(serial.cached.at("data/fonts/third.txt")) << "the load stops at the failure";
    for (int run = 0; run < 4; ++run) {
        const FontGroupLoad threaded = load_font_group(4);
        EXPECT_EQ(threaded.failure, serial.failure);
        EXPECT_EQ(threaded.loaded, serial.loaded);
        EXPECT_EQ(threaded.sharing, serial.sharing);
        EXPECT_EQ(threaded.recorded, serial.recorded) << "the requests are recorded as the serial load records them";
        EXPECT_EQ(threaded.nested, serial.nested) << "the font's image is a nested load either way";
        // The loaders may go on to the font after the failure, which the serial load never
        // reaches; every other key is as the serial load leaves it.
        auto cached = threaded.cached;
        // Whether the third font was loaded depends on timing, so its flag is set to the serial
        // value in a copy before comparing. The other flags still have to match.
        cached["data/fonts/third.txt"] = false;
        EXPECT_EQ(cached, serial.cached);
    }
}

// With resources fetched on demand a group's step loading counts everything as loaded
// and loads nothing.
TEST_F(ResourceListFixture, StepLoadingOnDemandLoadsNothing)
{
    // Remembers the global setting when built, before the test changes it, and restores it on
    // every way out, a failed ASSERT included.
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
    // Switched on after the list is read, so only the loading is affected.
    korvo::engine::set_load_on_demand(true);
    list.start_load("Init");
    // One call moves the count from 0 to the full 2 instead of advancing by one entry.
    EXPECT_TRUE(list.load_next());
    EXPECT_EQ(list.loaded_count(), 2);
    EXPECT_EQ(list.total_count(), 2);
    EXPECT_TRUE(list.load_next()) << "the missing image is never tried";
    EXPECT_FALSE(list.had_error());
    // Even the entry whose file exists has no image: counted as loaded doesn't mean that a handle
    // is available.
    EXPECT_FALSE(list.image_handle("A"));
}

TEST_F(ResourceListFixture, ListsThatCannotBeReadAndPathsOutsideTheData)
{
    // A file that doesn't exist is told by its own message. The error is cleared between the steps
    // so that each one shows its own failure and not the one before.
    EXPECT_FALSE(list.parse_resources_file("data/none.xml"));
    EXPECT_EQ(list.error_text(), "Resource file not found: data/none.xml");
    list.clear_error();
    // One path climbs out of the data folder and one is absolute. The message names the first, and
    // neither leaves an entry that could be loaded later.
    EXPECT_FALSE(list.parse_resources_text(R"(<ResourceManifest><Resources id="G">
      <Image id="OUT" path="../../etc/passwd"/><Image id="ABS" path="/etc/passwd"/></Resources></ResourceManifest>)",
                                           "r.xml"));
    EXPECT_EQ(list.error_text(), "Resource path outside the data: ../../etc/passwd");
    EXPECT_FALSE(list.image_entry("OUT"));
    EXPECT_FALSE(list.image_entry("ABS"));
    list.clear_error();
    // The text breaks off inside a tag, so it isn't well-formed XML; only the failure is checked,
    // not its wording.
    EXPECT_FALSE(list.parse_resources_text("<ResourceManifest><Resources id=\"G\"><Image", "r.xml"));
    EXPECT_TRUE(list.had_error());
}

// One broken file of a group loaded whole (a garbled click sound among the start-up
// group's fonts and images) is recorded as the group's failure, but the entries after it
// still load: the screens that need them are not left without their fonts.
TEST_F(ResourceListFixture, ABrokenEntryOfAGroupLoadedWholeLeavesTheOthersLoaded)
{
    // Sound entries are loaded through the application's sound manager, so the application and its
    // sound are started before the group is loaded.
    fw::AppBase app;
    app.start_sound(false);
    fs::create_directories(dir / "data/sounds");
    // The data begins with the Ogg signature but holds no stream after it, so the file is found
    // and only decoding fails. The length is given because the text has bytes outside plain
    // characters.
    dir.write_file("data/sounds/click.ogg", std::string("OggS\x01\x93 not a sound at all", 24));
    ASSERT_TRUE(list.parse_resources_text(R"(<ResourceManifest><Resources id="Init">
      <Image id="A" path="data/gui/a"/><Sound id="CLICK" path="data/sounds/click"/>
      <Font id="MAIN" path="data/fonts/main.txt"/><Image id="MISSING" path="data/gui/missing"/>
      <Image id="ALPHA" path="data/gui/alpha1"/>
    </Resources></ResourceManifest>)", "r.xml"));
    // Unlike step loading, this call goes through the whole group and reports at the end.
    EXPECT_FALSE(list.load_resources("Init"));
    // The missing image fails later in the same group, yet the text still holds the sound's
    // failure.
    EXPECT_NE(list.error_text().find("Failed to load sound"), std::string::npos) << list.error_text();
    // The good entries are usable, but one failure is enough for the group not to count as loaded.
    EXPECT_FALSE(list.is_group_loaded("Init"));
    EXPECT_TRUE(list.image_handle("A"));
    EXPECT_TRUE(list.font_handle("MAIN")) << "loaded after the broken sound";
    EXPECT_TRUE(list.image_handle("ALPHA")) << "loaded after the missing image";
    EXPECT_FALSE(list.image_handle("MISSING"));
}

TEST_F(ResourceListFixture, SoundsComeFromTheLanguageFolderWhenItHasThem)
{
    fw::AppBase app;
    app.start_sound(false);
    // Set before the list is loaded, since the language decides the folder in which sounds are
    // looked for.
    LanguageGuard language("en");
    fs::create_directories(dir / "data/en/sounds");
    fs::create_directories(dir / "data/sounds");
    // Two different placeholder sounds: the language's one is longer.
    const auto wav = [](int samples) {
        std::string out = "RIFF";
        const auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [&](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
        // The RIFF size leaves out its own first eight bytes: the 44-byte header less 8 is 36,
        // plus two bytes a sample.
        u32(36 + samples * 2);
        out += "WAVEfmt ";
        // A 16-byte format block: PCM, one channel, 22050 samples a second, 44100 bytes a second,
        // two bytes a sample and 16 bits.
        u32(16), u16(1), u16(1), u32(22050), u32(44100), u16(2), u16(16);
        out += "data";
        u32(samples * 2);
        // Silence is enough, because only the length of the sound is measured.
        out.append(std::size_t(samples) * 2, '\0');
        return out;
    };
    // 2205 samples at 22050 a second last 0.1 s, while the 220 of the general file last about 0.01
    // s.
    dir.write_file("data/en/sounds/click.wav", wav(2205));
    dir.write_file("data/sounds/click.wav", wav(220));
    dir.write_file("data/sounds/only.wav", wav(220));
    ASSERT_TRUE(list.parse_resources_text(R"(<ResourceManifest><Resources id="Sounds">
      <Sound id="CLICK" path="data/sounds/click"/><Sound id="ONLY" path="data/sounds/only.wav"/>
    </Resources></ResourceManifest>)", "r.xml"));
    ASSERT_TRUE(list.load_resources("Sounds")) << list.error_text();
    // The entry's own path is changed to the language's folder, still without an extension, as the
    // list gave it.
    EXPECT_EQ(list.sound_entry("CLICK")->path, "data/en/sounds/click");
    // The length proves which file was really read: the general one would miss 0.1 by far more
    // than the 0.01 allowed.
    EXPECT_NEAR(app.sound_manager()->length(list.sound_entry("CLICK")->sound_id), 0.1, 0.01);
    // The language folder has no such file, so the entry keeps the path from the list.
    EXPECT_EQ(list.sound_entry("ONLY")->path, "data/sounds/only.wav");
}

} // namespace
