#pragma once
// GUIDs: 128-bit random identifiers (version 4), laid out as the system's GUID
// record: data1 (32 bits), data2 and data3 (16 bits), data4 (8 bytes).
#include <array>
#include <cstdint>
#include <string>

namespace platform::os {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    bool operator==(const Guid&) const = default;

    // The 16 bytes in memory order: data1, data2 and data3 little endian, then data4.
    std::array<uint8_t, 16> bytes() const;
    static Guid from_bytes(const std::array<uint8_t, 16>& bytes);
};

// A new GUID from the system's random source. Never all zero.
Guid create_guid();

// The system's text form: "{" 8-4-4-4-12 upper-case hexadecimal digits "}".
std::string to_string(const Guid& guid);

} // namespace platform::os
