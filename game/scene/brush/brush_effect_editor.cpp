/*
 * A screen for recording, playing, saving and loading brush paths on a plain canvas. The core
 * reads canvas size and brush from a property file and drives one BrushEffect in its simple form;
 * the screen around it supplies keys, mouse presses, the cursor and a fixed time step. Keys and
 * presses only switch the effect's state, and calculate then feeds the cursor to a recording or
 * advances a playback according to that state.
 */
#include "game/scene/brush/brush_effect_editor.h"

#include "game/gui/brush_mask.h"
#include "game/lib/value_parse.h"
#include "data_access/config.h"
#include "data_access/user_paths.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/app.h"
#include "engine/gui/events.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/screen_snapshot.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::scene {

namespace {

const char* const editor_skin_path = "menu/BrushEffectEditor";

// The canvas of the property file's "BrushEffectEditor/@dimensions"; none when it is
// missing or malformed (the canvas is then empty and nothing can be drawn).
math::Point2I read_canvas_size(const engine::XmlReader& reader)
{
    const std::string size_key = "BrushEffectEditor/@dimensions";
    if (!reader.exists(size_key)) {
        soft_check_failed("xml_reader.exists(size_key)");
        return {0, 0};
    }
    const auto [w, h] = lib::vector2i_from_string(reader.value(size_key), true);
    // A canvas larger than any screen is a typing error, not a wish for gigabytes.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
        return {0, 0};
    return {w, h};
}

bool read_brush(const engine::XmlReader& reader, lib::SoftEdgeParams& brush)
{
    const std::string prefix = "BrushEffectEditor/BrushParams";
    // The size is the one required value; without it the brush is left untouched. The soft edge
    // defaults to half the size, so it is read last.
    if (!reader.exists(prefix + "/@size"))
        return false;
    brush.size = reader.get_float(prefix + "/@size", 0.0f);
    brush.alpha_max = reader.get_float(prefix + "/@alpha_max", 255.0f);
    brush.smooth_len = reader.get_float(prefix + "/@smooth_len", brush.size / 2);
    return true;
}

} // namespace

BrushEffectEditorCore::BrushEffectEditorCore(const std::string& properties_path, std::string brush_file)
    : m_brush_file(std::move(brush_file))
{
    engine::XmlReader reader;
    const bool loaded = reader.load(properties_path);
    if (loaded)
        m_canvas_size = read_canvas_size(reader);
    if (!(loaded && read_brush(reader, m_brush)))
        soft_check_failed("brush_params_loaded");
    m_brush_mask = gui::make_brush_mask(m_brush);
    m_canvas = std::make_shared<fw::MemoryImage>(m_canvas_size.x, m_canvas_size.y);
    m_canvas->Clear();
    // Reveal never raises a pixel above the source's alpha, so the canvas must be opaque for
    // strokes to show.
    m_canvas->Fill(0xFF000000u);
    m_effect.init(m_canvas, image_type_simple, 10);
}

void BrushEffectEditorCore::start_recording(const math::Point2F& cursor)
{
    // Starting passes the editor's own brush, which replaces one that a loaded file gave the
    // effect.
    m_effect.start_manual(cursor, m_brush, BrushEffect::reveal);
}

void BrushEffectEditorCore::on_key(int key, const math::Point2F& cursor)
{
    switch (key) {
    case key_record: start_recording(cursor); break;
    case key_stop: m_effect.stop(); break;
    // Playing for the path's own duration keeps the recorded speed. A path with no length in time
    // has duration 0 and ends at once with the whole canvas shown.
    case key_play: m_effect.start(BrushEffect::reveal, m_effect.path_duration()); break;
    case key_save: m_effect.save_brush_data(m_brush_file); break;
    case key_load: m_effect.load_brush_data(m_brush_file); break;
    default: break;
    }
}

void BrushEffectEditorCore::calculate(float dt, const math::Point2F& cursor)
{
    if (m_effect.state() == BrushEffect::manual)
        m_effect.update_manual(dt, cursor);
    else if (m_effect.state() == BrushEffect::playing)
        m_effect.update(dt);
}

void BrushEffectEditorCore::draw(fw::Graphics& g, const math::Point2F& cursor) const
{
    const fw::Color old = g.GetColor();
    // The white backing makes the black canvas visible where it is revealed.
    g.SetColor(fw::Color(255, 255, 255, 255));
    g.FillRect(0, 0, m_canvas_size.x, m_canvas_size.y);
    if (m_effect.image_type() == image_type_simple && m_effect.image())
        g.DrawImage(m_effect.image().get(), 0, 0);
    // The effect remains in the playing state after the path ends, so the brush stays at the
    // path's position until a stop or a new recording.
    const math::Point2F centre = m_effect.state() == BrushEffect::playing ? m_effect.brush_pos() : cursor;
    const int cx = int(centre.x), cy = int(centre.y);
    if (m_brush_mask)
        for (const auto& p : m_brush_mask->pixels) {
            // Mask offsets are relative to the brush centre, and each mask pixel is drawn as a 1 ×
            // 1 rectangle with its own alpha.
            g.SetColor(fw::Color(255, 255, 255, p.alpha));
            g.FillRect(cx + p.x, cy + p.y, 1, 1);
        }
    g.SetColor(old);
}

std::string brush_data_file_path() { return engine::user_path("brush_data.dat"); }

bool brush_effect_editing_enabled()
{
    // Being static, the value object is built on the first call and reused; the setting is off by
    // default.
    static engine::ConfigValueReadOnly<bool> value("debug/@brush_effect_editing", false);
    return value.get();
}

BrushEffectEditor::BrushEffectEditor()
    : shell::BasicScreen(editor_skin_path), m_core("data/properties.xml", brush_data_file_path())
{
    // Without an application object m_dt keeps its initial value.
    if (const auto* app = engine::app())
        m_dt = float(app->step_ms()) / 1000.0f;
    m_input.set_on_key_press([this](int key) { m_core.on_key(key, cursor_in_canvas()); });
    m_input.set_on_select_press([this] { m_core.start_recording(cursor_in_canvas()); });
    m_input.set_on_select_release([this] { m_core.stop(); });
}

BrushEffectEditor::~BrushEffectEditor() = default;

math::Point2F BrushEffectEditor::cursor_in_canvas() const
{
    // Strokes are in canvas pixels, so the control's position is taken off: a mouse at (150,90)
    // over a control at (100,50) gives (50,40).
    const auto mouse = engine::mouse_position();
    const auto origin = control().position();
    return {float(mouse.x - origin.x), float(mouse.y - origin.y)};
}

void BrushEffectEditor::on_calculate()
{
    shell::BasicScreen::on_calculate();
    // Runs on the first step only, as m_input has a parent from then on.
    if (!m_input.parent()) {
        control().add_child(&m_input);
        control().set_dimensions({m_core.canvas_size().x, m_core.canvas_size().y});
    }
    m_core.calculate(m_dt, cursor_in_canvas());
}

void BrushEffectEditor::on_screen_control_draw(fw::Graphics& g)
{
    // The base screen draws first so that the canvas and brush lie on top of it.
    shell::BasicScreen::on_screen_control_draw(g);
    m_core.draw(g, cursor_in_canvas());
}

std::shared_ptr<BrushEffectEditor> create_brush_effect_editor() { return std::make_shared<BrushEffectEditor>(); }

} // namespace korvo::game::scene
