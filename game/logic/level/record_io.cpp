#include "game/logic/level/record_io.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "k/io/stream.h"

namespace korvo::game::logic::rec {

void put_u8(io::OStream& out, std::uint8_t v) { out.write_byte(v); }
void put_bool(io::OStream& out, bool v) { out.write_byte(v ? 1 : 0); }
void put_i32(io::OStream& out, std::int32_t v) { out.write_pod(v); }
void put_f32(io::OStream& out, float v) { out.write_pod(v); }
void put_string(io::OStream& out, const std::string& v) { out.write_string(v); }
void put_str_dup(io::OStream& out, const StrDup& v) { out.write_string(v.c_str(), v.size()); }
bool out_failed(const io::OStream& out) { return out.fail(); }
void put_raw(io::OStream& out, const void* data, std::size_t n)
{
    if (out.good())
        out.write(data, n);
}

unsigned char* put_room(io::OStream& out, std::size_t n) { return out.put_room(n); }

bool get_u8(io::IStream& in, std::uint8_t& v) { return in.read_byte(v); }
bool get_bool(io::IStream& in, bool& v)
{
    std::uint8_t b = v ? 1 : 0;
    bool ok = in.read_byte(b);
    if (ok)
        v = b != 0;
    return ok;
}
bool get_i32(io::IStream& in, std::int32_t& v) { return in.read_pod(v); }
bool get_f32(io::IStream& in, float& v) { return in.read_pod(v); }
bool get_string(io::IStream& in, std::string& v) { return in.read_string(v); }

bool get_string_rest(io::IStream& in, std::string& v, std::uint32_t length, char first)
{
    v.assign(1, first);
    const std::uint32_t left = length - 1;
    if (!in.check_count(left, 1)) {
        v.clear();
        return false;
    }
    return in.append_text_bytes(v, left);
}
namespace {
// The handles of texts read lately on this thread. A level's records repeat their
// kinds' and looks' names object after object, and a handle found here needs no search
// of the process-wide pool (its lock and a probe). Pooled texts live until the process
// ends, so a handle kept here never dangles. The slot is chosen by a hash of the whole
// text: names of one level tend to share their length and their first and last letters
// ("kind_12_p", "kind_21_p"), and must still land apart.
class RecentTexts {
public:
    StrDup find_or_pool(std::string_view text)
    {
        // Half the names of a level's records are empty: no slot, no pool.
        if (text.empty())
            return StrDup();
        StrDup& slot = m_slots[slot_of(text)];
        if (!same_text(slot, text))
            slot = StrDup(text);
        return slot;
    }

private:
    static constexpr unsigned slot_bits = 9;
    static constexpr std::size_t slots = std::size_t(1) << slot_bits;

    // The first, middle and last eight bytes (overlapping in shorter texts) and the
    // length, mixed: a few instructions for any text, and names alike at their ends or
    // their start still differ somewhere in those bytes.
    static std::size_t slot_of(std::string_view text)
    {
        const char* p = text.data();
        const std::size_t n = text.size();
        std::uint64_t a = 0, b = 0, c = 0;
        if (n >= 8) {
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + (n - 8) / 2, 8);
            std::memcpy(&c, p + n - 8, 8);
        } else if (n >= 4) {
            std::uint32_t x = 0, y = 0;
            std::memcpy(&x, p, 4);
            std::memcpy(&y, p + n - 4, 4);
            a = x;
            c = y;
        } else if (n > 0) {
            a = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
                static_cast<unsigned char>(p[n - 1]) << 16;
        }
        std::uint64_t h = (a ^ n) * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 29) ^ b) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 31) ^ c) * 0x94D049BB133111EBull;
        return static_cast<std::size_t>(h >> (64 - slot_bits));
    }

    // Names are short: up to 16 bytes they are compared by two words each (overlapping
    // in shorter ones, never reading past either text), without a call.
    static bool same_text(StrDup pooled, std::string_view text)
    {
        const std::size_t n = text.size();
        if (pooled.size() != n)
            return false;
        const char* a = pooled.data();
        const char* b = text.data();
        if (n >= 8 && n <= 16)
            return word<std::uint64_t>(a) == word<std::uint64_t>(b) &&
                   word<std::uint64_t>(a + n - 8) == word<std::uint64_t>(b + n - 8);
        if (n >= 4 && n < 8)
            return word<std::uint32_t>(a) == word<std::uint32_t>(b) &&
                   word<std::uint32_t>(a + n - 4) == word<std::uint32_t>(b + n - 4);
        return std::memcmp(a, b, n) == 0;
    }
    template <class Word>
    static Word word(const char* p)
    {
        Word w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }

    StrDup m_slots[slots];
};

thread_local RecentTexts recent_texts;
thread_local std::string read_text; // keeps its room from one read to the next
} // namespace

bool get_str_dup(io::IStream& in, StrDup& v)
{
    // Most texts lie whole in the buffer: looked up where they lie, without a copy.
    if (std::string_view in_place; in.read_string_in_place(in_place)) {
        v = recent_texts.find_or_pool(in_place);
        return true;
    }
    const bool read = in.read_string(read_text);
    if (read)
        v = recent_texts.find_or_pool(read_text);
    if (read_text.capacity() > 4096)
        std::string().swap(read_text); // a long text's room is not kept
    return read;
}
bool get_bytes(io::IStream& in, void* data, std::size_t n) { return in.read(data, n); }
bool in_failed(const io::IStream& in) { return in.fail(); }

bool get_count(io::IStream& in, std::int32_t& count, std::size_t min_element_bytes)
{
    count = 0;
    return io::read_count(in, count, min_element_bytes);
}

} // namespace korvo::game::logic::rec
