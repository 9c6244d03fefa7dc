// Start-up of the device layer: adapter records, the result check, the trace
// file, the format helpers and the choice of a device mode.
#include "d3d_fixture.h"

#include "k/exception.h"
#include "k/g/d3d/excd3d.h"

#include <string>
#include <vector>

namespace {

using namespace korvo::g::d3d;
using korvo::test::RecordingD3d;
namespace dx = ::platform::d3d9;

// Flattens the device records to their kinds in list order, so that one vector comparison checks
// which kinds are present and also their order.
std::vector<DeviceType> kinds_of(const AdapterCaps& a)
{
    std::vector<DeviceType> out;
    for (const auto& d : a.devices)
        out.push_back(d->kind);
    return out;
}

TEST(D3dStartup, device_kinds_follow_what_the_card_offers)
{
    struct Case {
        const char* name;
        bool back_buffers;
        bool hardware_tnl;
        std::vector<DeviceType> kinds;
    };
    // REF is in each row: it needs neither a back-buffer format nor hardware transform. Without
    // back buffers the three HAL kinds go, and without hardware transform only the software one of
    // them stays.
    const Case cases[] = {
        {"no back-buffer format", false, true, {REF}},
        {"no hardware transform", true, false, {HAL_SOFTWARE_VP, REF}},
        {"full card", true, true, {HAL_MIXED_VP, HAL_HARDWARE_VP, HAL_SOFTWARE_VP, REF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dx::RecordingConfig config = dx::RecordingConfig::typical();
        // The edits go through a reference into config. They have to come before RecordingD3d is
        // built, because the adapter records are read right after its construction.
        dx::RecordingAdapter& a = config.adapters[0];
        if (!c.back_buffers)
            a.back_buffer_formats.clear();
        if (!c.hardware_tnl)
            a.caps.DevCaps &= ~dx::D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        // A light count other than zero on the card makes the zero expected for the software kind
        // below meaningful.
        a.caps.MaxActiveLights = 8;
        RecordingD3d d3d(config);
        ASSERT_EQ(1u, adapters.size());
        EXPECT_EQ(c.kinds, kinds_of(*adapters[0]));
        // device() gives null for a kind the adapter lacks, as in the row without back buffers,
        // and the checks are then skipped. The second condition leaves out the row where the card
        // itself has no transform flag, since a cleared flag would prove nothing there.
        const DeviceCaps* sw = adapters[0]->device(HAL_SOFTWARE_VP);
        if (sw && c.hardware_tnl) {
            // The software kind reports its own capabilities, not the card's: the transform flag
            // is cleared and the 8 lights become 0, while the hardware kind below keeps both.
            EXPECT_FALSE(sw->caps->DevCaps & dx::D3DDEVCAPS_HWTRANSFORMANDLIGHT);
            EXPECT_EQ(0u, sw->caps->MaxActiveLights);
        }
        if (const DeviceCaps* hw = adapters[0]->device(HAL_HARDWARE_VP)) {
            EXPECT_TRUE(hw->caps->DevCaps & dx::D3DDEVCAPS_HWTRANSFORMANDLIGHT);
            EXPECT_EQ(8u, hw->caps->MaxActiveLights);
        }
    }
}

TEST(D3dStartup, records_modes_back_buffers_depth_and_multisampling)
{
    dx::RecordingConfig config = dx::RecordingConfig::typical();
    config.adapters[0].multisample_types = {0, 2, 4};
    RecordingD3d d3d(config);
    const AdapterCaps& a = *adapters[0];
    EXPECT_EQ(config.adapters[0].modes.size(), a.modes.size());
    const DeviceCaps* kind = a.device(HAL_HARDWARE_VP);
    ASSERT_NE(nullptr, kind);
    std::vector<D3DFORMAT> formats;
    for (const auto& b : kind->back_buffers)
        formats.push_back(b->format);
    // In the order of the candidate table.
    EXPECT_EQ((std::vector<D3DFORMAT>{D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A8R8G8B8}), formats);
    const BackBufferCaps* bb = kind->back_buffer(D3DFMT_X8R8G8B8);
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 4}), bb->multisample_types);
    EXPECT_EQ((std::vector<D3DFORMAT>{D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D16}), bb->depth_formats);
    EXPECT_NE(std::string::npos, d3d.trace_text().find("found valid backbuffer format D3DFMT_X8R8G8B8"));
}

TEST(D3dStartup, no_adapter_throws_and_leaves_an_empty_list)
{
    dx::RecordingConfig none;
    korvo::test::TempDir dir;
    // init() is expected to throw here, so the set-up is done by hand. The trace name has to be
    // set before init() for the start-up lines to land in the temporary directory.
    set_trace_file((dir / "d3d.log").string());
    dx::use_recording_backend(none);
    try {
        init();
        FAIL() << "init without adapters must throw";
    } catch (const korvo::Exception& e) {
        EXPECT_STREQ("d3d::init. No one adapters can be found.", e.what());
    }
    EXPECT_TRUE(adapters.empty());
    // Called without an argument this is the device layer's exit(), not the C library's, which
    // takes a status. It runs after the failed init() too, and before the trace file and the
    // backend, both shared by the whole process, are set for the tests that follow.
    exit();
    set_trace_file("d3d.log");
    dx::use_recording_backend(dx::RecordingConfig::typical());
}

TEST(D3dStartup, check_res_passes_loss_and_throws_the_named_code)
{
    EXPECT_NO_THROW(check_res(dx::D3D_OK));
    // S_FALSE is a success code although it is not zero, so a plain comparison with D3D_OK would
    // wrongly throw.
    EXPECT_NO_THROW(check_res(dx::S_FALSE));
    // The two loss codes are failing results, yet they pass through silently. A caller that cares
    // about a lost device has to look at the result itself, as no exception will tell it.
    EXPECT_NO_THROW(check_res(dx::D3DERR_DEVICELOST));
    EXPECT_NO_THROW(check_res(dx::D3DERR_DEVICENOTRESET));
    try {
        check_res(dx::D3DERR_INVALIDCALL);
        FAIL();
    } catch (const ExcD3d& e) {
        EXPECT_STREQ("D3DERR_INVALIDCALL", e.what());
        EXPECT_EQ(dx::D3DERR_INVALIDCALL, e.code());
        // A copied exception has to keep its text as well as its code, since C++ copies exception
        // objects when they are caught by value.
        const ExcD3d copy = e;
        EXPECT_STREQ("D3DERR_INVALIDCALL", copy.what());
    }
}

TEST(D3dStartup, trace_writes_its_own_file_and_refuses_overlong_lines)
{
    RecordingD3d d3d;
    trace("short %d", 7);
    // The overlong line is replaced by a notice. The search at the end looks for 1000 of the 1100
    // characters, so a line cut only slightly short would be caught too.
    trace("%s", std::string(1100, 'x').c_str());
    flush_trace(); // lines outside a frame wait for a flush
    const std::string text = d3d.trace_text();
    EXPECT_NE(std::string::npos, text.find("--- begin d3d::init() ---"));
    EXPECT_NE(std::string::npos, text.find("short 7"));
    EXPECT_NE(std::string::npos, text.find("too long message"));
    EXPECT_EQ(std::string::npos, text.find(std::string(1000, 'x')));
}

TEST(D3dStartup, format_helpers)
{
    // The blank after L8 belongs to the returned text, and the comparison is exact.
    EXPECT_STREQ("D3DFMT_L8 ", format_name(D3DFMT_L8));
    EXPECT_STREQ("D3DFMT_X8R8G8B8", format_name(D3DFMT_X8R8G8B8));
    EXPECT_STREQ("D3DFMT_UNKNOWN", format_name(D3DFMT_UNKNOWN));
    // A format without a name of its own comes back as its decimal number; D3DFMT_A1 is 118.
    EXPECT_STREQ("118", format_name(D3DFMT_A1));
    struct Size {
        D3DFORMAT format;
        int bytes;
        int code;
    };
    // The codes are not unique: DXT1 shares 6 with A1R5G5B5 and DXT5 shares 3 with A8R8G8B8, so a
    // code alone cannot be turned back into a format. Code 0 means there is none, even where the
    // size is known, as for D24S8 with 4 bytes.
    const Size sizes[] = {
        {D3DFMT_A8R8G8B8, 4, 3}, {D3DFMT_X8R8G8B8, 4, 2}, {D3DFMT_R8G8B8, 3, 1}, {D3DFMT_R5G6B5, 2, 4},
        {D3DFMT_X1R5G5B5, 2, 5}, {D3DFMT_A1R5G5B5, 2, 6}, {D3DFMT_X4R4G4B4, 2, 7}, {D3DFMT_A4R4G4B4, 2, 8},
        {D3DFMT_P8, 1, 9}, {D3DFMT_DXT1, 1, 6}, {D3DFMT_DXT5, 1, 3}, {D3DFMT_D24S8, 4, 0}, {D3DFMT_A8, 1, 0},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(format_name(s.format));
        EXPECT_EQ(s.bytes, n_bytes(s.format));
        EXPECT_EQ(s.code, pel_fmt_code(s.format));
    }
    EXPECT_EQ(0, pel_fmt_code(D3DFMT_A8B8G8R8));
    // The two helpers treat an unsupported format differently: pel_fmt_code() returns 0 for
    // A8B8G8R8, while n_bytes() throws for the same value.
    EXPECT_THROW(n_bytes(D3DFMT_A8B8G8R8), korvo::Exception);
    EXPECT_THROW(n_bytes(D3DFMT_L16), korvo::Exception);
    EXPECT_EQ(dx::D3DDEVTYPE_REF, d3d_dev_type(REF));
    EXPECT_EQ(dx::D3DDEVTYPE_HAL, d3d_dev_type(HAL_MIXED_VP));
}

// ---- device mode -----------------------------------------------------------

TEST(D3dDeviceMode, choices_for_requests)
{
    // When fits is false, create() has to throw and the expected values after it are not read.
    struct Case {
        const char* name;
        DeviceModeRequest want;
        bool fits;
        DeviceType kind;
        D3DFORMAT format;
        uint32_t refresh;
        uint32_t multisample;
        D3DFORMAT depth;
    };
    // Builds a 1024x768 request whose depth kind 0 yields no depth format, then applies the edit.
    // Each row changes just the fields it is about, so a different result can be traced to them.
    auto req = [](auto&& edit) {
        DeviceModeRequest r;
        r.width = 1024;
        r.height = 768;
        r.depth_kind = 0;
        edit(r);
        return r;
    };
    const Case cases[] = {
        {"any kind, full screen", req([](auto&) {}), true, HAL_MIXED_VP, D3DFMT_R5G6B5, 0, 0, D3DFMT_UNKNOWN},
        {"hardware kind", req([](auto& r) { r.device_kind = 3; }), true, HAL_HARDWARE_VP, D3DFMT_R5G6B5, 0, 0,
         D3DFMT_UNKNOWN},
        {"reference kind", req([](auto& r) { r.device_kind = 4; }), true, REF, D3DFMT_R5G6B5, 0, 0, D3DFMT_UNKNOWN},
        {"format row 1", req([](auto& r) { r.format_row = 1; }), true, HAL_MIXED_VP, D3DFMT_X8R8G8B8, 0, 0,
         D3DFMT_UNKNOWN},
        {"highest refresh", req([](auto& r) { r.refresh_rule = 1; }), true, HAL_MIXED_VP, D3DFMT_R5G6B5, 75, 0,
         D3DFMT_UNKNOWN},
        {"windowed ignores refresh", req([](auto& r) { r.refresh_rule = 1; r.full_screen = FALSE; }), true,
         HAL_MIXED_VP, D3DFMT_X8R8G8B8, 0, 0, D3DFMT_UNKNOWN},
        {"highest multisample", req([](auto& r) { r.multisample_rule = 1; }), true, HAL_MIXED_VP, D3DFMT_R5G6B5,
         0, 4, D3DFMT_UNKNOWN},
        {"other multisample rule", req([](auto& r) { r.multisample_rule = 2; }), true, HAL_MIXED_VP,
         D3DFMT_R5G6B5, 0, 0, D3DFMT_UNKNOWN},
        // The request's own default depth kind selects the 32-bit-first rows.
        {"default depth kind", req([](auto& r) { r.depth_kind = DeviceModeRequest{}.depth_kind; }), true,
         HAL_MIXED_VP, D3DFMT_R5G6B5, 0, 0, D3DFMT_D24X8},
        {"16-bit depth first", req([](auto& r) { r.depth_kind = 1; }), true, HAL_MIXED_VP, D3DFMT_R5G6B5, 0, 0,
         D3DFMT_D16},
        {"depth kind past the table", req([](auto& r) { r.depth_kind = 7; }), false, REF, D3DFMT_UNKNOWN, 0, 0,
         D3DFMT_UNKNOWN},
        {"depth index past the row", req([](auto& r) { r.depth_kind = 2; r.depth_index = 9; }), false, REF,
         D3DFMT_UNKNOWN, 0, 0, D3DFMT_UNKNOWN},
        {"no such full-screen size", req([](auto& r) { r.width = 1000; }), false, REF, D3DFMT_UNKNOWN, 0, 0,
         D3DFMT_UNKNOWN},
    };
    dx::RecordingConfig config = dx::RecordingConfig::typical();
    // The 75 that the highest refresh rule picks comes from this added mode. Other rows expect 0,
    // which leaves the rate open.
    config.adapters[0].modes.push_back(dx::D3DDISPLAYMODE{1024, 768, 75, D3DFMT_R5G6B5});
    config.adapters[0].multisample_types = {0, 2, 4};
    // With the flag present on the card, pure_device staying false in the loop is due to the
    // request and not to the hardware.
    config.adapters[0].caps.DevCaps |= dx::D3DDEVCAPS_PUREDEVICE;
    RecordingD3d d3d(config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mode for each row keeps values chosen for an earlier request from satisfying a
        // later check.
        DeviceMode mode;
        if (!c.fits) {
            try {
                mode.create(c.want);
                // FAIL() would return from the whole test; this records the failure and lets the
                // remaining rows run.
                ADD_FAILURE() << "expected no device";
            } catch (const korvo::Exception& e) {
                EXPECT_STREQ("d3d::DeviceMode::create. No one valid Direct3D devices can be found.", e.what());
            }
            continue;
        }
        mode.create(c.want);
        EXPECT_EQ(c.kind, mode.device_kind);
        EXPECT_EQ(c.format, mode.format);
        EXPECT_EQ(c.refresh, mode.refresh_rate);
        EXPECT_EQ(c.multisample, mode.multisample_type);
        EXPECT_EQ(c.depth, mode.depth_format);
        EXPECT_FALSE(mode.pure_device) << "pure devices only when allowed";
    }
    DeviceModeRequest pure = req([](auto& r) { r.pure_device_allowed = true; });
    DeviceMode mode;
    mode.create(pure);
    EXPECT_TRUE(mode.pure_device);
    DeviceModeRequest wrong = pure;
    // The same request was accepted a moment ago, so the exception comes from the adapter index
    // alone: the typical configuration has one adapter, and index 3 lies past it.
    wrong.adapter = 3;
    EXPECT_THROW(mode.create(wrong), korvo::Exception);
}

} // namespace
