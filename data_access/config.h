#pragma once
// Configuration documents: settings kept as strings, addressed by keys of the form
// node path + "/@" + attribute name ("app/@dt", "data/@objects_folder").
//
// Every unit that needs a setting declares a static value with a key and a default:
//
//   static korvo::engine::ConfigValueReadOnly<bool> cheating("debug/@cheating", false);
//   if (cheating) ...
//
// The value registers with the application document during static initialisation;
// sync (at start-up, or on first use when start-up has not synchronised it yet)
// writes the default into the document when the key is missing and then reads the
// configured value.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>
#include <functional>
#include <map>

namespace korvo::engine {

// One value held as text, with the conversions of the configuration.
// Failed conversions raise through the throw handler ("Cannot convert value to Int").
class ConfigAttribute {
public:
    ConfigAttribute() = default;
    explicit ConfigAttribute(std::string text) : m_text(std::move(text)) {}

    const std::string& text() const { return m_text; }

    // True exactly for "true" and "1".
    explicit operator bool() const;
    // An optional sign and decimal digits within the int range, nothing else.
    explicit operator int() const;
    // An optional sign and decimal digits; "-" negates modulo 2^32.
    explicit operator unsigned int() const;
    explicit operator float() const;
    explicit operator std::string() const { return m_text; }

    ConfigAttribute& operator=(const std::string& text);
    ConfigAttribute& operator=(const char* text);
    ConfigAttribute& operator=(bool value);
    ConfigAttribute& operator=(int value);
    ConfigAttribute& operator=(unsigned int value);
    // Nine significant digits ("%.9g"): 0.032f becomes "0.0320000015".
    ConfigAttribute& operator=(float value);

private:
    std::string m_text;
};

class BasicConfigValue {
public:
    virtual ~BasicConfigValue() = default;
    // Writes the default when the key is missing and reads the value; true when it
    // wrote the default.
    virtual bool sync() = 0;
};

class Config {
public:
    using Attribute = std::pair<std::string, ConfigAttribute>;
    using Attributes = std::vector<Attribute>;
    // Looked up by views of the keys, without copying them.
    using Nodes = std::map<std::string, Attributes, std::less<>>;

    void register_value(BasicConfigValue* value) { m_values.push_back(value); }
    void unregister_value(BasicConfigValue* value);
    // sync of every registered value in registration order; true when any wrote
    // its default.
    bool sync_values();

    // The attribute of the key, or null.
    const ConfigAttribute* find_attribute(std::string_view key) const;
    ConfigAttribute* find_attribute(std::string_view key);
    bool value_exist(std::string_view key) const { return find_attribute(key) != nullptr; }
    // Appends the attribute to its node (made when missing) without looking for
    // one of the same name: callers add only missing attributes.
    void add_value(std::string_view key, std::string text);

    // Replaces the nodes by the file's (registered values stay). False, with an
    // empty document, when the file cannot be opened.
    bool load(const std::string& file_name);
    bool load_from_text(std::string_view xml);
    // What was wrong with the text of the last load (empty when it was whole): a text
    // cut short or garbled still gives the values read before the fault.
    const std::string& load_damage() const { return m_load_damage; }
    // Writes the document beside the target and renames it into place; values are
    // escaped, so any text (a player's typed name) reads back unchanged.
    bool save(const std::string& file_name) const;
    std::string to_text() const;

    bool get_bool(std::string_view key, bool default_value) const;
    int get_int(std::string_view key, int default_value) const;
    unsigned int get_unsigned(std::string_view key, unsigned int default_value) const;
    float get_float(std::string_view key, float default_value) const;
    std::string get_string(std::string_view key) const;

    void set_bool(std::string_view key, bool value);
    void set_int(std::string_view key, int value);
    void set_unsigned(std::string_view key, unsigned int value);
    void set_float(std::string_view key, float value);
    void set_string(std::string_view key, std::string_view value);

    const Nodes& nodes() const { return m_nodes; }
    void clear()
    {
        m_nodes.clear();
        forget_last_lookup();
    }

private:
    template <class T>
    void set_typed(std::string_view key, const T& value);

    Nodes::iterator find_node(std::string_view node) const;
    void forget_last_lookup() const { m_last_node.valid = false; }

    std::vector<BasicConfigValue*> m_values;
    Nodes m_nodes;
    std::string m_load_damage;
    // Values of one node are declared together and sync in registration order: the
    // next lookup mostly wants the node of the last one. Nodes are never erased but
    // all at once.
    // A copy of a document starts without it: the iterator belongs to the source.
    struct LastNode {
        Nodes::iterator node;
        bool valid = false;
        LastNode() = default;
        LastNode(const LastNode&) {}
        LastNode& operator=(const LastNode&)
        {
            valid = false;
            return *this;
        }
    };
    mutable LastNode m_last_node;
};

// The application configuration (every configuration value registers with it) and
// the user configuration (used through get and set only); each made on first use.
Config& app_config();
Config& user_config();

// Splits "node/path/@name" into the node path and the attribute name.
std::pair<std::string_view, std::string_view> split_config_key(std::string_view key);

namespace detail {
template <class T> T config_get(const Config& config, std::string_view key);
template <class T> void config_set(Config& config, std::string_view key, const T& value);
} // namespace detail

// A named read-only setting over bool, int, unsigned int, float or std::string.
template <class T>
class ConfigValueReadOnly : public BasicConfigValue {
public:
    ConfigValueReadOnly(std::string key, T default_value)
        : m_default(std::move(default_value)), m_value(), m_key(std::move(key))
    {
        app_config().register_value(this);
    }
    ~ConfigValueReadOnly() override { app_config().unregister_value(this); }
    ConfigValueReadOnly(const ConfigValueReadOnly&) = delete;
    ConfigValueReadOnly& operator=(const ConfigValueReadOnly&) = delete;

    bool sync() override
    {
        Config& config = app_config();
        bool wrote = false;
        // One lookup for a key the document has; every value syncs at start-up.
        const ConfigAttribute* attribute = config.find_attribute(m_key);
        if (!attribute) {
            detail::config_set<T>(config, m_key, m_default);
            wrote = true;
            attribute = config.find_attribute(m_key);
        }
        m_value = static_cast<T>(*attribute);
        m_synced = true;
        return wrote;
    }

    const T& get() const
    {
        if (!m_synced)
            const_cast<ConfigValueReadOnly*>(this)->sync();
        return m_value;
    }
    operator const T&() const { return get(); }
    const T& default_value() const { return m_default; }
    const std::string& key() const { return m_key; }

protected:
    T m_default;
    T m_value;
    std::string m_key;
    bool m_synced = false;
};

// The demo recording that carries settings: while the application records a demo the
// text is stored in the recording (false); while it plays one that holds the key, text
// becomes the recorded text (true). The application installs it while it lives; with
// none, every setting reads as it stands.
using ConfigDemoMirror = bool (*)(const std::string& key, std::string& text);
void set_config_demo_mirror(ConfigDemoMirror mirror);

namespace detail {
bool demo_mirror(const std::string& key, std::string& text);
} // namespace detail

// A read-only setting that a demo recording carries (bool, int or float): on its first
// read the value goes into the recording, or comes out of the one being played, so a
// replay runs with the step settings it was recorded with.
template <class T>
class DemoConfigValueReadOnly : public ConfigValueReadOnly<T> {
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float>);

public:
    using ConfigValueReadOnly<T>::ConfigValueReadOnly;

    // A value read from the configuration again is mirrored again on its next read.
    bool sync() override
    {
        const bool wrote = ConfigValueReadOnly<T>::sync();
        m_mirrored = false;
        return wrote;
    }

    const T& get() const
    {
        auto& self = const_cast<DemoConfigValueReadOnly&>(*this);
        const T& value = ConfigValueReadOnly<T>::get();
        if (!m_mirrored) {
            self.m_mirrored = true;
            ConfigAttribute text;
            text = value;
            std::string mirrored = text.text();
            if (detail::demo_mirror(this->m_key, mirrored))
                self.m_value = static_cast<T>(ConfigAttribute(mirrored));
        }
        return this->m_value;
    }
    operator const T&() const { return get(); }

private:
    bool m_mirrored = false;
};

} // namespace korvo::engine
