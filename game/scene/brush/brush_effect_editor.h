#pragma once
// A developer's screen for making brush data files: the mouse draws a stroke path over a
// black canvas on a white ground (the brush reveals the canvas, so the stroke shows black),
// with its timing recorded; the path replays at its recorded speed and is saved to or
// loaded from "brush_data.dat" in the player's own folder. The main menu opens it with
// key B while "debug/@brush_effect_editing" is on.
//
// Keys: R starts recording (as a select press does), S stops (as a release does), P
// replays, F2 saves, F3 loads.
#include "game/scene/brush/brush_effect.h"
#include "game/gui/input_control.h"
#include "game/shell/game_screens.h"
#include "game/lib/movement.h"
#include "k/math/vector2.h"

#include <memory>
#include <string>

namespace korvo::game::gui {
struct BrushMask;
}

namespace korvo::game::scene {

// The editor without its screen: canvas, recording brush, effect and the key actions.
class BrushEffectEditorCore {
public:
    static constexpr int key_record = 82, key_stop = 83, key_play = 80, key_save = 113, key_load = 114;

    // Canvas size and brush from the property file; the brush data file's path.
    BrushEffectEditorCore(const std::string& properties_path, std::string brush_file);

    void on_key(int key, const math::Point2F& cursor);
    void start_recording(const math::Point2F& cursor);
    void stop() { m_effect.stop(); }
    void calculate(float dt, const math::Point2F& cursor);
    void draw(fw::Graphics& g, const math::Point2F& cursor) const;

    const math::Point2I& canvas_size() const { return m_canvas_size; }
    const lib::SoftEdgeParams& recording_brush() const { return m_brush; }
    const BrushEffect& effect() const { return m_effect; }
    BrushEffect& effect() { return m_effect; }
    const std::string& brush_file() const { return m_brush_file; }

private:
    math::Point2I m_canvas_size{0, 0};
    lib::SoftEdgeParams m_brush;
    std::shared_ptr<gui::BrushMask> m_brush_mask;
    std::shared_ptr<fw::MemoryImage> m_canvas;
    BrushEffect m_effect;
    std::string m_brush_file;
};

class BrushEffectEditor : public shell::BasicScreen {
public:
    BrushEffectEditor();
    ~BrushEffectEditor() override;

    void on_calculate() override;
    void on_screen_control_draw(fw::Graphics& g) override;
    BrushEffectEditorCore& core() { return m_core; }

private:
    math::Point2F cursor_in_canvas() const;

    float m_dt = 0.01f;
    gui::InputControl m_input;
    BrushEffectEditorCore m_core;
};

// "brush_data.dat" in the player's own folder: never the current folder.
std::string brush_data_file_path();
std::shared_ptr<BrushEffectEditor> create_brush_effect_editor();
// Whether "debug/@brush_effect_editing" lets the main menu open the editor (key B).
bool brush_effect_editing_enabled();

} // namespace korvo::game::scene
