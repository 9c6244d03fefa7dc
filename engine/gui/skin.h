#pragma once
// Skins: how every screen, control and drawer reads its layout and look, by a node path
// and an attribute name ("menu/game", "visible_pixel_alpha").
//
// A value is looked up in the property tree of the skin's manager first (the language
// manager for the application skin, the common manager for the common skin), then in
// the skin's XML file, then the caller's default applies; what the file gave or the
// default is written into the property tree at once, so from then on the tree answers.
//
//   const auto* s = korvo::engine::common_skin();
//   int alpha = s->int_value("menu/game", "visible_pixel_alpha", 128);
//
// File keys: an attribute is "<enclosing path>/<element>/@<attribute>", so an attribute
// of a top-level element "menu" is "/menu/@a" while one of "game" inside it is
// "menu/game/@a"; element text is keyed by the element's path the same way, without "/@".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imaging/images/color.h"
#include "k/math/vector2.h"

namespace korvo {
class TextSubstitutions;
}

namespace fw {
class Font;
class Image;
} // namespace fw

namespace korvo::engine {

namespace a3d {
class Animation;
class AnimationRender;
} // namespace a3d

class AnimationData;
class LanguageText;
class EnginePropertyHolder;
class ResourceManager;

// ---- process-wide settings (main thread) ----
void set_skin_file(const std::string& file);
const std::string& skin_file();
void set_common_skin_file(const std::string& file);
const std::string& common_skin_file();
void set_language(const std::string& language);
const std::string& language();
void set_language_text_file(const std::string& file);
const std::string& language_text_file();
void set_resources_file(const std::string& file);
const std::string& resources_file();           // "properties/resources.xml" by default
void set_language_resources_file(const std::string& file);
const std::string& language_resources_file();
// The language list to read: language_resources_file, or the resource list with "_" and
// the language before the extension of its file name.
std::string effective_language_resources_file();
void set_data_path(const std::string& folder); // "/" appended unless it ends with one
const std::string& data_path();                // "data/" by default
void set_base_resolution(int x, int y);
// Null until set: the screens then design for the application's size.
const korvo::math::Point2<int>* base_resolution();
void clear_base_resolution();
void set_load_on_demand(bool on);
bool load_on_demand();

class Skin {
public:
    // Reads the file into the value store; a missing or broken file is silent (the
    // store keeps what was read before the failure). The resource list (not owned) serves
    // images and fonts by id and groups; without one those are empty.
    Skin(const std::string& file, bool common, ResourceManager* manifest = nullptr);
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    const std::map<std::string, std::wstring>& file_values() const { return m_values; }
    // The file's value of node and attribute (narrowed), or the default.
    std::string file_value(const std::string& node, const std::string& attr, const std::string& default_value) const;

    // ---- typed values ----
    std::string string(const std::string& node, const std::string& attr, const std::string& default_value) const;
    bool try_string(const std::string& node, const std::string& attr, std::string& out) const;
    bool boolean(const std::string& node, const std::string& attr, bool default_value) const;
    // Without a default, a value found nowhere raises; a malformed property always does.
    float float_value(const std::string& node, const std::string& attr) const;
    float float_value(const std::string& node, const std::string& attr, float default_value) const;
    int int_value(const std::string& node, const std::string& attr) const;
    int int_value(const std::string& node, const std::string& attr, int default_value) const;
    korvo::math::Point2<int> position(const std::string& node) const;
    korvo::math::Dimensions2<int> dimensions(const std::string& node) const;
    korvo::math::Point2<int> offset(const std::string& node) const;
    fw::Color color(const std::string& node) const;
    // The data folder followed by the node's "path".
    std::string path(const std::string& node) const;
    // path is node + "/@" + attribute; raises when it has no "@".
    bool value_exist(const std::string& path) const;
    bool value_exist(const std::string& node, const std::string& attr) const;

    // ---- language texts (the one shared store) ----
    std::shared_ptr<LanguageText> texts() const;
    std::wstring text(const std::string& key) const;
    bool text_exist(const std::string& key) const;
    bool set_text(const std::string& key, const std::wstring& text) const;
    bool remove_text(const std::string& key) const;
    bool remove_text(const std::string& node, const std::string& attr) const;
    std::wstring text_format(const std::string& key, const korvo::TextSubstitutions& subs) const;
    void save_texts() const;

    // ---- images, fonts and scene animations ----
    // By resource id through the resource list; image and font raise "Image resource not
    // found: %s" / "Font resource not found: %s" when there is none, the no-throw forms
    // give an empty handle. With on-demand loading the list loads the entry when asked;
    // otherwise only entries loaded before (with their group) are given.
    std::shared_ptr<fw::Image> image(const std::string& id) const;
    std::shared_ptr<fw::Image> image_no_throw(const std::string& id) const;
    std::shared_ptr<fw::Font> font(const std::string& id) const;
    std::shared_ptr<fw::Font> font_no_throw(const std::string& id) const;
    // Loads a group of the resource list (nothing with on-demand loading); a failure is
    // logged and raised with the list's error text.
    void load_resources(const std::string& group) const;
    // The counterpart: the group's entries let go of their objects (their ids stay known,
    // and the group loads again when asked). Nothing with on-demand loading.
    void release_resources(const std::string& group) const;
    // By file, cached per skin under the path as given (an empty result too, so a missing
    // file is not tried again); no_cache keeps a new result out of the cache.
    std::shared_ptr<fw::Image> get_image(const std::string& path, bool no_cache = false) const;
    std::shared_ptr<a3d::Animation> get_a3d_animation(const std::string& path, bool no_cache = false) const;
    // Cached under the path with '/' for '\\' and in lower case; only found fonts are cached.
    std::shared_ptr<fw::Font> font_by_path(const std::string& path, bool no_cache = false) const;
    // By a node's "path" (the data folder before it) or "id" value.
    std::shared_ptr<fw::Image> image_by_node(const std::string& node, bool no_cache = false) const;
    // Hand what image_by_node (get_a3d_animation) would read to the resource cache's
    // loader threads (the language's form, then the common one), for it to be found loaded.
    void prefetch_image_by_node(const std::string& node) const;
    void prefetch_a3d_animation(const std::string& path) const;
    std::shared_ptr<fw::Font> font_by_node(const std::string& node) const;
    // A new render, with the node's scene animation when it has one.
    std::shared_ptr<a3d::AnimationRender> animation_render(const std::string& node) const;
    void clear_image_cache() const;

    // ---- frame animations ----
    // The image's frame data: its "_anim.dat" when there is one, else its grid; cached
    // under the image's file path (an image without one gets fresh data every time).
    std::shared_ptr<AnimationData> frame_animation(const std::shared_ptr<fw::Image>& image, bool no_cache = false) const;
    // The same by image path; empty when neither a "_anim.dat" nor the image is found.
    std::shared_ptr<AnimationData> frame_animation(const std::string& path, bool no_cache = false) const;

    ResourceManager* manifest() const { return m_manifest; }

private:
    float float_variator_(const std::string& node, const std::string& attr, bool has_default,
                          float default_value) const;
    korvo::math::Point2<int> pair_value(const std::string& node, const char* attr) const;
    std::unique_ptr<EnginePropertyHolder> holder(const std::string& node) const;

    bool m_common;
    std::map<std::string, std::wstring> m_values;
    ResourceManager* m_manifest = nullptr;
    mutable std::map<std::string, std::shared_ptr<fw::Image>> m_images;
    mutable std::map<std::string, std::shared_ptr<a3d::Animation>> m_animations;
    mutable std::map<std::string, std::shared_ptr<fw::Font>> m_fonts;
    mutable std::map<std::string, std::shared_ptr<AnimationData>> m_frame_animations;
};

Skin* skin();
Skin* common_skin();
// Builds the application skin from the settings and makes it current, then loads the
// language texts into the shared store. With a resource list, the list parses the
// resource file and then its language variant (failures only recorded by the list).
void create_skin(ResourceManager* manifest = nullptr);
void create_common_skin(ResourceManager* manifest = nullptr);
void destroy_skin();
void destroy_common_skin();

} // namespace korvo::engine
