/*
 * Recognises a level object by its kind id and its ordered list of positions, and keeps an
 * inventory of names with counts. A record built from a live object is later compared with a
 * place's creation data. The inventory functions search a plain vector from the front and keep one
 * record for a name, and the key-based ones look up each name's kind in the catalogue first. Both
 * record types write a version and then their fields, and loading must read them in that same
 * order.
 */
#include "game/logic/objects/taken_objs.h"

#include <algorithm>
#include <string>

#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/place.h"
#include "game/logic/objects/material_obj.h"
#include "k/io/str_dup_io.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

TakenObjInfo::TakenObjInfo(const MaterialObj& obj) : name(obj.obj_data_id())
{
    for (const Position& p : obj.all_possible_positions())
        positions.push_back({p.window, p.plane, p.point});
}

bool TakenObjInfo::matches(const Place& place) const
{
    const ObjPlaceData& data = place.m_obj_creation_data;
    // The sizes must agree before the loop, which indexes both lists with one counter. Order
    // counts as well: the same positions listed in another order do not match.
    if (data.obj_name != name || data.positions.size() != positions.size())
        return false;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const Position& p = data.positions[i];
        if (p.window != positions[i].window || p.plane != positions[i].plane || p.point.x != positions[i].point.x ||
            p.point.y != positions[i].point.y)
            return false;
    }
    return true;
}

void TakenObjInfo::save(io::OStream& out) const
{
    io::write_version(out, 0);
    out << name;
    io::write_count(out, positions.size());
    for (const Pos& p : positions) {
        out.write_byte(0);
        out << p.window << p.plane << p.point.x << p.point.y;
    }
}

void TakenObjInfo::load(io::IStream& in)
{
    positions.clear();
    std::uint8_t version = 0;
    in.read_byte(version);
    io::read_string(in, name);
    std::int32_t count = 0;
    if (!io::read_count(in, count, 17))
        return;
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        std::uint8_t v = 0;
        Pos p;
        in.read_byte(v);
        in >> p.window >> p.plane >> p.point.x >> p.point.y;
        // An entry cut short by a failing stream is dropped, so the list holds only positions that
        // were read in full.
        if (!in.fail())
            positions.push_back(p);
    }
}

void InventoryItem::save(io::OStream& out) const
{
    io::write_version(out, 0);
    out << name << count;
}

void InventoryItem::load(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    io::read_string(in, name);
    in >> count;
}

void inventory_add(Inventory& inventory, StrDup name)
{
    auto it = std::find_if(inventory.begin(), inventory.end(), [&](const InventoryItem& i) { return i.name == name; });
    if (it != inventory.end())
        ++it->count;
    else
        inventory.push_back({name, 1});
}

bool inventory_take(Inventory& inventory, StrDup name)
{
    auto it = std::find_if(inventory.begin(), inventory.end(), [&](const InventoryItem& i) { return i.name == name; });
    if (it == inventory.end())
        return false;
    // Taking from a count of 3 leaves 2; taking from 1 reaches 0 and removes the record, which is
    // why inventory_contains can look for the name alone.
    if (--it->count <= 0)
        inventory.erase(it);
    return true;
}

bool inventory_contains(const Inventory& inventory, StrDup name)
{
    return std::any_of(inventory.begin(), inventory.end(), [&](const InventoryItem& i) { return i.name == name; });
}

namespace {

bool kind_has_key(const ObjsDataManager& catalogue, const ObjData& kind, std::string_view key)
{
    Keys wanted;
    wanted.add(std::string(key));
    return obj_data_has_keys(catalogue, kind, wanted);
}

} // namespace

bool inventory_take_by_keys(Inventory& inventory, const ObjsDataManager& catalogue, std::string_view key)
{
    for (const InventoryItem& item : inventory) {
        std::shared_ptr<ObjData> kind = catalogue.obj_data(item.name);
        // The function returns straight after the take, because the take may erase the record this
        // loop stands on. A name the catalogue does not know is passed over here without a log
        // entry.
        if (kind && kind_has_key(catalogue, *kind, key))
            return inventory_take(inventory, item.name);
    }
    return false;
}

bool inventory_has_by_keys(const Inventory& inventory, const ObjsDataManager& catalogue, std::string_view key)
{
    for (const InventoryItem& item : inventory) {
        std::shared_ptr<ObjData> kind = catalogue.obj_data(item.name);
        if (!soft_check(static_cast<bool>(kind), "obj_data"))
            continue;
        if (kind_has_key(catalogue, *kind, key))
            return true;
    }
    return false;
}

} // namespace korvo::game::logic
