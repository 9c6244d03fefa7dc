#pragma once
// The plain values, strings and lists of the level records, written through the object
// streams: little-endian raw bytes, strings as an int32 length and the bytes, lists as an
// int32 count (-2 is a marker followed by the real count) and the elements.
#include <cstddef>
#include <cstdint>
#include <string>

#include "k/str_dup.h"

namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::game::logic::rec {

void put_u8(io::OStream& out, std::uint8_t v);
void put_bool(io::OStream& out, bool v);
void put_i32(io::OStream& out, std::int32_t v);
void put_f32(io::OStream& out, float v);
void put_string(io::OStream& out, const std::string& v);
void put_str_dup(io::OStream& out, const StrDup& v);
bool out_failed(const io::OStream& out);

bool get_u8(io::IStream& in, std::uint8_t& v);
bool get_bool(io::IStream& in, bool& v);
bool get_i32(io::IStream& in, std::int32_t& v);
bool get_f32(io::IStream& in, float& v);
bool get_string(io::IStream& in, std::string& v);
bool get_str_dup(io::IStream& in, StrDup& v);
bool get_bytes(io::IStream& in, void* data, std::size_t n);
bool in_failed(const io::IStream& in);
// Marks the stream failed (a count or length that the remaining bytes cannot hold).
void set_failed(io::IStream& in);

// Reads a list count (the -2 marker followed by the real count is accepted). A count
// that is negative, or larger than the bytes left could hold at min_element_bytes per
// element, is refused: the stream is failed and logged, and the answer is false.
bool get_count(io::IStream& in, std::int32_t& count, std::size_t min_element_bytes);

template <class List, class WriteOne>
void put_list(io::OStream& out, const List& list, WriteOne write_one)
{
    put_i32(out, static_cast<std::int32_t>(list.size()));
    for (const auto& element : list) {
        if (out_failed(out))
            break;
        write_one(element);
    }
}

// Empties the list, then appends a default element and reads it, count times; stops at
// the first failed element (what was read so far stays).
template <class List, class ReadOne>
bool get_list(io::IStream& in, List& list, std::size_t min_element_bytes, ReadOne read_one)
{
    list.clear();
    std::int32_t count = 0;
    if (!get_count(in, count, min_element_bytes))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        list.emplace_back();
        read_one(list.back());
        if (in_failed(in))
            return false;
    }
    return true;
}

} // namespace korvo::game::logic::rec
