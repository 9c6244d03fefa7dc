#pragma once
// The Direct3D-9-shaped vocabulary the device layer's headers name, as the
// platform declares it: the scalar types, the state and format enumerations
// (opaque here), the records and the interfaces, declared but not defined.
// Sources that use their values or members include "platform/d3d9/d3d9.h";
// korvo::g::d3d code says D3DFORMAT, IDirect3DDevice9 and so on.
#include <memory>

#include "platform/d3d9/d3d9_names.h"

namespace korvo::g::d3d {
using namespace ::platform::d3d9;

// A record of the platform held by value in a type whose header only names
// it: zero-initialised, copied by value. Code that makes, copies or destroys
// the holder includes the record's definition.
template <class T>
class Held {
public:
    Held() : m_p(new T{}) {}
    Held(const Held& o) : m_p(new T(*o.m_p)) {}
    Held& operator=(const Held& o)
    {
        *m_p = *o.m_p;
        return *this;
    }
    Held& operator=(const T& v)
    {
        *m_p = v;
        return *this;
    }
    ~Held() { delete m_p; }
    T& operator*() { return *m_p; }
    const T& operator*() const { return *m_p; }
    T* operator->() { return m_p; }
    const T* operator->() const { return m_p; }
    T* get() { return m_p; }
    const T* get() const { return m_p; }

private:
    T* m_p;
};

} // namespace korvo::g::d3d
