#pragma once
// A text whose words, look and place can be changed while the game runs: a TextSpot
// for a control to show, its text taken from the language texts by a key, its font,
// colour and alignments from the properties of a skin path (restyled at once by the
// property window), its place from a rectangle holder the layout overlay moves.
//
//   korvo::engine::TextSpotProp text(&control, "menu/dialog/text", "menu/dialog/@text",
//                                    lang_property_manager_id, lang_property_manager_id);
//   control.add_spot(text.spot());
//
// With the overlay up and "debug/@can_edit_text" on, selecting the text's group puts
// a marker "_" into the stored text where the keyboard edits it, with undo (Ctrl+Z),
// redo (Ctrl+Shift+Z) and pasting (Ctrl+V). The stored text is the escaped form of the
// language file: a backslash and "n" is one line break, stepped over and deleted as one.
// Before the language texts are saved every edit ends, so no marker reaches the file.
//
// A text can carry placeholders that only the showing fills (the player's name, say):
// set_shown_text gives the filter the stored text passes through on its way to the
// spot; the stored text keeps its placeholders, and while it is being edited the spot
// shows it as stored, so that the marker stands where the keys act.
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace fw {
class Font;
}
namespace korvo::engine {

class Control;
class LanguageText;
class PropertySpotHolder;
class EnginePropertyHolder;
class TextSpot;

// The in-place editor of one stored text: where the marker stands and the history.
class TextSpotEditor {
public:
    static constexpr wchar_t marker = L'_';

    // Each step back keeps the text it leaves for the step forward, and the other way
    // round; a new edit forgets the steps forward.
    class UndoRedo {
    public:
        void push(const std::wstring& text);
        std::wstring undo(const std::wstring& current);
        std::wstring redo(const std::wstring& current);
        bool can_undo() const { return !m_undo.empty(); }
        bool can_redo() const { return !m_redo.empty(); }

    private:
        std::deque<std::wstring> m_undo, m_redo;
    };

    // Each operation changes the stored text in place and answers whether it did.
    bool select(std::wstring& text);
    bool deselect(std::wstring& text);
    // Takes the marker out and keeps the cursor, so that a new selection puts it back.
    bool end_edit(std::wstring& text);
    bool key_char(std::wstring& text, wchar_t character, bool ctrl);
    bool key_down(std::wstring& text, int key, bool ctrl, bool shift, const std::function<std::wstring()>& clipboard);

    int cursor() const { return m_cursor; }
    bool editing() const { return m_editing; }
    const UndoRedo& history() const { return m_history; }

private:
    void record(const std::wstring& text);
    std::wstring without_marker(const std::wstring& text) const;
    void restore(std::wstring& text, const std::wstring& from_history);
    void move_marker(std::wstring& text, int to);

    int m_cursor = -1;
    bool m_editing = false;
    UndoRedo m_history;
};

class TextSpotProp {
public:
    TextSpotProp(Control* parent, const std::string& skin_path, const std::string& text_key,
                 const std::string& spot_manager_id, const std::string& style_manager_id);
    ~TextSpotProp();
    TextSpotProp(const TextSpotProp&) = delete;
    TextSpotProp& operator=(const TextSpotProp&) = delete;

    void set_text_path(const std::string& key);
    // A text of the spot's own: shown while no key is bound, and given to the next key
    // bound that has no language text yet (so the language file gets the words the
    // spot showed, for the developer to change).
    void set_text(const std::wstring& text);
    using ShownText = std::function<std::wstring(std::wstring)>;
    void set_shown_text(ShownText filter);
    const std::string& text_path() const { return m_key; }
    const std::shared_ptr<TextSpot>& spot() const { return m_spot; }
    PropertySpotHolder& spot_holder() const;
    EnginePropertyHolder& style_holder() const;
    void refresh_text();

    // The overlay's notices (through the listener while editing is allowed).
    void on_selected();
    void on_deselected();
    void on_key_char(int character, bool ctrl);
    void on_key_down(int key, bool ctrl, bool shift);
    const TextSpotEditor& editor() const { return m_editor; }

    // Ends the edit of every text spot, before the language texts are written.
    static void end_all_edits();

private:
    struct Holders;
    template <class Edit>
    void edit(Edit&& change);
    void set_font(const std::string& name);
    void show(const std::wstring& stored);

    std::shared_ptr<LanguageText> m_texts;
    std::shared_ptr<TextSpot> m_spot;
    std::unique_ptr<Holders> m_holders;
    std::string m_key;
    std::wstring m_own_text;
    ShownText m_shown_text;
    std::string m_font_name;
    std::shared_ptr<fw::Font> m_font;
    TextSpotEditor m_editor;
};

} // namespace korvo::engine
