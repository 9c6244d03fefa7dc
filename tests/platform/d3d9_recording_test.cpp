// The Direct3D stand-in on its recording backend: what it answers, the rules it
// keeps (locks, pools, scenes, loss and reset), reference counts and the log.
#include "platform/d3d9/backend.h"
#include "platform/d3d9/d3d9.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace platform::d3d9;

struct Released {
    void operator()(IUnknown* p) const
    {
        if (p)
            p->Release();
    }
};

// Every test starts with a 64 x 32 windowed device on the typical configuration and ends with a
// check that it released what it created. A test that needs another adapter or other creation
// flags calls close first and then sets up its own.
class Recording : public ::testing::Test {
protected:
    void SetUp() override { open(RecordingConfig::typical()); }
    void TearDown() override { close(); }

    // Returns void because the ASSERT macros leave the function with a plain return. The members
    // are set here and stay owned by the fixture until close.
    void open(const RecordingConfig& config, DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING)
    {
        // The backend is chosen before the Direct3D object is created, so the object answers from
        // this configuration.
        use_recording_backend(config);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, d3d);
        params = D3DPRESENT_PARAMETERS{};
        params.BackBufferWidth = 64;
        params.BackBufferHeight = 32;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.Windowed = TRUE;
        params.SwapEffect = D3DSWAPEFFECT_FLIP;
        ASSERT_EQ(D3D_OK, d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, flags, &params, &device));
        // The log belongs to this device and its Direct3D object, so the pointer is fetched again
        // on each open.
        log = call_log(device);
        ASSERT_NE(nullptr, log);
        ASSERT_EQ(log, call_log(d3d)) << "the device and its Direct3D object share one log";
    }

    // The resources are counted while the device still exists, then the device goes before the
    // object that made it. Clearing both pointers lets a test call close itself: TearDown then
    // releases whatever was opened since, or nothing.
    void close()
    {
        if (device) {
            EXPECT_EQ(0u, live_resources(device)) << "resources left behind";
            device->Release();
        }
        if (d3d)
            d3d->Release();
        device = nullptr;
        d3d = nullptr;
    }

    // The caller owns the one reference returned and must release it, or close reports a resource
    // left behind. If creation fails, the test is marked as failed and null is returned. Passing 0
    // for levels asks for the full mip chain.
    IDirect3DTexture9* texture(UINT w, UINT h, D3DFORMAT f, D3DPOOL pool, DWORD usage = 0, UINT levels = 1)
    {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(D3D_OK, device->CreateTexture(w, h, levels, usage, f, pool, &t, nullptr));
        return t;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    CallLog* log = nullptr;
    D3DPRESENT_PARAMETERS params{};
};

TEST_F(Recording, answers_the_configured_adapter)
{
    EXPECT_EQ(1u, d3d->GetAdapterCount());
    D3DADAPTER_IDENTIFIER9 id{};
    ASSERT_EQ(D3D_OK, d3d->GetAdapterIdentifier(0, 0, &id));
    EXPECT_STREQ("Recording adapter", id.Description);
    // Modes are counted per format. Eight modes make 0 to 7 the valid indices, so asking for index
    // 8 below is refused.
    EXPECT_EQ(8u, d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8));
    EXPECT_EQ(0u, d3d->GetAdapterModeCount(0, D3DFMT_A2R10G10B10));
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(D3D_OK, d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &mode));
    EXPECT_EQ(1024u, mode.Width);
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 8, &mode));

    struct FormatCase {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    };
    // Usage, resource type and format are judged together: A8R8G8B8 is accepted as a texture and
    // as a render target texture, yet refused as a cube texture.
    const FormatCase cases[] = {
        {0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_CUBETEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A4R4G4B4, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_VERTEXBUFFER, D3DFMT_VERTEXDATA, D3D_OK},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.expected, d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format))
            << "usage " << c.usage << " type " << c.type << " format " << c.format;
    EXPECT_EQ(D3D_OK, d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE));
    EXPECT_EQ(D3DERR_NOTAVAILABLE, d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R3G3B2, D3DFMT_R3G3B2, FALSE));
    EXPECT_EQ(D3D_OK, d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE,
                                                      D3DMULTISAMPLE_NONE, nullptr));
    // Four samples are refused although the same format without multisampling is accepted just
    // above.
    EXPECT_EQ(D3DERR_NOTAVAILABLE, d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE,
                                                                   D3DMULTISAMPLE_TYPE(4), nullptr));
    EXPECT_EQ(0u, d3d->GetAdapterModeCount(3, D3DFMT_X8R8G8B8)) << "an adapter that does not exist";
}

TEST_F(Recording, adapters_are_configurable)
{
    // SetUp has already opened a device on the typical configuration; it must go before the
    // members are filled again, or its references would be lost.
    close();
    RecordingConfig config = RecordingConfig::typical();
    // Without hal the adapter refuses the HAL device type but still offers the reference one.
    // Without the transform and lighting capability, a device on it must process vertices in
    // software.
    config.adapters[0].hal = false;
    config.adapters[0].caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    // The second adapter is copied from a fresh typical configuration, so the changes made to the
    // first do not carry over.
    config.adapters.push_back(RecordingConfig::typical().adapters[0]);
    config.adapters[1].description = "NVIDIA PerfHUD";
    use_recording_backend(config);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_EQ(2u, d3d->GetAdapterCount());
    EXPECT_EQ(D3DERR_NOTAVAILABLE, d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE));
    EXPECT_EQ(D3D_OK, d3d->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE));
    D3DCAPS9 caps{};
    ASSERT_EQ(D3D_OK, d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps));
    EXPECT_EQ(D3DDEVTYPE_REF, caps.DeviceType);
    // The back buffer format is left at zero, D3DFMT_UNKNOWN; CreateDevice writes the format it
    // picked back into this structure.
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    p.BackBufferWidth = 8;
    p.BackBufferHeight = 8;
    EXPECT_EQ(D3DERR_INVALIDCALL, d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                                    &device))
        << "hardware vertex processing without transform and lighting";
    // The refused call must leave the pointer null, as close would otherwise release a device that
    // was never made.
    EXPECT_EQ(nullptr, device);
    // The device goes into the fixture's member, so TearDown checks and releases it like one made
    // by open.
    ASSERT_EQ(D3D_OK, d3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device));
    EXPECT_EQ(D3DFMT_X8R8G8B8, p.BackBufferFormat) << "a windowed device takes the desktop format";
    D3DADAPTER_IDENTIFIER9 id{};
    d3d->GetAdapterIdentifier(1, 0, &id);
    EXPECT_STREQ("NVIDIA PerfHUD", id.Description);
}

TEST_F(Recording, injected_failures_answer_once_each)
{
    // A failure is queued under the method's name and used up by the next call of that method. As
    // the log is shared, one queue serves calls on the Direct3D object and on the device.
    log->fail_next("CreateDevice", D3DERR_OUTOFVIDEOMEMORY);
    log->fail_next("SetRenderState", D3DERR_INVALIDCALL);
    IDirect3DDevice9* second = nullptr;
    // A copy is passed because CreateDevice may write to its parameters, and the fixture's own are
    // kept as they were.
    D3DPRESENT_PARAMETERS p = params;
    EXPECT_EQ(D3DERR_OUTOFVIDEOMEMORY,
              d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &second));
    ASSERT_EQ(D3D_OK, d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &second));
    second->Release();
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
    // Starting from 7 shows that GetRenderState really wrote the 0; a variable already at 0 would
    // pass without being touched.
    DWORD value = 7;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(0u, value) << "a failed call changes nothing";
    EXPECT_EQ(D3D_OK, device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE));
    // The log keeps the refused call too, with the injected result, so there are two entries.
    // Arguments are logged as numbers: D3DRS_ALPHABLENDENABLE is 27 and TRUE is 1.
    const auto calls = log->named("SetRenderState");
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("SetRenderState(27, 1)", calls[1].text());
    EXPECT_EQ(D3DERR_INVALIDCALL, calls[0].result);
}

TEST_F(Recording, texture_locks_follow_the_pool_rules)
{
    IDirect3DTexture9* managed = texture(16, 8, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED);
    IDirect3DTexture9* video = texture(16, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    IDirect3DTexture9* dynamic = texture(16, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, managed->LockRect(0, &locked, nullptr, 0));
    // Sixteen texels of two bytes make a row of 32 bytes with no padding.
    EXPECT_EQ(32, locked.Pitch);
    EXPECT_EQ(D3DERR_INVALIDCALL, managed->LockRect(0, &locked, nullptr, 0)) << "a level is locked once";
    EXPECT_EQ(D3D_OK, managed->UnlockRect(0));
    EXPECT_EQ(D3DERR_INVALIDCALL, managed->UnlockRect(0)) << "unlocking twice";
    // The edges are left 4, top 2, right 8, bottom 4. The locked pointer is thus expected 2 rows *
    // 32 + 4 texels * 2 = 72 bytes into the level. The pointers are compared across two locks, so
    // this also relies on a managed level keeping its address between them.
    const RECT part{4, 2, 8, 4};
    ASSERT_EQ(D3D_OK, managed->LockRect(0, &locked, &part, D3DLOCK_READONLY));
    D3DLOCKED_RECT whole{};
    managed->UnlockRect(0);
    managed->LockRect(0, &whole, nullptr, 0);
    EXPECT_EQ(static_cast<uint8_t*>(whole.pBits) + 2 * 32 + 4 * 2, locked.pBits) << "a rectangle starts at its corner";
    managed->UnlockRect(0);
    // The texture is 16 wide, so a right edge of 17 reaches one texel past it.
    const RECT outside{0, 0, 17, 8};
    EXPECT_EQ(D3DERR_INVALIDCALL, managed->LockRect(0, &locked, &outside, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, video->LockRect(0, &locked, nullptr, 0)) << "video memory without dynamic usage";
    EXPECT_EQ(D3D_OK, dynamic->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD));
    dynamic->UnlockRect(0);

    IDirect3DTexture9* t = nullptr;
    struct CreateCase {
        UINT w, h;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
    };
    // Reasons in order: zero width, width above the adapter's limit, a format it lacks, render
    // target usage outside the default pool, dynamic usage in the managed pool, and a format that
    // can be sampled but not rendered to.
    const CreateCase refused[] = {{0, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
                                  {8192, 8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
                                  {8, 8, 0, D3DFMT_DXT1, D3DPOOL_MANAGED},
                                  {8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
                                  {8, 8, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
                                  {8, 8, D3DUSAGE_RENDERTARGET, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT}};
    for (const CreateCase& c : refused) {
        EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateTexture(c.w, c.h, 1, c.usage, c.format, c.pool, &t, nullptr))
            << c.w << "x" << c.h << " usage " << c.usage << " format " << c.format << " pool " << c.pool;
        // All the cases share t, so a pointer set by one refused call would show here.
        EXPECT_EQ(nullptr, t);
    }
    // Halving 256 down to 1 takes eight steps, so there are nine levels. Level 6 is 256 >> 6 = 4
    // wide and 64 >> 6 = 1 high.
    IDirect3DTexture9* chain = texture(256, 64, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, 0);
    EXPECT_EQ(9u, chain->GetLevelCount()) << "levels 0 makes the whole chain down to 1 x 1";
    D3DSURFACE_DESC desc{};
    chain->GetLevelDesc(6, &desc);
    EXPECT_EQ(4u, desc.Width);
    EXPECT_EQ(1u, desc.Height);
    for (IDirect3DTexture9* x : {managed, video, dynamic, chain})
        x->Release();
}

TEST_F(Recording, power_of_two_cards_refuse_other_sizes)
{
    close();
    RecordingConfig config = RecordingConfig::typical();
    // With this capability set both sides must be powers of two: 100 x 64 is refused and 128 x 64
    // is accepted.
    config.adapters[0].caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
    open(config);
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(D3DERR_INVALIDCALL, device->CreateTexture(100, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr));
    ASSERT_EQ(D3D_OK, device->CreateTexture(128, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr));
    t->Release();
}

TEST_F(Recording, copies_between_pools)
{
    IDirect3DTexture9* staging = texture(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    IDirect3DTexture9* video = texture(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    IDirect3DTexture9* wrong = texture(4, 4, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT);
    // A system memory texture serves as a source for UpdateTexture, which takes the source first
    // and the default pool destination second. The pools and the formats are both checked, so each
    // refusal below breaks one rule.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTexture(0, staging)) << "system memory is not drawn from";
    EXPECT_EQ(D3DERR_INVALIDCALL, device->UpdateTexture(video, staging)) << "the wrong way round";
    EXPECT_EQ(D3DERR_INVALIDCALL, device->UpdateTexture(staging, wrong)) << "formats differ";
    EXPECT_EQ(D3D_OK, device->UpdateTexture(staging, video));

    // Clears fill the recording target, so read-backs see them.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(D3D_OK, device->GetRenderTarget(0, &back));
    IDirect3DSurface9* copy = nullptr;
    // The copy has the size and format of the back buffer and lives in system memory, as
    // GetRenderTargetData requires.
    ASSERT_EQ(D3D_OK, device->CreateOffscreenPlainSurface(64, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr));
    // The right and bottom edges are exclusive: x from 10 to 12 and y from 5 to 6 cover just the
    // pixels (10, 5) and (11, 5). The read-back below checks both and a neighbour on each far
    // side.
    const D3DRECT box{10, 5, 12, 6};
    // A rectangle count of 0 clears the whole target, so this goes first; after the small box it
    // would wipe it out.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF101010, 1.0f, 0);
    device->Clear(1, &box, D3DCLEAR_TARGET, 0xFFABCDEF, 1.0f, 0);
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0)) << "no depth buffer";
    ASSERT_EQ(D3D_OK, device->GetRenderTargetData(back, copy));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    // Rows are found through the pitch, not the width, as a surface may pad its rows. The bytes
    // are copied out with memcpy, which avoids reading them through a pointer of another type.
    auto pixel = [&](int x, int y) {
        uint32_t p;
        std::memcpy(&p, static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
        return p;
    };
    EXPECT_EQ(0xFFABCDEFu, pixel(10, 5));
    EXPECT_EQ(0xFFABCDEFu, pixel(11, 5));
    EXPECT_EQ(0xFF101010u, pixel(12, 5));
    EXPECT_EQ(0xFF101010u, pixel(10, 6));
    copy->UnlockRect();
    EXPECT_EQ(D3DERR_INVALIDCALL, back->LockRect(&locked, nullptr, 0)) << "the back buffer was not made lockable";
    copy->Release();
    // GetRenderTarget handed out a reference of its own, which has to be given back even though
    // the device keeps the surface.
    back->Release();
    for (IDirect3DTexture9* x : {staging, video, wrong})
        x->Release();
}

TEST_F(Recording, bound_objects_live_until_unbound)
{
    IDirect3DTexture9* t = texture(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_EQ(D3D_OK, device->SetTexture(0, t));
    // Release reports the caller's references, and a binding is not among them: the answer is 0
    // while the texture lives on in stage 0. From here t is valid just as long as that binding
    // stands.
    EXPECT_EQ(0u, t->Release()) << "the caller's count";
    EXPECT_EQ(1u, live_resources(device)) << "still bound";
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(t, bound);
    // GetTexture added a caller's reference; it must go before unbinding, or the texture would
    // outlive the binding.
    bound->Release();
    device->SetTexture(0, nullptr);
    EXPECT_EQ(0u, live_resources(device)) << "gone once unbound";

    IDirect3DTexture9* rt = texture(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    IDirect3DSurface9* level = nullptr;
    rt->GetSurfaceLevel(0, &level);
    // The level surface holds a reference on its texture, so 1 remains after the caller's own is
    // gone. Once the level is bound and released as well, the render target binding alone keeps
    // both alive.
    EXPECT_EQ(1u, rt->Release()) << "the level keeps its texture";
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, level));
    level->Release();
    D3DVIEWPORT9 vp{};
    device->GetViewport(&vp);
    EXPECT_EQ(8u, vp.Width) << "a new target brings a full viewport";
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    // Putting the back buffer back as the target drops the last hold on the texture. The count
    // then reaches 0 although the back buffer still exists, so the device's own surfaces are not
    // counted.
    device->SetRenderTarget(0, back);
    back->Release();
    EXPECT_EQ(0u, live_resources(device));
}

TEST_F(Recording, draws_need_a_scene_a_format_and_unlocked_data)
{
    // The layout must match the FVF set below: four floats for the transformed position, then the
    // diffuse colour, 20 bytes in all. A stride of 12 cannot hold that and is refused.
    struct V {
        float x, y, z, rhw;
        D3DCOLOR c;
    };
    const V tri[3] = {{0, 0, 0, 1, 0xFFFFFFFF}, {4, 0, 0, 1, 0xFFFFFFFF}, {0, 4, 0, 1, 0xFFFFFFFF}};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V))) << "outside a scene";
    ASSERT_EQ(D3D_OK, device->BeginScene());
    EXPECT_EQ(D3DERR_INVALIDCALL, device->BeginScene()) << "scenes do not nest";
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, 12)) << "stride too short";
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 0, tri, sizeof(V)));

    IDirect3DVertexBuffer9* vb = nullptr;
    // The buffer holds exactly three vertices, 3 * 20 = 60 bytes. A triangle that starts at vertex
    // 1 would need bytes up to 80, so that draw is refused below.
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(sizeof tri, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                                 &vb, nullptr));
    void* data = nullptr;
    ASSERT_EQ(D3D_OK, vb->Lock(0, 0, &data, D3DLOCK_DISCARD));
    std::memcpy(data, tri, sizeof tri);
    // A locked buffer can be bound; the lock is checked when drawing. After Unlock the same draw
    // succeeds without binding again.
    device->SetStreamSource(0, vb, 0, sizeof(V));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1)) << "the buffer is still locked";
    vb->Unlock();
    EXPECT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1)) << "past the buffer's end";
    EXPECT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(V)));
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 1, stride = 1;
    device->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(nullptr, stream) << "drawing from memory unbinds stream 0";
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Present(nullptr, nullptr, nullptr, nullptr)) << "inside a scene";
    device->EndScene();

    // Refused draws leave no record, so of all the attempts above two remain: DrawPrimitive at
    // index 0 and the successful DrawPrimitiveUP at index 1.
    ASSERT_EQ(2u, log->draws.size());
    // This refers into the log's list, so no further draw may be recorded while it is in use.
    const RecordedDraw& d = log->draws[1];
    EXPECT_TRUE(d.up);
    EXPECT_EQ(D3DPT_TRIANGLELIST, d.type);
    ASSERT_EQ(sizeof tri, d.vertices.size());
    EXPECT_EQ(0, std::memcmp(tri, d.vertices.data(), sizeof tri)) << "the draw keeps a copy of its vertices";

    IDirect3DVertexBuffer9* fixed = nullptr;
    device->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &fixed, nullptr);
    EXPECT_EQ(D3DERR_INVALIDCALL, fixed->Lock(0, 0, &data, D3DLOCK_NOOVERWRITE)) << "no-overwrite needs dynamic usage";
    // Offset 60 plus 8 bytes ends at 68, past the 64 bytes of the buffer.
    EXPECT_EQ(D3DERR_INVALIDCALL, fixed->Lock(60, 8, &data, 0)) << "past the end";
    fixed->Release();
    vb->Release();
}

TEST_F(Recording, loss_asks_for_release_then_reset_restores_defaults)
{
    // These states are moved off their defaults, and a palette is sent, so that the checks after
    // the reset have something to see undone.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    PALETTEENTRY palette[256] = {};
    device->SetPaletteEntries(5, palette);
    IDirect3DTexture9* video = texture(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    IDirect3DTexture9* managed = texture(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    IDirect3DVertexBuffer9* vb = nullptr;
    device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb, nullptr);
    IDirect3DSurface9* back = nullptr;
    // This reference to the back buffer is held on purpose: it is one of the three things that
    // will block the reset.
    device->GetRenderTarget(0, &back);

    // The 2 is how many times TestCooperativeLevel answers D3DERR_DEVICELOST before it turns to
    // D3DERR_DEVICENOTRESET. Present and the early Reset in between do not use up a count, so the
    // third test is the one that changes.
    force_device_lost(device, 2);
    EXPECT_TRUE(is_device_lost(device));
    EXPECT_EQ(D3DERR_DEVICELOST, device->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(D3DERR_DEVICELOST, device->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_DEVICELOST, device->Reset(&params)) << "not yet resettable";
    EXPECT_EQ(D3DERR_DEVICELOST, device->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_DEVICENOTRESET, device->TestCooperativeLevel());

    // Everything in video memory, the back buffer reference included, must go first.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Reset(&params));
    // The blockers go one at a time with a Reset tried after each, which shows that the render
    // target texture, the dynamic buffer and the back buffer each count. The managed texture stays
    // alive throughout and does not block.
    video->Release();
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Reset(&params));
    vb->Release();
    EXPECT_EQ(D3DERR_INVALIDCALL, device->Reset(&params));
    back->Release();
    ASSERT_EQ(D3D_OK, device->Reset(&params));
    EXPECT_FALSE(is_device_lost(device));
    EXPECT_EQ(D3D_OK, device->TestCooperativeLevel());
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));

    // One variable takes both reads; the expected values differ, 0 and D3DTOP_DISABLE, so the
    // second check cannot pass on what the first one left.
    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(0u, value);
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(DWORD(D3DTOP_DISABLE), value);
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetCurrentTexturePalette(5)) << "palettes are sent again after a reset";
    // Both default pool resources were released before the reset, which leaves the managed texture
    // as the single one counted.
    EXPECT_EQ(1u, live_resources(device)) << "the managed texture survives";
    managed->Release();
}

TEST_F(Recording, software_vertex_processing_switches_only_on_mixed_devices)
{
    // The fixture's device was created for hardware vertex processing, and the choice is fixed at
    // creation. Hence the device is closed and opened again with the mixed flag.
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetSoftwareVertexProcessing(TRUE));
    close();
    open(RecordingConfig::typical(), D3DCREATE_MIXED_VERTEXPROCESSING);
    EXPECT_FALSE(device->GetSoftwareVertexProcessing());
    EXPECT_EQ(D3D_OK, device->SetSoftwareVertexProcessing(TRUE));
    EXPECT_TRUE(device->GetSoftwareVertexProcessing());
    // A null shader selects the fixed-function pipeline and is accepted.
    EXPECT_EQ(D3D_OK, device->SetVertexShader(nullptr));
    EXPECT_EQ(D3D_OK, device->SetPixelShader(nullptr));
}

} // namespace
