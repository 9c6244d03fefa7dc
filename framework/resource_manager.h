#pragma once
// The framework's resource list: "resources.xml" (docs/formats/resources-xml.md) names
// image, sound and font entries by id, in groups; a group's entries are loaded on
// request, and an entry is handed out by its id. Images and fonts come from the
// resource cache (fw::image_resource, fw::font_resource), so an entry shares its object
// with every other user of the same file.
//
//   fw::ResourceManager& list = ...;
//   list.parse_resources_file("data/resources.xml");
//   if (!list.load_resources("Init")) log(list.error_text());
//   fw::ImagePtr logo = list.get_image("IMAGE_LOGO");
//
// Failures are recorded, not thrown: the first failure's text stays in error_text() and
// had_error() answers true until clear_error().
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fw {

class Font;
class Image;
struct XMLElement;

class ResourceManager {
public:
    enum class ResType { image, sound, font };

    struct BaseRes {
        virtual ~BaseRes() = default;
        ResType type = ResType::image;
        std::string id, path, group;
        std::map<std::string, std::string> attributes; // every attribute as written
        // Drops the entry's object; the object dies with its last holder.
        virtual void delete_object() {}
    };
    struct ImageRes : BaseRes {
        std::shared_ptr<Image> image;
        std::string alpha_image, alpha_grid;
        std::int32_t alpha_color = 0xFFFFFF;
        bool purge = true;
        std::int32_t rows = 1, cols = 1;
        void delete_object() override { image.reset(); }
    };
    struct SoundRes : BaseRes {
        int sound_id = -1;
        double volume = -1, pan = 0;
        void delete_object() override;
    };
    struct FontRes : BaseRes {
        std::shared_ptr<Font> font;
        std::shared_ptr<Image> image;
        std::string image_path, tags;
        bool sys_font = false, bold = false, italic = false, underline = false;
        int size = 12;
        void delete_object() override
        {
            font.reset();
            image.reset();
        }
    };

    ResourceManager();
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Adds the entries of a list; false (the failure recorded as "Resource file not found: "
    // and the name, or the parse error) when it cannot be read.
    bool parse_resources_file(const std::string& file);
    bool parse_resources_text(const std::string& text, const std::string& name);

    // Loads every entry of a group; a group loaded before (names compared without case)
    // returns at once. False on the first entry that fails.
    bool load_resources(const std::string& group);
    // Step by step: start, then one entry per call until it answers false.
    void start_load_resources(const std::string& group);
    // True when an entry was loaded; false at the end of the group or on a failure.
    bool load_next_resource();
    // Hands the image entries of a group that are not loaded yet, and the font files its
    // font entries will ask for, to the application cache's loader threads, where it has
    // them, so that they load ahead of their turn; the entries still load in list order
    // where they are asked for (a load in flight is waited for), with the same results.
    // Starting a group's load does it.
    void prefetch_group(const std::string& group);
    bool is_group_loaded(const std::string& group) const;
    void mark_group_loaded(const std::string& group);
    std::vector<std::string> group_names() const;
    std::size_t group_size(const std::string& group) const;
    std::size_t group_size(const std::string& group, ResType type) const;
    // Drops the objects of a group's entries (their ids stay known).
    void delete_resources(const std::string& group);

    // The entry's object when it is loaded, never loading; empty otherwise.
    std::shared_ptr<Image> image_handle(const std::string& id) const;
    std::shared_ptr<Font> font_handle(const std::string& id) const;
    // The entry's object, loading the entry when it is not loaded yet; empty when there is
    // no such entry or it cannot be loaded.
    std::shared_ptr<Image> get_image(const std::string& id);
    std::shared_ptr<Font> get_font(const std::string& id);

    const ImageRes* image_entry(const std::string& id) const;
    const FontRes* font_entry(const std::string& id) const;
    const SoundRes* sound_entry(const std::string& id) const;

    bool had_error() const { return m_had_error; }
    const std::string& error_text() const { return m_error; }
    void clear_error();

protected:
    // One entry of a group being loaded; each answers true on success and otherwise
    // reports through fail().
    virtual bool do_load_image(ImageRes& res);
    virtual bool do_load_font(FontRes& res);
    virtual bool do_load_sound(SoundRes& res);
    // Called after each entry loaded.
    virtual void resource_loaded(BaseRes& res) {}
    // The image of a file for an image entry (the application's get-image).
    virtual std::shared_ptr<Image> load_image(const std::string& path);
    // Asks the application cache to load the images of those files ahead, for a later
    // load_image of each; a list whose load_image reads otherwise overrides both.
    virtual void prefetch_images(const std::vector<std::string>& paths);
    // Records the failure (the first text stays) and answers false.
    bool fail(const std::string& text);
    bool load_entry(BaseRes& res);
    // A group's entries, its name compared exactly and then without case; null when none.
    const std::vector<BaseRes*>* group_list(const std::string& group) const;

    std::map<std::string, std::unique_ptr<ImageRes>> m_images;
    std::map<std::string, std::unique_ptr<SoundRes>> m_sounds;
    std::map<std::string, std::unique_ptr<FontRes>> m_fonts;
    // Entries by group, in list order.
    std::map<std::string, std::vector<BaseRes*>> m_groups;
    std::set<std::string> m_loaded_groups; // lower case
    std::string m_loading_group;
    std::size_t m_loading_index = 0;

private:
    bool parse_element(const XMLElement& element, const std::string& group, std::string& default_path,
                       std::string& default_prefix);

    std::string m_error;
    bool m_had_error = false;
};

} // namespace fw
