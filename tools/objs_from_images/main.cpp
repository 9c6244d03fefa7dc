// objs_from_images: what the level editor makes of a folder of image layers.
//
//   objs_from_images [--prefix NAME] [--screen WxH] [--save IMAGES_DIR [--replace]] FOLDER
//
// Every image file in FOLDER (not its sub-folders) is a layer, as the designer would
// choose them in the editor (names: docs/formats/objs-data-layers.md). Prints the object
// kinds (a state whose layer could not be read marked "no image"), presentations, shadows
// and placements made; --save writes the cut images under IMAGES_DIR as the objects images
// folder, keeping files that are there unless --replace.
// The prefix defaults to FOLDER's own name. Exit status: 0 done, 1 the folder could not
// be read or an image was not saved, 2 wrong arguments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "data_access/config.h"
#include "game/logic/objs_from_images/objs_from_images.h"
#include "k/io/file.h"

namespace {

using namespace korvo::game::logic::objs_from_images;
namespace fs = std::filesystem;

int usage()
{
    std::fprintf(stderr, "usage: objs_from_images [--prefix NAME] [--screen WxH] [--save IMAGES_DIR [--replace]] "
                         "FOLDER\n");
    return 2;
}

// The extensions of the formats the image loader reads.
bool is_image_file(const fs::path& path)
{
    static const char* const extensions[] = {".png", ".jpg", ".jpeg", ".gif", ".webp", ".tga", ".j2k", ".jp2"};
    const std::string ext = korvo::to_lower_copy(path.extension().string());
    return std::find(std::begin(extensions), std::end(extensions), ext) != std::end(extensions);
}

// The layers of the folder, or false when it cannot be listed.
bool list_layers(const std::string& folder, std::vector<std::string>& out)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && is_image_file(it->path()))
            out.push_back(it->path().string());
    return !ec;
}

void print(const Maker& maker)
{
    for (const auto& obj : maker.objs_data()) {
        std::printf("object %s (group %s):", obj->name.c_str(), obj->group.c_str());
        for (const auto& state : obj->states)
            std::printf(" %s%s", state.presentation_name.c_str(),
                        maker.presentation_data(state.presentation_name) ? "" : " (no image)");
        std::printf("\n");
    }
    for (const auto& p : maker.presentations_data())
        std::printf("presentation %s: image %s, junction %g;%g\n", p->id.c_str(), p->file_name.c_str(),
                    double(p->junction_point.x), double(p->junction_point.y));
    for (const auto& s : maker.shadows_data())
        std::printf("shadow %s\n", s->file_name.c_str());
    for (const Placement& p : maker.placements()) {
        std::printf("place %s at %g;%g", p.obj_id.c_str(), double(p.position.x), double(p.position.y));
        if (!p.shadow.id.empty())
            std::printf(", shadow %s at %g;%g size %gx%g", p.shadow.id.c_str(), double(p.shadow.offset.x),
                        double(p.shadow.offset.y), double(p.shadow.box_params.size.x),
                        double(p.shadow.box_params.size.y));
        std::printf("\n");
    }
}

bool save(const Maker& maker, const std::string& images_dir)
{
    bool ok = true;
    for (const ImageDataPtr& image : maker.images_data()) {
        const bool saved = image->save();
        ok = ok && saved;
        if (const auto* cut = dynamic_cast<const ImageTruncatedData*>(image.get()))
            std::printf("%s %s/%s.png\n", saved ? "saved" : "NOT saved", images_dir.c_str(), cut->name.c_str());
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    std::string prefix, folder, images_dir;
    int lx = 1024, ly = 768;
    bool replace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        bool ok = true;
        if (a == "--prefix" && i + 1 < argc)
            prefix = argv[++i];
        else if (a == "--save" && i + 1 < argc)
            images_dir = argv[++i];
        else if (a == "--replace")
            replace = true;
        else if (a == "--screen" && i + 1 < argc)
            ok = std::sscanf(argv[++i], "%dx%d", &lx, &ly) == 2 && lx > 0 && ly > 0;
        else if (!a.empty() && a[0] != '-' && folder.empty())
            folder = a;
        else
            ok = false;
        if (!ok)
            return usage();
    }
    if (folder.empty() || (replace && images_dir.empty()))
        return usage();
    if (prefix.empty())
        prefix = fs::path(folder).lexically_normal().filename().string();
    if (prefix.empty())
        prefix = fs::path(folder).lexically_normal().parent_path().filename().string();

    std::vector<std::string> layers;
    if (!list_layers(folder, layers)) {
        std::fprintf(stderr, "objs_from_images: cannot read the folder %s\n", folder.c_str());
        return 1;
    }
    korvo::engine::app_config().set_int("screen/@lx", lx);
    korvo::engine::app_config().set_int("screen/@ly", ly);
    if (!images_dir.empty())
        korvo::engine::app_config().set_string("data/@objects_images_folder", images_dir);
    korvo::engine::app_config().sync_values();
    set_overwrite_question([replace](const std::string&, const std::string&) { return replace; });

    const Maker maker(prefix, layers);
    std::printf("objs_from_images: %s: %zu layers, %zu objects, %zu presentations, %zu shadows\n", prefix.c_str(),
                layers.size(), maker.objs_data().size(), maker.presentations_data().size(),
                maker.shadows_data().size());
    print(maker);
    if (!images_dir.empty() && !save(maker, images_dir)) {
        std::fprintf(stderr, "objs_from_images: some images were not saved under %s\n", images_dir.c_str());
        return 1;
    }
    return 0;
}
