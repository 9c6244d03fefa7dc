// The device on the recording backend: size and format rules, state caches and
// counters, loss and reset, palettes, vertex buffers and resources.
#include "d3d_fixture.h"

#include "k/exception.h"
#include "k/g/d3d/excd3d.h"
#include "k/g/d3d/resource.h"
#include "k/g/d3d/vertex_buffer.h"

#include <cstring>
#include <vector>

namespace {

using namespace korvo::g::d3d;
using korvo::test::RecordingDevice;
namespace dx = ::platform::d3d9;

TEST(D3dDevice, texture_sizes_fit_the_card)
{
    struct Case {
        DWORD texture_caps;
        DWORD max_aspect;
        int w, h;
        int want_w, want_h;
    };
    const DWORD pow2 = dx::D3DPTEXTURECAPS_POW2, square = dx::D3DPTEXTURECAPS_SQUAREONLY;
    // Power-of-two cards round each side up, 300 to 512 and 5 to 8, with 4 as the smallest side
    // and 2048 as the largest. Square-only cards then take the larger side for both. With an
    // aspect limit of 8, 512x8 is too long, so the width drops to 8 * 8 = 64. A limit of 0 means
    // none.
    const Case cases[] = {
        {pow2, 0, 300, 5, 512, 8},     {pow2, 0, 0, 0, 4, 4},          {pow2, 0, 5000, 10, 2048, 16},
        {pow2 | square, 0, 300, 5, 512, 512}, {pow2, 8, 300, 5, 64, 8}, {0, 0, 300, 5, 300, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " caps " << c.texture_caps);
        dx::RecordingConfig config = dx::RecordingConfig::typical();
        config.adapters[0].caps.TextureCaps |= c.texture_caps;
        config.adapters[0].caps.MaxTextureWidth = config.adapters[0].caps.MaxTextureHeight = 2048;
        config.adapters[0].caps.MaxTextureAspectRatio = c.max_aspect;
        RecordingDevice rd(config);
        int w = c.w, h = c.h;
        rd.device->adjust_texture_size(w, h);
        EXPECT_EQ(c.want_w, w);
        EXPECT_EQ(c.want_h, h);
    }
}

TEST(D3dDevice, format_equivalents_take_the_first_supported_candidate)
{
    dx::RecordingConfig config = dx::RecordingConfig::typical();
    // With just these two texture formats on offer, each request has to fall through its own
    // candidate list. The order differs by request: A8R8G8B8 ends at A4R4G4B4, while R5G6B5 ends
    // at X8R8G8B8.
    config.adapters[0].texture_formats = {D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8};
    RecordingDevice rd(config);
    Device& d = *rd.device;
    EXPECT_EQ(D3DFMT_A4R4G4B4, d.pel_equ(D3DFMT_A8R8G8B8, 0));
    EXPECT_EQ(D3DFMT_A4R4G4B4, d.pel_equ(D3DFMT_DXT1, 0));
    EXPECT_EQ(D3DFMT_X8R8G8B8, d.pel_equ(D3DFMT_R5G6B5, 0));
    EXPECT_EQ(D3DFMT_UNKNOWN, d.pel_equ(D3DFMT_L8, 0)) << "no candidate is offered";
    EXPECT_EQ(D3DFMT_UNKNOWN, d.pel_equ(D3DFMT_A8R8G8B8, dx::D3DUSAGE_DYNAMIC));
    // The usage takes part in the check: as a render target A8R8G8B8 is accepted although the
    // texture list lacks it.
    EXPECT_EQ(D3DFMT_A8R8G8B8, d.pel_equ(D3DFMT_A8R8G8B8, dx::D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(D3DFMT_UNKNOWN, d.pel_equ(D3DFMT_A1, 0)) << "a format without an entry";
}

TEST(D3dDevice, creation_sends_every_cached_state)
{
    RecordingDevice rd;
    dx::CallLog* log = rd.log();
    EXPECT_EQ(103u, log->count("SetRenderState"));
    // Stage and sampler states are sent once per blend stage, so the expected totals follow the
    // configured card instead of a fixed number.
    const DWORD stages = rd.device->device_caps()->caps->MaxTextureBlendStages;
    EXPECT_EQ(18u * stages, log->count("SetTextureStageState"));
    EXPECT_EQ(13u * stages, log->count("SetSamplerState"));
    EXPECT_EQ(1u, rd.device->render_state(dx::D3DRS_ZENABLE));
    EXPECT_EQ(0u, rd.device->counters().render_states) << "creation counts nothing";
    EXPECT_EQ(dx::TRUE, rd.device->present_parameters().Windowed);
    EXPECT_EQ(D3DFMT_X8R8G8B8, rd.mode.format) << "a windowed device takes the desktop's format";
}

TEST(D3dDevice, setters_cache_and_count_and_draws_count_triangles)
{
    RecordingDevice rd;
    Device& d = *rd.device;
    d.begin_scene();
    d.set_render_state(dx::D3DRS_ALPHABLENDENABLE, 1);
    d.set_texture_stage_state(0, dx::D3DTSS_COLOROP, dx::D3DTOP_SELECTARG1);
    d.set_sampler_state(0, dx::D3DSAMP_MAGFILTER, dx::D3DTEXF_LINEAR);
    VertexBuffer* vb = d.dynamic_vertex_buffer(0, 16, 3, 0);
    vb->set_stream_source(0, 16, 0);
    EXPECT_EQ(vb->buffer(), d.stream_source(0).buffer);
    vb->set_stream_source(0, 16, 0); // unchanged: not sent again
    d.set_fvf(dx::D3DFVF_XYZRHW | dx::D3DFVF_DIFFUSE);
    float tri[3][5] = {};
    // The stride of 20 bytes is four floats for XYZRHW plus one 32-bit diffuse colour, which
    // matches the five floats per vertex.
    d.draw_primitive_up(dx::D3DPT_TRIANGLELIST, 1, tri, 20);
    // Direct3D 9 unbinds stream 0 after a user-memory draw. If the cache kept the old buffer,
    // binding it again would be skipped as unchanged and the next draw would have no vertices.
    EXPECT_EQ(nullptr, d.stream_source(0).buffer) << "a user-memory draw leaves the streams null";
    d.end_scene();
    const FrameCounters& c = d.counters();
    EXPECT_EQ(1u, c.render_states);
    EXPECT_EQ(1u, c.texture_stage_states);
    EXPECT_EQ(1u, c.sampler_states);
    // One for binding vb and one for the null left by the user-memory draw; the repeated binding
    // adds nothing.
    EXPECT_EQ(2u, c.stream_sources);
    EXPECT_EQ(1u, c.draw_calls);
    EXPECT_EQ(1u, c.triangles);
    EXPECT_EQ(1u, d.render_state(dx::D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ(DWORD(dx::D3DTEXF_LINEAR), d.sampler_state(0, dx::D3DSAMP_MAGFILTER));

    // A target without depth turns z off once; a second time sets nothing.
    d.set_render_state(dx::D3DRS_ZWRITEENABLE, 1);
    const uint32_t before = d.counters().render_states;
    IDirect3DSurface9* back = nullptr;
    d.d3d_device()->GetRenderTarget(0, &back);
    d.set_render_target(back, nullptr);
    EXPECT_EQ(before + 2, d.counters().render_states);
    EXPECT_EQ(0u, d.render_state(dx::D3DRS_ZENABLE));
    d.set_render_target(back, nullptr);
    EXPECT_EQ(before + 2, d.counters().render_states);
    // GetRenderTarget adds a reference that the caller must give back.
    back->Release();
}

// Counts how often the device asks a resource to give up its video memory. Constructing it with a
// device is enough to register it there.
struct CountingResource : Resource {
    using Resource::Resource;
    void free_video_mem() override { ++frees; }
    int frees = 0;
};

TEST(D3dDevice, loss_waits_then_reset_resends_state_and_palettes)
{
    RecordingDevice rd;
    Device& d = *rd.device;
    CountingResource resource(&d);
    int callbacks = 0;
    d.set_free_video_mem_callback([&] { ++callbacks; });
    PALETTEENTRY palette[256] = {};
    palette[1].peRed = 200;
    const uint32_t slot = d.pal_add(palette);
    d.set_render_state(dx::D3DRS_ALPHABLENDENABLE, 1);
    d.set_scissor_rect(RECT{1, 2, 30, 20});
    VertexBuffer* vb = d.dynamic_vertex_buffer(0, 40, 3, 0);
    vb->lock(0, 400, dx::D3DLOCK_NOOVERWRITE);
    vb->unlock();

    // With 1, the first present only notes the loss and the second one resets. With 0, as in later
    // tests, the first present already tries the reset.
    dx::force_device_lost(d.d3d_device(), 1);
    EXPECT_NO_THROW(d.present(nullptr, nullptr, nullptr));
    EXPECT_TRUE(d.is_lost());
    EXPECT_EQ(400u, vb->position()) << "a lost present rewinds nothing";
    EXPECT_EQ(0, resource.frees);

    dx::CallLog* log = rd.log();
    // Clearing the log drops the calls made at creation, so the counts below belong to the reset
    // alone.
    log->clear();
    EXPECT_NO_THROW(d.present(nullptr, nullptr, nullptr));
    EXPECT_FALSE(d.is_lost());
    EXPECT_EQ(1u, log->count("Reset"));
    EXPECT_EQ(1, resource.frees);
    EXPECT_EQ(1, callbacks);
    EXPECT_EQ(103u, log->count("SetRenderState"));
    // The log keeps arguments as text, and 27 is the number of D3DRS_ALPHABLENDENABLE. The whole
    // list is searched because the position of this state in the resend does not matter.
    bool blend_sent = false;
    for (const auto& call : log->named("SetRenderState"))
        blend_sent |= call.args == "27, 1";
    EXPECT_TRUE(blend_sent) << "cached values, not defaults, go back to the device";
    ASSERT_EQ(1u, log->count("SetPaletteEntries"));
    // Comparing a single character is enough because the first palette added gets a one-digit
    // slot.
    EXPECT_EQ(std::to_string(slot), log->named("SetPaletteEntries")[0].args.substr(0, 1));
    // Unlike render states, the scissor rectangle and the bound textures are forgotten by a reset,
    // so a caller has to set them again.
    EXPECT_EQ(0, d.scissor_rect().right);
    EXPECT_EQ(nullptr, d.texture(0));
}

// The trace keeps a frame's routine lines until the frame is presented; a warning, and
// the lines before a failure that throws, are on the disk at once.
TEST(D3dDevice, the_trace_reaches_its_file_at_the_present_a_warning_or_a_failure)
{
    RecordingDevice rd;
    Device& d = *rd.device;
    // Reads the file anew at each call, so it sees what has been written out and not what is still
    // held back.
    const auto has = [&](const char* text) { return rd.d3d.trace_text().find(text) != std::string::npos; };
    EXPECT_TRUE(has("--- end Device::create() ---")) << "the device's making is written when it is made";

    dx::IDirect3DTexture9* texture = d.create_direct3d_texture(8, 8, dx::D3DFMT_A8R8G8B8, 1, 0, dx::D3DPOOL_MANAGED);
    ASSERT_NE(nullptr, texture);
    EXPECT_FALSE(has("texture size is 8x8")) << "a texture's lines wait for the frame's end";
    d.present(nullptr, nullptr, nullptr);
    EXPECT_TRUE(has("texture size is 8x8"));
    Device::release(texture);

    rd.log()->fail_next("CreateTexture", dx::E_FAIL);
    EXPECT_THROW(d.create_direct3d_texture(4, 4, dx::D3DFMT_A8R8G8B8, 1, 0, dx::D3DPOOL_MANAGED), ExcD3d);
    EXPECT_TRUE(has("texture size is 4x4")) << "what led up to a failure is written before it throws";

    // The lost present traces its warning after the frame's own flush.
    dx::force_device_lost(d.d3d_device(), 1);
    EXPECT_NO_THROW(d.present(nullptr, nullptr, nullptr));
    EXPECT_TRUE(d.is_lost());
    EXPECT_TRUE(has("WARNING: Device lost!")) << "a warning is written at once";
}

TEST(D3dDevice, failed_reset_stays_lost_and_retries_at_the_next_present)
{
    RecordingDevice rd;
    Device& d = *rd.device;
    dx::force_device_lost(d.d3d_device(), 0);
    rd.log()->fail_next("Reset", dx::E_FAIL);
    EXPECT_NO_THROW(d.present(nullptr, nullptr, nullptr));
    EXPECT_TRUE(d.is_lost());
    EXPECT_TRUE(dx::is_device_lost(d.d3d_device()));
    EXPECT_NO_THROW(d.present(nullptr, nullptr, nullptr));
    EXPECT_FALSE(d.is_lost());
    EXPECT_FALSE(dx::is_device_lost(d.d3d_device()));
    // One failed attempt and one successful attempt, each made by its own present.
    EXPECT_EQ(2u, rd.log()->count("Reset"));
    EXPECT_THROW(
        {
            dx::force_device_lost(d.d3d_device(), 0);
            rd.log()->fail_next("Reset", dx::E_FAIL);
            d.restore();
        },
        ExcD3d)
        << "restore called directly still reports the failure";
}

TEST(D3dDevice, creation_refused_as_lost_throws_and_a_later_creation_works)
{
    for (const HRESULT refusal : {dx::D3DERR_DEVICELOST, dx::D3DERR_DEVICENOTRESET, dx::E_FAIL}) {
        SCOPED_TRACE(testing::Message() << "CreateDevice answers " << std::hex << refusal);
        RecordingDevice rd;
        Device& d = *rd.device;
        // The device made by the fixture is freed first, so that create starts from nothing and
        // its failure can be seen in the null pointer below.
        d.free();
        // Both the first try and the retry are refused.
        rd.d3d.log()->fail_next("CreateDevice", refusal);
        rd.d3d.log()->fail_next("CreateDevice", refusal);
        EXPECT_THROW(d.create(rd.mode), ExcD3d);
        EXPECT_EQ(nullptr, d.d3d_device());
        // Both queued refusals are used up by now, so the same object and mode succeed without
        // another free.
        EXPECT_NO_THROW(d.create(rd.mode));
        EXPECT_NE(nullptr, d.d3d_device());
    }
}

TEST(D3dDevice, palettes_reuse_free_slots_and_survive_free)
{
    RecordingDevice rd;
    Device& d = *rd.device;
    PALETTEENTRY palette[256] = {};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(i, d.pal_add(palette));
    d.pal_free(3);
    // Slots 0 to 5 were taken and 3 was released, so the gap is filled before slot 6 is used.
    EXPECT_EQ(3u, d.pal_add(palette));
    while (d.registry().palette_used.size() < Device::max_palettes)
        d.pal_add(palette);
    EXPECT_THROW(d.pal_add(palette), korvo::Exception);

    // free deletes the arrays; a new device never reads a deleted array.
    d.free();
    d.create(rd.mode);
    // Slots stay taken across free and create although their arrays are gone, so releasing one
    // must cope with a missing array.
    d.pal_free(0);
    rd.log()->clear();
    dx::force_device_lost(d.d3d_device(), 0);
    d.present(nullptr, nullptr, nullptr);
    d.present(nullptr, nullptr, nullptr);
    // The other slots are still marked as used but have no array, so the reset has no palette to
    // send.
    EXPECT_EQ(0u, rd.log()->count("SetPaletteEntries"));
    EXPECT_EQ(0u, d.pal_add(palette)) << "a freed slot gets a fresh array";
}

TEST(D3dDevice, mixed_device_switches_vertex_processing_by_shader_version)
{
    RecordingDevice rd(dx::RecordingConfig::typical(), 2);
    Device& d = *rd.device;
    ASSERT_EQ(HAL_MIXED_VP, d.device_kind());
    d.set_vertex_shader(nullptr, dx::d3dvs_version(3, 0));
    EXPECT_TRUE(d.d3d_device()->GetSoftwareVertexProcessing());
    // Changing the processing mode sends all 103 render states again, and unlike at creation these
    // are counted. Switching back for version 1.1 adds another 103, giving 206.
    EXPECT_EQ(103u, d.counters().render_states);
    d.set_vertex_shader(nullptr, dx::d3dvs_version(1, 1));
    EXPECT_FALSE(d.d3d_device()->GetSoftwareVertexProcessing());
    EXPECT_EQ(206u, d.counters().render_states);
}

TEST(D3dDevice, free_and_create_again_forgets_registered_resources)
{
    RecordingDevice rd;
    Device& d = *rd.device;
    CountingResource before(&d);
    d.free();
    // Freeing the device releases the video memory of registered resources, and the new device
    // starts with an empty register. The older object is still alive, yet its count stays at 1
    // when all video memory is freed later.
    EXPECT_EQ(1, before.frees);
    d.create(rd.mode);
    CountingResource after(&d);
    d.free_all_video_mem();
    EXPECT_EQ(1, before.frees);
    EXPECT_EQ(1, after.frees);
}

TEST(D3dVertexBuffer, shared_dynamic_pool)
{
    RecordingDevice rd;
    Device& d = *rd.device;
    VertexBuffer* first = d.dynamic_vertex_buffer(0, 40, 3, 0);
    // The default size is 400000 + 500 = 400500 bytes, rounded up to a multiple of 32, which gives
    // 400512.
    EXPECT_EQ((40u * 10000 + 500 + 31) / 32 * 32, first->size());
    EXPECT_EQ(first, d.dynamic_vertex_buffer(0, 40, 3, 0));
    EXPECT_EQ(uint32_t(dx::D3DUSAGE_DYNAMIC | dx::D3DUSAGE_WRITEONLY), first->usage());

    first->lock(0, 0, 0);
    EXPECT_EQ(0u, first->position()) << "a plain lock leaves the position";
    // A locked buffer is not handed out again, so the pool has to grow to two while first is held.
    VertexBuffer* second = d.dynamic_vertex_buffer(0, 40, 3, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(2u, d.registry().dynamic_vertex_buffers.size());
    first->unlock();

    second->lock(1000, 400, dx::D3DLOCK_NOOVERWRITE);
    // The position is the end of the locked range, 1000 + 400.
    EXPECT_EQ(1400u, second->position());
    second->unlock();

    // 800000 bytes do not fit in a buffer of 400512, so a pooled one is replaced and the count
    // stays at two. The pointers first and second are not used after this call, as either may be
    // the one replaced.
    VertexBuffer* larger = d.dynamic_vertex_buffer(0, 40, 20000, 0);
    EXPECT_EQ(40u * 20000, larger->size()) << "a replacement has exactly the asked size";
    EXPECT_EQ(2u, d.registry().dynamic_vertex_buffers.size());

    larger->free_video_mem();
    EXPECT_EQ(nullptr, larger->buffer());
    // Locking a buffer that has lost its video memory creates it again with the same size, in the
    // default pool.
    larger->lock(0, 40, dx::D3DLOCK_DISCARD);
    ASSERT_NE(nullptr, larger->buffer());
    dx::D3DVERTEXBUFFER_DESC desc{};
    larger->buffer()->GetDesc(&desc);
    EXPECT_EQ(40u * 20000, desc.Size);
    EXPECT_EQ(dx::D3DPOOL_DEFAULT, desc.Pool);
    larger->unlock();

    d.begin_scene();
    d.end_scene();
    d.present(nullptr, nullptr, nullptr);
    // Rewound means that the position equals the size, here 800000, and not 0.
    EXPECT_EQ(larger->size(), larger->position()) << "every present rewinds the shared buffers";
    EXPECT_NE(std::string::npos, rd.d3d.trace_text().find("Summary size of dynamic vertex buffers = "));
}

} // namespace
