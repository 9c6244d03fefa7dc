// The remembered window position and the fit into the work area.
#include "engine/window_pos.h"

#include "platform/os/registry.h"

#include <cstdio>

namespace korvo::engine {

bool save_window_position(platform::os::Registry& registry, const std::string& key, const platform::os::Rect& outer)
{
    const int right = outer.x + outer.width, bottom = outer.y + outer.height;
    if (outer.x > 4999 || outer.y >= 2500 || right <= 0 || bottom <= 0)
        return false;
    return registry.write_string(key, "", std::to_string(outer.x) + "; " + std::to_string(outer.y));
}

std::optional<platform::os::Point> parse_window_position(const std::string& text)
{
    int left = 0, top = 0;
    if (text.size() > 254 || std::sscanf(text.c_str(), "%d%*c%d", &left, &top) != 2)
        return std::nullopt;
    return platform::os::Point{left, top};
}

std::optional<platform::os::Point> restored_window_position(const platform::os::Registry& registry, const std::string& key,
                                                             const platform::os::Rect& outer)
{
    const auto text = registry.read_string(key, "");
    if (!text)
        return std::nullopt;
    const auto place = parse_window_position(*text);
    if (!place)
        return std::nullopt;
    if (place->x < 5000 && place->y < 2500 && place->x + outer.width > 0 && place->y + outer.height > 0)
        return place;
    return std::nullopt;
}

platform::os::Rect fit_to_work_area(const platform::os::Rect& work, const platform::os::Rect& outer,
                                    platform::os::Point client)
{
    const int fx = outer.width - client.x, fy = outer.height - client.y;
    int w = outer.width, h = outer.height;
    if (client.x <= 0 || client.y <= 0)
        return {};
    if (w > work.width) {
        w = work.width;
        h = (work.width - fx) * client.y / client.x + fy;
    }
    if (h > work.height) {
        h = work.height;
        w = (work.height - fy) * client.x / client.y + fx;
    }
    return {(work.width - w) / 2 + work.x, (work.height - h) / 2 + work.y, w, h};
}

} // namespace korvo::engine
