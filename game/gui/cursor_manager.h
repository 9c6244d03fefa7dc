#pragma once
// The game's drawn mouse cursors. The common skin describes them under "menu/cursors"
// ("cursor_0", "cursor_1", ... each with "id", "fw_cursor", "image_fname" and an
// optional "offset", the point drawn at the mouse position); the ids are the names of
// the game's cursor types ("pointer", "hand", ...).
//
// While custom cursors are on, the manager draws the current cursor at the mouse
// position after everything else and keeps the system cursor hidden. A framework
// widget that asks for a hand, dragging or text cursor (the framework's cursor number)
// gets the drawn cursor of that type whatever the current id. A cursor whose picture
// did not load cannot be drawn: while it is the one to draw, the system cursor shows
// instead, so the player is never left without a pointer.
//
// The system cursor's display count is moved only by this manager's own changes, so
// its calls stay balanced: it is shown exactly while the manager wants it.
#include "game/gui/universal_drawer.h"

#include "k/math/vector2.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Graphics;
}
namespace korvo::engine {
class Input;
}

namespace korvo::game::gui {

// The cursor type of a framework cursor number: 0 to 3 are the same types, 11 (no
// cursor) is none (-1), any other number is logged and taken as the pointer.
int cursor_type_from_fw_cursor(int fw_cursor);

struct CursorData {
    std::string id;
    int fw_cursor = 0;
    korvo::math::Point2<int> offset{0, 0};
    UniversalDrawer drawer;
};

class CursorManager {
public:
    static constexpr const char* cursors_node = "menu/cursors";
    static constexpr const char* cursors_folder = "data/gui/cursors/";

    CursorManager();
    ~CursorManager();
    CursorManager(const CursorManager&) = delete;
    CursorManager& operator=(const CursorManager&) = delete;

    // (Re)loads the descriptions from the common skin and selects the pointer.
    void init();

    // An id without a description is logged and changes nothing.
    void set_cursor(const std::string& id);
    void set_cursor_by_type(int cursor_type);
    const std::string& current_id() const { return m_current; }

    void set_custom_cursor(bool on);
    void show();
    void hide();
    bool is_visible() const { return m_visible; }
    // Whether this manager keeps the system cursor shown at the moment.
    bool system_cursor_shown() const { return m_system_shown; }

    void set_alpha(int alpha);
    int alpha() const { return m_alpha; }

    // Per frame: takes the mouse position and advances the cursor to draw.
    void update(float seconds, const engine::Input& input);
    // Per frame, after everything else.
    void draw(fw::Graphics& g);
    void draw_cursor(fw::Graphics& g, const korvo::math::Point2<int>& point);

    // Every described cursor, in id order.
    std::vector<std::shared_ptr<CursorData>> cursor_ids() const;
    // The cursor that update and draw use now (null when none is known).
    const CursorData* cursor_to_draw() const;

private:
    void apply_system_cursor();

    std::map<std::string, std::shared_ptr<CursorData>> m_cursors;
    bool m_custom = false;
    bool m_visible = true;
    bool m_system_shown = true;
    std::string m_current;
    korvo::math::Point2<int> m_mouse{0, 0};
    int m_alpha = 255;
};

} // namespace korvo::game::gui
