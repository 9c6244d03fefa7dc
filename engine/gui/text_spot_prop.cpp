// The text spot bound to properties and its in-place editor.
#include "engine/gui/text_spot_prop.h"

#include "data_access/config.h"
#include "data_access/lang_texts.h"
#include "engine/gui/control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_spot.h"
#include "engine/properties/property_holders.h"
#include "engine/properties/visual_holders.h"
#include "k/io/file.h"
#include "platform/os/codepage.h"
#include "platform/window/window.h"

#include <set>

namespace korvo::engine {

namespace {

// Off unless configured. It is read when a spot is built, to attach its overlay listener, so
// switching it on later does not give existing spots one.
ConfigValueReadOnly<bool> cfg_can_edit_text("debug/@can_edit_text", false);

// The spots that end_all_edits walks. Constructors insert and destructors erase, so the raw
// pointers stay valid; a static inside the function exists from the first call on, whatever the
// order of static initialisation.
std::set<TextSpotProp*>& live_spots()
{
    static std::set<TextSpotProp*> spots;
    return spots;
}

std::wstring system_clipboard()
{
    const std::string utf8 = platform::os::clipboard_text();
    return utf8.empty() ? std::wstring() : platform::utf8_to_wide(utf8);
}

// A backslash and "n" stored in the text: one line break to the cursor.
bool escaped_break_at(const std::wstring& text, int at)
{
    // Positions before the start or without a second character behind them give false, so callers
    // may pass cursor - 2 or cursor + 1 unchecked.
    return at >= 0 && std::size_t(at) + 1 < text.size() && text[std::size_t(at)] == L'\\' &&
           text[std::size_t(at) + 1] == L'n';
}

// The index matches the values of the TextSpot alignment enums. An unknown word gives -1, on which
// the callers keep the alignment they have.
int alignment_of(const std::string& text, const char* first, const char* second, const char* third)
{
    if (text == first)
        return 0;
    if (text == second)
        return 1;
    if (text == third)
        return 2;
    return -1;
}

} // namespace

// ---- the history ----

void TextSpotEditor::UndoRedo::push(const std::wstring& text)
{
    // Newest texts are at the front. A fresh change empties the redo list, since its texts no
    // longer follow from the current one.
    m_undo.push_front(text);
    m_redo.clear();
}

// The caller checks can_undo first, as an empty list has no front. With B, A in the undo list and
// C current, B is returned, A remains and C can be redone.
std::wstring TextSpotEditor::UndoRedo::undo(const std::wstring& current)
{
    std::wstring result = m_undo.front();
    m_undo.pop_front();
    m_redo.push_front(current);
    return result;
}

std::wstring TextSpotEditor::UndoRedo::redo(const std::wstring& current)
{
    std::wstring result = m_redo.front();
    m_redo.pop_front();
    m_undo.push_front(current);
    return result;
}

// ---- the editor ----

bool TextSpotEditor::select(std::wstring& text)
{
    // A cursor of -1 means no place chosen yet and goes to the end. After end_edit the cursor is
    // still known, so selecting again puts the marker back where it was.
    if (m_cursor == -1)
        m_cursor = int(text.size());
    if (m_cursor < 0 || m_editing)
        return false;
    if (std::size_t(m_cursor) > text.size())
        m_cursor = int(text.size());
    // While editing, the marker is a real character of the text at index m_cursor; the key
    // handling relies on this.
    text.insert(std::size_t(m_cursor), 1, marker);
    m_editing = true;
    return true;
}

// Unlike end_edit this also forgets the cursor, so the next selection starts at the end of the
// text.
bool TextSpotEditor::deselect(std::wstring& text)
{
    if (m_cursor < 0)
        return false;
    end_edit(text);
    m_cursor = -1;
    return true;
}

bool TextSpotEditor::end_edit(std::wstring& text)
{
    if (!m_editing)
        return false;
    // The character is checked before it is erased, because the text handed in may not be the one
    // the marker was put into: set_text_path passes an empty string.
    if (std::size_t(m_cursor) < text.size() && text[std::size_t(m_cursor)] == marker)
        text.erase(std::size_t(m_cursor), 1);
    m_editing = false;
    return true;
}

std::wstring TextSpotEditor::without_marker(const std::wstring& text) const
{
    std::wstring plain = text;
    if (m_editing && m_cursor >= 0 && std::size_t(m_cursor) < plain.size())
        plain.erase(std::size_t(m_cursor), 1);
    return plain;
}

// Texts enter the history without the marker, so undo and redo can insert one of their own. Must
// be called before the text is changed.
void TextSpotEditor::record(const std::wstring& text) { m_history.push(without_marker(text)); }

void TextSpotEditor::restore(std::wstring& text, const std::wstring& from_history)
{
    text = from_history;
    // The history holds no cursor, so the marker goes to the end of the restored text. This also
    // opens the edit again if it was ended.
    m_cursor = int(text.size());
    text.insert(text.size(), 1, marker);
    m_editing = true;
}

// The target is an index into the text without the marker. With | as the marker, moving from 2 to
// 3 turns "ab|cd" into "abcd" and then "abc|d".
void TextSpotEditor::move_marker(std::wstring& text, int to)
{
    text.erase(std::size_t(m_cursor), 1);
    m_cursor = to;
    text.insert(std::size_t(m_cursor), 1, marker);
}

bool TextSpotEditor::key_char(std::wstring& text, wchar_t character, bool ctrl)
{
    // Character 8 and characters typed with ctrl are left to key_down, which handles erasing and
    // the shortcuts.
    if (m_cursor < 0 || !m_editing || character == 8 || ctrl)
        return false;
    record(text);
    // Inserted in front of the marker, which is pushed one to the right; the cursor follows it.
    text.insert(std::size_t(m_cursor), 1, character);
    ++m_cursor;
    return true;
}

bool TextSpotEditor::key_down(std::wstring& text, int key, bool ctrl, bool shift,
                              const std::function<std::wstring()>& clipboard)
{
    const bool z = key == 90 || key == 122;
    if (ctrl && (key == 86 || key == 118) && m_cursor >= 0 && m_editing) {
        const std::wstring pasted = clipboard ? clipboard() : std::wstring();
        if (pasted.empty())
            return false;
        // The whole pasted text is one step of the history.
        record(text);
        text.insert(std::size_t(m_cursor), pasted);
        m_cursor += int(pasted.size());
        return true;
    }
    // Redo is tested before the check below, which turns away keys pressed with shift.
    if (ctrl && shift && z) {
        if (!m_history.can_redo())
            return false;
        restore(text, m_history.redo(without_marker(text)));
        return true;
    }
    if (m_cursor < 0 || shift)
        return false;
    bool changed = false;
    if (ctrl && z && m_history.can_undo()) {
        restore(text, m_history.undo(without_marker(text)));
        changed = true;
    }
    if (!m_editing)
        return changed;
    const int last = int(text.size()) - 1; // the marker's index when it is the last character
    switch (key) {
    case 8:
        if (m_cursor >= 1) {
            record(text);
            // An escaped break goes as a whole, or a lone backslash would stay in the text. In
            // a\n|b the cursor is 3 and the pair starts at 1: two characters are erased and the
            // result is a|b with the cursor at 1.
            const int count = escaped_break_at(text, m_cursor - 2) ? 2 : 1;
            text.erase(std::size_t(m_cursor - count), std::size_t(count));
            m_cursor -= count;
            changed = true;
        }
        break;
    case 13:
        record(text);
        // A typed break is stored as one real line break character, not as the escaped pair.
        text.insert(std::size_t(m_cursor), 1, L'\n');
        ++m_cursor;
        changed = true;
        break;
    case 35:
        move_marker(text, last);
        changed = true;
        break;
    case 36:
        move_marker(text, 0);
        changed = true;
        break;
    case 37:
        if (m_cursor >= 1) {
            // Steps over an escaped break in one move: from 3 to 1 in a\n|b, giving a|\nb.
            move_marker(text, m_cursor - (escaped_break_at(text, m_cursor - 2) ? 2 : 1));
            changed = true;
        }
        break;
    case 39:
        if (m_cursor < last) {
            // Counted in the text without the marker: from a|\nb the marker goes from 1 to 3,
            // behind the pair.
            move_marker(text, m_cursor + (escaped_break_at(text, m_cursor + 1) ? 2 : 1));
            changed = true;
        }
        break;
    case 46:
        if (m_cursor < last) {
            record(text);
            // Erases behind the marker, so the cursor keeps its index.
            text.erase(std::size_t(m_cursor) + 1, escaped_break_at(text, m_cursor + 1) ? 2 : 1);
            changed = true;
        }
        break;
    default:
        break;
    }
    // False tells the caller that the text is as it was and need not be stored.
    return changed;
}

// ---- the spot and its holders ----

namespace {

// Hands the overlay's keys and selection to its text spot.
class TextSpotPropEventListener : public EngineVisualHoldersEventListener {
public:
    explicit TextSpotPropEventListener(TextSpotProp& owner) : m_owner(owner) {}
    // The holder argument is left unused here and below, as each listener is built for one text
    // spot.
    void on_key_down(RectanglePropertyHolder*, int key) override { m_owner.on_key_down(key, ctrl(), shift()); }
    void on_key_char(RectanglePropertyHolder*, int character) override { m_owner.on_key_char(character, ctrl()); }
    void on_selected(RectanglePropertyHolder*) override { m_owner.on_selected(); }
    void on_deselected(RectanglePropertyHolder*) override { m_owner.on_deselected(); }

private:
    TextSpotProp& m_owner;
};

} // namespace

struct TextSpotProp::Holders {
    Holders(const std::string& skin_path, const std::string& spot_id, const std::string& style_id, Control* parent,
            TextSpot& spot)
        : spot_holder(&spot, parent, skin_path, false, spot_id), style(skin_path, style_id)
    {
    }
    // Binds the spot's place and size itself.
    PropertySpotHolder spot_holder;
    EnginePropertyHolder style;
    int chars_per_time = 0;
    float time_appear = 0;
    // The typewriter reveal runs while time_appear is not 0; its progress.
    bool reveal_on = false;
    float elapsed = 0;
    float fraction = 0;

    // The text shows again from its first character.
    void restart_reveal(TextSpot& spot)
    {
        // With the reveal off the shown count is left alone, so the text stays as visible as
        // set_text made it.
        if (!reveal_on)
            return;
        elapsed = 0;
        fraction = 0;
        // The first group is already the fading one, at alpha 0: with chars_per_time 3 the reveal
        // starts with none shown and three fading characters still invisible.
        spot.set_fading_char(chars_per_time, 0);
        spot.set_shown_chars(0);
    }
};

TextSpotProp::TextSpotProp(Control* parent, const std::string& skin_path, const std::string& text_key,
                           const std::string& spot_manager_id, const std::string& style_manager_id)
    : m_spot(std::make_shared<TextSpot>()), m_key(text_key)
{
    // Without a skin no texts are taken from it, and refresh_text falls back to the spot's own
    // text when there are none.
    if (const Skin* s = skin())
        m_texts = s->texts();
    // Built before the properties are read, since each value below comes from one of the two
    // holders.
    m_holders = std::make_unique<Holders>(skin_path, spot_manager_id, style_manager_id, parent, *m_spot);
    namespace p = korvo::properties;
    TextSpot& spot = *m_spot;
    EnginePropertyHolder& style = m_holders->style;
    set_font(style.value("font", "", p::make_updater<std::string>([this](const std::string& n) { set_font(n); })));
    spot.set_color(get_color_property(style, "color", fw::Color(0, 0, 0, 255),
                                      p::make_updater<fw::Color>([&spot](const fw::Color& c) { spot.set_color(c); })));
    // The same function applies the initial value and serves as the updater for later changes; the
    // other properties below follow this pattern.
    auto line_alignment = [&spot](const std::string& text) {
        if (const int a = alignment_of(text, "left", "center", "right"); a >= 0)
            spot.set_line_alignment(a);
    };
    line_alignment(style.value("align", "left", p::make_updater<std::string>(line_alignment)));
    auto horizontal = [&spot](const std::string& text) {
        if (const int a = alignment_of(text, "left", "center", "right"); a >= 0)
            spot.set_horizontal_alignment(a);
    };
    horizontal(m_holders->spot_holder.value("rect_alignment_hor", "left", p::make_updater<std::string>(horizontal)));
    auto vertical = [&spot](const std::string& text) {
        if (const int a = alignment_of(text, "top", "center", "bottom"); a >= 0)
            spot.set_vertical_alignment(a);
    };
    vertical(m_holders->spot_holder.value("rect_alignment_ver", "top", p::make_updater<std::string>(vertical)));
    // The updaters refer to the holders and the spot, which are separate heap objects; both must
    // outlive them.
    Holders& h = *m_holders;
    auto chars_per_time = [&h, &spot](const std::string& t) {
        h.chars_per_time = std::atoi(t.c_str());
        // Whether the reveal runs depends on time_appear alone. On this first call it is still 0,
        // so nothing restarts until time_appear is read below.
        h.reveal_on = h.time_appear != 0;
        h.restart_reveal(spot);
    };
    chars_per_time(style.value("chars_per_time", "0", p::make_updater<std::string>(chars_per_time)));
    auto time_appear = [&h, &spot](const std::string& t) {
        h.time_appear = float(std::atof(t.c_str()));
        h.reveal_on = h.time_appear != 0;
        h.restart_reveal(spot);
    };
    time_appear(style.value("time_appear", "0", p::make_updater<std::string>(time_appear)));

    if (EngineVisualHoldersManager* overlay = EngineVisualHoldersManager::instance(); overlay && cfg_can_edit_text.get())
        overlay->add_listener(&m_holders->spot_holder, std::make_shared<TextSpotPropEventListener>(*this));
    live_spots().insert(this);
    refresh_text();
    // Setting the text shows all of it: a reveal starts over after it.
    m_holders->restart_reveal(*m_spot);
}

TextSpotProp::~TextSpotProp()
{
    live_spots().erase(this);
    // The marker sits in the shared language text while editing, so it is taken out before the
    // spot goes away. This still runs refresh_text and needs the holders and the text spot alive.
    edit([this](std::wstring& text) { return m_editor.end_edit(text); });
}

PropertySpotHolder& TextSpotProp::spot_holder() const { return m_holders->spot_holder; }
EnginePropertyHolder& TextSpotProp::style_holder() const { return m_holders->style; }

void TextSpotProp::set_font(const std::string& name)
{
    // An empty name keeps the current font. A name is remembered only once its font was found, so
    // one that failed is looked up again.
    if (name.empty() || (name == m_font_name && m_font))
        return;
    const Skin* s = skin();
    std::shared_ptr<fw::Font> font = s ? s->font_no_throw(name) : nullptr;
    // The name is tried as a font of the skin first, then as a path. If neither gives a font, the
    // previous one stays.
    if (!font && s)
        font = s->font_by_path(name);
    if (!font)
        return;
    m_font_name = name;
    m_font = std::move(font);
    m_spot->set_font(m_font);
}

void TextSpotProp::show(const std::wstring& stored)
{
    // While editing, the stored text is shown unfiltered, so the marker on screen stands where the
    // cursor is in the stored text.
    m_spot->set_text(m_shown_text && !m_editor.editing() ? m_shown_text(stored) : stored);
}

void TextSpotProp::refresh_text()
{
    if (m_key.empty() || !m_texts) {
        show(m_own_text);
        return;
    }
    // A key without a text receives the spot's own, which is then shown from the language texts
    // like any other.
    if (!m_texts->text_exist(m_key)) {
        // The own text is handed over once: a later key without a text starts empty.
        m_texts->set_text(m_key, m_own_text);
        m_own_text.clear();
    }
    show(m_texts->text(m_key));
}

void TextSpotProp::set_text(const std::wstring& text)
{
    m_own_text = text;
    // When the key already has a text, that one stays on screen and the new own text is only kept.
    if (m_key.empty() || !m_texts || !m_texts->text_exist(m_key))
        show(m_own_text);
}

void TextSpotProp::set_shown_text(ShownText filter)
{
    m_shown_text = std::move(filter);
    refresh_text();
}

// Reads the stored text, lets the editor change a copy, and writes it back and shows it only when
// the change returns true. A spot without a key or texts is left untouched, and the editor is not
// called.
template <class Edit>
void TextSpotProp::edit(Edit&& change)
{
    if (m_key.empty() || !m_texts)
        return;
    std::wstring text = m_texts->text_exist(m_key) ? m_texts->text(m_key) : std::wstring();
    if (!change(text))
        return;
    m_texts->set_text(m_key, text);
    refresh_text();
}

void TextSpotProp::set_text_path(const std::string& key)
{
    if (key == m_key)
        return;
    // Has to come before the key changes, because edit works on the text of m_key and the marker
    // is in the old key's text.
    if (m_editor.editing() && cfg_can_edit_text.get())
        edit([this](std::wstring& text) { return m_editor.end_edit(text); });
    std::wstring unused;
    // Resets only the editor: on an empty string there is no marker to erase, so no stored text
    // changes while the cursor goes back to -1.
    m_editor.deselect(unused);
    m_key = key;
    refresh_text();
    // Cleared after the refresh, which may still hand the own text over to the new key.
    if (!m_key.empty())
        m_own_text.clear();
    m_holders->restart_reveal(*m_spot);
}

void TextSpotProp::on_selected()
{
    edit([this](std::wstring& text) { return m_editor.select(text); });
}

void TextSpotProp::on_deselected()
{
    edit([this](std::wstring& text) { return m_editor.deselect(text); });
}

void TextSpotProp::on_key_char(int character, bool ctrl)
{
    edit([&](std::wstring& text) { return m_editor.key_char(text, wchar_t(character), ctrl); });
}

void TextSpotProp::on_key_down(int key, bool ctrl, bool shift)
{
    // Passed as a function, so the clipboard is read only when the key is a paste.
    const std::function<std::wstring()> source(system_clipboard);
    edit([&](std::wstring& text) { return m_editor.key_down(text, key, ctrl, shift, source); });
}

void TextSpotProp::end_all_edits()
{
    // Takes the markers out of the stored texts. Spots that are not being edited return false and
    // write nothing; the others keep their cursor for the next selection.
    for (TextSpotProp* spot : live_spots())
        spot->edit([spot](std::wstring& text) { return spot->m_editor.end_edit(text); });
}

} // namespace korvo::engine
