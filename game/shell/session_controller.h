#pragma once
// The session controller: the one way game code changes the screen stack. Every
// request is queued by the screen system and applied at its next step, in the order
// the requests were made; nothing is merged or dropped. The controller also owns the
// player session that the screens reach through it, and it starts the game: the
// main menu, then the logo screen on top of it, so that the logo shows first.
//
//   korvo::game::shell::push_screen(std::make_shared<OptionsScreen>(...));
//   korvo::game::shell::pop_screen();
#include <functional>
#include <memory>
#include <string>

namespace korvo::screens {
class Screen;
class ScreenSystem;
} // namespace korvo::screens
namespace korvo::game::core {
class ProfilesList;
class Session;
} // namespace korvo::game::core

namespace korvo::game::shell {

class SessionControllerBase_Impl_;

class SessionControllerBase {
public:
    virtual ~SessionControllerBase();
    SessionControllerBase(const SessionControllerBase&) = delete;
    SessionControllerBase& operator=(const SessionControllerBase&) = delete;

    // Requests the first screens.
    virtual void start() = 0;
    // Once per step of the screen system, after its walk.
    virtual void on_step() {}

    core::Session& session();
    void push(const std::shared_ptr<screens::Screen>& screen);
    void push_modal(const std::shared_ptr<screens::Screen>& screen);
    void pop();
    // The step time is not needed by the single-player session.
    void update(float seconds);

    screens::ScreenSystem& screen_system() const;

protected:
    explicit SessionControllerBase(SessionControllerBase_Impl_* impl);
    SessionControllerBase_Impl_* m;
};

class SingleSessionController : public SessionControllerBase {
public:
    // The session lives as long as the controller; its files go below save_root.
    SingleSessionController(screens::ScreenSystem& system, core::ProfilesList& profiles, const std::string& save_root);
    ~SingleSessionController() override;

    // Pushes the main menu and the logo screen above it, and initialises the cursors.
    void start() override;
};

// The main menu the session starts with: the shell's least menu unless the program
// installs the menu of a layer above (an empty maker puts the shell's back).
using MainMenuMaker = std::function<std::shared_ptr<screens::Screen>()>;
void set_main_menu_maker(MainMenuMaker maker);

// The requests of code that has no controller at hand: they act on the controller of
// the game's screen system (logged, and nothing done, when there is none).
void push_screen(const std::shared_ptr<screens::Screen>& screen);
void push_modal_screen(const std::shared_ptr<screens::Screen>& screen);
void pop_screen();

// The story speaks to the one who plays: every "%name%" of the text becomes the logged-in
// player's name (the text as it is without a player).
std::wstring with_player_name(std::wstring text);

} // namespace korvo::game::shell
