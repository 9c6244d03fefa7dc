#pragma once
// What a button tells the one that listens to it, by the id it was made with.
namespace fw {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    // Pressed with the mouse (and again at every repeat while an arrow is held).
    virtual void ButtonPress(int id) {}
    // Released over the button after a press on it.
    virtual void ButtonDepress(int id) {}
    virtual void ButtonMouseEnter(int id) {}
    virtual void ButtonMouseLeave(int id) {}
};

} // namespace fw
