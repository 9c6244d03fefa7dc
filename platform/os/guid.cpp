#include "platform/os/guid.h"

#include "platform/os/log_sink.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <sys/random.h>

namespace platform::os {

std::array<uint8_t, 16> Guid::bytes() const
{
    std::array<uint8_t, 16> b{};
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(data1 >> (8 * i));
    b[4] = static_cast<uint8_t>(data2);
    b[5] = static_cast<uint8_t>(data2 >> 8);
    b[6] = static_cast<uint8_t>(data3);
    b[7] = static_cast<uint8_t>(data3 >> 8);
    for (int i = 0; i < 8; ++i)
        b[8 + i] = data4[i];
    return b;
}

Guid Guid::from_bytes(const std::array<uint8_t, 16>& b)
{
    Guid g;
    g.data1 = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    g.data2 = static_cast<uint16_t>(b[4] | b[5] << 8);
    g.data3 = static_cast<uint16_t>(b[6] | b[7] << 8);
    for (int i = 0; i < 8; ++i)
        g.data4[i] = b[8 + i];
    return g;
}

Guid create_guid()
{
    std::array<uint8_t, 16> b{};
    size_t got = 0;
    while (got < b.size()) {
        const ssize_t n = getrandom(b.data() + got, b.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        got += static_cast<size_t>(n);
    }
    if (got < b.size()) {
        // No kernel randomness: the standard library's device, mixed with the clock.
        log(LogLevel::warning, "platform.os", "no system randomness for a GUID; using a fallback source");
        std::random_device device;
        std::mt19937_64 engine(device() ^ static_cast<uint64_t>(
                                              std::chrono::steady_clock::now().time_since_epoch().count()));
        for (uint8_t& byte : b)
            byte = static_cast<uint8_t>(engine());
    }
    Guid g = Guid::from_bytes(b);
    g.data3 = static_cast<uint16_t>((g.data3 & 0x0FFF) | 0x4000);          // version 4
    g.data4[0] = static_cast<uint8_t>((g.data4[0] & 0x3F) | 0x80);         // variant 1
    return g;
}

std::string to_string(const Guid& g)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.data1, g.data2,
                  g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
                  g.data4[7]);
    return text;
}

} // namespace platform::os
