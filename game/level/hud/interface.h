#pragma once
// The level's HUD: the panel image along the bottom of the screen with its buttons
// (menu, back to the campaign, restart, close the opened object, the task element's
// dialog, and the tip button when the skin places one), the clock, the score and the
// tip's charge. It is no control itself: the level's desktop owns one, draws it in its
// drawing pass, asks it whether a click lands on it, and hears the game actions it sends
// through the level's packet sender. Its buttons are children of the desktop's control.
//
//   Interface hud(host, game.packet_sender());
//   hud.set_on_menu_notify([&] { open_break_screen(); });
//   ...
//   hud.draw(graphics, dt);
//   if (hud.contains_point(click)) return;  // the HUD took the click
//
// Everything it shows is laid out by the skin node "menu/game/interface" and below.
#include "game/logic/game/game.h"
#include "k/math/vector2.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fw {
class Graphics;
class Image;
class MemoryImage;
} // namespace fw
namespace korvo::engine {
class Control;
class ImageTextPushButton;
} // namespace korvo::engine
namespace korvo::game::logic {
class GameAction;
class GamePacketSender;
} // namespace korvo::game::logic

namespace korvo::game::scene {
class GameInterface;
} // namespace korvo::game::scene

namespace korvo::game::level {

class TaskListInterface;
class BonusTaskInterface;

// Integer rectangle: left and top included, right and bottom excluded.
struct HudRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const HudRect&, const HudRect&) = default;
};

// The parallelogram the coins fly into: a, b and c are the skin's three corners and
// d = a + c - b, so that its edges run from a to b and from a to d. Empty until the
// skin gives one.
struct CoinsArea {
    bool empty = true;
    math::Point2<float> a, b, c, d;
};

// What the HUD asks of the level that shows it, so that it does not know the desktop:
// the level's desktop implements it (tests implement it with a plain control and a
// game assembled by hand).
class InterfaceHost {
public:
    virtual ~InterfaceHost() = default;

    // Parent of the HUD's buttons; the HUD is drawn only while it is enabled.
    virtual engine::Control& control() = 0;
    virtual logic::Game& game() = 0;
    // Empty while no level plays: the HUD then draws nothing and hides its buttons.
    virtual std::string level_id() const = 0;
    // The total play time of the player's campaign progress, in seconds (the clock).
    virtual float play_time() const = 0;
    // The score of the level's record in the player's campaign progress.
    virtual int level_score() const = 0;
    // The cursor in scene coordinates.
    virtual math::Point2<int> cursor_pos() const = 0;
    // The level's pause counter is raised (a dialog, the break screen, lost focus).
    virtual bool game_paused() const = 0;
    // A ghost foul lives on the scene: only the menu button stays usable.
    virtual bool has_ghosts() const { return false; }
    // Drawn on the panel right after its background (the small ghosts of the fouls).
    virtual void draw_after_background(fw::Graphics&, float /*dt*/) {}
    // The screen rectangle of that crowd of ghosts; empty without one.
    virtual HudRect ghosts_rect() const { return {}; }
    // The application's cursor is shown; a hidden cursor disables every button.
    virtual bool cursor_visible() const { return true; }
    // The screen rectangle of the dynamic object opened in a window of its own, and
    // whether its presentation asks for a frame; none while no object is open.
    struct OpenedObj {
        HudRect rect;
        bool framed = false;
    };
    virtual std::optional<OpenedObj> opened_obj() const { return std::nullopt; }
    // No screen change is queued and the level's screen is the top screen: the
    // campaign and restart buttons act only then.
    virtual bool may_leave_level() const = 0;
    // The level's screen is the top screen (the dialog button acts only then).
    virtual bool owner_screen_on_top() const = 0;
    // A game action of the HUD for the whole level: to the subscribers, then to the
    // desktop's own reactions.
    virtual void send_packet(const logic::GameAction& action) = 0;
    // The tip button's answer: highlight these objects.
    virtual void show_tip_on_objs(const logic::TipActions& objs) = 0;
    // A press on the tip button while no tip is available.
    virtual void show_tip_not_available() {}
    // Saves the level when it started and its mission is in progress.
    virtual void save_if_in_progress() = 0;
    // Asks the player whether to restart the level (a modal screen).
    virtual void confirm_restart() = 0;
    // What the task list's pictures are drawn with (the catalogue, the images cache);
    // none where nothing draws objects.
    virtual scene::GameInterface* drawing_services() { return nullptr; }
    // The level has started (its opening step ran): task elements may open dialogs.
    virtual bool level_started() const { return true; }
};

class Interface {
public:
    static constexpr const char* default_skin_path = "menu/game/interface";

    // Reads its layout from the skin node, makes its buttons under the host's control
    // and subscribes to the select and context presses (25, 26), the task list set (66)
    // and the level set up (74) on the packet sender (none: it hears nothing).
    Interface(InterfaceHost& host, logic::GamePacketSender* packets,
              const std::string& skin_path = default_skin_path);
    virtual ~Interface();
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    // The drawing pass: the differences frame, the panel image at the origin, the
    // clock, the tip's charge, the score, the opened object's frame and its close
    // button; shows, hides, enables and disables the buttons as the level's state asks.
    void draw(fw::Graphics& graphics, float dt);
    // The HUD takes a click at this screen point: the panel image's pixel there is
    // visible (its alpha reaches the game's visible-pixel alpha).
    bool contains_point(const math::Point2<int>& point) const;

    // The HUD element under the cursor, -1 for none; the desktop clears it every frame
    // before the panels update.
    int hovered() const;
    void set_hovered(int element);
    bool shown() const;
    void set_shown(bool shown);
    // Shown, the desktop enabled, the game not in its editor state and a level playing.
    bool is_task_list_active() const;

    TaskListInterface& task_list_interface();
    BonusTaskInterface& bonus_task_interface();
    // One step of both panels (not while the level is paused).
    void update_panels(float dt);
    // The task list's cells and the appearance alpha (0 to 255) of the one at the index
    // in the panel's order; 0 out of range.
    int task_list_size() const;
    int task_list_element_alpha(int index) const;
    engine::ImageTextPushButton& campaign_button();
    // The buttons in the order menu, campaign, restart, close the opened object, the
    // element's dialog, and the tip button when there is one.
    const std::vector<engine::Control*>& controls() const;
    // None when the common skin places no tip button.
    engine::ImageTextPushButton* tip_button();
    // A tip can be had: it is charged, or the game sells tips (the common skin's
    // "tip_buy" of "menu/game").
    bool tip_available() const;
    // All zero without a tip button.
    HudRect tip_button_rect() const;
    HudRect bonus_task_rect() const;
    bool bonus_task_visible() const;
    // What the clock and the score show since the last drawing pass.
    const std::wstring& clock_text() const;
    const std::wstring& score_text() const;
    HudRect score_rect() const;
    // The ghosts counter on the panel; empty while the HUD is not shown or has none.
    HudRect ghosts_rect() const;
    HudRect time_rect() const;
    // The origin to the origin plus the panel image's size; an empty rectangle at the
    // origin without an image.
    HudRect background_rect() const;
    math::Point2<int> origin() const;
    const CoinsArea& coins_area() const;
    // The image the level set-up loaded for the upper panel, drawn at the origin above
    // the scene (none when it is missing).
    std::shared_ptr<fw::Image> upper_image() const;

    // The HUD as the player sees it, drawn into a new image from the screen's corner to
    // the panel's far corner: the drawing pass without time, then the buttons at their
    // places on the screen (a button outside the image is logged and clipped). None
    // without a panel image.
    std::shared_ptr<fw::MemoryImage> render_to_image();

    // The campaign button's action; false when it could not act.
    bool back_to_campaign();
    void clear_panels();
    // Drops every subscription and forgets the packet sender.
    void disconnect_packets();
    void set_on_menu_notify(std::function<void()> notify);
    void set_on_back_to_campaign_notify(std::function<void()> notify);

    // The clock's text for a play time: hours, minutes and seconds, two digits each at
    // least ("00:03:07", "100:00:00").
    static std::wstring time_text(float seconds);

private:
    struct Impl_;
    std::unique_ptr<Impl_> m;
};

} // namespace korvo::game::level
