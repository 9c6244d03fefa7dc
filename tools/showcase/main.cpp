// showcase [--data FOLDER] [--frames N] [--screenshot FILE.png]
//
// Starts the engine as the game will and shows the showcase screen (see
// showcase_app.h). FOLDER holds "main.pak" or the loose "data/" folder (the build
// folder by default). With --frames the program ends after N drawn frames, writing
// the last one to FILE.png when asked; headless runs set SDL_VIDEODRIVER=offscreen.
#include "showcase_app.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

class TimedShowcase : public korvo::showcase::ShowcaseApp {
public:
    TimedShowcase(std::string root, long frames, std::string screenshot)
        : ShowcaseApp(std::move(root)), m_frames(frames), m_screenshot(std::move(screenshot))
    {
    }
    bool should_quit() override
    {
        if (m_frames >= 0 && frames_drawn() + 1 >= m_frames && !m_reading) {
            m_reading = true;
            read_next_frame([this](const korvo::showcase::Frame& frame) {
                if (!m_screenshot.empty() && !korvo::showcase::write_png(m_screenshot, frame))
                    std::fprintf(stderr, "showcase: cannot write %s\n", m_screenshot.c_str());
                m_done = true;
            });
        }
        return m_done || ShowcaseApp::should_quit();
    }

private:
    long m_frames;
    std::string m_screenshot;
    bool m_reading = false;
    bool m_done = false;
};

} // namespace

int main(int argc, char** argv)
{
    std::string root, screenshot;
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--data" && i + 1 < argc)
            root = argv[++i];
        else if (arg == "--frames" && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--screenshot" && i + 1 < argc)
            screenshot = argv[++i];
        else {
            std::fprintf(stderr, "usage: showcase [--data FOLDER] [--frames N] [--screenshot FILE.png]\n");
            return 2;
        }
    }
    if (!screenshot.empty() && frames < 0)
        frames = 300;
    if (root.empty())
        root = korvo::showcase::default_data_root();
    auto app = std::make_unique<TimedShowcase>(root, frames, screenshot);
    if (app->Init())
        app->main_loop();
    return 0;
}
