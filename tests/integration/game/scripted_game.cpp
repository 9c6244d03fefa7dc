#include "scripted_game.h"

#include "framework/d3d_interface.h"
#include "imaging/images/memory_image.h"
#include "imaging/images/png_writer.h"
#include "k/g/d3d/device.h"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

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

ScriptedGame::ScriptedGame(const std::string& root) : GameApp(root)
{
    set_command_line({"-norecord"});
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
    if (!r->device()->read_render_target(0, frame.pixels, frame.width, frame.height))
        return;
    for (auto& p : frame.pixels)
        p |= 0xFF000000u;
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
    std::free(readable);
    // The class without its namespaces.
    const std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

bool ScriptedGame::step_until(const std::function<bool()>& done, int limit)
{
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
    m_frame_reader = nullptr;
    return out;
}

} // namespace korvo::test
