#pragma once
// The tips on a level: a spent tip marks its objects (a loupe over an object that fits
// its fragment, else the object's star bursts; the place of an object to move), plays
// the tip sound and scrolls the middle of the targets to the middle of the screen; a tip
// that cannot be given says so at the cursor; and over a candle that cannot be lit yet
// a hover hint says what is missing.
//
//   DesktopTips tips(host);           // host: the desktop, or a test's stand-in
//   tips.show_tip_on_objs(targets);
//   tips.update_hover_tip();          // every frame the level runs
#include "k/math/vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fw {
class Graphics;
}

namespace korvo::engine {
class Control;
class TextTooltip;
} // namespace korvo::engine

namespace korvo::game::logic {
class GameAction;
class MaterialObj;
struct ObjsDataCache;
} // namespace korvo::game::logic

namespace korvo::game::scene {
class GameInterface;
class ObjRenderer;
class TipLoupeHost;
} // namespace korvo::game::scene

namespace korvo::game::level {

// What the tips are given by the desktop whose level they help with.
class DesktopTipsHost {
public:
    virtual ~DesktopTipsHost() = default;
    // The scene the tips mark objects on: its renderers, its game, its packets.
    virtual scene::GameInterface& tips_scene() = 0;
    // The scene's renderers alone, in scene coordinates (a loupe's picture).
    virtual void draw_renderers(fw::Graphics& graphics) = 0;
    virtual bool enable_click_on_objs() const = 0;
    virtual void set_enable_click_on_objs(bool enable) = 0;
    // The one material object under the cursor, or none; the cursor in scene pixels.
    virtual std::shared_ptr<logic::MaterialObj> obj_under_cursor() const = 0;
    virtual math::Point2<int> cursor_pos() const = 0;
    // The control the hover hint is shown on.
    virtual engine::Control& hint_parent() = 0;
    virtual void play_tip_sound() = 0;
    // Scrolls the scene by the distance over the next frames.
    virtual void scroll_by(float distance) = 0;
    // A question to the level's subscribers, answered during the send.
    virtual void ask_subscribers(const logic::GameAction& action) = 0;
    // A game action sent through the desktop (its subscribers, then the desktop).
    virtual void send_tip_packet(const logic::GameAction& action) = 0;
};

class DesktopTips {
public:
    // (object, the task's action on it: take, click or move)
    using Targets = std::vector<std::pair<std::shared_ptr<logic::MaterialObj>, std::int32_t>>;

    explicit DesktopTips(DesktopTipsHost& host);
    ~DesktopTips();

    void show_tip_on_objs(const Targets& targets);
    // A spent tip on that object: the loupe when the object fits its fragment, else the
    // object's repeated star bursts.
    void show_tip_on_obj(const std::shared_ptr<scene::ObjRenderer>& renderer);
    // A tooltip at the cursor saying that no tip can be given now.
    void show_tip_not_available();
    // The hover hint for the object under the cursor: shown, changed, or gone.
    void update_hover_tip();
    // The hover hint shown now (candle or match), or null.
    engine::Control* hover_hint() const;
    // A level set up anew: no hint, and its catalogue's candle looked up again.
    void reset();

private:
    void show_tip_on_place_of(const logic::MaterialObj& moving);

    DesktopTipsHost& m_host;
    std::shared_ptr<engine::TextTooltip> m_hover_hint;
    // The catalogue does not change during a level: its candle record is looked up once.
    std::unique_ptr<logic::ObjsDataCache> m_candle;
    // What the loupes ask of the desktop; they hold it weakly, so a loupe that outlives
    // the tips touches nothing.
    std::shared_ptr<scene::TipLoupeHost> m_loupe_host;
};

// The tip's star bursts for every object renderer (once at start-up): repeated bursts
// round a larger target of a spent tip, the loupe being for the small ones.
void install_tip_effects();

} // namespace korvo::game::level
