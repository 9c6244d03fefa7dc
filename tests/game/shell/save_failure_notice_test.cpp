// The notice of a failed save: shown over the screen once per run of failures, for its
// time, and then no more until a save fails again.
#include "game/shell/save_failure_notice.h"

#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/save_journal.h"

#include <gtest/gtest.h>

namespace {

using korvo::game::shell::SaveFailureNotice;

// The alpha of the screen's top left pixel after the notice was drawn over a clear screen.
int top_alpha(const SaveFailureNotice& notice)
{
    fw::MemoryImage screen(64, 48);
    screen.Fill(0);
    fw::Graphics graphics(&screen);
    notice.draw(graphics, 64);
    return int(screen.GetBits()[0] >> 24);
}

TEST(SaveFailureNotice, AFailedSaveIsShownOnceForItsTime)
{
    korvo::SaveJournalGuard journal;
    korvo::set_save_journal_path("");
    (void)korvo::take_untold_save_failure();
    SaveFailureNotice notice;
    notice.update(10);
    EXPECT_FALSE(notice.showing());
    EXPECT_EQ(top_alpha(notice), 0) << "nothing is drawn without a failure";

    korvo::note_save_failure("saves/profiles.dat", "writing it failed");
    korvo::note_save_failure("saves/results.bin", "writing it failed");
    notice.update(11);
    EXPECT_TRUE(notice.showing());
    EXPECT_GT(top_alpha(notice), 0) << "a band over the screen";
    notice.update(11 + SaveFailureNotice::shown_seconds - 0.1f);
    EXPECT_TRUE(notice.showing());
    notice.update(11 + SaveFailureNotice::shown_seconds);
    EXPECT_FALSE(notice.showing()) << "two failures at once are told once";
    notice.update(100);
    EXPECT_FALSE(notice.showing());

    korvo::note_save_failure("saves/profiles.dat", "writing it failed");
    notice.update(101);
    EXPECT_TRUE(notice.showing()) << "a later failure is told again";
    EXPECT_FALSE(SaveFailureNotice::text().empty());
}

} // namespace
