// The framework's push button.
#include "framework/button_widget.h"

#include "framework/font.h"
#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "platform/window/keys.h"

namespace fw {

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : m_id(id), m_listener(listener)
{
    set_hand_cursor(true);
}

ButtonWidget::~ButtonWidget() = default;

void ButtonWidget::SetFont(std::shared_ptr<Font> font)
{
    m_font = std::move(font);
    MarkDirty();
}

void ButtonWidget::SetDisabled(bool disabled)
{
    if (m_disabled == disabled)
        return;
    m_disabled = disabled;
    if (disabled)
        m_mouse_down = m_key_down = false;
    MarkDirty();
}

bool ButtonWidget::IsButtonDown() const { return m_key_down || (m_mouse_down && m_mouse_inside); }

ButtonWidget::Look ButtonWidget::look() const
{
    if (m_disabled)
        return look_disabled;
    if (IsButtonDown())
        return look_down;
    // While the mouse holds the button off its face it shows raised, not hovered.
    if (m_mouse_down ? m_mouse_inside : m_is_over)
        return look_over;
    return look_normal;
}

Image* ButtonWidget::look_image(Look which) const
{
    switch (which) {
    case look_disabled:
        if (m_disabled_image)
            return m_disabled_image.get();
        break;
    case look_down:
        if (m_down_image)
            return m_down_image.get();
        [[fallthrough]];
    case look_over:
        if (m_over_image)
            return m_over_image.get();
        break;
    case look_normal: break;
    }
    return m_button_image.get();
}

void ButtonWidget::draw_face(Graphics* g, Look which)
{
    if (Image* image = look_image(which)) {
        g->DrawImage(image, Rect{0, 0, m_width, m_height}, Rect{0, 0, image->GetWidth(), image->GetHeight()});
        return;
    }
    if (m_frame_no_draw)
        return;
    const Color face = which == look_disabled ? Color(m_face_color.m_red / 2, m_face_color.m_green / 2,
                                                      m_face_color.m_blue / 2, m_face_color.m_alpha)
                                              : m_face_color;
    g->SetColor(face);
    g->FillRect(0, 0, m_width, m_height);
    // A pressed button is lit from below: the bevel swaps.
    const bool sunk = which == look_down;
    g->SetColor(sunk ? m_dark_color : m_light_color);
    g->FillRect(0, 0, m_width, 1);
    g->FillRect(0, 0, 1, m_height);
    g->SetColor(sunk ? m_light_color : m_dark_color);
    g->FillRect(0, m_height - 1, m_width, 1);
    g->FillRect(m_width - 1, 0, 1, m_height);
}

void ButtonWidget::Draw(Graphics* g)
{
    if (m_btn_no_draw)
        return;
    const Look which = look();
    draw_face(g, which);
    if (m_has_focus && m_draw_focus && m_width > 6 && m_height > 6) {
        g->SetColor(m_text_color);
        g->DrawRect(2, 2, m_width - 5, m_height - 5);
    }
    if (m_font && !m_label.empty()) {
        const int text_width = m_font->string_width(m_label);
        int x = (m_width - text_width) / 2;
        if (m_label_justify == justify_left)
            x = 4;
        else if (m_label_justify == justify_right)
            x = m_width - text_width - 4;
        const int shift = which == look_down ? 1 : 0; // a pressed label sinks with the face
        const int y = (m_height - m_font->height()) / 2 + m_font->ascent() + shift;
        const Color& colour = which == look_over || which == look_down ? m_text_hilite_color : m_text_color;
        // Through the context, so the label lands where the widget is drawn and stays
        // inside the context's clip.
        g->PushState();
        g->SetFont(m_font);
        g->SetColor(colour);
        g->DrawString(m_label, x + shift, y);
        g->PopState();
    }
}

void ButtonWidget::Update()
{
    if (m_listener && m_mouse_down && m_mouse_inside)
        m_listener->ButtonDownTick(m_id);
}

void ButtonWidget::MouseEnter()
{
    MarkDirty();
    if (m_listener)
        m_listener->ButtonMouseEnter(m_id);
}

void ButtonWidget::MouseLeave()
{
    MarkDirty();
    if (m_listener)
        m_listener->ButtonMouseLeave(m_id);
}

void ButtonWidget::MouseMove(int x, int y)
{
    if (m_listener)
        m_listener->ButtonMouseMove(m_id, x, y);
}

void ButtonWidget::MouseDrag(int x, int y)
{
    const bool inside = Contains(x, y);
    if (m_mouse_down && inside != m_mouse_inside) {
        m_mouse_inside = inside;
        MarkDirty();
    }
    if (m_listener)
        m_listener->ButtonMouseMove(m_id, x, y);
}

void ButtonWidget::MouseDown(int x, int y, int click_code)
{
    // Only the select button (a single or double click) presses a button.
    if (m_disabled || (click_code != 1 && click_code != 2))
        return;
    m_mouse_down = true;
    m_mouse_inside = Contains(x, y);
    MarkDirty();
    if (m_listener)
        m_listener->ButtonPress(m_id, click_code == 2 ? 2 : 1);
}

void ButtonWidget::MouseUp(int x, int y, int click_code)
{
    if (click_code != 1 || !m_mouse_down)
        return;
    m_mouse_down = false;
    const bool inside = Contains(x, y);
    m_mouse_inside = false;
    MarkDirty();
    if (inside && !m_disabled)
        clicked();
}

void ButtonWidget::KeyDown(int key)
{
    if (m_disabled)
        return;
    if (key == platform::os::vk::space) {
        if (!m_key_down && m_listener)
            m_listener->ButtonPress(m_id, 1);
        m_key_down = true;
        MarkDirty();
    } else if (key == platform::os::vk::enter) {
        Press();
    }
}

void ButtonWidget::Press()
{
    if (m_disabled)
        return;
    if (m_listener)
        m_listener->ButtonPress(m_id, 1);
    clicked();
}

void ButtonWidget::KeyUp(int key)
{
    if (key != platform::os::vk::space || !m_key_down)
        return;
    m_key_down = false;
    MarkDirty();
    if (!m_disabled)
        clicked();
}

void ButtonWidget::LostFocus()
{
    // A Space held while the focus moves away clicks nothing.
    m_key_down = false;
    MarkDirty();
}

void ButtonWidget::clicked()
{
    if (m_listener)
        m_listener->ButtonDepress(m_id);
}

} // namespace fw
