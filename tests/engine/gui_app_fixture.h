#pragma once
// A headless application for the tests that drive screens and widgets through the
// window's message queue: no device, no sound, a clock of the test's own and the
// engine's screen system over the widget manager; the process-wide paths and
// settings it touches reset around it, a property file of its own, the messages a test
// posts, and images and a resource list made in memory.
#include "framework/app_base.h"
#include "imaging/images/memory_image.h"
#include "engine/app.h"
#include "data_access/config.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/resource_manager.h"
#include "data_access/user_paths.h"
#include "platform/window/window.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvo::test {

// A common property file of one application's own, removed after it: the file is
// written when the application goes, and would answer the skin values of the next
// application in the same folder before its skin files do. A base of the application,
// so that the folder outlives the application's last save.
class FreshPropertyFile {
public:
    std::string property_file() const { return (m_folder / "properties.xml").string(); }

private:
    korvo::test::TempDir m_folder;
};

struct HeadlessApp : FreshPropertyFile, korvo::engine::App {
    explicit HeadlessApp(const std::string& folder) : App(folder)
    {
        set_common_properties_file(property_file());
        set_want_device(false);
        set_no_sound(true);
        set_product_name("Hidden");
        set_product_version("1.0");
        set_command_line({"-norecord"});
        set_clock([this] { return clock; }, [this](int ms) { clock += ms; });
    }
    bool should_quit() override { return false; }
    std::unique_ptr<korvo::screens::ScreenSystem> create_screen_system() override
    {
        return std::make_unique<korvo::engine::ScreenSystem>(*widget_manager());
    }
    void AlreadyRunning() override {}
    // One frame of the queue: every posted message reaches the screens.
    void step()
    {
        clock += 16;
        UpdateApp();
    }
    uint64_t clock = 500000;
};

// An image of one colour.
inline std::shared_ptr<fw::MemoryImage> solid_image(int width, int height, std::uint32_t argb)
{
    auto image = std::make_shared<fw::MemoryImage>(width, height);
    image->Fill(argb);
    return image;
}

// A resource list whose entries are the objects a test gives it, loaded already.
class GivenResources : public korvo::engine::ResourceManager {
public:
    void add_image(const std::string& id, std::shared_ptr<fw::Image> image)
    {
        auto entry = std::make_unique<ImageRes>();
        entry->id = id;
        entry->image = std::move(image);
        m_images[id] = std::move(entry);
    }
    void add_font(const std::string& id, std::shared_ptr<fw::Font> font)
    {
        auto entry = std::make_unique<FontRes>();
        entry->type = ResType::font;
        entry->id = id;
        entry->font = std::move(font);
        m_fonts[id] = std::move(entry);
    }
    // Lets go of what it was given.
    void clear()
    {
        m_images.clear();
        m_fonts.clear();
    }
};

// The paths and settings an application start-up fills in, back to nothing.
inline void reset_app_globals()
{
    korvo::engine::reset_paths_for_test();
    korvo::engine::set_root_path("");
    korvo::engine::reset_paths_for_test();
    korvo::engine::app_config().clear();
    korvo::engine::user_config().clear();
}

// The frame timer checks the window's pointer: a test that moves the mouse past the
// window's queue (straight into the widget manager) would lose the hover to it.
inline void stop_frame_timer(HeadlessApp& app)
{
    app.window()->kill_timer(fw::AppBase::main_timer_id);
}

inline platform::os::Message mouse_message(platform::os::MessageType type, int x, int y)
{
    platform::os::Message m;
    m.type = type;
    m.client = m.position = {x, y};
    return m;
}

inline platform::os::Message button_message(platform::os::MessageType type, platform::os::MouseButton which,
                                            int clicks, int x, int y)
{
    platform::os::Message m = mouse_message(type, x, y);
    m.button = which;
    m.clicks = clicks;
    return m;
}

inline platform::os::Message key_message(platform::os::MessageType type, int code, bool repeat = false)
{
    platform::os::Message m;
    m.type = type;
    m.key = code;
    m.repeat = repeat;
    return m;
}

} // namespace korvo::test
