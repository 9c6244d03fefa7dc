#include "game/scene/renderers.h"

#include <algorithm>
#include <cstdint>

namespace korvo::game::scene {

namespace {

// One 64-bit key per entry: the plane descending in the high half, the level ascending in
// the low half, both shifted so that unsigned order is the wanted order.
std::uint64_t draw_key(const DrawEntry& e)
{
    const std::uint32_t plane_desc = ~(static_cast<std::uint32_t>(e.plane) ^ 0x8000'0000u);
    const std::uint32_t level_asc = static_cast<std::uint32_t>(e.level) ^ 0x8000'0000u;
    return (std::uint64_t(plane_desc) << 32) | level_asc;
}

bool draws_before(const DrawEntry& a, const DrawEntry& b)
{
    if (a.plane != b.plane)
        return a.plane > b.plane;
    return a.level < b.level;
}

} // namespace

void order_for_drawing(std::vector<DrawEntry>& entries)
{
    // The list is mostly in order already from the frame before and holds renderers of a
    // few distinct keys; sorting (key, index) pairs with an unstable sort gives the stable
    // order without the buffer and moves of a stable merge.
    struct Keyed {
        std::uint64_t key;
        std::uint32_t index;
    };
    const std::size_t n = entries.size();
    if (n < 2)
        return;
    std::vector<Keyed> keyed(n);
    bool sorted = true;
    for (std::size_t i = 0; i < n; ++i) {
        keyed[i] = {draw_key(entries[i]), static_cast<std::uint32_t>(i)};
        if (i && keyed[i].key < keyed[i - 1].key)
            sorted = false;
    }
    if (sorted)
        return;
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    std::vector<DrawEntry> out;
    out.reserve(n);
    for (const Keyed& k : keyed)
        out.push_back(entries[k.index]);
    entries.swap(out);
}

void order_for_drawing_reference(std::vector<DrawEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), draws_before);
}

std::size_t lighting_position(const std::vector<DrawEntry>& ordered)
{
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        const DrawEntry& e = ordered[i];
        if (e.plane == foreground_plane || (e.plane == 0 && e.level > levels_drawing::lighting_boundary))
            return i;
    }
    return ordered.size();
}

DrawList draw_list_of(const DrawEntry& entry)
{
    if (entry.plane != foreground_plane)
        return DrawList::scene;
    if (entry.level > levels_drawing::late_list_a_above)
        return DrawList::late_a;
    if (entry.level > levels_drawing::late_list_b_above)
        return DrawList::late_b;
    return DrawList::scene;
}

bool lifted_with_opened_obj(std::int32_t plane, std::int32_t level, std::int32_t p, std::int32_t l)
{
    return plane >= 0 && p == plane && l >= level && l <= levels_drawing::obj_max;
}

bool passes_editor_plane(std::int32_t plane, std::int32_t edited_plane)
{
    return static_cast<std::uint32_t>(plane) >= static_cast<std::uint32_t>(edited_plane);
}

} // namespace korvo::game::scene
