#pragma once
// The lessons of a mini-game screen. The tutorial stands above the host: it gives the
// host a maker of the screen's lesson manager at start-up, and the screen updates what
// it made each frame while its game plays (neither completed nor paused). The lessons
// hear of the game through the packets the host and its games send on the session's
// channel: the win (18), help (19), the game's tutorial hooks (20, 21), a pipe test that
// did not finish the game (59) and the pick lock's warnings and results (62 to 65).
// Without a maker (a host on its own, as in its tests) the screen teaches nothing.
//
//   set_mini_game_lessons_maker([](MiniGameScreen& screen) { return make_lessons(screen); });
#include <functional>
#include <memory>

namespace korvo::game::flow {

class MiniGameScreen;

class MiniGameLessons {
public:
    virtual ~MiniGameLessons() = default;
    virtual void update() = 0;
};

using MiniGameLessonsMaker = std::function<std::unique_ptr<MiniGameLessons>(MiniGameScreen& screen)>;

// Sets the maker the screens made from now on use; answers the one it replaces.
MiniGameLessonsMaker set_mini_game_lessons_maker(MiniGameLessonsMaker maker);
// The screen's lessons, none without a maker.
std::unique_ptr<MiniGameLessons> make_mini_game_lessons(MiniGameScreen& screen);

} // namespace korvo::game::flow
