#include "game/logic/level/record_io.h"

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
bool get_str_dup(io::IStream& in, StrDup& v)
{
    std::string text;
    if (!in.read_string(text))
        return false;
    v = StrDup(text);
    return true;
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
