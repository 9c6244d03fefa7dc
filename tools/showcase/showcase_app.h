#pragma once
// The showcase: the engine started the way the game will start, as far as its layers
// go. Start-up reads the configuration, makes both skins with the language texts and
// the resource list, loads the start-up group and starts the music; the screens then
// run the logos (a click or a key skips them), a loading screen with its scene
// animation while the showcase's group loads, and the showcase screen built from the
// skin. Esc asks before quitting; Alt+Enter switches between window and full screen.
//
//   korvo::showcase::ShowcaseApp app(data_root);   // a folder with "main.pak" or "data/"
//   if (app.Init()) app.main_loop();
//
// The program folder is the data root: the configuration goes to its "config" folder,
// "main.pak" there is mounted when present, otherwise "data/" is read loose.
#include "engine/app.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvo::engine {
class MusicPlayer;
class ResourceManager;
} // namespace korvo::engine
namespace korvo::game::gui {
class CursorManager;
}

namespace korvo::showcase {

// One frame read back from the device, pixels 0xAARRGGBB, top row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Writes a frame as a PNG through a temporary file and a rename.
bool write_png(const std::string& path, const Frame& frame);

class ShowcaseApp : public engine::App {
public:
    explicit ShowcaseApp(std::string data_root);
    ~ShowcaseApp() override;

    bool Init() override;
    bool UpdateApp() override;
    bool should_quit() override { return m_quit; }
    std::unique_ptr<screens::ScreenSystem> create_screen_system() override;
    void FrameDrawn(fw::Graphics& g) override;

    // The confirmed exit: the options are written back and the loop ends.
    void quit();
    // The names of the screens in the order they were shown ("logo", "loading",
    // "showcase", "confirm"); each is also logged.
    const std::vector<std::string>& screens_shown() const { return m_screens_shown; }
    void note_screen(const std::string& name);

    // The music volume in percent (the "music/@volume" option), applied at once.
    int music_volume() const { return m_music_volume; }
    void set_music_volume(int percent);
    // What the framework passes on to the music now (0 to 1).
    double music_volume_applied() const { return engine::App::music_volume(); }
    bool music_on() const { return m_music_on; }
    void set_music_on(bool on);

    engine::ResourceManager& resource_list() const;
    game::gui::CursorManager& cursors() const;
    engine::MusicPlayer& music() const;

    // Calls the reader with the next frame drawn (before it is presented), once.
    void read_next_frame(std::function<void(const Frame&)> reader);
    // The frames drawn since start-up.
    std::int32_t frames_drawn() const { return draw_count(); }

private:
    bool read_frame(Frame& frame);

    struct Impl;
    std::unique_ptr<Impl> m;
    std::vector<std::string> m_screens_shown;
    int m_music_volume = 50;
    bool m_music_on = true;
    bool m_quit = false;
};

// The folder the program runs from when none is given: the build folder's data root
// (two levels above the program) when it has the data, else the program's own folder.
std::string default_data_root();

} // namespace korvo::showcase
