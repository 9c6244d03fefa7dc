// The binary records of boxes, positions, places and dynamic objects. Every writer writes
// the newest version; every reader accepts all older ones and reads a higher version
// like the newest.
#include <cstring>

#include "game/logic/level/dyn_obj_info.h"
#include "game/logic/level/obj_box.h"
#include "game/logic/level/place.h"
#include "game/logic/level/position.h"
#include "game/logic/level/record_io.h"
#include "k/log.h"

namespace korvo::game::logic {

using namespace rec;

namespace {
void put_point(io::OStream& out, const Point2F& p)
{
    put_f32(out, p.x);
    put_f32(out, p.y);
}
void get_point(io::IStream& in, Point2F& p)
{
    get_f32(in, p.x);
    get_f32(in, p.y);
}
} // namespace

// ---- ObjBox ---------------------------------------------------------------------------

void ObjBox::save(io::OStream& out) const
{
    put_u8(out, record_version);
    put_f32(out, brightness);
    put_f32(out, contrast);
    put_f32(out, saturation);
    put_f32(out, hue_shift);
    put_f32(out, alpha_factor);
    put_f32(out, m_angle);
    put_f32(out, m_scale);
    put_bool(out, colourise);
    for (std::int32_t c : tint)
        put_i32(out, c);
    for (const Point2F& c : m_corners)
        put_point(out, c);
    put_point(out, m_size);
    put_point(out, m_pivot);
    put_bool(out, mirror_x);
    put_bool(out, mirror_y);
    for (float e : extra)
        put_f32(out, e);
    put_bool(out, m_image_params_inited);
}

void ObjBox::load(io::IStream& in)
{
    std::uint8_t version = 0;
    if (!get_u8(in, version))
        return;
    // The fields after the version byte, in one read: 73 bytes up to the corners, then
    // size and pivot (4), mirrors (5), extra values (6) and the inited flag (7).
    const std::size_t size = version >= 7 ? 104 : version == 6 ? 103 : version == 5 ? 91 : version == 4 ? 89 : 73;
    unsigned char bytes[104];
    if (!get_bytes(in, bytes, size))
        return;
    const unsigned char* p = bytes;
    auto f32 = [&p](float& v) {
        std::memcpy(&v, p, 4);
        p += 4;
    };
    auto i32 = [&p](std::int32_t& v) {
        std::memcpy(&v, p, 4);
        p += 4;
    };
    auto flag = [&p](bool& v) { v = *p++ != 0; };
    f32(brightness);
    f32(contrast);
    f32(saturation);
    f32(hue_shift);
    f32(alpha_factor);
    f32(m_angle);
    f32(m_scale);
    flag(colourise);
    for (std::int32_t& c : tint)
        i32(c);
    for (Point2F& c : m_corners) {
        f32(c.x);
        f32(c.y);
    }
    if (version >= 4) {
        f32(m_size.x);
        f32(m_size.y);
        f32(m_pivot.x);
        f32(m_pivot.y);
    } else {
        m_size = Point2F(128, 128);
        m_pivot = Point2F(0.5f, 0.5f);
    }
    if (version >= 5) {
        flag(mirror_x);
        flag(mirror_y);
    } else {
        mirror_x = mirror_y = false;
    }
    if (version >= 6)
        for (float& e : extra)
            f32(e);
    if (version >= 7)
        flag(m_image_params_inited);
    else
        m_image_params_inited = true;
}

// ---- Position -------------------------------------------------------------------------

void Position::save(io::OStream& out) const
{
    put_u8(out, record_version);
    put_i32(out, window);
    put_i32(out, plane);
    put_point(out, initial_point);
    put_i32(out, m_level);
    put_bool(out, active);
    image_box.save(out);
    shadow_box.save(out);
    put_string(out, m_name);
    third_box.save(out);
}

void Position::load(io::IStream& in)
{
    std::uint8_t version = 0;
    get_u8(in, version);
    get_i32(in, window);
    get_i32(in, plane);
    get_point(in, initial_point);
    point = initial_point;
    get_i32(in, m_level);
    get_bool(in, active);
    image_box.load(in);
    shadow_box.load(in);
    if (version >= 1)
        get_string(in, m_name);
    else
        m_name.clear();
    if (version >= 2)
        third_box.load(in);
    else
        third_box.reset();
}

// ---- ObjPlaceData ---------------------------------------------------------------------

void ObjPlaceData::save(io::OStream& out) const
{
    put_u8(out, record_version);
    put_str_dup(out, obj_name);
    put_str_dup(out, second_name);
    put_point(out, point);
    put_string(out, parent_id);
    put_list(out, positions, [&](const Position& p) { p.save(out); });
    put_u8(out, flag);
    put_i32(out, number);
}

void ObjPlaceData::load(io::IStream& in)
{
    std::uint8_t version = 0;
    get_u8(in, version);
    get_str_dup(in, obj_name);
    get_str_dup(in, second_name);
    get_point(in, point);
    Position spare;
    if (version == 0)
        spare.load(in);
    get_string(in, parent_id);
    get_list(in, positions, position_record_min_bytes, [&](Position& p) { p.load(in); });
    get_u8(in, flag);
    get_i32(in, number);
    if (version == 0 && positions.empty())
        positions.push_back(spare);
}

// ---- Place ----------------------------------------------------------------------------

ObjPlaceData::ObjPlaceData(StrDup name, const Place& place, std::int32_t window) : ObjPlaceData(place.m_obj_creation_data)
{
    obj_name = name;
    for (Position& p : positions)
        p.set_window(window);
}

Place::Place(std::int32_t id_, const Position& position) : id(id_)
{
    m_obj_creation_data.positions.push_back(position);
}

Place::Place(std::int32_t id_, const DynObjInfo& dyn_obj, const Position& position) : id(id_)
{
    m_obj_creation_data.parent_id = dyn_obj.id;
    m_obj_creation_data.positions.assign(std::max<std::size_t>(dyn_obj.states.size(), 1), position);
}

void Place::set_parent_dyn_obj(const DynObjInfo* dyn_obj)
{
    auto& positions = m_obj_creation_data.positions;
    if (positions.empty())
        soft_check_failed("!m_obj_creation_data.positions.empty()");
    if (!dyn_obj) {
        m_obj_creation_data.parent_id.clear();
        if (positions.size() > 1)
            positions.resize(1);
        return;
    }
    m_obj_creation_data.parent_id = dyn_obj->id;
    if (positions.empty())
        return; // nothing to copy
    Position first = positions.front();
    positions.resize(dyn_obj->states.size(), first);
}

const Position& Place::position_for_state(int state_index) const
{
    static const Position none;
    const auto& positions = m_obj_creation_data.positions;
    if (positions.empty())
        return none;
    if (state_index < 0 || static_cast<std::size_t>(state_index) >= positions.size())
        return positions.front();
    return positions[static_cast<std::size_t>(state_index)];
}

void Place::save(io::OStream& out) const
{
    put_u8(out, record_version);
    put_i32(out, id);
    write_keys(out, keys);
    m_obj_creation_data.save(out);
    put_u8(out, first_flag);
    put_bool(out, everpresent);
}

void Place::load(io::IStream& in)
{
    std::uint8_t version = 0;
    get_u8(in, version);
    if (version >= 5) {
        get_i32(in, id);
        read_keys(in, keys);
        m_obj_creation_data.load(in);
        get_u8(in, first_flag);
        get_bool(in, everpresent);
        return;
    }
    // Older records carry the block's members one by one.
    ObjPlaceData& d = m_obj_creation_data;
    get_string(in, d.parent_id);
    get_list(in, d.positions, position_record_min_bytes, [&](Position& p) { p.load(in); });
    get_str_dup(in, d.obj_name);
    get_str_dup(in, d.second_name);
    get_point(in, d.point);
    read_keys(in, keys);
    if (version >= 1)
        get_u8(in, d.flag);
    else
        d.flag = 0;
    if (version >= 2)
        get_i32(in, d.number);
    if (version >= 3) {
        get_u8(in, first_flag);
        get_bool(in, everpresent);
    } else {
        first_flag = 1;
        everpresent = false;
    }
    if (version >= 4)
        get_i32(in, id);
    else
        id = -1;
}

// ---- Dynamic objects ------------------------------------------------------------------

void DynObjStateData::save(io::OStream& out) const
{
    put_u8(out, record_version);
    put_str_dup(out, name);
    position.save(out);
    put_bool(out, separate_window);
    movement.save(out);
    put_i32(out, place_id);
}

void DynObjStateData::load(io::IStream& in)
{
    std::uint8_t version = 0;
    get_u8(in, version);
    get_str_dup(in, name);
    position.load(in);
    get_bool(in, separate_window);
    movement.load(in);
    if (version >= 1)
        get_i32(in, place_id);
    else
        place_id = -1;
}

void DynObjInfo::save(io::OStream& out) const
{
    put_u8(out, record_version);
    put_str_dup(out, name);
    put_string(out, id);
    put_list(out, states, [&](const DynObjStateData& s) { s.save(out); });
    put_bool(out, locked);
    put_string(out, key_name);
    put_string(out, mini_game_type);
    put_string(out, mini_game_id);
    put_string(out, start_sound_file_path);
}

void DynObjInfo::load(io::IStream& in)
{
    std::uint8_t version = 0;
    get_u8(in, version);
    get_str_dup(in, name);
    get_string(in, id);
    get_list(in, states, 1 + 4 + position_record_min_bytes + 1 + 13, [&](DynObjStateData& s) { s.load(in); });
    get_bool(in, locked);
    get_string(in, key_name);
    get_string(in, mini_game_type);
    get_string(in, mini_game_id);
    if (version >= 1)
        get_string(in, start_sound_file_path);
}

} // namespace korvo::game::logic
