#pragma once
// The data side of a shader system: the table of named shader constants, a
// dictionary from a shader key to a shader pair that goes through object
// streams, and the shader-state object the device carries. Nothing draws with
// them yet; the device makes one dictionary and one processor with itself.
#include "k/io/object.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvo::g::d3d {

class Device;

struct ShaderParam {
    const char* first_name;
    const char* second_name;
    const char* type_name;
    int32_t first_register;
    bool is_array;
};
// The constant table, in register-table order.
extern const ShaderParam shader_params[20];

// A key of fifteen values in groups of five, eight and two; ordered by the
// values in turn as unsigned numbers.
class ShaderType : public io::Object {
public:
    static constexpr int value_count = 15;
    std::array<uint32_t, value_count> values{};

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
    bool operator<(const ShaderType& other) const { return values < other.values; }
    bool operator==(const ShaderType& other) const { return values == other.values; }
};

// The value of the dictionary; its content is the shader system's to define.
class ShaderPair : public io::Object {
public:
    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;
};

class ShadersDictionary : public io::Object {
public:
    std::map<ShaderType, std::shared_ptr<ShaderPair>> entries;

    void save(io::OStream& out) const override;
    // Replaces the content; a later entry with an equal key wins.
    void load(io::IStream& in) override;
};

class ShadersProcessor {
public:
    struct Slot {
        Device* device;
        ShadersProcessor* processor;
        ShaderType type;
    };

    explicit ShadersProcessor(Device* device);

    Device* device() const { return m_device; }
    const std::vector<Slot>& slots() const { return m_slots; }
    const std::array<float, 23>& values() const { return m_values; }

private:
    Device* m_device;
    std::array<std::array<float, 16>, 48> m_bones{};
    ShaderType m_current;
    std::vector<Slot> m_slots;
    std::array<uint32_t, 8> m_zeros{};
    std::array<float, 23> m_values{};
};

} // namespace korvo::g::d3d
