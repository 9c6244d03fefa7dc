// objs_data: object data from the layer images of a scene (docs/formats/objs-data-layers.md).
//
//   objs_data --prefix study --objs titles_objs.xml --shadows titles_shadows.xml
//             --images data/Gui/Objects [--no-images] [--scenery] [--screen 1024x768]
//             [--marking-in places.xml --marking-out marking.xml [--surfaces-out surfaces.xml]]
//             [--window N] [--plane N] [--level N] LAYER.png... [--plane N --level N LAYER.png...]
//
// Writes the cut images under the images folder (unless --no-images), the level's object
// and shadow lists, and a copy of the marking source with one everpresent place per
// object (and the level's holding surfaces, taken out of it, to --surfaces-out). --window,
// --plane and --level apply to the layers named after them. Exit status: 0 done, 1 the
// work failed, 2 wrong arguments.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "game/core/objs_data_reader.h"
#include "data_access/config.h"
#include "game/logic/objs_from_images/objs_from_images.h"
#include "places_source.h"

namespace {

using namespace korvo::game::logic::objs_from_images;
using korvo::game::logic::Name;

int usage()
{
    std::fprintf(stderr, "usage: objs_data --prefix NAME --objs FILE --shadows FILE --images DIR [--marking-in FILE "
                         "--marking-out FILE [--surfaces-out FILE]] [--screen WxH] [--window N] [--plane N] "
                         "[--level N] [--scenery] LAYER.png...\n");
    return 2;
}

bool parse_int(const char* text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < -1000000 || v > 1000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string prefix, objs_file, shadows_file, images, marking_in, marking_out, surfaces_out;
    int lx = 1024, ly = 768;
    PlacesOptions where;
    bool scenery = false, write_images = true;
    std::vector<std::string> layers;
    std::map<std::string, PlacesOptions> layer_options; // by object name
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        auto next_int = [&](int& out) { return i + 1 < argc && parse_int(argv[++i], out); };
        bool ok = true;
        if (a == "--prefix") ok = next(prefix);
        else if (a == "--objs") ok = next(objs_file);
        else if (a == "--shadows") ok = next(shadows_file);
        else if (a == "--images") ok = next(images);
        else if (a == "--marking-in") ok = next(marking_in);
        else if (a == "--marking-out") ok = next(marking_out);
        else if (a == "--surfaces-out") ok = next(surfaces_out);
        else if (a == "--window") ok = next_int(where.window);
        else if (a == "--plane") ok = next_int(where.plane);
        else if (a == "--level") ok = next_int(where.level);
        else if (a == "--scenery") scenery = true;
        else if (a == "--no-images") write_images = false;
        else if (a == "--screen") {
            std::string text;
            ok = next(text) && std::sscanf(text.c_str(), "%dx%d", &lx, &ly) == 2 && lx > 0 && ly > 0;
        } else if (!a.empty() && a[0] == '-') ok = false;
        else {
            layers.push_back(a);
            layer_options.emplace(parse_state_file_name(a).obj_name, where);
        }
        if (!ok)
            return usage();
    }
    if (prefix.empty() || objs_file.empty() || shadows_file.empty() || images.empty() || layers.empty() ||
        marking_in.empty() != marking_out.empty() || (!surfaces_out.empty() && marking_in.empty()))
        return usage();

    korvo::engine::app_config().set_int("screen/@lx", lx);
    korvo::engine::app_config().set_int("screen/@ly", ly);
    korvo::engine::app_config().set_string("data/@objects_images_folder", images);
    // A build makes its outputs anew: a file left by an earlier run is replaced.
    set_overwrite_question([](const std::string&, const std::string&) { return true; });

    Maker maker(prefix, layers);
    bool ok = true;
    if (write_images)
        for (const ImageDataPtr& image : maker.images_data())
            ok = image->save() && ok;
    if (!ok) {
        std::fprintf(stderr, "objs_data: some images could not be written under %s\n", images.c_str());
        return 1;
    }
    if (scenery)
        for (const auto& p : maker.presentations_data())
            p->takeable = false;

    korvo::game::core::ObjsDataReader reader;
    reader.set_data_root("/");
    for (const auto& o : maker.objs_data())
        reader.add_level_obj_data(objs_file, o);
    for (const auto& p : maker.presentations_data())
        reader.add_level_presentation_data(objs_file, p);
    for (const auto& s : maker.shadows_data())
        reader.set_shadow_data(shadows_file, s);
    if (!reader.save_level_objs(objs_file) || !reader.save_level_shadows(shadows_file)) {
        std::fprintf(stderr, "objs_data: cannot write %s or %s\n", objs_file.c_str(), shadows_file.c_str());
        return 1;
    }
    if (!marking_in.empty()) {
        std::string error;
        const std::string group = prefix + "/";
        auto options_of = [&](Name obj_id) {
            const std::string id = obj_id.str();
            auto it = layer_options.find(id.compare(0, group.size(), group) == 0 ? id.substr(group.size()) : id);
            return it == layer_options.end() ? PlacesOptions{} : it->second;
        };
        if (!add_places(marking_in, marking_out, maker, options_of, error, surfaces_out)) {
            std::fprintf(stderr, "objs_data: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("objs_data: %s: %zu objects, %zu shadows\n", prefix.c_str(), maker.objs_data().size(),
                maker.shadows_data().size());
    return 0;
}
