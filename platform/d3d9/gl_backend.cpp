// The OpenGL 3.3 core backend. Every render-target texture is a framebuffer whose
// row 0 is the surface's top row, so textures, targets and read-backs share
// Direct3D's top-left layout. The back buffer is the window's own framebuffer when
// it matches (size, depth, alpha): drawing into it flips y in the vertex stage, the
// viewport, the scissor and the winding, read-backs and copies flip their rows, and
// Present only swaps. Otherwise the back buffer is an off-screen target that Present
// flips onto the window.
#include "platform/d3d9/core.h"
#include "platform/d3d9/formats.h"
#include "platform/d3d9/gl_shader.h"
#include "platform/os/log_sink.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace platform::d3d9::detail {
namespace {

constexpr const char* channel = "platform.d3d9";

// Whether the GL draws on the CPU: the Mesa software rasterisers.
bool software_rasteriser()
{
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    return renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
}

uint64_t next_texture_id()
{
    static uint64_t id = 0;
    return ++id;
}

// Makes a backend's context current (several devices may live at once).
void make_current(SDL_Window* window, SDL_GLContext context)
{
    if (context && SDL_GL_GetCurrentContext() != context)
        SDL_GL_MakeCurrent(window, context);
}

// What every 32-bit texture and every target is stored as. Asked for without a size,
// the GL stores the bytes the uploads bring (B, G, R, A: GL_BGRA words), so Mesa copies
// rows in and out as they are; asked for as GL_RGBA8 it keeps R, G, B, A and swizzles
// every texel on the way in and out. One storage for these pictures and the targets
// alike keeps a software rasteriser to one shader per state for whichever of them it
// samples; the 16-bit pictures below cost it a variant more for a state that samples
// them, which their halved memory pays for.
constexpr GLint texel_storage = GL_RGBA;

// A 16-bit picture handed over in its own layout, so that the GL stores it at two
// bytes a texel (Mesa keeps what it is given when the internal format names no size)
// instead of the four its colour words would take, and no row is widened on the way.
// The layouts match Direct3D's bit for bit: red in the top five bits of R5G6B5, and
// alpha in the top bits of the BGRA words of the others. The formats with an unused
// alpha bit are left out, since the GL would keep whatever that bit holds.
struct PackedTexels {
    GLint storage;
    GLenum format;
    GLenum type;
};
const PackedTexels* packed_texels(D3DFORMAT format)
{
    static const PackedTexels r5g6b5{GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    static const PackedTexels a1r5g5b5{GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    static const PackedTexels a4r4g4b4{GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    switch (format) {
    case D3DFMT_R5G6B5: return &r5g6b5;
    case D3DFMT_A1R5G5B5: return &a1r5g5b5;
    case D3DFMT_A4R4G4B4: return &a4r4g4b4;
    default: return nullptr;
    }
}

// Draws may wait in the backend's batch; a texture they use flushes them
// before it goes.
struct PendingDraws {
    virtual void flush_pending() = 0;

protected:
    ~PendingDraws() = default;
};

struct GlTexture final : BackendData {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    PendingDraws* owner = nullptr;
    // GL names come back after deletion; this id never does, so a binding
    // cache keyed by it cannot mistake a new texture for a deleted one.
    const uint64_t id = next_texture_id();
    GLuint texture = 0;
    GLuint framebuffer = 0;
    uint64_t version = 0;
    uint64_t palette_version = 0;
    bool gpu_newer = false; // rendered into since the memory copy was made
    ~GlTexture() override
    {
        make_current(window, context);
        if (owner)
            owner->flush_pending();
        if (framebuffer)
            glDeleteFramebuffers(1, &framebuffer);
        if (texture)
            glDeleteTextures(1, &texture);
    }
};

GLenum blend_factor(DWORD b, bool alpha)
{
    switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: case D3DBLEND_BOTHSRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: case D3DBLEND_BOTHINVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return alpha ? GL_DST_ALPHA : GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return alpha ? GL_ONE_MINUS_DST_ALPHA : GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

// Destination factor of the two "both" modes follows from the source.
GLenum dest_factor(DWORD src, DWORD dst, bool alpha)
{
    if (src == D3DBLEND_BOTHSRCALPHA)
        return GL_ONE_MINUS_SRC_ALPHA;
    if (src == D3DBLEND_BOTHINVSRCALPHA)
        return GL_SRC_ALPHA;
    return blend_factor(dst, alpha);
}

GLenum blend_op(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum compare(DWORD f)
{
    switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLint address(DWORD a)
{
    switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

GLenum primitive(D3DPRIMITIVETYPE t)
{
    switch (t) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

GLuint compile(GLenum kind, const char* source)
{
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[2048];
        glGetShaderInfoLog(s, sizeof text, nullptr, text);
        platform::log(LogLevel::error, channel, "shader compile failed: %s", text);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The sizes the streams grow to when frames keep going round them, and that bound
// the draws gathered into one. They start at a sixteenth of that: the GL zeroes a
// buffer's storage when it makes it, and most frames need no more.
constexpr GLsizeiptr stream_size = 16 << 20;
constexpr GLsizeiptr index_stream_size = 4 << 20;
constexpr GLsizeiptr stream_start_size = stream_size / 16;
constexpr GLsizeiptr index_stream_start_size = index_stream_size / 16;

// A stream buffer written front to back; when the next bytes do not fit,
// writing starts again at the front of the same storage. Keeping the one
// storage spares the page faults of fresh storage at every turn.
//
// Mapped for each write, the first write after a turn maps synchronised: the GL
// then lets it in only once the draws sent before have read what they need.
// Every other write is unsynchronised, as it lands where no draw sent so far
// reads. No fence is needed: a fence per frame makes the software rasteriser
// flush its scene at each present, and where a present is not a flush (an
// off-screen surface) it then draws every frame as its own scene, about twice
// the work of the scenes it would gather otherwise.
//
// Kept mapped for good (where the GL has immutable storage), callers write into
// the storage in place, and the GL no longer waits on a map: the storage is
// then a few parts, and writing leaves one for the next with a fence set behind
// the draws sent while in it, and waits for the fence the next part got when
// writing last left it, most of a round before. A few fences a round, seldom
// waited for long. A software rasteriser (llvmpipe, softpipe) has read a draw's
// vertices when the draw call returns (its scenes keep the transformed
// triangles, never the vertex buffer), so it needs no fence; a fence would make
// it flush the scene it is gathering and wait for every scene before, which are
// many frames in a row when presents are not flushes. Without fences nothing
// waits at a part's end, so the storage is then one part: a lock as large as the
// sprite batch's room (well over a quarter of the first storage) fits storage
// twice its size instead of four times, which the GL would make and zero at the
// first frame.
//
// The storage starts small and grows, for good, into storage twice as large (or
// as large as needed) when a reservation is larger than a part, or when writing
// would start again at the front a second time within one frame. Growing asks
// the caller first (`prepare`): it sends the draws that read the old storage and
// takes back what buffers wrote there, or refuses when that cannot be done now.
class StreamRing {
public:
    static constexpr int max_parts = 4;

    // `fences`: whether draws may read their vertices after the draw call has
    // returned, so writing again must wait for them.
    // `full`: the size that turns within a frame grow the storage to at most.
    void create(GLenum target, GLsizeiptr size, GLsizeiptr full, bool lasting, bool fences = true)
    {
        m_full = full;
        m_lasting = lasting;
        m_fences = fences;
        m_parts = fences ? max_parts : 1;
        m_target = target;
        m_size = size;
        glGenBuffers(1, &m_buffer);
        glBindBuffer(target, m_buffer);
        if (lasting && (epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage"))) {
            const GLbitfield bits = GL_MAP_WRITE_BIT | GL_MAP_READ_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
            glBufferStorage(target, size, nullptr, bits);
            m_map = static_cast<uint8_t*>(glMapBufferRange(target, 0, size, bits));
            if (m_map)
                return;
            glDeleteBuffers(1, &m_buffer);
            glGenBuffers(1, &m_buffer);
            glBindBuffer(target, m_buffer);
        }
        glBufferData(target, size, nullptr, GL_STREAM_DRAW);
    }

    void destroy()
    {
        for (GLsync& f : m_left) {
            if (f)
                glDeleteSync(f);
            f = nullptr;
        }
        if (m_buffer) {
            if (m_map) {
                glBindBuffer(m_target, m_buffer);
                glUnmapBuffer(m_target);
            }
            glDeleteBuffers(1, &m_buffer);
        }
        m_buffer = 0;
        m_map = nullptr;
    }

    // Room for bytes at `phase` past a multiple of align: the offset, or -1 when
    // they can never fit. submit() is called before writing moves on where draws
    // still waiting for what was written could not be sent otherwise.
    // `prepare`: true when the storage may be replaced now (see above).
    template <class Submit, class Prepare>
    GLsizeiptr reserve(GLsizeiptr bytes, GLsizeiptr align, Submit&& submit, Prepare&& prepare, GLsizeiptr phase = 0)
    {
        if (bytes <= 0)
            return -1;
        GLsizeiptr at = m_pos + ((phase - m_pos) % align + align) % align;
        const GLsizeiptr wanted = wanted_size(bytes + phase, at + bytes > m_size);
        if (wanted > m_size && prepare()) {
            grow(wanted);
            at = phase;
        }
        if (bytes + phase > m_size)
            return -1;
        if (!m_map) {
            if (at + bytes > m_size) {
                submit();
                ++m_lap;
                ++m_turns;
                m_wrapped = true;
                at = phase;
            }
            m_pos = at + bytes;
            return at;
        }
        const GLsizeiptr part = m_size / m_parts;
        if (bytes + phase > part) {
            // Larger than a part: after everything sent so far has been drawn.
            submit();
            ++m_lap;
            drain();
            m_part = int((phase + bytes - 1) / part);
            m_spanned = true;
            m_pos = phase + bytes;
            return phase;
        }
        bool turn = false;
        if (at + bytes > m_size) {
            turn = true;
            at = phase;
        } else if (at / part != (at + bytes - 1) / part) {
            at = (at + bytes - 1) / part * part + phase; // no bytes cross into the next part
        }
        if (turn || int(at / part) != m_part) {
            submit();
            if (turn) {
                ++m_lap;
                ++m_turns;
            }
            enter(int(at / part));
        }
        m_pos = at + bytes;
        return at;
    }

    // Goes on writing at `to`.
    void skip_to(GLsizeiptr to) { m_pos = to; }

    // Whether `bytes` from `from` are in the part writing is in, so they can be
    // handed out after bytes that end at `from` without moving on.
    bool within_part(GLsizeiptr from, GLsizeiptr bytes) const
    {
        if (!m_map)
            return from + bytes <= m_size;
        const GLsizeiptr part = m_size / m_parts;
        return from + bytes <= m_size && from / part == (from + bytes - 1) / part && from / part == m_part;
    }

    // Whether the draws may read bytes written at `at` in round `lap` where they
    // are, without a wait being due before that part is written again.
    bool current(GLsizeiptr at, uint64_t lap) const
    {
        return lap == m_lap && (!m_map || int(at / (m_size / m_parts)) == m_part);
    }

    // The bytes at the offset reserve gave.
    void write(GLsizeiptr at, const void* data, GLsizeiptr bytes)
    {
        if (m_map) {
            std::memcpy(m_map + at, data, size_t(bytes));
            return;
        }
        glBindBuffer(m_target, m_buffer);
        const GLbitfield sync = m_wrapped ? 0 : GL_MAP_UNSYNCHRONIZED_BIT;
        m_wrapped = false;
        void* out = glMapBufferRange(m_target, at, bytes, GL_MAP_WRITE_BIT | sync | GL_MAP_INVALIDATE_RANGE_BIT);
        if (out) {
            std::memcpy(out, data, size_t(bytes));
            glUnmapBuffer(m_target);
        } else {
            glBufferSubData(m_target, at, bytes, data);
        }
    }

    // A frame was presented: turns count anew.
    void new_frame() { m_turns = 0; }

    void bind() const { glBindBuffer(m_target, m_buffer); }
    uint8_t* mapped() const { return m_map; }
    GLsizeiptr position() const { return m_pos; }
    GLsizeiptr size() const { return m_size; }
    uint64_t lap() const { return m_lap; }

private:
    // The size the storage should have for `bytes` to be reserved (turning to the
    // front first when `turns`): its own unless they are larger than a part, or
    // it would turn a second time this frame while smaller than `m_full`.
    GLsizeiptr wanted_size(GLsizeiptr bytes, bool turns) const
    {
        const GLsizeiptr fit = m_map ? m_size / m_parts : m_size;
        GLsizeiptr target = m_size;
        if (bytes > fit) {
            target = m_map ? bytes * m_parts : bytes;
            if (target > m_full)
                target = std::max(m_full, bytes); // drawn alone once everything before it is
        } else if (turns && m_turns > 0 && m_size < m_full) {
            target = std::min(m_size * 2, m_full);
        }
        GLsizeiptr size = std::max<GLsizeiptr>(m_size, 1);
        while (size < target)
            size *= 2;
        return size;
    }

    // Fresh storage of `size` bytes, written from the front; bytes handed out
    // before are of an earlier round.
    void grow(GLsizeiptr size)
    {
        destroy();
        ++m_lap;
        m_pos = 0;
        m_part = 0;
        m_wrapped = false;
        m_spanned = false;
        create(m_target, size, m_full, m_lasting, m_fences);
    }

    // Writing leaves its part for the next.
    void enter(int next)
    {
        if (!m_fences) {
            m_part = next;
            return;
        }
        // Bytes handed out across parts have draws in each to wait for.
        for (int h = 0; h < m_parts; ++h) {
            if (h != m_part && !m_spanned)
                continue;
            if (m_left[h])
                glDeleteSync(m_left[h]);
            m_left[h] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        }
        m_spanned = false;
        m_part = next;
        wait(m_left[next]);
    }

    void drain()
    {
        if (!m_fences)
            return;
        GLsync now = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        wait(now);
        for (GLsync& f : m_left)
            wait(f);
    }

    static void wait(GLsync& fence)
    {
        if (!fence)
            return;
        while (glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000) == GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(fence);
        fence = nullptr;
    }

    GLenum m_target = GL_ARRAY_BUFFER;
    GLuint m_buffer = 0;
    GLsizeiptr m_size = 0;
    GLsizeiptr m_full = 0;
    GLsizeiptr m_pos = 0;
    uint64_t m_lap = 0;
    int m_turns = 0;        // since the last present
    bool m_lasting = false; // kept mapped where the GL can
    uint8_t* m_map = nullptr;
    bool m_wrapped = false; // the next write is the first since starting again at the front
    int m_part = 0;         // where the last bytes handed out are
    bool m_spanned = false; // ... and they were larger than a part
    bool m_fences = true;
    int m_parts = max_parts; // what the storage is cut into for the fences
    GLsync m_left[max_parts] = {}; // set when writing last left each part
};

class GlBackend final : public Backend, public PendingDraws {
    struct Program;

public:
    void flush_pending() override { flush(); }

    ~GlBackend() override
    {
        if (!m_context)
            return;
        SDL_GL_MakeCurrent(m_window, m_context);
        m_pending_vertices = 0;
        for (auto& [key, program] : m_programs)
            glDeleteProgram(program.id);
        m_vertex_stream.destroy();
        m_index_stream.destroy();
        if (m_vao)
            glDeleteVertexArrays(1, &m_vao);
        if (m_samplers[0])
            glDeleteSamplers(2, m_samplers);
        if (m_warming_textures[0])
            glDeleteTextures(GLsizei(std::size(m_warming_textures)), m_warming_textures);
        m_back.reset();
        m_scratch_target.reset();
        m_fill.reset();
        if (m_depth)
            glDeleteRenderbuffers(1, &m_depth);
        SDL_GL_DeleteContext(m_context);
    }

    void current() { make_current(m_window, m_context); }

    HRESULT create(DeviceCore& device) override
    {
        m_device = &device;
        m_window = device.window();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        m_context = SDL_GL_CreateContext(m_window);
        if (!m_context) {
            platform::log(LogLevel::error, channel, "no OpenGL 3.3 core context: %s", SDL_GetError());
            return D3DERR_NOTAVAILABLE;
        }
        SDL_GL_MakeCurrent(m_window, m_context);
        SDL_GL_SetSwapInterval(device.params().PresentationInterval == D3DPRESENT_INTERVAL_ONE ? 1 : 0);
        platform::log(LogLevel::info, channel, "OpenGL %s on %s", (const char*)glGetString(GL_VERSION),
                      (const char*)glGetString(GL_RENDERER));
        // A context that cannot build our shaders is refused here. The program tried is the
        // one the first frame needs anyway; the all-zero fallback is made only when another
        // program fails to build.
        if (!program_for(picture_program_key()))
            return D3DERR_NOTAVAILABLE;
        glGenVertexArrays(1, &m_vao);
        glBindVertexArray(m_vao);
        m_software = software_rasteriser();
        m_gather = draw_gathering();
        m_vertex_stream.create(GL_ARRAY_BUFFER, stream_start_size, stream_size, true,
                               stream_sync() == StreamSync::fences || !m_software);
        // The gathered strips' and fans' indices; the vertex array keeps this binding.
        m_index_stream.create(GL_ELEMENT_ARRAY_BUFFER, index_stream_start_size, index_stream_size, false);
        glGenSamplers(2, m_samplers);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        return make_back_buffer(device);
    }

    void before_reset(DeviceCore&) override
    {
        current();
        flush();
        m_back.reset();
        if (m_depth)
            glDeleteRenderbuffers(1, &m_depth);
        m_depth = 0;
        m_bound_fbo = ~0u;
        m_state_version = 0;
        m_bound_ids[0] = m_bound_ids[1] = ~0ull;
    }

    HRESULT after_reset(DeviceCore& device) override
    {
        current();
        return make_back_buffer(device);
    }

    void clear(DeviceCore& device, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
               DWORD stencil) override
    {
        current();
        flush();
        bind_target(device);
        const D3DVIEWPORT9& vp = device.viewport();
        LONG x1 = LONG(vp.X), y1 = LONG(vp.Y), x2 = LONG(vp.X + vp.Width), y2 = LONG(vp.Y + vp.Height);
        if (device.render_state(D3DRS_SCISSORTESTENABLE)) {
            const RECT& s = device.scissor();
            x1 = std::max(x1, s.left), y1 = std::max(y1, s.top);
            x2 = std::min(x2, s.right), y2 = std::min(y2, s.bottom);
        }
        GLbitfield mask = 0;
        if (flags & D3DCLEAR_TARGET) {
            mask |= GL_COLOR_BUFFER_BIT;
            set_clear_colour(color);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        if (flags & D3DCLEAR_ZBUFFER) {
            mask |= GL_DEPTH_BUFFER_BIT;
            glClearDepth(z);
            glDepthMask(GL_TRUE);
        }
        if (flags & D3DCLEAR_STENCIL) {
            mask |= GL_STENCIL_BUFFER_BIT;
            glClearStencil(GLint(stencil));
        }
        const DWORD n = count ? count : 1;
        for (DWORD i = 0; i < n; ++i) {
            LONG a = x1, b = y1, c = x2, d = y2;
            if (count) {
                a = std::max(a, rects[i].x1), b = std::max(b, rects[i].y1);
                c = std::min(c, rects[i].x2), d = std::min(d, rects[i].y2);
            }
            if (c <= a || d <= b)
                continue;
            GLbitfield rest = mask;
            if ((mask & GL_COLOR_BUFFER_BIT) && !covers_target(device, a, b, c, d)) {
                clear_colour_by_copy(device, a, b, c, d, color);
                rest &= ~GLbitfield(GL_COLOR_BUFFER_BIT);
            }
            if (rest) {
                scissor(device, a, b, c, d);
                glClear(rest);
            }
        }
        mark_target_drawn(device);
        m_state_version = 0; // colour mask, depth mask and scissor were changed
    }

    // Triangles of consecutive draws that change no state are gathered into one GL
    // draw, sent when anything else happens; the blit path sends one small strip per
    // picture, and this keeps it from costing a draw each. Each draw's vertices go
    // straight into the stream after the last ones, so a run of lists is one range
    // drawn as it stands; once a strip or fan joins, the run is drawn through
    // indices (strips and fans keep their vertices once: only their indices repeat).
    void draw(DeviceCore& device, const DrawCall& call) override
    {
        current();
        if (fill_solid_rectangle(device, call))
            return;
        const bool triangles = call.type == D3DPT_TRIANGLELIST || call.type == D3DPT_TRIANGLESTRIP ||
                               call.type == D3DPT_TRIANGLEFAN;
        const bool unit_w = clip_w_is_one(call);
        if (m_pending_vertices > 0 && !(triangles && unit_w == m_pending_unit_w && can_append(device, call)))
            flush();
        if (m_pending_vertices == 0) {
            bind_target(device);
            if (m_state_version != device.state_version || unit_w != m_applied_unit_w) {
                apply_states(device, unit_w);
                m_state_version = device.state_version;
                m_applied_unit_w = unit_w;
            }
            bind_textures(device);
        }
        mark_target_drawn(device);
        if (!triangles) {
            const GLsizeiptr at = place_vertices(call, call.vertex_count);
            if (at >= 0) {
                glDrawArrays(primitive(call.type), GLint(first_vertex(at, call)), GLsizei(call.vertex_count));
                ++m_renderer_draws;
            }
            return;
        }
        if (m_pending_vertices == 0) {
            m_pending_unit_w = unit_w;
            m_pending_fvf = call.fvf;
            m_pending_stride = call.stride;
            m_pending_version = device.state_version;
            m_pending_target = device.render_target();
            for (DWORD stage = 0; stage < 2; ++stage)
                m_pending_textures[stage] = texture_version(device, stage);
        }
        append_triangles(call);
        if (!m_gather)
            flush();
    }

    uint64_t renderer_draws() const override { return m_renderer_draws; }

    void flush()
    {
        if (m_pending_vertices == 0)
            return;
        const UINT first = m_pending_first, count = m_pending_vertices;
        m_pending_vertices = 0;
        ++m_renderer_draws;
        if (!m_pending_indexed) {
            if (m_pending_starts.empty()) {
                glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(count));
                return;
            }
            glMultiDrawArrays(GL_TRIANGLES, m_pending_starts.data(), m_pending_counts.data(),
                              GLsizei(m_pending_starts.size()));
            m_pending_starts.clear();
            m_pending_counts.clear();
            return;
        }
        m_pending_indexed = false;
        const GLsizeiptr at = upload_indices();
        if (at >= 0)
            glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(m_pending_indices.size()), GL_UNSIGNED_INT,
                                     reinterpret_cast<const void*>(at), GLint(first));
        m_pending_indices.clear();
    }

    void present(DeviceCore& device, const RECT* source, const RECT* dest) override
    {
        current();
        flush();
        const Level& bb = device.back_buffer()->level();
        const LONG bw = LONG(bb.width), bh = LONG(bb.height);
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        RECT s = source ? *source : RECT{0, 0, bw, bh};
        RECT d = dest ? *dest : RECT{0, 0, w, h};
        const bool same = s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top;
        glDisable(GL_SCISSOR_TEST);
        if (m_window_back) {
            // The picture is in place already unless a part of it goes elsewhere or
            // the window changed size: then it is set aside and placed anew.
            const bool in_place = same && s.left == d.left && s.top == d.top && w == bw && h == bh;
            if (!in_place) {
                const LONG sw = s.right - s.left, sh = s.bottom - s.top;
                GlTexture* aside = scratch_target(UINT(std::max<LONG>(sw, 1)), UINT(std::max<LONG>(sh, 1)));
                glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, aside->framebuffer);
                glBlitFramebuffer(s.left, bh - s.bottom, s.right, bh - s.top, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT,
                                  GL_NEAREST);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, aside->framebuffer);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                glBlitFramebuffer(0, 0, sw, sh, d.left, h - d.bottom, d.right, h - d.top, GL_COLOR_BUFFER_BIT,
                                  same ? GL_NEAREST : GL_LINEAR);
            }
        } else {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_back->framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // The window's row 0 is its bottom row: flip while copying.
            glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, h - d.top, d.right, h - d.bottom,
                              GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
        }
        SDL_GL_SwapWindow(m_window);
        // A window's swap hands the frame to the renderer; an offscreen surface's
        // swap does nothing, and Mesa's software renderer would then keep binning
        // frame after frame (tens of megabytes) until its scene overflows. A flush
        // after a swap that did it already costs nothing.
        glFlush();
        m_vertex_stream.new_frame();
        m_index_stream.new_frame();
        m_bound_fbo = ~0u;
        m_state_version = 0;
        if (++m_presents == gl_warming_after_presents)
            warm_programs(device);
        if (m_presents >= gl_warming_after_presents && m_next_warmed_state < gl_warmed_picture_states)
            warm_picture_states(device);
    }

    // A software rasteriser builds a triangle set-up routine for each new set of
    // fragment inputs at the first draw that needs it, and keeps none of them on
    // disk: a few milliseconds, once per context. The picture program is made when
    // the device is made, but menus draw tinted pictures, so the plain picture's
    // set-up would be built in the middle of the first level's load, which the
    // player waits for. Once start-up is over (gl_warming_after_presents), every
    // program made but not yet drawn is drawn once, with its three vertices on one
    // point: the draw passes every stage of a picture's draw in the pictures' vertex
    // format and covers no pixel.
    void warm_programs(DeviceCore& device)
    {
        GLint first = -1;
        for (auto& [key, program] : m_programs) {
            if (program.drawn)
                continue;
            program.drawn = true;
            if (first < 0 && (first = place_warming_point(device)) < 0)
                return;
            use_warming_program(device, program);
            glDrawArrays(GL_TRIANGLES, first, 3);
            ++m_renderer_draws;
        }
        m_state_version = 0;
    }

    // Three vertices on one point in the pictures' vertex format, placed in this frame's
    // stream for the current target: a draw of them passes every stage of a picture's
    // draw and covers no pixel. The first vertex's index, or -1 when the stream is full.
    GLint place_warming_point(DeviceCore& device)
    {
        static constexpr DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
        static constexpr UINT stride = fvf_size(fvf);
        static constexpr uint8_t point[3 * stride] = {};
        bind_target(device);
        const DrawCall call{D3DPT_TRIANGLELIST, 1, 3, point, stride, fvf, true, nullptr, 0};
        const GLsizeiptr at = place_vertices(call, 3);
        return at < 0 ? -1 : GLint(first_vertex(at, call));
    }

    void use_warming_program(DeviceCore& device, const Program& program)
    {
        const Level& l = device.render_target()->level();
        glUseProgram(program.id);
        glUniform4f(program.loc[viewport], 0.0f, 0.0f, float(l.width), float(l.height));
        glUniform1f(program.loc[flip_y], 1.0f);
    }

    // The software rasteriser also builds a fragment routine for every set of states a
    // program is drawn with: the blending, each sampled texture's storage and filters,
    // and even whether each side of the texture is a power of two. It finds most of them
    // in its disk cache, but loading each still takes a tenth of a millisecond or more,
    // and a level's first frame draws pictures in about ten sets no menu drew before.
    // So once start-up is over, the states pictures are drawn with are drawn once each
    // with the warming point and small textures, for up to a millisecond a frame: a few
    // menu frames, or one state a frame while the disk cache is still empty, when each
    // costs a compilation. Pictures come in five kinds (see warmed_kinds), each filtered
    // or not, from a texture whose sides are each a power of two or not.
    static constexpr auto warming_share = std::chrono::milliseconds(1);
    struct WarmedKind {
        bool tinted;    // the texture times the vertices' colour, or the texture alone
        bool blended;   // alpha blending over the target
        bool sixteen;   // a 16-bit texture, or a 32-bit one
    };
    // A picture with alpha has a 32-bit texture and is blended; an opaque one has a
    // 16-bit texture and is drawn as it is, or blended when it is faded or tinted; a
    // tinted picture is always blended.
    static constexpr WarmedKind warmed_kinds[] = {
        {false, true, false}, {false, true, true}, {false, false, true}, {true, true, false}, {true, true, true}};
    static constexpr unsigned warmed_shapes = 4;
    static_assert(std::size(warmed_kinds) * 2 * warmed_shapes == gl_warmed_picture_states);

    void warm_picture_states(DeviceCore& device)
    {
        const auto until = std::chrono::steady_clock::now() + warming_share;
        const GLint first = place_warming_point(device);
        if (first < 0)
            return;
        // Texture i holds format i / 4 (32-bit, 16-bit) in shape i % 4 (both sides a
        // power of two, neither, only the width, only the height).
        static constexpr GLsizei shapes[warmed_shapes][2] = {{1, 1}, {3, 3}, {1, 3}, {3, 1}};
        if (!m_warming_textures[0]) {
            static constexpr uint8_t texels[3 * 3 * 4] = {};
            const PackedTexels* sixteen = packed_texels(D3DFMT_R5G6B5);
            glGenTextures(GLsizei(std::size(m_warming_textures)), m_warming_textures);
            glActiveTexture(GL_TEXTURE0);
            for (unsigned i = 0; i < std::size(m_warming_textures); ++i) {
                glBindTexture(GL_TEXTURE_2D, m_warming_textures[i]);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
                const GLsizei w = shapes[i % warmed_shapes][0], h = shapes[i % warmed_shapes][1];
                if (i < warmed_shapes)
                    glTexImage2D(GL_TEXTURE_2D, 0, texel_storage, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
                else
                    glTexImage2D(GL_TEXTURE_2D, 0, sixteen->storage, w, h, 0, sixteen->format, sixteen->type, texels);
            }
        }
        // Pictures write every channel and test no depth; the frame's last draw may not have.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        const GLuint sampler = m_samplers[0];
        glActiveTexture(GL_TEXTURE0);
        glBindSampler(0, sampler);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address(D3DTADDRESS_CLAMP));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address(D3DTADDRESS_CLAMP));
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, 0.0f);
        // State n: kind n / 8, filtered n / 4 % 2, shape n % 4, so that the program and the
        // blending change least often. A frame's draws in between leave their own states:
        // the first state of each frame sets all of its own.
        bool first_here = true;
        do {
            const unsigned n = m_next_warmed_state++;
            const WarmedKind& kind = warmed_kinds[n / (2 * warmed_shapes)];
            if (first_here || n % (2 * warmed_shapes) == 0) {
                if (Program* program = program_for(picture_program_key(kind.tinted))) {
                    program->drawn = true;
                    use_warming_program(device, *program);
                }
                if (kind.blended)
                    alpha_blending();
                else
                    glDisable(GL_BLEND);
            }
            if (first_here || n % warmed_shapes == 0) {
                const GLint filter = n / warmed_shapes % 2 ? GL_LINEAR : GL_NEAREST;
                glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
                glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
            }
            first_here = false;
            glBindTexture(GL_TEXTURE_2D, m_warming_textures[(kind.sixteen ? warmed_shapes : 0) + n % warmed_shapes]);
            glDrawArrays(GL_TRIANGLES, first, 3);
            ++m_renderer_draws;
        } while (m_next_warmed_state < gl_warmed_picture_states && std::chrono::steady_clock::now() < until);
        if (m_next_warmed_state == gl_warmed_picture_states) {
            glDeleteTextures(GLsizei(std::size(m_warming_textures)), m_warming_textures);
            std::fill(std::begin(m_warming_textures), std::end(m_warming_textures), 0u);
        }
        // The next draw applies its own states and binds its own textures again.
        m_state_version = 0;
        m_bound_ids[0] = m_bound_ids[1] = ~0ull;
    }

    // Source times its alpha plus the target times the rest, for colour and alpha alike,
    // exactly as a draw sets it (see apply_states).
    static void alpha_blending()
    {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(blend_factor(D3DBLEND_SRCALPHA, false),
                            dest_factor(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false),
                            blend_factor(D3DBLEND_SRCALPHA, true),
                            dest_factor(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true));
        glBlendEquationSeparate(blend_op(D3DBLENDOP_ADD), blend_op(D3DBLENDOP_ADD));
    }

    void read_back(DeviceCore& device, SurfaceImpl& surface) override
    {
        current();
        flush();
        GlTexture* t = target_of(surface);
        if (!t)
            return;
        Level& l = surface.level();
        std::vector<uint32_t> pixels(size_t(l.width) * l.height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t->framebuffer);
        glReadPixels(0, 0, GLsizei(l.width), GLsizei(l.height), GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        const D3DFORMAT format = surface.format();
        const bool bottom_up = is_window(t);
        for (UINT y = 0; y < l.height; ++y) {
            const UINT row = bottom_up ? l.height - 1 - y : y;
            row_from_argb(format, pixels.data() + size_t(row) * l.width, l.width, l.bits.data() + size_t(y) * l.pitch);
        }
        if (format == D3DFMT_X8R8G8B8) {
            // The unused byte reads as what was rendered; keep it opaque.
            for (UINT y = 0; y < l.height; ++y)
                for (UINT x = 0; x < l.width; ++x)
                    l.bits[size_t(y) * l.pitch + x * 4 + 3] = 0xFF;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_bound_fbo == ~0u ? 0 : m_bound_fbo);
        (void)device;
    }

    HRESULT stretch(DeviceCore& device, SurfaceImpl& source, const RECT& sr, SurfaceImpl& dest, const RECT& dr,
                    DWORD filter) override
    {
        current();
        flush();
        GlTexture* src = target_of(source);
        GlTexture* dst = target_of(dest);
        if (!src) {
            // A plain video-memory surface: upload its texels through a scratch target.
            return D3DERR_INVALIDCALL;
        }
        if (!dst)
            return D3DERR_INVALIDCALL;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, src->framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dst->framebuffer);
        glDisable(GL_SCISSOR_TEST);
        // Rows of the window run bottom up: a reversed range flips them.
        auto rows = [&](const GlTexture* t, SurfaceImpl& surface, const RECT& r, GLint& y0, GLint& y1) {
            const GLint height = GLint(surface.level().height);
            y0 = is_window(t) ? height - GLint(r.top) : GLint(r.top);
            y1 = is_window(t) ? height - GLint(r.bottom) : GLint(r.bottom);
        };
        GLint sy0 = 0, sy1 = 0, dy0 = 0, dy1 = 0;
        rows(src, source, sr, sy0, sy1);
        rows(dst, dest, dr, dy0, dy1);
        glBlitFramebuffer(sr.left, sy0, sr.right, sy1, dr.left, dy0, dr.right, dy1, GL_COLOR_BUFFER_BIT,
                          filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        m_bound_fbo = ~0u;
        m_state_version = 0;
        (void)device;
        return D3D_OK;
    }

    void wait_idle(DeviceCore&) override
    {
        current();
        flush();
        glFinish();
    }

    void render_target_written(DeviceCore&, SurfaceImpl& surface) override
    {
        current();
        flush();
        GlTexture* t = target_of(surface);
        if (!t)
            return;
        const Level& l = surface.level();
        std::vector<uint32_t> pixels(size_t(l.width) * l.height);
        for (UINT y = 0; y < l.height; ++y)
            row_to_argb(surface.format(), l.bits.data() + size_t(y) * l.pitch, l.width, nullptr,
                        pixels.data() + size_t(y) * l.width);
        GlTexture* into = is_window(t) ? scratch_target(l.width, l.height) : t;
        glBindTexture(GL_TEXTURE_2D, into->texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(l.width), GLsizei(l.height), GL_BGRA, GL_UNSIGNED_BYTE,
                        pixels.data());
        m_bound_ids[0] = m_bound_ids[1] = ~0ull;
        if (into != t) {
            // The window has no texture of its own: the written pixels go in through a copy.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, into->framebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glDisable(GL_SCISSOR_TEST);
            glBlitFramebuffer(0, 0, GLint(l.width), GLint(l.height), 0, GLint(l.height), GLint(l.width), 0,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            m_bound_fbo = ~0u;
            m_state_version = 0;
        }
    }

    // A target of at least the size, kept for copies through it.
    GlTexture* scratch_target(UINT width, UINT height)
    {
        if (!m_scratch_target || m_scratch_width != width || m_scratch_height != height) {
            m_scratch_target.reset(make_target(width, height));
            m_scratch_width = width;
            m_scratch_height = height;
        }
        return m_scratch_target.get();
    }

private:
    enum Loc {
        viewport,
        wvp,
        wv,
        tex_matrix0,
        tex_matrix1,
        fog_params,
        tfactor,
        alpha_ref,
        fog_colour,
        flip_y,
        loc_count
    };
    // The states that pick code paths: pretransformed, two stages (op, arg1, arg2 for
    // colour and alpha), textures present, alpha test and function, specular, fog and
    // its mode, range fog, texture transform flags and coordinate sets, and whether
    // every pre-transformed vertex has a clip w of 1.
    using ProgramKey = std::array<int, 26>;
    struct Program {
        GLuint id = 0;
        GLint loc[loc_count]{};
        bool drawn = false; // by a draw, or by the warming draw (see warm_programs)
    };

    // A pre-transformed picture drawn as its texture (or, tinted, as its texture times the
    // vertices' colour), with a clip w of 1: the commonest draw of a 2D screen. Its slots
    // are those a draw fills when it picks its program (the disabled second stage's
    // cleared); should the two drift apart, the first frame only makes one program more,
    // and this one is warmed for nothing.
    static ProgramKey picture_program_key(bool tinted = false)
    {
        const int op = tinted ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
        ProgramKey key{};
        key[0] = 1;
        key[1] = op, key[2] = D3DTA_TEXTURE, key[3] = D3DTA_DIFFUSE;
        key[4] = op, key[5] = D3DTA_TEXTURE, key[6] = D3DTA_DIFFUSE;
        key[7] = D3DTOP_DISABLE;
        key[13] = 1;
        key[25] = 1;
        return key;
    }

    Program* program_for(const ProgramKey& key)
    {
        auto found = m_programs.find(key);
        if (found != m_programs.end())
            return &found->second;
        char defines[1024];
        std::snprintf(defines, sizeof defines,
                      "#version 330 core\n#define K_PRETRANSFORMED %d\n#define K_COLOUR0 %d,%d,%d\n"
                      "#define K_ALPHA0 %d,%d,%d\n#define K_COLOUR1 %d,%d,%d\n#define K_ALPHA1 %d,%d,%d\n"
                      "#define K_HAS_TEX %d,%d\n#define K_ALPHA_TEST %d\n#define K_ALPHA_FUNC %d\n"
                      "#define K_SPECULAR %d\n#define K_FOG %d\n#define K_FOG_MODE %d\n#define K_RANGE_FOG %d\n"
                      "#define K_TEX_FLAGS %d,%d\n#define K_TEX_INDEX %d,%d\n#define K_UNIT_W %d\n",
                      key[0], key[1], key[2], key[3], key[4], key[5], key[6], key[7], key[8], key[9], key[10],
                      key[11], key[12], key[13], key[14], key[15], key[16], key[17], key[18], key[19], key[20],
                      key[21], key[22], key[23], key[24], key[25]);
        const std::string vs_text = std::string(defines) + vertex_shader_source;
        const std::string fs_text = std::string(defines) + fragment_shader_source;
        const GLuint vs = compile(GL_VERTEX_SHADER, vs_text.c_str());
        const GLuint fs = compile(GL_FRAGMENT_SHADER, fs_text.c_str());
        if (!vs || !fs)
            return nullptr;
        Program program;
        program.id = glCreateProgram();
        glAttachShader(program.id, vs);
        glAttachShader(program.id, fs);
        glLinkProgram(program.id);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char text[2048];
            glGetProgramInfoLog(program.id, sizeof text, nullptr, text);
            platform::log(LogLevel::error, channel, "shader link failed: %s", text);
            glDeleteProgram(program.id);
            return nullptr;
        }
        glUseProgram(program.id);
        glUniform1i(glGetUniformLocation(program.id, "u_sampler0"), 0);
        glUniform1i(glGetUniformLocation(program.id, "u_sampler1"), 1);
        const char* names[] = {"u_viewport", "u_wvp", "u_wv", "u_tex_matrix0", "u_tex_matrix1",
                               "u_fog_params", "u_tfactor", "u_alpha_ref", "u_fog_colour", "u_flip_y"};
        for (size_t i = 0; i < std::size(names); ++i)
            program.loc[i] = glGetUniformLocation(program.id, names[i]);
        return &m_programs.emplace(key, program).first->second;
    }

    GlTexture* make_target(UINT width, UINT height)
    {
        auto* t = new GlTexture;
        t->window = m_window;
        t->context = m_context;
        t->owner = this;
        glGenTextures(1, &t->texture);
        glBindTexture(GL_TEXTURE_2D, t->texture);
        glTexImage2D(GL_TEXTURE_2D, 0, texel_storage, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glGenFramebuffers(1, &t->framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture, 0);
        glClearColor(0, 0, 0, 0);
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
        m_bound_fbo = ~0u;
        m_bound_ids[0] = m_bound_ids[1] = ~0ull;
        return t;
    }

    // Whether the window's framebuffer can be the back buffer: the same size, a
    // depth buffer when one is asked for, and alpha when the format has it.
    bool window_can_be_back_buffer(DeviceCore& device, const Level& l)
    {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        if (w != int(l.width) || h != int(l.height))
            return false;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_bound_fbo = ~0u;
        GLint alpha = 0, depth = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                              &alpha);
        if (device.params().EnableAutoDepthStencil)
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                                  &depth);
        while (glGetError() != GL_NO_ERROR) {
        }
        const D3DFORMAT format = device.back_buffer()->format();
        const bool needs_alpha = format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4;
        return (!needs_alpha || alpha >= 8) && (!device.params().EnableAutoDepthStencil || depth >= 16);
    }

    HRESULT make_back_buffer(DeviceCore& device)
    {
        const Level& l = device.back_buffer()->level();
        m_window_back = window_can_be_back_buffer(device, l);
        m_back_depth = false;
        if (m_window_back) {
            // No texture and framebuffer 0: every use of the back buffer's framebuffer
            // reaches the window.
            m_back.reset(new GlTexture);
            m_back->window = m_window;
            m_back->context = m_context;
            m_back_depth = device.params().EnableAutoDepthStencil != 0;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glClearColor(0, 0, 0, 0);
            glDisable(GL_SCISSOR_TEST);
            glClear(GL_COLOR_BUFFER_BIT | (m_back_depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
            m_bound_fbo = ~0u;
            platform::log(LogLevel::info, channel, "back buffer %ux%u is the window's framebuffer", l.width,
                          l.height);
            return D3D_OK;
        }
        m_back.reset(make_target(l.width, l.height));
        if (device.params().EnableAutoDepthStencil) {
            glGenRenderbuffers(1, &m_depth);
            glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(l.width), GLsizei(l.height));
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
            m_back_depth = true;
        }
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            platform::log(LogLevel::error, channel, "back buffer framebuffer incomplete");
            return D3DERR_NOTAVAILABLE;
        }
        return D3D_OK;
    }

    // The framebuffer of a render-target surface, made on first use.
    GlTexture* target_of(SurfaceImpl& s)
    {
        if (&s == m_device->back_buffer())
            return m_back.get();
        if (!s.is_render_target())
            return nullptr;
        TextureImpl* t = s.texture();
        if (!t)
            return nullptr;
        auto* data = static_cast<GlTexture*>(t->backend.get());
        if (!data) {
            const Level& l = t->level(0);
            data = make_target(l.width, l.height);
            t->backend.reset(data);
        }
        return data;
    }

    void bind_target(DeviceCore& device)
    {
        GlTexture* t = target_of(*device.render_target());
        const GLuint fbo = t ? t->framebuffer : 0;
        if (fbo != m_bound_fbo || !t) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            m_bound_fbo = fbo;
            m_state_version = 0;
        }
    }

    // Whether drawing goes to the window's framebuffer, whose rows run bottom up.
    bool flipped(DeviceCore& d) const { return m_window_back && d.render_target() == d.back_buffer(); }
    bool is_window(const GlTexture* t) const { return m_window_back && t == m_back.get(); }

    static void set_clear_colour(D3DCOLOR colour)
    {
        glClearColor(float(colour >> 16 & 0xFF) / 255.0f, float(colour >> 8 & 0xFF) / 255.0f,
                     float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
    }

    bool covers_target(DeviceCore& d, LONG x1, LONG y1, LONG x2, LONG y2) const
    {
        const Level& l = d.render_target()->level();
        return x1 <= 0 && y1 <= 0 && x2 >= LONG(l.width) && y2 >= LONG(l.height);
    }

    // Clears a part of the target's colour as a copy from a surface cleared whole to
    // that colour. The GL clears a part by drawing it through a shader of its own,
    // which a software rasteriser compiles at the first such clear (in the middle of
    // a level's first frames); a whole clear and a copy of the same size and format
    // are plain memory work. The copy writes the bytes the clear would have.
    void clear_colour_by_copy(DeviceCore& d, LONG x1, LONG y1, LONG x2, LONG y2, D3DCOLOR colour)
    {
        const UINT w = UINT(x2 - x1), h = UINT(y2 - y1);
        if (!m_fill || w > m_fill_width || h > m_fill_height) {
            m_fill_width = std::max(w, m_fill_width);
            m_fill_height = std::max(h, m_fill_height);
            m_fill.reset(make_target(m_fill_width, m_fill_height));
            m_fill_colour_valid = false;
        }
        if (!m_fill_colour_valid || m_fill_colour != colour) {
            glBindFramebuffer(GL_FRAMEBUFFER, m_fill->framebuffer);
            glDisable(GL_SCISSOR_TEST);
            set_clear_colour(colour);
            glClear(GL_COLOR_BUFFER_BIT);
            m_fill_colour = colour;
            m_fill_colour_valid = true;
        }
        GlTexture* target = target_of(*d.render_target());
        const GLint height = GLint(d.render_target()->level().height);
        const bool flip = flipped(d);
        const GLint top = flip ? height - GLint(y2) : GLint(y1);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fill->framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target ? target->framebuffer : 0);
        glDisable(GL_SCISSOR_TEST);
        // The window's rows run the other way from a texture's: the source's rows are
        // given reversed too, so that the GL sees a copy that flips nothing (all its
        // rows are alike), which it makes without drawing.
        glBlitFramebuffer(0, flip ? GLint(h) : 0, GLint(w), flip ? 0 : GLint(h), GLint(x1), top, GLint(x2),
                          top + GLint(h), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, target ? target->framebuffer : 0);
    }

    // Clipping to a rectangle; none when it covers the whole target (the
    // rasteriser's fast paths, clears above all, need the test off).
    void scissor(DeviceCore& d, LONG x1, LONG y1, LONG x2, LONG y2)
    {
        const Level& l = d.render_target()->level();
        if (covers_target(d, x1, y1, x2, y2)) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        const LONG h = std::max(0L, long(y2 - y1));
        glScissor(x1, flipped(d) ? LONG(l.height) - y2 : y1, std::max(0L, long(x2 - x1)), h);
    }

    void mark_target_drawn(DeviceCore& device)
    {
        if (TextureImpl* t = device.render_target()->texture())
            if (auto* data = static_cast<GlTexture*>(t->backend.get()))
                data->gpu_newer = true;
    }

    // `unit_w`: every vertex of the draws has a clip w of 1 (see clip_w_is_one).
    void apply_states(DeviceCore& d, bool unit_w)
    {
        const D3DVIEWPORT9& vp = d.viewport();
        const bool flip = flipped(d);
        const GLint target_height = GLint(d.render_target()->level().height);
        const bool pre = (m_fvf_hint(d) & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        // Screen-space vertices a little outside the viewport (a turned sprite at the
        // edge) would make the GL clip every triangle of the draw, which sends a
        // software rasteriser down its slow per-vertex path. The GL viewport is made
        // wider by a margin instead, and the scissor below keeps drawing inside the
        // viewport itself.
        const GLint margin = pre ? viewport_margin(vp) : 0;
        glViewport(GLint(vp.X) - margin,
                   (flip ? target_height - GLint(vp.Y + vp.Height) : GLint(vp.Y)) - margin,
                   GLsizei(vp.Width) + 2 * margin, GLsizei(vp.Height) + 2 * margin);
        glDepthRange(vp.MinZ, vp.MaxZ);
        // Everything is clipped to the viewport, and to the scissor rectangle when it is on.
        LONG x1 = LONG(vp.X), y1 = LONG(vp.Y), x2 = LONG(vp.X + vp.Width), y2 = LONG(vp.Y + vp.Height);
        if (d.render_state(D3DRS_SCISSORTESTENABLE)) {
            const RECT& s = d.scissor();
            x1 = std::max(x1, s.left), y1 = std::max(y1, s.top);
            x2 = std::min(x2, s.right), y2 = std::min(y2, s.bottom);
        }
        scissor(d, x1, y1, x2, y2);

        if (d.render_state(D3DRS_ALPHABLENDENABLE)) {
            glEnable(GL_BLEND);
            const DWORD src = d.render_state(D3DRS_SRCBLEND), dst = d.render_state(D3DRS_DESTBLEND);
            DWORD srca = src, dsta = dst, opa = d.render_state(D3DRS_BLENDOP);
            if (d.render_state(D3DRS_SEPARATEALPHABLENDENABLE)) {
                srca = d.render_state(D3DRS_SRCBLENDALPHA);
                dsta = d.render_state(D3DRS_DESTBLENDALPHA);
                opa = d.render_state(D3DRS_BLENDOPALPHA);
            }
            glBlendFuncSeparate(blend_factor(src == D3DBLEND_BOTHINVSRCALPHA ? D3DBLEND_INVSRCALPHA : src, false),
                                dest_factor(src, dst, false),
                                blend_factor(srca == D3DBLEND_BOTHINVSRCALPHA ? D3DBLEND_INVSRCALPHA : srca, true),
                                dest_factor(srca, dsta, true));
            glBlendEquationSeparate(blend_op(d.render_state(D3DRS_BLENDOP)), blend_op(opa));
            const DWORD f = d.render_state(D3DRS_BLENDFACTOR);
            glBlendColor(float(f >> 16 & 0xFF) / 255.0f, float(f >> 8 & 0xFF) / 255.0f, float(f & 0xFF) / 255.0f,
                         float(f >> 24) / 255.0f);
        } else {
            glDisable(GL_BLEND);
        }
        const DWORD mask = d.render_state(D3DRS_COLORWRITEENABLE);
        glColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                    mask & 8 ? GL_TRUE : GL_FALSE);
        const DWORD cull = d.render_state(D3DRS_CULLMODE);
        if (cull == D3DCULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            // Targets are stored with Direct3D's rows, so its screen winding is GL's
            // reversed; the window's bottom-up rows reverse it back.
            glEnable(GL_CULL_FACE);
            glFrontFace((cull == D3DCULL_CCW) != flip ? GL_CCW : GL_CW);
            glCullFace(GL_BACK);
        }
        glPolygonMode(GL_FRONT_AND_BACK, d.render_state(D3DRS_FILLMODE) == D3DFILL_WIREFRAME ? GL_LINE
                                         : d.render_state(D3DRS_FILLMODE) == D3DFILL_POINT   ? GL_POINT
                                                                                             : GL_FILL);
        const bool depth = d.depth_stencil() && d.render_target() == d.back_buffer() && m_back_depth;
        if (depth && d.render_state(D3DRS_ZENABLE)) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(compare(d.render_state(D3DRS_ZFUNC)));
            glDepthMask(d.render_state(D3DRS_ZWRITEENABLE) ? GL_TRUE : GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
        }

        const ProgramKey key = program_key(d, pre, unit_w);
        Program* program = program_for(key);
        if (!program)
            program = program_for(ProgramKey{});
        if (!program)
            return;
        glUseProgram(program->id);
        program->drawn = true;
        const GLint* loc = program->loc;
        glUniform4f(loc[viewport], float(GLint(vp.X) - margin), float(GLint(vp.Y) - margin),
                    float(GLsizei(vp.Width) + 2 * margin), float(GLsizei(vp.Height) + 2 * margin));
        glUniform1f(loc[flip_y], flip ? -1.0f : 1.0f);
        const D3DMATRIX world_view = multiply(d.transform(D3DTS_WORLD), d.transform(D3DTS_VIEW));
        const D3DMATRIX all = multiply(world_view, d.transform(D3DTS_PROJECTION));
        glUniformMatrix4fv(loc[wvp], 1, GL_FALSE, &all.m[0][0]);
        glUniformMatrix4fv(loc[wv], 1, GL_FALSE, &world_view.m[0][0]);
        glUniformMatrix4fv(loc[tex_matrix0], 1, GL_FALSE, &d.transform(D3DTS_TEXTURE0).m[0][0]);
        glUniformMatrix4fv(loc[tex_matrix1], 1, GL_FALSE, &d.transform(D3DTS_TEXTURE1).m[0][0]);
        const DWORD tf = d.render_state(D3DRS_TEXTUREFACTOR);
        glUniform4f(loc[tfactor], float(tf >> 16 & 0xFF) / 255.0f, float(tf >> 8 & 0xFF) / 255.0f,
                    float(tf & 0xFF) / 255.0f, float(tf >> 24) / 255.0f);
        glUniform1i(loc[alpha_ref], GLint(d.render_state(D3DRS_ALPHAREF) & 0xFF));
        glUniform3f(loc[fog_params], bits_float(d.render_state(D3DRS_FOGDENSITY)),
                    bits_float(d.render_state(D3DRS_FOGSTART)), bits_float(d.render_state(D3DRS_FOGEND)));
        const DWORD fc = d.render_state(D3DRS_FOGCOLOR);
        glUniform3f(loc[fog_colour], float(fc >> 16 & 0xFF) / 255.0f, float(fc >> 8 & 0xFF) / 255.0f,
                    float(fc & 0xFF) / 255.0f);
        glPointSize(std::max(1.0f, bits_float(d.render_state(D3DRS_POINTSIZE))));

        for (GLuint stage = 0; stage < 2; ++stage) {
            const GLuint s = m_samplers[stage];
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, address(d.sampler_state(stage, D3DSAMP_ADDRESSU)));
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, address(d.sampler_state(stage, D3DSAMP_ADDRESSV)));
            const DWORD border = d.sampler_state(stage, D3DSAMP_BORDERCOLOR);
            const float bc[4] = {float(border >> 16 & 0xFF) / 255.0f, float(border >> 8 & 0xFF) / 255.0f,
                                 float(border & 0xFF) / 255.0f, float(border >> 24) / 255.0f};
            glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, bc);
            const bool mag_linear = d.sampler_state(stage, D3DSAMP_MAGFILTER) >= D3DTEXF_LINEAR;
            const bool min_linear = d.sampler_state(stage, D3DSAMP_MINFILTER) >= D3DTEXF_LINEAR;
            // A texture of one level is sampled from it whatever the mip filter says;
            // leaving mipmapping off there spares the software rasteriser a level
            // choice per pixel.
            const TextureImpl* t = effective_texture(d, stage);
            const DWORD mip = t && t->level_count() > 1 ? d.sampler_state(stage, D3DSAMP_MIPFILTER) : D3DTEXF_NONE;
            GLint min = min_linear ? GL_LINEAR : GL_NEAREST;
            if (mip == D3DTEXF_POINT)
                min = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            else if (mip >= D3DTEXF_LINEAR)
                min = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, min);
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, mag_linear ? GL_LINEAR : GL_NEAREST);
            glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, float(d.sampler_state(stage, D3DSAMP_MAXMIPLEVEL)));
            glBindSampler(stage, s);
        }
    }
    // The program a draw's states pick (see ProgramKey).
    ProgramKey program_key(DeviceCore& d, bool pre, bool unit_w)
    {
        const bool fog_on = d.render_state(D3DRS_FOGENABLE) != 0;
        int mode = 0;
        if (fog_on) {
            const DWORD table = d.render_state(D3DRS_FOGTABLEMODE), vertex = d.render_state(D3DRS_FOGVERTEXMODE);
            if (table != D3DFOG_NONE)
                mode = int(table);
            else if (pre)
                mode = 4; // pre-transformed vertices carry their fog in the specular alpha
            else
                mode = int(vertex);
        }
        auto stage_key = [&](DWORD stage, D3DTEXTURESTAGESTATETYPE op, D3DTEXTURESTAGESTATETYPE a1,
                             D3DTEXTURESTAGESTATETYPE a2, int* out) {
            out[0] = int(d.stage_state(stage, op));
            out[1] = int(d.stage_state(stage, a1));
            out[2] = int(d.stage_state(stage, a2));
        };
        ProgramKey key{};
        key[0] = pre ? 1 : 0;
        stage_key(0, D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, &key[1]);
        stage_key(0, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, &key[4]);
        stage_key(1, D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, &key[7]);
        stage_key(1, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, &key[10]);
        key[13] = effective_texture(d, 0) ? 1 : 0;
        key[14] = effective_texture(d, 1) ? 1 : 0;
        key[15] = d.render_state(D3DRS_ALPHATESTENABLE) ? 1 : 0;
        key[16] = key[15] ? int(d.render_state(D3DRS_ALPHAFUNC)) : 0;
        key[17] = d.render_state(D3DRS_SPECULARENABLE) ? 1 : 0;
        key[18] = fog_on && mode != 0 ? 1 : 0;
        key[19] = key[18] ? mode : 0;
        key[20] = key[18] && d.render_state(D3DRS_RANGEFOGENABLE) ? 1 : 0;
        key[21] = int(d.stage_state(0, D3DTSS_TEXTURETRANSFORMFLAGS));
        key[22] = int(d.stage_state(1, D3DTSS_TEXTURETRANSFORMFLAGS));
        key[23] = int(d.stage_state(0, D3DTSS_TEXCOORDINDEX) & 0xFFFF);
        key[24] = int(d.stage_state(1, D3DTSS_TEXCOORDINDEX) & 0xFFFF);
        key[25] = pre && unit_w ? 1 : 0;
        // A disabled stage ends the stages: what the states say of it and of the
        // stages after it changes nothing in the code, and must not make a second
        // program of the same code (a mask's coordinate set left on the second
        // stage, Direct3D's default sets).
        if (key[1] == D3DTOP_DISABLE)
            key[7] = D3DTOP_DISABLE;
        for (int stage = 0; stage < 2; ++stage) {
            if (key[size_t(1 + 6 * stage)] != D3DTOP_DISABLE)
                continue;
            for (int slot = 2 + 6 * stage; slot < 7 + 6 * stage; ++slot)
                key[size_t(slot)] = 0;
            key[size_t(13 + stage)] = key[size_t(21 + stage)] = key[size_t(23 + stage)] = 0;
        }
        return key;
    }

    // The widest margin on every side that keeps the viewport within the GL's limits.
    GLint viewport_margin(const D3DVIEWPORT9& vp)
    {
        if (m_max_viewport == 0) {
            GLint dims[2] = {0, 0};
            glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
            m_max_viewport = std::max(1, std::min(dims[0], dims[1]));
        }
        const GLint widest = GLint(std::max(vp.Width, vp.Height));
        return std::clamp((m_max_viewport - widest) / 2, 0, 2048);
    }

    // A rectangle of one opaque colour on the pixel grid, drawn with states that
    // leave that colour as it is (a screen's ground, a bar), is written as a clear
    // of its pixels: the whole target cleared, or a part copied from a surface of
    // that colour. Those are plain memory work, where a draw needs a shader, and a
    // software rasteriser compiles each new shader's set-up once a process (the
    // on-disk cache does not keep those): at start-up the untextured program would
    // be compiled for these fills alone. False when the draw is not such a fill.
    bool fill_solid_rectangle(DeviceCore& d, const DrawCall& call)
    {
        RECT r{};
        D3DCOLOR colour = 0;
        if (!solid_rectangle(d, call, r, colour))
            return false;
        // Written as a clear of that rectangle, which the viewport and the scissor
        // limit as they limit the draw; only the target's own edges are added here.
        const Level& l = d.render_target()->level();
        const D3DRECT part{std::max(r.left, LONG(0)), std::max(r.top, LONG(0)), std::min(r.right, LONG(l.width)),
                           std::min(r.bottom, LONG(l.height))};
        clear(d, 1, &part, D3DCLEAR_TARGET, colour, 0.0f, 0);
        return true;
    }

    // Whether the draw is a rectangle that writes one colour over the pixels it
    // covers (`r`, before clipping): two triangles of a strip or fan with their
    // corners on pixel edges, so that no pixel centre lies on an edge and the
    // rasteriser's tie rules do not come in; every vertex of one colour, used as
    // it is (the first stage takes the diffuse colour, nothing after it changes
    // it) and either opaque through the usual blend or not blended at all, no
    // depth test, every channel written and the triangles not culled.
    bool solid_rectangle(DeviceCore& d, const DrawCall& call, RECT& r, D3DCOLOR& colour)
    {
        if ((call.fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW || !(call.fvf & D3DFVF_DIFFUSE) ||
            call.primitive_count != 2 || (call.type != D3DPT_TRIANGLESTRIP && call.type != D3DPT_TRIANGLEFAN))
            return false;
        // The colour that leaves the stages is the diffuse colour unchanged (the
        // program's stage slots, read straight from the states, first: the textured
        // draws that are most draws stop here). A stage without a texture reads its
        // texture argument as white.
        const auto stage = [&](D3DTEXTURESTAGESTATETYPE op, D3DTEXTURESTAGESTATETYPE a1, D3DTEXTURESTAGESTATETYPE a2) {
            return std::array<DWORD, 3>{d.stage_state(0, op), d.stage_state(0, a1), d.stage_state(0, a2)};
        };
        const auto colour_stage = stage(D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2);
        if (colour_stage[0] != D3DTOP_DISABLE) {
            const bool textured = effective_texture(d, 0) != nullptr;
            const auto diffuse = [textured](const std::array<DWORD, 3>& s) {
                const auto plain = [](DWORD a) { return a == D3DTA_DIFFUSE || a == D3DTA_CURRENT; };
                const auto white = [textured](DWORD a) { return !textured && a == D3DTA_TEXTURE; };
                return (s[0] == D3DTOP_SELECTARG1 && plain(s[1])) || (s[0] == D3DTOP_SELECTARG2 && plain(s[2])) ||
                       (s[0] == D3DTOP_MODULATE && ((plain(s[1]) && white(s[2])) || (white(s[1]) && plain(s[2]))));
            };
            const auto alpha_stage = stage(D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2);
            if (!diffuse(colour_stage) || (alpha_stage[0] != D3DTOP_DISABLE && !diffuse(alpha_stage)) ||
                d.stage_state(1, D3DTSS_COLOROP) != D3DTOP_DISABLE)
                return false;
        }
        if (d.render_state(D3DRS_ALPHATESTENABLE) || d.render_state(D3DRS_SPECULARENABLE) ||
            d.render_state(D3DRS_FOGENABLE))
            return false;
        if (d.render_state(D3DRS_FILLMODE) != D3DFILL_SOLID || d.render_state(D3DRS_COLORWRITEENABLE) != 0xF)
            return false;
        const bool depth = d.depth_stencil() && d.render_target() == d.back_buffer() && m_back_depth;
        if (depth && d.render_state(D3DRS_ZENABLE))
            return false;
        const bool blend = d.render_state(D3DRS_ALPHABLENDENABLE) != 0;
        if (blend) {
            const DWORD src = d.render_state(D3DRS_SRCBLEND), dst = d.render_state(D3DRS_DESTBLEND);
            if (d.render_state(D3DRS_BLENDOP) != D3DBLENDOP_ADD || d.render_state(D3DRS_SEPARATEALPHABLENDENABLE) ||
                (src != D3DBLEND_SRCALPHA && src != D3DBLEND_ONE) ||
                (dst != D3DBLEND_INVSRCALPHA && dst != D3DBLEND_ZERO))
                return false;
        }
        const uint8_t* v = vertices_of(call);
        if (!v || call.vertex_count < 4)
            return false;
        const UINT colour_at = 16 + (call.fvf & D3DFVF_PSIZE ? 4 : 0);
        float x[4], y[4];
        for (int i = 0; i < 4; ++i) {
            const uint8_t* p = v + size_t(i) * call.stride;
            float z, rhw;
            D3DCOLOR c;
            std::memcpy(&x[i], p, 4);
            std::memcpy(&y[i], p + 4, 4);
            std::memcpy(&z, p + 8, 4);
            std::memcpy(&rhw, p + 12, 4);
            std::memcpy(&c, p + colour_at, 4);
            if (!(z >= 0.0f && z <= 1.0f) || !(rhw > 0.0f) || !std::isfinite(rhw))
                return false;
            if (i == 0)
                colour = c;
            else if (c != colour)
                return false;
        }
        if (blend && colour >> 24 != 0xFF)
            return false;
        // The corners in order round the rectangle: a strip's second triangle
        // turns about its middle two vertices, a fan's about its first and third.
        const int order[4] = {0, 1, call.type == D3DPT_TRIANGLESTRIP ? 3 : 2, call.type == D3DPT_TRIANGLESTRIP ? 2 : 3};
        const float x0 = std::min({x[0], x[1], x[2], x[3]}), x1 = std::max({x[0], x[1], x[2], x[3]});
        const float y0 = std::min({y[0], y[1], y[2], y[3]}), y1 = std::max({y[0], y[1], y[2], y[3]});
        for (int i = 0; i < 4; ++i) {
            const int a = order[i], b = order[(i + 1) % 4];
            const bool corner = (x[a] == x0 || x[a] == x1) && (y[a] == y0 || y[a] == y1);
            // Each side runs along one axis from one corner to the next.
            if (!corner || (x[a] == x[b]) == (y[a] == y[b]))
                return false;
        }
        if (!(x1 > x0) || !(y1 > y0))
            return false;
        // Pixel centres are at whole coordinates: corners half a pixel off them.
        for (const float e : {x0, x1, y0, y1})
            if (std::floor(e + 0.5f) != e + 0.5f || std::fabs(e) > 65536.0f)
                return false;
        // Both triangles face the way the first does (rows run down the screen, so a
        // positive turn is clockwise); a culled face is left to the draw.
        const float turn = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        const DWORD cull = d.render_state(D3DRS_CULLMODE);
        if ((cull == D3DCULL_CW && turn > 0.0f) || (cull == D3DCULL_CCW && turn < 0.0f))
            return false;
        r = RECT{LONG(x0 + 0.5f), LONG(y0 + 0.5f), LONG(x1 + 0.5f), LONG(y1 + 0.5f)};
        return true;
    }

    // The call's vertices as the draw reads them: where a lock wrote them in place in
    // the stream, or else the call's own; none when a buffer holds them only partly
    // in the stream.
    const uint8_t* vertices_of(const DrawCall& call) const
    {
        const uint8_t* v = call.vertices;
        if (call.buffer && call.buffer->mirror.on) {
            const auto& m = call.buffer->mirror;
            const UINT x = call.buffer_offset, end = x + call.vertex_count * call.stride;
            if (x >= m.lo && end <= m.hi)
                v = m_vertex_stream.mapped() + m.at + (x - m.lo);
            else if (x < m.hi && end > m.lo)
                return nullptr;
        }
        return v;
    }

    // Whether every vertex of a pre-transformed draw has a clip w of 1: an rhw of
    // 1, or none the vertex stage divides by. Its attributes then come out the
    // same interpolated without perspective, and the rasteriser leaves out the
    // division by w at every pixel. Vertices a buffer holds only partly in the
    // stream are not looked at (the answer is no, which draws the same). Only a
    // software rasteriser divides on the CPU; for any other the look is not worth
    // its reading of every vertex.
    bool clip_w_is_one(const DrawCall& call) const
    {
        if (!m_software || (call.fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW || call.vertex_count == 0)
            return false;
        const uint8_t* v = vertices_of(call);
        if (!v)
            return false;
        for (UINT i = 0; i < call.vertex_count; ++i, v += call.stride) {
            float rhw;
            std::memcpy(&rhw, v + 12, sizeof rhw);
            if (rhw != 1.0f && rhw > 0.0f)
                return false;
        }
        return true;
    }

    DWORD m_fvf_hint(DeviceCore& d)
    {
        DWORD fvf = 0;
        d.GetFVF(&fvf);
        return fvf;
    }

    // The texture a stage samples: none for the target being drawn into, whose
    // contents are undefined while it is drawn (as in Direct3D).
    TextureImpl* effective_texture(DeviceCore& d, DWORD stage)
    {
        TextureImpl* t = d.texture(stage);
        if (t && (t->usage() & D3DUSAGE_RENDERTARGET) && t->surface(0) == d.render_target())
            return nullptr;
        return t;
    }

    void bind_textures(DeviceCore& d)
    {
        for (GLuint stage = 0; stage < 2; ++stage) {
            TextureImpl* t = effective_texture(d, stage);
            if (t)
                upload(d, *t);
            auto* data = t ? static_cast<GlTexture*>(t->backend.get()) : nullptr;
            const uint64_t id = data ? data->id : 0;
            if (id != m_bound_ids[stage]) {
                glActiveTexture(GL_TEXTURE0 + stage);
                glBindTexture(GL_TEXTURE_2D, data ? data->texture : 0);
                m_bound_ids[stage] = id;
            }
        }
    }

    void upload(DeviceCore& d, TextureImpl& t)
    {
        if (t.usage() & D3DUSAGE_RENDERTARGET) {
            target_of(*t.surface(0));
            return;
        }
        auto* data = static_cast<GlTexture*>(t.backend.get());
        uint64_t palette_version = 0;
        const PALETTEENTRY* palette = nullptr;
        if (t.format() == D3DFMT_P8)
            palette = d.current_palette(&palette_version);
        if (data && data->version == t.version && data->palette_version == palette_version)
            return;
        if (!data) {
            data = new GlTexture;
            data->window = m_window;
            data->context = m_context;
            data->owner = this;
            glGenTextures(1, &data->texture);
            t.backend.reset(data);
        }
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_2D, data->texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(t.level_count() - 1));
        for (UINT i = 0; i < t.level_count(); ++i) {
            const Level& l = t.level(i);
            if (t.format() == D3DFMT_A8R8G8B8) {
                glPixelStorei(GL_UNPACK_ROW_LENGTH, l.pitch / 4);
                glTexImage2D(GL_TEXTURE_2D, GLint(i), texel_storage, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA,
                             GL_UNSIGNED_BYTE, l.bits.data());
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                continue;
            }
            if (const PackedTexels* packed = packed_texels(t.format())) {
                glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(l.pitch / 2));
                glTexImage2D(GL_TEXTURE_2D, GLint(i), packed->storage, GLsizei(l.width), GLsizei(l.height), 0,
                             packed->format, packed->type, l.bits.data());
                glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                continue;
            }
            m_scratch.resize(size_t(l.width) * l.height);
            for (UINT y = 0; y < l.height; ++y)
                row_to_argb(t.format(), l.bits.data() + size_t(y) * l.pitch, l.width, palette,
                            m_scratch.data() + size_t(y) * l.width);
            glTexImage2D(GL_TEXTURE_2D, GLint(i), texel_storage, GLsizei(l.width), GLsizei(l.height), 0, GL_BGRA,
                         GL_UNSIGNED_BYTE, m_scratch.data());
        }
        if (kept_here_alone(t)) {
            // The GL holds the texels now; a second copy in memory would only wait
            // for a lock, which reads them back from here instead.
            for (UINT i = 0; i < t.level_count(); ++i) {
                t.level(i).bits.release();
                t.level(i).in_backend_only = true;
            }
        }
        data->version = t.version;
        data->palette_version = palette_version;
        glActiveTexture(GL_TEXTURE0);
        m_bound_ids[0] = m_bound_ids[1] = ~0ull;
    }

    // A managed texture the GL stores exactly (its texels come back unchanged from the
    // GL's words) needs no copy in memory between its locks. P8 is not: its words
    // depend on the palette at the upload.
    static bool kept_here_alone(const TextureImpl& t)
    {
        if (t.pool() != D3DPOOL_MANAGED || (t.usage() & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)))
            return false;
        for (UINT i = 0; i < t.level_count(); ++i)
            if (t.locked[i])
                return false;
        return texels_round_trip(t.format());
    }

    void restore_texels(DeviceCore&, TextureImpl& t, UINT level) override
    {
        auto* data = static_cast<GlTexture*>(t.backend.get());
        Level& l = t.level(level);
        // Every texel is read back over what is there; only the bytes that pad a row
        // to the pitch are not, and those are cleared.
        if (!data || !data->texture || !l.bits.data_to_fill())
            return;
        if (const size_t used = size_t(l.width) * storage_bytes(t.format()); used < size_t(l.pitch))
            for (UINT y = 0; y < l.height; ++y)
                std::memset(l.bits.data() + size_t(y) * l.pitch + used, 0, size_t(l.pitch) - used);
        current();
        glActiveTexture(GL_TEXTURE0 + 7);
        glBindTexture(GL_TEXTURE_2D, data->texture);
        if (t.format() == D3DFMT_A8R8G8B8) {
            glPixelStorei(GL_PACK_ROW_LENGTH, l.pitch / 4);
            glGetTexImage(GL_TEXTURE_2D, GLint(level), GL_BGRA, GL_UNSIGNED_BYTE, l.bits.data());
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        } else if (const PackedTexels* packed = packed_texels(t.format())) {
            // Read in the layout it was given: every texel comes back as it went in.
            glPixelStorei(GL_PACK_ROW_LENGTH, GLint(l.pitch / 2));
            glGetTexImage(GL_TEXTURE_2D, GLint(level), packed->format, packed->type, l.bits.data());
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        } else {
            m_scratch.resize(size_t(l.width) * l.height);
            glGetTexImage(GL_TEXTURE_2D, GLint(level), GL_BGRA, GL_UNSIGNED_BYTE, m_scratch.data());
            for (UINT y = 0; y < l.height; ++y)
                row_from_argb(t.format(), m_scratch.data() + size_t(y) * l.width, l.width,
                              l.bits.data() + size_t(y) * l.pitch);
        }
        glActiveTexture(GL_TEXTURE0);
        m_bound_ids[0] = m_bound_ids[1] = ~0ull;
    }

    uint64_t texture_version(DeviceCore& d, DWORD stage)
    {
        TextureImpl* t = effective_texture(d, stage);
        if (!t)
            return 0;
        uint64_t palette = 0;
        if (t->format() == D3DFMT_P8)
            d.current_palette(&palette);
        auto* data = static_cast<GlTexture*>(t->backend.get());
        return (data ? data->id : 0) * 1000003u ^ t->version ^ palette << 20;
    }

    bool can_append(DeviceCore& d, const DrawCall& call)
    {
        if (call.fvf != m_pending_fvf || call.stride != m_pending_stride || d.state_version != m_pending_version ||
            d.render_target() != m_pending_target)
            return false;
        if (size_t(m_pending_vertices + call.vertex_count) * call.stride > size_t(stream_size) / 2 ||
            ((m_pending_indexed || call.type != D3DPT_TRIANGLELIST) &&
             (std::max(m_pending_indices.size(), size_t(m_pending_vertices)) + 3 * size_t(call.primitive_count)) *
                     sizeof(uint32_t) >
                 size_t(index_stream_size) / 2))
            return false;
        for (DWORD stage = 0; stage < 2; ++stage)
            if (texture_version(d, stage) != m_pending_textures[stage])
                return false;
        return true;
    }

    // Strips and fans become indexed lists with the same winding. A list that
    // starts further on in the stream than the run ends (a lock that left a gap
    // after the last one) joins it as a range of its own: the run is then drawn
    // as one multi-draw, or its indices skip the gap.
    void append_triangles(const DrawCall& call)
    {
        const UINT count = call.type == D3DPT_TRIANGLELIST ? 3 * call.primitive_count : call.primitive_count + 2;
        const GLsizeiptr at = place_vertices(call, count);
        if (at < 0)
            return;
        const UINT first = first_vertex(at, call);
        const UINT end = m_pending_first + m_pending_vertices;
        if (m_pending_vertices > 0 && first < end)
            flush(); // before the run's end (the stream started again, or drawn again): the run is drawn first
        if (m_pending_vertices == 0) {
            m_pending_first = first;
            m_pending_indexed = false;
            m_pending_indices.clear();
            m_pending_starts.clear();
            m_pending_counts.clear();
        }
        const uint32_t base = first - m_pending_first;
        if (call.type != D3DPT_TRIANGLELIST && !m_pending_indexed) {
            // The lists so far are drawn in order through indices from here on.
            m_pending_indexed = true;
            if (m_pending_starts.empty()) {
                for (uint32_t i = 0; i < m_pending_vertices; ++i)
                    m_pending_indices.push_back(i);
            } else {
                for (size_t r = 0; r < m_pending_starts.size(); ++r)
                    for (GLsizei i = 0; i < m_pending_counts[r]; ++i)
                        m_pending_indices.push_back(uint32_t(m_pending_starts[r]) - m_pending_first + uint32_t(i));
                m_pending_starts.clear();
                m_pending_counts.clear();
            }
        }
        if (call.type == D3DPT_TRIANGLELIST) {
            if (m_pending_indexed) {
                for (uint32_t i = 0; i < count; ++i)
                    m_pending_indices.push_back(base + i);
            } else if (base > m_pending_vertices) {
                if (m_pending_starts.empty()) {
                    m_pending_starts.push_back(GLint(m_pending_first));
                    m_pending_counts.push_back(GLsizei(m_pending_vertices));
                }
                m_pending_starts.push_back(GLint(first));
                m_pending_counts.push_back(GLsizei(count));
            } else if (!m_pending_starts.empty()) {
                m_pending_counts.back() += GLsizei(count);
            }
        } else if (call.type == D3DPT_TRIANGLESTRIP) {
            for (uint32_t i = 0; i < call.primitive_count; ++i) {
                const uint32_t a = base + i + (i % 2), b = base + i + 1 - (i % 2);
                m_pending_indices.insert(m_pending_indices.end(), {a, b, base + i + 2});
            }
        } else {
            for (uint32_t i = 0; i < call.primitive_count; ++i)
                m_pending_indices.insert(m_pending_indices.end(), {base, base + i + 1, base + i + 2});
        }
        m_pending_vertices = base + count;
    }

    // The pending indices into the index stream; the byte offset they start at (-1: none).
    GLsizeiptr upload_indices()
    {
        const GLsizeiptr bytes = GLsizeiptr(m_pending_indices.size() * sizeof(uint32_t));
        // Every draw that reads earlier indices has been sent already.
        // Draws sent before read the storage they were sent with: it may be replaced.
        const GLsizeiptr at = m_index_stream.reserve(bytes, 4, [] {}, [] { return true; });
        if (at >= 0)
            m_index_stream.write(at, m_pending_indices.data(), bytes);
        return at;
    }

    // Where the call's `count` vertices are in the vertex stream: where a lock
    // wrote them in place, or else copied in after the last bytes; the byte
    // offset (-1: larger than the stream).
    GLsizeiptr place_vertices(const DrawCall& call, UINT count)
    {
        const GLsizeiptr bytes = GLsizeiptr(count) * call.stride;
        if (call.buffer && call.buffer->mirror.on) {
            auto& m = call.buffer->mirror;
            const GLsizeiptr x = call.buffer_offset;
            // Read in place only where writing is now: the wait before a part is
            // written again covers only the draws sent while writing was there.
            if (x >= m.lo && x + bytes <= m.hi && m_vertex_stream.current(m.at, m.lap)) {
                const GLsizeiptr at = m.at + (x - m.lo);
                m.read_to = std::max<int64_t>(m.read_to, at + bytes);
                return at;
            }
            if (x < m.hi && x + bytes > m.lo)
                settle_vertices(*call.buffer);
        }
        // On a whole-vertex boundary, so one attribute layout serves every draw
        // of this layout and only the first vertex moves.
        const GLsizeiptr at = claim(bytes, call.stride, 0, nullptr);
        if (at >= 0)
            m_vertex_stream.write(at, call.vertices, bytes);
        return at;
    }

    // The first vertex of a draw whose vertices start at byte `at` of the stream,
    // with the attribute layout of the call's format set to the vertex boundary
    // `at` lies on (draws gathered so far under another layout are sent first).
    UINT first_vertex(GLsizeiptr at, const DrawCall& call)
    {
        const GLsizeiptr phase = at % call.stride;
        if (call.fvf != m_layout_fvf || call.stride != m_layout_stride || phase != m_layout_phase) {
            flush();
            set_layout(call.fvf, call.stride, size_t(phase));
            m_layout_fvf = call.fvf;
            m_layout_stride = call.stride;
            m_layout_phase = phase;
        }
        return UINT(at / call.stride);
    }

    // Room in the vertex stream for a buffer's (`owner`) or a draw's bytes. Bytes
    // that buffers wrote in place there and that the room would cover go back
    // into their buffers first; a part still locked is left where it is and the
    // room taken after it (-1 if it cannot be found).
    GLsizeiptr claim(GLsizeiptr bytes, GLsizeiptr align, GLsizeiptr phase, VertexBufferImpl* owner)
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const GLsizeiptr at =
                m_vertex_stream.reserve(bytes, align, [this] { flush(); }, [this] { return release_stream(); }, phase);
            if (at < 0)
                return -1;
            VertexBufferImpl* in_the_way = nullptr;
            for (size_t i = 0; i < m_mirrored.size();) {
                VertexBufferImpl* b = m_mirrored[i];
                const auto& m = b->mirror;
                if (b == owner || m.at >= at + bytes || m.at + GLsizeiptr(m.hi - m.lo) <= at) {
                    ++i;
                } else if (m.locked) {
                    in_the_way = b;
                    ++i;
                } else {
                    settle_vertices(*b); // takes it off the list
                }
            }
            if (!in_the_way)
                return at;
            m_vertex_stream.skip_to(in_the_way->mirror.at + GLsizeiptr(in_the_way->mirror.hi - in_the_way->mirror.lo));
        }
        return -1;
    }

public:
    void* map_vertices(DeviceCore& device, VertexBufferImpl& b, UINT offset, UINT size, DWORD flags) override
    {
        uint8_t* stream = m_vertex_stream.mapped();
        auto& m = b.mirror;
        if (!stream || GLsizeiptr(size) > stream_size / 4) {
            settle_vertices(b);
            return nullptr;
        }
        current();
        if (flags & D3DLOCK_DISCARD) {
            // What the buffer held is undefined now. Its last part's bytes past
            // those drawn are taken back when nothing came after them, so that
            // the next part follows the drawn vertices and their draws join.
            if (m.on && b.lock_count == 0 && m_vertex_stream.current(m.at, m.lap) &&
                m_vertex_stream.position() == m.at + GLsizeiptr(m.hi - m.lo))
                m_vertex_stream.skip_to(m.read_to);
            forget_vertices(b);
        }
        const UINT end = offset + size;
        const bool this_round = m.on && m_vertex_stream.current(m.at, m.lap);
        if (this_round && offset >= m.lo && end <= m.hi) {
            m.locked = true;
            return stream + m.at + (offset - m.lo);
        }
        // Appended after the last bytes, with a small gap between: the part grows
        // over the gap, whose bytes the buffer's memory holds, and the new ones.
        if (this_round && b.lock_count == 0 && offset >= m.hi && offset - m.hi <= 4096 &&
            m_vertex_stream.position() == m.at + GLsizeiptr(m.hi - m.lo) &&
            m_vertex_stream.within_part(m.at + GLsizeiptr(m.hi - m.lo), GLsizeiptr(end - m.hi))) {
            const GLsizeiptr gap = m.at + GLsizeiptr(m.hi - m.lo);
            if (claim_after(gap, GLsizeiptr(end - m.hi), &b)) {
                stream = m_vertex_stream.mapped(); // the same storage: the bytes fit in its part
                std::memcpy(stream + gap, b.data() + m.hi, offset - m.hi);
                m.hi = end;
                m.locked = true;
                return stream + m.at + (offset - m.lo);
            }
        }
        // A second lock beside one still open writes the buffer's memory; only
        // bytes it shares with the part in the stream need that part back.
        if (b.lock_count > 0) {
            if (m.on && offset < m.hi && end > m.lo)
                settle_vertices(b);
            return nullptr;
        }
        settle_vertices(b);
        // Vertex k of the bound stream lands on a whole-vertex boundary.
        const StreamBinding& s = device.stream(0);
        GLsizeiptr align = 4, phase = 0;
        if (s.buffer == &b && s.stride > 0) {
            align = s.stride;
            phase = GLsizeiptr((offset + s.stride - s.offset % s.stride) % s.stride);
        }
        const GLsizeiptr at = claim(size, align, phase, &b);
        if (at < 0)
            return nullptr;
        m = VertexBufferImpl::StreamMirror{true, true, offset, end, at, m_vertex_stream.lap(), at};
        m_mirrored.push_back(&b);
        return m_vertex_stream.mapped() + at; // claiming may have grown the storage
    }

    void settle_vertices(VertexBufferImpl& b) override
    {
        auto& m = b.mirror;
        if (!m.on)
            return;
        std::memcpy(b.bits() + m.lo, m_vertex_stream.mapped() + m.at, m.hi - m.lo);
        forget_vertices(b);
    }

    void forget_vertices(VertexBufferImpl& b) override
    {
        if (!b.mirror.on)
            return;
        b.mirror = VertexBufferImpl::StreamMirror{};
        m_mirrored.erase(std::remove(m_mirrored.begin(), m_mirrored.end(), &b), m_mirrored.end());
    }

private:
    // The stream's next `bytes` from `from`, the writing position (in the same
    // half), for `owner`; false when a part still locked is in the way.
    bool claim_after(GLsizeiptr from, GLsizeiptr bytes, VertexBufferImpl* owner)
    {
        for (VertexBufferImpl* b : m_mirrored) {
            const auto& m = b->mirror;
            if (b != owner && m.locked && m.at < from + bytes && m.at + GLsizeiptr(m.hi - m.lo) > from)
                return false;
        }
        return claim(bytes, 1, 0, owner) == from;
    }

    // Before the vertex stream's storage is replaced: the draws gathered from it are
    // sent and the bytes buffers wrote in place go back into them, and the next
    // draw sets its attributes on the new storage. Not while a buffer is locked
    // in place: its writer holds a pointer into the storage.
    bool release_stream()
    {
        for (VertexBufferImpl* b : m_mirrored)
            if (b->mirror.locked)
                return false;
        flush();
        while (!m_mirrored.empty())
            settle_vertices(*m_mirrored.back());
        m_layout_fvf = ~0u;
        return true;
    }

    // The attributes of a vertex format at `offset` past each vertex boundary.
    void set_layout(DWORD fvf, UINT stride, size_t offset)
    {
        m_vertex_stream.bind();
        const bool rhw = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, rhw ? 4 : 3, GL_FLOAT, GL_FALSE, GLsizei(stride), (const void*)offset);
        offset += rhw ? 16 : 12;
        if (fvf & D3DFVF_NORMAL)
            offset += 12;
        if (fvf & D3DFVF_PSIZE)
            offset += 4;
        auto colour = [&](GLuint index, bool present, float value) {
            if (present) {
                glEnableVertexAttribArray(index);
                glVertexAttribPointer(index, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), (const void*)offset);
                offset += 4;
            } else {
                glDisableVertexAttribArray(index);
                glVertexAttrib4f(index, value, value, value, value);
            }
        };
        colour(1, fvf & D3DFVF_DIFFUSE, 1.0f);
        colour(2, fvf & D3DFVF_SPECULAR, 0.0f);
        const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
        for (GLuint i = 0; i < 2; ++i) {
            if (i < sets) {
                glEnableVertexAttribArray(3 + i);
                glVertexAttribPointer(3 + i, 2, GL_FLOAT, GL_FALSE, GLsizei(stride), (const void*)(offset + 8 * i));
            } else {
                glDisableVertexAttribArray(3 + i);
                glVertexAttrib4f(3 + i, 0, 0, 0, 1);
            }
        }
    }

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::map<ProgramKey, Program> m_programs;
    GLuint m_vao = 0, m_depth = 0;
    StreamRing m_vertex_stream, m_index_stream;
    std::vector<uint32_t> m_pending_indices;
    GLuint m_samplers[2] = {0, 0};
    std::unique_ptr<GlTexture> m_back;
    bool m_software = false;    // the GL rasterises on the CPU
    bool m_gather = true;       // consecutive draws of the same states go out as one
    uint64_t m_renderer_draws = 0;
    bool m_window_back = false; // the back buffer is the window's framebuffer
    bool m_back_depth = false;  // the back buffer has a depth buffer
    std::unique_ptr<GlTexture> m_scratch_target; // for presents and writes that need a copy
    UINT m_scratch_width = 0, m_scratch_height = 0;
    std::unique_ptr<GlTexture> m_fill; // cleared whole to m_fill_colour, for clears of a part
    UINT m_fill_width = 0, m_fill_height = 0;
    D3DCOLOR m_fill_colour = 0;
    bool m_fill_colour_valid = false;
    DeviceCore* m_device = nullptr;
    GLuint m_bound_fbo = ~0u;
    uint64_t m_state_version = 0;
    GLint m_max_viewport = 0; // asked of the GL on first use
    uint64_t m_bound_ids[2] = {~0ull, ~0ull};
    DWORD m_layout_fvf = ~0u;
    UINT m_layout_stride = 0;
    GLsizeiptr m_layout_phase = 0;
    // Vertex buffers with bytes written in place in the vertex stream.
    std::vector<VertexBufferImpl*> m_mirrored;
    std::vector<uint32_t> m_scratch;
    UINT m_pending_first = 0; // in the vertex stream
    UINT m_pending_vertices = 0; // from the first to the end of the last, gaps included
    // The ranges of a run of lists with gaps, drawn as one multi-draw; empty
    // while the run has no gap.
    std::vector<GLint> m_pending_starts;
    std::vector<GLsizei> m_pending_counts;
    bool m_pending_indexed = false;
    bool m_pending_unit_w = false;
    bool m_applied_unit_w = false; // the program applied last was chosen for clip w 1
    DWORD m_pending_fvf = 0;
    UINT m_pending_stride = 0;
    // Presents so far: warming begins at gl_warming_after_presents.
    unsigned m_presents = 0;
    // The picture states warmed so far, and the textures they are drawn with meanwhile.
    unsigned m_next_warmed_state = 0;
    GLuint m_warming_textures[8] = {};
    uint64_t m_pending_version = 0;
    SurfaceImpl* m_pending_target = nullptr;
    uint64_t m_pending_textures[2] = {0, 0};
};

} // namespace

std::unique_ptr<Backend> make_gl_backend() { return std::make_unique<GlBackend>(); }

} // namespace platform::d3d9::detail

namespace platform::d3d9 {
namespace {
std::atomic<StreamSync> g_stream_sync{StreamSync::by_renderer};
std::atomic<bool> g_draw_gathering{true};
} // namespace

void set_stream_sync(StreamSync sync) { g_stream_sync = sync; }
StreamSync stream_sync() { return g_stream_sync; }
void set_draw_gathering(bool gather) { g_draw_gathering = gather; }
bool draw_gathering() { return g_draw_gathering; }

} // namespace platform::d3d9
