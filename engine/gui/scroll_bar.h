#pragma once
// The skinned vertical scroll bar that a list box makes when its lines do not fit,
// with image-drawn thumb, track and arrow buttons, and the slide-bar kin in
// slidebar.h. The framework bar keeps the value, drags the thumb and moves the
// attached list through the bar's listener.
//
// Skin entries under the bar's node: its "dimensions"; "/thumb" "dimensions" (the
// thumb's height; without them the framework sizes the thumb and the thumb never
// shows its active or selected look); images "/thumb_normal", "/thumb_active",
// "/thumb_selected" (the first missing one leaves it and the following ones empty)
// and "/background"; the arrows "/buttons/up" and "/buttons/down" with images
// "/normal", "/active", "/selected".
#include "framework/scrollbar_widget.h"

#include <memory>
#include <string>

namespace fw {
class Image;
class ListWidget;
} // namespace fw

namespace korvo::engine {

class ScrollBar;

class ScrollBarButton : public fw::ScrollbuttonWidget {
public:
    // The button's own listener: each press moves the bar's value by one line, only
    // while the bar is attached to a list.
    class BL : public fw::ButtonListener {
    public:
        explicit BL(ScrollBarButton* button) : m_button(button) {}
        using fw::ButtonListener::ButtonPress;
        void ButtonPress(int id) override;

    private:
        ScrollBarButton* m_button;
    };

    // type 1 up, 2 down; the bar takes the button as its child.
    ScrollBarButton(ScrollBar* bar, int type, const std::string& skin_path);
    ~ScrollBarButton() override;

    ScrollBar* bar() const { return m_bar; }
    // The look in use: 0 normal, 1 active, 2 selected.
    const std::shared_ptr<fw::Image>& current_image() const { return m_current; }
    const std::shared_ptr<fw::Image>& image(int look) const { return m_images[look]; }

    void Draw(fw::Graphics* g) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int click_code) override;
    void MouseUp(int x, int y, int click_code) override;

private:
    void show(int look);

    ScrollBar* m_bar;
    std::shared_ptr<fw::Image> m_images[3];
    std::shared_ptr<fw::Image> m_current;
    BL m_listener;
};

class ScrollBar : public fw::ScrollbarWidget {
public:
    // The bar's scroll listener: the attached list scrolls with the bar.
    class SBListener : public fw::ScrollListener {
    public:
        void ScrollPosition(int id, double position) override;
        fw::ListWidget* list = nullptr;
    };

    explicit ScrollBar(const std::string& skin_path);
    ~ScrollBar() override;

    // Takes the bar off a list it was attached to, places it at the list's right edge
    // with the list's line count and page, and makes it the list's scroll bar and child.
    virtual void attach(fw::ListWidget* list);
    fw::ListWidget* list() const { return m_listener->list; }

    int thumb_height() const { return m_thumb_height; }
    // The thumb look in use: normal, active or selected.
    const std::shared_ptr<fw::Image>& current_thumb() const { return m_current_thumb; }
    const std::shared_ptr<fw::Image>& thumb_image(int look) const { return m_thumbs[look]; }
    const std::shared_ptr<fw::Image>& background() const { return m_background; }

    void Update() override;
    void Draw(fw::Graphics* g) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int click_code) override;
    void MouseUp(int x, int y, int click_code) override;
    void DrawThumb(fw::Graphics* g, int x, int y, int width, int height) override;
    int GetThumbSize() const override;
    void ListGone(fw::Widget* list) override;

private:
    bool on_thumb(int x, int y) const;
    void show_thumb(int look);
    void detach_from_list();

    std::shared_ptr<fw::Image> m_thumbs[3];
    std::shared_ptr<fw::Image> m_current_thumb;
    int m_thumb_height = -1;
    std::shared_ptr<fw::Image> m_background;
    std::shared_ptr<SBListener> m_listener;
    std::unique_ptr<ScrollBarButton> m_up;
    std::unique_ptr<ScrollBarButton> m_down;
};

} // namespace korvo::engine
