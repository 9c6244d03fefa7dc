#pragma once
// Scene animations as cached resources of the type "a3d::animation": one animation per
// file, shared by every render that shows it, reloaded in place when its file changes.
//
//   grm.register_loader(korvo::engine::a3d_type(), std::make_shared<korvo::engine::ResourceA3dLoader>());
//   std::shared_ptr<korvo::engine::a3d::Animation> door = korvo::engine::a3d_resource(grm, "data/anim/door.a3d");
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "resources/resource.h"

namespace korvo::engine {

namespace a3d {
class Animation;
}

// Watches one file on disk by its modification time and size.
class FileStamp {
public:
    FileStamp() = default;
    explicit FileStamp(const std::string& path);
    // True once when the file changed since the stamp was taken (or last answered true).
    bool changed();

private:
    struct Stamp {
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp take(const std::string& path);
    std::string m_path;
    Stamp m_stamp;
};

class ResourceA3d : public korvo::resources::Resource {
public:
    // Loads the animation quietly (missing textures are not reported); a file that cannot
    // be read leaves the resource empty and unwatched.
    ResourceA3d(const std::string& path, const std::string& options);
    std::uint32_t memory_size() const override;
    bool is_empty() const override { return !m_animation; }
    bool is_data_shared() const override { return m_animation && m_animation.use_count() > 1; }
    // Reloads into the same animation when the file changed, so every holder sees it.
    void check_file() override;
    void reload();
    const std::shared_ptr<a3d::Animation>& animation() const { return m_animation; }

private:
    std::shared_ptr<a3d::Animation> m_animation;
    FileStamp m_watcher;
};

class ResourceA3dLoader : public korvo::resources::ResourceLoader {
public:
    korvo::resources::ResourcePtr load(const std::string& path, const std::string& options) override;
};

const char* a3d_type();
// The shared animation of the file through the cache; empty when it could not be read.
std::shared_ptr<a3d::Animation> a3d_resource(korvo::resources::ResourceManager& grm, const std::string& path);

} // namespace korvo::engine
