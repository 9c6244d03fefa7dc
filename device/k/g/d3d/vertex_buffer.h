#pragma once
// A vertex buffer of the device; the shared dynamic ones come from
// Device::dynamic_vertex_buffer and are owned by the device.
#include "k/g/d3d/resource.h"

#include <cstdint>

namespace korvo::g::d3d {

class VertexBuffer : public ResourceD3D<IDirect3DVertexBuffer9> {
public:
    explicit VertexBuffer(Device* device);
    ~VertexBuffer() override;

    void restore() override;
    void free_video_mem() override;

    // Size is rounded up to a multiple of 32; the position goes back to 0.
    void setup(uint32_t size, uint32_t usage, D3DPOOL pool);
    // Makes the Direct3D buffer when needed and locks; discard and no-overwrite
    // locks move the position past the locked range.
    void* lock(uint32_t offset, uint32_t size, uint32_t flags);
    void unlock();
    // Binds to stream 0 (the stream argument is kept for the callers' sake).
    void set_stream_source(uint32_t stream, uint32_t stride, uint32_t offset);
    // No room left: the next writer locks with discard.
    void rewind() { m_position = m_size; }

    uint32_t size() const { return m_size; }
    uint32_t position() const { return m_position; }
    uint32_t usage() const { return m_usage; }
    D3DPOOL pool() const { return m_pool; }
    int32_t lock_count() const { return m_lock_count; }
    IDirect3DVertexBuffer9* buffer() const { return m_object; }

private:
    uint32_t m_position = 0;
    uint32_t m_usage = 0;
    D3DPOOL m_pool{}; // default
    uint32_t m_size = 0;
    int32_t m_lock_count = 0;
};

} // namespace korvo::g::d3d
