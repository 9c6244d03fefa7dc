// The button base and the image push button.
#include "engine/gui/button.h"

#include "framework/app_base.h"
#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "imaging/images/memory_image.h"
#include "k/substitute.h"
#include "engine/gui/skin.h"
#include "engine/sound.h"

namespace korvo::engine {

using korvo::math::Point2;

namespace {

// Does nothing without an application instance, so callers need no check of their own.
void show_hand(bool on)
{
    if (fw::AppBase* application = fw::AppBase::instance())
        application->set_hand_cursor(on);
}

bool application_cursor_is_hand()
{
    const fw::AppBase* application = fw::AppBase::instance();
    return application && application->hand_cursor();
}

} // namespace

// State shared by the input handlers, the setters and the hooks. The handlers are optional: each
// is tested before it is called, so an empty function simply means no reaction.
struct BasicButton::Data {
    std::function<void()> on_click;
    std::function<void()> on_open;
    std::function<void(bool)> on_hover;
    bool pressed = false;
    bool hovered = false;
    std::shared_ptr<fw::MemoryImage> hit_mask;
    std::string sound_pattern;
    std::function<void(const std::string&)> sound_player;
    // Two separate facts: whether this button drives the application's cursor itself, and whether
    // it has currently turned the hand on. Both must hold before the destructor takes the hand
    // away, so a button does not undo a hand that it never showed.
    bool manages_hand_cursor = false;
    bool hand_cursor_shown = false;
    bool armed = false;
};

std::string BasicButton::state_name(int state)
{
    switch (state) {
    case state_normal: return "normal";
    case state_active: return "active";
    case state_selected: return "selected";
    case state_disabled: return "disabled";
    default: return {};
    }
}

BasicButton::BasicButton() : d(std::make_unique<Data>()) { set_hand_cursor(true); }

BasicButton::BasicButton(Control* parent, const std::string& skin_path, const std::string& property_manager_id)
    : Control(parent, skin_path, property_manager_id), d(std::make_unique<Data>())
{
    read_skin();
    set_hand_cursor(true);
}

BasicButton::~BasicButton()
{
    // A button destroyed under the cursor gets no further position event, so the hand it switched
    // on has to be taken back here.
    if (d->manages_hand_cursor && d->hand_cursor_shown)
        show_hand(false);
}

void BasicButton::read_skin()
{
    const Skin* s = skin();
    if (!s || skin_path().empty())
        return;
    const std::string& node = skin_path();
    if (std::shared_ptr<fw::Image> mask = s->image_no_throw(node + "/input_mask")) {
        // A copy in memory: the skin's image may live on the device, the test reads pixels.
        auto copy = std::make_shared<fw::MemoryImage>(mask->GetWidth(), mask->GetHeight());
        {
            // The graphics object draws into the copy, so this block ends it before the copy
            // becomes the hit mask.
            fw::Graphics g(copy.get());
            g.DrawImage(mask.get(), 0.0f, 0.0f);
        }
        d->hit_mask = std::move(copy);
    }
    if (s->value_exist(node + "/sound", "path"))
        d->sound_pattern = s->path(node + "/sound");
}

// ---- settings ----

void BasicButton::set_on_click(std::function<void()> handler) { d->on_click = std::move(handler); }
void BasicButton::set_on_open(std::function<void()> handler) { d->on_open = std::move(handler); }
void BasicButton::set_on_hover(std::function<void(bool)> handler) { d->on_hover = std::move(handler); }
void BasicButton::set_sound_player(std::function<void(const std::string&)> player)
{
    d->sound_player = std::move(player);
}
void BasicButton::set_sound(const std::string& pattern) { d->sound_pattern = pattern; }
const std::string& BasicButton::sound() const { return d->sound_pattern; }

bool BasicButton::is_hovered() const { return d->hovered; }
bool BasicButton::is_pressed() const { return d->pressed; }

// The order of the tests is the priority: disabled wins over pressed, and pressed over hovered. A
// button both pressed and hovered gives state_selected, and the same button gives state_disabled
// once it is disabled.
int BasicButton::state() const
{
    if (!is_enabled())
        return state_disabled;
    if (d->pressed)
        return state_selected;
    if (d->hovered)
        return state_active;
    return state_normal;
}

void BasicButton::set_pressed(bool pressed)
{
    if (pressed == d->pressed)
        return;
    // Stored before the hooks run, so that they and the click handler read the new state through
    // is_pressed. An equal value returned above, so repeating a call neither replays the sound nor
    // clicks again.
    d->pressed = pressed;
    if (pressed) {
        on_pressed();
        on_click();
    } else {
        on_unpressed();
    }
}

void BasicButton::release()
{
    if (!d->pressed)
        return;
    d->pressed = false;
    on_unpressed();
}

void BasicButton::set_hit_mask(std::shared_ptr<fw::MemoryImage> mask)
{
    if (mask) {
        set_hand_cursor(false);
        d->manages_hand_cursor = true;
    } else {
        set_hand_cursor(true);
    }
    d->hit_mask = std::move(mask);
}

const std::shared_ptr<fw::MemoryImage>& BasicButton::hit_mask() const { return d->hit_mask; }

// Turns the widget's own hand cursor off so that only on_event decides, from is_point_inside, when
// the hand shows.
void BasicButton::manage_hand_cursor()
{
    set_hand_cursor(false);
    d->manages_hand_cursor = true;
}

void BasicButton::use_widget_hand_cursor()
{
    set_hand_cursor(true);
    d->manages_hand_cursor = false;
}

bool BasicButton::manages_hand_cursor() const { return d->manages_hand_cursor; }
bool BasicButton::hand_cursor_shown() const { return d->hand_cursor_shown; }

void BasicButton::set_armed(bool armed) { d->armed = armed; }
bool BasicButton::is_armed() const { return d->armed; }

// ---- sounds and hooks ----

void BasicButton::play_state_sound(const std::string& name)
{
    // Without a pattern there is no file to play: a sound player still gets the bare name, and
    // with no player the button is silent.
    if (d->sound_pattern.empty()) {
        if (d->sound_player)
            d->sound_player(name);
        return;
    }
    korvo::TextSubstitutions substitutions;
    substitutions.set(std::string("%state%"), name);
    std::string path = d->sound_pattern;
    // With the pattern "ui/%state%.ogg" and the name "selected", the path becomes
    // "ui/selected.ogg". The member keeps its placeholder because only this local copy is changed.
    substitutions.apply(path);
    if (d->sound_player)
        d->sound_player(path);
    else
        play_sound_file(path, false, true);
}

void BasicButton::on_pressed() { play_state_sound("selected"); }
void BasicButton::on_unpressed() { play_state_sound("deselected"); }

void BasicButton::on_activated()
{
    play_state_sound("activated");
    if (d->on_hover)
        d->on_hover(true);
}

void BasicButton::on_deactivated()
{
    play_state_sound("deactivated");
    if (d->on_hover)
        d->on_hover(false);
}

void BasicButton::on_click()
{
    if (d->on_click)
        d->on_click();
}

void BasicButton::on_open()
{
    if (d->on_open)
        d->on_open();
}

// ---- input ----

bool BasicButton::is_point_inside(const Point2<int>& p)
{
    if (!Control::is_point_inside(p))
        return false;
    const auto& mask = d->hit_mask;
    if (!mask)
        return true;
    // The mask is read in pixels from the button's top left corner and is not scaled to the
    // button. With a 32 by 32 mask on a 40 by 40 button, local point {35, 10} is outside even
    // though the rectangle holds it.
    const Point2<int> local = p - absolute_position();
    if (local.x < 0 || local.y < 0 || local.x >= mask->GetWidth() || local.y >= mask->GetHeight())
        return false;
    // The top byte of the pixel decides: 0x01FFFFFF takes the cursor, 0x00FFFFFF does not.
    return (mask->GetPixel(local.x, local.y) >> 24) != 0;
}

// Hover already respects the mask, so the transparent part of a masked button shows no tooltip.
std::shared_ptr<Tooltip> BasicButton::tooltip() { return d->hovered ? Control::tooltip() : nullptr; }

EventResult BasicButton::on_pre_event(const events::Event& event)
{
    return EventResult(dynamic_cast<const events::CursorEvent*>(&event) != nullptr);
}

// Turns cursor events into the hover, press, click and open hooks. The flags change before the
// hover and press hooks run, because overrides choose their image from is_hovered and is_pressed.
// Events that are not cursor events are left unhandled.
EventResult BasicButton::on_event(const events::Event& event)
{
    const auto* cursor = dynamic_cast<const CursorEvent*>(&event);
    if (!cursor)
        return EventResult();
    const bool consumed = event.is_consumed();

    if (dynamic_cast<const PositionEvent*>(&event)) {
        // A position already consumed counts as being outside, so the hover ends when something
        // else takes the cursor, even if the point lies within this button.
        const bool takes = !consumed && is_point_inside(cursor->position());
        if (takes) {
            if (!d->hovered) {
                d->armed = d->hovered = true;
                on_activated();
            }
        } else if (d->hovered) {
            d->armed = d->hovered = false;
            on_deactivated();
        }
        if (d->manages_hand_cursor) {
            if (takes) {
                // The application's cursor is asked as well as the flag: if something else has
                // changed it since, the hand is set again on the next move.
                if (!(d->hand_cursor_shown && application_cursor_is_hand()))
                    show_hand(true);
                d->hand_cursor_shown = true;
            } else if (d->hand_cursor_shown) {
                show_hand(false);
                d->hand_cursor_shown = false;
            }
        }
        return EventResult(takes);
    }

    if (dynamic_cast<const SelectPressEvent*>(&event)) {
        if (consumed || !is_point_inside(cursor->position()))
            return EventResult();
        d->armed = true;
        const bool was_pressed = d->pressed;
        // A press toggles. If set_pressed(true) already holds the button down, the press releases
        // it, and the select release that follows finds it unpressed and makes no click.
        d->pressed = !was_pressed;
        if (was_pressed)
            on_unpressed();
        else
            on_pressed();
        return EventResult(true);
    }

    if (dynamic_cast<const SelectReleaseEvent*>(&event)) {
        // Only a button that is down reacts to a release. It goes up wherever the release happens,
        // consumed or not, while the click needs an unconsumed release over the button. Pressing,
        // dragging off and letting go therefore runs on_unpressed without on_click.
        if (!d->pressed)
            return EventResult();
        EventResult result;
        if (!consumed) {
            // The click handler sees the button still pressed.
            if (is_point_inside(cursor->position()))
                on_click();
            result.set_handled(true);
        }
        d->pressed = false;
        on_unpressed();
        return result;
    }

    if (dynamic_cast<const OpenEventA*>(&event)) {
        if (consumed || !is_point_inside(cursor->position()))
            return EventResult();
        on_open();
        return EventResult(true);
    }
    return EventResult();
}

void BasicButton::show_pointer_cursor()
{
    if (d->manages_hand_cursor && d->hand_cursor_shown)
        show_hand(false);
    d->hand_cursor_shown = false;
}

void BasicButton::on_visibility_changed()
{
    if (is_visible())
        return;
    show_pointer_cursor();
    // Hidden buttons go quiet: no sound, no hover handler.
    if (d->hovered)
        d->hovered = d->pressed = d->armed = false;
}

// Unlike hiding, disabling ends the hover through on_deactivated, so the sound and the hover
// handler do run. Enabling does nothing here; the hover returns with the next position event over
// the button.
void BasicButton::on_enabled_changed()
{
    if (is_enabled())
        return;
    if (d->hovered) {
        d->armed = d->hovered = false;
        on_deactivated();
    }
    if (d->manages_hand_cursor && d->hand_cursor_shown) {
        show_hand(false);
        d->hand_cursor_shown = false;
    }
}

// ---- the image push button ----

ImagePushButton::ImagePushButton() = default;

ImagePushButton::ImagePushButton(Control* parent, const std::string& skin_path, const std::string& property_manager_id)
    : BasicButton(parent, skin_path, property_manager_id)
{
    const Skin* s = skin();
    if (skin_path.empty() || !s)
        return;
    // The images are looked up once and kept. One that comes back null is allowed: on_draw then
    // falls back to the current image for disabled, and draws nothing for a null current image.
    m_normal = s->image_no_throw(skin_path + "/normal");
    m_active = s->image_no_throw(skin_path + "/active");
    m_selected = s->image_no_throw(skin_path + "/selected");
    m_disabled = s->image_no_throw(skin_path + "/disabled");
    m_current = m_normal;
}

ImagePushButton::~ImagePushButton() = default;

void ImagePushButton::set_normal_image(std::shared_ptr<fw::Image> image)
{
    m_normal = std::move(image);
    m_current = m_normal;
}
// These three leave the current image alone, so a replacement for the image now on show appears
// only after the next transition that selects it.
void ImagePushButton::set_active_image(std::shared_ptr<fw::Image> image) { m_active = std::move(image); }
void ImagePushButton::set_selected_image(std::shared_ptr<fw::Image> image) { m_selected = std::move(image); }
void ImagePushButton::set_disabled_image(std::shared_ptr<fw::Image> image) { m_disabled = std::move(image); }

void ImagePushButton::on_pressed()
{
    BasicButton::on_pressed();
    m_current = m_selected;
    mark_dirty();
}

void ImagePushButton::on_unpressed()
{
    BasicButton::on_unpressed();
    // BasicButton clears the pressed flag before this hook, so only the hover is left to decide:
    // released over the button gives the active image, released elsewhere the normal one.
    m_current = is_hovered() ? m_active : m_normal;
    mark_dirty();
}

void ImagePushButton::on_activated()
{
    BasicButton::on_activated();
    // Coming back onto a button that is still held shows the selected image again. A press, a drag
    // off and a drag back show selected, normal, selected.
    m_current = is_pressed() ? m_selected : m_active;
    mark_dirty();
}

void ImagePushButton::on_deactivated()
{
    BasicButton::on_deactivated();
    m_current = m_normal;
    mark_dirty();
}

void ImagePushButton::on_draw(fw::Graphics& graphics)
{
    const auto size = dimensions();
    // The disabled image is chosen at drawing time and never stored in m_current, so enabling the
    // button brings back the image of its last transition.
    const std::shared_ptr<fw::Image>& image = !is_enabled() && m_disabled ? m_disabled : m_current;
    if (image)
        graphics.DrawImage(image, 0, 0, size.x, size.y);
}

} // namespace korvo::engine
