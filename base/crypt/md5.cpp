/*
 * Computes MD5 digests incrementally, from input cut into pieces of any length. Input flows
 * through do_update, which hands whole 64-byte blocks to transform and keeps the remainder in
 * m_buffer. The bit counter doubles as the buffer's fill level, so the two must advance together.
 * do_finish sends its padding and the message length down the same path, then writes the chaining
 * words out as the digest.
 */
#include "k/crypt/md5.h"

#include <cstring>

namespace korvo::crypt {
namespace {

// n must stay within 1 to 31, since shifting a 32-bit value by 32 is undefined; the steps below
// use 4 to 23.
inline std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Assembling the word by shifts makes the result independent of the host's byte order and of p's
// alignment. Widening before the shift keeps a high p[3] out of the sign bit of an int.
inline std::uint32_t load_le(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline void store_le(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline std::uint32_t f(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (~x & z); }
inline std::uint32_t g(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & z) | (y & ~z); }
inline std::uint32_t h(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }
inline std::uint32_t i(std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); }

// Updates only a; the other three are read. Callers rotate the argument order (a b c d, then d a b
// c, and so on) instead of moving values between variables. It expands to two statements, so it
// can't be the body of an unbraced if.
#define KORVO_MD5_STEP(fn, a, b, c, d, x, s, t)                                              \
    a += fn(b, c, d) + (x) + (t);                                                            \
    a = rotl(a, s) + b;

} // namespace

void Md5::do_init()
{
    m_words[0] = 0x67452301u;
    m_words[1] = 0xefcdab89u;
    m_words[2] = 0x98badcfeu;
    m_words[3] = 0x10325476u;
    // A zero count also marks m_buffer as empty, so its old bytes need no clearing.
    m_bits_low = 0;
    m_bits_high = 0;
}

void Md5::do_update(const unsigned char* bytes, std::size_t count)
{
    // Taken before the counter moves: this is the number of bytes left over from earlier calls, 0
    // to 63.
    const std::size_t used = (m_bits_low >> 3) & 63;
    const std::uint32_t low = m_bits_low + static_cast<std::uint32_t>(count << 3);
    // An unsigned sum smaller than its operand has wrapped, which carries one into the high word.
    // The bits that count << 3 loses in 32 bits are added through count >> 29: 0x20000000 bytes
    // add 0 to the low word and 1 to the high.
    if (low < m_bits_low)
        ++m_bits_high;
    m_bits_low = low;
    m_bits_high += static_cast<std::uint32_t>(static_cast<std::uint64_t>(count) >> 29);

    std::size_t at = 0;
    if (used) {
        const std::size_t room = 64 - used;
        if (count < room) {
            std::memcpy(m_buffer + used, bytes, count);
            return;
        }
        // With 60 bytes waiting and 10 arriving, 4 complete the block and the last 6 end up at the
        // start of the buffer. A count equal to room also comes here, so a full buffer is never
        // left behind.
        std::memcpy(m_buffer + used, bytes, room);
        transform(m_buffer);
        at = room;
    }
    for (; at + 64 <= count; at += 64)
        transform(bytes + at);
    std::memcpy(m_buffer, bytes + at, count - at);
}

const unsigned char* Md5::do_finish()
{
    unsigned char length[8];
    // Saved before padding, because do_update counts the padding bytes too.
    store_le(length, m_bits_low);
    store_le(length + 4, m_bits_high);

    const std::size_t used = (m_bits_low >> 3) & 63;
    static constexpr unsigned char padding[64] = {0x80};
    // Fills up to byte 56 of a block, leaving 8 for the length. With 3 bytes used, pad is 53; with
    // 60 used, it is 60 and spills into a second block (60 + 60 + 8 = 128). It ranges from 1 to
    // 64, so it never outruns the padding array.
    const std::size_t pad = used < 56 ? 56 - used : 120 - used;
    do_update(padding, pad);
    do_update(length, 8);

    for (int k = 0; k < 4; ++k)
        store_le(m_digest + 4 * k, m_words[k]);
    m_bits_low = 0;
    m_bits_high = 0;
    std::memset(m_buffer, 0, sizeof m_buffer);
    return m_digest;
}

void Md5::transform(const unsigned char* block)
{
    std::uint32_t x[16];
    for (int k = 0; k < 16; ++k)
        x[k] = load_le(block + 4 * k);
    // Works on copies, since the old chaining values are added back in at the end.
    std::uint32_t a = m_words[0], b = m_words[1], c = m_words[2], d = m_words[3];

    // Four rounds of 16 steps, each round reading all 16 words once. Step k takes word k, then (1
    // + 5k), (5 + 3k) and 7k modulo 16 in the later rounds, so the order of the lines matters.
    KORVO_MD5_STEP(f, a, b, c, d, x[0], 7, 0xd76aa478u)
    KORVO_MD5_STEP(f, d, a, b, c, x[1], 12, 0xe8c7b756u)
    KORVO_MD5_STEP(f, c, d, a, b, x[2], 17, 0x242070dbu)
    KORVO_MD5_STEP(f, b, c, d, a, x[3], 22, 0xc1bdceeeu)
    KORVO_MD5_STEP(f, a, b, c, d, x[4], 7, 0xf57c0fafu)
    KORVO_MD5_STEP(f, d, a, b, c, x[5], 12, 0x4787c62au)
    KORVO_MD5_STEP(f, c, d, a, b, x[6], 17, 0xa8304613u)
    KORVO_MD5_STEP(f, b, c, d, a, x[7], 22, 0xfd469501u)
    KORVO_MD5_STEP(f, a, b, c, d, x[8], 7, 0x698098d8u)
    KORVO_MD5_STEP(f, d, a, b, c, x[9], 12, 0x8b44f7afu)
    KORVO_MD5_STEP(f, c, d, a, b, x[10], 17, 0xffff5bb1u)
    KORVO_MD5_STEP(f, b, c, d, a, x[11], 22, 0x895cd7beu)
    KORVO_MD5_STEP(f, a, b, c, d, x[12], 7, 0x6b901122u)
    KORVO_MD5_STEP(f, d, a, b, c, x[13], 12, 0xfd987193u)
    KORVO_MD5_STEP(f, c, d, a, b, x[14], 17, 0xa679438eu)
    KORVO_MD5_STEP(f, b, c, d, a, x[15], 22, 0x49b40821u)

    KORVO_MD5_STEP(g, a, b, c, d, x[1], 5, 0xf61e2562u)
    KORVO_MD5_STEP(g, d, a, b, c, x[6], 9, 0xc040b340u)
    KORVO_MD5_STEP(g, c, d, a, b, x[11], 14, 0x265e5a51u)
    KORVO_MD5_STEP(g, b, c, d, a, x[0], 20, 0xe9b6c7aau)
    KORVO_MD5_STEP(g, a, b, c, d, x[5], 5, 0xd62f105du)
    KORVO_MD5_STEP(g, d, a, b, c, x[10], 9, 0x02441453u)
    KORVO_MD5_STEP(g, c, d, a, b, x[15], 14, 0xd8a1e681u)
    KORVO_MD5_STEP(g, b, c, d, a, x[4], 20, 0xe7d3fbc8u)
    KORVO_MD5_STEP(g, a, b, c, d, x[9], 5, 0x21e1cde6u)
    KORVO_MD5_STEP(g, d, a, b, c, x[14], 9, 0xc33707d6u)
    KORVO_MD5_STEP(g, c, d, a, b, x[3], 14, 0xf4d50d87u)
    KORVO_MD5_STEP(g, b, c, d, a, x[8], 20, 0x455a14edu)
    KORVO_MD5_STEP(g, a, b, c, d, x[13], 5, 0xa9e3e905u)
    KORVO_MD5_STEP(g, d, a, b, c, x[2], 9, 0xfcefa3f8u)
    KORVO_MD5_STEP(g, c, d, a, b, x[7], 14, 0x676f02d9u)
    KORVO_MD5_STEP(g, b, c, d, a, x[12], 20, 0x8d2a4c8au)

    KORVO_MD5_STEP(h, a, b, c, d, x[5], 4, 0xfffa3942u)
    KORVO_MD5_STEP(h, d, a, b, c, x[8], 11, 0x8771f681u)
    KORVO_MD5_STEP(h, c, d, a, b, x[11], 16, 0x6d9d6122u)
    KORVO_MD5_STEP(h, b, c, d, a, x[14], 23, 0xfde5380cu)
    KORVO_MD5_STEP(h, a, b, c, d, x[1], 4, 0xa4beea44u)
    KORVO_MD5_STEP(h, d, a, b, c, x[4], 11, 0x4bdecfa9u)
    KORVO_MD5_STEP(h, c, d, a, b, x[7], 16, 0xf6bb4b60u)
    KORVO_MD5_STEP(h, b, c, d, a, x[10], 23, 0xbebfbc70u)
    KORVO_MD5_STEP(h, a, b, c, d, x[13], 4, 0x289b7ec6u)
    KORVO_MD5_STEP(h, d, a, b, c, x[0], 11, 0xeaa127fau)
    KORVO_MD5_STEP(h, c, d, a, b, x[3], 16, 0xd4ef3085u)
    KORVO_MD5_STEP(h, b, c, d, a, x[6], 23, 0x04881d05u)
    KORVO_MD5_STEP(h, a, b, c, d, x[9], 4, 0xd9d4d039u)
    KORVO_MD5_STEP(h, d, a, b, c, x[12], 11, 0xe6db99e5u)
    KORVO_MD5_STEP(h, c, d, a, b, x[15], 16, 0x1fa27cf8u)
    KORVO_MD5_STEP(h, b, c, d, a, x[2], 23, 0xc4ac5665u)

    KORVO_MD5_STEP(i, a, b, c, d, x[0], 6, 0xf4292244u)
    KORVO_MD5_STEP(i, d, a, b, c, x[7], 10, 0x432aff97u)
    KORVO_MD5_STEP(i, c, d, a, b, x[14], 15, 0xab9423a7u)
    KORVO_MD5_STEP(i, b, c, d, a, x[5], 21, 0xfc93a039u)
    KORVO_MD5_STEP(i, a, b, c, d, x[12], 6, 0x655b59c3u)
    KORVO_MD5_STEP(i, d, a, b, c, x[3], 10, 0x8f0ccc92u)
    KORVO_MD5_STEP(i, c, d, a, b, x[10], 15, 0xffeff47du)
    KORVO_MD5_STEP(i, b, c, d, a, x[1], 21, 0x85845dd1u)
    KORVO_MD5_STEP(i, a, b, c, d, x[8], 6, 0x6fa87e4fu)
    KORVO_MD5_STEP(i, d, a, b, c, x[15], 10, 0xfe2ce6e0u)
    KORVO_MD5_STEP(i, c, d, a, b, x[6], 15, 0xa3014314u)
    KORVO_MD5_STEP(i, b, c, d, a, x[13], 21, 0x4e0811a1u)
    KORVO_MD5_STEP(i, a, b, c, d, x[4], 6, 0xf7537e82u)
    KORVO_MD5_STEP(i, d, a, b, c, x[11], 10, 0xbd3af235u)
    KORVO_MD5_STEP(i, c, d, a, b, x[2], 15, 0x2ad7d2bbu)
    KORVO_MD5_STEP(i, b, c, d, a, x[9], 21, 0xeb86d391u)

    m_words[0] += a;
    m_words[1] += b;
    m_words[2] += c;
    m_words[3] += d;
}

#undef KORVO_MD5_STEP

std::string Md5::hex_digest(const void* bytes, std::size_t count)
{
    Md5 md5;
    md5.init();
    md5.update(bytes, count);
    // The digest lies inside the local md5, so it is turned into text before that object goes.
    return to_hex(md5.finish(), md5.size());
}

} // namespace korvo::crypt
