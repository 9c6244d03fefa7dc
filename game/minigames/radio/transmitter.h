#pragma once
// The radio's transmitting half: the player keys the message letter by letter with one
// switch, a short press a dot and a long one a dash, following the code of the current
// letter in the alphabet. A wrong symbol shows in the wrong colour with the wrong-input
// message and the letter starts again; from the third mistake on one letter its line in
// the alphabet panel is marked. A letter whose code is complete is shown big and added
// to the sent text; characters without a code (spaces, punctuation) go without keying.
// Once the last character is sent the transmitter is complete for good and the sent
// text pulses between two colours.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace fw {
class Font;
class Graphics;
} // namespace fw
namespace korvo::game::minigames {
class MiniGameBase;
}

namespace korvo::radio {

class RadioSettings;

class Transmitter {
public:
    // Marks the current letter's line in the alphabet panel from this many mistakes on.
    static constexpr int mistakes_to_mark = 3;

    // The owner plays the sounds.
    explicit Transmitter(game::minigames::MiniGameBase& owner);
    ~Transmitter();
    Transmitter(const Transmitter&) = delete;
    Transmitter& operator=(const Transmitter&) = delete;

    void set_settings(const std::shared_ptr<const RadioSettings>& settings);
    // A new message from its first letter; a switch sound still playing stops.
    void reset();

    void press();
    void release();
    void update(float dt);
    // The alphabet panel, then the message, the sent text, the dots line, the last
    // symbol, the big character and the wrong-input message.
    void draw(fw::Graphics& graphics) const;

    bool complete() const { return m_complete; }
    // The character's code in the alphabet (by its lower case); empty when it has none.
    std::string code_of(wchar_t character) const;

    int message_char_index() const { return m_message_char_index; }
    int mistakes() const { return m_mistakes; }
    const std::wstring& message_sent() const { return m_message_sent; }
    const std::string& dots_line() const { return m_dots_line; }
    const std::wstring& big_char() const { return m_big_char; }
    // 0 for none; '.' or '-'.
    char last_symbol() const { return m_last_symbol; }
    bool last_symbol_right() const { return m_symbol_right; }
    float wrong_input_alpha() const { return m_wrong_input_alpha; }
    float last_sent_alpha() const { return m_last_sent_alpha; }
    // The alphabet panel's marked character, 0 when none is marked.
    wchar_t marked_char() const;
    // The share of the way from the sent text's colour to its complete colour at a time
    // of the pulse: the keys' values, linear between them.
    float complete_color_value(float time) const;
    float complete_color_time() const { return m_animation_time; }

private:
    const RadioSettings& settings() const;
    wchar_t current_char() const;
    // Sends the characters whose codes are complete (those without a code at once).
    void add_completed_chars();
    void stop_switch_sound();
    void update_symbol_fade();
    void update_big_char(float dt);

    void draw_alphabet(fw::Graphics& graphics) const;
    void draw_message(fw::Graphics& graphics) const;
    void draw_message_sent(fw::Graphics& graphics) const;
    void draw_dots_line(fw::Graphics& graphics) const;
    void draw_last_symbol(fw::Graphics& graphics) const;
    void draw_big_char(fw::Graphics& graphics) const;
    void draw_wrong_input(fw::Graphics& graphics) const;

    game::minigames::MiniGameBase& m_owner;
    std::shared_ptr<const RadioSettings> m_settings;
    bool m_complete = false;
    float m_clock = 0;
    float m_press_time = 0;
    std::int32_t m_switch_sound;

    int m_message_char_index = 0;
    int m_matched_symbols = 0;
    int m_mistakes = 0;
    std::wstring m_message_sent;
    // 255 when the last character sent shows in the sent text, 0 while it is shown big.
    float m_last_sent_alpha = 255;

    std::map<float, float> m_animation;
    float m_animation_time = 0;
    float m_animation_period = 0;

    std::string m_dots_line;
    float m_wrong_input_alpha = 0;
    float m_dots_alpha = 255;
    float m_last_symbol_alpha = 255;

    char m_last_symbol = 0;
    float m_symbol_time = 0;
    float m_symbol_alpha = 0;
    bool m_symbol_right = false;

    std::wstring m_big_char;
    // Where the big character stands in the sent text.
    std::size_t m_big_char_index = 0;
    float m_big_char_alpha = 0;
    float m_big_char_shown_time;

    std::shared_ptr<fw::Font> m_message_font;
};

} // namespace korvo::radio
