#pragma once
// The control: the base of every control, every screen's root control and every HUD
// element. A control is not a framework widget itself; it owns one (its impl), which
// carries geometry, visibility and the place in the widget tree, and forwards the
// framework's update, drawing and mouse callbacks to the control's hooks. Controls
// form their own parent/child tree that mirrors the widgets'.
//
//   Control panel("menu/panel");          // place and size from the skin's layout
//   Control button(&panel, "menu/panel/ok");
//   panel.start();                        // or the first draw starts it
//
// Input events reach controls through the screen system's capture pass
// (dispatch_pre_event -> on_pre_event) and event pass (dispatch_event -> on_event);
// the widget's own mouse callbacks reach on_select_press and its kin independently.
// Main thread only.
#include "k/math/vector2.h"
#include "k/vitality.h"
#include "engine/gui/events.h"

#include <functional>
#include <memory>
#include <string>

namespace fw {
class Graphics;
class MemoryImage;
class Widget;
} // namespace fw

namespace korvo::engine {

namespace a3d {
class AnimationRender;
}

class Control;
class Control_Impl_;
class EnginePropertyHolder;
class Tooltip;

// A show/hide effect of a control. Running: showing or hiding set and not finished.
class ControlEffect {
public:
    virtual ~ControlEffect() = default;
    // Changes the drawing context before the control draws.
    virtual void apply(fw::Graphics& graphics) = 0;
    virtual void update(float seconds) = 0;
    // The control and its descendants may draw now.
    virtual bool is_drawn() const = 0;
    // The control may update now.
    virtual bool is_updated() const = 0;
    virtual bool is_finished() const = 0;
    // true prepares showing, false hiding.
    virtual void set_direction(bool show) = 0;
    virtual void start() = 0;

    bool is_running() const { return (showing || hiding) && !is_finished(); }
    Control* target() const { return m_target; }

    bool showing = false;
    bool hiding = false;

private:
    friend class Control;
    Control* m_target = nullptr;
};

using EventFilter = std::function<EventResult(const events::Event&, Control&)>;

class Control : public korvo::VitalityInformer {
public:
    static constexpr const char* default_property_manager_id = "lang_property_manager_id";

    Control();
    // Binds "position" and "dimensions" of the skin node to the layout properties.
    explicit Control(const std::string& skin_path, const std::string& property_manager_id = default_property_manager_id);
    // As above, then the parent's add_child with this control.
    Control(Control* parent, const std::string& skin_path,
            const std::string& property_manager_id = default_property_manager_id);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // ---- geometry ----
    korvo::math::Point2<int> position() const;
    korvo::math::Dimensions2<int> dimensions() const;
    korvo::math::Point2<int> absolute_position() const;
    void set_position(const korvo::math::Point2<int>& point);
    // Negative components count as 0.
    void set_dimensions(const korvo::math::Dimensions2<int>& size);
    void center_in_parent();
    // Places the control by the node's "position" and "align" ("center", "right").
    void align_from_skin(const std::string& node);
    void align() { align_from_skin(skin_path()); }
    void mark_dirty();

    // ---- visibility and enabled state ----
    bool is_visible() const;
    bool is_enabled() const;
    // With an effect, hiding waits for the effect to finish.
    void set_visible(bool visible);
    void hide() { set_visible(false); }
    void set_enabled(bool enabled);
    void disable() { set_enabled(false); }
    void set_hand_cursor(bool on);
    void clear_hand_cursor() { set_hand_cursor(false); }
    bool hand_cursor() const;
    void set_editable(bool editable);

    // ---- the tree ----
    Control* parent() const;
    fw::Widget* widget() const;
    const std::string& skin_path() const;
    EnginePropertyHolder* property_holder() const;
    // Moves the child here (out of the widget manager's top level or its old parent);
    // it becomes the front-most child.
    void add_child(Control* child);
    void detach();
    // Whether the nearest screen root above (or at) this control is its system's top.
    bool is_on_top_screen() const;
    // The control that owns a widget, or null.
    static Control* owner_of(const fw::Widget* widget);

    // ---- shape, tooltip, effect, filters ----
    void set_tooltip(std::shared_ptr<Tooltip> tooltip);
    void set_input_mask(std::shared_ptr<fw::MemoryImage> mask);
    // A copy of the image (none clears the mask).
    void set_input_mask_copy(fw::MemoryImage* image);
    void set_hit_animation(std::shared_ptr<a3d::AnimationRender> render);
    void set_effect(std::shared_ptr<ControlEffect> effect);
    const std::shared_ptr<ControlEffect>& effect() const;
    // This control's effect is running, or an ancestor's is.
    bool is_effect_running() const;
    void set_pre_event_filter(EventFilter filter);
    void set_event_filter(EventFilter filter);
    EventResult dispatch_pre_event(const events::Event& event);
    EventResult dispatch_event(const events::Event& event);

    // ---- drawing life cycle ----
    bool is_started() const;
    void start();
    void stop();
    // Draws the subtree with its top-left corner at (x, y), whatever the widget tree:
    // with the flags the widget manager gives widgets under a modal one and the draw
    // flag forced on for the control. A control that is not visible is not drawn.
    void draw_to(fw::Graphics& graphics, int x, int y);

    // Whether static texts bind their looks to editable properties (process-wide).
    static void set_static_text_properties(bool on);
    static bool static_text_properties();

    // ---- hooks ----
    // p in absolute screen coordinates.
    virtual bool is_point_inside(const korvo::math::Point2<int>& p);
    virtual std::shared_ptr<Tooltip> tooltip();
    virtual bool is_editable();
    virtual EventResult on_pre_event(const events::Event& event);
    virtual EventResult on_event(const events::Event& event);
    virtual void on_update(float seconds) {}
    virtual void on_draw(fw::Graphics& graphics) {}
    virtual void on_start();
    virtual void on_stop();
    virtual void on_child_added() {}
    virtual void on_attached() {}
    virtual void on_detached() {}
    virtual void correct_position(korvo::math::Point2<int>& point) {}
    virtual void on_position_changed() {}
    virtual void correct_dimensions(korvo::math::Dimensions2<int>& size) {}
    virtual void on_dimensions_changed() {}
    virtual void on_visibility_changed() {}
    virtual void on_enabled_changed() {}
    // Widget-relative coordinates.
    virtual void on_cursor_move(int x, int y) {}
    virtual void on_cursor_enter() {}
    virtual void on_cursor_leave() {}
    virtual void on_select_press(int x, int y) {}
    virtual void on_select_release(int x, int y) {}
    virtual void on_select_double_click(int x, int y) {}
    virtual void on_context_press(int x, int y) {}
    virtual void on_context_release(int x, int y) {}
    virtual void on_context_double_click(int x, int y) {}

private:
    friend class Control_Impl_;
    void bind_properties();
    void release_from_parent();

    std::unique_ptr<Control_Impl_> m;
};

} // namespace korvo::engine
