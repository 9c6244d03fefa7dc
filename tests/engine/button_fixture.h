#pragma once
// A headless application with one screen, an application skin over a small XML file
// and a resource list whose images and fonts are made in memory, so that buttons read
// their looks from the skin and receive input through the window's message queue.
#include "framework/font.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "gui_app_fixture.h"
#include "engine/app.h"
#include "data_access/config.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "data_access/lang_texts.h"
#include "engine/properties/property_registry.h"
#include "engine/resource_manager.h"
#include "data_access/user_paths.h"
#include "platform/window/window.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace korvo::test {

// A font whose every character is a box of its advance: easy widths, visible pixels.
class BoxFont : public fw::Font {
public:
    explicit BoxFont(int advance = 6, int height = 10, int ascent = 8) : m_advance(advance), m_height(height), m_ascent(ascent) {}
    int ascent() const override { return m_ascent; }
    int descent() const override { return m_height - m_ascent; }
    int height() const override { return m_height; }
    int string_width(std::wstring_view text) const override { return int(text.size()) * m_advance; }
    int char_width(wchar_t) const override { return m_advance; }
    int char_width_kern(wchar_t, wchar_t) const override { return m_advance; }
    void DrawString(fw::Graphics* g, int x, int y, std::wstring_view text, const fw::Color& color,
                    const fw::Rect&) override
    {
        ++draws;
        last_text = std::wstring(text);
        last_x = x, last_y = y, last_color = color;
        const fw::Color old = g->GetColor();
        g->SetColor(color);
        for (std::size_t i = 0; i < text.size(); ++i)
            g->FillRect(x + int(i) * m_advance, y - m_ascent, m_advance - 1, m_height);
        g->SetColor(old);
    }
    int draws = 0;
    std::wstring last_text;
    int last_x = 0, last_y = 0;
    fw::Color last_color;

private:
    int m_advance, m_height, m_ascent;
};

// Restores the skin settings and drops the application skin a test made.
struct SkinGuard {
    ~SkinGuard()
    {
        // A skin made without a language file leaves no text store behind.
        if (korvo::engine::skin()) {
            const auto store = korvo::engine::skin()->texts();
            korvo::engine::set_language_text_file("");
            korvo::engine::create_skin(nullptr);
            if (auto* list = korvo::engine::LanguageText::languages())
                list->erase(std::remove(list->begin(), list->end(), store), list->end());
        }
        korvo::engine::LanguageText::set_create_missing_texts(create_missing);
        korvo::engine::destroy_skin();
        korvo::engine::set_skin_file(file);
        korvo::engine::set_data_path(data);
        korvo::engine::set_language_text_file(texts);
        korvo::engine::set_load_on_demand(on_demand);
    }
    std::string file = korvo::engine::skin_file();
    std::string data = korvo::engine::data_path();
    std::string texts = korvo::engine::language_text_file();
    bool on_demand = korvo::engine::load_on_demand();
    bool create_missing = korvo::engine::LanguageText::create_missing_texts();
};

class ButtonScreen : public ::testing::Test {
protected:
    TempDir dir;
    EnvVar data_home{"XDG_DATA_HOME", (dir / "home").string().c_str()};
    CurrentFolder folder{(std::filesystem::create_directories(dir / "program"), dir / "program")};
    korvo::engine::PropertyManagerSelecterGuard selecter{korvo::engine::PropertyManagerSelecter::instance()};
    GivenResources manifest;
    SkinGuard skin_guard; // the skin goes before the list it reads
    std::unique_ptr<HeadlessApp> app;
    std::shared_ptr<korvo::engine::BasicScreen> screen = std::make_shared<korvo::engine::BasicScreen>();

    ButtonScreen()
    {
        reset_app_globals();
        app = std::make_unique<HeadlessApp>((dir / "program").string());
        EXPECT_TRUE(app->Init());
        stop_frame_timer(*app);
        app->screen_system()->push(screen);
        step();
    }
    ~ButtonScreen() override
    {
        korvo::engine::destroy_skin();
        manifest.clear();
        app.reset();
        screen.reset();
        reset_app_globals();
    }
    // The application skin over this XML (its resources from the manifest).
    void make_skin(const std::string& xml, const std::string& texts = {})
    {
        dir.write_file("program/skin.xml", xml);
        korvo::engine::set_skin_file("skin.xml");
        korvo::engine::set_data_path("data/");
        korvo::engine::set_load_on_demand(false);
        if (!texts.empty()) {
            dir.write_file("program/texts.xml", texts);
            korvo::engine::set_language_text_file("texts.xml");
        }
        korvo::engine::create_skin(&manifest);
    }
    korvo::engine::Control& root() { return screen->control(); }

    void step() { app->step(); }
    void post(platform::os::Message m) { app->window()->post_message(m); }
    void move(int x, int y)
    {
        post(mouse_message(platform::os::MessageType::mouse_move, x, y));
        step();
    }
    void mouse_button(platform::os::MessageType type, int clicks, int x, int y)
    {
        post(button_message(type, platform::os::MouseButton::left, clicks, x, y));
        step();
    }
    void press(int x, int y, int clicks = 1) { mouse_button(platform::os::MessageType::button_down, clicks, x, y); }
    void release(int x, int y) { mouse_button(platform::os::MessageType::button_up, 0, x, y); }
    void click(int x, int y)
    {
        move(x, y);
        press(x, y);
        release(x, y);
    }
    void key(platform::os::MessageType type, int code)
    {
        post(key_message(type, code));
        step();
    }
    int cursor() const { return app->cursor(); }

    // The root drawn into a fresh memory image of the screen's size.
    std::shared_ptr<fw::MemoryImage> draw_offscreen(int width, int height)
    {
        auto target = solid_image(width, height, 0xFF000000u);
        {
            fw::Graphics g(target.get());
            root().draw_to(g, 0, 0);
        }
        return target;
    }
};

} // namespace korvo::test
