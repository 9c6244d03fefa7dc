#pragma once
// The plain values, strings and lists of the level records, written through the object
// streams: little-endian raw bytes, strings as an int32 length and the bytes, lists as an
// int32 count (-2 is a marker followed by the real count) and the elements.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "k/math/vector2.h"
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
// The stream's form of a text whose length (neither 0 nor the null marker) and first byte
// were read together with the bytes before them: reads the rest as get_string would.
bool get_string_rest(io::IStream& in, std::string& v, std::uint32_t length, char first);
// The length get_string reads as the null text (an empty one).
inline constexpr std::uint32_t null_string_length = 0xFFFFFFFFu;
bool get_bytes(io::IStream& in, void* data, std::size_t n);
bool in_failed(const io::IStream& in);

// A run of plain values laid out in a byte array in the record's order, so that a record
// of many fields goes to the stream in one write (put_raw) and comes back in one read
// (get_bytes): the bytes are the same as writing the values one by one.
class Packer {
public:
    explicit Packer(unsigned char* at) : m_at(at) {}
    void u8(std::uint8_t v) { *m_at++ = v; }
    void flag(bool v) { *m_at++ = v ? 1 : 0; }
    void i32(std::int32_t v) { raw(&v, 4); }
    void f32(float v) { raw(&v, 4); }
    void point(const math::Point2F& p)
    {
        f32(p.x);
        f32(p.y);
    }
    // The stream's form of a text: an int32 length, then the bytes.
    void string(std::string_view v)
    {
        i32(static_cast<std::int32_t>(v.size()));
        raw(v.data(), v.size());
    }
    // The bytes string() takes for the text.
    static std::size_t string_bytes(std::string_view v) { return 4 + v.size(); }
    void raw(const void* data, std::size_t n)
    {
        std::memcpy(m_at, data, n);
        m_at += n;
    }
    unsigned char* at() const { return m_at; }

private:
    unsigned char* m_at;
};

class Unpacker {
public:
    explicit Unpacker(const unsigned char* at) : m_at(at) {}
    void u8(std::uint8_t& v) { v = *m_at++; }
    void flag(bool& v) { v = *m_at++ != 0; }
    void i32(std::int32_t& v) { raw(&v, 4); }
    void f32(float& v) { raw(&v, 4); }
    void point(math::Point2F& p)
    {
        f32(p.x);
        f32(p.y);
    }
    void raw(void* data, std::size_t n)
    {
        std::memcpy(data, m_at, n);
        m_at += n;
    }

private:
    const unsigned char* m_at;
};

// Writes n bytes as they stand, like a run of plain values (nothing once the stream failed).
void put_raw(io::OStream& out, const void* data, std::size_t n);
// Room for the next n bytes right in the stream's buffer, to be filled whole, or none
// (a failed stream, or no room at hand: then pack elsewhere and put_raw).
unsigned char* put_room(io::OStream& out, std::size_t n);

// Writes the n bytes that fill packs through the Packer it is given, in one write:
// straight into the stream's buffer when it has the room, else through a copy. Nothing
// is written once the stream has failed.
template <class Fill>
void put_packed(io::OStream& out, std::size_t n, Fill&& fill)
{
    if (unsigned char* room = put_room(out, n)) {
        Packer packer(room);
        fill(packer);
        return;
    }
    if (out_failed(out))
        return;
    constexpr std::size_t stack_bytes = 512;
    unsigned char stack[stack_bytes];
    std::unique_ptr<unsigned char[]> heap(n > stack_bytes ? new unsigned char[n] : nullptr);
    unsigned char* bytes = heap ? heap.get() : stack;
    Packer packer(bytes);
    fill(packer);
    put_raw(out, bytes, n);
}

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
    // The count already fits the bytes left; the cap keeps a long damaged list from
    // taking its whole room before its elements are seen.
    if constexpr (requires { list.reserve(std::size_t{}); })
        list.reserve(static_cast<std::size_t>(count < 1024 ? count : 1024));
    for (std::int32_t i = 0; i < count; ++i) {
        list.emplace_back();
        read_one(list.back());
        if (in_failed(in))
            return false;
    }
    return true;
}

} // namespace korvo::game::logic::rec
