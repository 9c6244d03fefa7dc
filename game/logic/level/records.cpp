// The binary records of boxes, positions, places and dynamic objects. Every writer writes
// the newest version; every reader accepts all older ones and reads a higher version
// like the newest.
#include <array>
#include <cstring>
#include <memory>
#include <type_traits>

#include "game/logic/level/dyn_obj_info.h"
#include "game/logic/level/obj_box.h"
#include "game/logic/level/place.h"
#include "game/logic/level/position.h"
#include "game/logic/level/record_io.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

using namespace rec;

namespace {
// The next n bytes as get_bytes reads them: where they lie in the stream's buffer when it
// holds them (valid until the next read), else copied into spare (n bytes long); none if
// the read fails.
inline const unsigned char* get_bytes_in_place(io::IStream& in, unsigned char* spare, std::size_t n)
{
    if (const unsigned char* in_place = in.read_in_place(n))
        return in_place;
    return get_bytes(in, spare, n) ? spare : nullptr;
}
void get_point(io::IStream& in, Point2F& p)
{
    // Both coordinates at once when the buffer holds them, else one by one (a cut record
    // then keeps the first, as it always did).
    if (const unsigned char* in_place = in.read_in_place(8)) {
        Unpacker from(in_place);
        from.point(p);
        return;
    }
    get_f32(in, p.x);
    get_f32(in, p.y);
}
} // namespace

// ---- ObjBox ---------------------------------------------------------------------------

// The record takes the tint, the corners and the extra values as they lie in memory.
static_assert(sizeof(ObjBox::Corners) == 4 * 2 * sizeof(float) && std::is_trivially_copyable_v<ObjBox::Corners>);
static_assert(sizeof(std::array<std::int32_t, 3>) == 3 * 4 && sizeof(std::array<float, 3>) == 3 * 4);

unsigned char* ObjBox::pack(unsigned char* at) const
{
    // A packer of its own (not the caller's), so that it stays in registers.
    Packer to(at);
    to.u8(record_version);
    to.f32(brightness);
    to.f32(contrast);
    to.f32(saturation);
    to.f32(hue_shift);
    to.f32(alpha_factor);
    to.f32(m_angle);
    to.f32(m_scale);
    to.flag(colourise);
    // The arrays as blocks: their elements lie in memory as in the record.
    to.raw(tint.data(), sizeof tint);
    to.raw(m_corners.data(), sizeof m_corners);
    to.point(m_size);
    to.point(m_pivot);
    to.flag(mirror_x);
    to.flag(mirror_y);
    to.raw(extra.data(), sizeof extra);
    to.flag(m_image_params_inited);
    return to.at();
}

void ObjBox::save(io::OStream& out) const
{
    if (unsigned char* room = put_room(out, record_bytes)) {
        pack(room);
        return;
    }
    unsigned char bytes[record_bytes];
    pack(bytes);
    put_raw(out, bytes, sizeof bytes);
}

void ObjBox::load(io::IStream& in)
{
    std::uint8_t version = 0;
    if (!get_u8(in, version))
        return;
    unsigned char spare[record_bytes - 1];
    if (const unsigned char* bytes = get_bytes_in_place(in, spare, body_bytes(version)))
        unpack(bytes, version);
}

void ObjBox::unpack(const unsigned char* bytes, std::uint8_t version)
{
    Unpacker from(bytes);
    from.f32(brightness);
    from.f32(contrast);
    from.f32(saturation);
    from.f32(hue_shift);
    from.f32(alpha_factor);
    from.f32(m_angle);
    from.f32(m_scale);
    from.flag(colourise);
    from.raw(tint.data(), sizeof tint);
    from.raw(m_corners.data(), sizeof m_corners);
    if (version >= 4) {
        from.point(m_size);
        from.point(m_pivot);
    } else {
        m_size = Point2F(128, 128);
        m_pivot = Point2F(0.5f, 0.5f);
    }
    if (version >= 5) {
        from.flag(mirror_x);
        from.flag(mirror_y);
    } else {
        mirror_x = mirror_y = false;
    }
    if (version >= 6)
        from.raw(extra.data(), sizeof extra);
    if (version >= 7)
        from.flag(m_image_params_inited);
    else
        m_image_params_inited = true;
}

// ---- Position -------------------------------------------------------------------------

namespace {
// The fields of a position record before its boxes, the version byte included.
constexpr std::size_t position_head_bytes = 1 + 4 + 4 + 8 + 4 + 1;
// Names up to this long go out in the same write as the rest of the record.
constexpr std::size_t position_short_name = 128;
} // namespace

void Position::save(io::OStream& out) const
{
    constexpr std::size_t before_name = position_head_bytes + 2 * ObjBox::record_bytes;
    const bool short_name = m_name.size() <= position_short_name;
    const std::size_t whole = before_name + 4 + m_name.size() + ObjBox::record_bytes;
    unsigned char bytes[before_name + 4 + position_short_name + ObjBox::record_bytes];
    unsigned char* room = short_name ? put_room(out, whole) : nullptr;
    Packer head(room ? room : bytes);
    head.u8(record_version);
    head.i32(window);
    head.i32(plane);
    head.point(initial_point);
    head.i32(m_level);
    head.flag(active);
    unsigned char* at = shadow_box.pack(image_box.pack(head.at()));
    if (short_name) {
        Packer name(at);
        name.string(m_name);
        at = third_box.pack(name.at());
        if (!room)
            put_raw(out, bytes, static_cast<std::size_t>(at - bytes));
        return;
    }
    put_raw(out, bytes, before_name);
    put_string(out, m_name);
    third_box.save(out);
}

void Position::load(io::IStream& in)
{
    // Each read takes fixed fields together with the version byte of the box after them:
    // the same bytes in the same order as reading field by field, in fewer calls.
    unsigned char spare[ObjBox::record_bytes];
    static_assert(sizeof spare >= position_head_bytes + 1);
    std::uint8_t version = 0;
    std::uint8_t box_version = 0;
    const unsigned char* bytes = get_bytes_in_place(in, spare, position_head_bytes + 1);
    bool read = bytes != nullptr;
    if (read) {
        Unpacker from(bytes);
        from.u8(version);
        from.i32(window);
        from.i32(plane);
        from.point(initial_point);
        from.i32(m_level);
        from.flag(active);
        from.u8(box_version);
    }
    point = initial_point;
    read = read && (bytes = get_bytes_in_place(in, spare, ObjBox::body_bytes(box_version) + 1));
    if (read) {
        image_box.unpack(bytes, box_version);
        box_version = bytes[ObjBox::body_bytes(box_version)];
    }
    if (read && (bytes = get_bytes_in_place(in, spare, ObjBox::body_bytes(box_version))))
        shadow_box.unpack(bytes, box_version);
    if (version >= 2) {
        // The name's length together with the byte after it: the third box's version byte
        // when the name is empty (nearly always), else the name's first byte. A record of
        // this version always holds both, so the read fails only where reading field by
        // field would.
        const unsigned char* at_name = get_bytes_in_place(in, spare, 4 + 1);
        if (!at_name) {
            m_name.clear();
            return;
        }
        std::uint32_t length = 0;
        std::memcpy(&length, at_name, 4);
        const unsigned char next = at_name[4];
        if (length == 0 || length == null_string_length) {
            m_name.clear();
            if ((bytes = get_bytes_in_place(in, spare, ObjBox::body_bytes(next))))
                third_box.unpack(bytes, next);
            return;
        }
        if (get_string_rest(in, m_name, length, static_cast<char>(next)))
            third_box.load(in);
        return;
    }
    if (version >= 1)
        get_string(in, m_name);
    else
        m_name.clear();
    third_box.reset();
}

// ---- ObjPlaceData ---------------------------------------------------------------------

void ObjPlaceData::save(io::OStream& out) const
{
    // The fields before the positions in one write, then the positions, then the rest in
    // one write: the bytes of writing them field by field.
    const std::size_t head = 1 + Packer::string_bytes(obj_name.view()) + Packer::string_bytes(second_name.view()) + 8 +
                             Packer::string_bytes(parent_id) + 4;
    // A place without a shadow of its own is written as the first version, byte for byte
    // as every marking and saved game was before places had one.
    const std::uint8_t version = shadow_offset ? record_version : 1;
    put_packed(out, head, [&](Packer& p) {
        p.u8(version);
        p.string(obj_name.view());
        p.string(second_name.view());
        p.point(point);
        p.string(parent_id);
        p.i32(static_cast<std::int32_t>(positions.size()));
    });
    for (const Position& p : positions) {
        if (out_failed(out))
            break;
        p.save(out);
    }
    put_packed(out, 1 + 4, [&](Packer& p) {
        p.u8(flag);
        p.i32(number);
    });
    if (shadow_offset)
        put_packed(out, 1 + 8, [&](Packer& p) {
            p.u8(1);
            p.point(*shadow_offset);
        });
}

void ObjPlaceData::load(io::IStream& in)
{
    std::uint8_t version = 0;
    get_u8(in, version);
    get_str_dup(in, obj_name);
    get_str_dup(in, second_name);
    get_point(in, point);
    // The first version carried one position of its own here (made only for it, on the
    // heap: an empty optional of one is zero-filled whole, on every record of every version).
    std::unique_ptr<Position> spare;
    if (version == 0) {
        spare = std::make_unique<Position>();
        spare->load(in);
    }
    get_string(in, parent_id);
    get_list(in, positions, position_record_min_bytes, [&](Position& p) { p.load(in); });
    if (const unsigned char* in_place = in.read_in_place(1 + 4)) {
        Unpacker from(in_place);
        from.u8(flag);
        from.i32(number);
    } else {
        get_u8(in, flag);
        get_i32(in, number);
    }
    if (version == 0 && positions.empty())
        positions.push_back(*spare);
    // Records before the second version have no shadow of their own: the catalogue's.
    shadow_offset.reset();
    if (version >= 2) {
        std::uint8_t own = 0;
        get_u8(in, own);
        if (own) {
            Point2F offset{};
            get_point(in, offset);
            shadow_offset = offset;
        }
    }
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
