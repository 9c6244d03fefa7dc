// The renderer on the recording backend: device creation, texture data of
// images, frames, loss and reset, vertex runs, and the letterboxed screen.
#include "framework/app_base.h"
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/g/d3d/d3d.h"
#include "k/g/d3d/device.h"
#include "k/g/d3d/surface.h"
#include "framework/batch_renderer.h"
#include "k/math/matrix4.h"
#include "platform/d3d9/backend.h"
#include "framework/resource_image.h"
#include "resources/group_resource_manager.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"
#include "support/tga_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace dx = ::platform::d3d9;
using fw::Rect;

// The renderer of a test application on the recording backend; puts the
// backend choice and the trace file back when it goes.
struct RecordingRenderer {
    // The trace file and the backend are chosen before the application exists, since init_window
    // makes the device from them. The outcome goes into ok because a gtest ASSERT returns from its
    // function and cannot stand in a constructor; each test asserts ok itself.
    explicit RecordingRenderer(int client_w = 1024, int client_h = 768,
                               dx::RecordingConfig config = dx::RecordingConfig::typical())
    {
        korvo::g::d3d::set_trace_file((dir / "d3d.log").string());
        dx::use_recording_backend(config);
        app = std::make_unique<fw::AppBase>();
        app->set_logical_size(1024, 768);
        // The local shared pointer ends with the constructor, so the application is what keeps the
        // renderer alive afterwards.
        auto r = std::make_shared<fw::D3DInterface>(app.get());
        renderer = r.get();
        app->set_renderer(r);
        ok = renderer->init_window(nullptr, true, client_w, client_h);
    }
    // The application goes first, while the trace file and backend it was made with are still set.
    // The folder is a member and is destroyed after this body, so the log file can be written
    // until then.
    ~RecordingRenderer()
    {
        app.reset();
        korvo::g::d3d::set_trace_file("d3d.log");
        dx::use_recording_backend(dx::RecordingConfig::typical());
    }
    // The log is looked up through the device on each call, so it belongs to the device the
    // renderer holds at that moment.
    dx::CallLog* log() const { return dx::call_log(renderer->device()->d3d_device()); }

    // Declared before app, so that it is destroyed after it and the trace file's folder outlives
    // the device.
    korvo::test::TempDir dir;
    std::unique_ptr<fw::AppBase> app;
    // A plain pointer into what app owns. It dangles once the application drops or replaces its
    // renderer.
    fw::D3DInterface* renderer = nullptr;
    bool ok = false;
};

// One flat colour over the whole picture, so a single pixel read back tells whether the content
// arrived. The default is opaque, and the tests look for its value 0xFF336699 again.
std::shared_ptr<fw::MemoryImage> picture(int w, int h, std::uint32_t argb = 0xFF336699)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    image->Fill(argb);
    return image;
}

TEST(Renderer, a_perf_hud_adapter_is_driven_through_the_reference_device)
{
    // The expected adapter is its position in the list of descriptions. In the third case both 1
    // and 2 match and the lower one wins. In the last case the blank inside the word prevents a
    // match, so adapter 0 is driven in the ordinary way.
    struct Case {
        const char* name;
        std::vector<const char*> descriptions;
        uint32_t adapter;
        bool reference;
    } cases[] = {
        {"one plain adapter", {"Recording adapter"}, 0, false},
        {"analysis adapter second", {"Recording adapter", "NVIDIA PerfHUD"}, 1, true},
        {"the first of two analysis adapters", {"Card", "PerfHUD one", "PerfHUD two"}, 1, true},
        {"only the whole word counts", {"Card", "Perf HUD"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dx::RecordingConfig config = dx::RecordingConfig::typical();
        // A copy, not a reference, because the list it comes from is cleared on the next line.
        // Every adapter of a case is this one under another description, so nothing but the
        // description can decide.
        const dx::RecordingAdapter plain = config.adapters[0];
        config.adapters.clear();
        for (const char* d : c.descriptions) {
            config.adapters.push_back(plain);
            config.adapters.back().description = d;
        }
        RecordingRenderer rr(1024, 768, config);
        ASSERT_TRUE(rr.ok);
        // The caps are checked before the next line reads the ordinal through them; without caps
        // the test ends here instead of crashing.
        ASSERT_TRUE(rr.renderer->device()->adapter_caps());
        EXPECT_EQ(rr.renderer->device()->adapter_caps()->ordinal, c.adapter);
        EXPECT_EQ(rr.renderer->device()->device_kind() == korvo::g::d3d::REF, c.reference);
    }
}

// A window of 1280 x 1024 is close enough to 4:3 to be filled whole. One of 1920 x 1080 is not:
// the height gives a width of 1080 * 4 / 3 = 1440, and the remaining 480 pixels are split into
// bars of 240 on each side.
TEST(Renderer, presentation_rectangles_stretch_or_letterbox)
{
    EXPECT_EQ((Rect{0, 0, 1280, 1024}), fw::presentation_rect(1024, 768, 1280, 1024));
    EXPECT_EQ((Rect{240, 0, 1440, 1080}), fw::presentation_rect(1024, 768, 1920, 1080));
    EXPECT_EQ((Rect{0, 0, 1024, 768}), fw::presentation_rect(1024, 768, 1024, 768));
}

// A blit at its own size whose pixels, from floor(x) on, all miss the screen
// draws nothing; one that keeps a single column or row draws.
TEST(Renderer, a_blit_wholly_off_the_screen_draws_nothing_and_one_pixel_on_it_draws)
{
    struct Case {
        const char* what;
        float x, y;
        bool drawn;
    };
    // Comparisons with a NaN are false, so a check that only looks for positions beyond an edge
    // would let it through. The expected result is that nothing is drawn.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The picture is 16 pixels wide and high. At x = -15.5 the floor is -16 and the columns are
    // -16 to -1, all off the screen; at -15 they end at column 0, which is on it. At x = 1023.75
    // the floor is 1023, the last column of the screen.
    const Case cases[] = {
        {"left of the screen by its width", -16, 10, false},
        {"its last column left of the screen", -15.5f, 10, false},
        {"its last column on the screen", -15, 10, true},
        {"above the screen by its height", 10, -16, false},
        {"its last row above the screen", 10, -15.25f, false},
        {"its last row on the screen", 10, -15, true},
        {"at the right edge", 1024, 10, false},
        {"its first column on the right edge", 1023.75f, 10, true},
        {"at the bottom edge", 10, 768, false},
        {"its first row on the bottom edge", 10, 767.5f, true},
        {"far off", -1e30f, 1e30f, false},
        {"not a number", nan, 10, false},
    };
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto small = picture(16, 16);
    for (const Case& c : cases) {
        {
            fw::Graphics g(rr.renderer->screen_image());
            g.DrawImage(small.get(), c.x, c.y);
        }
        // Blits are collected before they go out, so the counters are right only after a flush. A
        // blit that is drawn makes two triangles.
        rr.renderer->flush();
        EXPECT_EQ(c.drawn ? 2u : 0u, rr.renderer->device()->counters().triangles) << c.what;
        // Presenting ends the frame and starts the counters from 0, so that each case counts its
        // own triangles.
        rr.renderer->present();
    }
}

// Loaded pictures go to the device from the pixels they were decoded to and are packed
// once, after the frame that drew them is shown; one that nothing drew waits some frames
// for the screen that is about to show it, whether the thread that draws or a group's
// loader decoded it.
TEST(Renderer, loaded_pictures_are_packed_once_after_their_upload_or_a_wait)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    // The pictures are written below the renderer's temporary folder and asked for by relative
    // paths, so that folder has to be the current one. This object is declared after rr and is
    // therefore destroyed before the folder goes.
    korvo::test::CurrentFolder here(rr.dir.path());
    // The order matters: the cache exists before the guard that points the application to it, and
    // the loaders are registered before the first image is asked for. On the way out the guard
    // goes before the cache.
    korvo::resources::GroupResourceManager cache;
    korvo::resources::ApplicationCacheGuard cache_guard(&cache);
    fw::register_resource_loaders(cache);
    constexpr std::uint32_t colour = 0xFF204060u;
    for (const char* name : {"drawn", "kept"})
        rr.dir.write_file(std::string("data/gui/") + name + ".tga", korvo::test::solid_tga(64, 64, colour));
    // The resource is named without the .tga ending that its file has.
    const fw::ImagePtr drawn_image = fw::image_resource("data/gui/drawn");
    const fw::ImagePtr kept_image = fw::image_resource("data/gui/kept");
    // A missing resource gives a null pointer here and is caught by the assertion below, before
    // anything is read through it.
    fw::MemoryImage* drawn = drawn_image ? drawn_image->as_memory_image() : nullptr;
    fw::MemoryImage* kept = kept_image ? kept_image->as_memory_image() : nullptr;
    ASSERT_TRUE(drawn && kept);
    for (fw::MemoryImage* image : {drawn, kept}) {
        EXPECT_TRUE(image->has_bits()) << "the decoded pixels wait for the upload";
        EXPECT_FALSE(image->has_packed_bits()) << "nothing was packed before the upload";
    }
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(drawn_image.get(), 0, 0);
    }
    // The texture exists as soon as DrawImage has returned; the upload does not wait for the frame
    // to be presented.
    ASSERT_NE(nullptr, drawn->texture_data());
    EXPECT_TRUE(drawn->has_bits()) << "the upload leaves the packing to the frame's end";
    EXPECT_TRUE(kept->has_bits()) << "nothing drew it yet";
    rr.renderer->present(); // the frame's end
    EXPECT_FALSE(drawn->has_bits()) << "drawn: packed at the frame's end";
    EXPECT_TRUE(drawn->has_packed_bits());
    EXPECT_TRUE(kept->has_bits()) << "not drawn: still waiting for its screen";
    EXPECT_FALSE(kept->has_packed_bits());
    // With the present above, the undrawn picture has now gone through one frame more than the
    // wait, so the wait must be over whether or not its first frame counts.
    for (std::uint64_t i = 0; i < fw::D3DInterface::loaded_image_wait_frames; ++i)
        rr.renderer->present();
    EXPECT_FALSE(kept->has_bits()) << "packed after its wait";
    EXPECT_TRUE(kept->has_packed_bits());
    // This reads through the packed form, so it comes after the checks of has_bits and
    // has_packed_bits, whose answers unpacking could change.
    EXPECT_EQ(colour, kept->GetPixel(5, 7)) << "and unpacks to its pixels";
    EXPECT_EQ(0u, rr.renderer->deferred_purge_count());

    // An image that goes before the frame's end leaves the list with it.
    {
        // The image is destroyed at the end of this block while it is still on the list. The count
        // has to fall from 1 to 0 by that alone.
        fw::MemoryImage gone(32, 32);
        gone.Fill(colour);
        EXPECT_TRUE(rr.renderer->defer_purge(gone));
        EXPECT_EQ(1u, rr.renderer->deferred_purge_count());
    }
    EXPECT_EQ(0u, rr.renderer->deferred_purge_count());
    // With the list empty this must do nothing. An entry left over for the destroyed image would
    // be followed here to memory that is gone.
    rr.renderer->purge_deferred();

    // Off the drawing thread (a group's loader) the pixels wait for their screen: packed
    // by the frame that draws them, or after the wait when nothing does.
    fw::MemoryImage loaded(32, 32), waiting(32, 32);
    // Two alike images are handed over, and later one of them is drawn and the other is not, which
    // separates packing after a draw from packing after the wait.
    for (fw::MemoryImage* image : {&loaded, &waiting}) {
        image->Fill(colour);
        bool deferred = false;
        // The thread is joined at once, so nothing runs at the same time as the test. It is there
        // just to make the call come from a thread other than the one that draws.
        std::thread([&] { deferred = rr.renderer->defer_purge(*image); }).join();
        EXPECT_TRUE(deferred);
    }
    EXPECT_EQ(2u, rr.renderer->deferred_purge_count());
    rr.renderer->present();
    EXPECT_TRUE(loaded.has_bits() && waiting.has_bits()) << "a loader's pictures outlast one frame unpacked";
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(&loaded, 0, 0);
    }
    // This is the second present since both images were handed over. The drawn one is packed now
    // and the other still waits, so it was the draw and not the number of frames that made the
    // difference.
    rr.renderer->present();
    EXPECT_FALSE(loaded.has_bits()) << "drawn: packed once its frame was shown";
    EXPECT_TRUE(loaded.has_packed_bits());
    EXPECT_TRUE(waiting.has_bits());
    for (std::uint64_t i = 0; i < fw::D3DInterface::loaded_image_wait_frames; ++i)
        rr.renderer->present();
    EXPECT_FALSE(waiting.has_bits()) << "packed after its wait";
    // The pixels must come back from the packed form with the colour they were filled with.
    EXPECT_EQ(colour, waiting.GetPixel(3, 3));
    EXPECT_EQ(0u, rr.renderer->deferred_purge_count());
}

// A screen's many uploads do not all pack behind one frame: each frame's end packs about
// its share of pixels, and the rest wait for the next.
TEST(Renderer, packing_after_uploads_is_spread_over_frame_ends)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    // Each image a quarter of a frame's share, with one more than four fit.
    const int width = 512, height = 256;
    // The images are held by pointer so that they stay where they are when the vector grows; the
    // renderer remembers them between defer_purge and the frame's end.
    std::vector<std::unique_ptr<fw::MemoryImage>> images;
    for (int i = 0; i < 5; ++i) {
        images.push_back(std::make_unique<fw::MemoryImage>(width, height));
        // Each image gets its own number in the lowest byte, so a mix-up between packed images
        // shows when the pixels are read back.
        images.back()->Fill(0xFF000000u | std::uint32_t(i));
        // Handed over on the thread that draws, the images are due at the next frame's end
        // although nothing has drawn them.
        EXPECT_TRUE(rr.renderer->defer_purge(*images.back()));
    }
    // Each image takes 512 * 256 * 4 = 524288 bytes, and four of them make up the 2097152 bytes of
    // one frame's share exactly. If the share changes, the counts of 1 and 0 below no longer
    // follow, and this stops the build.
    static_assert(std::size_t(width) * height * 4 * 4 == fw::D3DInterface::pack_bytes_per_frame);
    rr.renderer->present();
    EXPECT_EQ(1u, rr.renderer->deferred_purge_count()) << "four packed at the first frame end";
    rr.renderer->present();
    EXPECT_EQ(0u, rr.renderer->deferred_purge_count());
    // The fifth image was packed a frame later than the others and must have come through just the
    // same.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(images[std::size_t(i)]->has_bits());
        EXPECT_EQ(0xFF000000u | std::uint32_t(i), images[std::size_t(i)]->GetPixel(7, 9));
    }
}

TEST(Renderer, images_get_textures_on_first_draw_and_refresh_when_their_bits_change)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto image = picture(300, 100);
    image->m_purge_bits = true; // as a loaded picture
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 10, 10);
    }
    ASSERT_NE(nullptr, image->texture_data());
    auto* data = static_cast<fw::TextureData*>(image->texture_data());
    EXPECT_EQ(300, data->m_made_width);
    // The columns of pieces together cover the picture; the last one may reach past its 300
    // pixels.
    EXPECT_GE(data->m_columns * data->m_piece_width, 300);
    EXPECT_EQ(1u, rr.renderer->image_count());
    // The blits are still pending until the flush, so the draw calls are compared after it.
    rr.renderer->flush();
    EXPECT_EQ(data->m_pieces.size(), rr.renderer->device()->counters().draw_calls) << "one draw per piece";
    rr.renderer->present();
    EXPECT_FALSE(image->has_bits()) << "a loaded picture keeps its pixels packed once it has textures and was shown";

    // Blits that share texture and states go out as one draw; the frame's first
    // joins them, as the frame defaults' alpha test would leave the same pixels
    // under their blend.
    auto small = picture(16, 16);
    {
        fw::Graphics g(rr.renderer->screen_image());
        // The blits overlap, as they are 16 pixels wide and step by 3. They share texture and
        // states, so 50 blits of two triangles each are to give 100 triangles in a single draw.
        for (int i = 0; i < 50; ++i)
            g.DrawImage(small.get(), float(i * 3), 20);
    }
    rr.renderer->flush();
    EXPECT_EQ(1u, rr.renderer->device()->counters().draw_calls);
    EXPECT_EQ(100u, rr.renderer->device()->counters().triangles);
    rr.renderer->present();
    // This picture has to be gone before the end of the test, where the renderer's count of images
    // is expected to reach 0 once the other one is destroyed.
    small.reset();
    // Taken after both pictures had their textures, so a later difference means that a texture was
    // made again.
    const size_t creates = rr.log()->count("CreateTexture");

    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 10, 10);
    }
    EXPECT_EQ(creates, rr.log()->count("CreateTexture")) << "unchanged bits reuse the textures";
    // Fill changes the pixels in memory but uploads nothing. Until the next draw the textures
    // still hold the old colour, and do_get_pixel answers from them.
    image->Fill(0xFF000000);
    EXPECT_EQ(0xFF336699u, image->do_get_pixel(5, 5).ToInt()) << "pixels are read from the textures until a draw refreshes them";
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 10, 10);
    }
    EXPECT_EQ(0xFF000000u, image->do_get_pixel(5, 5).ToInt());
    EXPECT_EQ(creates, rr.log()->count("CreateTexture")) << "new bits go into the same textures";
    rr.renderer->present();

    // The textures' data goes with the image. The renderer must forget it at once, without waiting
    // for a frame to end.
    image.reset();
    EXPECT_EQ(0u, rr.renderer->image_count()) << "a destroyed image leaves the renderer's set";
}

// A texture larger than its part of the image repeats the part's last column and last
// row, in every format, so that a scaled image shows no seam at the part's edge.
TEST(Renderer, texture_pieces_repeat_their_last_column_and_row_into_the_padding)
{
    dx::RecordingConfig config = dx::RecordingConfig::typical();
    // With this capability bit the device takes only textures whose sides are powers of two. The
    // 100 x 100 picture then lands in a 128 x 128 texture and leaves 28 columns and rows of
    // padding.
    config.adapters[0].caps.TextureCaps |= dx::D3DPTEXTURECAPS_POW2;
    RecordingRenderer rr(1024, 768, config);
    ASSERT_TRUE(rr.ok);
    struct Case {
        const char* name;
        std::uint32_t alpha;
        int flags;
        int format;
    };
    // The alpha of the pixels and the texture flags together choose the format. Format 1 is the
    // one read below with four bytes a texel; 2 and 4 have two.
    const Case cases[] = {
        {"opaque, 16-bit without alpha", 0xFF000000u, 0, 4},
        {"opaque, 16-bit with alpha preferred", 0xFF000000u, 4 | 8, 2},
        {"with alpha, 32-bit", 0x80000000u, 0, 1},
        {"with alpha, 16-bit", 0x80000000u, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Memory of the texture's size, written and given back, so that a texture
            // handed recycled memory without zeroing shows it where nothing is copied.
            const std::size_t size = std::size_t(128) * 128 * (c.format == 1 ? 4 : 2);
            void* used = std::malloc(size);
            std::memset(used, 0xA5, size);
            // Without this the compiler could drop the memset, as nothing reads the block before
            // it is freed. The empty assembler statement claims to read the memory, so the bytes
            // have to be written.
            asm volatile("" : : "r"(used) : "memory");
            std::free(used);
        }
        auto image = std::make_shared<fw::MemoryImage>(100, 100);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                image->SetPixel(x, y, c.alpha | std::uint32_t(x * 2) << 16 | std::uint32_t(y * 2) << 8 | 0x40);
        // The test tells the image whether it has alpha, to match the pixels it has just written.
        // This and the flags must be set before the draw, because that is where the format of the
        // texture is chosen.
        image->SetHasAlpha(c.alpha != 0xFF000000u);
        image->SetHasTransparency(c.alpha != 0xFF000000u);
        image->m_texture_flags = c.flags;
        image->BitsChanged();
        {
            fw::Graphics g(rr.renderer->screen_image());
            g.DrawImage(image.get(), Rect{0, 0, 200, 200}, Rect{0, 0, 100, 100});
        }
        auto* data = static_cast<fw::TextureData*>(image->texture_data());
        ASSERT_NE(nullptr, data);
        ASSERT_EQ(c.format, data->m_pixel_format);
        ASSERT_EQ(1u, data->m_pieces.size());
        ASSERT_EQ(128, data->m_pieces[0].width);
        ASSERT_EQ(128, data->m_pieces[0].height);
        dx::D3DLOCKED_RECT locked{};
        // The texture is read where the device keeps it, past the image's own pixels. Every check
        // up to the unlock depends on this lock, hence the assertion.
        ASSERT_EQ(dx::D3D_OK, data->m_pieces[0].texture->LockRect(0, &locked, nullptr, dx::D3DLOCK_READONLY));
        const int bytes = c.format == 1 ? 4 : 2;
        // Rows are Pitch bytes apart, which may be more than the width needs. The value starts at
        // 0, so that two-byte texels compare cleanly as 32-bit numbers; they are compared only
        // with one another and with 0, so byte order does not matter.
        auto texel = [&](int x, int y) {
            std::uint32_t v = 0;
            std::memcpy(&v, static_cast<const std::uint8_t*>(locked.pBits) + std::ptrdiff_t(y) * locked.Pitch + x * bytes,
                        std::size_t(bytes));
            return v;
        };
        int column_misses = 0, row_misses = 0;
        // Column 100 must repeat column 99 and row 100 must repeat row 99 along the picture's 100
        // pixels. The texel at 100, 100 belongs to neither loop and is checked on its own.
        for (int i = 0; i < 100; ++i) {
            column_misses += texel(100, i) != texel(99, i);
            row_misses += texel(i, 100) != texel(i, 99);
        }
        EXPECT_EQ(0, column_misses) << "the column after the image";
        EXPECT_EQ(0, row_misses) << "the row below the image";
        EXPECT_EQ(texel(99, 99), texel(100, 100)) << "the corner";
        int stray = 0;
        // The repeat is one texel deep: from 101 on, in either direction, the texture has to be
        // zero. Memory filled with 0xA5 above and handed out again without clearing would be
        // counted here.
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                stray += (x > 100 || y > 100) && texel(x, y) != 0;
        EXPECT_EQ(0, stray) << "texels beyond the repeated column and row hold nothing";
        // If the texture held one value throughout, the comparisons above would pass without
        // proving anything.
        EXPECT_NE(texel(0, 0), texel(99, 99)) << "the image's own texels differ";
        data->m_pieces[0].texture->UnlockRect(0);
        // Ends the frame that uses this image before the next case makes another.
        rr.renderer->present();
    }
}

// The cells an image's blits may leave out, and whether its textures are wholly opaque,
// are found from its pixels as the pieces are copied: compared with the cells worked out
// pixel by pixel, for pictures in one piece and cut into several, with alpha only at a
// cell's first or last column, at a row's last pixels (past any run of four), in the last
// row, or nowhere but one pixel short of full.
TEST(Renderer, the_clear_cells_and_opacity_of_a_picture_follow_its_alpha_whatever_its_pieces)
{
    using Pixel = std::function<std::uint32_t(int x, int y)>;
    struct Case {
        const char* name;
        int width, height;
        Pixel alpha;
    };
    const Case cases[] = {
        {"a frame round a clear middle, a block inside", 300, 230,
         [](int x, int y) {
             // The frame of 12 pixels inks the outer cells, and its lower edge from y = 218
             // reaches into cell row 6 as well. The block covers cell columns 4 and 5 of row 3,
             // with alpha rising from 1 to 64.
             const bool border = x < 12 || y < 12 || x >= 288 || y >= 218;
             const bool block = x >= 128 && x < 192 && y >= 96 && y < 128;
             return border ? 200u : block ? std::uint32_t(1 + x - 128) : 0u;
         }},
        {"single pixels at cell edges, a width and height past whole cells", 333, 257,
         [](int x, int y) {
             // Column 31 is the last of cell 0 and column 160 the first of cell 5. Column 332 is
             // the last of the picture, and row 256 is the single pixel row of the last row of
             // cells.
             return (x == 31 && y == 40) || (x == 160 && y == 200) || (x == 332 && y == 100) ||
                            (x == 250 && y == 256) || (x == 330 && y == 5)
                        ? 1u
                        : 0u;
         }},
        {"sides of powers of two sample across the edge", 512, 256,
         [](int x, int y) { return x >= 200 && x < 232 && y >= 100 && y < 110 ? 128u : 0u; }},
        {"wholly clear", 400, 300, [](int, int) { return 0u; }},
        {"all full alpha but the last pixel", 320, 240,
         [](int x, int y) { return x == 319 && y == 239 ? 254u : 255u; }},
        {"all full alpha", 320, 240, [](int, int) { return 255u; }},
    };
    // Cells of 32 pixels with any alpha; a cell is clear when it and the eight round it
    // are not, beyond the edge counting as inked only where both sides are powers of two.
    auto expected_cells = [](const Case& c) {
        // Rounded up, so a partly filled cell counts. A width of 333 gives 11 columns, the last
        // one 13 pixels wide, and a height of 257 gives 9 rows, the last one a single pixel high.
        const int columns = (c.width + 31) / 32, rows = (c.height + 31) / 32;
        // A number is a power of two when clearing its lowest set bit leaves 0. Among the cases
        // this holds for both sides of 512 x 256 alone, so just there do the outermost cells have
        // inked neighbours beyond the edge.
        const bool wraps = (c.width & (c.width - 1)) == 0 && (c.height & (c.height - 1)) == 0;
        auto inked = [&](int column, int row) {
            if (column < 0 || row < 0 || column >= columns || row >= rows)
                return wraps;
            // The last column and row of cells stop at the picture's edge, so that alpha is asked
            // for existing pixels only.
            for (int y = row * 32; y < std::min(c.height, row * 32 + 32); ++y)
                for (int x = column * 32; x < std::min(c.width, column * 32 + 32); ++x)
                    if (c.alpha(x, y) != 0)
                        return true;
            return false;
        };
        std::vector<std::uint8_t> cells(std::size_t(columns) * rows);
        bool any = false;
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col < columns; ++col) {
                // In the first case the grid is 10 x 8. The frame leaves columns 2 to 7 of rows 2
                // to 4, and the block with its neighbours takes columns 3 to 6 out of these. The
                // six cells of columns 2 and 7 remain clear.
                bool clear = true;
                for (int dr = -1; dr <= 1; ++dr)
                    for (int dc = -1; dc <= 1; ++dc)
                        clear = clear && !inked(col + dc, r + dr);
                cells[std::size_t(r) * columns + col] = clear;
                any = any || clear;
            }
        // A picture without a clear cell is expected to carry no table at all, with 0 columns and
        // 0 rows, instead of a table of zeros.
        return any ? cells : std::vector<std::uint8_t>{};
    };
    // The same cells are expected both times: how a picture is cut into textures must not show in
    // them.
    for (const bool pow2 : {false, true}) {
        dx::RecordingConfig config = dx::RecordingConfig::typical();
        if (pow2)
            config.adapters[0].caps.TextureCaps |= dx::D3DPTEXTURECAPS_POW2;
        RecordingRenderer rr(1024, 768, config);
        ASSERT_TRUE(rr.ok);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (pow2 ? ", in pieces of powers of two" : ", in one piece"));
            auto image = std::make_shared<fw::MemoryImage>(c.width, c.height);
            // Worked out from the same alpha that is written, to decide below what the opaque flag
            // has to be.
            bool full = true;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const std::uint32_t a = c.alpha(x, y);
                    full = full && a == 255;
                    // Colour under alpha 0 too: only the alpha decides.
                    image->SetPixel(x, y, a << 24 | std::uint32_t(x & 255) << 16 | std::uint32_t(y & 255) << 8 | 0x5A);
                }
            image->SetHasAlpha(true);
            image->SetHasTransparency(true);
            image->BitsChanged();
            // Makes the textures without a draw, since the cells and the flag are found while the
            // pixels are copied.
            ASSERT_TRUE(rr.renderer->create_image_texture(image.get()));
            auto* data = static_cast<fw::TextureData*>(image->texture_data());
            ASSERT_NE(nullptr, data);
            // All the cases say they have alpha, even the one with full alpha throughout. The flag
            // for opacity therefore has to come from the pixels, not from what the image claims.
            ASSERT_EQ(1, data->m_pixel_format);
            if (pow2 && c.width == 300) {
                EXPECT_LT(1u, data->m_pieces.size()) << "the picture is cut into pieces";
            }
            const std::vector<std::uint8_t> cells = expected_cells(c);
            EXPECT_EQ(cells, data->m_clear_cells);
            EXPECT_EQ(cells.empty() ? 0 : (c.width + 31) / 32, data->m_cell_columns);
            EXPECT_EQ(cells.empty() ? 0 : (c.height + 31) / 32, data->m_cell_rows);
            // One pixel of alpha 254 is enough to forbid the flag. With sides of powers of two a
            // full picture is not checked, because a texture may then have padding that holds no
            // pixel.
            if (!full) {
                EXPECT_FALSE(data->m_opaque);
            } else if (!pow2) {
                EXPECT_TRUE(data->m_opaque) << "every texel holds a pixel of full alpha";
            }
        }
    }
}

// Every 16-bit texel keeps the top bits of each of its pixel's channels, whatever the
// row's width: rows converted several pixels at a time and the pixels left at a row's
// end come out alike.
TEST(Renderer, sixteen_bit_texels_keep_the_top_bits_of_each_channel)
{
    RecordingRenderer rr(1024, 768);
    ASSERT_TRUE(rr.ok);
    struct Format {
        const char* name;
        bool alpha;
        int flags;
        int pixel_format;
    };
    // The first picture is opaque and gets 5, 6 and 5 bits for its colours. The second has alpha
    // and, with the flag 4, gets 4 bits for each channel.
    const Format formats[] = {{"R5G6B5, opaque", false, 0, 4}, {"A4R4G4B4, with alpha", true, 4, 2}};
    // If eight pixels are converted at a time, widths 1 and 7 consist of leftovers, 8, 16 and 64
    // of whole groups, and 23 of two groups with seven pixels over.
    const int widths[] = {1, 7, 8, 9, 16, 23, 64, 100};
    for (const Format& f : formats)
        for (const int width : widths) {
            SCOPED_TRACE(std::string(f.name) + ", width " + std::to_string(width));
            const int height = 3;
            auto image = std::make_shared<fw::MemoryImage>(width, height);
            // A simple generator gives scattered but repeatable pixels, starting from a different
            // value for each width. The arithmetic is unsigned, so its overflow wraps in a defined
            // way.
            std::uint32_t seed = 0x9E3779B9u * std::uint32_t(width);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    // An opaque picture is given full alpha in each pixel, so that its pixels
                    // agree with the flags set below.
                    const std::uint32_t a = f.alpha ? (seed >> 24) : 0xFFu;
                    image->SetPixel(x, y, a << 24 | (seed & 0xFFFFFFu));
                }
            image->SetHasAlpha(f.alpha);
            image->SetHasTransparency(f.alpha);
            image->m_texture_flags = f.flags;
            image->BitsChanged();
            ASSERT_TRUE(rr.renderer->create_image_texture(image.get()));
            auto* data = static_cast<fw::TextureData*>(image->texture_data());
            ASSERT_NE(nullptr, data);
            ASSERT_EQ(f.pixel_format, data->m_pixel_format);
            ASSERT_EQ(1u, data->m_pieces.size());
            dx::D3DLOCKED_RECT locked{};
            ASSERT_EQ(dx::D3D_OK, data->m_pieces[0].texture->LockRect(0, &locked, nullptr, dx::D3DLOCK_READONLY));
            int misses = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // The expected value is worked out from the image's own pixels, which lie row
                    // after row without gaps, while the texture's rows are Pitch bytes apart.
                    const std::uint32_t c = image->GetBits()[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                    const std::uint32_t a = c >> 24, r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
                    // The low bits are cut off, not rounded. A pixel 0x80336699 becomes 0x8369
                    // with four bits a channel. Without alpha 0x33, 0x66 and 0x99 become 6, 25 and
                    // 19, which together make 0x3333.
                    const std::uint16_t expected =
                        f.alpha ? std::uint16_t((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4))
                                : std::uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
                    std::uint16_t texel = 0;
                    std::memcpy(&texel,
                                static_cast<const std::uint8_t*>(locked.pBits) + std::ptrdiff_t(y) * locked.Pitch +
                                    x * 2,
                                2);
                    // Wrong texels are counted and reported once, so that a broken conversion does
                    // not print a failure for each pixel.
                    misses += texel != expected;
                }
            data->m_pieces[0].texture->UnlockRect(0);
            EXPECT_EQ(0, misses);
        }
}

// A line ends in a short second segment from its end point half a pixel on, so that
// the device, which leaves out a segment's last pixel, lights the end point.
TEST(Renderer, a_line_goes_out_as_a_strip_through_its_end_point)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    // Drops the calls made while the device was set up, so that the line is the one draw in the
    // log.
    rr.log()->clear();
    {
        fw::Graphics g(rr.renderer->screen_image());
        // The translation has to reach both ends: 10, 20 becomes 11, 22 and 30, 25 becomes 31, 27.
        // The third vertex is expected at 32, 27.
        g.Translate(1, 2);
        g.SetColor(fw::Color(255, 0, 0));
        g.DrawLine(10, 20, 30, 25);
    }
    // Read without a flush: a line is expected to go out at once and not to wait with the batched
    // triangles.
    ASSERT_EQ(1u, rr.log()->draws.size());
    const dx::RecordedDraw& d = rr.log()->draws[0];
    EXPECT_EQ(dx::D3DPT_LINESTRIP, d.type);
    EXPECT_EQ(2u, d.primitive_count);
    ASSERT_EQ(3 * sizeof(korvo::g::d3d::_D3DTLVERTEX), d.vertices.size());
    const float want[3][2] = {{11, 22}, {31, 27}, {32, 27}};
    for (std::size_t i = 0; i < 3; ++i) {
        korvo::g::d3d::_D3DTLVERTEX v;
        // The log keeps vertices as plain bytes, so each one is copied into a real vertex before
        // its fields are read.
        std::memcpy(&v, d.vertices.data() + i * sizeof v, sizeof v);
        EXPECT_EQ(want[i][0], v.x) << i;
        EXPECT_EQ(want[i][1], v.y) << i;
        EXPECT_EQ(0xFFFF0000u, v.diffuse) << i;
    }
    rr.renderer->present();
}

// A polygon filled in a clipped context is cut to the clip and drawn as one fan; one
// outside the clip draws nothing.
TEST(Renderer, a_polygon_in_a_clipped_context_is_cut_to_the_clip)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    struct Case {
        const char* name;
        float left, top, size;
        std::size_t fans, vertices;
    };
    // The clip reaches from 10 to 50 both ways. A square from 45 to 55 is cut to 45 to 50, and a
    // cut parallel to its sides leaves it with four corners. The square from 60 on has nothing
    // left, so no fan may go out.
    const Case cases[] = {
        {"inside the clip", 20, 20, 10, 1, 4},
        {"across the clip's right edge", 45, 20, 10, 1, 4},
        {"across the clip's corner", 45, 45, 10, 1, 4},
        {"outside the clip", 60, 60, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rr.log()->clear();
        {
            fw::Graphics g(rr.renderer->screen_image());
            g.SetClipRect(10, 10, 40, 40);
            const float quad[4][2] = {
                {c.left, c.top}, {c.left + c.size, c.top}, {c.left + c.size, c.top + c.size}, {c.left, c.top + c.size}};
            g.FillPolygon(quad, 4);
        }
        std::vector<const dx::RecordedDraw*> fans;
        // Only fans are collected, so other draws in the log would not disturb the count.
        for (const dx::RecordedDraw& d : rr.log()->draws)
            if (d.type == dx::D3DPT_TRIANGLEFAN)
                fans.push_back(&d);
        ASSERT_EQ(c.fans, fans.size());
        if (fans.empty())
            continue;
        ASSERT_EQ(c.vertices * sizeof(korvo::g::d3d::_D3DTLVERTEX), fans[0]->vertices.size());
        // In a fan the first vertex is shared by all triangles, so n vertices make n - 2 of them;
        // four make two.
        EXPECT_EQ(c.vertices - 2, fans[0]->primitive_count);
        // Each corner must lie within the clip, its edges included, since the cut puts new corners
        // exactly on them.
        for (std::size_t i = 0; i < c.vertices; ++i) {
            korvo::g::d3d::_D3DTLVERTEX v;
            std::memcpy(&v, fans[0]->vertices.data() + i * sizeof v, sizeof v);
            EXPECT_GE(v.x, 10.0f);
            EXPECT_LE(v.x, 50.0f);
            EXPECT_GE(v.y, 10.0f);
            EXPECT_LE(v.y, 50.0f);
        }
        rr.renderer->present();
    }
}

TEST(Renderer, a_display_without_refresh_rate_counts_as_60_hz)
{
    dx::RecordingConfig config = dx::RecordingConfig::typical();
    // Direct3D may report a rate of 0 for a display that runs at its default.
    config.adapters[0].display_mode.RefreshRate = 0;
    RecordingRenderer rr(1024, 768, config);
    ASSERT_TRUE(rr.ok);
    EXPECT_EQ(60, rr.renderer->refresh_rate());
    // The period is in whole milliseconds: 1000 / 60 is 16.67 and is cut to 16.
    EXPECT_EQ(16, rr.renderer->frame_period());
}

TEST(Renderer, a_triangle_run_larger_than_the_buffer_is_drawn_in_whole_runs)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto image = picture(64, 64);
    const int count = 30000; // 90000 vertices: more than one lock of the shared buffer holds
    std::vector<std::array<fw::TriVertex, 3>> tris(count);
    for (int i = 0; i < count; ++i) {
        // The triangles lie on a grid 1000 wide and 30 high, one to a pixel, so they all fall on
        // the screen.
        const float x = float(i % 1000), y = float(i / 1000);
        tris[i][0] = fw::TriVertex{x, y, 0, 1, 0, 0, 0, 0, 0xFFFFFFFF};
        tris[i][1] = fw::TriVertex{x + 1, y, 0, 1, 1, 0, 0, 0, 0xFFFFFFFF};
        tris[i][2] = fw::TriVertex{x, y + 1, 0, 1, 0, 1, 0, 0, 0xFFFFFFFF};
    }
    rr.log()->clear();
    {
        fw::Graphics g(rr.renderer->screen_image());
        // The cast relies on std::array of three vertices being laid out like a plain array of
        // three.
        g.DrawTrianglesTex(image.get(), reinterpret_cast<const fw::TriVertex(*)[3]>(tris.data()), count);
    }
    rr.renderer->flush();
    // The exact total matters as much as the split: a triangle cut in two at the end of the
    // buffer, dropped or sent twice would change it.
    EXPECT_EQ(uint32_t(count), rr.renderer->device()->counters().triangles);
    EXPECT_GE(rr.log()->count("DrawPrimitive"), 2u);
    EXPECT_GE(rr.log()->count("VertexBuffer::Lock"), 2u);
    // A chunk that reached past the end of the buffer would make its lock fail, so every recorded
    // lock has to have succeeded.
    for (const auto& call : rr.log()->named("VertexBuffer::Lock"))
        EXPECT_EQ(dx::D3D_OK, call.result) << call.text();
    rr.renderer->present();
}

// The offset, size and flags of a recorded lock ("offset, size, flags").
std::array<unsigned long, 3> lock_args(const dx::RecordedCall& call)
{
    // Fields that cannot be read stay 0.
    std::array<unsigned long, 3> v{};
    std::sscanf(call.args.c_str(), "%lu, %lu, %lu", &v[0], &v[1], &v[2]);
    return v;
}

// The start vertex of a recorded DrawPrimitive ("type, start, count").
unsigned long first_vertex_of(const dx::RecordedCall& call)
{
    // The type is read just to get past it. The start stays 0 if the text does not match.
    unsigned long type = 0, start = 0;
    std::sscanf(call.args.c_str(), "%lu, %lu", &type, &start);
    return start;
}

// A batch draws its pending vertices as what its primitive type makes of them.
TEST(Renderer, a_batch_draws_its_pending_vertices_as_primitives_of_its_type)
{
    using korvo::g::d3d::_D3DTLVERTEX;
    struct Case {
        const char* name;
        dx::D3DPRIMITIVETYPE type;
        int vertices;
        unsigned primitives;
    };
    // Seven vertices make two whole triangles with one vertex over, or three lines with one over;
    // what is left over is not drawn. In a triangle strip each vertex after the second adds a
    // triangle, so seven make five, and a fan of four makes two.
    const Case cases[] = {
        {"triangle list", dx::D3DPT_TRIANGLELIST, 7, 2},
        {"line list", dx::D3DPT_LINELIST, 7, 3},
        {"triangle strip", dx::D3DPT_TRIANGLESTRIP, 7, 5},
        {"triangle fan", dx::D3DPT_TRIANGLEFAN, 4, 2},
        {"line strip", dx::D3DPT_LINESTRIP, 3, 1},
    };
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    korvo::g::d3d::Device& device = *rr.renderer->device();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the frame of the setup or of the case before, so that the log holds nothing but
        // this batch when it is cleared.
        rr.renderer->present();
        rr.log()->clear();
        device.begin_scene();
        {
            korvo::g::d3d::BatchRenderer<_D3DTLVERTEX> batch;
            // Room for 10 triangles is more than the vertices of the largest case need, so the
            // batch does not fill up and send a part early.
            batch.begin(&device, 10);
            batch.set_primitive_type(c.type);
            std::vector<_D3DTLVERTEX> run(std::size_t(c.vertices), _D3DTLVERTEX{1, 2, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0});
            batch.write(run.data(), std::uint32_t(run.size()));
            // The pending vertices go out here at the latest, and this has to happen before
            // end_scene, as Direct3D draws only within a scene.
            batch.end();
        }
        device.end_scene();
        ASSERT_EQ(1u, rr.log()->draws.size());
        EXPECT_EQ(c.type, rr.log()->draws[0].type);
        EXPECT_EQ(c.primitives, rr.log()->draws[0].primitive_count);
    }
}

TEST(Renderer, a_batch_locks_each_chunk_where_the_last_one_ended_or_starts_the_buffer_over)
{
    using korvo::g::d3d::SpriteVertex;
    struct Case {
        const char* name;
        int triangles; // the batch's room
        bool after_a_lock; // the buffer's last lock ended off a vertex boundary
        int chunks;
    };
    // Two triangles take 6 vertices and their chunks follow one another. With 20000 triangles a
    // chunk has 60000 vertices, and the buffer has no room for the next one behind it.
    const Case cases[] = {
        {"small chunks follow one another", 2, false, 4},
        {"a chunk after another batch's lock starts at the next whole vertex", 2, true, 3},
        {"a chunk that no longer fits before the end starts the buffer over", 20000, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRenderer rr;
        ASSERT_TRUE(rr.ok);
        korvo::g::d3d::Device& device = *rr.renderer->device();
        rr.renderer->present();
        const uint32_t room = uint32_t(3 * c.triangles);
        // Asked for with the format, vertex size and room the batch will need, so that this is the
        // same buffer the batch then uses, and its position and size can be compared with the
        // recorded locks.
        korvo::g::d3d::VertexBuffer* shared = device.dynamic_vertex_buffer(SpriteVertex::fvf, sizeof(SpriteVertex), room, 0);
        if (c.after_a_lock) {
            // Three vertices and 4 bytes leave the position inside the fourth vertex. The batch
            // has to skip the rest of that one and begin at vertex 4.
            shared->lock(0, 3 * sizeof(SpriteVertex) + 4, dx::D3DLOCK_DISCARD);
            shared->unlock();
        }
        // From here on the test follows the end of the last lock itself and works out where the
        // next one has to start.
        unsigned long end = shared->position();
        rr.log()->clear();
        device.begin_scene();
        {
            korvo::g::d3d::BatchRenderer<SpriteVertex> batch;
            batch.begin(&device, c.triangles);
            for (int k = 0; k < c.chunks; ++k) {
                // Each append gives room for six vertices, two triangles, so the loop fills the
                // batch exactly to its room.
                for (uint32_t v = 0; v < room; v += 6) {
                    SpriteVertex* out = batch.append<6>();
                    for (int i = 0; i < 6; ++i)
                        out[i] = SpriteVertex{float(k), float(i), 0, 1, 0xFFFFFFFF, 0, 0};
                }
                // Sends the chunk on its own, which makes one lock and one draw for each round of
                // the loop.
                batch.flush();
            }
            batch.end();
        }
        device.end_scene();
        const auto locks = rr.log()->named("VertexBuffer::Lock");
        const auto draws = rr.log()->named("DrawPrimitive");
        ASSERT_EQ(size_t(c.chunks), locks.size());
        ASSERT_EQ(size_t(c.chunks), draws.size());
        for (int k = 0; k < c.chunks; ++k) {
            const auto [offset, size, flags] = lock_args(locks[k]);
            // Rounded up to a whole vertex, because a draw names its start in vertices and not in
            // bytes. An end of three vertices and 4 bytes gives the offset of vertex 4; an end
            // that is already whole stays.
            const unsigned long next = (end + sizeof(SpriteVertex) - 1) / sizeof(SpriteVertex) * sizeof(SpriteVertex);
            // The comparison is strict: a chunk that would end exactly at the end of the buffer
            // starts over as well.
            const bool fits = next + size < shared->size();
            EXPECT_EQ(fits ? next : 0ul, offset) << "chunk " << k << ": " << locks[k].text();
            // Behind the data already drawn the lock promises to overwrite nothing, so the device
            // need not wait. Starting over at 0 would overwrite vertices that may still be in use,
            // so there the old content is given up instead.
            EXPECT_EQ(static_cast<unsigned long>(fits ? dx::D3DLOCK_NOOVERWRITE : dx::D3DLOCK_DISCARD), flags)
                << "chunk " << k << ": " << locks[k].text();
            EXPECT_EQ(offset / sizeof(SpriteVertex), first_vertex_of(draws[k])) << draws[k].text();
            // Taken from the lock just checked, so a single wrong chunk does not make the ones
            // after it fail too.
            end = offset + size;
        }
        rr.renderer->present();
    }
}

TEST(Renderer, device_loss_drops_textures_and_the_next_draw_makes_them_again)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto image = picture(32, 32);
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 0, 0);
    }
    // The first frame ends normally, so that the textures exist and are in use before the device
    // is lost.
    rr.renderer->present();
    dx::force_device_lost(rr.renderer->device()->d3d_device(), 0);
    rr.renderer->present(); // lost, then reset
    EXPECT_FALSE(rr.renderer->device()->is_lost());
    // Both sides have to forget: the image its texture data and the renderer the image. Data left
    // behind would lead the next draw to textures of the device before its reset.
    EXPECT_EQ(nullptr, image->texture_data());
    EXPECT_EQ(0u, rr.renderer->image_count());
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 0, 0);
    }
    // The image kept its pixels through the loss, so drawing it again is enough to get new
    // textures.
    EXPECT_NE(nullptr, image->texture_data());
    rr.renderer->present();
}

TEST(Renderer, a_wider_window_draws_off_screen_and_stretches_with_bars)
{
    RecordingRenderer rr(1920, 1080);
    ASSERT_TRUE(rr.ok);
    // 1080 * 4 / 3 gives 1440 columns for the picture and leaves a bar of 240 on each side.
    EXPECT_EQ((Rect{240, 0, 1440, 1080}), rr.renderer->presentation_rect());
    auto image = picture(16, 16);
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 0, 0);
    }
    // The off-screen picture is there as soon as something has been drawn, since the whole frame
    // is composed at 1024 x 768 before it is stretched.
    EXPECT_TRUE(rr.renderer->screen_image()->has_off_screen());
    rr.log()->clear();
    rr.renderer->present();
    // One stretch brings the finished frame to the window, and at least one clear is needed for
    // the bars it leaves uncovered.
    EXPECT_EQ(1u, rr.log()->count("StretchRect"));
    ASSERT_GE(rr.log()->count("Clear"), 1u);
    EXPECT_EQ("", rr.renderer->last_error());
}

} // namespace

namespace {

TEST(Renderer, render_targets_are_drawn_into_read_back_and_keep_lock_writes)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    fw::RTImage target(rr.renderer);
    ASSERT_TRUE(target.Create(8, 8));
    auto red = picture(2, 2, 0xFFFF0000);
    {
        // Two contexts one after the other make two separate drawings into the target. The second
        // one puts the picture elsewhere, so the place of the first shows whether the target was
        // cleared in between.
        fw::Graphics g(&target);
        g.DrawImage(red.get(), 0, 0);
    }
    {
        fw::Graphics g(&target);
        g.DrawImage(red.get(), 4, 4);
    }
    EXPECT_FALSE(target.has_bits()) << "the picture is in the texture alone, no copy of it in memory";
    // (The recording backend does not rasterise: what the draws leave is checked on GL.)
    EXPECT_EQ(0u, target.do_get_pixel(0, 0).ToInt()) << "each drawing starts from a cleared target";
    // The target is 8 pixels wide, so a width of 1024 shows that the device no longer draws into
    // it.
    std::shared_ptr<korvo::g::d3d::Surface> current = rr.renderer->device()->get_render_target(0);
    EXPECT_EQ(1024, current->width()) << "drawing into the target ends on the back buffer again";

    {
        // The lock covers the single pixel at 6, 1, and its pointer leads to the first pixel of
        // the locked rectangle, not of the image. The write reaches the target when the lock ends
        // with this block.
        const Rect one{6, 1, 1, 1};
        fw::Image::Lock lock(&target, &one, fw::Image::lock_read_write);
        ASSERT_NE(nullptr, lock.pixels);
        *lock.pixels = 0xFF00FF00;
    }
    EXPECT_EQ(0xFF00FF00u, target.do_get_pixel(6, 1).ToInt()) << "a write lock reaches the render target";
    // The bits read back lie row by row, 8 to a row, so the pixel at 6, 1 has the index 14.
    EXPECT_EQ(0xFF00FF00u, target.read_back_bits()[1 * 8 + 6]);

    rr.renderer->present();
    dx::force_device_lost(rr.renderer->device()->d3d_device(), 0);
    rr.renderer->present();
    EXPECT_FALSE(target.is_ready()) << "the reset dropped the render texture";
    {
        // Drawing into the target again is enough to get a new render texture; Create need not be
        // called a second time.
        fw::Graphics g(&target);
        g.DrawImage(red.get(), 1, 1);
    }
    EXPECT_TRUE(target.is_ready());
}

// A render target drawn as a source while it has no texture (after a loss) is
// drawn from textures of its bits; once drawn into, it is drawn from its render
// texture, within the same frame.
TEST(Renderer, a_render_target_is_drawn_from_its_render_texture_once_it_has_one)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    fw::RTImage target(rr.renderer);
    ASSERT_TRUE(target.Create(8, 8));
    auto red = picture(2, 2, 0xFFFF0000);
    rr.renderer->present();
    dx::force_device_lost(rr.renderer->device()->d3d_device(), 0);
    rr.renderer->present();
    // The rest of the test depends on the target having lost its render texture.
    ASSERT_FALSE(target.is_ready());
    korvo::g::d3d::Device& device = *rr.renderer->device();
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(&target, 0, 0);
        // Something is bound for the draw although the target has no render texture, so it comes
        // from the textures made of its bits. Drawing from the target must not give it a render
        // texture.
        ASSERT_NE(nullptr, device.texture(0));
        EXPECT_EQ(nullptr, target.render_texture());
        {
            // This context opens while g is still in use on the screen, so the frame is
            // interrupted for the target and then goes on.
            fw::Graphics into(&target);
            into.DrawImage(red.get(), 0, 0);
        }
        ASSERT_TRUE(target.is_ready());
        g.DrawImage(&target, 0, 0);
        // The same image is drawn as before, but its source has changed. A renderer that
        // remembered the texture of the first draw would bind the wrong one here.
        EXPECT_EQ(target.render_texture(), device.texture(0)) << "drawn from the render texture";
        g.DrawImage(&target, 4, 0);
        EXPECT_EQ(target.render_texture(), device.texture(0));
    }
    rr.renderer->present();
}

} // namespace

#include "framework/cursor_drawer.h"

namespace {

// Stands in for a real cursor and records what the renderer asks of it: how often it was drawn,
// where, and how much time it was given.
struct CountingCursor : fw::BaseCursorDrawer {
    void update(float seconds) override { total += seconds, ++updates; }
    void draw(fw::Graphics& g, int x, int y) override
    {
        ++draws;
        last_x = x, last_y = y;
        // The cursor has to be drawn into the frame's own picture, not into an image in memory or
        // a render target.
        EXPECT_TRUE(g.screen_destination);
    }
    float total = 0;
    int updates = 0, draws = 0, last_x = 0, last_y = 0;
};

TEST(Renderer, the_cursor_is_drawn_last_in_every_presented_frame)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto cursor = std::make_shared<CountingCursor>();
    // The result tells whether the drawer changed, so the second call with the same one gives
    // false.
    EXPECT_TRUE(rr.renderer->set_cursor_drawer(cursor));
    EXPECT_FALSE(rr.renderer->set_cursor_drawer(cursor)) << "the same drawer is not set again";
    rr.renderer->set_cursor_pos(30, 40);
    rr.renderer->present();
    // Nothing else is drawn in these two frames, so two draws of the cursor mean exactly one for
    // each present.
    rr.renderer->present();
    EXPECT_EQ(2, cursor->draws);
    EXPECT_EQ(30, cursor->last_x);
    EXPECT_EQ(40, cursor->last_y);
    // The two frames may follow each other within the clock's step, so the elapsed time may be 0
    // but not negative.
    EXPECT_GE(cursor->total, 0.0f);

    auto arrow = std::make_shared<fw::MemoryImage>(8, 8);
    // The image takes the place of the counting drawer, so the draws looked for below come from
    // it.
    EXPECT_TRUE(rr.renderer->set_cursor_image(arrow));
    rr.log()->clear();
    rr.renderer->present();
    EXPECT_GE(rr.log()->count("DrawPrimitive"), 1u) << "the image cursor is drawn";
    EXPECT_TRUE(rr.renderer->set_cursor_image(nullptr));
    rr.log()->clear();
    rr.renderer->present();
    // Without a cursor an empty frame makes no draw at all, which also shows that the draw counted
    // before was the cursor's.
    EXPECT_EQ(0u, rr.log()->count("DrawPrimitive"));
}

} // namespace

namespace triangles_3d {

using V = std::array<fw::TriVertex, 3>;

// Two triangles share the diagonal from the top left to the bottom right corner. Both texture sets
// get the same coordinates, and the colour is 0, which stands for a vertex without a colour of its
// own.
std::vector<V> quad(float x, float y, float w, float h, float u1 = 1, float v1 = 1)
{
    auto v = [](float px, float py, float u, float vv) { return fw::TriVertex{px, py, 0.5f, 1, u, vv, u, vv, 0}; };
    return {V{v(x, y, 0, 0), v(x + w, y, u1, 0), v(x + w, y + h, u1, v1)},
            V{v(x, y, 0, 0), v(x + w, y + h, u1, v1), v(x, y + h, 0, v1)}};
}

korvo::math::Matrix4 translation(float x, float y)
{
    return korvo::math::Matrix4::translation(korvo::math::Vector3F{x, y, 0});
}

// Asks the device below the renderer's wrapper, so the result is what was really handed on and not
// what the wrapper remembers.
dx::D3DMATRIX device_transform(const RecordingRenderer& rr, dx::D3DTRANSFORMSTATETYPE t)
{
    dx::D3DMATRIX m{};
    rr.renderer->device()->d3d_device()->GetTransform(t, &m);
    return m;
}

// The recorded draws of untransformed vertices.
std::vector<const dx::RecordedDraw*> object_space_draws(const dx::CallLog& log)
{
    std::vector<const dx::RecordedDraw*> out;
    // The vertex format tells them apart: blits and other screen-space draws use formats that are
    // already transformed.
    for (const dx::RecordedDraw& d : log.draws)
        if (d.fvf == korvo::g::d3d::_D3DVERTEX::fvf)
            out.push_back(&d);
    return out;
}

korvo::g::d3d::_D3DVERTEX vertex_of(const dx::RecordedDraw& d, size_t i)
{
    // Copied out of the recorded bytes, which have no vertex type or alignment of their own.
    korvo::g::d3d::_D3DVERTEX v{};
    std::memcpy(&v, d.vertices.data() + i * sizeof v, sizeof v);
    return v;
}

} // namespace triangles_3d

TEST(Renderer, object_space_triangles_carry_the_context_matrices_fog_and_mask)
{
    using namespace triangles_3d;
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto image = picture(64, 32); // one piece of 64 x 32
    auto mask_sheet = picture(64, 64);
    auto mask = std::make_shared<fw::MemoryImage>();
    // The mask has no pixels of its own here: it shows the 16 x 16 part at 32, 16 of the 64 x 64
    // sheet.
    mask->set_atlas_rect(mask_sheet, Rect{32, 16, 16, 16});
    const std::vector<V> tris = quad(1, 2, 3, 4);
    rr.log()->clear();
    {
        fw::Graphics g(rr.renderer->screen_image());
        // The alpha of 128 comes back below as 0x80 in the vertices' colour.
        g.SetColor(fw::Color(255, 255, 255, 128));
        g.SetColorizeImages(true);
        g.set_world_matrix(translation(10, 20));
        g.set_view_matrix(translation(0, 0));
        g.set_projection_matrix(korvo::math::Matrix4::diagonal(2, 2, 1, 1));
        g.set_texture_matrix(0, translation(0.25f, 0));
        g.set_second_texture(mask.get());
        g.set_fog(true, 0.125f, fw::Color(255, 0, 0, 255));
        g.draw_triangles_ut(image.get(), tris[0].data(), int(tris.size()));
        EXPECT_EQ(dx::DWORD(dx::D3DTTFF_DISABLE), rr.renderer->device()->texture_stage_state(0, dx::D3DTSS_TEXTURETRANSFORMFLAGS))
            << "the texture transform is only on while object-space triangles draw";
        EXPECT_EQ(dx::DWORD(dx::TRUE), rr.renderer->device()->render_state(dx::D3DRS_FOGENABLE));
        EXPECT_EQ(0xFFFF0000u, rr.renderer->device()->render_state(dx::D3DRS_FOGCOLOR));
        EXPECT_EQ(dx::DWORD(dx::D3DFOG_EXP), rr.renderer->device()->render_state(dx::D3DRS_FOGTABLEMODE));
        // The alpha of the second stage is a product, while its colour is one input taken over
        // unmixed. The mask thus acts through its alpha and does not tint the triangles.
        EXPECT_EQ(dx::DWORD(dx::D3DTOP_MODULATE), rr.renderer->device()->texture_stage_state(1, dx::D3DTSS_ALPHAOP));
        EXPECT_EQ(dx::DWORD(dx::D3DTOP_SELECTARG2), rr.renderer->device()->texture_stage_state(1, dx::D3DTSS_COLOROP));
    }
    // The triangles are still pending; the flush brings their draw into the log before it is
    // searched.
    rr.renderer->flush();
    // Direct3D multiplies row vectors from the left, so a translation stands in the fourth row.
    EXPECT_EQ(10.0f, device_transform(rr, dx::D3DTS_WORLD).m[3][0]);
    EXPECT_EQ(20.0f, device_transform(rr, dx::D3DTS_WORLD).m[3][1]);
    EXPECT_EQ(2.0f, device_transform(rr, dx::D3DTS_PROJECTION).m[0][0]);
    // The texture matrix acts on 0..1 over the image; the image fills all of its one texture.
    EXPECT_FLOAT_EQ(0.25f, device_transform(rr, dx::D3DTS_TEXTURE0).m[2][0]);
    // The mask is an atlas view: its matrix maps 0..1 onto its rectangle of the sheet's texture.
    const dx::D3DMATRIX m1 = device_transform(rr, dx::D3DTS_TEXTURE1);
    // The scale is 16 / 64 = 0.25 and the offsets are 32 / 64 = 0.5 and 16 / 64 = 0.25. Flat
    // texture coordinates enter the matrix as u, v, 1, so the offsets stand in the third row and
    // not in the fourth.
    EXPECT_FLOAT_EQ(0.25f, m1.m[0][0]);
    EXPECT_FLOAT_EQ(0.5f, m1.m[2][0]);
    EXPECT_FLOAT_EQ(0.25f, m1.m[2][1]);

    const auto draws = object_space_draws(*rr.log());
    ASSERT_EQ(1u, draws.size()) << "one texture, one draw";
    EXPECT_EQ(36u, draws[0]->stride);
    EXPECT_EQ(2u, draws[0]->primitive_count);
    auto* mask_data = static_cast<fw::TextureData*>(mask_sheet->texture_data());
    ASSERT_NE(nullptr, mask_data);
    // The mask itself has no texture data; what must be bound is the texture of the sheet it is a
    // view of.
    EXPECT_EQ(mask_data->m_pieces[0].texture, draws[0]->textures[1]) << "the mask is bound to the second stage";
    // The second vertex is the top right corner: x is 1 + 3 = 4 and y is 2. Had the world matrix
    // been applied before the vertices went out, x would be 14.
    const auto v = vertex_of(*draws[0], 1);
    EXPECT_EQ(4.0f, v.x) << "positions stay in object space";
    EXPECT_EQ(2.0f, v.y);
    EXPECT_EQ(0.5f, v.z);
    EXPECT_EQ(1.0f, v.tu);
    EXPECT_EQ(1.0f, v.tu2);
    EXPECT_EQ(0x80FFFFFFu, v.diffuse) << "a vertex without colour takes the context's colour";
    rr.renderer->present();

    // Without fog and mask the states go back to off.
    {
        // A new context starts without fog, mask and matrices, so this draw has to undo on the
        // device what the one before it left there.
        fw::Graphics g(rr.renderer->screen_image());
        g.draw_triangles_ut(image.get(), tris[0].data(), int(tris.size()));
        EXPECT_EQ(dx::DWORD(dx::FALSE), rr.renderer->device()->render_state(dx::D3DRS_FOGENABLE));
        EXPECT_EQ(dx::DWORD(dx::D3DTOP_DISABLE), rr.renderer->device()->texture_stage_state(1, dx::D3DTSS_COLOROP));
        EXPECT_EQ(nullptr, rr.renderer->device()->texture(1));
    }
    rr.renderer->present();

    // A software destination draws nothing of them.
    fw::MemoryImage software(8, 8);
    software.Fill(0xFF000000);
    {
        fw::Graphics g(&software);
        g.draw_triangles_ut(image.get(), tris[0].data(), int(tris.size()));
    }
    // The picture was filled with opaque black, so one changed pixel is enough to show that
    // something was drawn.
    for (size_t i = 0; i < software.PixelCount(); ++i)
        ASSERT_EQ(0xFF000000u, software.GetBits()[i]);
}

TEST(Renderer, object_space_triangles_across_texture_pieces_are_cut_per_piece)
{
    using namespace triangles_3d;
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto image = picture(2100, 8); // wider than the largest texture: two pieces across
    {
        fw::Graphics g(rr.renderer->screen_image());
        // A plain blit first, so that the textures are made and the number of pieces can be
        // checked before the real draw.
        g.DrawImage(image.get(), 0, 0);
    }
    rr.renderer->present();
    auto* data = static_cast<fw::TextureData*>(image->texture_data());
    ASSERT_NE(nullptr, data);
    ASSERT_GE(data->m_columns, 2);
    // Positions run over the image's own size and texture coordinates from 0 to 1, so one unit of
    // x is one column of the image.
    const std::vector<V> tris = quad(0, 0, 2100, 8);
    rr.log()->clear();
    {
        fw::Graphics g(rr.renderer->screen_image());
        // A scroll by half the image: the texture matrix is applied before the cut.
        g.set_texture_matrix(0, translation(0.5f, 0));
        // Wrapping is asked for on purpose. With the image cut up, wrapping would repeat a single
        // piece instead of the image, so the renderer has to ignore the request.
        g.set_texture_wrap(0, 0, true);
        g.draw_triangles_ut(image.get(), tris[0].data(), int(tris.size()));
    }
    rr.renderer->flush();
    const auto draws = object_space_draws(*rr.log());
    ASSERT_GE(draws.size(), 2u) << "one draw per piece the triangles touch";
    for (const dx::RecordedDraw* d : draws) {
        // What each draw holds must be whole triangles of three vertices, 36 bytes each, however
        // the cut divided them.
        EXPECT_EQ(0u, d->vertices.size() % (3 * 36));
        for (size_t i = 0; i < d->vertices.size() / 36; ++i) {
            const auto v = vertex_of(*d, i);
            // The coordinates are those within the piece's own texture, so they run from 0 to 1 in
            // each piece.
            EXPECT_GE(v.tu, 0.0f);
            EXPECT_LE(v.tu, 1.0f);
            EXPECT_GE(v.x, 0.0f);
            // The scroll adds 0.5 to u, which then reaches 1 at half the width: 2100 / 2 = 1050.
            // Beyond that there is nothing to draw. The extra half pixel leaves room for rounding
            // in the cut.
            EXPECT_LE(v.x, 1050.5f) << "nothing is drawn where the scrolled coordinates leave the image";
        }
    }
    // The first and the last draw touch different pieces and therefore bind different textures.
    EXPECT_NE(draws.front()->textures[0], draws.back()->textures[0]);
    EXPECT_EQ(dx::DWORD(dx::D3DTADDRESS_CLAMP), rr.renderer->device()->sampler_state(0, dx::D3DSAMP_ADDRESSU))
        << "pieces clamp whatever the context asks";
    rr.renderer->present();
}

TEST(Renderer, a_frame_counts_every_state_set_and_draw_between_two_presents)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto image = picture(32, 32);
    auto target = std::make_shared<fw::RTImage>(rr.renderer);
    ASSERT_TRUE(target->Create(16, 16));
    // One frame mixes what could be missed in the count: a state set before the scene, a nested
    // drawing into a render target, and a change of blend mode between two blits.
    auto frame = [&](bool two_sided) {
        {
            fw::Graphics g(rr.renderer->screen_image());
            g.set_two_sided(two_sided); // culling is set before the frame's scene begins
            g.DrawImage(image.get(), 0, 0);
            {
                fw::Graphics inner(target.get()); // a render target's scene nests inside the frame
                inner.FillRect(0, 0, 4, 4);
            }
            g.SetDrawMode(fw::DRAWMODE_ADDITIVE);
            g.DrawImage(target.get(), 40, 0);
        }
        rr.renderer->present();
    };
    // The first frame makes the textures and leaves culling off. The second then differs from it
    // in culling, so there is at least one change for its first draw to set.
    frame(true);
    rr.log()->clear();
    frame(false);
    // The counters of the frame that was just presented; counters() belongs to the frame now
    // beginning. The log was cleared between the two presents, so both must have seen the same
    // calls.
    const korvo::g::d3d::FrameCounters& c = rr.renderer->device()->frame_counters();
    EXPECT_EQ(rr.log()->count("SetRenderState"), c.render_states);
    EXPECT_EQ(rr.log()->count("SetTextureStageState"), c.texture_stage_states);
    EXPECT_EQ(rr.log()->count("SetSamplerState"), c.sampler_states);
    EXPECT_EQ(rr.log()->count("SetTexture"), c.textures);
    // Draws from the shared buffer and draws that hand their vertices over directly are recorded
    // under different names, but both count as draw calls.
    EXPECT_EQ(rr.log()->count("DrawPrimitive") + rr.log()->count("DrawPrimitiveUP"), c.draw_calls);
    EXPECT_GE(c.render_states, 1u) << "the culling change of the frame's first draw is counted";
    // The image, the filled rectangle in the target and the target itself each need a draw of
    // their own.
    EXPECT_GE(c.draw_calls, 3u);
    EXPECT_EQ(0u, rr.renderer->device()->counters().draw_calls) << "the next frame starts from nothing";
}

TEST(Renderer, texture_locks_are_recorded_and_a_failed_lock_is_reported)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto image = picture(32, 32);
    rr.log()->clear();
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 0, 0);
    }
    // The first draw uploads the picture of one piece with one lock and one unlock.
    EXPECT_EQ(1u, rr.log()->count("Texture::LockRect"));
    EXPECT_EQ(1u, rr.log()->count("Texture::UnlockRect"));
    rr.renderer->present();

    // The new pixels make the next draw upload again, and the lock of that upload is the one that
    // fails.
    image->Fill(0xFF00FF00);
    rr.log()->fail_next("Texture::LockRect", dx::D3DERR_INVALIDCALL);
    {
        fw::Graphics g(rr.renderer->screen_image());
        g.DrawImage(image.get(), 0, 0);
    }
    EXPECT_EQ("Lock Texture: D3DERR_INVALIDCALL", rr.renderer->last_error());
    // The log was not cleared in between, so the 1 is still the unlock of the first upload.
    EXPECT_EQ(1u, rr.log()->count("Texture::UnlockRect")) << "a lock that failed is not unlocked";
    rr.renderer->present();
}

namespace {

// The renderer skips applying a context's states while neither the context nor
// the device changed since it last applied them; every change between two draws
// must still reach the device before the second draw.
struct ContextChange {
    const char* name;
    // The changes and checks are lambdas without captures, kept as plain function pointers. What
    // they need is handed in: the context that draws, a second one on the same screen, a 16 x 16
    // image and the device.
    void (*change)(fw::Graphics& g, fw::Graphics& other, fw::Image* mask, korvo::g::d3d::Device& d);
    void (*check)(const korvo::g::d3d::Device& d);
};

TEST(Renderer, context_states_follow_every_change_between_draws)
{
    using korvo::g::d3d::Device;
    static const ContextChange cases[] = {
        {"a new clip rectangle",
         [](fw::Graphics& g, fw::Graphics&, fw::Image*, Device&) { g.SetClipRect(10, 20, 30, 40); },
         [](const Device& d) {
             // The rectangle is given as position and size but the device takes edges, so the
             // bottom is 20 + 40 = 60.
             EXPECT_EQ(10, d.scissor_rect().left);
             EXPECT_EQ(60, d.scissor_rect().bottom);
         }},
        {"a filled rectangle between two images",
         [](fw::Graphics& g, fw::Graphics&, fw::Image*, Device&) { g.FillRect(0, 0, 4, 4); },
         // The texture again, alone: the images' vertices are white.
         [](const Device& d) { EXPECT_EQ(dx::DWORD(dx::D3DTOP_SELECTARG1), d.texture_stage_state(0, dx::D3DTSS_COLOROP)); }},
        {"a filled rectangle between two tinted images",
         [](fw::Graphics& g, fw::Graphics&, fw::Image*, Device&) {
             // The fill draws without a texture. The tint set after it must reach the image that
             // follows: its texture is now multiplied by the vertex colour instead of being taken
             // alone.
             g.FillRect(0, 0, 4, 4);
             g.SetColorizeImages(true);
             g.SetColor(fw::Color::from_argb(0xFF808080));
         },
         [](const Device& d) { EXPECT_EQ(dx::DWORD(dx::D3DTOP_MODULATE), d.texture_stage_state(0, dx::D3DTSS_COLOROP)); }},
        {"culling turned on",
         [](fw::Graphics& g, fw::Graphics&, fw::Image*, Device&) { g.set_two_sided(false); },
         [](const Device& d) { EXPECT_EQ(dx::DWORD(dx::D3DCULL_CCW), d.render_state(dx::D3DRS_CULLMODE)); }},
        {"a state set on the device behind the renderer",
         [](fw::Graphics&, fw::Graphics&, fw::Image*, Device& d) {
             // The context is unchanged here, so the renderer can notice this only from the
             // device. The next draw has to put culling back to none.
             d.set_render_state(dx::D3DRS_CULLMODE, dx::D3DCULL_CW);
         },
         [](const Device& d) { EXPECT_EQ(dx::DWORD(dx::D3DCULL_NONE), d.render_state(dx::D3DRS_CULLMODE)); }},
        {"fog turned on",
         [](fw::Graphics& g, fw::Graphics&, fw::Image*, Device&) { g.set_fog(true, 0.5f, fw::Color(1, 2, 3)); },
         [](const Device& d) { EXPECT_EQ(dx::DWORD(dx::TRUE), d.render_state(dx::D3DRS_FOGENABLE)); }},
        {"another context drew in between",
         [](fw::Graphics&, fw::Graphics& other, fw::Image*, Device&) {
             // The second context leaves its clip and its fog on the device. The next draw comes
             // from the first context, which has not changed since its last draw, and must still
             // set its own states again.
             other.SetClipRect(1, 1, 2, 2);
             other.set_fog(true, 0.5f, fw::Color(1, 2, 3));
             other.FillRect(1, 1, 1, 1);
         },
         [](const Device& d) {
             EXPECT_EQ(dx::DWORD(dx::FALSE), d.render_state(dx::D3DRS_FOGENABLE));
             EXPECT_EQ(1024, d.scissor_rect().right);
         }},
        {"the additive mode",
         [](fw::Graphics& g, fw::Graphics&, fw::Image*, Device&) { g.SetDrawMode(fw::DRAWMODE_ADDITIVE); },
         [](const Device& d) { EXPECT_EQ(dx::DWORD(dx::D3DBLEND_ONE), d.render_state(dx::D3DRS_DESTBLEND)); }},
        {"other blend factors in the context",
         [](fw::Graphics& g, fw::Graphics&, fw::Image*, Device&) { g.src_blend = dx::D3DBLEND_ONE; },
         [](const Device& d) { EXPECT_EQ(dx::DWORD(dx::D3DBLEND_ONE), d.render_state(dx::D3DRS_SRCBLEND)); }},
        {"a blend factor set on the device behind the renderer",
         [](fw::Graphics&, fw::Graphics&, fw::Image*, Device& d) {
             // As with culling above, the context still asks for its ordinary blend, so the next
             // draw has to restore the factor.
             d.set_render_state(dx::D3DRS_DESTBLEND, dx::D3DBLEND_ZERO);
         },
         [](const Device& d) {
             EXPECT_EQ(dx::DWORD(dx::D3DBLEND_INVSRCALPHA), d.render_state(dx::D3DRS_DESTBLEND));
         }},
        {"a smoothly stretched image between two plain ones",
         [](fw::Graphics& g, fw::Graphics&, fw::Image* mask, Device&) {
             // Stretching 16 pixels to 40 turns smooth sampling on. The plain blit that follows
             // lies on whole pixels and needs point sampling again.
             g.DrawImage(mask, Rect{0, 0, 40, 40}, Rect{0, 0, 16, 16});
         },
         [](const Device& d) {
             EXPECT_EQ(dx::DWORD(dx::D3DTEXF_POINT), d.sampler_state(0, dx::D3DSAMP_MINFILTER));
             EXPECT_EQ(dx::DWORD(dx::D3DTEXF_POINT), d.sampler_state(0, dx::D3DSAMP_MAGFILTER));
         }},
        {"the alpha test turned on",
         [](fw::Graphics& g, fw::Graphics&, fw::Image*, Device&) {
             // These are plain members, so no call tells the renderer that they changed; the new
             // values have to be noticed at the next draw.
             g.alpha_test = true;
             g.alpha_ref = 0x80;
             g.alpha_func = dx::D3DCMP_GREATEREQUAL;
         },
         [](const Device& d) {
             EXPECT_EQ(dx::DWORD(dx::TRUE), d.render_state(dx::D3DRS_ALPHATESTENABLE));
             EXPECT_EQ(dx::DWORD(0x80), d.render_state(dx::D3DRS_ALPHAREF));
             EXPECT_EQ(dx::DWORD(dx::D3DCMP_GREATEREQUAL), d.render_state(dx::D3DRS_ALPHAFUNC));
         }},
        {"other stage operations in the context",
         [](fw::Graphics& g, fw::Graphics&, fw::Image*, Device&) {
             // The image's ordinary stage operations give way to the context's own.
             g.color_op = dx::D3DTOP_ADD;
             g.alpha_op = dx::D3DTOP_SELECTARG1;
         },
         [](const Device& d) {
             EXPECT_EQ(dx::DWORD(dx::D3DTOP_ADD), d.texture_stage_state(0, dx::D3DTSS_COLOROP));
             EXPECT_EQ(dx::DWORD(dx::D3DTOP_SELECTARG1), d.texture_stage_state(0, dx::D3DTSS_ALPHAOP));
         }},
        {"a mask set",
         [](fw::Graphics& g, fw::Graphics&, fw::Image* mask, Device&) { g.set_mask(mask); },
         [](const Device& d) {
             EXPECT_NE(nullptr, d.texture(1));
             EXPECT_EQ(dx::DWORD(dx::D3DTOP_MODULATE), d.texture_stage_state(1, dx::D3DTSS_ALPHAOP));
         }},
        {"a mask set and taken away again",
         [](fw::Graphics& g, fw::Graphics&, fw::Image* mask, Device&) {
             // The blit in between really binds the mask to the second stage. Taking the mask away
             // must then unbind it and switch the stage off, or the next image would still be
             // masked.
             g.set_mask(mask);
             g.DrawImage(mask, 0, 0);
             g.set_mask(nullptr);
         },
         [](const Device& d) {
             EXPECT_EQ(nullptr, d.texture(1));
             EXPECT_EQ(dx::DWORD(dx::D3DTOP_DISABLE), d.texture_stage_state(1, dx::D3DTSS_COLOROP));
         }},
    };
    // One renderer serves all the cases, so each new context also has to get past the states the
    // case before left on the device.
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto image = picture(32, 32);
    auto mask = picture(16, 16);
    for (const ContextChange& c : cases) {
        SCOPED_TRACE(c.name);
        fw::Graphics g(rr.renderer->screen_image());
        fw::Graphics other(rr.renderer->screen_image());
        g.DrawImage(image.get(), 0, 0);
        g.DrawImage(image.get(), 8, 0); // the same context again: nothing to apply
        c.change(g, other, mask.get(), *rr.renderer->device());
        g.DrawImage(image.get(), 16, 0);
        // Checked without a flush: the draw call itself has to set the states, even while its
        // vertices are still pending.
        c.check(*rr.renderer->device());
        rr.renderer->present();
    }
}

TEST(Renderer, a_draw_without_a_context_after_a_clipped_one_sets_the_default_states)
{
    using korvo::g::d3d::Device;
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto image = picture(32, 32);
    fw::Graphics g(rr.renderer->screen_image());
    // From here to the draw each state that is checked later and can be set on the context gets a
    // value other than its default, so that the device carries them all.
    g.SetClipRect(10, 20, 30, 40);
    g.set_two_sided(false);
    g.alpha_test = true;
    g.alpha_ref = 0x80;
    g.alpha_func = dx::D3DCMP_GREATEREQUAL;
    g.color_op = dx::D3DTOP_ADD;
    g.alpha_op = dx::D3DTOP_SELECTARG1;
    g.src_blend = dx::D3DBLEND_ONE;
    g.DrawImage(image.get(), 12, 22);
    Device& d = *rr.renderer->device();
    // Makes sure that the context's states really reached the device. Otherwise finding the
    // defaults below would prove nothing.
    ASSERT_EQ(dx::DWORD(dx::TRUE), d.render_state(dx::D3DRS_SCISSORTESTENABLE));
    ASSERT_EQ(dx::DWORD(dx::TRUE), d.render_state(dx::D3DRS_ALPHATESTENABLE));

    // The draw goes to the screen image directly, with a bare state and no context. Its clip is
    // the whole screen, so no scissor test is needed.
    fw::DrawState plain;
    plain.clip = fw::Rect{0, 0, 1024, 768};
    rr.renderer->screen_image()->FillRect(fw::Rect{0, 0, 4, 4}, plain);
    // The values are read as this table is filled, after the rectangle was drawn. Each row puts
    // the value found beside the default it should have.
    const struct {
        const char* state;
        dx::DWORD value, expected;
    } states[] = {
        {"scissor test", d.render_state(dx::D3DRS_SCISSORTESTENABLE), dx::FALSE},
        {"culling", d.render_state(dx::D3DRS_CULLMODE), dx::D3DCULL_NONE},
        {"alpha test", d.render_state(dx::D3DRS_ALPHATESTENABLE), dx::FALSE},
        {"fog", d.render_state(dx::D3DRS_FOGENABLE), dx::FALSE},
        {"source blend", d.render_state(dx::D3DRS_SRCBLEND), dx::D3DBLEND_SRCALPHA},
        {"destination blend", d.render_state(dx::D3DRS_DESTBLEND), dx::D3DBLEND_INVSRCALPHA},
        {"stage 1 colour", d.texture_stage_state(1, dx::D3DTSS_COLOROP), dx::D3DTOP_DISABLE},
        {"address u", d.sampler_state(0, dx::D3DSAMP_ADDRESSU), dx::D3DTADDRESS_CLAMP},
        {"address v", d.sampler_state(0, dx::D3DSAMP_ADDRESSV), dx::D3DTADDRESS_CLAMP},
    };
    for (const auto& st : states)
        EXPECT_EQ(st.expected, st.value) << st.state;
    rr.renderer->present();
}

// Each blit of a frame, one after the other, samples smoothly where it is scaled and
// smoothing is on, or where it lies between pixels, whatever the blit before it set.
TEST(Renderer, every_blit_of_a_frame_filters_by_its_own_scale)
{
    // The position comes last with 0 as its default, so that the steps on whole pixels can leave
    // it out. A stretched step ignores it.
    struct Step {
        const char* name;
        bool stretched, smooth;
        dx::DWORD filter;
        float x = 0.0f, y = 0.0f;
    };
    // Smoothing decides only for stretched blits. The last step has it off and still samples
    // smoothly, because at y = 3.25 every texel falls across two rows of pixels.
    static const Step steps[] = {
        {"plain", false, true, dx::D3DTEXF_POINT},
        {"stretched", true, true, dx::D3DTEXF_LINEAR},
        {"stretched again", true, true, dx::D3DTEXF_LINEAR},
        {"plain after stretched", false, true, dx::D3DTEXF_POINT},
        {"stretched without smoothing", true, false, dx::D3DTEXF_POINT},
        {"stretched with smoothing", true, true, dx::D3DTEXF_LINEAR},
        {"plain between pixels across", false, true, dx::D3DTEXF_LINEAR, 10.5f, 0.0f},
        {"plain on whole pixels after it", false, true, dx::D3DTEXF_POINT, 11.0f, 3.0f},
        {"plain between pixels down", false, false, dx::D3DTEXF_LINEAR, 0.0f, 3.25f},
    };
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    auto image = picture(16, 16);
    fw::Graphics g(rr.renderer->screen_image());
    // One context draws all the steps in one frame, so the filter a step leaves behind is what the
    // next one finds.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        g.SetLinearBlend(step.smooth);
        if (step.stretched)
            g.DrawImage(image.get(), Rect{0, 0, 40, 40}, Rect{0, 0, 16, 16});
        else
            g.DrawImage(image.get(), step.x, step.y);
        const korvo::g::d3d::Device& d = *rr.renderer->device();
        EXPECT_EQ(step.filter, d.sampler_state(0, dx::D3DSAMP_MINFILTER));
        EXPECT_EQ(step.filter, d.sampler_state(0, dx::D3DSAMP_MAGFILTER));
    }
    rr.renderer->present();
}

} // namespace

#include "framework/widget.h"
#include "framework/widget_manager.h"

#include <sstream>
#include <string>

namespace {

// The sizes ("WxH") of the render-target textures made since the log was cleared.
std::vector<std::string> render_targets_made(const dx::CallLog& log)
{
    // The arguments are recorded as text in the order width, height, levels, usage. std::ws skips
    // the blank after each comma.
    std::vector<std::string> sizes;
    for (const dx::RecordedCall& call : log.named("CreateTexture")) {
        std::istringstream in(call.args);
        std::string width, height, levels, usage;
        std::getline(in, width, ',');
        std::getline(in >> std::ws, height, ',');
        std::getline(in >> std::ws, levels, ',');
        std::getline(in >> std::ws, usage, ',');
        // Base 0 lets the usage be written in decimal or with 0x. The bit is tested alone, since
        // other usage bits may be set beside it.
        if (std::stoul(usage, nullptr, 0) & dx::D3DUSAGE_RENDERTARGET)
            sizes.push_back(width + "x" + height);
    }
    return sizes;
}

TEST(Renderer, the_modal_fader_makes_its_target_again_only_for_a_new_size_a_lost_device_or_a_new_renderer)
{
    RecordingRenderer rr;
    ASSERT_TRUE(rr.ok);
    fw::AppBase& app = *rr.app;
    // The widgets are declared after rr and are destroyed before the application, so they have to
    // be taken out of the manager at the end of the test.
    fw::Widget below, modal;
    // The lower widget fills the screen and the modal one a small part of it, so there is
    // something below the modal widget to fade.
    below.Resize(0, 0, 1024, 768);
    modal.Resize(100, 100, 50, 50);
    fw::WidgetManager& wm = *app.widget_manager();
    wm.AddWidget(&below);
    wm.AddWidget(&modal);
    wm.SetModal(&modal, std::make_shared<fw::BlackWidgetsFaderEffect>());
    // Goes through the application for the renderer each time, because one of the cases replaces
    // it and rr.renderer then points to one that is gone.
    auto frame = [&] {
        {
            fw::Graphics g(app.renderer()->screen_image());
            wm.DrawWidgets(&g);
        }
        app.renderer()->present();
    };
    // The cases build on one another: each finds the fader as the one before left it, so their
    // order matters.
    struct Case {
        const char* name;
        std::function<void()> before;
        std::vector<std::string> made; // in the frame after `before`
    } cases[] = {
        {"the first frame", [] {}, {"1024x768"}},
        {"the next frames", [&] { frame(); }, {}},
        {"after a lost device was reset", [&] {
             dx::force_device_lost(app.renderer()->device()->d3d_device(), 0);
             app.renderer()->present();
         },
         {"1024x768"}},
        {"a smaller logical screen", [&] { app.set_logical_size(800, 600); }, {"800x600"}},
        {"a new renderer, as a new window makes", [&] {
             app.set_renderer(nullptr); // the old one goes first, its targets told
             auto renderer = std::make_shared<fw::D3DInterface>(&app);
             // A failed assertion in a lambda leaves just the lambda; the test itself would go on.
             ASSERT_TRUE(renderer->init_window(nullptr, true, app.logical_width(), app.logical_height()));
             app.set_renderer(renderer);
         },
         {"800x600"}},
        {"and the frames after it", [&] { frame(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is fetched after the step, since the step may have brought a new device with a
        // log of its own. Clearing it drops what the step made, so that just the frame after it
        // counts.
        c.before();
        dx::CallLog& log = *dx::call_log(app.renderer()->device()->d3d_device());
        log.clear();
        frame();
        EXPECT_EQ(c.made, render_targets_made(log));
        EXPECT_EQ("", app.renderer()->last_error());
    }
    // The modal state is ended before its widget is removed, and both widgets leave the manager
    // before they go out of scope.
    wm.SetModal(nullptr, nullptr);
    wm.RemoveWidget(&modal);
    wm.RemoveWidget(&below);
}

} // namespace

namespace {

// The alpha test (enabled, reference, function) in force at each draw of the log.
struct AlphaTest {
    unsigned enabled = 0, ref = 0, func = 0;
    // Lets the tests compare and report the three values as one.
    bool operator==(const AlphaTest&) const = default;
};

std::vector<AlphaTest> alpha_test_at_draws(const dx::CallLog& log, AlphaTest state)
{
    // The log shows changes and not the standing state, so the caller passes in what held before
    // its first call. Each draw then notes the state as built up to that point.
    std::vector<AlphaTest> at_draws;
    for (const dx::RecordedCall& call : log.calls) {
        if (call.name == "DrawPrimitive" || call.name == "DrawPrimitiveUP") {
            at_draws.push_back(state);
            continue;
        }
        if (call.name != "SetRenderState")
            continue;
        unsigned which = 0, value = 0;
        // Calls whose arguments are not two plain numbers are passed over.
        if (std::sscanf(call.args.c_str(), "%u, %u", &which, &value) != 2)
            continue;
        if (which == dx::D3DRS_ALPHATESTENABLE)
            state.enabled = value;
        else if (which == dx::D3DRS_ALPHAREF)
            state.ref = value;
        else if (which == dx::D3DRS_ALPHAFUNC)
            state.func = value;
    }
    return at_draws;
}

// The frame's first drawing runs with the frame defaults' alpha test (greater
// than 0), whatever its context asks, unless its context has no test and its
// blend leaves the target as it is under alpha 0: then the context's own states
// draw the same pixels and stay for the whole frame. The drawings after it apply
// their context's.
TEST(Renderer, the_first_drawing_of_each_frame_tests_alpha_greater_than_zero)
{
    struct Case {
        const char* name;
        bool alpha_test;
        int32_t ref, func;
        int32_t mode;
        bool alone;       // the first drawing runs under the frame defaults' test, in a draw of its own
        AlphaTest later;  // what the other drawings of the frame run with
    };
    // Multiplying does change the target where alpha is 0, so the first drawing has to keep the
    // frame's test and cannot join the others. The draw after it switches the test off but leaves
    // the function at greater, as a disabled test needs no new one.
    static const Case cases[] = {
        {"a context without alpha test", false, 0, dx::D3DCMP_ALWAYS, fw::DRAWMODE_NORMAL, false, {0, 0, 0}},
        {"a context without alpha test, multiplying", false, 0, dx::D3DCMP_ALWAYS, fw::DRAWMODE_MULTIPLY, true,
         {0, 0, dx::D3DCMP_GREATER}},
        {"a context testing less than 128", true, 128, dx::D3DCMP_LESS, fw::DRAWMODE_NORMAL, true,
         {1, 128, dx::D3DCMP_LESS}},
    };
    const AlphaTest frame_default{1, 0, dx::D3DCMP_GREATER};
    auto image = picture(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRenderer rr;
        ASSERT_TRUE(rr.ok);
        // Read from the device before the log is cleared, as the starting point for following the
        // log.
        AlphaTest before{unsigned(rr.renderer->device()->render_state(dx::D3DRS_ALPHATESTENABLE)),
                         unsigned(rr.renderer->device()->render_state(dx::D3DRS_ALPHAREF)),
                         unsigned(rr.renderer->device()->render_state(dx::D3DRS_ALPHAFUNC))};
        // The second frame starts from the states the first one left, not from those of a fresh
        // device, and must behave the same.
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame == 0 ? "first frame" : "second frame");
            rr.log()->clear();
            {
                fw::Graphics g(rr.renderer->screen_image());
                g.alpha_test = c.alpha_test;
                g.alpha_ref = c.ref;
                g.alpha_func = c.func;
                g.SetDrawMode(c.mode);
                g.DrawImage(image.get(), 0, 0);
                g.DrawImage(image.get(), 32, 0);
                g.DrawImage(image.get(), 64, 0);
            }
            rr.renderer->present();
            const std::vector<AlphaTest> draws = alpha_test_at_draws(*rr.log(), before);
            if (c.alone) {
                // The second and third drawings share texture and states and go out together. The
                // change of the alpha test forces the first one out before them.
                ASSERT_EQ(2u, draws.size()) << "the first drawing alone, then the two others in one run";
                EXPECT_EQ(frame_default, draws[0]);
                EXPECT_EQ(c.later, draws[1]);
            } else {
                // Without a test, its reference and function do not count.
                ASSERT_EQ(1u, draws.size()) << "the three drawings in one run";
                EXPECT_EQ(c.later.enabled, draws[0].enabled);
            }
            // The second frame's log is followed from what the last draw ran with. The assertions
            // above make sure that there was one.
            before = draws.back();
        }
    }
}

// Screen-space triangles (turned images) under a mask carry the mask's place in
// the second texture set; without a mask they take the blits' vertex, which has
// no second set.
TEST(Renderer, turned_images_carry_a_mask_in_their_vertices_or_take_the_blits_vertex)
{
    struct Case {
        const char* name;
        bool masked;
        dx::DWORD turned_format;
    };
    // The mask's coordinates need a vertex with a second texture set. Without a mask the smaller
    // vertex of the blits is enough.
    const Case cases[] = {
        {"without a mask", false, korvo::g::d3d::SpriteVertex::fvf},
        {"under a mask", true, korvo::g::d3d::_D3DTLVERTEX::fvf},
    };
    auto image = picture(16, 16);
    auto mask_sheet = picture(64, 64);
    auto mask = std::make_shared<fw::MemoryImage>();
    mask->set_atlas_rect(mask_sheet, Rect{32, 16, 16, 16});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRenderer rr;
        ASSERT_TRUE(rr.ok);
        {
            fw::Graphics g(rr.renderer->screen_image());
            g.DrawImage(image.get(), 0, 0); // runs alone, under the frame defaults
            rr.renderer->flush();
            rr.log()->clear();
            // Set after the flush, so the mask applies to the three images below and not to the
            // one already drawn.
            if (c.masked)
                g.set_second_texture(mask.get());
            g.DrawImage(image.get(), 20, 0);
            g.DrawImageRotated(image.get(), 40, 0, 0.5, 8, 8);
            g.DrawImageRotated(image.get(), 60, 0, 0.25, 8, 8);
        }
        rr.renderer->flush();
        const auto& draws = rr.log()->draws;
        ASSERT_EQ(2u, draws.size()) << "the blit, then both turned images in one draw";
        EXPECT_EQ(korvo::g::d3d::SpriteVertex::fvf, draws[0].fvf) << "a blit reads no second set, masked or not";
        EXPECT_EQ(c.turned_format, draws[1].fvf);
        // Two turned images of two triangles each.
        EXPECT_EQ(4u, draws[1].primitive_count);
        if (!c.masked)
            continue;
        // Four triangles of three vertices, twelve in all, each with the full format.
        ASSERT_EQ(12u * sizeof(korvo::g::d3d::_D3DTLVERTEX), draws[1].vertices.size());
        for (size_t i = 0; i < 12; ++i) {
            korvo::g::d3d::_D3DTLVERTEX v{};
            std::memcpy(&v, draws[1].vertices.data() + i * sizeof v, sizeof v);
            // The corners' mask coordinates are 0, 0: the view's corner in its sheet.
            EXPECT_FLOAT_EQ(0.5f, v.tu2) << "vertex " << i;
            EXPECT_FLOAT_EQ(0.25f, v.tv2) << "vertex " << i;
        }
    }
}

// Drawing into a render target inside a letterboxed frame (drawn off screen at
// the logical size) hands back the off-screen picture's viewport, not the
// client area's, and the same render target and depth surface.
TEST(Renderer, a_render_target_drawn_inside_a_frame_hands_back_the_viewport_it_found)
{
    RecordingRenderer rr(1920, 1080);
    ASSERT_TRUE(rr.ok);
    auto image = picture(16, 16);
    fw::RTImage target(rr.renderer);
    ASSERT_TRUE(target.Create(8, 8));
    korvo::g::d3d::Device& d = *rr.renderer->device();
    {
        fw::Graphics screen(rr.renderer->screen_image());
        screen.DrawImage(image.get(), 0, 0);
        // The test means something only if the frame is being drawn off screen, where the viewport
        // differs from the window's.
        ASSERT_TRUE(rr.renderer->screen_image()->has_off_screen());
        dx::D3DVIEWPORT9 found{};
        // Taken in the middle of the frame, after the first draw has set up the off-screen
        // picture.
        d.get_viewport(found);
        const std::shared_ptr<korvo::g::d3d::Surface> found_target = d.get_render_target(0);
        rr.log()->clear();
        {
            // The target is entered and left within this block, so the log from the clear above
            // holds both changes of viewport.
            fw::Graphics g(&target);
            g.DrawImage(image.get(), 0, 0);
        }
        dx::D3DVIEWPORT9 after{};
        d.get_viewport(after);
        EXPECT_EQ(found.Width, after.Width);
        EXPECT_EQ(found.Height, after.Height);
        EXPECT_EQ(1024u, after.Width) << "the logical width, not the client's";
        EXPECT_EQ(found_target->width(), d.get_render_target(0)->width());
        // Direct3D refuses a viewport that does not fit the bound render target. Putting back the
        // width of 1024 while the 8 x 8 target is still bound would show here as a failed call.
        for (const dx::RecordedCall& call : rr.log()->named("SetViewport"))
            EXPECT_EQ(dx::D3D_OK, call.result) << call.text();
        // The interrupted context goes on drawing, so the frame has to be usable after the target
        // was drawn; the error text is checked once it is presented.
        screen.DrawImage(image.get(), 16, 0);
    }
    rr.renderer->present();
    EXPECT_EQ("", rr.renderer->last_error());
}

} // namespace

namespace {

// After presenting, the renderer clears what the next frame does not cover: the
// bars around a letterboxed picture, or the whole target when there are none.
TEST(Renderer, presenting_clears_the_bars_or_else_the_whole_target)
{
    struct Case {
        const char* name;
        int client_w, client_h;
        const char* clear_count; // rectangles of the clear after the present
    };
    // A clear with 0 rectangles covers the whole target. The wider window has one bar on each
    // side, so two rectangles are expected.
    static const Case cases[] = {
        {"the logical size", 1024, 768, "0"},
        {"a wider window with bars left and right", 1920, 1080, "2"},
    };
    auto image = picture(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRenderer rr(c.client_w, c.client_h);
        ASSERT_TRUE(rr.ok);
        {
            fw::Graphics g(rr.renderer->screen_image());
            g.DrawImage(image.get(), 0, 0);
        }
        rr.log()->clear();
        rr.renderer->present();
        bool presented = false;
        std::vector<std::string> clears_after;
        // Clears before the present belong to the frame being finished and are left out. The first
        // argument, up to the first comma, is the number of rectangles.
        for (const dx::RecordedCall& call : rr.log()->calls) {
            if (call.name == "Present")
                presented = true;
            else if (presented && call.name == "Clear")
                clears_after.push_back(call.args.substr(0, call.args.find(',')));
        }
        ASSERT_TRUE(presented);
        // Comparing whole lists also demands that there is exactly one clear after the present.
        EXPECT_EQ(std::vector<std::string>{c.clear_count}, clears_after);
    }
}

// The frame's last drawing may have clipped to a small part of the screen; the clear
// after presenting, the renderer's last call of the frame, still reaches the whole
// target, not just that part.
TEST(Renderer, the_clear_after_presenting_is_not_held_to_the_last_drawings_clip)
{
    auto image = picture(16, 16);
    RecordingRenderer rr(1024, 768);
    ASSERT_TRUE(rr.ok);
    {
        fw::Graphics g(rr.renderer->screen_image());
        // A clip this small would keep most of the screen from being cleared if it were still in
        // force.
        g.SetClipRect(10, 10, 20, 20);
        g.DrawImage(image.get(), 0, 0);
    }
    rr.log()->clear();
    rr.renderer->present();
    ASSERT_FALSE(rr.log()->calls.empty());
    // As the clear is the last call of the frame, the states read from the device below are those
    // it ran with.
    ASSERT_EQ("Clear", rr.log()->calls.back().name);
    const korvo::g::d3d::Device& device = *rr.renderer->device();
    // Direct3D holds a clear to the scissor rectangle while the scissor test is on. Either the
    // test is off or the rectangle reaches over the whole target; both are accepted.
    if (device.render_state(platform::d3d9::D3DRS_SCISSORTESTENABLE)) {
        const platform::d3d9::RECT& s = device.scissor_rect();
        EXPECT_TRUE(s.left <= 0 && s.top <= 0 && s.right >= 1024 && s.bottom >= 768)
            << "the clear keeps to " << s.left << "," << s.top << " - " << s.right << "," << s.bottom;
    }
}

} // namespace
