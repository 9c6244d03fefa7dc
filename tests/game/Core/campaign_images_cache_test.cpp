// Shadow images are loaded once per id, failures included; the coin image is shared.
#include "game/Core/campaign/images_cache.h"

#include "imaging/images/memory_image.h"
#include "data_access/user_paths.h"
#include "base/log_capture.h"

#include <gtest/gtest.h>

#include <map>

namespace core = korvo::game::core;

namespace {
// A fake loader counts requests per path, returns null for any path containing "missing" and
// otherwise builds a new small image, so the first test can tell a cached answer from a fresh
// load. It is installed on the cache class, not on one cache, and therefore has to be removed at
// the end of the test. The second test is independent and checks path helpers against fixed
// examples.
struct CountingLoader {
    std::map<std::string, int> calls;
    core::ImagesCache::ImageLoader loader()
    {
        // The returned function holds a pointer to this counter, which must outlive its use as the
        // loader.
        return [this](const std::string& path, bool) -> core::ImagesCache::ImagePtr {
            ++calls[path];
            if (path.find("missing") != std::string::npos)
                return nullptr;
            return std::make_shared<fw::MemoryImage>(2, 2);
        };
    }
};
} // namespace

TEST(CampaignImagesCache, ShadowsLoadOnceAndFailuresAreNotRetried)
{
    CountingLoader counting;
    core::ImagesCache::set_image_loader(counting.loader());
    core::ImagesCache cache;
    const std::string folder = "data\\Gui\\Objects/shadows/";

    auto first = cache.shadow_image("round");
    // Each load creates a new object, so equal pointers prove the image was reused.
    EXPECT_EQ(first, cache.shadow_image("round"));
    EXPECT_EQ(1, counting.calls[folder + "round"]);

    korvo::test::LogCapture log;
    EXPECT_EQ(nullptr, cache.shadow_image("missing"));
    EXPECT_EQ(nullptr, cache.shadow_image("missing"));
    EXPECT_EQ(1, counting.calls[folder + "missing"]);
    const std::string text = log.text();
    const std::string message = "shadow_data_id = missing";
    // Both searches also agree when the message is absent, so the check after the next one is
    // needed to show it was logged at all.
    EXPECT_EQ(text.find(message), text.rfind(message)) << "logged once";
    EXPECT_NE(std::string::npos, text.find(message));

    cache.clear_shadows();
    // The test still holds the first image, so the new one cannot have the same address.
    EXPECT_NE(first, cache.shadow_image("round")) << "loaded again after clearing";
    EXPECT_EQ(2, counting.calls[folder + "round"]);

    auto coin = cache.load_image("gui/coin.png", true);
    EXPECT_EQ(coin, cache.load_image("menu/coin_big.png", true)) << "every coin path shares one image";
    cache.object_image("missing.png");
    EXPECT_EQ(1, counting.calls["data\\Gui\\Objects/missing.png"]);
    core::ImagesCache::set_image_loader(nullptr);
}

TEST(CampaignUserPaths, LocalisedDataPathsAndPathParts)
{
    struct Case {
        const char* path;
        const char* language;
        const char* expected;
    };
    // A whole "data" component is matched in any case; what precedes it is dropped and the rest is
    // lowercased. Names merely containing it, such as "metadata", leave the path unchanged.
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
    EXPECT_EQ("a/x/", korvo::engine::path_dir("a/x/b.png"));
    EXPECT_EQ("b.tar", korvo::engine::path_stem("a/b.tar.gz"));
    EXPECT_EQ("", korvo::engine::path_dir("b.png"));
    const std::string user = korvo::engine::user_path("config.xml");
    // Only the last 10 characters, the length of "config.xml", are compared, because the folder
    // before them can vary.
    EXPECT_EQ("config.xml", user.substr(user.size() - 10));
}
