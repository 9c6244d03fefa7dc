#pragma once
// A developer switch or text setting of the configuration (such as "debug/@cheating" or
// "debug/@fps_out_pos") set for one test and put back as it was afterwards, however the
// test ends.
#include "data_access/config.h"

#include <string>

namespace korvo::test {

class ConfigSwitch {
public:
    ConfigSwitch(std::string key, bool on)
        : m_key(std::move(key)), m_was(korvo::engine::app_config().get_bool(m_key, false))
    {
        set(on);
    }
    ~ConfigSwitch() { set(m_was); }
    ConfigSwitch(const ConfigSwitch&) = delete;
    ConfigSwitch& operator=(const ConfigSwitch&) = delete;

private:
    void set(bool on) const
    {
        korvo::engine::app_config().set_bool(m_key, on);
        korvo::engine::app_config().sync_values();
    }
    std::string m_key;
    bool m_was;
};

class ConfigText {
public:
    ConfigText(std::string key, const std::string& value)
        : m_key(std::move(key)), m_was(korvo::engine::app_config().get_string(m_key))
    {
        set(value);
    }
    ~ConfigText() { set(m_was); }
    ConfigText(const ConfigText&) = delete;
    ConfigText& operator=(const ConfigText&) = delete;

private:
    void set(const std::string& value) const
    {
        korvo::engine::app_config().set_string(m_key, value);
        korvo::engine::app_config().sync_values();
    }
    std::string m_key;
    std::string m_was;
};

class CheatingSwitch : public ConfigSwitch {
public:
    explicit CheatingSwitch(bool on) : ConfigSwitch("debug/@cheating", on) {}
};

} // namespace korvo::test
