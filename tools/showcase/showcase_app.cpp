// The showcase's application: start-up in the game's order, the options, the music,
// the drawn cursor over every frame and frames read back from the device.
#include "showcase_app.h"

#include "showcase_screens.h"

#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "imaging/images/png_writer.h"
#include "game/gui/cursor_manager.h"
#include "k/g/d3d/device.h"
#include "k/io/file.h"
#include "k/log.h"
#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "engine/music_player.h"
#include "engine/resource_manager.h"
#include "platform/os/paths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

namespace korvo::showcase {

namespace {

korvo::LogChannel log_showcase("showcase", korvo::log_kind_info);
korvo::LogChannel log_showcase_error("showcase", korvo::log_kind_error);

// The options and their defaults. The showcase opens in a window: it is a look at the
// engine, not a game that takes the whole screen.
constexpr const char* key_full_screen = "screen/@full_screen";
constexpr const char* key_custom_cursors = "screen/@custom_cursors";
constexpr const char* key_music_volume = "music/@volume";
constexpr const char* key_music_on = "music/@on";
constexpr const char* key_sound_volume = "sound/@volume";
constexpr const char* key_data_path = "data/@path";
constexpr const char* key_playlist = "data/@music_playlist";
constexpr const char* key_width = "screen/@lx";
constexpr const char* key_height = "screen/@ly";

// A missing option is stored with its default, so the save in quit() writes it out and the user
// finds it in the file.
int option_int(const char* key, int default_value)
{
    engine::Config& user = engine::user_config();
    if (!user.value_exist(key))
        user.set_int(key, default_value);
    return user.get_int(key, default_value);
}

bool option_bool(const char* key, bool default_value)
{
    engine::Config& user = engine::user_config();
    if (!user.value_exist(key))
        user.set_bool(key, default_value);
    return user.get_bool(key, default_value);
}

// get_string is given no fallback here; the default comes from the value stored just before.
std::string option_string(const char* key, const char* default_value)
{
    engine::Config& user = engine::user_config();
    if (!user.value_exist(key))
        user.set_string(key, default_value);
    return user.get_string(key);
}

} // namespace

// Holds the members whose types the header only forward-declares. An empty frame_reader means that
// nobody is waiting for a frame, and screens is a borrowed pointer that stays null until
// create_screen_system has run.
struct ShowcaseApp::Impl {
    engine::ResourceManager resource_list;
    game::gui::CursorManager cursors;
    engine::MusicPlayer music;
    std::function<void(const Frame&)> frame_reader;
    ShowcaseScreenSystem* screens = nullptr;
};

ShowcaseApp::ShowcaseApp(std::string data_root) : engine::App(std::move(data_root)), m(std::make_unique<Impl>())
{
    set_product_name("Showcase");
    set_product_version("1.0");
    set_title("Korvo showcase");
}

// This body runs before m and the base class are destroyed, so the resource list that both skins
// were created with still exists while they are taken down.
ShowcaseApp::~ShowcaseApp()
{
    m->music.stop();
    // The skins hold images and fonts the framework's lists know: they go while it lives.
    engine::destroy_skin();
    engine::destroy_common_skin();
}

engine::ResourceManager& ShowcaseApp::resource_list() const { return m->resource_list; }
game::gui::CursorManager& ShowcaseApp::cursors() const { return m->cursors; }
engine::MusicPlayer& ShowcaseApp::music() const { return m->music; }

std::unique_ptr<screens::ScreenSystem> ShowcaseApp::create_screen_system()
{
    // The caller owns the system; the raw pointer is kept so that Init can start the screens once
    // everything else is ready.
    auto system = std::make_unique<ShowcaseScreenSystem>(*widget_manager(), *this);
    m->screens = system.get();
    return system;
}

// Only a failing base start-up makes this return false. Trouble with the resource list, the skin's
// start-up group or the playlist is passed over after logging, and the showcase still opens.
bool ShowcaseApp::Init()
{
    // The options come with the user's configuration, which the application layer reads
    // first; the window is made after this.
    if (!engine::App::Init())
        return false;
    if (option_bool(key_full_screen, false))
        SwitchScreenMode(false, true, false);

    // The language picks the file names below: with "en" and the data path "data/" they are
    // data/skin_en.xml and data/en.xml.
    const std::string language = this->language().empty() ? std::string("en") : this->language();
    std::string data = option_string(key_data_path, "data/");
    // The file names are appended directly, so "mods" has to become "mods/". An empty path stays
    // empty and gives plain relative names.
    if (!data.empty() && data.back() != '/')
        data += '/';
    engine::set_data_path(data);
    engine::set_base_resolution(option_int(key_width, 1024), option_int(key_height, 768));
    engine::set_language(language);
    engine::set_resources_file(data + "resources.xml");
    engine::set_skin_file(data + "skin_" + language + ".xml");
    engine::set_language_text_file(data + language + ".xml");
    engine::set_common_skin_file(data + "common_skin.xml");
    engine::create_skin(&m->resource_list);
    if (m->resource_list.had_error())
        log_showcase_error.entry() << "the resource list: " << m->resource_list.error_text() << std::endl;
    try {
        engine::skin()->load_resources("Init");
    } catch (const std::exception&) {
        // Logged by the skin; the screens fall back to what they find.
    }
    engine::create_common_skin(&m->resource_list);
    // The title is one of the skin's texts, so it can be set only after the skin has been created.
    if (window())
        window()->set_title(korvo::narrow(engine::skin()->text("menu/window_name")));

    // Values edited by hand are forced into range, so 150 counts as 100. Both music fields must be
    // filled before set_music_volume, which looks at the on/off state to decide what to apply.
    m_music_volume = std::clamp(option_int(key_music_volume, 50), 0, 100);
    m_music_on = option_bool(key_music_on, true);
    // Dividing by 100.0 keeps the fraction: 50 becomes 0.5, where integer division would give 0.
    set_effects_volume(std::clamp(option_int(key_sound_volume, 50), 0, 100) / 100.0);
    set_music_volume(m_music_volume);
    const std::string playlist = option_string(key_playlist, "data/Music/playlist.txt");
    // The playlist is loaded even when music is off, so that set_music_on can start it later.
    if (!m->music.load_playlist(playlist))
        log_showcase_error.entry() << "cannot open the playlist " << playlist << std::endl;
    else if (m_music_on)
        m->music.start();

    m->cursors.init();
    m->cursors.set_custom_cursor(option_bool(key_custom_cursors, true));
    log_showcase.entry() << "started from " << (std::filesystem::exists("main.pak") ? "main.pak" : "the data folder")
                         << std::endl;
    // The screens start last, when skins, volumes, music and cursors have been set up.
    if (m->screens)
        m->screens->start();
    return true;
}

// The music is updated even in the pass where the base class reports the end; its answer is
// returned unchanged.
bool ShowcaseApp::UpdateApp()
{
    const bool running = engine::App::UpdateApp();
    m->music.update();
    return running;
}

// Saves the volume the user chose, not the applied one, so switching music off does not lose it.
// Full screen is taken from the current window state, which keeps a switch made while running.
void ShowcaseApp::quit()
{
    engine::user_config().set_int(key_music_volume, m_music_volume);
    engine::user_config().set_bool(key_music_on, m_music_on);
    engine::user_config().set_bool(key_full_screen, !windowed());
    const std::string file = user_config_file();
    std::error_code ec;
    // The error code is ignored on purpose: if the folder is missing, the save that follows fails
    // and is logged.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    if (!engine::user_config().save(file))
        log_showcase_error.entry() << "cannot write the options to " << file << std::endl;
    log_showcase.entry() << "quit" << std::endl;
    m_quit = true;
}

void ShowcaseApp::note_screen(const std::string& name)
{
    m_screens_shown.push_back(name);
    log_showcase.entry() << "screen " << name << std::endl;
}

// While music is off the percentage is remembered but silence is applied: 30 is stored as 30 and
// passed on as 0.0, then as 0.3 once music is on again.
void ShowcaseApp::set_music_volume(int percent)
{
    m_music_volume = std::clamp(percent, 0, 100);
    engine::App::set_music_volume(m_music_on ? m_music_volume / 100.0 : 0.0);
}

void ShowcaseApp::set_music_on(bool on)
{
    // An unchanged state returns early, so music that is already on is not started a second time.
    if (on == m_music_on)
        return;
    m_music_on = on;
    if (on)
        m->music.start();
    else
        m->music.stop();
    // The applied volume depends on m_music_on, which has just changed, so it is worked out again
    // from the same percentage.
    set_music_volume(m_music_volume);
}

// There is a single slot: a new request replaces one still waiting.
void ShowcaseApp::read_next_frame(std::function<void(const Frame&)> reader) { m->frame_reader = std::move(reader); }

// The cursor is drawn before the read-back, so it appears in captured frames. If reading fails,
// the reader stays in place and the next frame tries again.
void ShowcaseApp::FrameDrawn(fw::Graphics& g)
{
    m->cursors.draw(g);
    if (!m->frame_reader)
        return;
    Frame frame;
    if (!read_frame(frame))
        return;
    // The slot is emptied before the call, so a reader may ask for another frame from inside its
    // own callback without that request being wiped. The explicit nullptr is needed because a
    // moved-from std::function is not guaranteed to be empty.
    auto reader = std::move(m->frame_reader);
    m->frame_reader = nullptr;
    reader(frame);
}

bool ShowcaseApp::read_frame(Frame& frame)
{
    fw::D3DInterface* r = renderer();
    if (!r || !r->device() || !r->device()->d3d_device())
        return false;
    // Drawing still queued in the renderer has to reach the target before its pixels are copied.
    r->flush();
    if (!r->device()->read_render_target(0, frame.pixels, frame.width, frame.height))
        return false;
    // Forces full opacity, so 0x00102030 becomes 0xFF102030 and leftover alpha in the target
    // cannot make the picture transparent.
    for (auto& p : frame.pixels)
        p |= 0xFF000000u;
    return true;
}

// The frame must not hold more than width * height pixels, because they are copied straight into a
// picture of that size. An empty frame is refused before anything is allocated.
bool write_png(const std::string& path, const Frame& frame)
{
    if (frame.width <= 0 || frame.height <= 0)
        return false;
    fw::MemoryImage picture(frame.width, frame.height);
    std::copy(frame.pixels.begin(), frame.pixels.end(), picture.GetBits());
    std::string reason;
    if (!fw::write_png_file(path, picture, reason)) {
        korvo::default_info_channel.entry() << "showcase: " << path << " not written: " << reason << std::endl;
        return false;
    }
    return true;
}

// For a program at build/tools/showcase/showcase the candidates are build and then
// build/tools/showcase. The first holding main.pak or data wins, and the program's folder is also
// the answer when neither does.
std::string default_data_root()
{
    const std::filesystem::path exe = platform::executable_path();
    const std::filesystem::path program = exe.parent_path();
    const std::filesystem::path build = program.parent_path().parent_path();
    for (const auto& candidate : {build, program})
        if (std::filesystem::exists(candidate / "main.pak") || std::filesystem::exists(candidate / "data"))
            return candidate.string();
    return program.string();
}

} // namespace korvo::showcase
