#pragma once
// The level editor's drag handles. A press of the left button grabs one: the point of the
// selected place, or in the texture-corner tool a corner (0 to 3) or an edge middle (4 to
// 7) of its image box. While it is held the overlay moves it to the cursor every frame;
// the handle keeps its distance to the cursor from the press on (the grab offset).
//
//   auto handle = std::make_shared<MoveablePoint_Place>(game, place, cursor);
//   handle->move(cursor_now);   // every frame while the button is down
#include "k/math/vector2.h"

namespace korvo::game::logic {
class Game;
class Place;
class Position;
} // namespace korvo::game::logic

namespace korvo::game::editor {

// The position of the place in force now (the state of its dynamic object, else the
// first), changeable; null for a place without positions.
logic::Position* current_position(logic::Place& place, const logic::Game& game);
const logic::Position* current_position(const logic::Place& place, const logic::Game& game);
// A position's point in the scene, and a scene point back in the position's own space.
math::Point2F position_scene_point(const logic::Game& game, const logic::Position& position);
// A scene point in the points of a window's plane: the window's origin taken off, then
// the plane's own offset and scale.
math::Point2F scene_to_plane_point(const logic::Game& game, int window, int plane, const math::Point2F& scene_point);
math::Point2F scene_to_position_point(const logic::Game& game, const logic::Position& position,
                                      const math::Point2F& scene_point);

class MoveablePoint {
public:
    virtual ~MoveablePoint() = default;

    // The new handled point (cursor minus grab offset) and the cursor's movement since
    // the last move.
    virtual void move_to(const math::Point2F& point, const math::Point2F& movement) = 0;

    void move(const math::Point2F& cursor);
    const math::Point2F& grab_offset() const { return m_grab_offset; }

protected:
    MoveablePoint(const math::Point2F& handled_point, const math::Point2F& cursor)
        : m_grab_offset(cursor - handled_point), m_last_cursor(cursor)
    {
    }

private:
    math::Point2F m_grab_offset;
    math::Point2F m_last_cursor;
};

// Moves the working point of the place's current position.
class MoveablePoint_Place : public MoveablePoint {
public:
    MoveablePoint_Place(const logic::Game& game, logic::Place& place, const math::Point2F& cursor);
    void move_to(const math::Point2F& point, const math::Point2F& movement) override;

private:
    const logic::Game& m_game;
    logic::Place& m_place;
};

// Reshapes the image box of the place's current position by a corner or an edge middle.
class MoveablePoint_TextureCorner : public MoveablePoint {
public:
    static constexpr int corner_count = 4;
    static constexpr int handle_count = 8;

    // The point of handle index on a box, relative to the position's point.
    static math::Point2F handle_offset(const logic::Position& position, int index);

    MoveablePoint_TextureCorner(const logic::Game& game, logic::Place& place, int index, const math::Point2F& cursor);
    void move_to(const math::Point2F& point, const math::Point2F& movement) override;

    int index() const { return m_index; }
    // The corner this corner's drag follows along (chosen by the first clear movement), or -1.
    int neighbour() const { return m_neighbour; }

private:
    const logic::Game& m_game;
    logic::Place& m_place;
    int m_index;
    int m_neighbour = -1;
};

} // namespace korvo::game::editor
