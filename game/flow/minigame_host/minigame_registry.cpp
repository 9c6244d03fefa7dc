/*
 * Loads the mini-games file on first use and answers lookups from that one shared reader. The flag
 * is set with a release store after the load, so a thread that sees it set can read without the
 * lock. A reset empties the reader, and the next lookup loads again.
 */
#include "game/flow/minigame_host/minigame_registry.h"

#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "k/log.h"

#include <atomic>
#include <mutex>

namespace korvo::game::flow {

namespace {

engine::ConfigValueReadOnly<std::string> cfg_levels_dir("levels/@dir", "data/logic/levels");

struct Registry {
    std::mutex lock;
    std::atomic<bool> loaded{false};
    engine::XmlReader reader;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

void forget_registry()
{
    Registry& r = registry();
    // The lock does not cover callers already holding the reader, so no other thread may be
    // reading it during a reset.
    std::lock_guard<std::mutex> guard(r.lock);
    r.reader.clear();
    r.loaded.store(false, std::memory_order_release);
}

} // namespace

std::string mini_games_registry_path() { return cfg_levels_dir.get() + "/mini_games.xml"; }

const engine::XmlReader& mini_games_xml()
{
    Registry& r = registry();
    if (r.loaded.load(std::memory_order_acquire))
        return r.reader;
    std::lock_guard<std::mutex> guard(r.lock);
    // Another thread may have finished the load while this one waited for the lock.
    if (!r.loaded.load(std::memory_order_relaxed)) {
        const std::string path = mini_games_registry_path();
        if (!r.reader.load(path))
            soft_check_failed("Could not load: ", path);
        r.loaded.store(true, std::memory_order_release);
    }
    return r.reader;
}

std::string mini_games(const std::string& id)
{
    const std::string key = id + "/@screen_skin_name";
    // A refused id skips the lookup and ends in the same fallback as a missing entry.
    const std::string* name = is_safe_mini_game_id(id) ? mini_games_xml().find(key) : nullptr;
    if (!name) {
        soft_check_failed("Not exists in mini_games.xml: ", id, "/@screen_skin_name");
        return mini_game_screen_skin;
    }
    return "menu/" + *name;
}

bool is_safe_mini_game_id(const std::string& id)
{
    if (id.empty() || id.find("..") != std::string::npos)
        return false;
    for (const char c : id)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32)
            return false;
    return true;
}

MiniGamesRegistryReset::MiniGamesRegistryReset() { forget_registry(); }

MiniGamesRegistryReset::~MiniGamesRegistryReset() { forget_registry(); }

} // namespace korvo::game::flow
