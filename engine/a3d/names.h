#pragma once
// The names animation classes are stored under, and the reference records that hold
// tracks, texture animations and cameras in a stream.
#include <memory>
#include <string>
#include <typeinfo>

#include "k/io/shared.h"

namespace korvo::engine::a3d {

// Makes the factories of every animation class, with the old names that older files
// use; the first call does the work.
void register_classes();

// The name a class is stored under (its factory's name); classes of other subsystems
// answer their type name.
const std::string& stored_name(const std::type_info& type);
inline const std::string& stored_name(const io::Object& object) { return stored_name(typeid(object)); }

// An object record under the object's stored name (none writes the null record).
void write_named(io::OStream& out, const io::Object* object);

// Records inside records (a list inside a camera inside a reference, ...): a damaged stream
// could nest them without end, so nesting deeper than any animation needs fails the stream
// before the stack runs out.
class NestingGuard {
public:
    static constexpr int max_depth = 32;
    explicit NestingGuard(io::IStream& in) : m_ok(++depth() <= max_depth)
    {
        if (!m_ok)
            in.setstate(io::Stream::failbit);
    }
    ~NestingGuard() { --depth(); }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    explicit operator bool() const { return m_ok; }

private:
    static int& depth()
    {
        thread_local int value = 0;
        return value;
    }
    bool m_ok;
};

// A reference record: the pointee's record under its stored name, then its count record.
template <class T>
void write_ref(io::OStream& out, const std::shared_ptr<T>& ptr)
{
    io::write_ptr(out, ptr, ptr ? stored_name(*ptr) : stored_name(typeid(T)));
}
// Reads a reference record; a pointee of another class fails the stream.
template <class T>
void read_ref(io::IStream& in, std::shared_ptr<T>& ptr)
{
    NestingGuard guard(in);
    if (!guard)
        return;
    std::shared_ptr<io::Object> object;
    io::read_ptr(in, object);
    ptr = std::dynamic_pointer_cast<T>(object);
    if (object && !ptr)
        in.setstate(io::Stream::failbit);
}

} // namespace korvo::engine::a3d
