#pragma once
// Board recovery: a damaged board with lines to restore. Each line has two end markers
// and a lamp. The player presses on one end of a line and, holding the button, traces
// along it to the other end while a round brush reveals the line's restored picture
// under the trace. Leaving the line's picture or letting go of the button early starts
// the line over; reaching the other end completes it and lights its lamp. The game is
// won one second after the last line is complete.
#include "game/minigames/board_recovery/line_brush_effect.h"
#include "game/minigames/frame/mini_game.h"
#include "k/math/vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
}

namespace korvo::board_recovery {

class BoardRecoverySettings : public game::minigames::MiniGameSettingsBase {
public:
    // Top-left corners of a line's two end markers and of its lamp.
    struct LineRecord {
        math::Point2I end0{0, 0};
        math::Point2I end1{0, 0};
        math::Point2I indicator{0, 0};
    };

    // Every line keeps a working copy and a distance per pixel of its picture: more
    // lines than this in the data are logged and left out.
    static constexpr std::size_t lines_max = 32;

    // "/@graphics_dir", "/@end_graphics_source", "/@brush_size" and the lines
    // "/lines/line<i>/@end0_position", "@end1_position", "@indicator_pos" (i from 0; the
    // list ends at the first line without both ends). Nothing is required; a brush size
    // that is not a number or beyond the largest brush is logged and bounded.
    void load(const engine::XmlReader& reader, const std::string& entry) override;

    std::string graphics_dir;
    std::string end_graphics_source;
    float brush_size = 0;
    std::vector<LineRecord> lines;
};

class BoardRecovery;

class BoardRecoveryLine {
public:
    enum State : int { state_normal = 0, state_process = 1, state_complete = 2 };

    // An end marker: where the trace of its line begins or ends.
    class End {
    public:
        End(BoardRecoveryLine& line, int index) : m_line(&line), m_index(index) {}

        math::Point2I position() const;
        // The cursor within the "-normal" image's rectangle at the end's position; an end
        // without that image cannot be hit.
        bool under_cursor() const;
        // "-normal", "-selected", "-active" or "-complete" by the line's state.
        std::string state_suffix() const;
        void draw(fw::Graphics& graphics) const;
        int index() const { return m_index; }

    private:
        BoardRecoveryLine* m_line;
        int m_index;
    };

    BoardRecoveryLine(BoardRecovery& game, int index);

    // The press starts a trace when the cursor is over one of the line's ends.
    void on_lbutton_press();
    // An unfinished trace is lost.
    void on_lbutton_release();
    void update(float dt);
    void draw(fw::Graphics& graphics) const;

    int index() const { return m_index; }
    int state() const { return m_state; }
    int pressed_end() const { return m_pressed_end; }
    const End& end(int index) const { return index == 0 ? *m_end0 : *m_end1; }
    const LineBrushEffect& brush_effect() const { return m_brush_effect; }
    BoardRecovery& game() const { return *m_game; }
    const BoardRecoverySettings::LineRecord& record() const;
    // A line whose picture or end markers are missing could never be traced; it stands
    // complete from the start, so that the board can still be won.
    bool traceable() const;

private:
    math::Vector2I cursor() const;
    void complete_line();

    BoardRecovery* m_game;
    int m_index;
    int m_state = state_normal;
    std::shared_ptr<End> m_end0;
    std::shared_ptr<End> m_end1;
    int m_pressed_end = 0;
    LineBrushEffect m_brush_effect;
    std::shared_ptr<fw::Image> m_indicator_off;
    std::shared_ptr<fw::Image> m_indicator_on;
};

class BoardRecovery : public game::minigames::MiniGameBase {
public:
    // The end markers' images, shared by every end, loaded once.
    struct EndImages {
        std::shared_ptr<fw::Image> normal, selected, active, complete;
    };

    BoardRecovery();
    ~BoardRecovery() override;
    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    // Every line complete for more than a second.
    bool complete() override;
    virtual void reset();

    const BoardRecoverySettings* settings() const { return m_settings.get(); }
    const std::vector<std::shared_ptr<BoardRecoveryLine>>& lines() const { return m_lines; }
    const EndImages& end_images() const { return m_end_images; }
    float complete_time() const { return m_complete_time; }

protected:
    void on_update(float dt) override;
    void on_select_press() override;
    void on_select_release() override;
    void on_context_press() override {}
    void on_context_release() override {}

private:
    bool all_lines_complete() const;

    std::shared_ptr<BoardRecoverySettings> m_settings;
    std::shared_ptr<fw::Image> m_background;
    EndImages m_end_images;
    std::vector<std::shared_ptr<BoardRecoveryLine>> m_lines;
    float m_complete_time = 0;
};

} // namespace korvo::board_recovery
