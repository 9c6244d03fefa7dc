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

#include "framework/color.h"
#include "k/math/vector2.h"

namespace korvo {
class TextSubstitutions;
}

namespace korvo::engine {

class LanguageText;
class EnginePropertyHolder;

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
const korvo::math::Point2<int>* base_resolution();
void set_load_on_demand(bool on);
bool load_on_demand();

class Skin {
public:
    // Reads the file into the value store; a missing or broken file is silent (the
    // store keeps what was read before the failure).
    Skin(const std::string& file, bool common);
    ~Skin();
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    bool is_common() const { return m_common; }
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

private:
    float float_variator_(const std::string& node, const std::string& attr, bool has_default,
                          float default_value) const;
    korvo::math::Point2<int> pair_value(const std::string& node, const char* attr) const;
    std::unique_ptr<EnginePropertyHolder> holder(const std::string& node) const;

    bool m_common;
    std::map<std::string, std::wstring> m_values;
};

Skin* skin();
Skin* common_skin();
// Builds the application skin from the settings and makes it current, then loads the
// language texts into the shared store.
void create_skin();
void create_common_skin();
void destroy_skin();
void destroy_common_skin();

} // namespace korvo::engine
