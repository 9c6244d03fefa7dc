/*
 * Keeps the process-wide skin settings, loads a skin XML file into a flat table keyed
 * "node/@attribute", and answers typed reads from it. A typed read asks the node's property holder
 * first. Only when no property exists does it turn to the file's value and then the default, and
 * it passes that result through the holder. The application skin and the common skin sit in two
 * slots and share one text store. File names and the language must be set before create_skin or
 * create_common_skin, which read them at that moment. The global accessors return null until then
 * and again after the matching destroy call.
 */
#include "engine/gui/skin.h"
#include "engine/gui/text_spot_prop.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <locale>
#include <optional>
#include <stdexcept>

#include "data_access/xml_parser.h"
#include "k/exception.h"
#include "k/io/file.h"
#include "k/log.h"
#include "k/profiler.h"
#include "k/substitute.h"
#include "data_access/config.h"
#include "data_access/lang_texts.h"
#include "engine/properties/property_holders.h"
#include "engine/resource_manager.h"

namespace korvo::engine {

using korvo::math::Dimensions2;
using korvo::math::Point2;

namespace {

// A skin's number as an int: a value beyond the int range is held at its end, and one
// that is not a number reads as 0, as an unreadable value does.
int int_of(float value)
{
    // NaN is the only value unequal to itself. It has to be caught here because clamp would let it
    // through and converting it to int is undefined.
    if (!(value == value))
        return 0;
    // Converting a float outside the int range is undefined, so 3000000000 is held at 2147483520.
    // The lower end is the same number negated.
    constexpr float most = 2147483520.0f; // the largest float below 2^31
    return static_cast<int>(std::clamp(value, -most, most));
}

std::string& setting(int which)
{
    // A local static is built on first use, so the settings also work when called from another
    // file's static initialisation. The entries follow the order of the enum below, and inserting
    // a name there means inserting a value here.
    static std::string values[7] = {"", "", "", "", "properties/resources.xml", "", "data/"};
    return values[which];
}
enum { s_skin, s_common, s_language, s_texts, s_resources, s_language_resources, s_data };

// Unset until the application names its design size.
std::optional<Point2<int>> g_base_resolution;
bool g_load_on_demand = false;

ConfigValueReadOnly<bool> create_path_in_language_xml("debug/@create_path_in_language_xml", false);

std::unique_ptr<Skin>& skin_slot(bool common)
{
    // The slots own the skins, so a raw pointer from skin() or common_skin() is good only until
    // that slot is replaced or reset.
    static std::unique_ptr<Skin> application, common_one;
    return common ? common_one : application;
}

std::shared_ptr<LanguageText>& text_store()
{
    // Handed out by reference so that create_skin can replace it. Readers copy the shared pointer
    // and so keep the store alive for the length of their call.
    static std::shared_ptr<LanguageText> store;
    return store;
}

LogChannel log_skin("korvo.skin", log_kind_error);

// A skin-file value of integers that gave too few (or too many) of them: the fallback
// is used, and the log says why, since "10 20" looks right to whoever wrote it.
void report_integer_list(const std::string& node, const char* attr, const std::string& text, const char* wanted,
                         const char* example)
{
    log_skin.entry() << "Skin value '" << attr << "' on the path '" << node << "' is \"" << text << "\", not "
                     << wanted << " (each followed by one separator such as ';', e.g. \"" << example << "\");"
                     << " the default is used" << std::endl;
}

bool blank(const std::string& text)
{
    // Empty text counts as blank, which lets callers stay silent about an attribute that is absent
    // and report only one that is malformed.
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Decimal integers, each followed by exactly one non-blank separator, up to max.
std::vector<long> file_integers(const std::string& text, std::size_t max)
{
    // "10;20" gives 10 and 20, and so does "10; 20", since blanks before a number are skipped. "10
    // 20" gives only 10, because a blank straight after a number ends the list. A trailing
    // separator, as in "10;20;", adds nothing.
    std::vector<long> out;
    const char* p = text.c_str();
    while (out.size() < max) {
        while (*p && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p)
            break;
        out.push_back(n);
        p = end;
        if (!*p || std::isspace(static_cast<unsigned char>(*p)))
            break;
        ++p;
    }
    return out;
}

// The whole text as a float in the C notation (or nan / infinity in any case); no
// blanks around it; a finite overflow fails.
bool lexical_float(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The sign is split off so that "-inf" and "+Infinity" match the same words as the unsigned
    // forms.
    const std::size_t sign = (lower[0] == '-' || lower[0] == '+') ? 1 : 0;
    const std::string word = lower.substr(sign);
    if (word == "nan" || word == "infinity" || word == "inf") {
        out = word == "nan" ? std::nanf("") : INFINITY;
        if (lower[0] == '-')
            out = -out;
        return true;
    }
    // from_chars takes no '+' of its own.
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    // Having skipped one '+', this refuses a lone "+", "++1" and "+-1". The last would otherwise
    // be read as -1.
    if (begin == text.data() + text.size() || *begin == '+' || (text[0] == '+' && *begin == '-'))
        return false;
    float value = 0.0f;
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
    // The number must use up the whole text, so "1.5px" fails. On failure out is left unchanged.
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    out = value;
    return true;
}

[[noreturn]] void report_cast_error(const std::string& node, const std::string& attr)
{
    const std::string message =
        "Attempt to read incorrect value of parameter '" + attr + "' on a path '" + node + "'";
    // The error is offered to handle_throw first, which decides whether to stop in the debugger.
    // It is thrown in either case, so callers need no path for a return.
    const std::runtime_error error(message);
    if (handle_throw(SourceLocation{__FILE__, __LINE__, "korvo::engine::Skin::report_cast_error"}, error))
        debug_break();
    throw error;
}

void read_skin_file(const std::string& file, std::map<std::string, std::wstring>& values)
{
    // No file name, or a file that does not open, leaves the table empty. Reads then come from
    // properties and defaults, and nothing is thrown here.
    if (file.empty())
        return;
    fw::XMLParser parser;
    if (!parser.open_file(file))
        return;
    fw::XMLElement e;
    std::string key;
    // The parser clears the element before it reads the next one: its texts are moved
    // into the table rather than copied.
    while (parser.next_element(e)) {
        if (e.type == fw::XMLElement::TYPE_START) {
            key = korvo::narrow(e.section);
            key += '/';
            key += korvo::narrow(e.value);
            key += "/@";
            // The shared prefix is built once and cut back for each attribute. Section "menu",
            // value "button" and attribute "width" give "menu/button/@width". A repeated key keeps
            // the last value read.
            const std::size_t stem = key.size();
            for (auto& [name, value] : e.attributes) {
                key.resize(stem);
                key += korvo::narrow(name);
                values.insert_or_assign(key, std::move(value));
            }
        } else if (e.type == fw::XMLElement::TYPE_TEXT) {
            std::string path = korvo::narrow(e.section);
            // A path without a slash gets one in front: "title" is stored as "/title", while
            // "menu/title" stays as it is.
            const std::size_t slash = path.rfind('/');
            path = slash == std::string::npos ? "/" + path : path;
            values.insert_or_assign(std::move(path), std::move(e.value));
        }
    }
}

} // namespace

// ---- settings --------------------------------------------------------------------------------

void set_skin_file(const std::string& file) { setting(s_skin) = file; }
const std::string& skin_file() { return setting(s_skin); }
void set_common_skin_file(const std::string& file) { setting(s_common) = file; }
const std::string& common_skin_file() { return setting(s_common); }
void set_language(const std::string& l) { setting(s_language) = l; }
const std::string& language() { return setting(s_language); }
void set_language_text_file(const std::string& file) { setting(s_texts) = file; }
const std::string& language_text_file() { return setting(s_texts); }
void set_resources_file(const std::string& file) { setting(s_resources) = file; }
const std::string& resources_file() { return setting(s_resources); }
void set_language_resources_file(const std::string& file) { setting(s_language_resources) = file; }
const std::string& language_resources_file() { return setting(s_language_resources); }

std::string effective_language_resources_file()
{
    if (!language_resources_file().empty())
        return language_resources_file();
    // The language goes in before the extension: "properties/resources.xml" with language "en"
    // gives "properties/resources_en.xml".
    const std::string& list = resources_file();
    const std::size_t sep = list.find_last_of("/\\");
    const std::size_t dot = list.rfind('.');
    // A dot before the last separator belongs to a folder name, so "lists.old/main" becomes
    // "lists.old/main_en" and the folder is left whole.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return list + "_" + language();
    return list.substr(0, dot) + "_" + language() + list.substr(dot);
}

void set_data_path(const std::string& folder)
{
    // Skin::path joins folder and value with nothing between them, so the slash must be part of
    // the setting: "art" is stored as "art/", and "art/" is kept.
    setting(s_data) = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}
const std::string& data_path() { return setting(s_data); }
void set_base_resolution(int x, int y) { g_base_resolution = {x, y}; }
// Null means that no design size is set. The pointer leads into the global itself, so it must not
// be used after clear_base_resolution.
const Point2<int>* base_resolution() { return g_base_resolution ? &*g_base_resolution : nullptr; }
void clear_base_resolution() { g_base_resolution.reset(); }
void set_load_on_demand(bool on) { g_load_on_demand = on; }
bool load_on_demand() { return g_load_on_demand; }

// ---- the skin --------------------------------------------------------------------------------

Skin::Skin(const std::string& file, bool common, ResourceManager* manifest) : m_common(common), m_manifest(manifest)
{
    // The whole file is read here; later reads use the table and do not open the file again.
    read_skin_file(file, m_values);
}

Skin::~Skin() = default;

std::unique_ptr<EnginePropertyHolder> Skin::holder(const std::string& node) const
{
    // Without the skin's manager (no registry yet) values still read, through the
    // read-only empty manager, and are never written.
    const std::string id = m_common ? common_property_manager_id : lang_property_manager_id;
    auto selecter = PropertyManagerSelecter::instance();
    const bool known = selecter && selecter->find(id);
    return std::make_unique<EnginePropertyHolder>(node, known ? id : std::string());
}

std::string Skin::file_value(const std::string& node, const std::string& attr, const std::string& default_value) const
{
    // The default stands in only for a missing key. An attribute that is present but empty comes
    // back as an empty string.
    auto it = m_values.find(node + "/@" + attr);
    return it == m_values.end() ? default_value : korvo::narrow(it->second);
}

std::string Skin::string(const std::string& node, const std::string& attr, const std::string& default_value) const
{
    auto h = holder(node);
    // An existing property wins over the file, even when its value is empty.
    if (h->properties())
        if (auto* p = h->properties()->property(attr))
            return p->value();
    return h->value(attr, file_value(node, attr, default_value));
}

bool Skin::try_string(const std::string& node, const std::string& attr, std::string& out) const
{
    // Checked first so that out keeps the caller's value when the attribute does not exist.
    if (!value_exist(node, attr))
        return false;
    out = string(node, attr, "");
    return true;
}

bool Skin::boolean(const std::string& node, const std::string& attr, bool default_value) const
{
    auto h = holder(node);
    std::string text;
    korvo::properties::Property* p = h->properties() ? h->properties()->property(attr) : nullptr;
    if (p) {
        text = p->value();
    } else {
        text = file_value(node, attr, "");
        // Unlike string(), an empty attribute here counts as missing and takes the default.
        if (text.empty())
            text = default_value ? "true" : "false";
        text = h->value(attr, text);
    }
    for (char& c : text)
        c = std::tolower(c, std::locale());
    // Only the word "true", in any letter case, is true. "1" and "yes" read as false even when the
    // default is true.
    return text == "true";
}

float Skin::float_variator_(const std::string& node, const std::string& attr, bool has_default,
                            float default_value) const
{
    ProfileScope scope("Skin::float_variator_()");
    auto h = holder(node);
    float value = 0.0f;
    if (h->properties())
        if (auto* p = h->properties()->property(attr)) {
            // A property that is not a number throws even when the caller gave a default; the
            // default covers only the file's value.
            if (!lexical_float(p->value(), value))
                report_cast_error(node, attr);
            return value;
        }
    // A missing attribute arrives as an empty string, which lexical_float refuses. Missing and
    // malformed values thus share one path: the default if there is one, otherwise the exception.
    if (!lexical_float(file_value(node, attr, ""), value)) {
        if (!has_default)
            report_cast_error(node, attr);
        value = default_value;
    }
    h->get_float(attr, value);
    return value;
}

float Skin::float_value(const std::string& node, const std::string& attr) const
{
    return float_variator_(node, attr, false, 0.0f);
}

float Skin::float_value(const std::string& node, const std::string& attr, float default_value) const
{
    return float_variator_(node, attr, true, default_value);
}

int Skin::int_value(const std::string& node, const std::string& attr) const
{
    // Goes through float, so a fraction is cut toward zero: "2.7" gives 2 and "-2.7" gives -2.
    return int_of(float_variator_(node, attr, false, 0.0f));
}

int Skin::int_value(const std::string& node, const std::string& attr, int default_value) const
{
    // The default passes through float as well, which is exact for whole numbers up to 16777216 in
    // size.
    return int_of(float_variator_(node, attr, true, static_cast<float>(default_value)));
}

Point2<int> Skin::pair_value(const std::string& node, const char* attr) const
{
    auto h = holder(node);
    Point2<int> result{0, 0};
    if (h->properties())
        if (auto* p = h->properties()->property(attr)) {
            korvo::properties::parse_point(p->value(), result);
            return result;
        }
    const std::string text = file_value(node, attr, "");
    // Up to three numbers are read although two are wanted, so that "10;20;30" is noticed and
    // reported rather than cut to its first two. The result then stays 0, 0.
    const auto n = file_integers(text, 3);
    if (n.size() == 2)
        result = {int(n[0]), int(n[1])};
    else if (!blank(text))
        report_integer_list(node, attr, text, "two integers", "10;20");
    return get_point_property(*h, attr, result);
}

Point2<int> Skin::position(const std::string& node) const { return pair_value(node, "position"); }
Dimensions2<int> Skin::dimensions(const std::string& node) const { return pair_value(node, "dimensions"); }
Point2<int> Skin::offset(const std::string& node) const { return pair_value(node, "offset"); }

fw::Color Skin::color(const std::string& node) const
{
    auto h = holder(node);
    fw::Color result(0, 0, 0, 255);
    if (h->properties())
        if (auto* p = h->properties()->property("color")) {
            korvo::properties::parse_color(p->value(), result);
            return result;
        }
    const std::string text = file_value(node, "color", "");
    const auto n = file_integers(text, 5);
    // "255;0;0" gets 255 as its fourth component, while a fourth number in the text replaces that.
    // With fewer than three numbers the colour stays 0, 0, 0, 255, and the log reports it unless
    // the text is blank.
    if (n.size() >= 3)
        result = fw::Color(int32_t(n[0]), int32_t(n[1]), int32_t(n[2]), n.size() > 3 ? int32_t(n[3]) : 255);
    else if (!blank(text))
        report_integer_list(node, "color", text, "three or four integers", "255;255;255");
    return get_color_property(*h, "color", result);
}

std::string Skin::path(const std::string& node) const
{
    // A node without a "path" value yields the bare data folder, not an empty string.
    return data_path() + string(node, "path", "");
}

bool Skin::value_exist(const std::string& path) const
{
    ProfileScope scope("Skin::value_exist()");
    const std::size_t at = path.rfind('@');
    if (at == std::string::npos)
        throw_runtime_error(SourceLocation{__FILE__, __LINE__, "korvo::engine::Skin::value_exist"},
                            "Invalid path at attempt to check up existence of attribute");
    // For "menu/button/@width" the node is "menu/button", without the slash before '@', and the
    // attribute is "width". The test for 0 keeps at - 1 from wrapping round when the path starts
    // with '@'.
    const std::string node = path.substr(0, at == 0 ? 0 : at - 1);
    const std::string attr = path.substr(at + 1);
    // Noted before the lookup, so a query for a value that turns out not to exist is recorded too.
    note_property_use(node, attr, m_common);
    auto h = holder(node);
    if (h->properties() && h->properties()->property(attr))
        return true;
    auto it = m_values.find(path);
    if (it == m_values.end())
        return false;
    // The qualified name calls the base holder's version directly. The check is thus more than a
    // lookup: a value found only in the file is also handed to the holder.
    h->korvo::properties::PropertyHolder::value(attr, korvo::narrow(it->second));
    return true;
}

bool Skin::value_exist(const std::string& node, const std::string& attr) const
{
    return value_exist(node + "/@" + attr);
}

// ---- texts -----------------------------------------------------------------------------------

std::shared_ptr<LanguageText> Skin::texts() const
{
    return text_store();
}

std::wstring Skin::text(const std::string& key) const
{
    auto store = text_store();
    // With no store the key itself is shown, so a caller always has something to display.
    return store ? store->text(key) : korvo::to_wide(key);
}

bool Skin::text_exist(const std::string& key) const
{
    auto store = text_store();
    return store && store->text_exist(key);
}

bool Skin::set_text(const std::string& key, const std::wstring& text) const
{
    auto store = text_store();
    // False means that nothing was stored, either for want of a store or because the key is empty.
    if (!store || key.empty())
        return false;
    store->set_text(key, text);
    return true;
}

bool Skin::remove_text(const std::string& key) const
{
    auto store = text_store();
    return store && store->remove(key);
}

bool Skin::remove_text(const std::string& node, const std::string& attr) const
{
    return remove_text(node + "/@" + attr);
}

std::wstring Skin::text_format(const std::string& key, const korvo::TextSubstitutions& subs) const
{
    // Substitution works on a copy, so the stored text keeps its placeholders for the next call.
    std::wstring t = text(key);
    subs.apply(t);
    return t;
}

void Skin::save_texts() const
{
    // A text being edited in place holds its marker: the file gets the text without it.
    TextSpotProp::end_all_edits();
    if (auto store = text_store())
        store->save();
}

// ---- the two instances -----------------------------------------------------------------------

Skin* skin() { return skin_slot(false).get(); }
Skin* common_skin() { return skin_slot(true).get(); }

void create_skin(ResourceManager* manifest)
{
    // The lists' results are left to the list: a list that cannot be read is recorded there.
    if (manifest) {
        // Both resource lists are parsed before the new skin is built, the general one first and
        // the language's own after it.
        manifest->parse_resources_file(resources_file());
        manifest->parse_resources_file(effective_language_resources_file());
    }
    auto made = std::make_unique<Skin>(skin_file(), false, manifest);
    // The new skin is complete before the old one is let go, so an exception while building it
    // leaves the old skin in place.
    skin_slot(false) = std::move(made);
    // Dropped before the file name is tested, so switching to a setup without a text file does not
    // keep the previous language's texts.
    text_store() = nullptr;
    if (!language_text_file().empty()) {
        try {
            text_store() = LanguageText::add(language_text_file());
        } catch (const std::exception& e) {
            // The store joined the list before its file failed; empty, it shows every text
            // by its key, and without the file's handle it never writes over the file.
            log_skin.entry() << "The language texts '" << language_text_file() << "' cannot be read (" << e.what()
                             << "); the texts show by their keys." << std::endl;
            const LanguageText::List* list = LanguageText::languages();
            text_store() = list && !list->empty() ? list->back() : nullptr;
        }
    }
    // The config flag is read on each creation, so a change to it takes effect at the next
    // create_skin.
    LanguageText::set_create_missing_texts(create_path_in_language_xml.get());
}

void create_common_skin(ResourceManager* manifest)
{
    // Touches neither the resource lists nor the text store; both are the business of create_skin.
    auto made = std::make_unique<Skin>(common_skin_file(), true, manifest);
    skin_slot(true) = std::move(made);
}

// The text store is not released here, so the common skin can still answer text calls after the
// application skin is gone.
void destroy_skin() { skin_slot(false).reset(); }
void destroy_common_skin() { skin_slot(true).reset(); }

} // namespace korvo::engine
