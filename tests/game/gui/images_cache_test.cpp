// The images cache: shadow images are loaded once per id, failures included; the coin
// image is shared; animations are looked up in lower case with and without ".a3d";
// what is missing is logged only when checked.
#include "game/gui/images_cache.h"

#include "imaging/images/memory_image.h"
#include "data_access/user_paths.h"
#include "base/log_capture.h"

#include <vector>

#include <gtest/gtest.h>

#include <map>

namespace lib = korvo::game::lib;
namespace gui = korvo::game::gui;

namespace {
// Stands in for the image files: a path containing "missing" fails, and another gets a new image
// on each call, so equal pointers prove that the cache answered without loading. The function from
// loader() keeps a pointer to this object, which therefore has to outlive its installation; the
// tests declare it before InstalledLoaders for that reason.
struct CountingLoader {
    std::map<std::string, int> calls;
    gui::ImagesCache::ImageLoader loader()
    {
        return [this](const std::string& path, bool) -> gui::ImagesCache::ImagePtr {
            // Counted before the outcome is decided, so that failed attempts show up as well.
            ++calls[path];
            if (path.find("missing") != std::string::npos)
                return nullptr;
            return std::make_shared<fw::MemoryImage>(2, 2);
        };
    }
};

// Installs the loaders for one test and takes them away however it ends.
struct InstalledLoaders {
    // The loaders are static and thus shared by every ImagesCache. Left installed, they would
    // reach into the next test and hold references to locals that are gone.
    InstalledLoaders(gui::ImagesCache::ImageLoader images, gui::ImagesCache::AnimationLoader animations = nullptr)
    {
        gui::ImagesCache::set_image_loader(std::move(images));
        gui::ImagesCache::set_animation_loader(std::move(animations));
    }
    ~InstalledLoaders()
    {
        gui::ImagesCache::set_image_loader(nullptr);
        gui::ImagesCache::set_animation_loader(nullptr);
    }
};

// Counts occurrences that don't overlap. The part must not be empty: the search would then never
// move forward and the loop would not end.
int count_of(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}
} // namespace

TEST(ImagesCache, ShadowsLoadOnceAndFailuresAreNotRetried)
{
    CountingLoader counting;
    InstalledLoaders installed(counting.loader());
    gui::ImagesCache cache;
    // The counts are keyed by the exact string handed to the loader, so the mixed slashes have to
    // match what the cache builds.
    const std::string folder = "data\\Gui\\Objects/shadows/";

    auto first = cache.shadow_image("round");
    EXPECT_EQ(first, cache.shadow_image("round"));
    EXPECT_EQ(1, counting.calls[folder + "round"]);

    korvo::test::LogCapture log;
    EXPECT_EQ(nullptr, cache.shadow_image("missing"));
    // The failure itself is remembered: the second request returns null without another load or
    // log line.
    EXPECT_EQ(nullptr, cache.shadow_image("missing"));
    EXPECT_EQ(1, counting.calls[folder + "missing"]);
    const std::string text = log.text();
    const std::string message = "shadow_data_id = missing";
    // The first and last occurrence being the same rules out a second one, but it also holds when
    // there is none, hence the check that follows.
    EXPECT_EQ(text.find(message), text.rfind(message)) << "logged once";
    EXPECT_NE(std::string::npos, text.find(message));

    cache.clear_shadows();
    // The first image is still held here, so the new one can't have the same address by chance.
    EXPECT_NE(first, cache.shadow_image("round")) << "loaded again after clearing";
    EXPECT_EQ(2, counting.calls[folder + "round"]);

    auto coin = cache.load_image("gui/coin.png", lib::check_existance);
    // The second path is never loaded: the image from the first coin path answers for it.
    EXPECT_EQ(coin, cache.load_image("menu/coin_big.png", lib::check_existance)) << "every coin path shares one image";
    EXPECT_EQ(0, counting.calls["menu/coin_big.png"]);
    // Only the path matters here: the object folder is put in front and the extension isn't added
    // again.
    cache.object_image("missing.png");
    EXPECT_EQ(1, counting.calls["data\\Gui\\Objects/missing.png"]);
}

TEST(ImagesCache, MissingMediaAreLoggedOnlyWhenChecked)
{
    // Declared before the installed loaders, whose animation function writes to it by reference.
    std::vector<std::string> animation_paths;
    CountingLoader counting;
    InstalledLoaders installed(counting.loader(), [&](const std::string& path) -> gui::ImagesCache::AnimationPtr {
        animation_paths.push_back(path);
        return nullptr;
    });
    gui::ImagesCache cache;
    korvo::test::LogCapture log;
    EXPECT_EQ(nullptr, cache.load_image("data/missing/a", lib::no_check));
    EXPECT_EQ(nullptr, cache.load_a3d("Data/Anim/Door", lib::no_check));
    // The name is put in lower case, tried as it stands and, when that fails, once more with
    // ".a3d".
    EXPECT_EQ((std::vector<std::string>{"data/anim/door", "data/anim/door.a3d"}), animation_paths);
    EXPECT_EQ(0, count_of(log.text(), "EXPECT:"));

    animation_paths.clear();
    EXPECT_EQ(nullptr, cache.load_a3d("Data/Anim/Door.A3D", lib::check_existance));
    EXPECT_EQ(std::vector<std::string>{"data/anim/door.a3d"}, animation_paths) << "already named with .a3d";
    EXPECT_EQ(nullptr, cache.load_image("data/missing/b", lib::check_existance));
    const std::string text = log.text();
    EXPECT_EQ(1, count_of(text, "EXPECT: Could not load a3d: data/anim/door.a3d"));
    EXPECT_EQ(1, count_of(text, "EXPECT: Could not load image: data/missing/b"));
    // The path was asked for without an extension; the report tests for the file with ".png"
    // added.
    EXPECT_EQ(1, count_of(text, "p_FileExists(data/missing/b.png) = 0"));
    EXPECT_EQ(1, count_of(text, "current_directory = \""));

    // A coin that did not load is not remembered: the next coin path is tried.
    EXPECT_EQ(nullptr, cache.load_image("gui/coin_missing", lib::no_check));
    // Unlike a shadow's, a coin's failure isn't kept; otherwise this request would get null too.
    EXPECT_NE(nullptr, cache.load_image("gui/coin_small", lib::no_check));

    // Sounds without any file, unchecked and without a substitute: nothing, silently.
    korvo::test::LogCapture quiet;
    EXPECT_TRUE(cache.sound_sources("data/sound/none_here", false, lib::no_check).empty());
    EXPECT_EQ(0, count_of(quiet.text(), "EXPECT:"));
    EXPECT_TRUE(cache.sound_sources("data/sound/none_here", true, lib::check_existance).empty());
    // Both captured calls are counted together, so a single line shows that the first, unchecked
    // call added none.
    EXPECT_EQ(1, count_of(quiet.text(), "EXPECT: !files.empty() || !create_empty_wav"));
    EXPECT_EQ(1, count_of(quiet.text(), "EXPECT: !files.empty() || check_type != check_existance"));
}

TEST(CampaignUserPaths, LocalisedDataPathsAndPathParts)
{
    struct Case {
        const char* path;
        const char* language;
        const char* expected;
    };
    // The path is cut at a folder named exactly "data", in either case, and the language goes in
    // after it. What stood before is dropped, and the rest is in lower case with its separators
    // kept: "gui\Data\x.png" gives "data/en\x.png". Without such a folder, as with "metadata" or
    // "database.png", the path comes back untouched, capitals included.
    const Case cases[] = {
        {"data/gui/cursor.png", "en", "data/en/gui/cursor.png"},
        {"Data/Logic/Levels/campaign.xml", "ru", "data/ru/logic/levels/campaign.xml"},
        {"gui\\Data\\x.png", "en", "data/en\\x.png"},
        {"Gui/Cursor.png", "en", "Gui/Cursor.png"},
        {"gui/metadata/x.png", "en", "gui/metadata/x.png"},
        {"database.png", "en", "database.png"},
        {"", "en", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, korvo::engine::resource_local_path(c.path, c.language)) << c.path;
    EXPECT_EQ("b.png", korvo::engine::path_file("a\\b.png"));
    // The folder keeps its closing slash, so a file name can be appended directly.
    EXPECT_EQ("a/x/", korvo::engine::path_dir("a/x/b.png"));
    // Only the last extension is removed.
    EXPECT_EQ("b.tar", korvo::engine::path_stem("a/b.tar.gz"));
    EXPECT_EQ("", korvo::engine::path_dir("b.png"));
    const std::string user = korvo::engine::user_path("config.xml");
    // Just the last 10 characters, the length of "config.xml", are compared, because the folder in
    // front depends on the machine.
    EXPECT_EQ("config.xml", user.substr(user.size() - 10));
}
