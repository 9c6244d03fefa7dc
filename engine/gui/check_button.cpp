// The check button.
#include "engine/gui/check_button.h"

#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "engine/gui/skin.h"

#include <array>

namespace korvo::engine {

namespace {

// The skin suffixes of the looks, in the order of ImageCheckButton::Look.
constexpr std::array<const char*, ImageCheckButton::look_count> look_suffixes = {
    "/normal",         "/active",         "/selected",         "/disabled",
    "/checked-normal", "/checked-active", "/checked-selected", "/checked-disabled",
};

} // namespace

// The image to show is picked when an event arrives and kept in `current`, so any code that
// changes `checked` has to pick again or the old look stays on screen.
struct ImageCheckButton::Impl {
    std::array<std::shared_ptr<fw::Image>, look_count> images;
    std::shared_ptr<fw::Image> current;
    bool checked = false;
    std::function<void(bool)> on_change;

    // Each visual state has two slots, and `checked` decides between them: with `checked` true,
    // pick(look_selected, look_checked_selected) returns images[6], otherwise images[2]. The
    // result refers into the array, so it follows a later set_image.
    const std::shared_ptr<fw::Image>& pick(Look unchecked, Look checked_look) const
    {
        return images[checked ? checked_look : unchecked];
    }
};

ImageCheckButton::ImageCheckButton(Control* parent, const std::string& skin_path)
    : BasicButton(parent, skin_path, default_property_manager_id), m(std::make_unique<Impl>())
{
    // The loop index doubles as Look value and suffix index, so both lists must keep the same
    // order: i = 5 loads "/checked-active" into look_checked_active. Without a skin or a path all
    // slots stay null and nothing is drawn until set_image supplies a picture.
    if (const Skin* s = skin(); s && !skin_path.empty())
        for (int i = 0; i < look_count; ++i)
            m->images[std::size_t(i)] = s->image_no_throw(skin_path + look_suffixes[std::size_t(i)]);
    m->current = m->images[look_normal];
}

ImageCheckButton::~ImageCheckButton() = default;

bool ImageCheckButton::is_checked() const { return m->checked; }

void ImageCheckButton::set_checked(bool checked)
{
    // Setting the value it already has ends here, so a change handler that sets the same value
    // again does not call itself forever.
    if (checked == m->checked)
        return;
    // The flag and the picture change before the handler runs, so a handler that asks is_checked()
    // gets the new value.
    m->checked = checked;
    show_current_state();
    if (m->on_change)
        m->on_change(checked);
}

void ImageCheckButton::set_on_change(std::function<void(bool)> handler) { m->on_change = std::move(handler); }

void ImageCheckButton::set_image(Look look, std::shared_ptr<fw::Image> image)
{
    if (look < 0 || look >= look_count)
        return;
    m->images[std::size_t(look)] = std::move(image);
    // Only an empty `current` is filled here. Otherwise the button goes on showing, and sharing
    // ownership of, the picture picked earlier until the next state change.
    if (look == look_normal && !m->current)
        m->current = m->images[look_normal];
}

const std::shared_ptr<fw::Image>& ImageCheckButton::image(Look look) const
{
    // An index out of range still needs something for the returned reference to point to after the
    // call, hence the static empty pointer.
    static const std::shared_ptr<fw::Image> none;
    return look >= 0 && look < look_count ? m->images[std::size_t(look)] : none;
}

const std::shared_ptr<fw::Image>& ImageCheckButton::current_image() const { return m->current; }

void ImageCheckButton::show_checked()
{
    m->current = m->images[is_hovered() ? look_checked_active : look_checked_normal];
    mark_dirty();
}

void ImageCheckButton::show_unchecked()
{
    m->current = m->images[is_hovered() ? look_active : look_normal];
    mark_dirty();
}

void ImageCheckButton::show_current_state()
{
    if (m->checked)
        show_checked();
    else
        show_unchecked();
}

void ImageCheckButton::on_pressed()
{
    BasicButton::on_pressed();
    // Pressing does not toggle: the held look is still that of the old checked state, and the flag
    // flips in on_unpressed.
    m->current = m->pick(look_selected, look_checked_selected);
    mark_dirty();
}

void ImageCheckButton::on_unpressed()
{
    BasicButton::on_unpressed();
    if (is_hovered()) {
        // A completed click: press and release over the button.
        m->checked = !m->checked;
        show_current_state();
        if (m->on_change)
            m->on_change(m->checked);
        return;
    }
    // Dragged off before the release: nothing toggles.
    m->current = m->pick(look_normal, look_checked_normal);
    mark_dirty();
}

void ImageCheckButton::on_activated()
{
    BasicButton::on_activated();
    // Coming back over the button with the press still held restores the held look, not the hover
    // look.
    m->current = is_pressed() ? m->pick(look_selected, look_checked_selected) : m->pick(look_active, look_checked_active);
    mark_dirty();
}

void ImageCheckButton::on_deactivated()
{
    BasicButton::on_deactivated();
    m->current = m->pick(look_normal, look_checked_normal);
    mark_dirty();
}

void ImageCheckButton::on_draw(fw::Graphics& graphics)
{
    // The disabled look is chosen while drawing and never stored in `current`, so enabling the
    // button brings back its last look. A null disabled image falls back to `current`.
    const std::shared_ptr<fw::Image>& disabled = m->pick(look_disabled, look_checked_disabled);
    const std::shared_ptr<fw::Image>& image = !is_enabled() && disabled ? disabled : m->current;
    if (image)
        graphics.DrawImage(image.get(), 0.0f, 0.0f);
}

} // namespace korvo::engine
