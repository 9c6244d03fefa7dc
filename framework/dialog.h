#pragma once
// The framework's dialog: a framed box with a header, wrapped lines of text and a row
// of buttons ("YES" and "NO", "OK" and "CANCEL", or one footer button), which tells
// its listener which button the player chose and keeps it as its result.
//
//   fw::Dialog ask(nullptr, nullptr, quit_dialog_id, true, L"Quit", L"Leave the game?", L"",
//                  fw::Dialog::BUTTONS_YES_NO, &app);
//   ask.Resize(200, 150, 300, ask.GetPreferredHeight(300));
//   manager.AddWidget(&ask);
//   manager.SetFocus(&ask);
//
// The keyboard: Enter clicks the button that has the focus, else the default button
// (YES, OK or the footer); Esc clicks the cancel button (NO or CANCEL); Tab and
// Shift+Tab, or the arrow keys, move the focus between the enabled buttons in order.
#include "framework/button_widget.h"
#include "imaging/images/color.h"
#include "framework/widget.h"

#include <memory>
#include <string>
#include <vector>

namespace fw {

class Font;
class Image;

class DialogListener {
public:
    virtual ~DialogListener() = default;
    virtual void DialogButtonPress(int dialog_id, int button_id) {}
    // The player chose the button: the dialog's result.
    virtual void DialogButtonDepress(int dialog_id, int button_id) {}
};

// A button of a dialog. Its component image holds its looks side by side (normal,
// over, down: as many columns as the image has), each stretched over the button.
class DialogButton : public ButtonWidget {
public:
    DialogButton(std::shared_ptr<Image> component_image, int id, ButtonListener* listener);

    // Tab, Shift+Tab, the arrows and Esc belong to the dialog the button is in.
    void KeyDown(int key) override;

    std::shared_ptr<Image> m_component_image;
    // The button Enter clicks when no button has the focus: drawn with a heavier frame.
    bool m_is_default = false;

protected:
    void draw_face(Graphics* g, Look look) override;
};

class Dialog : public Widget, public ButtonListener {
public:
    enum ButtonMode { BUTTONS_NONE = 0, BUTTONS_YES_NO = 1, BUTTONS_OK_CANCEL = 2, BUTTONS_FOOTER = 3 };
    // The ids of the dialog's own buttons.
    enum ButtonId { ID_YES = 1000, ID_NO = 1001, ID_OK = 1000, ID_CANCEL = 1001, ID_FOOTER = 1000 };
    static constexpr int no_result = -1;

    Dialog(std::shared_ptr<Image> component_image, std::shared_ptr<Image> button_component_image, int id,
           bool is_modal, std::wstring header, std::wstring lines, std::wstring footer, int button_mode,
           DialogListener* listener = nullptr);
    ~Dialog() override;

    int id() const { return m_id; }
    bool is_modal() const { return m_is_modal; }
    int button_mode() const { return m_button_mode; }
    void set_listener(DialogListener* listener) { m_listener = listener; }

    void SetHeaderFont(std::shared_ptr<Font> font);
    void SetLinesFont(std::shared_ptr<Font> font);
    void SetButtonFont(std::shared_ptr<Font> font);
    const std::shared_ptr<Font>& header_font() const { return m_header_font; }
    const std::shared_ptr<Font>& lines_font() const { return m_lines_font; }

    // YES, OK or the footer button; NO or CANCEL. Null when the mode has none.
    DialogButton* yes_button() const { return m_yes_button.get(); }
    DialogButton* no_button() const { return m_no_button.get(); }
    // A button of the caller's (not owned), after the dialog's own in the Tab order.
    void AddButton(DialogButton* button);
    const std::vector<DialogButton*>& buttons() const { return m_buttons; }

    void set_default_button(DialogButton* button);
    void set_cancel_button(DialogButton* button);
    DialogButton* default_button() const { return m_default; }
    DialogButton* cancel_button() const { return m_cancel; }
    // The button with the keyboard focus, or null.
    DialogButton* focused_button() const;
    // Null gives the focus to the dialog itself.
    void FocusButton(DialogButton* button);
    // The next (or previous) enabled, visible button after the focused one, wrapping.
    void FocusNext(bool backwards);

    // The id of the button chosen, no_result while none was.
    int result() const { return m_result; }

    // The height the dialog needs at a width: header, wrapped lines and the buttons.
    int GetPreferredHeight(int width) const;
    // Places the buttons along the bottom edge (the dialog does it when its size changes).
    void Layout();

    void Draw(Graphics* g) override;
    void Update() override;
    void KeyDown(int key) override;
    void KeyUp(int key) override;

    using ButtonListener::ButtonPress;
    void ButtonPress(int id) override;
    void ButtonDepress(int id) override;

    std::wstring m_header, m_lines;
    std::shared_ptr<Image> m_component_image;
    Color m_background_color{40, 40, 56, 240}, m_frame_color{176, 176, 192, 255};
    Color m_header_color{255, 255, 200, 255}, m_lines_color{255, 255, 255, 255};
    int m_margin = 12;
    int m_button_height = 28;

    // Lines of text broken at spaces and '\n' so that each fits the width in the font.
    static std::vector<std::wstring> wrap_lines(const Font& font, const std::wstring& text, int width);

private:
    int m_id;
    bool m_is_modal;
    int m_button_mode;
    DialogListener* m_listener;
    std::shared_ptr<Font> m_header_font, m_lines_font;
    std::unique_ptr<DialogButton> m_yes_button, m_no_button;
    std::vector<DialogButton*> m_buttons;
    DialogButton* m_default = nullptr;
    DialogButton* m_cancel = nullptr;
    DialogButton* m_focused = nullptr; // when the dialog is in no widget manager
    int m_result = no_result;
    int m_laid_out_width = -1, m_laid_out_height = -1;
};

} // namespace fw
