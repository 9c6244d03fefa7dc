// Image files by name: the extension probe, the alpha companions and WebP files.
#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"
#include "data_access/pak_interface.h"

#include <cctype>
#include <cstring>
#include <iterator>
#include <vector>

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

namespace {

// The candidates of a name: the colour image's, then those of the alpha image in front
// of the file name, then those of the one behind the base name, each with its format.
// Whether each exists is asked in one go: they all lie in one folder, which the disk is
// asked about once.
struct Probe {
    std::vector<std::string> paths;
    std::vector<ImageFormat> formats;
    std::vector<bool> exists;
    std::size_t front_alpha = 0, back_alpha = 0; // where each alpha group begins
};

// The files one name may stand for, in probe order.
void add_candidates(const std::string& name, Probe& out)
{
    const ImageName parts = split_image_name(name);
    for (const ProbeRow& row : probe_rows)
        if (row_applies(row, parts)) {
            out.paths.push_back(parts.base + row.extension);
            out.formats.push_back(row.format);
        }
}

Probe probe(const std::string& name, bool look_for_alpha)
{
    Probe p;
    constexpr std::size_t most = 3 * std::size(probe_rows);
    p.paths.reserve(most);
    p.formats.reserve(most);
    add_candidates(name, p);
    p.front_alpha = p.back_alpha = p.paths.size();
    if (ImageLib::auto_alpha_images && look_for_alpha) {
        const ImageName parts = split_image_name(name);
        add_candidates(parts.folder + "_" + parts.file, p);
        p.back_alpha = p.paths.size();
        add_candidates(parts.base + "_", p);
    }
    p.exists = paklib::p_FilesExist(p.paths);
    return p;
}

// The first candidate of [begin, end) that exists; empty when none does.
std::string first_existing(const Probe& p, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i)
        if (p.exists[i])
            return p.paths[i];
    return {};
}

// The first candidate of [begin, end) that decodes: a file that is not there cannot be
// read, so only those that exist are read.
ImageLib::ImagePtr first_decoded(const Probe& p, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end; ++i)
        if (p.exists[i])
            if (ImageLib::ImagePtr image = read_image_file(p.formats[i], p.paths[i]))
                return image;
    return nullptr;
}

ImageLib::ImagePtr compose(ImageLib::ImagePtr image, ImageLib::ImagePtr alpha)
{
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

} // namespace

LoadedImageFiles load_image_files(const std::string& name, bool look_for_alpha)
{
    const Probe p = probe(name, look_for_alpha);
    const std::size_t end = p.paths.size();
    LoadedImageFiles out;
    out.image_file = first_existing(p, 0, p.front_alpha);
    out.alpha_file = first_existing(p, p.front_alpha, p.back_alpha);
    if (out.alpha_file.empty())
        out.alpha_file = first_existing(p, p.back_alpha, end);
    ImageLib::ImagePtr image = first_decoded(p, 0, p.front_alpha);
    ImageLib::ImagePtr alpha = first_decoded(p, p.front_alpha, p.back_alpha);
    if (!alpha)
        alpha = first_decoded(p, p.back_alpha, end);
    out.image = compose(std::move(image), std::move(alpha));
    return out;
}

ImageLib::ImagePtr load_image_file(const std::string& name, bool look_for_alpha)
{
    return load_image_files(name, look_for_alpha).image;
}

std::pair<std::string, std::string> find_image_files(const std::string& name, bool look_for_alpha)
{
    const Probe p = probe(name, look_for_alpha);
    std::pair<std::string, std::string> found{first_existing(p, 0, p.front_alpha),
                                              first_existing(p, p.front_alpha, p.back_alpha)};
    if (found.second.empty())
        found.second = first_existing(p, p.back_alpha, p.paths.size());
    return found;
}

ImageLib::ImagePtr read_webp_image(const std::string& path) { return read_image_file(ImageFormat::webp, path); }

bool set_image_bits(MemoryImage& image, const ImageLib::Image& bits, bool commit)
{
    if (!image.CopyBits(bits.width, bits.height, bits.bits.get()))
        return false;
    if (commit)
        image.CommitBits();
    return true;
}

bool set_image_bits(MemoryImage& image, ImageLib::Image&& bits, bool commit)
{
    if (!bits.bits || bits.capacity <= bits.pixel_count())
        return set_image_bits(image, static_cast<const ImageLib::Image&>(bits), commit);
    if (!image.AdoptBits(bits.width, bits.height, bits.bits))
        return false;
    bits.capacity = 0;
    if (commit)
        image.CommitBits();
    return true;
}

} // namespace fw
