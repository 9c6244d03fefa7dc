#pragma once
// The screen factory: builds the screens that need prepared data from their screen
// data (screen_data.h), and the screens around a level by their names. The shell
// cannot know those screens (they live in the layers above it), so each layer
// registers its makers at start-up; what nobody registered is logged ("screen") and
// answered with no screen.
//
// The creator also counts screen data announced in advance: each announcement counts
// one use up, each creation or cancellation one down, and the entry goes at 0.
//
//   ScreenMakerRegistration game{screen_data_game, [](const ScreenDataPtr& d) { ... }};
//   auto screen = screens_background_creator().create_screen(data);
//   auto pause = make_named_screen({screen_game_pause, [](int) { resume(); }});
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Graphics;
}
namespace korvo::screens {
class Screen;
}
namespace korvo::game::logic {
class GameMessage;
}

namespace korvo::game::shell {

class ScreenDataBasic;
using ScreenDataPtr = std::shared_ptr<ScreenDataBasic>;
using ScreenPtr = std::shared_ptr<screens::Screen>;

// ---- screens built from screen data, by kind ----

using ScreenMaker = std::function<ScreenPtr(const ScreenDataPtr& data)>;

// Installs a maker for a kind of screen data and gives the previous one back when it
// goes (tests install theirs over the game's).
class ScreenMakerRegistration {
public:
    ScreenMakerRegistration(unsigned kind, ScreenMaker maker);
    ~ScreenMakerRegistration();
    ScreenMakerRegistration(const ScreenMakerRegistration&) = delete;
    ScreenMakerRegistration& operator=(const ScreenMakerRegistration&) = delete;

private:
    unsigned m_kind;
    ScreenMaker m_previous;
};

// Registers for the program's lifetime (start-up code).
void register_screen_maker(unsigned kind, ScreenMaker maker);
// Whether screens of that kind of data can be built at all.
bool has_screen_maker(unsigned kind);

class ScreensBackgroundCreator {
public:
    ScreensBackgroundCreator() = default;
    ~ScreensBackgroundCreator();
    ScreensBackgroundCreator(const ScreensBackgroundCreator&) = delete;
    ScreensBackgroundCreator& operator=(const ScreensBackgroundCreator&) = delete;

    // Announces that a screen will be made from data equal to this one.
    void start_screen_creation(const ScreenDataPtr& data);
    // Withdraws one announcement.
    void cancel_screen_creation(const ScreenDataPtr& data);
    // The screen of the data's kind, or none (logged). An announced entry counts down.
    ScreenPtr create_screen(const ScreenDataPtr& data);
    // Every screen is built on the main thread from the data it is given, so nothing is
    // ever being loaded ahead: always 0.
    int loading_state(const ScreenDataPtr& data) const;
    void reset_usings();
    void cancel_all();

    struct Entry {
        ScreenDataPtr screen_data;
        unsigned using_num = 0;
    };
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    // The first entry whose data equals the given one; -1 when none.
    int find(const ScreenDataBasic& data) const;
    void erase(std::size_t index);

    std::vector<Entry> m_entries;
};

// The application's creator (one for the program).
ScreensBackgroundCreator& screens_background_creator();

// The developers' overlay of what is prepared ahead ("debug/@debug_out" on the story
// screens): a line for each entry of the application's creator, its data's name and its
// use count, in the debug font from the top left corner down.
void draw_screens_loader_info(fw::Graphics& graphics);

// ---- the screens around a level, by name ----

// Names of the screens the level screen asks for.
inline constexpr const char* screen_game_pause = "game_pause";
inline constexpr const char* screen_game_break = "game_break";
inline constexpr const char* screen_mission_failed = "mission_failed";
inline constexpr const char* screen_take_object = "take_object";
inline constexpr const char* screen_options = "options";

// Button ids every named screen reports through on_button.
enum NamedScreenButton : int {
    named_button_continue = 0, // also: yes, restart, OK
    named_button_options = 1,
    named_button_exit = 2,     // also: no, cancel
};

struct ScreenRequest {
    std::string name;
    // A button of the screen was pressed; the screen is popped by whoever answers.
    std::function<void(int button)> on_button;
    // The text a message or a confirmation shows.
    std::wstring text;
    // The skin node the screen takes its look from (empty: the screen's own).
    std::string skin_path;
    // The level's message a message screen shows.
    std::shared_ptr<logic::GameMessage> message;
};

using NamedScreenMaker = std::function<ScreenPtr(const ScreenRequest& request)>;

class NamedScreenRegistration {
public:
    NamedScreenRegistration(std::string name, NamedScreenMaker maker);
    ~NamedScreenRegistration();
    NamedScreenRegistration(const NamedScreenRegistration&) = delete;
    NamedScreenRegistration& operator=(const NamedScreenRegistration&) = delete;

private:
    std::string m_name;
    NamedScreenMaker m_previous;
};

void register_named_screen(const std::string& name, NamedScreenMaker maker);
bool has_named_screen(const std::string& name);
// The screen of that name, or none (logged "screen").
ScreenPtr make_named_screen(const ScreenRequest& request);

} // namespace korvo::game::shell
