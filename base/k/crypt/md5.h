#pragma once
// MD5 (RFC 1321). The digest is the chaining state read as 16 bytes, each word
// little-endian, A first.
#include "k/crypt/hash.h"

#include <cstdint>
#include <string_view>

namespace korvo::crypt {

class Md5 : public Hash {
public:
    static constexpr std::size_t digest_size = 16;

    Md5() : Hash(digest_size) {}

    // The lower-case hexadecimal digest of bytes in one call.
    static std::string hex_digest(const void* bytes, std::size_t count);
    static std::string hex_digest(std::string_view text) { return hex_digest(text.data(), text.size()); }

protected:
    void do_init() override;
    void do_update(const unsigned char* bytes, std::size_t count) override;
    const unsigned char* do_finish() override;

private:
    void transform(const unsigned char* block);

    std::uint32_t m_words[4] = {}; // the chaining state A, B, C, D
    unsigned char m_digest[digest_size] = {}; // the state's bytes once finished
    std::uint32_t m_bits_low = 0;
    std::uint32_t m_bits_high = 0;
    unsigned char m_buffer[64] = {};
};

} // namespace korvo::crypt
