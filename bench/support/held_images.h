#pragma once
// The image files behind the pictures a program's images cache holds loaded, as the
// reference programs decode them again: an alpha image beside its colour image counts
// as one more file. Only files the decoders read are listed.
#include "framework/resource_image.h"
#include "imaging/images/image_loader.h"
#include "reference_window.h"
#include "resources/group_resource_manager.h"

#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace korvo::bench {

inline std::vector<showcase::ImageFile> held_image_files(const resources::GroupResourceManager* grm)
{
    std::vector<showcase::ImageFile> files;
    if (!grm)
        return files;
    auto add = [&](const std::string& name) {
        std::string lower;
        for (char c : fw::split_image_name(name).extension)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        static const std::pair<const char*, fw::ImageFormat> formats[] = {
            {".png", fw::ImageFormat::png}, {".jpg", fw::ImageFormat::jpeg}, {".jpeg", fw::ImageFormat::jpeg},
            {".webp", fw::ImageFormat::webp}, {".gif", fw::ImageFormat::gif}, {".tga", fw::ImageFormat::tga}};
        for (const auto& [ext, format] : formats)
            if (lower == ext)
                files.push_back({format, name});
    };
    std::set<std::string> seen;
    for (const std::string& group : grm->group_names())
        if (auto g = grm->existing_group(group))
            for (const resources::ResourceDesc& desc : g->resources())
                if (desc.type == fw::image_type() && grm->is_loaded(desc.key) && seen.insert(desc.file).second) {
                    const auto [image, alpha] = fw::find_image_files(desc.file, true);
                    if (!image.empty())
                        add(image);
                    if (!alpha.empty())
                        add(alpha);
                }
    return files;
}

} // namespace korvo::bench
