/*
 * Writes and reads planes and window boxes as a version byte followed by four floats: position x
 * and y, then dimensions x and y. Each load must take the fields in the order its save put them,
 * since nothing in the record names them. The lists add a version byte of their own before their
 * elements; planes go through the stream's pointer calls, boxes are stored by value.
 */
#include "game/logic/level/plane.h"
#include "game/logic/level/record_io.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"

KORVO_REGISTER_FACTORY(korvo::game::logic::Plane);

namespace korvo::game::logic {

using namespace rec;

void Plane::save(io::OStream& out) const
{
    put_u8(out, record_version);
    put_f32(out, m_position.x);
    put_f32(out, m_position.y);
    put_f32(out, m_dimensions.x);
    put_f32(out, m_dimensions.y);
}

void Plane::load(io::IStream& in)
{
    std::uint8_t version = 0; // not checked: every version reads like 0
    get_u8(in, version);
    get_f32(in, m_position.x);
    get_f32(in, m_position.y);
    get_f32(in, m_dimensions.x);
    get_f32(in, m_dimensions.y);
}

void WindowBox::save(io::OStream& out) const
{
    put_u8(out, record_version);
    put_f32(out, m_position.x);
    put_f32(out, m_position.y);
    put_f32(out, m_dimensions.x);
    put_f32(out, m_dimensions.y);
}

void WindowBox::load(io::IStream& in)
{
    std::uint8_t version = 0;
    // Read only to step past the byte; its value changes nothing in how the floats are read.
    get_u8(in, version);
    get_f32(in, m_position.x);
    get_f32(in, m_position.y);
    get_f32(in, m_dimensions.x);
    get_f32(in, m_dimensions.y);
}

void save_planes(io::OStream& out, const Planes& planes)
{
    put_u8(out, 0);
    put_list(out, planes, [&](const PlanePtr& p) { io::write_ptr(out, p); });
}

void load_planes(io::IStream& in, Planes& planes)
{
    std::uint8_t version = 0;
    get_u8(in, version);
    // A shared record takes at least its tag, id and reserved word.
    get_list(in, planes, 12, [&](PlanePtr& p) { io::read_ptr(in, p); });
}

void save_window_boxes(io::OStream& out, const WindowBoxes& boxes)
{
    put_u8(out, 0);
    put_list(out, boxes, [&](const WindowBox& b) { b.save(out); });
}

void load_window_boxes(io::IStream& in, WindowBoxes& boxes)
{
    std::uint8_t version = 0;
    get_u8(in, version);
    // The size of one box record: 1 version byte + 4 floats of 4 bytes = 17. It has to follow
    // WindowBox::save if fields are added or dropped.
    get_list(in, boxes, 17, [&](WindowBox& b) { b.load(in); });
}

} // namespace korvo::game::logic
