#pragma once
// What the tests of the engine's framework widgets (edit box, list box, scroll and
// slide bars) share: a font of known widths, a resource list that hands out the
// images and fonts a test puts in it, the application skin over a skin file of the
// test's, and an application whose window queue carries the injected input to the
// widgets under a root container.
#include "framework/font.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "gui_app_fixture.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "engine/app.h"
#include "data_access/config.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"
#include "engine/resource_manager.h"
#include "data_access/user_paths.h"
#include "platform/os/codepage.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace korvo::test {

// Every character 8 pixels wide, 16 high; drawn as nothing.
class FixedFont : public fw::Font {
public:
    static constexpr int advance = 8;
    int ascent() const override { return 12; }
    int descent() const override { return 4; }
    int height() const override { return 16; }
    int string_width(std::wstring_view text) const override { return int(text.size()) * advance; }
    int char_width(wchar_t) const override { return advance; }
    int char_width_kern(wchar_t, wchar_t) const override { return advance; }
    void DrawString(fw::Graphics*, int, int, std::wstring_view, const fw::Color&, const fw::Rect&) override {}
};

// The application skin over a skin file, gone again (with the settings it changed)
// at the end of the scope.
class ApplicationSkinGuard {
public:
    ApplicationSkinGuard(const std::string& file, korvo::engine::ResourceManager* list)
    {
        korvo::engine::set_skin_file(file);
        korvo::engine::set_load_on_demand(false);
        korvo::engine::create_skin(list);
    }
    ~ApplicationSkinGuard()
    {
        korvo::engine::destroy_skin();
        korvo::engine::set_skin_file(m_file);
        korvo::engine::set_load_on_demand(m_on_demand);
    }
    ApplicationSkinGuard(const ApplicationSkinGuard&) = delete;
    ApplicationSkinGuard& operator=(const ApplicationSkinGuard&) = delete;

private:
    std::string m_file = korvo::engine::skin_file();
    bool m_on_demand = korvo::engine::load_on_demand();
};

// Keeps the clipboard's text of before the test.
class ClipboardGuard {
public:
    ~ClipboardGuard() { platform::os::set_clipboard_text(m_text); }

private:
    std::string m_text = platform::os::clipboard_text();
};

// An application with a root container of 800 by 600 on top of its widgets, and the
// application skin over the file "skin.xml" that the test writes before it calls
// make_skin().
class WidgetQueue : public ::testing::Test {
public:
    using MessageType = platform::os::MessageType;
    using Message = platform::os::Message;

    WidgetQueue()
    {
        reset_app_globals();
        std::filesystem::create_directories(dir / "program");
        app = std::make_unique<HeadlessApp>((dir / "program").string());
        EXPECT_TRUE(app->Init());
        stop_frame_timer(*app);
        root.Resize(0, 0, 800, 600);
        app->widget_manager()->AddWidget(&root);
        selecter->register_property_manager(korvo::engine::common_property_manager_id, "");
        selecter->register_property_manager(korvo::engine::lang_property_manager_id, "");
    }
    ~WidgetQueue() override
    {
        skin.reset();
        resources.clear();
        app->widget_manager()->RemoveWidget(&root);
        app.reset();
        reset_app_globals();
    }

    void make_skin(const std::string& xml)
    {
        dir.write_file("program/skin.xml", xml);
        skin = std::make_unique<ApplicationSkinGuard>("skin.xml", &resources);
    }

    // Runs the queue: every posted message reaches the widgets.
    void step() { app->step(); }
    void post(const Message& m) { app->window()->post_message(m); }
    void move(int x, int y) { post(mouse_message(MessageType::mouse_move, x, y)); }
    // The mouse straight to the widget manager: a look that lasts only while the mouse
    // is over a widget is checked this way, since the queue's own timer may tell the
    // application at any step that the (absent) system pointer is outside the window.
    void hover(int x, int y) { app->widget_manager()->MouseMove(x, y); }
    void button(MessageType type, int clicks, int x, int y, platform::os::MouseButton which = platform::os::MouseButton::left)
    {
        move(x, y);
        post(button_message(type, which, clicks, x, y));
    }
    void click(int x, int y)
    {
        button(MessageType::button_down, 1, x, y);
        button(MessageType::button_up, 0, x, y);
    }
    void double_click(int x, int y)
    {
        click(x, y);
        button(MessageType::button_down, 2, x, y);
        button(MessageType::button_up, 0, x, y);
    }
    void wheel(int notches, int x, int y)
    {
        move(x, y);
        Message m = mouse_message(MessageType::wheel, x, y);
        m.wheel_delta = notches * 120;
        post(m);
    }
    void key(MessageType type, int code) { post(key_message(type, code)); }
    void press(int code)
    {
        key(MessageType::key_down, code);
        key(MessageType::key_up, code);
    }
    // A key with modifiers held (Control, Shift) around it.
    void chord(std::initializer_list<int> held, int code)
    {
        for (int k : held)
            key(MessageType::key_down, k);
        press(code);
        for (int k : held)
            key(MessageType::key_up, k);
    }
    // Text as the window sends it: one message per UTF-16 unit.
    void type(const std::string& utf8)
    {
        const std::wstring wide = platform::utf8_to_wide(utf8);
        for (wchar_t c : wide) {
            Message m;
            m.type = MessageType::character;
            if (c >= 0x10000) {
                const uint32_t v = uint32_t(c) - 0x10000;
                m.character = uint16_t(0xD800 + (v >> 10));
                post(m);
                m.character = uint16_t(0xDC00 + (v & 0x3FF));
            } else {
                m.character = uint16_t(c);
            }
            post(m);
        }
    }

    TempDir dir;
    EnvVar data_home{"XDG_DATA_HOME", (dir / "home").string().c_str()};
    CurrentFolder folder{(std::filesystem::create_directories(dir / "program"), dir / "program")};
    std::shared_ptr<korvo::engine::PropertyManagerSelecter> selecter =
        std::make_shared<korvo::engine::PropertyManagerSelecter>();
    korvo::engine::PropertyManagerSelecterGuard selecter_guard{selecter};
    GivenResources resources;
    std::unique_ptr<HeadlessApp> app;
    fw::Widget root;
    std::unique_ptr<ApplicationSkinGuard> skin;
    std::shared_ptr<FixedFont> font = std::make_shared<FixedFont>();
};

} // namespace korvo::test
