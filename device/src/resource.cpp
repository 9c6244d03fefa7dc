// Registration of video-memory resources with their device.
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/resource.h"

#include "k/g/d3d/device.h"

namespace korvo::g::d3d {

Resource::Resource(Device* device) : m_device(device)
{
    if (m_device)
        m_device->add_resource(this);
}

Resource::~Resource()
{
    if (m_device)
        m_device->remove_resource(this);
}

// A null device only detaches. Video memory is freed while m_device still names the old device,
// because freeing may need it; on_attach runs once the new device is set and knows the resource.
void Resource::attach(Device* device)
{
    if (device == m_device)
        return;
    if (m_device) {
        free_video_mem();
        m_device->remove_resource(this);
    }
    m_device = device;
    if (m_device) {
        m_device->add_resource(this);
        on_attach();
    }
}

} // namespace korvo::g::d3d
