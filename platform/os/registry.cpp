/*
 * Keeps a registry-like tree of named keys and typed values in memory and mirrors it to one XML
 * file. The file is read at the first access to the tree, and each change rewrites it whole.
 * Public methods that touch the tree lock the instance's mutex and then work through Impl, whose
 * functions take no lock themselves and expect it to be held. Pointers into the tree are valid
 * only under that lock, so readers return copies. A file that cannot be parsed is renamed, and the
 * registry goes on empty.
 */
#include "platform/os/registry.h"

#include "platform/os/file_system.h"
#include "platform/os/log_sink.h"
#include "platform/os/paths.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace platform::os {
namespace {

namespace fs = platform::fs;

constexpr const char* k_channel = "platform.os";

// Compares without regard to case, for ASCII letters only: "Software" equals "SOFTWARE", but bytes
// from 0x80 up must match exactly. It does not depend on the locale.
bool same_name(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Accepts both separators and drops empty parts, so "\\A//B\\" splits into A and B. An empty path,
// or one of separators alone, gives no parts and thus stands for the root itself.
std::vector<std::string> split_key(const std::string& key)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : key) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(std::move(part));
            // A moved-from string has an unspecified value, so it is cleared before the next part
            // is gathered.
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

// Text that XML can hold as it is: valid UTF-8 without control characters
// other than tab and line breaks.
bool xml_safe(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return false;
            ++p;
            continue;
        }
        // The lead byte tells how many continuation bytes follow: 0xC3 gives 1, 0xE2 gives 2, 0xF0
        // gives 3. A stray continuation byte such as 0xA9 gives -1 and fails the text.
        int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        // The sequence must end inside the text, or the loop below would read past it. A single
        // 0xE9 as the last byte wants two more, has none, and makes the text unfit.
        if (extra < 0 || end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += extra + 1;
    }
    return true;
}

// Two lower-case digits per byte, high half first: 0xAF becomes "af". from_hex reads this back.
std::string to_hex(const uint8_t* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Takes digits of either case and turns "4b" into 4 * 16 + 11 = 75. An odd length or a foreign
// character, spaces included, gives nothing at all; an empty text is valid and gives no bytes.
std::optional<std::vector<uint8_t>> from_hex(const char* text)
{
    std::vector<uint8_t> bytes;
    const size_t n = std::strlen(text);
    if (n % 2 != 0)
        return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    bytes.reserve(n / 2);
    for (size_t i = 0; i < n; i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

// These names identify the roots in the file: save() writes them and load() compares them exactly,
// so changing one would orphan the data already stored under it.
const char* root_name(RegistryRoot root)
{
    return root == RegistryRoot::local_machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Guards the path below, which set_user_file() writes and user() reads once.
std::mutex g_user_mutex;
std::string g_user_file;

} // namespace

// The tree and its file. Apart from the mutex itself, the members are to be used with the mutex
// held.
struct Registry::Impl {
    enum class Type { string, dword, binary };
    // One named value. The type says which of text, number and bytes counts; the others keep their
    // defaults. An empty name is allowed and makes the key's unnamed value.
    struct Value {
        std::string name;
        Type type = Type::string;
        std::string text;
        uint32_t number = 0;
        std::vector<uint8_t> bytes;
    };
    // Child keys are held by pointer, so a Key stays at its address while its siblings are added.
    // Values are held directly: adding or erasing one may move the others and invalidates pointers
    // to them.
    struct Key {
        std::string name;
        std::vector<Value> values;
        std::vector<std::unique_ptr<Key>> keys;

        Key* child(const std::string& n) const
        {
            for (const auto& k : keys) {
                if (same_name(k->name, n))
                    return k.get();
            }
            return nullptr;
        }
        Value* value(const std::string& n)
        {
            for (Value& v : values) {
                if (same_name(v.name, n))
                    return &v;
            }
            return nullptr;
        }
    };

    std::string file;
    mutable std::mutex mutex;
    // Set by load() even when nothing could be read, so a missing or damaged file is not tried
    // again at each access.
    bool loaded = false;
    Key roots[2];

    Key& root(RegistryRoot r) { return roots[r == RegistryRoot::local_machine ? 1 : 0]; }

    // Walks the path one part at a time and gives null at the first part that is missing; it
    // creates nothing. An empty path gives the root.
    Key* find(const std::string& path, RegistryRoot r)
    {
        ensure_loaded();
        Key* key = &root(r);
        for (const std::string& part : split_key(path)) {
            key = key->child(part);
            if (!key)
                return nullptr;
        }
        return key;
    }

    // Like find(), but adds the parts that are missing. With "A" present, "A\\B\\C" adds B and
    // then C. Existing keys keep the spelling they were created with. Nothing is written until
    // save().
    Key& make(const std::string& path, RegistryRoot r)
    {
        ensure_loaded();
        Key* key = &root(r);
        for (const std::string& part : split_key(path)) {
            Key* next = key->child(part);
            if (!next) {
                key->keys.push_back(std::make_unique<Key>());
                next = key->keys.back().get();
                next->name = part;
            }
            key = next;
        }
        return *key;
    }

    void ensure_loaded()
    {
        if (!loaded)
            load();
    }

    void clear()
    {
        for (Key& r : roots) {
            r.values.clear();
            r.keys.clear();
        }
    }

    // Keys nest no deeper than this. Reading, writing and freeing keys recurse, so a
    // damaged file that nests without end must not run the call stack out.
    static constexpr int max_key_depth = 4096;

    // Merges the node's children into the key. An entry that cannot be used is logged and skipped
    // alone, so one bad value does not cost the rest of the file. The depth is 0 for a root, and
    // each nested key adds 1.
    static void read_key(const pugi::xml_node& node, Key& key, int depth = 0)
    {
        for (pugi::xml_node child : node.children()) {
            if (std::strcmp(child.name(), "key") == 0) {
                if (depth >= max_key_depth) {
                    log(LogLevel::warning, k_channel, "registry: keys nested deeper than %d skipped", max_key_depth);
                    continue;
                }
                const std::string name = child.attribute("name").value();
                // Paths are split at separators, so a key whose name is empty or contains one
                // could not be reached by find().
                if (name.empty() || name.find_first_of("\\/") != std::string::npos) {
                    log(LogLevel::warning, k_channel, "registry: key without a usable name skipped");
                    continue;
                }
                // Keys whose names differ only in case, or that occur twice, are merged into the
                // first one.
                Key* target = key.child(name);
                if (!target) {
                    key.keys.push_back(std::make_unique<Key>());
                    target = key.keys.back().get();
                    target->name = name;
                }
                read_key(child, *target, depth + 1);
            } else if (std::strcmp(child.name(), "value") == 0) {
                Value v;
                v.name = child.attribute("name").value();
                const std::string type = child.attribute("type").value();
                const char* text = child.text().get();
                if (type == "dword") {
                    const char* end = text + std::strlen(text);
                    auto [ptr, ec] = std::from_chars(text, end, v.number);
                    // The whole text must be a decimal number that fits 32 bits: "4294967295"
                    // passes, while "4294967296", "-1", "12x" and an empty text are refused.
                    if (ec != std::errc() || ptr != end) {
                        log(LogLevel::warning, k_channel, "registry: value \"%s\" is not a number: \"%s\"",
                            v.name.c_str(), text);
                        continue;
                    }
                    // The type is set only after the text has been accepted; the refused value
                    // above never reaches the key.
                    v.type = Type::dword;
                } else if (type == "binary" || std::strcmp(child.attribute("encoding").value(), "hex") == 0) {
                    auto bytes = from_hex(text);
                    if (!bytes) {
                        log(LogLevel::warning, k_channel, "registry: value \"%s\" has broken hexadecimal data",
                            v.name.c_str());
                        continue;
                    }
                    if (type == "binary") {
                        v.type = Type::binary;
                        v.bytes = std::move(*bytes);
                    } else {
                        v.type = Type::string;
                        v.text.assign(bytes->begin(), bytes->end());
                    }
                } else if (type == "string" || type.empty()) {
                    v.type = Type::string;
                    v.text = text;
                } else {
                    log(LogLevel::warning, k_channel, "registry: value \"%s\" of unknown type \"%s\" skipped",
                        v.name.c_str(), type.c_str());
                    continue;
                }
                // When a name is repeated in the file, the last usable entry wins and replaces the
                // earlier one entirely.
                if (Value* existing = key.value(v.name))
                    *existing = std::move(v);
                else
                    key.values.push_back(std::move(v));
            }
        }
    }

    // Renames the unreadable file so that the next save() does not overwrite what could still be
    // recovered from it. The names tried are ".damaged", then ".damaged.1", ".damaged.2" and so on
    // up to ".damaged.999", where the search stops and that file is replaced if it exists.
    void set_aside()
    {
        std::error_code ec;
        std::string target = file + ".damaged";
        for (int i = 1; std::filesystem::exists(target, ec) && i < 1000; ++i)
            target = file + ".damaged." + std::to_string(i);
        std::filesystem::rename(file, target, ec);
        if (ec)
            log(LogLevel::error, k_channel, "registry: cannot set the damaged file \"%s\" aside: %s", file.c_str(),
                ec.message().c_str());
        else
            log(LogLevel::error, k_channel, "registry: the damaged file \"%s\" was renamed to \"%s\"", file.c_str(),
                target.c_str());
    }

    // Replaces the tree in memory with the file's content. No file name or no file simply leaves
    // the tree empty; neither is an error.
    void load()
    {
        loaded = true;
        clear();
        std::error_code ec;
        if (file.empty())
            return;
        fs::remove_stale_temporaries(file);
        if (!std::filesystem::exists(file, ec))
            return;
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_file(file.c_str());
        pugi::xml_node top = doc.child("registry");
        // Well-formed XML without a registry element is treated as damage too. The tree was
        // cleared above, so it stays empty.
        if (!result || !top) {
            log(LogLevel::error, k_channel, "registry: cannot read \"%s\": %s", file.c_str(),
                result ? "no registry element" : result.description());
            set_aside();
            return;
        }
        // Roots with another name are ignored here and will be absent from the file after the next
        // save().
        for (pugi::xml_node r : top.children("root")) {
            const std::string name = r.attribute("name").value();
            if (name == root_name(RegistryRoot::current_user))
                read_key(r, root(RegistryRoot::current_user));
            else if (name == root_name(RegistryRoot::local_machine))
                read_key(r, root(RegistryRoot::local_machine));
        }
    }

    // Writes a key's values and then its child keys, recursively, in the form that read_key()
    // accepts.
    static void write_key(pugi::xml_node node, const Key& key)
    {
        for (const Value& v : key.values) {
            pugi::xml_node out = node.append_child("value");
            // The unnamed value is written without a name attribute, which read_key() reads back
            // as an empty name.
            if (!v.name.empty())
                out.append_attribute("name") = v.name.c_str();
            switch (v.type) {
            case Type::string:
                out.append_attribute("type") = "string";
                // Text that XML cannot carry is stored as hexadecimal digits of its bytes. This
                // includes text with an embedded null, which c_str() would cut short.
                if (xml_safe(v.text)) {
                    out.text() = v.text.c_str();
                } else {
                    out.append_attribute("encoding") = "hex";
                    out.text() =
                        to_hex(reinterpret_cast<const uint8_t*>(v.text.data()), v.text.size()).c_str();
                }
                break;
            case Type::dword:
                out.append_attribute("type") = "dword";
                out.text() = std::to_string(v.number).c_str();
                break;
            case Type::binary:
                out.append_attribute("type") = "binary";
                out.text() = to_hex(v.bytes.data(), v.bytes.size()).c_str();
                break;
            }
        }
        for (const auto& k : key.keys) {
            pugi::xml_node out = node.append_child("key");
            out.append_attribute("name") = k->name.c_str();
            write_key(out, *k);
        }
    }

    // Writes the whole tree, not just the change, and tells whether the file was written. On
    // failure the change stays in memory and goes out with the next save() that succeeds.
    bool save()
    {
        if (file.empty()) {
            log(LogLevel::error, k_channel, "registry: no per-user folder is known; the change is not kept");
            return false;
        }
        pugi::xml_document doc;
        pugi::xml_node decl = doc.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        pugi::xml_node top = doc.append_child("registry");
        top.append_attribute("version") = 1;
        for (RegistryRoot r : {RegistryRoot::current_user, RegistryRoot::local_machine}) {
            const Key& key = root(r);
            // An empty root is left out. With both empty the file still gets its registry element,
            // so load() does not take it for damaged.
            if (key.values.empty() && key.keys.empty())
                continue;
            pugi::xml_node out = top.append_child("root");
            out.append_attribute("name") = root_name(r);
            write_key(out, key);
        }
        std::error_code ec;
        const std::filesystem::path path(file);
        if (path.has_parent_path())
            std::filesystem::create_directories(path.parent_path(), ec);
        // pugixml hands the document over in pieces; they are gathered here so that the file can
        // be written from one finished buffer.
        struct StringWriter : pugi::xml_writer {
            std::string bytes;
            void write(const void* data, std::size_t size) override
            {
                bytes.append(static_cast<const char*>(data), size);
            }
        } writer;
        doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
        fs::remove_stale_temporaries(file);
        bool folder_synced = false;
        if (fs::write_atomically(file, writer.bytes.data(), writer.bytes.size(), folder_synced) !=
            fs::SaveStep::none) {
            log(LogLevel::error, k_channel, "registry: cannot write \"%s\": %s", file.c_str(),
                std::strerror(errno));
            return false;
        }
        // The data is in place by now, so a folder that could not be synced is worth a warning but
        // does not make the save fail.
        if (!folder_synced)
            log(LogLevel::warning, k_channel, "registry: \"%s\" is written, but its folder could not be synced",
                file.c_str());
        return true;
    }

    // Adds or replaces a value, creating the key if needed, and saves. The type may change:
    // writing a number over a string leaves no trace of the string.
    bool set(const std::string& key, const std::string& name, Value v, RegistryRoot r)
    {
        Key& k = make(key, r);
        v.name = name;
        if (Value* existing = k.value(name)) {
            // An existing value keeps its first spelling: writing "VOLUME" over "Volume" changes
            // the data and leaves the name "Volume".
            v.name = existing->name;
            *existing = std::move(v);
        } else {
            k.values.push_back(std::move(v));
        }
        return save();
    }

    // The pointer leads into the tree, so the caller must copy what it needs before it gives up
    // the lock.
    const Value* get(const std::string& key, const std::string& name, RegistryRoot r)
    {
        Key* k = find(key, r);
        return k ? k->value(name) : nullptr;
    }
};

Registry::Registry(std::string file) : m_impl(std::make_unique<Impl>())
{
    m_impl->file = std::move(file);
}

Registry::~Registry() = default;

// With a home of "/home/me" and no XDG_DATA_HOME this is
// "/home/me/.local/share/korvo/registry.xml". When no folder is known the result is empty, and a
// registry on it works in memory while its saves fail.
std::string Registry::default_user_file()
{
    const std::string folder = platform::app_data_folder();
    return folder.empty() ? std::string() : folder + "/korvo/registry.xml";
}

// Has an effect only before the first call of user(), which fixes the path for the rest of the
// process. An empty name selects the default file.
void Registry::set_user_file(const std::string& file)
{
    std::lock_guard lock(g_user_mutex);
    g_user_file = file;
}

Registry& Registry::user()
{
    // Built once, at the first call, even when several threads arrive together. It is never
    // deleted, so destructors of other statics can still use it at exit.
    static Registry* registry = [] {
        std::lock_guard lock(g_user_mutex);
        return new Registry(g_user_file.empty() ? default_user_file() : g_user_file);
    }();
    return *registry;
}

const std::string& Registry::file() const { return m_impl->file; }

bool Registry::key_exists(const std::string& key, RegistryRoot root) const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->find(key, root) != nullptr;
}

// True for a key that already exists, without writing the file. For a new one the result is that
// of the save; the key stays in memory even if that fails.
bool Registry::create_key(const std::string& key, RegistryRoot root)
{
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->find(key, root))
        return true;
    m_impl->make(key, root);
    return m_impl->save();
}

// Removes the key with everything below it. The walk stops at the parent, since the key has to be
// erased from its parent's list.
bool Registry::delete_key(const std::string& key, RegistryRoot root)
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->ensure_loaded();
    std::vector<std::string> parts = split_key(key);
    // An empty path means the root, which cannot be deleted.
    if (parts.empty())
        return false;
    const std::string last = parts.back();
    parts.pop_back();
    Impl::Key* parent = &m_impl->root(root);
    for (const std::string& part : parts) {
        parent = parent->child(part);
        if (!parent)
            return false;
    }
    auto& keys = parent->keys;
    auto it = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return same_name(k->name, last); });
    if (it == keys.end())
        return false;
    keys.erase(it);
    // The result says that the key was there and is gone from memory; a failed save shows only in
    // the log.
    m_impl->save();
    return true;
}

bool Registry::delete_value(const std::string& key, const std::string& name, RegistryRoot root)
{
    std::lock_guard lock(m_impl->mutex);
    Impl::Key* k = m_impl->find(key, root);
    if (!k)
        return false;
    auto it = std::find_if(k->values.begin(), k->values.end(),
                           [&](const Impl::Value& v) { return same_name(v.name, name); });
    if (it == k->values.end())
        return false;
    k->values.erase(it);
    // As in delete_key(), the result does not depend on the save.
    m_impl->save();
    return true;
}

// Lists the direct children only, in stored order and with their stored spelling. A missing key
// gives the same empty list as a key without children.
std::vector<std::string> Registry::sub_keys(const std::string& key, RegistryRoot root) const
{
    std::lock_guard lock(m_impl->mutex);
    std::vector<std::string> names;
    if (Impl::Key* k = m_impl->find(key, root)) {
        for (const auto& child : k->keys)
            names.push_back(child->name);
    }
    return names;
}

// The unnamed value appears in the list as an empty string.
std::vector<std::string> Registry::value_names(const std::string& key, RegistryRoot root) const
{
    std::lock_guard lock(m_impl->mutex);
    std::vector<std::string> names;
    if (Impl::Key* k = m_impl->find(key, root)) {
        for (const auto& v : k->values)
            names.push_back(v.name);
    }
    return names;
}

bool Registry::write_string(const std::string& key, const std::string& name, const std::string& text,
                            RegistryRoot root)
{
    std::lock_guard lock(m_impl->mutex);
    Impl::Value v;
    v.type = Impl::Type::string;
    v.text = text;
    return m_impl->set(key, name, std::move(v), root);
}

bool Registry::write_dword(const std::string& key, const std::string& name, uint32_t value, RegistryRoot root)
{
    std::lock_guard lock(m_impl->mutex);
    Impl::Value v;
    v.type = Impl::Type::dword;
    v.number = value;
    return m_impl->set(key, name, std::move(v), root);
}

bool Registry::write_binary(const std::string& key, const std::string& name, const std::vector<uint8_t>& bytes,
                            RegistryRoot root)
{
    std::lock_guard lock(m_impl->mutex);
    Impl::Value v;
    v.type = Impl::Type::binary;
    v.bytes = bytes;
    return m_impl->set(key, name, std::move(v), root);
}

// Types are not converted: a number stored under this name gives nothing, just like a missing
// value. The other two readers follow the same rule.
std::optional<std::string> Registry::read_string(const std::string& key, const std::string& name,
                                                 RegistryRoot root) const
{
    std::lock_guard lock(m_impl->mutex);
    const Impl::Value* v = m_impl->get(key, name, root);
    if (!v || v->type != Impl::Type::string)
        return std::nullopt;
    return v->text;
}

std::optional<uint32_t> Registry::read_dword(const std::string& key, const std::string& name,
                                             RegistryRoot root) const
{
    std::lock_guard lock(m_impl->mutex);
    const Impl::Value* v = m_impl->get(key, name, root);
    if (!v || v->type != Impl::Type::dword)
        return std::nullopt;
    return v->number;
}

std::optional<std::vector<uint8_t>> Registry::read_binary(const std::string& key, const std::string& name,
                                                          RegistryRoot root) const
{
    std::lock_guard lock(m_impl->mutex);
    const Impl::Value* v = m_impl->get(key, name, root);
    if (!v || v->type != Impl::Type::binary)
        return std::nullopt;
    return v->bytes;
}

// Reads the file again to pick up changes made outside this object. Changes whose save failed are
// lost, as load() clears the tree first.
void Registry::reload()
{
    std::lock_guard lock(m_impl->mutex);
    m_impl->load();
}

} // namespace platform::os
