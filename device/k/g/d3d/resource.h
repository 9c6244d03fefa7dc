#pragma once
// Video-memory resources of the device: each registers with its device when it
// is made, gives its video memory up when the device asks (before a reset and
// before release) and makes its Direct3D object again at its next use.
#include "k/g/d3d/types.h"

namespace korvo::g::d3d {

class Device;

class Resource {
public:
    explicit Resource(Device* device);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // Makes again what a device reset destroyed.
    virtual void restore() {}
    // Releases what lives in video memory.
    virtual void free_video_mem() {}
    // Called after the resource joined a device's list.
    virtual void on_attach() {}

    // Moves the resource to another device (nothing for the same one).
    void attach(Device* device);
    Device* device() const { return m_device; }

protected:
    Device* m_device;
};

// A resource around one Direct3D object, which it owns one reference of.
template <class Interface>
class ResourceD3D : public Resource {
public:
    using Resource::Resource;
    ~ResourceD3D() override { release_object(); }

protected:
    void release_object()
    {
        if (m_object)
            m_object->Release();
        m_object = nullptr;
    }
    Interface* m_object = nullptr;
};

} // namespace korvo::g::d3d
