// The screens announced for one level alone: the desktop's own creator keeps them apart
// from the application's, and the level's reset drops them without touching what the
// application's creator holds for others.
#include "desktop_fixture.h"

#include "base/log_capture.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace korvo::test;

TEST_F(LevelDesktop, TheLevelsOwnAnnouncementsGoWithItsResetAndNoOthers)
{
    open();
    LogCapture log; // the creators log what they are told
    const auto dialog = [](const char* id) {
        return std::make_shared<shell::DialogScreenData>(nullptr, shell::GameScreenData::start_dialog_skin, id, 0);
    };
    shell::ScreensBackgroundCreator& own = desktop->background_creator();
    shell::ScreensBackgroundCreator& application = shell::screens_background_creator();
    const std::size_t application_before = application.entries().size();
    own.start_screen_creation(dialog("intro"));
    own.start_screen_creation(dialog("intro"));
    own.start_screen_creation(dialog("outro"));
    application.start_screen_creation(dialog("elsewhere"));
    EXPECT_EQ(own.entries().size(), 2u) << "the same data announced twice is one entry used twice";

    desktop->reset_level();
    EXPECT_TRUE(own.entries().empty());
    EXPECT_EQ(application.entries().size(), application_before + 1) << "the application's creator keeps its own";
    application.cancel_screen_creation(dialog("elsewhere"));
}

} // namespace
