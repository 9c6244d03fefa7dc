#pragma once
// The framework's horizontal slider: a thumb on a track, with a value from 0 to 1.
// Dragging the thumb, clicking the track (the thumb jumps there and can be dragged
// on), the wheel and, with the keyboard focus, Left/Right/Home/End change the value
// (Tab passes the keyboard on); the listener hears every change made by the player.
// SetValue tells nobody.
#include "framework/widget.h"

#include <memory>

namespace fw {

class Image;

class SliderListener {
public:
    virtual ~SliderListener() = default;
    virtual void SliderVal(int id, double value) {}
};

class Slider : public Widget {
public:
    // The change of one wheel notch or arrow key.
    static constexpr double step = 0.05;

    // Either image may be empty: the track is then a line, the thumb a box.
    Slider(std::shared_ptr<Image> track, std::shared_ptr<Image> thumb, int id, SliderListener* listener);
    ~Slider() override;

    int id() const { return m_id; }
    // Clamped to [0, 1]; a value that is no number counts as 0.
    virtual void SetValue(double value);
    double value() const { return m_val; }
    bool is_dragging() const { return m_dragging; }

    const std::shared_ptr<Image>& track_image() const { return m_track; }
    const std::shared_ptr<Image>& thumb_image() const { return m_thumb; }
    void set_images(std::shared_ptr<Image> track, std::shared_ptr<Image> thumb);

    int thumb_width() const;
    int thumb_height() const;
    // The thumb's left edge for the current value.
    int thumb_x() const;

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int click_code) override;
    void MouseDrag(int x, int y) override;
    void MouseUp(int x, int y, int click_code) override;
    void MouseWheel(int notches) override;
    void KeyDown(int key) override;

protected:
    // Sets the value and tells the listener when it changed.
    void change_to(double value);
    double value_at(int thumb_left) const;

    int m_id;
    SliderListener* m_listener;
    std::shared_ptr<Image> m_track;
    std::shared_ptr<Image> m_thumb;
    double m_val = 0;
    bool m_dragging = false;
    int m_rel_x = 0; // where on the thumb the mouse holds it
};

} // namespace fw
