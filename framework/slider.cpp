// The framework's horizontal slider.
#include "framework/slider.h"

#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "framework/tab_order.h"
#include "framework/widget_manager.h"
#include "platform/window/keys.h"

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

// Used for both the plain thumb's drawing and its hit test, which have to agree.
constexpr int plain_thumb_width = 10;

} // namespace

Slider::Slider(std::shared_ptr<Image> track, std::shared_ptr<Image> thumb, int id, SliderListener* listener)
    : m_id(id), m_listener(listener), m_track(std::move(track)), m_thumb(std::move(thumb))
{
}

Slider::~Slider() = default;

void Slider::set_images(std::shared_ptr<Image> track, std::shared_ptr<Image> thumb)
{
    m_track = std::move(track);
    m_thumb = std::move(thumb);
    MarkDirty();
}

void Slider::SetValue(double value)
{
    m_val = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    MarkDirty();
}

// Compares after SetValue has clamped, so a step past an end, such as 1 to 1.05, tells the
// listener nothing.
void Slider::change_to(double value)
{
    const double old = m_val;
    SetValue(value);
    if (m_val != old && m_listener)
        m_listener->SliderVal(m_id, m_val);
}

int Slider::thumb_width() const { return m_thumb ? m_thumb->GetWidth() : plain_thumb_width; }
int Slider::thumb_height() const { return m_thumb ? m_thumb->GetHeight() : m_height; }

// The thumb travels only the width it leaves free: a slider 110 wide with a thumb of 10 has room
// 100, so value 0.25 puts it at 25.
int Slider::thumb_x() const { return int(std::lround(m_val * std::max(0, m_width - thumb_width()))); }

// The reverse of thumb_x(), left unclamped: a position of -10 in a room of 100 gives -0.1, which
// SetValue brings to 0. Without room the answer is 0, avoiding a division by zero.
double Slider::value_at(int thumb_left) const
{
    const int room = m_width - thumb_width();
    return room > 0 ? double(thumb_left) / room : 0.0;
}

void Slider::Draw(Graphics* g)
{
    if (m_track) {
        g->DrawImage(m_track.get(), 0.0f, float((m_height - m_track->GetHeight()) / 2));
    } else {
        g->SetColor(Color(96, 96, 96));
        g->FillRect(0, m_height / 2 - 1, m_width, 2);
    }
    // Negative when the thumb is taller than the slider, which keeps it centred on the track.
    const int y = (m_height - thumb_height()) / 2;
    if (m_thumb) {
        g->DrawImage(m_thumb.get(), float(thumb_x()), float(y));
    } else {
        g->SetColor(Color(200, 200, 200));
        g->FillRect(thumb_x(), y, plain_thumb_width, thumb_height());
        g->SetColor(Color(64, 64, 64));
        g->DrawRect(thumb_x(), y, plain_thumb_width - 1, thumb_height() - 1);
    }
}

void Slider::MouseDown(int x, int y, int click_code)
{
    if (click_code != 1 && click_code != 2)
        return;
    // Takes the keyboard focus so that the keys in KeyDown reach this slider.
    if (WidgetManager* manager = widget_manager())
        manager->SetFocus(this);
    const int left = thumb_x();
    if (x >= left && x < left + thumb_width()) {
        // Grabbing the thumb itself leaves the value alone; only its offset is noted, so the first
        // drag does not make it jump.
        m_rel_x = x - left;
    } else {
        // The thumb jumps under the mouse, held at its middle.
        m_rel_x = thumb_width() / 2;
        change_to(value_at(x - m_rel_x));
    }
    m_dragging = true;
}

void Slider::MouseDrag(int x, int y)
{
    if (m_dragging)
        change_to(value_at(x - m_rel_x));
}

void Slider::MouseUp(int x, int y, int click_code)
{
    m_dragging = false;
    MarkDirty();
}

// Positive notches raise the value, the opposite of the scroll bar.
void Slider::MouseWheel(int notches) { change_to(m_val + notches * step); }

void Slider::KeyDown(int key)
{
    namespace vk = platform::os::vk;
    // Keys go through change_to, so they reach the listener just as the mouse does.
    switch (key) {
    case vk::left:
    case vk::down:
        change_to(m_val - step);
        break;
    case vk::right:
    case vk::up:
        change_to(m_val + step);
        break;
    case vk::home:
        change_to(0);
        break;
    case vk::end:
        change_to(1);
        break;
    case vk::tab:
        tab_pressed(this);
        break;
    default:
        break;
    }
}

} // namespace fw
