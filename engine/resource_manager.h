#pragma once
// The application's resource list: the framework's list, with sound entries taken from
// the language's folder when it has them, and step-by-step group loading with counters.
//
//   korvo::engine::ResourceManager list;
//   list.parse_resources_file("data/resources.xml");
//   list.start_load("Init");
//   while (list.load_next()) show(list.loaded_count(), list.total_count());
#include "framework/resource_manager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvo::engine {

class ResourceManager : public fw::ResourceManager {
public:
    // Clears the error, starts the group and counts its image, sound and font entries.
    void start_load(const std::string& group);
    // Loads the next entry; false once the group is done (the group then counts as
    // loaded). A failure raises a runtime error "Can't load resources" and the text.
    bool load_next();
    std::int32_t loaded_count() const { return m_loaded; }
    std::int32_t total_count() const { return m_total; }

    // The image of the language's form of the path, else of the path itself.
    std::shared_ptr<fw::Image> localized_image(const std::string& path);
    // Whether the path opens for reading through the pak layer.
    static bool can_open(const std::string& path);
    // Whether a file of that name exists ("name.*" when it has no extension).
    static bool sound_file_exists(const std::string& path);

protected:
    bool do_load_sound(SoundRes& res) override;

private:
    std::int32_t m_total = 0;
    std::int32_t m_loaded = 0;
};

} // namespace korvo::engine
