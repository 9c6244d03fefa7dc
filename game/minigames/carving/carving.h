#pragma once
// Carving: an original picture with a pattern and, beside it, a surface of two layers.
// The player picks an instrument with its button and clicks on the surface; each click
// stamps the instrument's mark, which cuts the upper layer transparent in the mark's
// shape so that the lower layer shows, and darkens a shadow layer drawn over both. Each
// instrument has target points taken from an image over the original; the carving is
// won when every instrument has as many marks as targets and each target can be given a
// mark of its own near it. Marks cannot be taken back.
//
// Over the surface the instrument itself is drawn in place of the system cursor, which
// the game hides and shows through the host's two cursor hooks.
#include "game/minigames/frame/mini_game.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fw {
class MemoryImage;
}
namespace korvo::engine {
class BasicScreen;
class Control;
class ImageTextPushButton;
} // namespace korvo::engine

namespace korvo::carving {

class CarvingSettings : public game::minigames::MiniGameSettingsBase {
public:
    using CursorVisible = std::function<bool()>;
    using ShowCursor = std::function<void(bool shown)>;

    struct Instrument {
        // Where the instrument's cursor image is drawn from the pointer, backwards.
        math::Vector2I cursor_shift{0, 0};
    };

    // The host's screen and its cursor, given before load.
    void set_owner_screen(engine::BasicScreen* screen) { owner_screen = screen; }
    void set_screen_hooks(CursorVisible visible, ShowCursor show);
    // Every key is optional and silent: a missing text is empty, a missing number 0.
    // The instruments run from instrument_0 up to the first without its cursor shift.
    void load(const engine::XmlReader& reader, const std::string& entry) override;

    // Without hooks the cursor counts as visible and switching it does nothing.
    bool cursor_visible() const { return cursor_visible_hook ? cursor_visible_hook() : true; }
    void show_cursor(bool shown) const;

    engine::BasicScreen* owner_screen = nullptr;
    CursorVisible cursor_visible_hook;
    ShowCursor show_cursor_hook;
    std::string graphics_dir;
    std::string layer_upper_relative_path;
    std::string layer_lower_relative_path;
    math::Vector2I layers_pos{0, 0};
    math::Vector2I original_pos{0, 0};
    std::vector<Instrument> instruments;
    // How far a mark may lie from its target in each axis, in pixels of the upper layer.
    float error_dist_max = 0;
};

// The marks of one instrument: rectangles in pixels of the upper layer, found by the
// rectangles they overlap. They are kept in rows and columns of their top-left corners,
// so a search walks only the rows the rectangle can reach.
class MarkIndex {
public:
    // Half-open: x0 <= x < x1, y0 <= y < y1.
    struct Rect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool operator==(const Rect&) const = default;
    };
    struct Mark {
        Rect rect;
        std::int32_t number = 0;
    };

    void add(const Rect& rect, std::int32_t number);
    // The numbers of the marks whose rectangles overlap the rectangle, in key order.
    std::vector<std::int32_t> search(const Rect& rect) const;
    bool hit(const math::Vector2I& point) const;
    std::size_t size() const { return m_marks.size(); }

private:
    // Keyed by (y0, x0).
    std::multimap<std::pair<int, int>, Mark> m_marks;
    int m_width_max = 0;
    int m_height_max = 0;
};

class Carving : public game::minigames::MiniGameBase {
public:
    Carving();
    ~Carving() override;
    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    // Every instrument has as many marks as targets, each target a mark of its own.
    bool complete() override;
    virtual void reset();

    // One push button per instrument on the control, from the skin node skin_path +
    // "/instrument_N"; its click makes instrument N the current one.
    void create_instrument_buttons(engine::Control& control, const std::string& skin_path);
    void select_instrument(int instrument);

    const CarvingSettings& settings() const;
    int current_instrument() const;
    std::size_t instrument_count() const;
    // Per instrument, out of range giving none.
    std::size_t mark_count(int instrument) const;
    const std::vector<math::Vector2I>& target_points(int instrument) const;
    const std::vector<std::shared_ptr<engine::ImageTextPushButton>>& instrument_buttons() const;
    // Each run's own copies of the layers (empty when they could not be loaded).
    const std::shared_ptr<fw::MemoryImage>& layer_upper() const;
    const std::shared_ptr<fw::MemoryImage>& layer_lower() const;
    const std::shared_ptr<fw::MemoryImage>& layer_shadow() const;

protected:
    void on_update(float dt) override;
    void on_select_press() override;
    void on_select_release() override {}
    void on_context_press() override {}
    void on_context_release() override {}

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace korvo::carving
