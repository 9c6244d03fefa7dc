#pragma once
// The editing dialog's window (GTK 3): one page per part of the level being edited, each
// control built from the dialog model's descriptions. The window never runs a loop of its
// own; the program pumps its events once a frame.
#include <memory>

namespace korvo::game::editor_dialog {

class DialogModel;

class DialogWindow {
public:
    // Builds the window over the model (which outlives it); hidden until shown.
    explicit DialogWindow(DialogModel& model);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    void show();
    void hide();
    // Copies the data block into every control, the commands held back meanwhile.
    void refresh();
    // Handles what is pending for the window without waiting.
    static void run_pending_events();

    struct Widgets;

private:
    std::unique_ptr<Widgets> m_widgets;
};

} // namespace korvo::game::editor_dialog
