#include "game/logic/level/record_io.h"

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
// of the process-wide pool (a hash, its lock and a probe). Pooled texts live until the
// process ends, so a handle kept here never dangles.
class RecentTexts {
public:
    StrDup find_or_pool(std::string_view text)
    {
        StrDup& slot = m_slots[slot_of(text)];
        if (slot.view() != text)
            slot = StrDup(text);
        return slot;
    }

private:
    static constexpr std::size_t slots = 64;
    static std::size_t slot_of(std::string_view text)
    {
        if (text.empty())
            return 0;
        const auto first = static_cast<unsigned char>(text.front());
        const auto last = static_cast<unsigned char>(text.back());
        return (text.size() * 7 + first * 3 + last) % slots;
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
void set_failed(io::IStream& in) { in.setstate(io::Stream::failbit); }

bool get_count(io::IStream& in, std::int32_t& count, std::size_t min_element_bytes)
{
    count = 0;
    return io::read_count(in, count, min_element_bytes);
}

} // namespace korvo::game::logic::rec
