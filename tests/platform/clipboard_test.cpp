// The clipboard: UTF-8 text in and out, with the system's clipboard when the video
// subsystem runs and the process's own without it.
#include "platform/window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Puts back the clipboard's text and the video subsystem's state of before.
struct ClipboardState {
    bool had_video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    std::string text = platform::os::clipboard_text();
    ~ClipboardState()
    {
        platform::os::set_clipboard_text(text);
        const bool video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
        if (video && !had_video)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        else if (!video && had_video)
            SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
};

TEST(Clipboard, keeps_utf8_text_with_and_without_the_video_subsystem)
{
    ClipboardState state;
    const std::string texts[] = {"Ёжик в тумане", "a\tb\nc", "😀", ""};
    for (bool video : {false, true}) {
        if (video)
            ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
        else if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        for (const std::string& text : texts) {
            SCOPED_TRACE(std::string(video ? "video: " : "headless: ") + text);
            EXPECT_TRUE(platform::os::set_clipboard_text(text));
            EXPECT_EQ(text, platform::os::clipboard_text());
        }
    }
}

} // namespace
