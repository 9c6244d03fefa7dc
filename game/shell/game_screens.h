#pragma once
// The bases of the game's screens over the engine's BasicScreen, and the least
// screens the shell itself shows until their own screens land: the main menu, the
// close confirmation, a picture that reacts to a click and the loading screen.
//
// Every game screen may name a playlist in the common skin ("playlist" and
// "playlist_random" of its node); the playlist is switched to at the screen's next
// draw after it was made or became active again, and a playlist that already plays is
// not restarted. A dialog node with a "type" takes its look from the shared style
// "menu/dialogs/" + type and its texts ("/@title", "/@text") from its own node.
#include "engine/gui/basic_screen.h"
#include "engine/gui/loading_screen.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
}
namespace korvo::engine {
class ImageTextPushButton;
class PushScreenEffect;
class Skin;
class TextSpot;
class TextSpotProp;
} // namespace korvo::engine
namespace korvo::engine::a3d {
class AnimationRender;
}

namespace korvo::game::shell {

// "menu/dialogs/" + the skin's "type" of the node, or empty when it has none.
std::string screen_type_skin_path(const std::string& path);
// The shared style of a typed dialog node, else the node itself.
std::string modal_screen_skin_path(const std::string& path);

// Makes a screen's show effect from its skin path (none: the screen appears at once).
// The layer that builds the effects installs it at start-up; until then no screen has one.
using PushEffectFactory =
    std::function<std::unique_ptr<engine::PushScreenEffect>(engine::BasicScreen* screen, const std::string& skin_path)>;
void set_push_effect_factory(PushEffectFactory factory);

// Loads the skin's resource group of that name at once, for a screen whose controls take
// their fonts and images from the resource list as they are built: a group that cannot
// be loaded is logged, and the screen goes on with what it finds. Nothing without a skin.
void load_resource_group_now(const engine::Skin* skin, const std::string& group);

class BasicScreen : public engine::BasicScreen {
public:
    explicit BasicScreen(const std::string& skin_path);
    ~BasicScreen() override;

    // The screen's push effect, made once with the screen and run at every show.
    engine::ScreenEffect* create_show_effect() override;

    // The same path changes nothing; play_now switches the music at once.
    void set_playlist(const std::string& path, bool play_now);
    void set_playlist_shuffle(bool shuffle) { m_playlist_random = shuffle; }
    const std::string& playlist() const { return m_playlist; }
    bool play_pending() const { return m_play_pending; }

    std::shared_ptr<engine::GrmLoadingScreen> create_loading_screen() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;

protected:
    void on_activated() override;
    void on_deactivated() override;
    void play_pending_playlist();

private:
    std::string m_playlist;
    bool m_playlist_random = false;
    bool m_play_pending = false;
    std::unique_ptr<engine::PushScreenEffect> m_show_effect;
};

class BasicModalScreen : public BasicScreen {
public:
    using BasicScreen::BasicScreen;
};

// A modal dialog with a title and a text laid out by the dialog's style.
class ModalScreenWithText : public BasicModalScreen {
public:
    explicit ModalScreenWithText(const std::string& skin_path);
    ~ModalScreenWithText() override;

    // A non-empty text wins over the language text of the node.
    void set_text(const std::wstring& text);
    // A title given here stays over the node's own.
    void set_title(const std::wstring& title);
    void load_texts(const std::string& path);
    void place_title();

    const std::string& dialog_skin_path() const { return m_screen_skin_path; }
    std::wstring title_text() const;
    std::wstring body_text() const;

    void on_resources_ready() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;

protected:
    void on_calculate() override;

private:
    void make_spots();
    int layout_width() const;

    std::shared_ptr<fw::Image> m_background;
    std::shared_ptr<engine::TextSpot> m_title;
    // The text is editable in place and restyled through the language properties.
    std::unique_ptr<engine::TextSpotProp> m_text_prop;
    std::shared_ptr<engine::TextSpot> m_text;
    std::string m_screen_skin_path;
    std::string m_screen_type_skin_path;
};

// A dialog with a row of named buttons, each laid out by the skin node of the
// dialog's path + "/" + its name. A button that closes the dialog asks for the close
// first and then runs its notify.
class ScreenWithTextAndButtons : public ModalScreenWithText {
public:
    explicit ScreenWithTextAndButtons(const std::string& skin_path);
    ~ScreenWithTextAndButtons() override;

    void add_button(const std::string& name, std::function<void()> notify, bool close_on_click);
    // What a click on the button of that index does; an index out of range does nothing.
    void on_button_click(std::size_t index);
    std::size_t button_count() const { return m_buttons.size(); }
    engine::ImageTextPushButton* button(std::size_t index) const;

private:
    struct ButtonEntry {
        std::shared_ptr<engine::ImageTextPushButton> button;
        std::function<void()> notify;
        bool close_on_click = false;
    };
    std::string m_buttons_skin_path;
    std::vector<ButtonEntry> m_buttons;
};

// "Do you really want to quit?": Enter or its OK button confirms, Esc or its cancel
// button cancels; either closes the dialog.
class ConfirmCloseGameScreen : public ScreenWithTextAndButtons {
public:
    static constexpr const char* node = "menu/confirm-close-game";
    ConfirmCloseGameScreen();
    void set_notify(std::function<void()> notify) { m_notify = std::move(notify); }
    void set_cancel_notify(std::function<void()> notify) { m_cancel = std::move(notify); }
    void confirm();
    void cancel();
    void on_escape() override { cancel(); }
    void on_forward() override { confirm(); }

protected:
    void on_activated() override;
    void on_deactivated() override;

private:
    void answer(const std::function<void()>& notify);
    std::function<void()> m_notify, m_cancel;
    bool m_answered = false;
    bool m_cursor_shown = false;
};
std::shared_ptr<ConfirmCloseGameScreen> create_confirm_close_game_screen();

// A full-window picture; a click on it runs the callback.
class ScreenWithImage : public BasicScreen {
public:
    ScreenWithImage(std::shared_ptr<fw::Image> image, std::function<void()> on_click);
    void on_screen_control_draw(fw::Graphics& graphics) override;
    void on_select() override;

private:
    std::shared_ptr<fw::Image> m_image;
    std::function<void()> m_on_click;
};
std::shared_ptr<ScreenWithImage> make_screen_with_image(std::shared_ptr<fw::Image> image,
                                                        std::function<void()> on_click);

// A line of text laid out by the skin node (its font, colour, position and dimensions),
// centred, holding the language text of the node; null without a skin.
std::shared_ptr<engine::TextSpot> make_skin_title(const std::string& node_path);

// The least main menu: its skin's background and title; Esc asks to quit. It prepares
// the application's menu state each time it becomes active.
class MainMenuScreen : public BasicScreen {
public:
    static constexpr const char* node = "menu/main";
    MainMenuScreen();
    ~MainMenuScreen() override;
    void on_resources_ready() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;
    void on_escape() override;

protected:
    void on_activated() override;

private:
    std::shared_ptr<fw::Image> m_background;
    std::shared_ptr<engine::TextSpot> m_title;
};

// The loading screen of every game screen: the scene animation
// "data/Gui/load_a3d/loading.a3d" plays in a loop, driven by the logic step, while the
// groups load.
class LoadingScreen : public engine::GrmLoadingScreen {
public:
    static constexpr const char* animation_path = "data/Gui/load_a3d/loading.a3d";
    LoadingScreen();
    ~LoadingScreen() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;
    // The animation's time (0 without an animation).
    float animation_time() const;
    bool has_animation() const { return m_render != nullptr; }

protected:
    void on_calculate() override;
    // A group that cannot be started (a missing resource list) is logged and the screen
    // goes on without it rather than ending the game.
    Preload start_loading(const std::set<std::string>& groups) override;

private:
    std::shared_ptr<engine::a3d::AnimationRender> m_render;
};
using ALLoadingScreen = LoadingScreen;

} // namespace korvo::game::shell
