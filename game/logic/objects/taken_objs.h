#pragma once
// What the campaign progress keeps of a level's objects: the objects taken from a
// location (so a revisited location does not show them again) and the inventory.
#include <cstdint>
#include <string_view>
#include <vector>

#include "k/math/vector2.h"
#include "k/str_dup.h"

namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::game::logic {

class MaterialObj;
class Place;
class ObjsDataManager;

class TakenObjInfo {
public:
    struct Pos {
        std::int32_t window = 0;
        std::int32_t plane = 0;
        math::Point2F point{};
        friend bool operator==(const Pos&, const Pos&) = default;
    };

    TakenObjInfo() = default;
    // The object's kind and its positions.
    explicit TakenObjInfo(const MaterialObj& obj);

    // The place shows this object: same kind, same positions (points compared exactly).
    bool matches(const Place& place) const;

    void save(io::OStream& out) const;
    void load(io::IStream& in);
    friend bool operator==(const TakenObjInfo&, const TakenObjInfo&) = default;

    StrDup name;
    std::vector<Pos> positions;
};

class InventoryItem {
public:
    void save(io::OStream& out) const;
    void load(io::IStream& in);
    friend bool operator==(const InventoryItem&, const InventoryItem&) = default;

    StrDup name;
    std::int32_t count = 0;
};

using Inventory = std::vector<InventoryItem>;

// One item more of the name (a new record with count 1 at the end).
void inventory_add(Inventory& inventory, StrDup name);
// One item less (the record leaves at 0); false when there is none.
bool inventory_take(Inventory& inventory, StrDup name);
bool inventory_contains(const Inventory& inventory, StrDup name);
// Takes one of the first item whose kind has a presentation with the key.
bool inventory_take_by_keys(Inventory& inventory, const ObjsDataManager& catalogue, std::string_view key);
bool inventory_has_by_keys(const Inventory& inventory, const ObjsDataManager& catalogue, std::string_view key);

} // namespace korvo::game::logic
