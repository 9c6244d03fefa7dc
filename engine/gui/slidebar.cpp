// The skinned slide bar.
#include "engine/gui/slidebar.h"

#include "imaging/images/image.h"
#include "k/exception.h"
#include "engine/gui/skin.h"
#include "engine/gui/widget_look.h"
#include "engine/gui/widget_registry.h"

#include <algorithm>
#include <cmath>

namespace korvo::engine {

namespace {

impl::SlidebarRegistry& registry() { return impl::SlidebarRegistry::instance(); }

} // namespace

struct Slidebar::Impl {
    std::string skin_path;
    std::function<void(double)> on_change;
    // The widget the bar was added to when built; the destructor compares it with the current
    // parent.
    fw::Widget* parent = nullptr;
    Slidebar* owner = nullptr;
};

Slidebar::Images Slidebar::read_images(const std::string& p)
{
    const Skin* s = impl::look_skin("slide bar", p);
    // No skin to read ends in the same error as a missing thumb, so callers have one failure to
    // handle.
    if (!s) {
        const std::string message = "Image resource not found: " + p + "/thumb";
        throw_runtime_error(KORVO_HERE, message.c_str());
    }
    Images images;
    // The thumb is read with the raising form and the track with the no-throw one, so a bar may
    // have an empty track but not an empty thumb.
    images.thumb = s->image(p + "/thumb");
    images.track = s->image_no_throw(p + "/track");
    return images;
}

Slidebar::Slidebar(fw::Widget* parent, const std::string& skin_path)
    : Slidebar(parent, skin_path, read_images(skin_path))
{
}

// The images are read before the id is taken, so a bar that cannot be built leaves
// nothing in the registry.
Slidebar::Slidebar(fw::Widget* parent, const std::string& p, Images images)
    : fw::Slider(std::move(images.track), std::move(images.thumb), registry().add(this), &registry().listener()),
      m(std::make_unique<Impl>())
{
    m->skin_path = p;
    m->parent = parent;
    m->owner = this;
    if (const Skin* s = impl::look_skin("slide bar", p)) {
        const impl::LookRect r = impl::look_rect(*s, p);
        Resize(r.x, r.y, r.width, r.height);
    }
    impl::add_to(parent, this);
}

Slidebar::Slidebar(fw::Widget* parent, std::shared_ptr<fw::Image> track, std::shared_ptr<fw::Image> thumb)
    : fw::Slider(std::move(track), std::move(thumb), registry().add(this), &registry().listener()),
      m(std::make_unique<Impl>())
{
    m->parent = parent;
    m->owner = this;
    impl::add_to(parent, this);
}

Slidebar::~Slidebar()
{
    // Unregistered first, so from here on the listener finds no bar under this id and cannot call
    // into one being destroyed.
    registry().remove(id());
    // Only a bar still under its first parent takes itself out; one already removed or moved
    // elsewhere is left alone.
    if (m->parent && parent() == m->parent)
        m->parent->RemoveWidget(this);
}

// Divided by 100.0 because whole-number division would turn 29 into 0. An input of 150 is clamped
// to 100 and sets 1.0.
void Slidebar::set_percent(int n) { SetValue(std::clamp(n, 0, 100) / 100.0); }

// Rounded, not cut: a bar set to 29 percent holds 0.29, which is a hair below 29 / 100
// in binary, and must still read back 29.
int Slidebar::percent() const { return int(std::lround(value() * 100.0)); }

void Slidebar::set_on_change(std::function<void(double)> handler) { m->on_change = std::move(handler); }

// Takes the slider's fraction, so 0.8 reaches the handler as 80. The value is not rounded here, so
// the handler can see parts of a percent that percent() hides.
void Slidebar::notify(double v)
{
    if (m->on_change)
        m->on_change(v * 100.0);
}

const std::string& Slidebar::skin_path() const { return m->skin_path; }

void Slidebar::Draw(fw::Graphics* g) { fw::Slider::Draw(g); }

namespace impl {

void Listener::SliderVal(int id, double value)
{
    // The listener is shared, so the id alone tells the bars apart; an id with no registered bar
    // is ignored.
    if (Slidebar* bar = registry().find(id))
        bar->notify(value);
}

} // namespace impl

} // namespace korvo::engine
