// The framework's resource list: parsing, group loading and lookups by id.
#include "framework/resource_manager.h"

#include "framework/app_base.h"
#include "framework/d3d_interface.h"
#include "imaging/images/image.h"
#include "framework/image_font.h"
#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"
#include "framework/resource_image.h"
#include "framework/sound_manager.h"
#include "framework/sys_font.h"
#include "data_access/xml_parser.h"
#include "k/io/file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace fw {
namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes above 127 become where char is signed. The text is taken by value, so the caller's string
// stays as it was.
std::string lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Backslashes as slashes, letters in lower case: two spellings of one file compare equal.
std::string normal_path(const std::string& path)
{
    std::string out = lower(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// A missing attribute gives the default, while one that is present but empty counts as true. Other
// text than true, 1 or yes, in whatever case, is false: nopurge="" and nopurge="YES" are true,
// nopurge="on" is false.
bool flag(const std::map<std::string, std::string>& attributes, const char* name, bool default_value)
{
    auto it = attributes.find(name);
    if (it == attributes.end())
        return default_value;
    const std::string v = lower(it->second);
    return v.empty() || v == "true" || v == "1" || v == "yes";
}

// Reads leading decimal digits and ignores what follows, so "12px" gives 12. Text without a number
// at its start leaves end at the start of the string and gives the default. The clamp to a million
// either way keeps the long within the range of an int before the cast.
int number(const std::map<std::string, std::string>& attributes, const char* name, int default_value)
{
    auto it = attributes.find(name);
    if (it == attributes.end())
        return default_value;
    char* end = nullptr;
    const long v = std::strtol(it->second.c_str(), &end, 10);
    return end == it->second.c_str() ? default_value : int(std::clamp(v, -1000000L, 1000000L));
}

// A missing attribute and an empty one both come back as an empty string; a caller that has to
// tell them apart looks in the map itself, as the volume of a sound does.
std::string text(const std::map<std::string, std::string>& attributes, const char* name)
{
    auto it = attributes.find(name);
    return it == attributes.end() ? std::string() : it->second;
}

// The blue byte of each alpha pixel becomes the alpha of the pixel of the image; with
// a grid, the alpha image covers one cell and is repeated over every cell.
void apply_alpha(MemoryImage& image, const std::string& path, int cols, int rows)
{
    ImageLib::ImagePtr alpha = load_image_file(path, false);
    if (!alpha || cols <= 0 || rows <= 0)
        return;
    // Integer division: an image 41 wide with 4 columns has cells of 10, and its last pixel column
    // keeps its alpha. The alpha image has to match the cell size exactly, otherwise the image is
    // left untouched.
    const int cell_w = image.GetWidth() / cols, cell_h = image.GetHeight() / rows;
    if (alpha->width != cell_w || alpha->height != cell_h || cell_w <= 0 || cell_h <= 0)
        return;
    std::uint32_t* bits = image.GetBits();
    for (int y = 0; y < cell_h * rows; ++y)
        for (int x = 0; x < cell_w * cols; ++x) {
            // The remainders fold a pixel back into its cell. With cells of 10 by 10, pixel (25,
            // 13) takes the alpha pixel (5, 3), index 3 * 10 + 5 = 35. The alpha image steps by
            // the cell width, the image itself by its full width, which may be more than cols *
            // cell_w.
            const std::uint32_t a = alpha->bits[std::size_t(y % cell_h) * cell_w + x % cell_w] & 0xFFu;
            std::uint32_t& p = bits[std::size_t(y) * image.GetWidth() + x];
            p = (p & 0x00FFFFFFu) | (a << 24);
        }
    image.BitsChanged();
    image.CommitBits();
}

} // namespace

// Hands the sound back to the sound manager when there still is one. Resetting the id keeps a
// second call from releasing the sound twice and makes load_next_resource see the entry as not
// loaded.
void ResourceManager::SoundRes::delete_object()
{
    if (sound_id >= 0)
        if (AppBase* app = AppBase::instance(); app && app->sound_manager())
            app->sound_manager()->release(sound_id);
    sound_id = -1;
}

ResourceManager::ResourceManager() = default;
ResourceManager::~ResourceManager() = default;

// ---- parsing --------------------------------------------------------------------------

bool ResourceManager::parse_resources_file(const std::string& file)
{
    std::string bytes;
    if (!XMLParser::read_file(file, bytes))
        return fail("Resource file not found: " + file);
    return parse_resources_text(bytes, file);
}

// Follows the nesting with a depth counter: the root element is depth 1, "Resources" groups are
// depth 2 and their entries depth 3; anything deeper is passed over. Entries are added as they are
// read, so those ahead of a damaged spot stay in the list although the answer is false.
bool ResourceManager::parse_resources_text(const std::string& bytes, const std::string& name)
{
    XMLParser parser;
    parser.set_bytes(bytes);
    XMLElement element;
    std::string group, default_path, default_prefix;
    int depth = 0;
    bool ok = true;
    while (parser.next_element(element)) {
        if (element.type == XMLElement::TYPE_START) {
            ++depth;
            const std::string tag = korvo::narrow(element.value);
            if (depth == 2 && tag == "Resources") {
                const std::wstring* id = element.attribute(L"id");
                group = id ? korvo::narrow(*id) : std::string();
                // The defaults of one group do not carry over to the next.
                default_path.clear();
                default_prefix.clear();
                // Creates the group even when no entry follows, so that group_list finds it. An id
                // seen before keeps its list, and the new entries are appended to it.
                m_groups[group];
            } else if (depth == 3) {
                // The call stands before "&& ok" so that it also runs after an earlier failure;
                // the other way round, one bad entry would end the parsing of all later ones.
                ok = parse_element(element, group, default_path, default_prefix) && ok;
            }
        } else if (element.type == XMLElement::TYPE_END) {
            --depth;
        }
    }
    if (parser.has_failed())
        return fail("Resource file " + name + " is damaged: " + parser.error_text());
    return ok;
}

// Handles one child of a group. "SetDefaults" changes the path and id prefix held by the caller,
// and so affects only the entries after it in the group; each one replaces both values, a missing
// attribute making its value empty.
bool ResourceManager::parse_element(const XMLElement& element, const std::string& group, std::string& default_path,
                                    std::string& default_prefix)
{
    std::map<std::string, std::string> attributes;
    for (const auto& [key, value] : element.attributes)
        attributes.emplace(korvo::narrow(key), korvo::narrow(value));
    const std::string tag = korvo::narrow(element.value);
    if (tag == "SetDefaults") {
        default_path = text(attributes, "path");
        default_prefix = text(attributes, "idprefix");
        return true;
    }
    if (tag != "Image" && tag != "Sound" && tag != "Font")
        return true; // unknown elements are left for other readers
    // Prefix and path are joined as they stand, with no separator: path "images/" and idprefix
    // "IMAGE_" turn the id "LOGO" with path "logo" into "IMAGE_LOGO" and "images/logo".
    const std::string id = default_prefix + text(attributes, "id");
    const std::string raw_path = text(attributes, "path");
    // The id is tested without its prefix, because a prefix alone would make the joined id look
    // filled in.
    if (text(attributes, "id").empty() || raw_path.empty())
        return fail("Resource entry without id or path in group " + group);
    const bool reference = raw_path.starts_with("!ref:");
    const bool sys_font = tag == "Font" && flag(attributes, "sysfont", false);
    // A reference holds another entry's id and a system font's path is handed to SysFont, so
    // neither is a file below the default path.
    const std::string path = reference || sys_font ? raw_path : default_path + raw_path;
    // Names from data files stay below the data root.
    if (!reference && !sys_font && !korvo::path_stays_in_root(path))
        return fail("Resource path outside the data: " + path);

    // An id given again replaces its entry, in its group lists as well.
    BaseRes* old = nullptr;
    if (tag == "Image" && m_images.count(id))
        old = m_images[id].get();
    else if (tag == "Sound" && m_sounds.count(id))
        old = m_sounds[id].get();
    else if (tag == "Font" && m_fonts.count(id))
        old = m_fonts[id].get();
    // The group lists hold plain pointers while the id maps own the entries. The old pointer has
    // to leave every list before the map assignment below destroys its entry, or the lists would
    // point to freed memory. The new entry is then appended at the end of its group.
    if (old)
        for (auto& [name, list] : m_groups)
            list.erase(std::remove(list.begin(), list.end(), old), list.end());

    BaseRes* entry = nullptr;
    if (tag == "Image") {
        auto res = std::make_unique<ImageRes>();
        res->type = ResType::image;
        res->alpha_image = text(attributes, "alphaimage");
        res->alpha_grid = text(attributes, "alphagrid");
        for (std::string* alpha : {&res->alpha_image, &res->alpha_grid})
            if (!alpha->empty()) {
                *alpha = default_path + *alpha;
                // The alpha file names get the default path too, so they are checked after
                // joining, like the main path.
                if (!korvo::path_stays_in_root(*alpha))
                    return fail("Resource path outside the data: " + *alpha);
            }
        // A leading '#' is skipped by adding the comparison's 0 or 1 to the pointer, and the mask
        // keeps 24 bits: "#FF8000" and "FFFF8000" both give 0xFF8000.
        if (const std::string colour = text(attributes, "alphacolor"); !colour.empty())
            res->alpha_color = std::int32_t(std::strtoul(colour.c_str() + (colour[0] == '#'), nullptr, 16) & 0xFFFFFF);
        res->purge = !flag(attributes, "nopurge", false);
        // At least one row and column, so that apply_alpha never gets a zero grid from an entry
        // and the image always has a cell.
        res->rows = std::max(1, number(attributes, "rows", 1));
        res->cols = std::max(1, number(attributes, "cols", 1));
        entry = res.get();
        m_images[id] = std::move(res);
    } else if (tag == "Sound") {
        auto res = std::make_unique<SoundRes>();
        res->type = ResType::sound;
        // Only a volume that was written replaces the default of -1, so that value still tells
        // that none was given, while a missing pan reads as 0.
        if (attributes.count("volume"))
            res->volume = std::atof(text(attributes, "volume").c_str());
        res->pan = std::atof(text(attributes, "pan").c_str());
        entry = res.get();
        m_sounds[id] = std::move(res);
    } else {
        auto res = std::make_unique<FontRes>();
        res->type = ResType::font;
        res->sys_font = sys_font;
        res->image_path = text(attributes, "image");
        res->tags = text(attributes, "tags");
        res->size = number(attributes, "size", 12);
        res->bold = flag(attributes, "bold", false);
        res->italic = flag(attributes, "italic", false);
        res->underline = flag(attributes, "underline", false);
        entry = res.get();
        m_fonts[id] = std::move(res);
    }
    entry->id = id;
    entry->path = path;
    entry->group = group;
    // The map is moved away here, so everything taken from the attributes has to be read above
    // this line.
    entry->attributes = std::move(attributes);
    m_groups[group].push_back(entry);
    return true;
}

// ---- loading --------------------------------------------------------------------------

bool ResourceManager::fail(const std::string& text)
{
    if (!m_had_error)
        m_error = text;
    m_had_error = true;
    return false;
}

void ResourceManager::clear_error()
{
    m_error.clear();
    m_had_error = false;
}

// The static casts rely on type matching the entry's real class, which parse_element sets along
// with the object. The do_load calls are virtual, so a derived list can replace one kind of
// loading alone.
bool ResourceManager::load_entry(BaseRes& res)
{
    switch (res.type) {
    case ResType::image:
        return do_load_image(static_cast<ImageRes&>(res));
    case ResType::font:
        return do_load_font(static_cast<FontRes&>(res));
    case ResType::sound:
        return do_load_sound(static_cast<SoundRes&>(res));
    }
    return false;
}

std::shared_ptr<Image> ResourceManager::load_image(const std::string& path) { return image_resource(path); }

bool ResourceManager::do_load_image(ImageRes& res)
{
    // The colour is set only around this one load and put back to the default, since other loads
    // read the same variable.
    ImageLib::alpha_compose_color = res.alpha_color;
    std::shared_ptr<Image> image = load_image(res.path);
    ImageLib::alpha_compose_color = 0xFFFFFF;
    // A missing file and an image that is not a MemoryImage both end here as a failure, since the
    // steps below need access to the bits.
    auto* memory = dynamic_cast<MemoryImage*>(image.get());
    if (!memory) {
        char message[1024];
        std::snprintf(message, sizeof message, "Failed to load image: %s", res.path.c_str());
        return fail(message);
    }
    // The cache's resource and this step hold it: nobody applied anything to it yet.
    if (image.use_count() < 3 && !memory->atlas()) {
        if (!res.alpha_image.empty())
            apply_alpha(*memory, res.alpha_image, 1, 1);
        if (!res.alpha_grid.empty())
            apply_alpha(*memory, res.alpha_grid, res.cols, res.rows);
    }
    // The entry takes its hold only after the count above was read; assigned earlier, it would
    // raise the count and the alpha would be left out.
    res.image = image;
    memory->m_purge_bits = res.purge;
    memory->m_num_rows = res.rows;
    memory->m_num_cols = res.cols;
    // Packing comes after the alpha files, which write into the bits; packed first, they would
    // have to be unpacked again.
    if (res.purge)
        purge_loaded_bits(*memory);
    resource_loaded(res);
    return true;
}

// Finds the font in one of several ways: a system font is built anew, and otherwise an entry that
// already holds the font of the same path is preferred, then the entry named by a reference, then
// the font file from the cache. Only fonts of the last kinds go through the data check and the
// tags.
bool ResourceManager::do_load_font(FontRes& res)
{
    std::shared_ptr<Font> font;
    if (res.sys_font) {
        auto sys = std::make_shared<SysFont>(res.path, res.size, ANSI_CHARSET, res.bold, res.italic, res.underline);
        font = std::move(sys);
    } else if (!res.image_path.empty()) {
        // A font with an image of its own is not supported: it loads as an empty font.
    } else {
        const std::string mine = normal_path(res.path);
        // Sharing compares normalised paths, so "fonts\Main.txt" and "fonts/main.txt" give one
        // font object.
        for (const auto& [id, other] : m_fonts)
            if (other.get() != &res && other->font && normal_path(other->path) == mine) {
                font = other->font;
                break;
            }
        if (!font) {
            if (res.path.starts_with("!ref:")) {
                const std::string target = res.path.substr(5);
                // font_handle does not load, so the target has to be loaded before the entry that
                // refers to it, for instance by standing earlier in the group. The 5 above is the
                // length of "!ref:".
                font = font_handle(target);
                if (!font)
                    return fail("Ref font not found: " + target);
            } else {
                font = font_resource(res.path);
            }
        }
        char message[1024];
        std::snprintf(message, sizeof message, "Failed to load font: %s", res.path.c_str());
        // A descriptor that is missing or does not read is a failure, not an empty font.
        if (!font)
            return fail(message);
        if (auto* image_font = dynamic_cast<ImageFont*>(font.get())) {
            if (!image_font->data())
                return fail(message);
            if (!res.tags.empty()) {
                std::string tag;
                // The added comma ends the last tag, which otherwise would never be pushed. "Big,
                // Bold" pushes "Big" at the comma, nothing at the space because tag is empty by
                // then, and "Bold" at the added comma.
                for (char c : res.tags + ",") {
                    if (c == ',' || c == ' ' || c == '\r' || c == '\n' || c == '\t') {
                        if (!tag.empty())
                            image_font->m_tags.push_back(korvo::to_wide(tag));
                        tag.clear();
                    } else {
                        tag += c;
                    }
                }
                // Runs once after the whole list, so that the layers are built with every tag in
                // place.
                image_font->GenerateActiveFontLayers();
            }
        }
    }
    res.font = std::move(font);
    resource_loaded(res);
    return true;
}

bool ResourceManager::do_load_sound(SoundRes& res)
{
    AppBase* app = AppBase::instance();
    SoundManager* sounds = app ? app->sound_manager().get() : nullptr;
    if (!sounds)
        return fail("Failed to load sound: " + res.path + " (no sound manager)");
    // Zero is a valid sound id; only negative values mean failure, which is why -1 stands for "not
    // loaded" in the entry. Volume and pan stay in the entry and are not passed on here.
    const int id = sounds->load(res.path);
    if (id < 0)
        return fail("Failed to load sound: " + res.path);
    res.sound_id = id;
    resource_loaded(res);
    return true;
}

void ResourceManager::start_load_resources(const std::string& group)
{
    m_loading_group = group;
    m_loading_index = 0;
    prefetch_group(group);
}

// Only collects and hands over names; no entry changes here, so an entry that is left out still
// loads in its turn.
void ResourceManager::prefetch_group(const std::string& group)
{
    const std::vector<BaseRes*>* list = group_list(group);
    if (!list)
        return;
    std::vector<std::string> paths;
    std::vector<korvo::resources::ResourceDesc> fonts;
    std::set<std::string> font_files;
    for (BaseRes* res : *list) {
        if (res->type == ResType::font) {
            // A font file the entry will ask the cache for: the first entry of its file in
            // the group (the later ones share its font), when no entry has that file's font
            // yet. Its images load with it on the loader.
            const auto& font = static_cast<const FontRes&>(*res);
            // The insert stands last in the condition on purpose: a font that is skipped for
            // another reason must not claim its file name, or a later entry that does need the
            // file would be taken for a duplicate.
            if (font.font || font.sys_font || !font.image_path.empty() || font.path.starts_with("!ref:") ||
                !font_files.insert(normal_path(font.path)).second)
                continue;
            const std::string mine = normal_path(font.path);
            const bool shared = std::any_of(m_fonts.begin(), m_fonts.end(), [&](const auto& other) {
                return other.second->font && normal_path(other.second->path) == mine;
            });
            if (!shared)
                fonts.emplace_back(font_type(), font.path, "");
            continue;
        }
        if (res->type != ResType::image)
            continue;
        const auto& image = static_cast<const ImageRes&>(*res);
        // The colour an alpha file is composed with is the loading thread's: an entry
        // that asks for another one loads where it is asked for.
        if (!image.image && image.alpha_color == 0xFFFFFF)
            paths.push_back(image.path);
    }
    if (!paths.empty())
        prefetch_images(paths);
    if (!fonts.empty())
        if (korvo::resources::ResourceManager* cache = korvo::resources::application_cache())
            cache->prefetch(fonts);
}

void ResourceManager::prefetch_images(const std::vector<std::string>& paths)
{
    korvo::resources::ResourceManager* cache = korvo::resources::application_cache();
    if (!cache)
        return;
    std::vector<korvo::resources::ResourceDesc> wanted;
    wanted.reserve(paths.size());
    for (const std::string& path : paths)
        wanted.emplace_back(image_type(), path, "");
    cache->prefetch(wanted);
}

// An exact match wins; only then is the name compared in lower case, so "init" finds "Init". The
// pointer goes into the map and stays valid when other groups are added, but parsing more entries
// can change the list behind it.
const std::vector<ResourceManager::BaseRes*>* ResourceManager::group_list(const std::string& group) const
{
    auto it = m_groups.find(group);
    if (it != m_groups.end())
        return &it->second;
    const std::string wanted = lower(group);
    for (const auto& [name, list] : m_groups)
        if (lower(name) == wanted)
            return &list;
    return nullptr;
}

// Loads the next entry that has no object yet and skips those that have one, for example through
// get_image.
bool ResourceManager::load_next_resource()
{
    const std::vector<BaseRes*>* list = group_list(m_loading_group);
    if (!list)
        return false;
    while (m_loading_index < list->size()) {
        // The index moves on before the load, so a failed entry is not tried again by the next
        // call. False therefore means either a failure or the end of the group, and the index
        // tells which.
        BaseRes& res = *(*list)[m_loading_index++];
        const bool loaded = res.type == ResType::image   ? static_cast<ImageRes&>(res).image != nullptr
                            : res.type == ResType::font  ? static_cast<FontRes&>(res).font != nullptr
                                                         : static_cast<SoundRes&>(res).sound_id >= 0;
        if (loaded)
            continue;
        return load_entry(res);
    }
    return false;
}

bool ResourceManager::load_resources(const std::string& group)
{
    if (is_group_loaded(group))
        return true;
    start_load_resources(group);
    // An entry that cannot be loaded is the group's failure (the first one is told), but
    // not the end of it: the entries after it still load.
    const std::vector<BaseRes*>* list = group_list(m_loading_group);
    // A false answer ends the loop only when the index has reached the end. With three entries of
    // which the second fails, the calls answer true, false (index 2, so it goes on), true, and
    // then false with index 3, which stops it.
    while (load_next_resource() || (list && m_loading_index < list->size())) {
    }
    // Any failure recorded since the last clear_error counts, including one from parsing. The
    // group then stays unmarked, so another call walks the list again and loads only the entries
    // still without an object.
    if (had_error())
        return false;
    mark_group_loaded(group);
    return true;
}

// Names are stored and looked up in lower case, so "Init" and "INIT" share one mark, in line with
// the fallback of group_list.
bool ResourceManager::is_group_loaded(const std::string& group) const { return m_loaded_groups.count(lower(group)) != 0; }
void ResourceManager::mark_group_loaded(const std::string& group) { m_loaded_groups.insert(lower(group)); }

std::vector<std::string> ResourceManager::group_names() const
{
    std::vector<std::string> names;
    for (const auto& [name, list] : m_groups)
        names.push_back(name);
    return names;
}

std::size_t ResourceManager::group_size(const std::string& group) const
{
    const std::vector<BaseRes*>* list = group_list(group);
    return list ? list->size() : 0;
}

std::size_t ResourceManager::group_size(const std::string& group, ResType type) const
{
    const std::vector<BaseRes*>* list = group_list(group);
    if (!list)
        return 0;
    return std::size_t(std::count_if(list->begin(), list->end(), [&](BaseRes* r) { return r->type == type; }));
}

void ResourceManager::delete_resources(const std::string& group)
{
    const std::vector<BaseRes*>* list = group_list(group);
    if (!list)
        return;
    for (BaseRes* res : *list)
        res->delete_object();
    // Without removing the mark, load_resources would return at once and the dropped objects would
    // not come back.
    m_loaded_groups.erase(lower(group));
}

// ---- lookups --------------------------------------------------------------------------

const ResourceManager::ImageRes* ResourceManager::image_entry(const std::string& id) const
{
    auto it = m_images.find(id);
    return it == m_images.end() ? nullptr : it->second.get();
}

const ResourceManager::FontRes* ResourceManager::font_entry(const std::string& id) const
{
    auto it = m_fonts.find(id);
    return it == m_fonts.end() ? nullptr : it->second.get();
}

const ResourceManager::SoundRes* ResourceManager::sound_entry(const std::string& id) const
{
    auto it = m_sounds.find(id);
    return it == m_sounds.end() ? nullptr : it->second.get();
}

std::shared_ptr<Image> ResourceManager::image_handle(const std::string& id) const
{
    const ImageRes* res = image_entry(id);
    return res ? res->image : nullptr;
}

std::shared_ptr<Font> ResourceManager::font_handle(const std::string& id) const
{
    const FontRes* res = font_entry(id);
    return res ? res->font : nullptr;
}

// The answer of do_load_image is not needed: after a failure the entry's image is still empty and
// is returned as such, with the reason in error_text(). The next call tries the load again.
std::shared_ptr<Image> ResourceManager::get_image(const std::string& id)
{
    auto it = m_images.find(id);
    if (it == m_images.end())
        return nullptr;
    if (!it->second->image)
        do_load_image(*it->second);
    return it->second->image;
}

// Works as get_image does, loading a single entry outside the group order. A reference font still
// needs its target loaded first, because do_load_font only looks the target up.
std::shared_ptr<Font> ResourceManager::get_font(const std::string& id)
{
    auto it = m_fonts.find(id);
    if (it == m_fonts.end())
        return nullptr;
    if (!it->second->font)
        do_load_font(*it->second);
    return it->second->font;
}

} // namespace fw
