/*
 * Runs the game on a clock that the test moves, and captures and compares what it draws. Each step
 * advances that clock, updates the application once and notes which screen is on top; the waiting
 * helpers are loops over it. A picture comes either from the device, through a one-shot reader
 * that the drawing hook serves, or from a second drawing of the widgets into memory. Both kinds
 * come out opaque, so the comparison helpers can set one against the other.
 */
#include "scripted_game.h"

#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework/widget_manager.h"
#include "imaging/images/memory_image.h"
#include "imaging/images/png_writer.h"
#include "k/g/d3d/device.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <vector>

namespace korvo::test {

bool write_frame_png(const std::string& path, const GameFrame& frame)
{
    if (frame.width <= 0 || frame.height <= 0)
        return false;
    fw::MemoryImage picture(frame.width, frame.height);
    std::copy(frame.pixels.begin(), frame.pixels.end(), picture.GetBits());
    std::string reason;
    return fw::write_png_file(path, picture, reason);
}

// Right and bottom are exclusive, and the rectangle is clipped to both frames: left -5 with right
// 10 compares columns 0 to 9. A rectangle that is empty after clipping gives 0.
int differing_pixels(const GameFrame& a, const GameFrame& b, int left, int top, int right, int bottom)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min({right, a.width, b.width});
    bottom = std::min({bottom, a.height, b.height});
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

FrameDifference frame_difference(const GameFrame& a, const GameFrame& b, int tolerance)
{
    FrameDifference out;
    // Frames of different sizes have no matching pixels, so the result is the worst possible: a
    // difference of 255 and the larger area as the count.
    if (a.width != b.width || a.height != b.height) {
        out.worst = 255;
        out.over = std::max(a.width * a.height, b.width * b.height);
        out.first = std::to_string(a.width) + "x" + std::to_string(a.height) + " against " + std::to_string(b.width) +
                    "x" + std::to_string(b.height);
        return out;
    }
    constexpr int named = 6;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint32_t p = a.at(x, y), q = b.at(x, y);
            int d = 0;
            // The three colour channels are compared apart and the largest gap counts; the top
            // byte is ignored. 0x102030 against 0x142030 gives 4, which passes a tolerance of 4
            // and fails one of 3.
            for (int shift = 0; shift < 24; shift += 8)
                d = std::max(d, std::abs(int(p >> shift & 255u) - int(q >> shift & 255u)));
            out.worst = std::max(out.worst, d);
            if (d <= tolerance)
                continue;
            // The count goes on past the named pixels; the text stops after the first six.
            if (out.over++ < named) {
                char text[64];
                std::snprintf(text, sizeof text, "%s(%d,%d) %08x against %08x", out.first.empty() ? "" : ", ", x, y,
                              p | 0xFF000000u, q | 0xFF000000u);
                out.first += text;
            }
        }
    return out;
}

ScriptedGame::ScriptedGame(const std::string& root) : GameApp(root)
{
    set_command_line({"-norecord"});
    // The second callback adds the requested milliseconds to the clock instead of waiting, so a
    // sleep takes no real time.
    set_clock([c = clock] { return *c; }, [c = clock](int ms) { *c += std::uint64_t(ms); });
}

void ScriptedGame::FrameDrawn(fw::Graphics& g)
{
    GameApp::FrameDrawn(g);
    if (!m_frame_reader)
        return;
    fw::D3DInterface* r = renderer();
    if (!r || !r->device() || !r->device()->d3d_device())
        return;
    r->flush();
    GameFrame frame;
    // A failed read leaves the reader armed, and the next drawn frame tries again.
    if (!r->device()->read_render_target(0, frame.pixels, frame.width, frame.height))
        return;
    for (auto& p : frame.pixels)
        p |= 0xFF000000u;
    // The reader is taken out before it is called, so it runs for one frame and may itself ask for
    // another.
    auto reader = std::move(m_frame_reader);
    m_frame_reader = nullptr;
    reader(frame);
}

void ScriptedGame::step()
{
    *clock += 16;
    UpdateApp();
    const std::string top = top_name();
    if (m_tops_shown.empty() || m_tops_shown.back() != top)
        m_tops_shown.push_back(top);
    // A hook that calls step() again would otherwise re-enter itself without end.
    if (after_step && !m_in_after_step) {
        m_in_after_step = true;
        after_step();
        m_in_after_step = false;
    }
}

std::string ScriptedGame::top_name() const
{
    game::shell::ScreenSystem* screens = game_screen_system();
    if (!screens || screens->stack().empty())
        return {};
    const auto& top = *screens->stack().back();
    int status = 0;
    char* readable = abi::__cxa_demangle(typeid(top).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : typeid(top).name();
    // The demangled text is allocated with malloc and already copied into the name; freeing null
    // is harmless.
    std::free(readable);
    // The class without its namespaces.
    const std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

bool ScriptedGame::step_until(const std::function<bool()>& done, int limit)
{
    // The condition is tested before each step and once more after the last, so a limit of 0 still
    // tests it without stepping.
    for (int i = 0; i < limit; ++i) {
        if (done())
            return true;
        step();
    }
    return done();
}

void ScriptedGame::steps(int count)
{
    for (int i = 0; i < count; ++i)
        step();
}

std::optional<GameFrame> ScriptedGame::frame()
{
    std::optional<GameFrame> out;
    m_frame_reader = [&out](const GameFrame& f) { out = f; };
    step_until([&] { return out.has_value(); }, 50);
    // The reader refers to a local variable, so it must not outlive this call when no frame came
    // within the 50 steps.
    m_frame_reader = nullptr;
    return out;
}

GameFrame ScriptedGame::software_frame()
{
    // The device keeps opaque images in 16 bits a pixel: those are drawn from the texels
    // it holds, so that the two pictures differ by how they are drawn alone. Their own
    // bits come back afterwards (packed again where they were).
    struct Kept {
        fw::MemoryImage* image;
        std::vector<std::uint32_t> bits;
        bool was_purged;
    };
    std::vector<Kept> kept;
    for_each_memory_image([&](fw::MemoryImage* image) {
        auto* data = dynamic_cast<fw::TextureData*>(image->texture_data());
        if (!data || data->m_pixel_format == 0 || data->m_pixel_format == 1 ||
            data->m_made_width != image->GetWidth() || data->m_made_height != image->GetHeight())
            return;
        // Noted before the bits are requested, since afterwards the image may hold them again.
        const bool was_purged = !image->has_bits();
        std::uint32_t* bits = image->GetBits();
        kept.push_back({image, std::vector<std::uint32_t>(bits, bits + image->PixelCount()), was_purged});
        for (int y = 0; y < image->GetHeight(); ++y)
            for (int x = 0; x < image->GetWidth(); ++x)
                bits[std::size_t(y) * std::size_t(image->GetWidth()) + std::size_t(x)] = data->pixel(x, y);
    });
    GameFrame frame;
    frame.width = logical_width();
    frame.height = logical_height();
    fw::MemoryImage picture(frame.width, frame.height);
    picture.Fill(0xFF000000u);
    {
        fw::Graphics g(&picture);
        widget_manager()->DrawWidgets(&g);
        // The qualified call skips this class's own hook, so a waiting reader is not served from
        // here.
        GameApp::FrameDrawn(g);
    }
    for (Kept& k : kept) {
        std::copy(k.bits.begin(), k.bits.end(), k.image->GetBits());
        if (k.was_purged)
            k.image->PurgeBits();
    }
    const std::uint32_t* bits = picture.GetBits();
    frame.pixels.assign(bits, bits + picture.PixelCount());
    for (auto& p : frame.pixels)
        p |= 0xFF000000u;
    return frame;
}

} // namespace korvo::test
