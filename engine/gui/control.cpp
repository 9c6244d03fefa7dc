// The control and the widget behind it.
#include "engine/gui/control.h"

#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "engine/a3d/animation_render.h"
#include "engine/app.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/properties/property_holders.h"
#include "engine/properties/property_registry.h"
#include "k/profiler.h"

#include <cmath>

namespace korvo::engine {

using korvo::math::Dimensions2;
using korvo::math::Point2;

namespace {

bool g_static_text_properties = false;

// The application's step in seconds; a control outside an application steps by the
// default step.
float step_seconds()
{
    const App* application = app();
    // Without an application the result is 10 / 1000 = 0.01 seconds. The division is done in
    // float; in integers it would give 0.
    return float(application ? application->step_ms() : 10) / 1000.0f;
}

bool inside(const Point2<int>& p, const Point2<int>& a, int width, int height)
{
    // The right and bottom edges are excluded: with a.x = 10 and width 5, x from 10 to 14 is
    // inside and 15 is not. A zero width or height contains no point.
    return p.x >= a.x && p.y >= a.y && p.x < a.x + width && p.y < a.y + height;
}

} // namespace

// The widget of a control: the framework's per-frame update, drawing and mouse
// callbacks go to the owner's hooks.
class Control_Impl_ : public fw::Widget {
public:
    explicit Control_Impl_(Control* owner_) : owner(owner_) {}

    void Update() override
    {
        korvo::ProfileScope profile("Control_Impl_::Update()");
        const float seconds = step_seconds();
        // The effect advances before the control, so its end is noticed in the same step. This is
        // also where a hide asked for in set_visible really takes place: the widget stays visible
        // until the hiding effect has finished.
        if (effect && effect->is_running()) {
            effect->update(seconds);
            if (effect->is_finished()) {
                if (effect->hiding)
                    SetVisible(false);
                effect->showing = effect->hiding = false;
            }
            // This is asked in the finishing step as well, and a false answer skips both the
            // widget's own update and on_update for this step.
            if (!effect->is_updated())
                return;
        }
        fw::Widget::Update();
        // Disabling stops only the on_update hook; the effect and the framework part of the update
        // go on.
        if (!m_disabled)
            owner->on_update(seconds);
    }

    void Draw(fw::Graphics* g) override
    {
        korvo::ProfileScope profile("Control_Impl_::Draw()");
        if (effect && effect->is_running()) {
            // The effect changes the drawing context first, so what it sets applies to the on_draw
            // call below.
            effect->apply(*g);
            if (!effect->is_drawn())
                return;
        }
        // An ancestor's effect can also hold back this control. The nearest ancestor with a
        // running effect decides and the walk ends there: if the parent's effect allows drawing, a
        // grandparent's effect that forbids it is not asked.
        if (owner->is_effect_running()) {
            for (Control* up = parent; up; up = up->parent()) {
                const auto& e = up->effect();
                if (e && e->is_running()) {
                    if (!e->is_drawn())
                        return;
                    break;
                }
            }
        }
        owner->on_draw(*g);
    }

    void MouseMove(int x, int y) override { owner->on_cursor_move(x, y); }
    // Movement with a button held arrives at the same hook as plain movement, so on_cursor_move
    // alone does not tell a drag from a move.
    void MouseDrag(int x, int y) override { owner->on_cursor_move(x, y); }
    void MouseEnter() override { owner->on_cursor_enter(); }
    void MouseLeave() override { owner->on_cursor_leave(); }
    void MouseDown(int x, int y, int click_code) override
    {
        switch (click_code) {
        case 1: owner->on_select_press(x, y); break;
        case 2: owner->on_select_double_click(x, y); break;
        case -1: owner->on_context_press(x, y); break;
        case -2: owner->on_context_double_click(x, y); break;
        default: break; // the middle button is not forwarded
        }
    }
    void MouseUp(int x, int y, int click_code) override
    {
        if (click_code == 1)
            owner->on_select_release(x, y);
        else if (click_code == -1)
            owner->on_context_release(x, y);
    }
    void on_start() override { owner->start(); }
    void on_stop() override { owner->stop(); }

    Control* owner;
    // This is the control's own flag, apart from the widget's started flag. start() and on_start()
    // need both to end the calls they make into each other.
    bool started = false;
    std::string skin_path;
    // Mirrors the widget's place in the tree. add_child sets it; release_from_parent and the
    // parent's destructor clear it, each together with the change to the widget list.
    Control* parent = nullptr;
    bool editable = false;
    std::shared_ptr<Tooltip> tooltip;
    std::shared_ptr<fw::MemoryImage> input_mask;
    std::shared_ptr<a3d::AnimationRender> hit_animation;
    EventFilter pre_event_filter;
    EventFilter event_filter;
    std::string property_manager_id = Control::default_property_manager_id;
    std::unique_ptr<EnginePropertyHolder> property_holder;
    std::shared_ptr<ControlEffect> effect;
};

// ---- construction ----

Control::Control() : m(std::make_unique<Control_Impl_>(this)) {}

Control::Control(const std::string& skin_path, const std::string& property_manager_id)
    : m(std::make_unique<Control_Impl_>(this))
{
    m->skin_path = skin_path;
    m->property_manager_id = property_manager_id;
    bind_properties();
}

Control::Control(Control* parent, const std::string& skin_path, const std::string& property_manager_id)
    : Control(skin_path, property_manager_id)
{
    // The properties are already bound when the parent gets the control. A derived class is not
    // constructed yet, so its on_attached override does not run for this attachment; the call ends
    // in Control's own empty hook.
    if (parent)
        parent->add_child(this);
}

Control::~Control()
{
    release_from_parent();
    // Children are detached, not deleted, so whoever created them still owns them. Each pass takes
    // the front widget off the list, which is what ends the loop.
    while (!m->children().empty()) {
        fw::Widget* child_widget = m->children().front();
        Control* child = owner_of(child_widget);
        if (fw::WidgetManager* manager = child_widget->widget_manager(); manager && manager->has_widget(child_widget))
            manager->RemoveWidget(child_widget);
        m->RemoveWidget(child_widget);
        if (child) {
            // Without this the child would keep a pointer to a destroyed control and use it in its
            // own release_from_parent. It is cleared before on_detached, so the hook already sees
            // no parent.
            child->m->parent = nullptr;
            child->on_detached();
        }
    }
    // The property holder's updaters call into this control: it goes first.
    m->property_holder.reset();
    if (fw::WidgetManager* manager = m->widget_manager(); manager && manager->has_widget(m.get()))
        manager->RemoveWidget(m.get());
    m.reset();
}

void Control::release_from_parent()
{
    if (fw::WidgetManager* manager = m->widget_manager(); manager && manager->has_widget(m.get()))
        manager->RemoveWidget(m.get());
    // on_detached is called only when there was a parent control, and after the link is cut. A
    // control taken off the manager's top level alone gets no such call.
    if (Control* old = m->parent) {
        old->m->RemoveWidget(m.get());
        m->parent = nullptr;
        on_detached();
    }
}

void Control::bind_properties()
{
    // With no skin path there is no property holder, so property_holder() stays null.
    if (m->skin_path.empty())
        return;
    // The skin of the control's manager writes what its file gives into the property
    // tree first, so a size or place that only the skin file holds reaches the control.
    const Skin* values = m->property_manager_id == lang_property_manager_id     ? skin()
                         : m->property_manager_id == common_property_manager_id ? common_skin()
                                                                                : nullptr;
    if (values) {
        // The returned values are not used; the calls are needed for what they write into the
        // property tree, and they have to come before the holder is created. With any other
        // manager id `values` is null and this step is skipped.
        values->position(m->skin_path);
        values->dimensions(m->skin_path);
    }
    // The holder binds the control's place and size and shows it to the layout overlay.
    m->property_holder = std::make_unique<PropertyControlHolder>(this, m->skin_path, m->property_manager_id);
}

// ---- geometry ----

Point2<int> Control::position() const { return {m->m_x, m->m_y}; }
Dimensions2<int> Control::dimensions() const { return {m->m_width, m->m_height}; }

Point2<int> Control::absolute_position() const
{
    Point2<int> a;
    m->absolute_position(a.x, a.y);
    return a;
}

void Control::set_position(const Point2<int>& point)
{
    if (point == position())
        return;
    // The place is compared again after correction, so a move that correct_position cancels is
    // silent: at (0, 0), a request for (-5, 0) that an override clamps to (0, 0) causes neither a
    // Move nor on_position_changed.
    Point2<int> corrected = point;
    correct_position(corrected);
    if (corrected == position())
        return;
    m->Move(corrected.x, corrected.y);
    on_position_changed();
}

void Control::set_dimensions(const Dimensions2<int>& size)
{
    // Negative sizes are clamped before the comparison and the hook, so (-3, 20) becomes (0, 20).
    // What correct_dimensions returns is not clamped again; an override has to keep it at 0 or
    // above.
    Dimensions2<int> wanted(std::max(size.x, 0), std::max(size.y, 0));
    if (wanted == dimensions())
        return;
    correct_dimensions(wanted);
    if (wanted == dimensions())
        return;
    m->Resize(m->m_x, m->m_y, wanted.x, wanted.y);
    on_dimensions_changed();
}

void Control::center_in_parent()
{
    if (!m->parent)
        return;
    const auto outer = m->parent->dimensions();
    // A control larger than its parent gets a negative place: a width of 140 in a parent of 100
    // gives x = -20. Odd differences are cut towards zero, so 40 in 101 gives 30.
    set_position({(outer.x - m->m_width) / 2, (outer.y - m->m_height) / 2});
}

void Control::align_from_skin(const std::string& node)
{
    const Skin* s = skin();
    std::string align;
    // The control stays where it is unless the node has both values.
    if (!s || !s->try_string(node, "align", align) || !s->value_exist(node, "position"))
        return;
    Point2<int> p = s->position(node);
    // The node's x is the anchor, and only x is shifted. With x = 300 and a width of 101, "center"
    // gives 250 and "right" gives 199; any other word leaves 300 as the left edge. The width must
    // therefore be final before this is called.
    if (align == "center")
        p.x += m->m_width / -2;
    else if (align == "right")
        p.x -= m->m_width;
    set_position(p);
}

void Control::mark_dirty() { m->MarkDirty(); }

// ---- visibility ----

bool Control::is_visible() const { return m->m_visible; }
bool Control::is_enabled() const { return !m->m_disabled; }

void Control::set_visible(bool visible)
{
    const bool was = m->m_visible;
    ControlEffect* e = m->effect.get();
    // An effect that reports itself finished counts as no effect, and the flag switches at once.
    if (!e || e->is_finished()) {
        m->SetVisible(visible);
    } else if (visible && !e->showing) {
        // Showing makes the widget visible at the start of the effect, while the hiding branch
        // leaves it visible and lets Update clear the flag at the end. The direction is set before
        // start() in both. Repeating a request already under way matches neither branch, so the
        // effect does not restart.
        m->SetVisible(true);
        e->set_direction(true);
        e->showing = true;
        e->hiding = false;
        e->start();
    } else if (!visible && !e->hiding) {
        e->set_direction(false);
        e->showing = false;
        e->hiding = true;
        e->start();
    }
    // The hook follows the request, not the end of the effect: during a hiding effect it has been
    // called while is_visible() still returns true.
    if (visible != was)
        on_visibility_changed();
}

void Control::set_enabled(bool enabled)
{
    if (enabled == is_enabled())
        return;
    m->m_disabled = !enabled;
    on_enabled_changed();
}

// The widget's flag: the framework shows the hand cursor while the mouse is over it.
void Control::set_hand_cursor(bool on) { m->fw::Widget::set_hand_cursor(on); }
bool Control::hand_cursor() const { return m->has_hand_cursor(); }
void Control::set_editable(bool editable) { m->editable = editable; }

// ---- tree ----

Control* Control::parent() const { return m->parent; }
fw::Widget* Control::widget() const { return m.get(); }
const std::string& Control::skin_path() const { return m->skin_path; }
EnginePropertyHolder* Control::property_holder() const { return m->property_holder.get(); }

Control* Control::owner_of(const fw::Widget* widget)
{
    // A null widget and a plain framework widget that belongs to no control both give null, so
    // callers walking the widget tree must expect it.
    auto* impl = dynamic_cast<const Control_Impl_*>(widget);
    return impl ? impl->owner : nullptr;
}

void Control::add_child(Control* child)
{
    if (!child || child == this)
        return;
    // Leaving the old place first keeps the widget out of two lists at once. Adding a child to the
    // parent it already has therefore runs on_detached and then on_attached.
    child->release_from_parent();
    m->AddWidget(child->m.get());
    child->m->parent = this;
    on_child_added();
    child->on_attached();
}

void Control::detach() { release_from_parent(); }

bool Control::is_on_top_screen() const
{
    // The walk follows widgets rather than controls, so a plain widget in between does not break
    // it. The first screen root met gives the answer, even when that answer is false.
    for (const fw::Widget* w = m.get(); w; w = w->parent())
        if (auto* root = dynamic_cast<const ScreenControl*>(owner_of(w)))
            return root->screen() && root->screen()->is_top();
    return false;
}

// ---- shape, tooltip, effect, filters ----

void Control::set_tooltip(std::shared_ptr<Tooltip> tooltip) { m->tooltip = std::move(tooltip); }
std::shared_ptr<Tooltip> Control::tooltip() { return m->tooltip; }
bool Control::is_editable() { return m->editable; }

void Control::set_input_mask(std::shared_ptr<fw::MemoryImage> mask) { m->input_mask = std::move(mask); }

void Control::set_input_mask_copy(fw::MemoryImage* image)
{
    if (!image) {
        m->input_mask.reset();
        return;
    }
    // The picture is drawn into an image of the control's own, so later changes to the source do
    // not alter the clickable shape.
    auto copy = std::make_shared<fw::MemoryImage>(image->GetWidth(), image->GetHeight());
    fw::Graphics g(copy.get());
    g.DrawImage(image, 0.0f, 0.0f);
    m->input_mask = std::move(copy);
}

void Control::set_hit_animation(std::shared_ptr<a3d::AnimationRender> render) { m->hit_animation = std::move(render); }

void Control::set_effect(std::shared_ptr<ControlEffect> effect)
{
    m->effect = std::move(effect);
    // An effect holds a single target, so one object given to two controls points to the control
    // it was set on last.
    if (m->effect)
        m->effect->m_target = this;
}

const std::shared_ptr<ControlEffect>& Control::effect() const { return m->effect; }

bool Control::is_effect_running() const
{
    for (const Control* c = this; c; c = c->parent())
        if (c->m->effect && c->m->effect->is_running())
            return true;
    return false;
}

void Control::set_pre_event_filter(EventFilter filter) { m->pre_event_filter = std::move(filter); }
void Control::set_event_filter(EventFilter filter) { m->event_filter = std::move(filter); }

EventResult Control::dispatch_pre_event(const events::Event& event)
{
    // A filter replaces the hook instead of running before it; on_pre_event is then reached only
    // if the filter calls it. dispatch_event treats its filter the same way.
    if (m->pre_event_filter)
        return m->pre_event_filter(event, *this);
    return on_pre_event(event);
}

EventResult Control::dispatch_event(const events::Event& event)
{
    if (m->event_filter)
        return m->event_filter(event, *this);
    return on_event(event);
}

EventResult Control::on_pre_event(const events::Event&) { return EventResult(); }
EventResult Control::on_event(const events::Event&) { return EventResult(); }

bool Control::is_point_inside(const Point2<int>& p)
{
    const Point2<int> a = absolute_position();
    if (!inside(p, a, m->m_width, m->m_height))
        return false;
    bool in = true;
    // The mask takes precedence, and the animation is not asked when both are set. The bounds
    // check comes before GetPixel, so no pixel outside the mask is read. Only the top byte, the
    // alpha, counts: 0x00FFFFFF is outside, 0x01000000 is inside.
    if (const auto& mask = m->input_mask) {
        in = inside(p, a, mask->GetWidth(), mask->GetHeight()) && (mask->GetPixel(p.x - a.x, p.y - a.y) >> 24) != 0;
    } else if (const auto& render = m->hit_animation) {
        const auto box = render->out_box();
        // Adding 0.5 rounds the size to the nearest pixel: a box from 2.0 to 65.6 is 63.6 wide and
        // gives 64. Only the size of the box is used; the test starts at the control's corner.
        const int w = int(box[2] - box[0] + 0.5f), h = int(box[3] - box[1] + 0.5f);
        in = inside(p, a, w, h) && (render->get_pixel(p - a) >> 24) != 0;
    }
    // A point must also be inside every ancestor, so the part of a child that sticks out of its
    // parent takes no hits. The call is virtual, and a parent's override or mask counts too.
    if (in && m->parent)
        return m->parent->is_point_inside(p);
    return in;
}

// ---- life cycle ----

bool Control::is_started() const { return m->started; }

void Control::start()
{
    if (m->started)
        return;
    // The flag is set before the hook because on_start() reaches the widget, whose own on_start
    // calls start() again; that second call then returns at once.
    m->started = true;
    on_start();
}

void Control::stop()
{
    if (!m->started)
        return;
    m->started = false;
    on_stop();
}

void Control::on_start()
{
    // Starting can begin at the control or at the widget, and this brings the widget along in the
    // first case. An override has to call this version, or the widget and the children are not
    // started.
    if (!m->is_started()) {
        m->set_started(true);
        m->on_start();
    }
    // The loop runs over a copy because a child's hook may add or remove children, which would
    // invalidate iterators of the live list.
    const std::vector<fw::Widget*> walk = m->children();
    for (fw::Widget* child : walk)
        child->on_start();
}

void Control::on_stop()
{
    if (m->is_started()) {
        m->set_started(false);
        m->on_stop();
    }
    // Stopping mirrors on_start, with the same flag order and the same copy of the list.
    const std::vector<fw::Widget*> walk = m->children();
    for (fw::Widget* child : walk)
        child->on_stop();
}

void Control::draw_to(fw::Graphics& graphics, int x, int y)
{
    fw::Widget& widget = *m;
    const fw::WidgetManager* manager = widget.widget_manager();
    // A control outside any manager is drawn with all flags.
    const int flags = manager ? manager->modal_flags() : fw::all_widget_flags;
    // A picture of a screen the manager does not draw now (covered, not yet shown)
    // still shows it; what is hidden stays hidden.
    const fw::FlagsMod saved = widget.flags_mod();
    fw::FlagsMod drawing = saved;
    drawing.add |= fw::widget_flag_draw;
    // The flag is also taken out of `remove`, so that a removal already in force cannot cancel the
    // addition.
    drawing.remove &= ~fw::widget_flag_draw;
    widget.set_flags_mod(drawing);
    const float tx = graphics.trans_x, ty = graphics.trans_y;
    const bool fast = graphics.GetFastStretch();
    // The offset is replaced, not added to, so x and y count from the origin of the target
    // whatever translation the caller had set. It is put back after drawing.
    graphics.trans_x = float(x);
    graphics.trans_y = float(y);
    // A control drawn this way may never have been started by the widget tree; for one already
    // started this does nothing.
    start();
    widget.DrawAll(&graphics, flags);
    graphics.trans_x = tx;
    graphics.trans_y = ty;
    graphics.SetFastStretch(fast);
    // The forced draw flag must not outlive the call, or the manager would go on drawing a screen
    // that is meant to be covered.
    widget.set_flags_mod(saved);
}

// Nothing is notified of a change; the new value counts from the next call of
// static_text_properties().
void Control::set_static_text_properties(bool on) { g_static_text_properties = on; }
bool Control::static_text_properties() { return g_static_text_properties; }

} // namespace korvo::engine
