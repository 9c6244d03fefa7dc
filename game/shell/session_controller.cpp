// The session controller and the screen requests.
#include "session_controller.h"

#include "game_screen_system.h"
#include "game_screens.h"

#include "engine/gui/logo_screen.h"
#include "engine/gui/screen_system.h"
#include "game/core/campaign/session.h"
#include "game/gui/cursor_manager.h"
#include "k/io/file.h"
#include "k/log.h"

namespace korvo::game::shell {

// Holds what each controller works with. The session pointer starts null and the derived class has
// to set it in its constructor, since session() follows it unchecked. The destructor is virtual
// because the controller deletes the object through this base.
class SessionControllerBase_Impl_ {
public:
    SessionControllerBase_Impl_(screens::ScreenSystem& system, core::ProfilesList& profiles)
        : system(system), profiles(profiles)
    {
    }
    virtual ~SessionControllerBase_Impl_() = default;

    screens::ScreenSystem& system;
    core::ProfilesList& profiles;
    core::Session* session = nullptr;
};

namespace {

class SingleSessionImpl : public SessionControllerBase_Impl_ {
public:
    SingleSessionImpl(screens::ScreenSystem& system, core::ProfilesList& profiles, const std::string& save_root)
        : SessionControllerBase_Impl_(system, profiles), single(profiles, save_root)
    {
        // Set in the body, when the member it points to has been built; the base part is
        // constructed before that member.
        session = &single;
    }
    core::SingleSession single;
};

} // namespace

// Takes ownership of the object, which the destructor deletes.
SessionControllerBase::SessionControllerBase(SessionControllerBase_Impl_* impl) : m(impl) {}
SessionControllerBase::~SessionControllerBase() { delete m; }

core::Session& SessionControllerBase::session() { return *m->session; }
screens::ScreenSystem& SessionControllerBase::screen_system() const { return m->system; }
void SessionControllerBase::push(const std::shared_ptr<screens::Screen>& screen) { m->system.push(screen); }
void SessionControllerBase::push_modal(const std::shared_ptr<screens::Screen>& screen) { m->system.push_modal(screen); }
void SessionControllerBase::pop() { m->system.pop_top(); }
// The elapsed time is not used: each update is one on_step().
void SessionControllerBase::update(float) { on_step(); }

SingleSessionController::SingleSessionController(screens::ScreenSystem& system, core::ProfilesList& profiles,
                                                 const std::string& save_root)
    : SessionControllerBase(new SingleSessionImpl(system, profiles, save_root))
{
}

SingleSessionController::~SingleSessionController() = default;

namespace {
MainMenuMaker& main_menu_maker()
{
    static MainMenuMaker maker;
    return maker;
}
} // namespace

// Read once in start(), so it has to be set before then to have an effect.
void set_main_menu_maker(MainMenuMaker maker) { main_menu_maker() = std::move(maker); }

void SingleSessionController::start()
{
    const MainMenuMaker& maker = main_menu_maker();
    // With no maker, or one that returns null, the built-in menu is used.
    std::shared_ptr<screens::Screen> menu = maker ? maker() : nullptr;
    push(menu ? menu : std::make_shared<MainMenuScreen>());
    // Pushed after the menu so that the logo lies on top and the menu is there once it is popped.
    push(std::make_shared<engine::DefaultLogoScreen>());
    // Only the shell's own screen system has a cursor manager; with any other the step is skipped.
    if (auto* game_screens = dynamic_cast<ScreenSystem*>(&m->system))
        game_screens->cursor_manager().init();
}

// Without a controller the request is dropped and the caller is not told; the modal push and the
// pop below do the same.
void push_screen(const std::shared_ptr<screens::Screen>& screen)
{
    if (SessionControllerBase* controller = session_controller())
        controller->push(screen);
}

void push_modal_screen(const std::shared_ptr<screens::Screen>& screen)
{
    if (SessionControllerBase* controller = session_controller())
        controller->push_modal(screen);
}

void pop_screen()
{
    if (SessionControllerBase* controller = session_controller())
        controller->pop();
}

std::wstring with_player_name(std::wstring text)
{
    static const std::wstring placeholder = L"%name%";
    SessionControllerBase* controller = session_controller();
    core::Session* session = controller ? &controller->session() : nullptr;
    // Without a current profile the text goes back with its placeholder still in it.
    if (!session || !session->has_current_profile() || !session->current_profile())
        return text;
    const std::wstring name = korvo::to_wide(session->current_profile()->name());
    // The search goes on behind the inserted name, so a name that itself contains the placeholder
    // is not expanded again and the loop ends. In "Hi %name%!" with "Ann", the match is at 3 and
    // the search resumes at 6.
    for (std::size_t at = text.find(placeholder); at != std::wstring::npos; at = text.find(placeholder, at + name.size()))
        text.replace(at, placeholder.size(), name);
    return text;
}

} // namespace korvo::game::shell
