#pragma once
// Small saved classes shared by the stream, registry, holder and clone tests.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "k/clone.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"

namespace korvo::test_io {

struct Point : io::Object {
    std::int32_t x = 0;
    std::int32_t y = 0;
    Point() = default;
    Point(std::int32_t ax, std::int32_t ay) : x(ax), y(ay) {}
    void save(io::OStream& out) const override
    {
        io::write_version(out, 0);
        out << x << y;
    }
    void load(io::IStream& in) override
    {
        io::read_version(in, 0, "Point");
        in >> x >> y;
    }
};

// A graph node: counts the live nodes, deep-copies its pointers when cloned.
struct Node : io::Object {
    static inline int alive = 0;
    std::int32_t value = 0;
    std::shared_ptr<Node> left;
    std::shared_ptr<Node> right;
    std::weak_ptr<Node> back;

    Node() { ++alive; }
    explicit Node(std::int32_t v) : value(v) { ++alive; }
    Node(const Node& other)
        : value(other.value), left(clone_shared(other.left)), right(clone_shared(other.right))
    {
        ++alive;
        if (auto b = other.back.lock())
            back = clone_shared(b);
    }
    ~Node() override { --alive; }
    void save(io::OStream& out) const override
    {
        io::write_version(out, 1);
        out << value << left << right << back;
    }
    void load(io::IStream& in) override
    {
        int version = io::read_version(in, 1, "Node");
        in >> value >> left >> right;
        if (version >= 1)
            in >> back;
    }
};

// Reads 4 bytes fewer than it writes.
struct Short : io::Object {
    void save(io::OStream& out) const override { out << std::int32_t(1) << std::int32_t(2); }
    void load(io::IStream& in) override
    {
        std::int32_t a = 0;
        in >> a;
    }
};

// Has no factory: cannot be read back.
struct Unregistered : io::Object {
    std::int32_t payload = 7;
    void save(io::OStream& out) const override { out << payload; }
    void load(io::IStream& in) override { in >> payload; }
};

// Registered only by the test that asks for its factory on first use.
struct Lazy : io::Object {
    void save(io::OStream&) const override {}
    void load(io::IStream&) override {}
};

inline Factory<Point> point_factory;
inline Factory<Node> node_factory;
inline Factory<Short> short_factory;

// The bytes of a value as they lie in a stream.
template <class T>
std::string bytes_of(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}
inline std::string u32(std::uint32_t v) { return bytes_of(v); }
inline std::string i32(std::int32_t v) { return bytes_of(v); }
inline std::string text(const std::string& s) { return i32(static_cast<std::int32_t>(s.size())) + s; }

inline std::uint32_t u32_at(const std::string& bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

} // namespace korvo::test_io
