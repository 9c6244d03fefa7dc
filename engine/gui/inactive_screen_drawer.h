#pragma once
// The overlay of a screen that another screen covers. Its widget lies directly in
// front of the screen's root widget, so it covers the screen but stays under anything
// pushed later; it takes no mouse input.
//
// The black-and-white kind pictures the covered screen once, turns the picture grey
// and fades it in over "alpha_inc_time" seconds (1 by default); the picture is dropped
// as soon as the screen is on top again, hidden or out of its system.
//
// A screen gets one when its common-skin node <skin path>/InactiveScreenDrawer/
// BlackAndWhite has enabled="true" (create_inactive_screen_drawer).
#include "engine/gui/control.h"

#include <memory>

namespace fw {
class MemoryImage;
}

namespace korvo::engine {

class BasicScreen;

class InactiveScreenDrawer : public Control {
public:
    explicit InactiveScreenDrawer(BasicScreen& screen);
    ~InactiveScreenDrawer() override;
    BasicScreen& screen() const { return m_screen; }
    // Puts the widget directly in front of the screen's root widget (adding it to the
    // root's widget manager when needed); nothing while the root has no manager.
    void place_in_front_of_screen();

private:
    BasicScreen& m_screen;
};

class InactiveScreenDrawer_BlackAndWhite : public InactiveScreenDrawer {
public:
    InactiveScreenDrawer_BlackAndWhite(BasicScreen& screen, const std::string& node);
    ~InactiveScreenDrawer_BlackAndWhite() override;

    float alpha() const { return m_alpha; }
    float fade_in_seconds() const { return m_fade_in; }
    bool has_capture() const { return m_capture != nullptr; }

    void on_update(float seconds) override;
    void on_draw(fw::Graphics& graphics) override;

    // grey = trunc(0.6 green + 0.3 red + 0.1 blue); alpha stays.
    static void convert_to_grey(fw::MemoryImage& image);

private:
    std::shared_ptr<fw::MemoryImage> m_capture;
    float m_alpha = 0.f;
    float m_fade_in = 1.f;
};

// The drawer the screen's skin asks for, placed over its root control; none otherwise.
std::shared_ptr<InactiveScreenDrawer> create_inactive_screen_drawer(BasicScreen& screen);

} // namespace korvo::engine
