/*
 * Copies a level-marking document with a place added for each placement kept, and moves its
 * surface elements into a second document. add_places does its work in memory: the id range, the
 * size limit and the surfaces are checked before the first place is appended, so a source that is
 * refused leaves both outputs untouched. The helpers above it turn numbers into text, find an
 * object's image and split off the surfaces. The marking copy is written before the surfaces, so
 * when the second write fails the first file is already in place.
 */
#include "places_source.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <tuple>
#include <sstream>
#include <vector>

#include "k/io/file.h"

namespace korvo::game::logic::objs_from_images {

namespace {

std::string number(float v)
{
    // %g keeps six significant digits and drops trailing zeros: 12.50 becomes "12.5" and 3.0
    // becomes "3".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

std::string pair(float a, float b) { return number(a) + ";" + number(b); }

// The cut image of the object's first presentation; null when it has none.
const ImageTruncatedData* first_image(const Maker& maker, Name obj_id)
{
    // The chain is object, its state 0, that state's presentation, then the image whose name is
    // the presentation's file name. An object without states is passed over; a missing
    // presentation ends the search. The result is a non-owning pointer to an image the Maker
    // holds.
    for (const auto& obj : maker.objs_data()) {
        if (!obj || obj->name != obj_id || obj->states.empty())
            continue;
        const auto presentation = maker.presentation_data(obj->states[0].presentation_name);
        if (!presentation)
            return nullptr;
        for (const ImageDataPtr& image : maker.images_data()) {
            // Image data of another kind casts to null and is skipped; the cut must also have its
            // pixels, as add_places reads their width and height.
            auto* cut = dynamic_cast<const ImageTruncatedData*>(image.get());
            if (cut && cut->image && cut->name == presentation->file_name)
                return cut;
        }
    }
    return nullptr;
}

// Takes the <surface> elements out of the marking into a document of their own; false
// with a message when one is not a known way of holding over a rectangle of some size.
bool take_surfaces(pugi::xml_node marking, const std::string& in, pugi::xml_document& surfaces, std::string& error)
{
    pugi::xml_node list = surfaces.append_child("surfaces");
    // The nodes are removed only after the loop, since removing one during it would pull the node
    // from under the iteration. It also leaves the marking whole when a later surface is refused.
    std::vector<pugi::xml_node> taken;
    for (pugi::xml_node surface : marking.children("surface")) {
        const std::string hold = surface.attribute("hold").value();
        float x = 0, y = 0, w = 0, h = 0;
        char end = 0;
        // The extra %c catches text after the fourth number: "1;2;3;4" converts 4 items and
        // passes, "1;2;3;4x" converts 5 and "1;2;3" only 3, and both are refused.
        const bool rect = std::sscanf(surface.attribute("rect").value(), "%f;%f;%f;%f%c", &x, &y, &w, &h, &end) == 4;
        if (hold != "rest" && hold != "hang" && hold != "inside") {
            error = in + ": surface hold \"" + hold + "\" is not rest, hang or inside";
            return false;
        }
        // %f also reads "nan" and "inf". Written as !(w > 0), the test refuses a NaN, which w <= 0
        // would let through; isfinite refuses infinities.
        if (!rect || !(w > 0) || !(h > 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) ||
            !std::isfinite(h)) {
            error = in + ": surface rect \"" + surface.attribute("rect").value() +
                    "\" is not x;y;width;height with a width and a height above 0";
            return false;
        }
        pugi::xml_node copy = list.append_child("surface");
        copy.append_attribute("hold") = hold.c_str();
        // Written from the parsed numbers and not copied as text, so "10.0;5;20;8.50" comes out as
        // "10;5;20;8.5".
        copy.append_attribute("rect") = (pair(x, y) + ";" + pair(w, h)).c_str();
        if (pugi::xml_attribute name = surface.attribute("name"))
            copy.append_attribute("name") = name.value();
        taken.push_back(surface);
    }
    for (pugi::xml_node surface : taken)
        marking.remove_child(surface);
    return true;
}

} // namespace

bool add_places(const std::string& in, const std::string& out, const Maker& maker, const PlacesOptionsOf& options_of,
                std::string& error, const std::string& surfaces_out)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(korvo::resolve_path(in).c_str());
    if (!parsed) {
        error = in + ": " + parsed.description();
        return false;
    }
    pugi::xml_node marking = document.child("marking");
    if (!marking) {
        error = in + ": no <marking> element";
        return false;
    }
    // The marking tool reads place ids as 32-bit numbers; ids past them (or past any
    // integer, as a source's text may hold) cannot be given or counted on from.
    constexpr long long highest_id = std::numeric_limits<std::int32_t>::max();
    long long next_id = 0;
    for (pugi::xml_node place : marking.children("place")) {
        // A place without an id reads as -1, which makes id + 1 zero and leaves next_id as it was.
        // Ids 3 and 7 give a next_id of 8.
        const long long id = place.attribute("id").as_llong(-1);
        if (id > highest_id) {
            error = in + ": place id " + place.attribute("id").value() + " is past " + std::to_string(highest_id);
            return false;
        }
        next_id = std::max(next_id, id + 1);
    }
    if (pugi::xml_attribute given = marking.attribute("next_place_id")) {
        // One past the highest id is allowed here: it means that no id is left, and the room check
        // below then refuses any placement.
        if (given.as_llong(0) > highest_id + 1) {
            error = in + ": next_place_id " + given.value() + " is past " + std::to_string(highest_id + 1);
            return false;
        }
        // The larger value wins: with places up to id 7, a given 20 stays 20, while a given 5
        // becomes 8.
        next_id = std::max(next_id, given.as_llong(0));
    }
    // The ids left are next_id to highest_id inclusive: from 2147483646 there are two. The count
    // takes in placements that scenery_within may leave out later, so it is an upper bound.
    if (static_cast<long long>(maker.placements().size()) > highest_id + 1 - next_id) {
        error = in + ": no room for " + std::to_string(maker.placements().size()) + " place ids from " +
                std::to_string(next_id) + " (the last is " + std::to_string(highest_id) + ")";
        return false;
    }

    // A level whose window shows only part of the scene leaves out the pieces that stand
    // beyond it: their places would lie outside the level's window.
    float within_w = 0, within_h = 0;
    if (pugi::xml_attribute within = marking.attribute("scenery_within")) {
        if (std::sscanf(within.value(), "%f;%f", &within_w, &within_h) != 2 || !(within_w > 0) || !(within_h > 0)) {
            error = in + ": scenery_within \"" + within.value() + "\" is not a width and a height above 0";
            return false;
        }
        // The attribute is an instruction to this step and does not go into the written copy.
        // Without it within_w stays 0, which turns the limit off.
        marking.remove_attribute(within);
    }

    pugi::xml_document surfaces;
    if (!take_surfaces(marking, in, surfaces, error))
        return false;

    std::map<std::tuple<int, int, int>, int> levels_used; // per group: objects placed so far
    for (const Placement& placement : maker.placements()) {
        // Only the placement's point is tested, not the extent of its image. The far edges are
        // outside: with a width of 800, x = 799.5 stays and x = 800 is left out. A placement left
        // out uses up neither an id nor a level.
        if (within_w > 0 && !(placement.position.x >= 0 && placement.position.y >= 0 &&
                              placement.position.x < within_w && placement.position.y < within_h))
            continue;
        const PlacesOptions options = options_of ? options_of(placement.obj_id) : PlacesOptions{};
        // A new key starts at 0, so three objects with the same options and level 10 get 10, 11
        // and 12 in placement order. Another window, plane or starting level counts separately.
        const int level = options.level + levels_used[{options.window, options.plane, options.level}]++;
        pugi::xml_node place = marking.append_child("place");
        place.append_attribute("id") = next_id++;
        place.append_attribute("obj_name") = placement.obj_id.c_str();
        place.append_attribute("everpresent") = "true";
        pugi::xml_node position = place.append_child("position");
        position.append_attribute("window") = options.window;
        position.append_attribute("plane") = options.plane;
        position.append_attribute("point") = pair(placement.position.x, placement.position.y).c_str();
        position.append_attribute("level") = level;
        // The object's box is its state-0 image, its corner on the place's point.
        if (const ImageTruncatedData* cut = first_image(maker, placement.obj_id)) {
            pugi::xml_node box = position.append_child("image_box");
            box.append_attribute("size") =
                pair(static_cast<float>(cut->image->GetWidth()), static_cast<float>(cut->image->GetHeight())).c_str();
            box.append_attribute("pivot") = "0;0";
        }
        if (!placement.shadow.id.empty()) {
            const auto& b = placement.shadow.box_params;
            pugi::xml_node box = position.append_child("shadow_box");
            box.append_attribute("size") = pair(b.size.x, b.size.y).c_str();
            // The box's corner stands at the shadow's offset from the place's point.
            const float px = b.size.x > 0 ? -placement.shadow.offset.x / b.size.x : 0.f;
            // The pivot is the offset as a share of the box, with its sign turned: an offset of
            // -20 in a box 80 high gives 0.25. A box with no height gets 0, which avoids dividing
            // by zero.
            const float py = b.size.y > 0 ? -placement.shadow.offset.y / b.size.y : 0.f;
            box.append_attribute("pivot") = pair(px, py).c_str();
        }
    }
    // next_id is now one past the last id given. A source without the attribute does not gain one.
    if (marking.attribute("next_place_id"))
        marking.attribute("next_place_id") = next_id;

    std::ostringstream text;
    document.save(text, "  ");
    if (!korvo::write_file_atomic(korvo::resolve_path(out), text.str())) {
        error = "cannot write " + out;
        return false;
    }
    // Without a path the surfaces are still missing from the marking copy and are written nowhere.
    // With one, a source that has no surfaces gives a file with an empty list.
    if (!surfaces_out.empty()) {
        std::ostringstream list;
        surfaces.save(list, "  ");
        if (!korvo::write_file_atomic(korvo::resolve_path(surfaces_out), list.str())) {
            error = "cannot write " + surfaces_out;
            return false;
        }
    }
    return true;
}

} // namespace korvo::game::logic::objs_from_images
