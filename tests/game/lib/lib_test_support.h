#pragma once
// What the game library's tests share: counting logged soft checks and a skin stand-in
// with the engine skin's value readers.
#include "base/log_capture.h"

#include <map>
#include <stdexcept>
#include <string>

namespace korvo::game::lib::test {

inline int count_of(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Values keyed "node/@attribute"; a number found nowhere without a default raises,
// as the engine skin's does.
struct FakeSkin {
    std::map<std::string, std::string> values;

    const std::string* find(const std::string& node, const std::string& attribute) const
    {
        auto it = values.find(node + "/@" + attribute);
        return it == values.end() ? nullptr : &it->second;
    }
    bool value_exist(const std::string& node, const std::string& attribute) const
    {
        return find(node, attribute) != nullptr;
    }
    std::string string(const std::string& node, const std::string& attribute, const std::string& def) const
    {
        const std::string* v = find(node, attribute);
        return v ? *v : def;
    }
    float float_value(const std::string& node, const std::string& attribute, float def) const
    {
        const std::string* v = find(node, attribute);
        return v ? std::stof(*v) : def;
    }
    float float_value(const std::string& node, const std::string& attribute) const
    {
        const std::string* v = find(node, attribute);
        if (!v)
            throw std::runtime_error("no value " + node + "/@" + attribute);
        return std::stof(*v);
    }
};

} // namespace korvo::game::lib::test
