#pragma once
// The framework's push button: a widget with an id that tells its listener when it is
// pressed, clicked (released over itself after a press on itself), entered and left.
// It draws one image per look (normal, over, down, disabled) when it has them, else a
// bevelled face with its label in its font.
//
//   struct Menu : fw::ButtonListener {
//       void ButtonDepress(int id) override { if (id == 1) start(); }
//   } menu;
//   fw::ButtonWidget play(1, &menu);
//   play.Resize(100, 100, 120, 30);
//   play.m_label = L"Play";
//   manager.AddWidget(&play);
//
// The mouse: a press on the button holds it down while the widget manager keeps the
// mouse on it; dragged off, it shows raised again and a release there clicks nothing.
// The keyboard, when the button has the focus: Space holds it down and clicks on its
// release, Enter clicks at once.
#include "framework/button_listener.h"
#include "imaging/images/color.h"
#include "framework/widget.h"

#include <memory>
#include <string>

namespace fw {

class Font;
class Image;

class ButtonWidget : public Widget {
public:
    enum Look { look_normal = 0, look_over = 1, look_down = 2, look_disabled = 3 };
    enum Justify { justify_left = -1, justify_centre = 0, justify_right = 1 };

    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    int id() const { return m_id; }
    ButtonListener* listener() const { return m_listener; }
    void set_listener(ButtonListener* listener) { m_listener = listener; }

    void SetFont(std::shared_ptr<Font> font);
    const std::shared_ptr<Font>& font() const { return m_font; }
    void SetDisabled(bool disabled);
    // Held down: pressed and, for the mouse, still over the button.
    bool IsButtonDown() const;
    // Pressed and clicked at once, as Enter does (nothing while disabled).
    void Press();
    // The look the button shows now.
    Look look() const;
    // The image of a look, falling back to the normal image (the disabled look to the
    // normal one, the down look to the over one first).
    Image* look_image(Look look) const;

    void Draw(Graphics* g) override;
    void Update() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    void MouseDown(int x, int y, int click_code) override;
    void MouseUp(int x, int y, int click_code) override;
    void KeyDown(int key) override;
    void KeyUp(int key) override;
    void LostFocus() override;

    std::wstring m_label;
    int m_label_justify = justify_centre;
    std::shared_ptr<Image> m_button_image, m_over_image, m_down_image, m_disabled_image;
    // Whether the widget is drawn at all (a button that only takes clicks).
    bool m_btn_no_draw = false;
    // Whether the bevelled frame is left out when there are no images.
    bool m_frame_no_draw = false;
    // The text colours of the plain and the hovered label; the face and the bevel.
    Color m_text_color{255, 255, 255, 255}, m_text_hilite_color{255, 255, 128, 255};
    Color m_face_color{96, 96, 112, 255}, m_light_color{176, 176, 192, 255}, m_dark_color{32, 32, 40, 255};
    // Keyboard focus is drawn as a frame inside the edge (the dialog's buttons set it).
    bool m_draw_focus = true;

protected:
    // A completed click: the listener's ButtonDepress.
    virtual void clicked();
    // The face without the label: the look's image, else the bevelled face.
    virtual void draw_face(Graphics* g, Look look);

private:
    int m_id;
    ButtonListener* m_listener;
    std::shared_ptr<Font> m_font;
    bool m_mouse_down = false; // pressed by the mouse, the mouse not released yet
    bool m_mouse_inside = false; // while pressed: the mouse is over the button
    bool m_key_down = false;   // held by Space
};

} // namespace fw
