#include "resources/group_resource_manager.h"

#include "data_access/pak_interface.h"

#include "k/io/file.h"
#include "k/io/stream.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace korvo::resources;

// A resource of a given size; "missing" in the path makes it empty.
class TestResource : public Resource {
public:
    TestResource(const std::string& path, const std::string& options, std::uint32_t size)
        : Resource(path, options), m_size(size)
    {
    }
    std::uint32_t memory_size() const override { return m_size; }
    bool is_empty() const override { return m_path.find("missing") != std::string::npos; }

private:
    std::uint32_t m_size;
};

// Counts its loads; a gate, when closed, holds every load until it opens.
class CountingLoader : public ResourceLoader {
public:
    ResourcePtr load(const std::string& path, const std::string& options) override
    {
        ++calls;
        {
            std::unique_lock lock(m);
            ++waiting;
            cv.notify_all();
            cv.wait(lock, [&] { return open; });
        }
        {
            std::lock_guard lock(m);
            paths.push_back(path);
            threads.push_back(std::this_thread::get_id());
        }
        if (nested && path == "outer")
            nested->get("test", "inner", "");
        return std::make_shared<TestResource>(path, options, size);
    }
    void close_gate() { std::lock_guard lock(m); open = false; }
    void open_gate() { std::lock_guard lock(m); open = true; cv.notify_all(); }
    void wait_for_waiters(int n)
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return waiting >= n; });
    }

    std::atomic<int> calls{0};
    std::vector<std::string> paths;
    std::vector<std::thread::id> threads; // the thread of each load, beside its path
    std::uint32_t size = 10;
    GroupResourceManager* nested = nullptr;
    std::mutex m;
    std::condition_variable cv;
    bool open = true;
    int waiting = 0;
};

class Localizer : public PathLocalizer {
public:
    std::string localize(const std::string& path) override { return path.rfind("data/", 0) == 0 ? "data/ru/" + path.substr(5) : path; }
};

// Polls until the manager is idle; a broken manager fails the test instead of hanging.
bool wait_idle(GroupResourceManager& grm)
{
    for (int i = 0; i < 20000 && !grm.is_idle(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return grm.is_idle();
}

// A manager with a counting loader of the resources of type "test".
class Grm : public ::testing::Test {
protected:
    // Starts it with that many loader threads and no saved groups.
    void start(int threads)
    {
        grm.set_thread_count(threads);
        grm.register_loader("test", loader);
        grm.start("", "", 0);
    }

    GroupResourceManager grm;
    std::shared_ptr<CountingLoader> loader = std::make_shared<CountingLoader>();
};

TEST(ResourceCache, LocalisedPathFirstThenThePathAsked)
{
    ResourceManager plain;
    auto loader = std::make_shared<CountingLoader>();
    plain.register_loader("test", loader);
    EXPECT_EQ(plain.get("test", "data/missing.png", "")->path(), "data/missing.png"); // no localiser: one try
    EXPECT_EQ(loader->calls, 1);

    plain.set_path_localizer(new Localizer);
    // Only the common file exists ("missing" stands for a file that is not there).
    EXPECT_EQ(plain.get("test", "data/a.png", "")->path(), "data/ru/a.png");
    loader->paths.clear();
    plain.get("test", "data/missing.png", "");
    EXPECT_EQ(loader->paths, (std::vector<std::string>{"data/ru/missing.png", "data/missing.png"}));

    EXPECT_NE(ResourceDesc("t", "f", "x").key, ResourceDesc("t", "f", "").key);
    EXPECT_EQ(ResourceDesc("t", "f", "x").key, "t_f?_f_o?_x");
    try {
        plain.get("nothing", "f", "");
        ADD_FAILURE() << "no error for an unknown type";
    } catch (const std::string& message) {
        EXPECT_EQ(message, "no loader for typenothing");
    }
}

TEST_F(Grm, LoadsOnceRecordsIntoGroupsAndNestedKeys)
{
    start(1);
    loader->nested = &grm;
    grm.push_group("menu");
    ResourcePtr a = grm.get("test", "a", "");
    EXPECT_EQ(grm.get("test", "a", ""), a);
    EXPECT_EQ(loader->calls, 1);
    grm.get("test", "outer", "");
    const std::string inner = ResourceDesc("test", "inner", "").key;
    EXPECT_TRUE(grm.is_nested(inner));
    auto menu = grm.existing_group("menu")->resources();
    EXPECT_EQ(menu.size(), 2u); // a and outer, not the nested inner
    EXPECT_EQ(grm.existing_group("#not_load#")->size(), 3u);
    EXPECT_TRUE(grm.check_group("menu"));
    EXPECT_FALSE(grm.check_group("unknown"));
    grm.find_group("empty");
    EXPECT_TRUE(grm.check_group("empty"));
    grm.stop();
    EXPECT_EQ(grm.total_memory().total, 0);
}

TEST_F(Grm, SecondThreadWaitsOnTheLoadInFlight)
{
    start(0);
    loader->close_gate();
    ResourcePtr first, second;
    std::thread t1([&] { first = grm.get("test", "slow", ""); });
    loader->wait_for_waiters(1);
    std::thread t2([&] { second = grm.get("test", "slow", ""); });
    // The second thread cannot finish while the first load is held at the gate.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(second);
    loader->open_gate();
    t1.join();
    t2.join();
    EXPECT_EQ(loader->calls, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
}

// Polls until every key is loaded; false when one never is.
bool wait_loaded(GroupResourceManager& grm, const std::vector<ResourceDesc>& descs)
{
    for (int i = 0; i < 20000; ++i) {
        bool all = true;
        for (const ResourceDesc& d : descs)
            all = all && grm.is_loaded(d.key);
        if (all)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A loader keeps the disk's folder listings only while it has a job in hand: a file made
// while it loads may go unseen by others until then, one made while every loader rests is
// seen at once.
TEST_F(Grm, LoadersKeepFolderListingsOnlyWhileTheyLoad)
{
    korvo::test::TempDir dir;
    const std::string during = (dir / "during.txt").string(), after = (dir / "after.txt").string();
    start(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // both loaders at rest

    loader->close_gate();
    grm.prefetch({ResourceDesc("test", "slow", "")});
    loader->wait_for_waiters(1);
    EXPECT_FALSE(paklib::p_FileExists(during));
    dir.write_file("during.txt", "x");
    EXPECT_FALSE(paklib::p_FileExists(during)) << "the folder is listed once while the loaders work";
    loader->open_gate();
    ASSERT_TRUE(wait_loaded(grm, {ResourceDesc("test", "slow", "")}));
    for (int i = 0; i < 20000 && !paklib::p_FileExists(during); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(paklib::p_FileExists(during)) << "the listings go when the loaders rest";

    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(paklib::p_FileExists(after));
    dir.write_file("after.txt", "x");
    EXPECT_TRUE(paklib::p_FileExists(after));
}

TEST_F(Grm, PrefetchedResourcesLoadOnTheLoadersAndAreRecordedOnlyWhenAsked)
{
    start(3);
    grm.push_group("menu");
    const std::vector<ResourceDesc> wanted = {{"test", "a", ""}, {"test", "b", ""}, {"test", "missing", ""},
                                              {"test", "a", ""}};
    grm.prefetch(wanted);
    ASSERT_TRUE(wait_loaded(grm, wanted));
    EXPECT_EQ(loader->calls, 3) << "a key given twice loads once";
    for (std::thread::id id : loader->threads)
        EXPECT_NE(id, std::this_thread::get_id()) << "the loaders load what is prefetched";
    // Nothing is recorded until the program asks, and then as a plain request.
    EXPECT_EQ(grm.existing_group("menu")->size(), 0u);
    EXPECT_EQ(grm.existing_group("#not_load#")->size(), 0u);
    ResourcePtr a = grm.get("test", "a", "");
    ResourcePtr missing = grm.get("test", "missing", "");
    EXPECT_EQ(loader->calls, 3) << "found loaded, not loaded again";
    ASSERT_TRUE(a && missing);
    EXPECT_EQ(a->path(), "a");
    EXPECT_TRUE(missing->is_empty()) << "a missing file is an empty resource, prefetched or not";
    EXPECT_EQ(grm.existing_group("menu")->size(), 2u);
    EXPECT_EQ(grm.existing_group("#not_load#")->size(), 2u);
    // A recorded group is prefetched as it was recorded; loaded keys are left out.
    grm.find_group("next")->add_resource("test", "c", "");
    grm.find_group("next")->add_resource("test", "a", "");
    grm.prefetch_group("next");
    ASSERT_TRUE(wait_loaded(grm, {{"test", "c", ""}}));
    EXPECT_EQ(loader->calls, 4);
    grm.stop();
}

TEST_F(Grm, AGetWaitsForThePrefetchInFlightAndStopDropsThePendingOnes)
{
    start(2);
    loader->close_gate();
    std::vector<ResourceDesc> wanted;
    for (int i = 0; i < 40; ++i)
        wanted.emplace_back("test", "r" + std::to_string(i), "");
    grm.prefetch(wanted);
    loader->wait_for_waiters(2); // both loaders hold a key at the gate: r0 and r1
    ResourcePtr got;
    std::thread asker([&] { got = grm.get("test", "r0", ""); });
    // The request is recorded before it waits for the load in flight.
    const auto asked = [&] {
        const GroupPtr on_demand = grm.existing_group("#not_load#");
        return on_demand && on_demand->size() == 1;
    };
    for (int i = 0; i < 20000 && !asked(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(asked()) << "the asker's request is recorded";
    EXPECT_FALSE(got) << "the key in flight is waited for";
    // Quitting meanwhile: the pending keys are dropped once the stop is asked, and the
    // loads in flight end (their waiter gets its resource) before stop returns.
    std::thread stopper([&] { grm.stop(); });
    for (int i = 0; i < 20000 && grm.prefetch_pending() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(grm.prefetch_pending(), 0u);
    loader->open_gate();
    stopper.join();
    asker.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->path(), "r0");
    // Nothing loads once the stop is asked but what was in flight. The asker may load r0
    // once more itself: the stop lets the cache go once the loaders have ended, and the
    // asker can wake after that.
    const std::set<std::string> loaded(loader->paths.begin(), loader->paths.end());
    EXPECT_EQ(loaded, (std::set<std::string>{"r0", "r1"}));
    const int calls = loader->calls;
    grm.prefetch(wanted); // after the stop, nothing takes them
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(loader->calls, calls);
    EXPECT_EQ(grm.prefetch_pending(), 0u);
}

TEST_F(Grm, WithoutLoaderThreadsPrefetchingLeavesEveryLoadToItsRequest)
{
    grm.set_thread_count(0);
    grm.register_loader("test", loader);
    grm.prefetch({{"test", "early", ""}}); // before the start
    grm.start("", "", 0);
    grm.prefetch({{"test", "a", ""}});
    EXPECT_EQ(grm.prefetch_pending(), 0u) << "no job is queued that no thread would take";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(loader->calls, 0);
    EXPECT_TRUE(grm.get("test", "a", ""));
    EXPECT_EQ(loader->calls, 1);
    grm.stop();
}

TEST_F(Grm, RequestsAndPreloadCountSharedResourcesOnce)
{
    start(4);
    EXPECT_EQ(grm.progress(), 1.0f);
    auto one = grm.find_group("one");
    one->add_resource("test", "shared", "");
    one->add_resource("test", "a", "");
    auto two = grm.find_group("two");
    two->add_resource("test", "shared", "");
    two->add_resource("test", "b", "");
    loader->close_gate(); // nothing finishes until the counts are checked
    grm.wait_group("one");
    grm.wait_group("two");
    PreloadInfo info;
    grm.preload_groups(&info);
    EXPECT_TRUE(info.has_work);
    EXPECT_EQ(info.count, 3);
    EXPECT_EQ(info.estimate_ms, 0u); // 3 units of weight over 4 threads
    loader->open_gate();
    ASSERT_TRUE(wait_idle(grm));
    EXPECT_EQ(grm.progress(), 1.0f);
    EXPECT_EQ(loader->calls, 3);
    EXPECT_TRUE(grm.check_group("one") && grm.check_group("two"));

    PreloadInfo again;
    grm.wait_group("one");
    grm.preload_groups(&again);
    EXPECT_FALSE(again.has_work);
    EXPECT_EQ(grm.progress(), 1.0f);

    // A group asked to load is loaded in the background by the ruler and the loaders.
    grm.find_group("later")->add_resource("test", "c", "");
    grm.request_group("later", request_load);
    grm.request_group("later", request_load);
    for (int i = 0; i < 20000 && !grm.check_group("later"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(grm.check_group("later"));
    EXPECT_EQ(loader->calls, 4);
}

TEST_F(Grm, CleaningFreesOnlyUnheldResourcesOfLowClasses)
{
    start(0);
    loader->size = 100;
    for (int k = 0; k < 4; ++k)
        grm.set_threshold(k, 150 + 1000 * k);
    ResourcePtr held = grm.get("test", "held", "");
    grm.get("test", "free", "");
    grm.find_group("kept")->add_resource("test", "kept", "");
    grm.request_group("kept", request_load);
    grm.get("test", "kept", ""); // also in "#not_load#", whose unload request classes it first
    EXPECT_EQ(grm.total_memory().total, 300);
    EXPECT_EQ(grm.total_memory().in_use, 100);
    grm.clean_memory();
    EXPECT_TRUE(grm.is_loaded(ResourceDesc("test", "held", "").key));
    EXPECT_EQ(grm.total_memory().total, 100); // down to what is held

    // Below the lowest threshold nothing is freed.
    loader->size = 40;
    grm.get("test", "small", "");
    grm.clean_memory();
    EXPECT_EQ(grm.total_memory().total, 140);

    ResourcePtr failed = grm.get("test", "missing", "");
    failed.reset();
    EXPECT_TRUE(grm.is_loaded(ResourceDesc("test", "missing", "").key));
    grm.check_and_reload();
    EXPECT_FALSE(grm.is_loaded(ResourceDesc("test", "missing", "").key));
}

// The ruler cleans on its own after what changes the load count (loads and unload
// requests), however long it has rested before.
TEST_F(Grm, TheRulerCleansAfterLoadsAndUnloadRequestsWithoutBeingAsked)
{
    start(2);
    loader->size = 100;
    grm.set_threshold(0, 150);
    for (int k = 1; k < 4; ++k)
        grm.set_threshold(k, 100000);
    const auto total_becomes = [&](std::int64_t bytes) {
        for (int i = 0; i < 20000 && grm.total_memory().total != bytes; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return grm.total_memory().total == bytes;
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // let every thread rest

    // Got on demand and let go: freed down to below the lowest threshold.
    grm.get("test", "once", "");
    grm.get("test", "twice", "");
    EXPECT_TRUE(total_becomes(100));

    // Loaded in the background for a group asked to load, the group's resources stay above
    // the lowest threshold; asked to unload, the group gives them up to the next pass.
    auto level = grm.find_group("level");
    for (const char* file : {"a", "b", "c"})
        level->add_resource("test", file, "");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    grm.request_group("level", request_load);
    for (int i = 0; i < 20000 && !grm.check_group("level"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(grm.check_group("level"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(grm.total_memory().total, 300);
    grm.unload_group("level");
    EXPECT_TRUE(total_becomes(100));
}

TEST_F(Grm, ReleasingALeftGroupBringsTheCacheBackToWhatItHeldBefore)
{
    start(0);
    // The menu stays wanted; a picture of it is used by the level too.
    grm.find_group("menu")->add_resource("test", "shared", "");
    grm.request_group("menu", request_load);
    grm.get("test", "shared", "");
    const std::size_t before = grm.loaded_count();

    grm.push_group("level");
    ResourcePtr held = grm.get("test", "held", "");
    for (const char* file : {"own1", "own2", "shared"})
        grm.get("test", file, "");
    grm.pop_group();
    grm.unload_group("level");
    EXPECT_GT(grm.total_memory().total, grm.total_memory().in_use);
    EXPECT_EQ(grm.release_group("level"), 2u); // far below every threshold all the same

    const struct {
        const char* file;
        bool kept;
    } cases[] = {
        {"own1", false},  // only the level had it
        {"own2", false},
        {"held", true},   // someone still draws it
        {"shared", true}, // a group still wanted has it
    };
    for (const auto& c : cases)
        EXPECT_EQ(grm.is_loaded(ResourceDesc("test", c.file, "").key), c.kept) << c.file;

    held.reset();
    EXPECT_EQ(grm.release_group("level"), 1u);
    EXPECT_EQ(grm.loaded_count(), before);
    EXPECT_EQ(grm.release_group("never seen"), 0u);

    // A level played again loads its pictures anew.
    const int calls = loader->calls;
    grm.get("test", "own1", "");
    EXPECT_EQ(loader->calls, calls + 1);
}

// A resource that holds what it loaded for itself: path + "/picture" and path + "/shared",
// of type "test", or holders themselves under "holder_deep".
class Holder : public Resource {
public:
    Holder(const std::string& path, std::vector<ResourcePtr> parts) : Resource(path, ""), m_parts(std::move(parts)) {}

private:
    std::vector<ResourcePtr> m_parts;
};

class HolderLoader : public ResourceLoader {
public:
    explicit HolderLoader(GroupResourceManager& grm) : m_grm(grm) {}
    ResourcePtr load(const std::string& path, const std::string&) override
    {
        std::vector<ResourcePtr> parts;
        for (const char* part : {"/picture", "/shared"})
            parts.push_back(m_grm.get(path == "holder_deep" ? "holder" : "test", path + part, ""));
        return std::make_shared<Holder>(path, std::move(parts));
    }

private:
    GroupResourceManager& m_grm;
};

// A released level's resources take down what they loaded for themselves, as far down as
// it goes, unless something else holds it or a wanted group lists it.
TEST_F(Grm, ReleasingAGroupDropsWhatItsResourcesLoadedForThemselves)
{
    start(0);
    grm.register_loader("holder", std::make_shared<HolderLoader>(grm));
    grm.find_group("menu")->add_resource("test", "scene/shared", "");
    grm.request_group("menu", request_load);
    grm.push_group("level");
    grm.get("holder", "scene", "");        // scene/picture and scene/shared
    grm.get("holder", "holder_deep", "");  // holders of holders, two levels down
    ResourcePtr other = grm.get("holder", "kept", "");
    grm.pop_group();
    ResourcePtr drawn = grm.get("test", "holder_deep/picture/picture", "");

    EXPECT_EQ(grm.release_group("level"), 8u);
    const struct {
        const char* type;
        const char* file;
        bool kept;
    } cases[] = {
        {"holder", "scene", false},
        {"test", "scene/picture", false},                  // only the scene had it
        {"test", "scene/shared", true},                    // the wanted menu lists it
        {"holder", "holder_deep/picture", false},          // nested in a nested holder
        {"test", "holder_deep/picture/shared", false},
        {"test", "holder_deep/picture/picture", true},     // someone still draws it
        {"holder", "holder_deep/shared", false},
        {"test", "holder_deep/shared/picture", false},
        {"test", "holder_deep/shared/shared", false},
        {"holder", "kept", true},                          // held, so its parts stay too
        {"test", "kept/picture", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grm.is_loaded(ResourceDesc(c.type, c.file, "").key), c.kept) << c.file;
}

class GrmFile : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }

    korvo::test::TempDir dir;
    std::shared_ptr<CountingLoader> loader = std::make_shared<CountingLoader>();
};

TEST_F(GrmFile, SavedGroupsReadBackAndWeighThePreload)
{
    {
        GroupResourceManager grm;
        grm.set_thread_count(0);
        grm.register_loader("test", loader);
        grm.start(path("user/grm.dat"), "", 7);
        grm.push_group("game");
        grm.get("test", "data/a.png", "");
        grm.get("test", "data/b.png", "opt");
        EXPECT_TRUE(grm.save_cache());
    }
    GroupResourceManager back;
    back.set_thread_count(0);
    back.register_loader("test", loader);
    back.start(path("user/grm.dat"), "", 7);
    auto game = back.existing_group("game");
    ASSERT_TRUE(game);
    std::vector<std::string> keys;
    for (auto& d : game->resources())
        keys.push_back(d.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"test_f?_data/a.png_o?_", "test_f?_data/b.png_o?_opt"}));
    EXPECT_EQ(game->delay(keys[0]), 0); // the clock had not run
    EXPECT_EQ(back.existing_group("#not_load#")->size(), 0u);
    EXPECT_GE(back.recorded_load_time(keys[0]), 0);

    // Another stamp: the file is ignored; the second path is read instead.
    std::filesystem::copy_file(path("user/grm.dat"), path("data_grm.dat"));
    GroupResourceManager other;
    other.set_thread_count(0);
    other.start(path("user/grm.dat"), path("data_grm.dat"), 8);
    EXPECT_FALSE(other.existing_group("game"));
}

TEST_F(GrmFile, OldNewerAndDamagedFilesKeepWhatWasRead)
{
    auto file = [&](std::int32_t version, std::int32_t group_version, bool truncate, bool delay_entry = true) {
        korvo::io::MemStream out;
        out.set_flags(out.flags() | korvo::io::Stream::no_header);
        out.write_pod(version);
        if (version > 0)
            out.write_pod(std::int32_t(0));
        out.write_pod(std::int32_t(1));
        out.write_string("test_f?_x_o?_");
        out.write_pod(std::int64_t(250));
        out.write_pod(std::int32_t(2));
        for (const char* name : {"first", "second"}) {
            out.write_string(name);
            out.write_pod(group_version);
            out.write_string(name);
            out.write_pod(std::int32_t(1));
            out.write_pod(std::int32_t(0));
            out.write_string("test");
            out.write_string("x");
            out.write_string("");
            if (group_version > 0) {
                out.write_pod(std::int32_t(delay_entry ? 1 : 0));
                if (delay_entry) {
                    out.write_string("test_f?_x_o?_");
                    out.write_pod(std::int64_t(42));
                }
            }
        }
        std::string bytes = out.str();
        return truncate ? bytes.substr(0, bytes.size() - 10) : bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> groups;
        std::int64_t delay;
    };
    const Case cases[] = {
        {"version 0, no stamp", file(0, 1, false), {"first", "second"}, 42},
        {"groups of version 0", file(1, 0, false), {"first", "second"}, Group::no_delay},
        {"a key without a delay entry", file(1, 1, false, false), {"first", "second"}, Group::no_delay},
        {"newer file", file(2, 1, false), {}, 0},
        {"newer group", file(1, 2, false), {}, 0},
        {"truncated", file(1, 1, true), {"first", "second"}, 42},
        {"huge count", std::string("\1\0\0\0\0\0\0\0\xff\xff\xff\x7f", 12), {}, 0},
    };
    for (const Case& c : cases) {
        dir.write_file("grm.dat", c.bytes);
        GroupResourceManager grm;
        grm.set_thread_count(0);
        grm.start(path("grm.dat"), "", 0);
        std::vector<std::string> groups;
        for (auto& n : grm.group_names())
            if (n != "" && n != "#not_load#")
                groups.push_back(n);
        EXPECT_EQ(groups, c.groups) << c.what;
        if (!groups.empty()) {
            EXPECT_EQ(grm.existing_group("first")->delay("test_f?_x_o?_"), c.delay) << c.what;
        }
    }
}

TEST_F(GrmFile, AFileCutAnywhereIsRefusedAndKeepsTheGroupsReadBeforeTheCut)
{
    // Two load times and three groups; where each time's record and each group's name ends.
    korvo::io::MemStream out;
    out.set_flags(out.flags() | korvo::io::Stream::no_header);
    out.write_pod(std::int32_t(1));
    out.write_pod(std::int32_t(0));
    out.write_pod(std::int32_t(2));
    std::vector<std::pair<std::string, std::size_t>> times_end, groups_end;
    for (const char* key : {"test_f?_x_o?_", "test_f?_y_o?_"}) {
        out.write_string(key);
        out.write_pod(std::int64_t(250));
        times_end.emplace_back(key, out.str().size());
    }
    out.write_pod(std::int32_t(3));
    // A count that the rest of the file cannot hold (each group takes at least 16 bytes)
    // is refused before its first group.
    const std::size_t groups_fit = out.str().size() + 3 * 16;
    for (const char* name : {"first", "second", "third"}) {
        out.write_string(name);
        out.write_pod(std::int32_t(1));
        out.write_string(name);
        groups_end.emplace_back(name, out.str().size());
        out.write_pod(std::int32_t(1));
        out.write_pod(std::int32_t(0));
        out.write_string("test");
        out.write_string("x");
        out.write_string("");
        out.write_pod(std::int32_t(1));
        out.write_string("test_f?_x_o?_");
        out.write_pod(std::int64_t(42));
    }
    const std::string whole = out.str();
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        dir.write_file("cut.dat", whole.substr(0, n));
        GroupResourceManager grm;
        grm.set_thread_count(0);
        grm.start(path("none.dat"), "", 0);
        EXPECT_EQ(n == whole.size(), grm.read_cache(path("cut.dat"))) << n;
        std::vector<std::string> groups, expected_groups;
        for (auto& name : grm.group_names())
            if (name != "" && name != "#not_load#")
                groups.push_back(name);
        for (const auto& [name, end] : groups_end)
            if (n >= end && n >= groups_fit)
                expected_groups.push_back(name);
        EXPECT_EQ(expected_groups, groups) << n;
        for (const auto& [key, end] : times_end)
            EXPECT_EQ(n >= end, grm.recorded_load_time(key) == 250) << key << " at " << n;
    }
}

TEST_F(GrmFile, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    dir.write_file("grm.dat", "old");
    dir.write_file("blocked", "a file where a folder should be");
    GroupResourceManager grm;
    grm.set_thread_count(0);
    grm.start(path("blocked/grm.dat"), "", 0);
    EXPECT_FALSE(grm.save_cache());
    EXPECT_EQ(dir.read_file("blocked"), "a file where a folder should be");
    GroupResourceManager good;
    good.set_thread_count(0);
    good.start(path("grm.dat"), "", 0);
    EXPECT_TRUE(good.save_cache());
    EXPECT_NE(dir.read_file("grm.dat"), "old");
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

} // namespace
