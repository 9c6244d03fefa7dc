/*
 * Turns a reported save failure into a timed band. The update step stores the clock and moves the
 * end time on when an untold failure is taken; drawing only compares those two stored times, so
 * update has to run with the current clock for the band to appear and go.
 */
#include "game/shell/save_failure_notice.h"

#include "engine/gui/skin.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "k/save_journal.h"

#include <algorithm>

namespace korvo::game::shell {

void SaveFailureNotice::update(float now)
{
    m_now = now;
    if (take_untold_save_failure())
        m_until = now + shown_seconds;
}

std::wstring SaveFailureNotice::text()
{
    const engine::Skin* skin = engine::skin();
    if (skin && skin->text_exist(text_key))
        return skin->text(text_key);
    return L"Your progress could not be saved. Check that the disk has room.";
}

void SaveFailureNotice::draw(fw::Graphics& graphics, int width) const
{
    if (!showing())
        return;
    const engine::Skin* skin = engine::skin();
    std::shared_ptr<fw::Font> font = skin ? skin->font_no_throw(font_id) : nullptr;
    if (!font && skin)
        font = skin->font_no_throw("DebugFont");
    const int height = font ? font->height() * 2 : 24;
    const fw::Color kept = graphics.GetColor();
    graphics.SetColor(fw::Color(0, 0, 0, 200));
    graphics.FillRect(0, 0, width, height);
    if (font) {
        graphics.SetFont(font);
        graphics.SetColor(fw::Color(255, 230, 120, 255));
        const std::wstring words = text();
        // Centres the words but keeps 4 pixels at the left: in a width of 800, words 300 wide
        // start at 250 and words 900 wide at 4.
        const int x = std::max(4, (width - font->string_width(words)) / 2);
        graphics.DrawString(words, x, height / 2 + font->ascent() / 2);
    }
    graphics.SetColor(kept);
}

} // namespace korvo::game::shell
