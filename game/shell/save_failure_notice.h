#pragma once
// The player's notice that progress could not be saved: when a save has failed since the
// player was last told, a band with the language text "menu/save_failed" (or its English
// words) lies over whatever the screen shows for a few seconds, once per run of failures.
#include <string>

namespace fw {
class Graphics;
}

namespace korvo::game::shell {

class SaveFailureNotice {
public:
    static constexpr float shown_seconds = 6.0f;
    static constexpr const char* text_key = "menu/save_failed";
    static constexpr const char* font_id = "menu/dialogs/question/text/font";

    // Takes a failed save the player was not told of yet and shows the notice from now on
    // (the application's clock, in seconds).
    void update(float now);
    // Over everything else, across the top of a screen of that width.
    void draw(fw::Graphics& graphics, int width) const;
    bool showing() const { return m_now < m_until; }
    static std::wstring text();

private:
    float m_now = 0;
    float m_until = 0;
};

} // namespace korvo::game::shell
