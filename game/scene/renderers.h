#pragma once
// Everything drawn in a level's scene is a renderer with a plane and a drawing level.
// Plane 0 is the nearest level plane, larger planes lie further back, and -1 is the
// foreground in front of every level plane; inside a plane a larger level is drawn
// later. The desktop keeps the renderers in one list and, every frame, draws them in
// the order that order_for_drawing gives; the helpers below are that contract, so the
// desktop and the tests share one definition of it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fw {
class Graphics;
}
namespace korvo::game::logic {
class Obj;
}

namespace korvo::game::scene {

class GameInterface;

namespace levels_drawing {
// The highest level a level object may have, and the top of the lifted range.
inline constexpr std::int32_t obj_max = 499'999'999;
// Plane 0's lighting is drawn before its first renderer above this level.
inline constexpr std::int32_t lighting_boundary = 545'000'000;
// The one level above obj_max an object may have: drawn after the lighting.
inline constexpr std::int32_t caustic_lighting = 547'500'000;
// Foreground renderers above these go to the late lists drawn above the HUD.
inline constexpr std::int32_t late_list_b_above = 650'000'000;
inline constexpr std::int32_t late_list_a_above = 812'500'000;

// The levels the game's renderers are built with.
inline constexpr std::int32_t task_place_object = 502'500'000;
inline constexpr std::int32_t set_compound_part = 505'000'000;
inline constexpr std::int32_t explosion = 505'000'000;
inline constexpr std::int32_t tip_stars = 510'000'000;
inline constexpr std::int32_t disappearance = 520'000'000;
inline constexpr std::int32_t brush = 525'000'000;
inline constexpr std::int32_t open_obj = 530'000'000;
inline constexpr std::int32_t obj_items = 546'000'000;
inline constexpr std::int32_t take_obj_group = 546'250'000;
inline constexpr std::int32_t tip_loupe = 546'500'000;
inline constexpr std::int32_t person = 550'000'000;
inline constexpr std::int32_t bonus_task_in_plane = 600'000'000;
inline constexpr std::int32_t bonus_task = 700'000'000;
inline constexpr std::int32_t interface_upper = 750'000'000;
inline constexpr std::int32_t task_list = 800'000'000;
inline constexpr std::int32_t task_element_take_obj = 825'000'000;
inline constexpr std::int32_t coins = 850'000'000;
inline constexpr std::int32_t tooltip = 880'000'000;
inline constexpr std::int32_t text = 900'000'000;
inline constexpr std::int32_t fairy = 910'000'000;
inline constexpr std::int32_t ghost = 930'000'000;
inline constexpr std::int32_t purse = 950'000'000;
} // namespace levels_drawing

inline constexpr std::int32_t foreground_plane = -1;

class BasicRenderer {
public:
    BasicRenderer(std::int32_t plane, std::int32_t level) : plane(plane), level(level) {}
    virtual ~BasicRenderer() = default;
    BasicRenderer(const BasicRenderer&) = delete;
    BasicRenderer& operator=(const BasicRenderer&) = delete;

    // Nothing more to show: the desktop drops it. A renderer must still draw safely
    // (nothing, if need be) after it has expired.
    virtual bool expired() const = 0;
    virtual void draw(fw::Graphics& g) = 0;
    // What belongs under the renderer; always called just before draw.
    virtual void draw_shadow(fw::Graphics& g) = 0;
    virtual void update(float dt) = 0;

    std::int32_t get_plane() const { return plane; }
    std::int32_t get_level() const { return level; }
    void set_plane(std::int32_t p) { plane = p; }
    void set_level(std::int32_t l) { level = l; }

    // Public state by contract: the desktop lifts an opened object by writing the plane.
    std::int32_t plane;
    std::int32_t level;
};

class BasicGameRenderer : public BasicRenderer {
public:
    BasicGameRenderer(GameInterface& desktop, std::int32_t plane, std::int32_t level)
        : BasicRenderer(plane, level), m_desktop(&desktop)
    {
    }

    // The logic object shown, if any.
    virtual std::weak_ptr<logic::Obj> obj() const { return {}; }
    // Still drawn while the Game is paused.
    virtual bool visible_while_paused() const = 0;

    GameInterface& desktop() const { return *m_desktop; }

private:
    GameInterface* m_desktop;
};

// ---- the drawing order ----

struct DrawEntry {
    std::int32_t plane = 0;
    std::int32_t level = 0;
    BasicRenderer* renderer = nullptr;
};

// Plane descending, then level ascending; equal keys keep their order in the list.
void order_for_drawing(std::vector<DrawEntry>& entries);
// The same order by std::stable_sort: the reference the sort is measured against.
void order_for_drawing_reference(std::vector<DrawEntry>& entries);

// Where the level's lighting goes in ordered entries: before the first entry of the
// foreground or of plane 0 above the lighting boundary, else after the last.
std::size_t lighting_position(const std::vector<DrawEntry>& ordered);

enum class DrawList { scene, late_b, late_a };
// Foreground entries above 812,500,000 go to late list A (drawn by the control above the
// desktop), above 650,000,000 to late list B (after the HUD); the rest in the scene.
DrawList draw_list_of(const DrawEntry& entry);

// The lift of an object opened in a separate window on plane `plane` at `level`:
// whether a renderer at (p, l) comes to the foreground for the frame.
bool lifted_with_opened_obj(std::int32_t plane, std::int32_t level, std::int32_t p, std::int32_t l);

// The marking editor's filter: planes at or behind the edited plane pass, compared as
// unsigned numbers so that the foreground always passes.
bool passes_editor_plane(std::int32_t plane, std::int32_t edited_plane);

} // namespace korvo::game::scene
