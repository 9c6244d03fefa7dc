// Vertex buffers and the device's pool of shared dynamic vertex buffers.
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/vertex_buffer.h"

#include "k/g/d3d/device.h"
#include "k/g/d3d/excd3d.h"

namespace korvo::g::d3d {

VertexBuffer::VertexBuffer(Device* device) : ResourceD3D(device) {}

VertexBuffer::~VertexBuffer() { VertexBuffer::free_video_mem(); }

// The Direct3D buffer is made on first use and again after free_video_mem; its contents aren't
// restored.
void VertexBuffer::restore()
{
    if (!m_object && m_device)
        m_object = m_device->create_vertex_buffer(m_size, m_usage, 0, m_pool);
}

// Only default-pool buffers must go before a device reset; Direct3D keeps the others itself.
void VertexBuffer::free_video_mem()
{
    if (m_object && m_pool == D3DPOOL_DEFAULT)
        release_object();
}

// Only records the values, so it must run before the first restore to take effect. The size is
// rounded up to a multiple of 32: 100 becomes 128.
void VertexBuffer::setup(uint32_t size, uint32_t usage, D3DPOOL pool)
{
    m_size = (size + 31) / 32 * 32;
    m_usage = usage;
    m_pool = pool;
    m_position = 0;
}

void* VertexBuffer::lock(uint32_t offset, uint32_t size, uint32_t flags)
{
    restore();
    void* data = nullptr;
    check_res(m_object->Lock(offset, size, &data, flags));
    // Counted only after the lock succeeded, so each unlock has a partner. dynamic_vertex_buffer
    // passes over buffers whose count isn't 0.
    ++m_lock_count;
    // Remembers where appended data ends: offset 640 and size 320 give 960. A lock without these
    // flags leaves the position alone.
    if (flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE))
        m_position = offset + size;
    return data;
}

void VertexBuffer::unlock()
{
    if (m_object)
        check_res(m_object->Unlock());
    --m_lock_count;
}

// The stream number is ignored; the buffer goes to stream 0.
void VertexBuffer::set_stream_source(uint32_t, uint32_t stride, uint32_t offset)
{
    restore();
    m_device->set_stream_source_if_changed(0, m_object, stride, offset);
}

namespace {

void trace_summary(const ResourceRegistry& registry)
{
    uint64_t total = 0;
    for (const auto& b : registry.dynamic_vertex_buffers)
        total += b->size();
    trace("Summary size of dynamic vertex buffers = %d in %d buffers", int(total),
          int(registry.dynamic_vertex_buffers.size()));
}

} // namespace

// Returns the first unlocked buffer if it is large enough, and otherwise puts a larger one in its
// place. The registry owns the result, so a pointer kept from an earlier call may end with such a
// replacement.
VertexBuffer* Device::dynamic_vertex_buffer(DWORD, UINT stride, UINT count, DWORD usage)
{
    // The minimum makes reuse likelier: stride 32 and 100 vertices ask for 320000 bytes.
    if (count < 10000)
        count = 10000;
    const uint32_t wanted = stride * count;
    const uint32_t flags = usage | D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    auto& list = m_registry->dynamic_vertex_buffers;
    for (auto& buffer : list) {
        if (buffer->lock_count() != 0)
            continue;
        if (buffer->size() >= wanted)
            return buffer.get();
        auto larger = std::make_shared<VertexBuffer>(this);
        larger->setup(wanted, flags, D3DPOOL_DEFAULT);
        buffer = larger;
        trace_summary(*m_registry);
        return larger.get();
    }
    auto added = std::make_shared<VertexBuffer>(this);
    // A buffer added to the list gets some spare room: 320500 bytes, rounded up to 320512 by
    // setup.
    added->setup(wanted + 500, flags, D3DPOOL_DEFAULT);
    list.push_back(added);
    trace_summary(*m_registry);
    return added.get();
}

} // namespace korvo::g::d3d
