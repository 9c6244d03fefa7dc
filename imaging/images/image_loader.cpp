// Image files by name: the extension probe, the alpha companions and WebP files.
#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"
#include "data_access/pak_interface.h"

#include <cctype>
#include <cstring>

namespace ImageLib {

bool auto_alpha_images = true;
thread_local std::int32_t alpha_compose_color = 0xFFFFFF;

} // namespace ImageLib

namespace fw {
namespace {

struct ProbeRow {
    const char* extension;
    ImageFormat format;
};

// In this order: the first file of a bare name that decodes wins.
constexpr ProbeRow probe_rows[] = {
    {".tga", ImageFormat::tga},   {".jpg", ImageFormat::jpeg}, {".gif", ImageFormat::gif},
    {".png", ImageFormat::png},   {".webp", ImageFormat::webp}, {".wep", ImageFormat::webp},
    {".j2k", ImageFormat::jpeg2000}, {".jp2", ImageFormat::jpeg2000},
};

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A row is tried for a bare name, or for a name whose extension is the row's.
bool row_applies(const ProbeRow& row, const ImageName& name)
{
    return name.extension.empty() || same_ignoring_case(name.extension, row.extension);
}

} // namespace

ImageName split_image_name(std::string_view name)
{
    ImageName parts;
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        parts.extension = std::string(name.substr(dot));
        parts.base = std::string(name.substr(0, dot));
    } else {
        parts.base = std::string(name);
    }
    if (slash == std::string_view::npos) {
        parts.file = std::string(name);
    } else {
        parts.file = std::string(name.substr(slash + 1));
        parts.folder = std::string(name.substr(0, slash + 1));
    }
    return parts;
}

ImageLib::ImagePtr load_image_file(const std::string& name, bool look_for_alpha)
{
    const ImageName parts = split_image_name(name);
    ImageLib::ImagePtr image;
    for (const ProbeRow& row : probe_rows) {
        if (image)
            break;
        if (row_applies(row, parts))
            image = read_image_file(row.format, parts.base + row.extension);
    }
    ImageLib::ImagePtr alpha;
    if (ImageLib::auto_alpha_images && look_for_alpha) {
        alpha = load_image_file(parts.folder + "_" + parts.file, false);
        if (!alpha)
            alpha = load_image_file(parts.base + "_", false);
    }
    if (!alpha)
        return image;
    const std::size_t count = alpha->pixel_count();
    if (image) {
        if (image->width == alpha->width && image->height == alpha->height)
            for (std::size_t i = 0; i < count; ++i)
                image->bits[i] = (image->bits[i] & 0x00FFFFFFu) | ((alpha->bits[i] & 0xFFu) << 24);
        return image;
    }
    // An alpha image alone: the compose colour with the alpha image's blue as alpha.
    const std::uint32_t colour = std::uint32_t(ImageLib::alpha_compose_color) & 0x00FFFFFFu;
    for (std::size_t i = 0; i < count; ++i)
        alpha->bits[i] = ((alpha->bits[i] & 0xFFu) << 24) | colour;
    return alpha;
}

std::pair<std::string, std::string> find_image_files(const std::string& name, bool look_for_alpha)
{
    const ImageName parts = split_image_name(name);
    std::pair<std::string, std::string> found;
    for (const ProbeRow& row : probe_rows) {
        if (!found.first.empty())
            break;
        const std::string candidate = parts.base + row.extension;
        if (row_applies(row, parts) && paklib::p_FileExists(candidate))
            found.first = candidate;
    }
    if (ImageLib::auto_alpha_images && look_for_alpha) {
        found.second = find_image_files(parts.folder + "_" + parts.file, false).first;
        if (found.second.empty())
            found.second = find_image_files(parts.base + "_", false).first;
    }
    return found;
}

ImageLib::ImagePtr read_webp_image(const std::string& path) { return read_image_file(ImageFormat::webp, path); }

bool set_image_bits(MemoryImage& image, const ImageLib::Image& bits, bool commit)
{
    if (!image.Create(bits.width, bits.height))
        return false;
    if (bits.pixel_count() != 0)
        std::memcpy(image.GetBits(), bits.bits.get(), bits.pixel_count() * sizeof(std::uint32_t));
    image.BitsChanged();
    if (commit)
        image.CommitBits();
    return true;
}

} // namespace fw
