/*
 * Language stores keep their texts in an XML tree and hand them out as wide strings, converting to
 * and from UTF-8 on the way. A key is split into a node path and an attribute name, and reading
 * and editing both go through the reader's find_node. Edits change the tree and set m_modified;
 * save then writes the file, which needs the handle taken by an earlier load or set_editable. The
 * list of stores, the clean-up flag and the create-missing switch are shared by the whole process,
 * while the set of reported keys belongs to one store.
 */
#include "data_access/lang_texts.h"

#include "data_access/xml_parser.h"
#include "k/log.h"
#include "platform/os/codepage.h"

#include <cwctype>
#include <stdexcept>

namespace korvo::engine {

namespace {

korvo::LogChannel log_texts("engine.texts", korvo::log_kind_error);

// Constant-initialised, so it is valid before and after every static object.
bool g_cleaned_up = false;
bool g_create_missing = false;

// The destructor body runs before the list member is destroyed, so the flag is already up while
// the stores go away, and code that asks for the list from then on gets null.
struct LanguageRegistry {
    LanguageText::List list;
    ~LanguageRegistry() { g_cleaned_up = true; }
};

struct KeyPath {
    std::string node;
    std::string attribute;
    bool is_attribute = false;
};

// Whether the file is there and has no bytes at all.
bool has_no_bytes(const std::string& file_name)
{
    std::string bytes;
    return fw::XMLParser::read_file(file_name, bytes) && bytes.empty();
}

// For "menu/@hint" the separator is found at 4: the node is "menu" and the attribute starts at 6.
// is_attribute is kept apart from the name because "menu/@" is an attribute key with an empty
// name.
KeyPath split_key(std::string_view key)
{
    KeyPath k;
    const std::size_t at = key.rfind("/@");
    if (at == std::string_view::npos) {
        k.node.assign(key);
    } else {
        k.node.assign(key.substr(0, at));
        k.attribute.assign(key.substr(at + 2));
        k.is_attribute = true;
    }
    return k;
}

std::wstring trimmed(std::wstring_view text)
{
    // For " Play " begin stops at 1 and end at 5, which leaves "Play". A text of blanks alone
    // moves begin up to end and gives an empty string.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::iswspace(static_cast<wint_t>(text[begin])))
        ++begin;
    while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    return std::wstring(text.substr(begin, end - begin));
}

// The text when the key has one.
bool lookup(const xml::PugiXmlNodeReader& reader, const KeyPath& k, std::wstring& out)
{
    const pugi::xml_node node = reader.find_node(k.node);
    if (!node)
        return false;
    if (!k.is_attribute) {
        // Indentation and line breaks around element text belong to the file's layout, so they are
        // cut off; an attribute value is passed on with its blanks.
        out = trimmed(platform::utf8_to_wide(node.child_value()));
        return true;
    }
    const pugi::xml_attribute attribute = node.attribute(k.attribute.c_str());
    if (!attribute)
        return false;
    out = platform::utf8_to_wide(attribute.value());
    return true;
}

} // namespace

LanguageText::List* LanguageText::languages()
{
    // Tested before the static is touched: after the registry's destructor its address would lead
    // to a dead list.
    if (g_cleaned_up)
        return nullptr;
    static LanguageRegistry registry;
    return &registry.list;
}

LanguageText::Ptr LanguageText::add(const std::string& file_name)
{
    List* list = languages();
    if (!list)
        return nullptr;
    auto store = std::make_shared<LanguageText>();
    list->push_back(store);
    store->load(file_name);
    return store;
}

void LanguageText::set_create_missing_texts(bool create) { g_create_missing = create; }

bool LanguageText::create_missing_texts() { return g_create_missing; }

LanguageText::LanguageText() : m_reader(std::make_shared<xml::PugiXmlNodeReader>()) {}

LanguageText::~LanguageText() { release_lock(); }

void LanguageText::take_lock()
{
    if (m_lock || m_file_name.empty())
        return;
    m_lock = std::fopen(m_file_name.c_str(), "rb");
}

void LanguageText::release_lock()
{
    if (m_lock) {
        std::fclose(m_lock);
        m_lock = nullptr;
    }
}

void LanguageText::load(const std::string& file_name)
{
    release_lock();
    auto reader = std::make_shared<xml::PugiXmlNodeReader>();
    m_file_name = file_name;
    m_modified = false;
    // The new reader goes in before the file is read, since the reader's load leaves its tree
    // alone when the file is missing. Texts of a former file therefore cannot remain, while
    // holders of the old reader pointer keep the old tree.
    m_reader = reader;
    reader->load(file_name); // may throw; the store is then empty
    // A saved store always has bytes (at least its byte order mark): a file of none is what
    // a disk-full write or a cut copy leaves. It is damage, and the store holds no handle
    // of it, so it is never written over.
    if (!reader->root().first_child() && has_no_bytes(file_name))
        throw std::runtime_error("'" + file_name + "' is empty (no bytes at all)");
    if (!m_read_only)
        take_lock();
}

void LanguageText::set_editable(bool editable)
{
    m_read_only = !editable;
    if (editable)
        take_lock();
    else
        release_lock();
}

bool LanguageText::save()
{
    if (m_read_only || !m_modified || !m_lock)
        return false;
    // Windows refuses to rename a file over one held open like this, so the handle is closed
    // first. It is reopened after a failed write too, which lets a later save try again.
    release_lock();
    const bool saved = m_reader->save(m_file_name);
    take_lock();
    return saved;
}

bool LanguageText::text_exist(std::string_view key) const
{
    const KeyPath k = split_key(key);
    const pugi::xml_node node = m_reader->find_node(k.node);
    if (!node)
        return false;
    return !k.is_attribute || node.attribute(k.attribute.c_str());
}

std::wstring LanguageText::text(std::string_view key)
{
    const KeyPath k = split_key(key);
    std::wstring out;
    if (lookup(*m_reader, k, out))
        return out;
    if (g_create_missing) {
        // With creation on, a missing "menu/@hint" then reads as "hint" and a missing "menu/title"
        // as an empty text. The second lookup still fails for a path that append_node refuses,
        // such as "menu//title", and the key is returned.
        set_text(key, std::wstring());
        if (lookup(*m_reader, k, out))
            return out;
    }
    report_missing(key);
    return platform::utf8_to_wide(key);
}

void LanguageText::report_missing(std::string_view key)
{
    {
        const std::lock_guard lock(m_missing_lock);
        // The set is not emptied by load, so a key is logged once in the life of the store. The
        // lock ends with this block, before the slower log output.
        if (!m_missing_reported.emplace(key).second)
            return;
    }
    log_texts.entry() << "no text \"" << key << "\" in " << (m_file_name.empty() ? "the texts" : m_file_name)
                      << ": its key shows in its place" << std::endl;
}

void LanguageText::set_text(std::string_view key, const std::wstring& text)
{
    if (key.empty())
        return;
    m_modified = true;
    const KeyPath k = split_key(key);
    if (!text_exist(key)) {
        if (k.is_attribute) {
            if (!k.attribute.empty())
                m_reader->add_attribute(k.node, k.attribute,
                                        text.empty() ? platform::utf8_to_wide(k.attribute) : text);
            return;
        }
        // append_node adds a new last element even beside one of the same name, so it is called
        // only when the key has no element yet.
        m_reader->append_node(k.node);
    }
    pugi::xml_node node = m_reader->find_node(k.node);
    if (!node)
        return;
    const std::string value = platform::wide_to_utf8(text);
    if (!k.is_attribute) {
        node.text().set(value.c_str());
        return;
    }
    // An edited attribute moves to the end of the node's attributes.
    node.remove_attribute(k.attribute.c_str());
    node.append_attribute(k.attribute.c_str()).set_value(value.c_str());
}

bool LanguageText::remove(std::string_view key)
{
    const KeyPath k = split_key(key);
    pugi::xml_node node = m_reader->find_node(k.node);
    if (!k.is_attribute) {
        // An empty path finds the document node, which has no parent to remove it from; it is
        // answered like a missing node.
        if (!node || !node.parent())
            return true;
        m_modified = true;
        return node.parent().remove_child(node);
    }
    if (node && node.attribute(k.attribute.c_str())) {
        node.remove_attribute(k.attribute.c_str());
        m_modified = true;
    }
    // Removal takes the first attribute of the name; false tells that a duplicate from the file is
    // still there.
    return !(node && node.attribute(k.attribute.c_str()));
}

} // namespace korvo::engine
