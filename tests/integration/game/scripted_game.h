#pragma once
// The game's application on a clock of its own, driven step by step through its window:
// every step is 16 ms of program time, input goes through the window's message queue
// (one step after each message group), and a frame can be read back from the device
// before it is presented.
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "support/window_input.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvo::test {

// One frame read back from the device, pixels 0xAARRGGBB, top row first.
struct GameFrame {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Writes a frame as a PNG (through a temporary file and a rename); false when it could not.
bool write_frame_png(const std::string& path, const GameFrame& frame);

// How many pixels of the rectangle (clipped to both frames) differ between two frames.
int differing_pixels(const GameFrame& a, const GameFrame& b, int left, int top, int right, int bottom);

// How two frames differ, channel by channel (red, green, blue): the largest difference,
// how many pixels differ by more than the tolerance, and the first few of those named
// with both colours, "(x,y) ffRRGGBB against ffRRGGBB", in rows from the top. Frames of
// two sizes differ everywhere.
struct FrameDifference {
    int worst = 0;
    int over = 0;
    std::string first;
};
FrameDifference frame_difference(const GameFrame& a, const GameFrame& b, int tolerance);

class ScriptedGame : public game::shell::GameApp {
public:
    explicit ScriptedGame(const std::string& root);
    // Test programs run side by side; none of them is "another copy".
    void AlreadyRunning() override {}
    void FrameDrawn(fw::Graphics& g) override;

    void step();
    // Steps until done() holds (checked before each step); false after limit steps.
    bool step_until(const std::function<bool()>& done, int limit);
    void steps(int count);
    // The frame the next steps draw; none when none was drawn within 50 steps.
    std::optional<GameFrame> frame();
    // The frame as it stands, drawn again by the software path: the widgets and what the
    // game draws over them (the cursor, the save failure notice) through fw::Graphics on
    // a memory image of the logical screen, from the black the device starts a frame with.
    // Nothing steps, so it shows the state the last frame() read back.
    GameFrame software_frame();

    template <class Screen>
    Screen* top() const
    {
        game::shell::ScreenSystem* screens = game_screen_system();
        return screens && !screens->stack().empty() ? dynamic_cast<Screen*>(screens->stack().back().get()) : nullptr;
    }

    // The top screen's class whenever it changed, from the first step on ("GameScreen").
    const std::vector<std::string>& tops_shown() const { return m_tops_shown; }
    std::string top_name() const;

    WindowInput input{[this] { return window(); }, [this] { step(); }, 1};
    // Runs after every step (not again within its own steps), as a player answering
    // what pops up while a script plays.
    std::function<void()> after_step;
    std::shared_ptr<std::uint64_t> clock = std::make_shared<std::uint64_t>(100000);

private:
    std::function<void(const GameFrame&)> m_frame_reader;
    std::vector<std::string> m_tops_shown;
    bool m_in_after_step = false;
};

} // namespace korvo::test
