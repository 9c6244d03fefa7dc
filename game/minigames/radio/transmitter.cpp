/*
 * Turns timed presses of one switch into symbols, matches them against the current letter's code
 * and draws the outcome. press notes the clock; release measures the hold, judges the symbol and
 * lets add_completed_chars move the message on. Both set starting values for the fades, update
 * advances the clock and works out the alphas, and draw only reads them. The big character starts
 * to appear once the last symbol is fully shown, and the sent text leaves that character out
 * meanwhile. set_settings keeps the progress as it is, so reset has to follow it when the message
 * changes.
 */
#include "game/minigames/radio/transmitter.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/radio/radio_settings.h"
#include "k/log.h"

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <limits>

namespace korvo::radio {

namespace {

constexpr const char* switch_sound = "data/sound/game/MiniGames/Radio/transmitter_switch";
constexpr const char* char_add_sound = "data/sound/game/MiniGames/Radio/message_char_add";
constexpr float opaque = 255;
// The copy of the message drawn for developers lies this far below it.
constexpr int debug_message_offset = 20;

// The value is built on the first call, not during static initialisation, and all transmitters
// share it.
const engine::ConfigValueReadOnly<bool>& debug_out()
{
    static engine::ConfigValueReadOnly<bool> value("debug/@debug_out", false);
    return value;
}

// Goes through wint_t because that is what towlower takes; which letters it can convert depends on
// the C locale in force.
wchar_t lower(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c))); }

// Gives null when there is no skin or the id is empty, so callers test the font before measuring
// or drawing with it.
std::shared_ptr<fw::Font> font_of(const std::string& id)
{
    const engine::Skin* skin = engine::skin();
    return skin && !id.empty() ? skin->font_no_throw(id) : nullptr;
}

// For fonts whose absence should be reported; it still returns null after the failed check, and
// the caller then draws nothing.
std::shared_ptr<fw::Font> checked_font(const std::string& id)
{
    auto font = font_of(id);
    soft_check(font != nullptr, "font");
    return font;
}

int width(const fw::Font& font, std::wstring_view text) { return font.string_width(text); }

// Truncated; a fade whose times are no numbers is not shown.
fw::Color with_alpha(fw::Color color, float alpha)
{
    // NaN fails the comparison and so ends as 0, which keeps it away from the integer cast.
    color.m_alpha = alpha >= 0 ? static_cast<std::int32_t>(std::min(alpha, 255.0f)) : 0;
    return color;
}

fw::Color between(const fw::Color& from, const fw::Color& to, float share)
{
    auto part = [share](std::int32_t a, std::int32_t b) {
        return static_cast<std::int32_t>(float(a) + float(b - a) * share);
    };
    return {part(from.m_red, to.m_red), part(from.m_green, to.m_green), part(from.m_blue, to.m_blue),
            part(from.m_alpha, to.m_alpha)};
}

// Leaves its font and colour set on the graphics; draw puts the caller's font back at its end.
// Empty text returns before either is touched.
void draw_text(fw::Graphics& graphics, const std::shared_ptr<fw::Font>& font, std::wstring_view text,
               const fw::Color& color, int x, int y)
{
    if (text.empty())
        return;
    graphics.SetFont(font);
    graphics.SetColor(color);
    graphics.DrawString(text, x, y);
}

// The text centred on the point's x, its baseline at the point's y.
void draw_centred(fw::Graphics& graphics, const std::shared_ptr<fw::Font>& font, std::wstring_view text,
                  const fw::Color& color, const math::Vector2I& at)
{
    draw_text(graphics, font, text, color, at.x - width(*font, text) / 2, at.y);
}

// Copies byte by byte, which is enough for dots and dashes but would not decode multi-byte text.
std::wstring widened(const std::string& code) { return std::wstring(code.begin(), code.end()); }

} // namespace

// The incorrect instance id stands for "no loop playing", so the first stop_switch_sound does
// nothing.
Transmitter::Transmitter(game::minigames::MiniGameBase& owner)
    : m_owner(owner), m_switch_sound(game::minigames::MiniGameBase::incorrect_sound_instance_id()),
      m_big_char_shown_time(game::minigames::mini_game_no_time)
{
}

// Calls into the owner, which therefore has to outlive the transmitter.
Transmitter::~Transmitter() { stop_switch_sound(); }

// Falls back to one shared default object, so the other methods can read settings without testing
// the pointer.
const RadioSettings& Transmitter::settings() const
{
    static const RadioSettings none;
    return m_settings ? *m_settings : none;
}

void Transmitter::set_settings(const std::shared_ptr<const RadioSettings>& settings)
{
    // A null pointer is reported but still stored; from then on settings() hands out the defaults,
    // and the rest of this method already reads through it.
    m_settings = settings;
    soft_check(m_settings != nullptr, "settings");
    m_animation.clear();
    m_animation_period = 0;
    // The name settings is the parameter here, so the method of that name needs this->.
    const auto& keys = this->settings().message_sent_complete_color_animation;
    for (const auto& [time, value] : keys)
        m_animation[time] = value;
    // The pulse lasts until the time of the key listed last. With no keys the period stays 0, and
    // update then leaves the pulse time alone.
    if (soft_check(!keys.empty(), "!settings->message_sent_complete_color_animation.keys.empty()"))
        m_animation_period = keys.back().first;
    // The message font is looked up once here, unlike the other fonts, which are looked up at each
    // draw.
    m_message_font = font_of(this->settings().message_font_id);
}

void Transmitter::reset()
{
    m_complete = false;
    m_clock = 0;
    m_message_char_index = 0;
    m_matched_symbols = 0;
    m_mistakes = 0;
    m_message_sent.clear();
    m_dots_line.clear();
    m_last_sent_alpha = opaque;
    m_dots_alpha = opaque;
    m_last_symbol_alpha = opaque;
    // With no last symbol, update skips the symbol fade and draw_last_symbol draws nothing.
    m_last_symbol = 0;
    m_wrong_input_alpha = 0;
    stop_switch_sound();
}

// Looks up the lower case form, so the alphabet's keys have to be lower case to be found.
std::string Transmitter::code_of(wchar_t character) const
{
    const Alphabet& alphabet = settings().alphabet;
    auto it = alphabet.find(lower(character));
    return it != alphabet.end() ? it->second.code : std::string();
}

// Gives 0 once the index has passed the last character, and also for an empty message.
wchar_t Transmitter::current_char() const
{
    const std::wstring& message = settings().message;
    return std::size_t(m_message_char_index) < message.size() ? message[std::size_t(m_message_char_index)] : 0;
}

void Transmitter::press()
{
    if (m_complete)
        return;
    // A wrong symbol still on screen means its dots line is left over from a failed try. After the
    // fade has ended update_symbol_fade has already cleared that line.
    const bool wrong_symbol_shown = m_last_symbol != 0 && !m_symbol_right && m_symbol_alpha > 0;
    if (!m_big_char.empty() || wrong_symbol_shown)
        m_dots_line.clear();
    // The new press cuts short whatever was fading: the line goes back to full strength, and the
    // big character gives way to its place in the sent text.
    m_dots_alpha = opaque;
    m_last_symbol = 0;
    m_last_symbol_alpha = opaque;
    m_last_sent_alpha = opaque;
    m_wrong_input_alpha = 0;
    m_big_char.clear();
    // Only update advances the clock, so a press and release between two updates measure a hold of
    // 0.
    m_press_time = m_clock;
    // A press without its release (the switch lost under the finger) keeps one loop.
    stop_switch_sound();
    m_switch_sound = m_owner.play_sound(switch_sound, true);
}

void Transmitter::release()
{
    // Moves past characters without a code before the symbol is judged, such as a space at the
    // start of the message. After this the current character has a code or the message is
    // complete, so mistakes are counted only against letters that can be keyed.
    add_completed_chars();
    if (!m_complete) {
        const float duration = m_clock - m_press_time;
        // The limit itself still counts as a dot: with a limit of 0.2, a hold of 0.2 gives '.' and
        // one of 0.21 gives '-'.
        const char symbol = duration <= settings().click_short_time ? '.' : '-';
        const std::string code = code_of(current_char());
        const bool right =
            std::size_t(m_matched_symbols) < code.size() && code[std::size_t(m_matched_symbols)] == symbol;
        // The wrong symbol joins the line too, so that it can be seen in its colour before the
        // line is cleared.
        m_dots_line += symbol;
        if (right) {
            ++m_matched_symbols;
        } else {
            ++m_mistakes;
            m_wrong_input_alpha = 0;
            // The whole letter has to be keyed again: for the code "-.-", an error at the third
            // symbol asks for the first dash next.
            m_matched_symbols = 0;
        }
        m_symbol_time = m_clock;
        m_symbol_right = right;
        // Both alphas start at 0 and update_symbol_fade raises them. The one for the dots line
        // also holds the big character back until it is opaque.
        m_symbol_alpha = 0;
        m_last_symbol = symbol;
        m_last_symbol_alpha = 0;
        // Sends the letter if this symbol was the last of its code; otherwise the loop inside
        // stops at once.
        add_completed_chars();
    }
    stop_switch_sound();
}

// Each pass compares the matched symbols with the length of the current code. After a letter is
// sent the count is 0, so the loop runs on over characters without a code and stops at the next
// letter with one. In "A B", finishing A takes the index from 0 to 2 and sends "A ".
void Transmitter::add_completed_chars()
{
    const std::wstring& message = settings().message;
    while (std::size_t(m_message_char_index) < message.size()) {
        const wchar_t character = message[std::size_t(m_message_char_index)];
        const std::size_t code_length = code_of(character).size();
        if (std::size_t(m_matched_symbols) < code_length)
            break;
        // A character without a code goes along unseen: the letter keyed before it stays
        // the one shown big, and hidden from the sent text while it is.
        if (code_length > 0) {
            m_big_char.assign(1, character);
            m_big_char_alpha = 0;
            m_big_char_shown_time = game::minigames::mini_game_no_time;
            // Taken before the character is appended, so it is the length of the text that may
            // still show: 0 for the A of "A ", which hides the space as well.
            m_big_char_index = m_message_sent.size();
            m_last_sent_alpha = 0;
        }
        m_message_sent += character;
        ++m_message_char_index;
        m_mistakes = 0;
        m_matched_symbols = 0;
        m_owner.play_sound(char_add_sound, false);
    }
    // Stands outside the loop so that an empty message becomes complete too, at the first release.
    if (std::size_t(m_message_char_index) >= message.size())
        m_complete = true;
}

// Can be called at any time and repeatedly: forgetting the id after the stop turns the next call
// into a no-op.
void Transmitter::stop_switch_sound()
{
    if (m_switch_sound == game::minigames::MiniGameBase::incorrect_sound_instance_id())
        return;
    m_owner.stop_sound(m_switch_sound);
    m_switch_sound = game::minigames::MiniGameBase::incorrect_sound_instance_id();
}

void Transmitter::update(float dt)
{
    m_clock += dt;
    if (m_last_symbol != 0)
        update_symbol_fade();
    // The comparison is exact because opaque is assigned as a value when the fade reaches its
    // shown phase, or by press.
    if (!m_big_char.empty() && m_last_symbol_alpha == opaque)
        update_big_char(dt);
    // A period of 0 would keep the loop below from ending. The subtraction holds the time in the
    // range from 0 up to, but not including, the period. The time also runs while the last letter
    // is still shown big, so the pulse may join in part way.
    if (m_complete && m_animation_period > 0) {
        m_animation_time += dt;
        while (m_animation_time >= m_animation_period)
            m_animation_time -= m_animation_period;
    }
}

// Derives the alphas from the time since the release in three phases: rising, full and falling.
// With times 0.2, 0.5 and 0.4, 0.1 after the release gives 127.5, 0.6 gives 255 and 0.9 gives
// 127.5 again.
void Transmitter::update_symbol_fade()
{
    const RadioSettings& s = settings();
    const float appearing = s.dot_and_dash_inputed_appearing_time;
    const float show = s.dot_and_dash_inputed_show_time;
    const float disappearing = s.dot_and_dash_inputed_disappearing_time;
    const float since = m_clock - m_symbol_time;
    const bool wrong = !m_symbol_right;
    if (since < appearing) {
        const float alpha = appearing <= 0 ? opaque : std::min(opaque, since / appearing * opaque);
        m_symbol_alpha = m_last_symbol_alpha = alpha;
        if (wrong)
            m_wrong_input_alpha = alpha;
    } else if (since < appearing + show) {
        m_symbol_alpha = m_last_symbol_alpha = opaque;
        if (wrong)
            m_wrong_input_alpha = opaque;
    } else {
        const float alpha =
            disappearing <= 0 ? 0 : std::max(0.0f, (1 - (since - appearing - show) / disappearing) * opaque);
        // A right symbol fades only at its large position and stays opaque in the dots line. For a
        // wrong one the line, its last symbol and the message go down together.
        m_symbol_alpha = alpha;
        if (wrong) {
            m_wrong_input_alpha = m_dots_alpha = m_last_symbol_alpha = alpha;
            if (alpha == 0)
                m_dots_line.clear();
        }
        // Ends the fade: update no longer calls this method until another release sets a symbol.
        if (m_symbol_alpha == 0)
            m_last_symbol = 0;
    }
}

void Transmitter::update_big_char(float dt)
{
    const RadioSettings& s = settings();
    if (m_big_char_alpha < opaque) {
        const float appearing = s.char_inputed_appearing_time;
        // Adds a share for each frame instead of using a start time: with an appearing time of
        // 0.5, a frame of 0.1 adds 51.
        m_big_char_alpha += appearing <= 0 ? opaque : opaque * dt / appearing;
        if (m_big_char_alpha >= opaque) {
            m_big_char_alpha = opaque;
            m_big_char_shown_time = m_clock;
        }
    }
    if (m_big_char_alpha == opaque && m_big_char_shown_time + s.char_inputed_show_time < m_clock) {
        // The character leaves the big display and shows in the sent text from the same update on.
        m_big_char.clear();
        m_dots_line.clear();
        m_last_sent_alpha = opaque;
    }
    // The dots line fades out as the letter fades in. Once the letter is gone this stays 0, and
    // press makes the line visible again.
    m_dots_alpha = opaque - m_big_char_alpha;
}

float Transmitter::complete_color_value(float time) const
{
    if (m_animation.empty())
        return 0;
    // Finds the first key at or after the time. Times up to the first key take its value and times
    // past the last key take the last one's. Between keys at 0 and 2 with values 0 and 1, time 0.5
    // gives 0.25.
    auto next = m_animation.lower_bound(time);
    if (next == m_animation.begin())
        return next->second;
    if (next == m_animation.end())
        return m_animation.rbegin()->second;
    auto previous = std::prev(next);
    // Never 0, since two keys of a map differ.
    const float span = next->first - previous->first;
    return previous->second + (next->second - previous->second) * (time - previous->first) / span;
}

wchar_t Transmitter::marked_char() const
{
    const wchar_t current = current_char();
    if (m_mistakes < mistakes_to_mark || current == 0)
        return 0;
    const Alphabet& alphabet = settings().alphabet;
    auto it = alphabet.find(lower(current));
    if (!soft_check(it != alphabet.end(), "it != settings().alphabet.end()"))
        return 0;
    // Entries that are not primary have no line in the panel, so for them the primary entry with
    // the same code is marked instead.
    if (it->second.primary)
        return it->second.display;
    for (const auto& [key, entry] : alphabet)
        if (entry.primary && entry.code == it->second.code)
            return entry.display;
    soft_check_failed("char_selected");
    return 0;
}

void Transmitter::draw(fw::Graphics& graphics) const
{
    game::gui::ColorKept kept(graphics);
    const std::shared_ptr<fw::Font> font_before = graphics.GetFont();
    draw_alphabet(graphics);
    draw_message(graphics);
    draw_message_sent(graphics);
    draw_dots_line(graphics);
    draw_last_symbol(graphics);
    draw_big_char(graphics);
    draw_wrong_input(graphics);
    graphics.SetFont(font_before);
}

void Transmitter::draw_alphabet(fw::Graphics& graphics) const
{
    const RadioSettings& s = settings();
    const auto font = font_of(s.alphabet_font_id);
    if (!font)
        return;
    const wchar_t marked = marked_char();
    // Column by column from the panel's position; a place beyond the int range is held at its end.
    auto place = [](int from, std::int64_t steps, int step) {
        const std::int64_t at = std::int64_t(from) + steps * std::int64_t(step);
        return int(std::clamp<std::int64_t>(at, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    // Counts only primary entries, so skipped ones leave no gap. With 10 to a column, the entry
    // after 23 drawn ones goes to column 2, row 3, both counted from 0.
    const std::int64_t per_column = s.alphabet_elements_num_in_col;
    std::int64_t drawn = 0;
    for (const auto& [key, entry] : s.alphabet) {
        if (!entry.primary)
            continue;
        const std::wstring line = std::wstring(1, entry.display) + L" " + widened(entry.code);
        const int x = place(s.alphabet_pos.x, drawn / per_column, s.alphabet_elements_interval.x);
        const int y = place(s.alphabet_pos.y, drawn % per_column, s.alphabet_elements_interval.y);
        draw_text(graphics, font, line, entry.display == marked ? s.alphabet_curr_char_color : s.alphabet_color, x, y);
        ++drawn;
    }
}

void Transmitter::draw_message(fw::Graphics& graphics) const
{
    if (!soft_check(m_message_font != nullptr, "font"))
        return;
    const RadioSettings& s = settings();
    const fw::Font& font = *m_message_font;
    const std::wstring& message = s.message;
    const std::size_t index = std::min(std::size_t(m_message_char_index), message.size());
    const math::RectI& rect = s.message_rect;
    const int left = rect.left + (rect.right - rect.left) / 2 - width(font, message) / 2;
    const int baseline = rect.top + (rect.bottom - rect.top) / 2;
    const std::wstring_view text(message);
    const std::wstring_view current = text.substr(index, 1);
    // The min keeps the start within the text, as substr throws for a start beyond the end. After
    // the last character this piece and the current one are empty and draw_text skips them.
    const std::wstring_view after_current = text.substr(std::min(index + 1, text.size()), 1);
    // Measures the text up to and including the character and takes off the character's own width,
    // so spacing that depends on its neighbour is counted and the pieces line up with the message
    // drawn whole.
    const int current_x = left + width(font, text.substr(0, index + 1)) - width(font, current);
    const int rest_x = left + width(font, text.substr(0, index + 2)) - width(font, after_current);
    draw_text(graphics, m_message_font, text.substr(0, index), s.message_color, left, baseline);
    draw_text(graphics, m_message_font, text.substr(std::min(index + 1, text.size())), s.message_color, rest_x,
              baseline);
    draw_text(graphics, m_message_font, current, s.message_curr_char_color, current_x, baseline);
    if (debug_out().get())
        draw_text(graphics, m_message_font, text, s.message_color, left, baseline + debug_message_offset);
}

void Transmitter::draw_message_sent(fw::Graphics& graphics) const
{
    const RadioSettings& s = settings();
    // Holds because add_completed_chars appends one character for each step of the index.
    soft_check(m_message_sent.size() == std::size_t(m_message_char_index), "message_sent.size() == message_char_index");
    std::wstring_view text(m_message_sent);
    const bool last_hidden = m_last_sent_alpha != opaque;
    if (last_hidden) {
        if (soft_check(!text.empty(), "!text.empty()"))
            text = text.substr(0, std::min(m_big_char_index, text.size()));
    }
    const auto font = font_of(s.message_sent_font_id);
    if (!font)
        return;
    // The pulse waits until the last letter shows in the sent text.
    const fw::Color color = m_complete && !last_hidden ? between(s.message_sent_color, s.message_sent_complete_color,
                                                                 complete_color_value(m_animation_time))
                                                       : s.message_sent_color;
    draw_text(graphics, font, text, color, s.message_sent_pos.x, s.message_sent_pos.y);
}

void Transmitter::draw_dots_line(fw::Graphics& graphics) const
{
    const RadioSettings& s = settings();
    const auto font = checked_font(s.dots_and_dashes_curr_font_id);
    if (!font)
        return;
    const std::wstring line = widened(m_dots_line);
    const fw::Color color = with_alpha(s.dots_and_dashes_curr_color, m_dots_alpha);
    // Centred on the full line, the newest symbol included, so the earlier ones move over as soon
    // as it is added.
    const int x = s.dots_and_dashes_curr_pos.x - width(*font, line) / 2;
    const int y = s.dots_and_dashes_curr_pos.y;
    // The last symbol needs an alpha or colour of its own while it fades in or is wrong, so it is
    // drawn apart at the line's right end.
    if (!line.empty() && (m_last_symbol_alpha < opaque || !m_symbol_right)) {
        const std::wstring_view last = std::wstring_view(line).substr(line.size() - 1);
        const fw::Color last_color = m_symbol_right ? s.dots_and_dashes_curr_color : s.dot_and_dash_inputed_wrong_color;
        draw_text(graphics, font, last, with_alpha(last_color, m_last_symbol_alpha),
                  x + width(*font, line) - width(*font, last), y);
        draw_text(graphics, font, std::wstring_view(line).substr(0, line.size() - 1), color, x, y);
        return;
    }
    draw_text(graphics, font, line, color, x, y);
}

void Transmitter::draw_last_symbol(fw::Graphics& graphics) const
{
    if (m_last_symbol == 0)
        return;
    const RadioSettings& s = settings();
    const auto font = checked_font(s.dot_and_dash_inputed.font_id);
    if (!font)
        return;
    const fw::Color color = m_symbol_right ? s.dot_and_dash_inputed.color : s.dot_and_dash_inputed_wrong_color;
    draw_centred(graphics, font, std::wstring(1, wchar_t(m_last_symbol)), with_alpha(color, m_symbol_alpha),
                 s.dot_and_dash_inputed.position);
}

void Transmitter::draw_big_char(fw::Graphics& graphics) const
{
    if (m_big_char.empty())
        return;
    const RadioSettings& s = settings();
    const auto font = checked_font(s.char_inputed.font_id);
    if (!font)
        return;
    draw_centred(graphics, font, m_big_char, with_alpha(s.char_inputed.color, m_big_char_alpha),
                 s.char_inputed.position);
}

void Transmitter::draw_wrong_input(fw::Graphics& graphics) const
{
    if (m_wrong_input_alpha <= 0)
        return;
    const LabelParams& label = settings().message_wrong_input;
    const auto font = font_of(label.font_id);
    if (!font)
        return;
    draw_text(graphics, font, label.text, with_alpha(label.color, m_wrong_input_alpha), label.position.x,
              label.position.y);
}

} // namespace korvo::radio
