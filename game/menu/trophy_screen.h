#pragma once
// The trophy room: a painted room of the current chapter where the trophies the player
// has bought stand at their places, and beside it the shop panel that sells the
// chapter's trophies for the campaign's coins.
//
// Two modes. The view mode (the main menu's trophy-room button) only shows the room:
// the shop stays hidden and Back or Esc closes it, unless the common skin's
// "menu/trophy-room/mode_view" says shop="true": then the room opened from the menu
// sells as the hub does (the shop, its toggle, the coin line, the preview and the
// purchase), so that a game whose hub is the map still lets the coins be spent. The campaign mode is the game's hub
// when the common skin's "menu/campaign" says enable="false": Play starts the next open
// level through the level-action runner, Menu opens the in-game menu, the shop's toggle
// slides the panel out and in, a trophy under the cursor is previewed in the room and a
// click on it asks to buy it. The room closes itself when the campaign has no open
// level left.
//
//   shell::push_screen(menu::create_trophy_screen_view(false));
//
// Skin root "menu/trophy-room" (application skin): the buttons "/play", "/done",
// "/menu", "/back" and "/show_buy_interface", the coin line "/money" (its text with
// "%value%", font, colour, position). Common skin: "/chapter<N>" "background" (the
// chapter's room and, with it, the chapter's own shop), the shop's slots under
// "/chapter<N>/items_sell/slot<k>" or "/items_sell/slot<k>" ("pos", "size", a "/title"
// text and the trophies "/trophy<j>" with "fname", "price", "pos", "depth", "group"),
// "/mode_view/background_1" (a picture over the room in the view mode), "/mode_view"
// "shop" (the view mode sells too) and
// "show_button_done_before_last_level". Pictures: "data/gui/trophy/" + fname in the
// room, "data/gui/trophy/icons/" + fname in the shop. Missing art or skin values are
// logged and left out.
#include "game/core/campaign/trophy.h"
#include "game/gui/images_cache.h"
#include "game/lib/movement.h"
#include "game/menu/picture_mover.h"
#include "game/shell/game_screens.h"
#include "imaging/images/color.h"
#include "k/math/vector2.h"

#include <functional>
#include <map>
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
class ImageTextPushButton;
}
namespace korvo::game::core {
class CampaignPlayer;
class CampaignProgressBase;
} // namespace korvo::game::core

namespace korvo::game::scene {
class BasicRenderer;
} // namespace korvo::game::scene

namespace korvo::game::level {
class Tutor;
} // namespace korvo::game::level

namespace korvo::game::menu {

class CampaignManager;

class TrophyScreen : public shell::BasicScreen {
public:
    enum class Mode : int { view = 0, campaign = 1 };
    class BuyInterface;

    static constexpr const char* node = "menu/trophy-room";
    static constexpr const char* pictures_folder = "data/gui/trophy/";
    static constexpr const char* icons_folder = "data/gui/trophy/icons/";

    // resume: a level left current when the game was quit goes on at the first step.
    TrophyScreen(Mode mode, bool resume);
    ~TrophyScreen() override;

    void on_resources_ready() override;
    void on_escape() override;
    void on_select() override;
    void on_cursor_move(int x, int y) override;
    void on_screen_control_draw(fw::Graphics& graphics) override;

    // Takes the price from the coins and records the trophy with the player (saved with
    // the profile); the room then shows it, fading in with sparks when with_effect.
    // False, changing nothing, with too few coins, a trophy already bought or no player.
    bool buy(const core::Trophy& trophy, bool with_effect);
    // Play and Done: the first open level through the runner.
    void on_play();
    // The in-game menu over the room.
    void on_menu();
    void on_game_menu_choice(int choice);

    Mode mode() const { return m_mode; }
    // Whether the room sells: always as the hub, in the view mode when the skin says so.
    bool sells() const;
    // The current profile's campaign player, or null (logged "player").
    std::shared_ptr<core::CampaignPlayer> player() const;
    // Null until the resources are ready.
    BuyInterface* shop() const { return m_shop.get(); }
    engine::ImageTextPushButton* play_button() const { return m_play.get(); }
    engine::ImageTextPushButton* done_button() const { return m_done.get(); }
    engine::ImageTextPushButton* menu_button() const { return m_menu.get(); }
    engine::ImageTextPushButton* back_button() const { return m_back.get(); }
    engine::ImageTextPushButton* toggle_button() const { return m_toggle.get(); }
    // Under "debug/@buttons_for_all_levels": one button per level of the campaign that
    // plays a game, captioned with the game's file name, starting that level at once.
    const std::vector<std::unique_ptr<engine::ImageTextPushButton>>& level_buttons() const { return m_level_buttons; }
    // The trophies standing in the room, in the order they came.
    const std::vector<std::shared_ptr<scene::BasicRenderer>>& renderers() const { return m_renderers; }
    // The coin line as drawn while the room sells.
    std::wstring coins_text() const;
    // The room picture of a trophy, loaded once until the room is hidden; null when missing.
    std::shared_ptr<fw::Image> trophy_picture(const core::Trophy& trophy);
    // Drawing order: plane descending, then level ascending.
    static bool renderer_order(const scene::BasicRenderer& a, const scene::BasicRenderer& b);

protected:
    void on_shown() override;
    void on_hidden() override;
    void on_activated() override;
    void on_calculate() override;

private:
    class Owner;
    core::CampaignProgressBase* progress() const;
    std::shared_ptr<fw::Image> picture(const std::string& path, bool checked);
    void build_buttons();
    void build_level_buttons();
    void show_bought_trophies();
    void set_chapter_background();
    void show_done_before_last_level();
    void run_debug_levels();
    void resume_level();
    bool leave_when_campaign_done();
    void update_renderers(float dt);
    void draw_renderers(fw::Graphics& graphics, const std::optional<core::Trophy>& hovered);
    std::optional<core::Trophy> hovered_trophy();
    void draw_view_cover(fw::Graphics& graphics);
    void draw_coins(fw::Graphics& graphics);

    Mode m_mode;
    std::unique_ptr<engine::ImageTextPushButton> m_play;
    std::unique_ptr<engine::ImageTextPushButton> m_done;
    std::unique_ptr<engine::ImageTextPushButton> m_menu;
    std::unique_ptr<engine::ImageTextPushButton> m_back;
    std::unique_ptr<engine::ImageTextPushButton> m_toggle;
    std::vector<std::unique_ptr<engine::ImageTextPushButton>> m_level_buttons;
    gui::ImagesCache m_images;
    std::map<std::string, std::shared_ptr<fw::Image>> m_pictures;
    std::unique_ptr<BuyInterface> m_shop;
    math::Point2<int> m_cursor{-1, -1};
    std::vector<std::shared_ptr<scene::BasicRenderer>> m_renderers;
    std::unique_ptr<level::Tutor> m_tutor;
    std::unique_ptr<CampaignManager> m_runner;
    bool m_resume;
    bool m_hovered = false;
    bool m_closing = false;
    // Seconds the room has run, the lessons' clock.
    float m_clock = 0;
    int m_pauses = 0;
};

std::shared_ptr<TrophyScreen> create_trophy_screen_view(bool resume);
std::shared_ptr<TrophyScreen> create_trophy_screen_campaign(bool resume);
// Whether the main menu's Play opens the campaign map: false only when the common skin's
// "menu/campaign" says enable="false" (the trophy room is then the hub).
bool campaign_map_enabled();

// The shop panel. Each slot shows one unbought trophy at a time (its icon, price and the
// slot's title) and may scroll through the others with two small buttons; a bought
// trophy leaves its slot, an emptied slot vanishes and the slots below glide up into
// the free places. The toggle slides the whole panel off the screen and back.
class TrophyScreen::BuyInterface {
public:
    enum class State : int { appearing = 0, shown = 1, disappearing = 2, hidden = 3 };
    using Notify = std::function<void(const core::Trophy&)>;

    struct Rect {
        float left = 0, top = 0, right = 0, bottom = 0;
    };

    class Slot {
    public:
        Slot(const BuyInterface& panel, int index, const Rect& rect);
        // The index of the trophy the slot shows: the kept one, else the first unbought
        // one after it, else the nearest before it; the trophy count or more when every
        // trophy of the slot is bought.
        unsigned current_index() const;
        bool has_current() const { return current_index() < trophies.size(); }
        // From start, walking by step past bought trophies: the first unbought index
        // (-1 or the count when there is none).
        int find_unbought(int start, int step) const;
        void select_prev();
        void select_next();
        bool bought(int index) const;

        const BuyInterface& panel;
        int index;
        Rect rect;
        std::vector<core::Trophy> trophies;
        std::vector<std::shared_ptr<fw::MemoryImage>> price_images;
        math::Point2F home;
        math::Point2F target;
        lib::Movement movement;
        mutable unsigned kept = 0;
        std::shared_ptr<fw::MemoryImage> title;
        std::unique_ptr<engine::ImageTextPushButton> left;
        std::unique_ptr<engine::ImageTextPushButton> right;
        PictureMover left_mover;
        PictureMover right_mover;
    };

    BuyInterface(TrophyScreen& owner, std::shared_ptr<core::CampaignPlayer> player,
                 engine::ImageTextPushButton* toggle_button);
    ~BuyInterface();

    // The slots of the progress's current chapter (none without one).
    void update_chapter();
    void update(float dt);
    void draw(fw::Graphics& graphics);
    void toggle();
    void set_shown();
    void set_hidden();
    // Off for good: the panel stays hidden and its toggle too.
    void disable_toggle();
    std::optional<core::Trophy> trophy_at(const math::Point2<int>& point) const;
    // Asks to buy the trophy under the point; notify runs when the player confirms.
    void on_select(const math::Point2<int>& point, Notify notify);
    // Hands every free current trophy to notify, and the next ones while they are free.
    void take_free_trophies(const Notify& notify);
    std::vector<core::Trophy> all_trophies() const;
    // The player's bought trophies of the loaded chapter, in the order of purchase.
    std::vector<core::Trophy> bought_trophies() const;
    // The slot of that index; an empty one (logged) when there is none.
    Slot& slot(int index);
    const std::vector<std::shared_ptr<Slot>>& slots() const { return m_slots; }
    bool is_moving() const { return m_state == State::appearing || m_state == State::disappearing; }
    State state() const { return m_state; }
    // The chapter of the loaded slots: -1 for the shop without chapter, -2 before any.
    int chapter() const { return m_chapter; }
    math::Point2F position() const { return {m_x, m_y}; }
    bool toggle_disabled() const { return m_toggle_disabled; }
    const core::CampaignPlayer* player() const { return m_player.get(); }
    void clear_images() { m_icons.clear(); }

private:
    void load_slots(int chapter);
    std::shared_ptr<Slot> load_slot(const std::string& base, int chapter, int k);
    void show_controls();
    void hide_controls();
    void set_toggle_look(const char* look);
    void update_slot(Slot& slot, const Slot& home_slot, float dt);
    void draw_slot(fw::Graphics& graphics, const Slot& slot);
    std::shared_ptr<fw::Image> image(const std::string& path);

    TrophyScreen& m_owner;
    std::shared_ptr<core::CampaignPlayer> m_player;
    engine::ImageTextPushButton* m_toggle;
    gui::ImagesCache m_images;
    std::map<std::string, std::shared_ptr<fw::Image>> m_icons;
    std::vector<std::shared_ptr<Slot>> m_slots;
    int m_chapter = -2;
    State m_state = State::shown;
    float m_x = 0, m_y = 0;
    lib::Movement m_slide;
    math::Point2<int> m_shown_at{0, 0};
    math::Point2<int> m_hidden_at{0, 0};
    math::Point2<int> m_toggle_home{0, 0};
    bool m_toggle_disabled = false;
    math::Point2<int> m_price_centre{0, 0};
    math::Point2<int> m_title_centre{0, 0};
    fw::Color m_price_colour;
    fw::Color m_title_colour;
    std::shared_ptr<fw::Image> m_panel_image;
};

// Asks whether to buy a trophy: its name, price and icon, OK and Cancel. OK is disabled
// while the coins are short; confirming hands the trophy to the notify and closes.
class TrophyBuyScreen : public shell::ModalScreenWithText {
public:
    static constexpr const char* node = "menu/TrophyBuyScreen";
    TrophyBuyScreen(const core::Trophy& trophy, std::shared_ptr<core::CampaignPlayer> player);
    ~TrophyBuyScreen() override;
    void set_notify(std::function<void(const core::Trophy&)> notify) { m_notify = std::move(notify); }
    void on_resources_ready() override;
    void on_forward() override;
    void on_escape() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;
    const core::Trophy& trophy() const { return m_trophy; }
    // Null until the resources are ready.
    engine::ImageTextPushButton* ok_button() const { return m_ok.get(); }
    engine::ImageTextPushButton* cancel_button() const { return m_cancel.get(); }

private:
    std::shared_ptr<core::CampaignPlayer> m_player;
    gui::ImagesCache m_images;
    std::shared_ptr<fw::Image> m_icon;
    bool m_icon_tried = false;
    core::Trophy m_trophy;
    std::function<void(const core::Trophy&)> m_notify;
    std::unique_ptr<engine::ImageTextPushButton> m_ok;
    std::unique_ptr<engine::ImageTextPushButton> m_cancel;
    bool m_answered = false;
};

} // namespace korvo::game::menu
