#pragma once
// Runs of vertices written into the device's shared dynamic vertex buffers:
// chunks are appended after what the frame wrote before (no-overwrite) and the
// buffer starts over (discard) when full. A run larger than the buffer is cut
// into buffer-sized runs of whole primitives.
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/device.h"
#include "k/g/d3d/vertex_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace korvo::g::d3d {

// Pre-transformed vertex (40 bytes).
struct _D3DTLVERTEX {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float tu, tv, tu2, tv2;
    static constexpr DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
};
static_assert(sizeof(_D3DTLVERTEX) == 40);

// Pre-transformed vertex of a blit (28 bytes): one texture set and no specular,
// which is all a blit draws with; thousands of sprites a frame then carry less
// than three quarters of the bytes through every copy and every vertex fetch.
struct SpriteVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float tu, tv;
    static constexpr DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
};
static_assert(sizeof(SpriteVertex) == 28);

// Untransformed vertex (36 bytes): object-space position through the world,
// view and projection transforms.
struct _D3DVERTEX {
    float x, y, z;
    uint32_t diffuse, specular;
    float tu, tv, tu2, tv2;
    static constexpr DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
};
static_assert(sizeof(_D3DVERTEX) == 36);

template <class Vertex>
class BatchRenderer {
public:
    static constexpr UINT stride = sizeof(Vertex);

    ~BatchRenderer()
    {
        if (m_begun)
            end();
    }

    void begin(Device* device, int triangles)
    {
        if (m_begun)
            return;
        m_device = device;
        m_capacity = 3 * triangles <= 65534 ? uint16_t(3 * triangles) : uint16_t(60000);
        m_buffer = device->dynamic_vertex_buffer(Vertex::fvf, stride, m_capacity, 0);
        if (device->d3d_device() && device->fvf() != Vertex::fvf)
            device->set_fvf(Vertex::fvf);
        m_buffer->set_stream_source(0, stride, 0);
        m_first = 0;
        m_begun = true;
    }

    // Writes vertices in runs of whole primitives that fit the buffer.
    void write(const Vertex* vertices, uint32_t count)
    {
        const uint32_t room = std::max<uint32_t>(3, (m_buffer->size() / stride - 1) / 3 * 3);
        while (count > 0) {
            const uint32_t k = std::min(count, std::min<uint32_t>(room, 60000));
            put(vertices, k);
            vertices += k;
            count -= k;
        }
    }

    // Room for a whole number of primitives of a size known when compiling (a
    // blit's quad), which the caller fills in place: its vertices go straight
    // from registers into the buffer, where building them aside and copying the
    // block costs more per sprite than the bytes themselves. The common case,
    // room left in the chunk locked already, is inlined; only opening a chunk is
    // a call.
    template <uint32_t N>
    [[gnu::always_inline]] Vertex* append()
    {
        static_assert(N % 3 == 0 && N <= 3 * 1024, "whole primitives that fit any buffer");
        uint8_t* out;
        if (m_locked && m_pending + N <= m_capacity) {
            out = m_chunk + size_t(m_pending) * stride;
            m_pending = uint16_t(m_pending + N);
        } else {
            out = room(N);
        }
        return reinterpret_cast<Vertex*>(out);
    }

    void flush()
    {
        if (m_locked) {
            m_buffer->unlock();
            m_locked = false;
            if (m_pending)
                draw_pending();
            m_pending = 0;
        }
    }

    void end()
    {
        flush();
        m_begun = false;
    }

    uint16_t capacity() const { return m_capacity; }
    bool begun() const { return m_begun; }
    // What the pending vertices are drawn as: triangle lists unless told otherwise. A
    // batch of strips or fans holds one run at a time (write cuts runs in threes).
    void set_primitive_type(D3DPRIMITIVETYPE type) { m_type = type; }
    // The primitives n vertices make as one run of the type.
    static UINT primitives(D3DPRIMITIVETYPE type, uint32_t n)
    {
        switch (type) {
        case D3DPT_POINTLIST: return UINT(n);
        case D3DPT_LINELIST: return UINT(n / 2);
        case D3DPT_TRIANGLELIST: return UINT(n / 3);
        default: return n >= 2 ? UINT(n - 2) : 0;
        }
    }

private:
    void put(const Vertex* vertices, uint32_t k) { std::memcpy(room(k), vertices, size_t(k) * stride); }

    // Where the next k vertices go, after those written before (k fits the buffer).
    uint8_t* room(uint32_t k)
    {
        if (m_capacity < m_pending + k) {
            if (m_capacity < k)
                m_capacity = uint16_t(k);
            flush();
            lock_next();
        } else if (!m_locked) {
            lock_next();
        }
        uint8_t* out = m_chunk + size_t(m_pending) * stride;
        m_pending = uint16_t(m_pending + k);
        return out;
    }

    // A chunk starts at the first whole vertex from where the last lock ended
    // (another batch's vertices may have left it off a vertex boundary), so the
    // chunks of a frame lie end to end and a backend may draw them as one run.
    void lock_next()
    {
        const uint32_t bytes = uint32_t(m_capacity) * stride;
        const uint32_t start = (m_buffer->position() + stride - 1) / stride * stride;
        if (start + bytes < m_buffer->size()) {
            m_chunk = static_cast<uint8_t*>(m_buffer->lock(start, bytes, D3DLOCK_NOOVERWRITE));
            m_first = int32_t(start / stride);
        } else {
            m_chunk = static_cast<uint8_t*>(m_buffer->lock(0, std::min(bytes, m_buffer->size()), D3DLOCK_DISCARD));
            m_first = 0;
        }
        m_pending = 0;
        m_locked = true;
    }

    void draw_pending() { m_device->draw_primitive(m_type, UINT(m_first), primitives(m_type, m_pending)); }

    Device* m_device = nullptr;
    D3DPRIMITIVETYPE m_type = D3DPT_TRIANGLELIST;
    uint16_t m_capacity = 0;
    int32_t m_first = 0;
    uint16_t m_pending = 0;
    bool m_begun = false;
    VertexBuffer* m_buffer = nullptr;
    uint8_t* m_chunk = nullptr;
    bool m_locked = false;
};

} // namespace korvo::g::d3d
