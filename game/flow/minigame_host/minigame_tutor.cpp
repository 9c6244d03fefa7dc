/*
 * Holds one program-wide maker of lesson objects that callers can swap, and runs it on request.
 */
#include "game/flow/minigame_host/minigame_tutor.h"

namespace korvo::game::flow {

namespace {

// Built on first use, so a call made during static initialisation elsewhere still finds a
// constructed maker.
MiniGameLessonsMaker& lessons_maker()
{
    static MiniGameLessonsMaker maker;
    return maker;
}

} // namespace

MiniGameLessonsMaker set_mini_game_lessons_maker(MiniGameLessonsMaker maker)
{
    MiniGameLessonsMaker previous = std::move(lessons_maker());
    lessons_maker() = std::move(maker);
    return previous;
}

std::unique_ptr<MiniGameLessons> make_mini_game_lessons(MiniGameScreen& screen)
{
    const MiniGameLessonsMaker& maker = lessons_maker();
    return maker ? maker(screen) : nullptr;
}

} // namespace korvo::game::flow
