#pragma once
// Tooltips: a frame cut from one skin image into nine parts — corners kept at their
// size, edges stretched along their length, the centre stretched both ways — around
// a content control. The tooltip is as large as its content plus paddings and never
// smaller than its borders. The frame may be mirrored left to right and top to bottom
// so that the tail drawn into the image points the other way. The screen system shows
// the tooltip of the control under the resting cursor as the widget manager's pop-up,
// just above the cursor, and takes it down (calling on_hide) once the cursor has left
// it and nothing under the cursor has a tooltip.
//
// Skin node p: the image registered under p is the frame; "p/border" holds the widths
// of the image's border strips ("left", "top", "right", "bottom", floats) and
// "p/padding" the distances from the tooltip's edges to its content (ints, each
// defaulting to its rounded border). Both are live properties: editing them rebuilds
// the frame or lays the content out again on the next draw.
//
// The frame is drawn as a small scene animation of nine textured quads.
//
//   auto tip = make_text_tooltip("menu/tooltip", L"menu/play/@hint");
//   button.set_tooltip(tip);
#include "engine/gui/control.h"

#include <functional>
#include <memory>
#include <string>

namespace fw {
class Font;
class Image;
} // namespace fw

namespace korvo::engine {

class StaticText;

class Tooltip : public Control {
public:
    struct PartRect {
        float x = 0, y = 0, width = 0, height = 0;
    };

    Tooltip(const std::string& skin_path, const std::string& property_manager_id);
    Tooltip(const std::string& skin_path, std::shared_ptr<Control> content, const std::string& property_manager_id);
    // Takes the pop-up down first when it is this tooltip.
    ~Tooltip() override;

    // The content becomes a child, placed at the paddings, and the tooltip takes its size.
    void set_content(std::shared_ptr<Control> content);
    const std::shared_ptr<Control>& content() const;

    // Mirroring swaps the paddings of the two sides; the frame is drawn mirrored, the
    // borders stay.
    void flip_horizontal();
    void flip_vertical();
    bool is_flipped_horizontal() const;
    bool is_flipped_vertical() const;

    int padding_left() const;
    int padding_top() const;
    int padding_right() const;
    int padding_bottom() const;
    float border_left() const;
    float border_top() const;
    float border_right() const;
    float border_bottom() const;

    // An empty image drops the frame.
    void set_frame_image(std::shared_ptr<fw::Image> image);
    const std::shared_ptr<fw::Image>& frame_image() const;
    // Where a part is cut from the frame image ("left_top", "top", ..., "center").
    PartRect part_rect(const std::string& name) const;
    // Where a part lies in the tooltip once drawn: its centre and stretch factors.
    PartRect part_placement(const std::string& name) const;

    // The content's size plus the paddings on both sides (the paddings alone without one).
    korvo::math::Dimensions2<int> preferred_size() const;
    // Unflipped, the tooltip lies above and to the left of the point, its tail
    // tail_distance pixels from its right edge; flipped, to the right or below.
    korvo::math::Point2<int> tail_offset(int tail_distance) const;
    void place_tail_at(const korvo::math::Point2<int>& point, int tail_distance);

    // Subtracted by the screen system from the place it gives the pop-up.
    void set_offset(const korvo::math::Point2<int>& offset);
    const korvo::math::Point2<int>& offset() const;

    // The pop-up of its widget manager.
    bool is_shown() const;
    void hide();

    // Just before the screen system takes the tooltip down.
    virtual void on_hide() {}

    void on_draw(fw::Graphics& graphics) override;
    // Lays the content out again and places the parts when anything changed (on_draw runs it).
    void update_frame();

private:
    struct Impl;
    void layout();
    std::unique_ptr<Impl> m;
    korvo::math::Point2<int> m_offset;
    korvo::math::Point2<int> m_content_position;
    korvo::math::Dimensions2<int> m_content_dimensions;
};

// A tooltip whose content is a static text wrapped at a width: its text_width, or a
// third of the application's width while that is 0. Its text is the given one, or the
// language text of the given one when that names a key, or with no text the language
// text of "p/text"; its font "p/font" (or the given one), its colour that of "p/text".
// A click inside it calls the click handler, when there is one.
class TextTooltip : public Tooltip {
public:
    TextTooltip(const std::string& skin_path, const std::wstring& text);
    TextTooltip(const std::string& skin_path, std::shared_ptr<fw::Font> font, const std::wstring& text);
    ~TextTooltip() override;

    const std::wstring& text() const;
    StaticText& static_text();
    void set_text_width(int width);
    int text_width() const;
    void set_on_click(std::function<void()> handler);

    EventResult on_pre_event(const events::Event& event) override;
    EventResult on_event(const events::Event& event) override;

private:
    struct Impl;
    void layout();
    std::unique_ptr<Impl> m;
};

std::shared_ptr<TextTooltip> make_text_tooltip(const std::string& skin_path, const std::wstring& text);
std::shared_ptr<TextTooltip> make_text_tooltip(const std::string& skin_path, std::shared_ptr<fw::Font> font,
                                               const std::wstring& text);

// The logical width of the application (1024 without one).
int application_width();

} // namespace korvo::engine
