#pragma once
// What a button tells the one that listens to it, by the id it was made with.
namespace fw {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    // The button went down (arrows: again at every repeat while held); click_count is
    // 2 for the second press of a double click.
    virtual void ButtonPress(int id) {}
    virtual void ButtonPress(int id, int click_count) { ButtonPress(id); }
    // A completed click: released over the button (or Enter, or Space released).
    virtual void ButtonDepress(int id) {}
    // Once per update while the button is held down with the mouse over it.
    virtual void ButtonDownTick(int id) {}
    virtual void ButtonMouseEnter(int id) {}
    virtual void ButtonMouseLeave(int id) {}
    virtual void ButtonMouseMove(int id, int x, int y) {}
};

} // namespace fw
