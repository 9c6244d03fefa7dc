// Image links and the cache of their atlases.
#include "imaging/images/image_link.h"

#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"
#include "data_access/pak_interface.h"
#include "k/io/file.h"
#include "k/log.h"

#include <sstream>

namespace fw {

// Turns an image name into a view on part of a shared atlas. resolve derives the link file's name,
// parses that file on first use, works out the atlas path and decodes the atlas unless it is
// already held, then counts the new view as a user. release counts the views down and drops the
// atlas at zero. Parsed links stay until clear, and the three maps are touched only under m_mutex.
ImageLink parse_image_link(std::string_view bytes)
{
    ImageLink link;
    bytes = bytes.substr(0, 1024);
    std::size_t start = 0;
    // Text ending in a line feed leaves start equal to the size: find and substr still accept
    // that, and the empty last line ends the loop.
    while (start <= bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        std::string_view line = bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A line followed by a line feed loses its last character (the CR of CR LF).
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with("rect=")) {
            std::istringstream in{std::string(line.substr(5))};
            std::int32_t values[5] = {};
            int count = 0;
            // For "10,20,64,32" the get after 32 fails and count stays 4. The fifth place lets
            // "1,2,3,4,5" count to 5 and be refused instead of being cut to four.
            for (std::int32_t v; count < 5 && in >> v;) {
                values[count++] = v;
                char separator;
                if (!in.get(separator))
                    break;
            }
            if (count == 4)
                link.rect = Rect{values[0], values[1], values[2], values[3]};
        } else if (line.starts_with("texture=")) {
            link.texture = std::string(line.substr(8));
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return link;
}

std::string image_link_file(const std::string& path) { return paklib::strip_extension(path) + ".ilnk"; }

// For the path "images/gui/box" and the texture "..\gui_atlas.png", base starts as "images/gui",
// one step cuts it to "images", and the result is "images/gui_atlas.png".
std::string image_link_texture_path(const std::string& path, const std::string& texture)
{
    const std::size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::string name = texture;
    while (name.find("..\\") != std::string::npos) {
        name.erase(0, 3);
        const std::size_t cut = base.rfind('/');
        // The last folder has been stepped out of, so what remains of the name counts from the
        // root.
        if (cut == std::string::npos) {
            base.clear();
            break;
        }
        base.erase(cut);
    }
    const std::string result = base.empty() ? name : base + "/" + name;
    // A texture named from data stays below the data root.
    if (name.empty() || !korvo::path_stays_in_root(result))
        return {};
    return result;
}

ImageLinkCache& ImageLinkCache::instance()
{
    static ImageLinkCache cache;
    return cache;
}

// The lock is held through the decode, so two threads that want the same atlas decode it once; the
// second finds it in m_textures.
std::shared_ptr<MemoryImage> ImageLinkCache::resolve(const std::string& path, bool commit)
{
    std::lock_guard lock(m_mutex);
    const std::string link_file = image_link_file(path);
    auto known = m_links.find(link_file);
    if (known == m_links.end()) {
        // A missing link file is not remembered, so each call for such a path asks again.
        if (!paklib::p_FileExists(link_file))
            return nullptr;
        std::string bytes;
        if (paklib::PFILE* f = paklib::p_fopen(link_file, "rb")) {
            char buffer[1024];
            bytes.assign(buffer, paklib::p_fread(buffer, 1, sizeof buffer, f));
            paklib::p_fclose(f);
        }
        known = m_links.emplace(link_file, parse_image_link(bytes)).first;
    }
    const ImageLink& link = known->second;
    const std::string texture = image_link_texture_path(path, link.texture);
    if (texture.empty()) {
        if (!link.texture.empty())
            korvo::default_error_channel.entry() << "Image link " << link_file << " names a texture outside the data: "
                                                 << link.texture << std::endl;
        return nullptr;
    }
    std::shared_ptr<MemoryImage> atlas;
    if (auto it = m_textures.find(texture); it != m_textures.end()) {
        atlas = it->second;
    } else {
        ImageLib::ImagePtr bits = load_image_file(texture, true);
        if (!bits)
            return nullptr;
        atlas = std::make_shared<MemoryImage>();
        atlas->m_file_path = texture;
        if (!set_image_bits(*atlas, std::move(*bits), commit))
            return nullptr;
        // Stored only once the bits are set: a failed atlas leaves no entry and is tried again
        // next time.
        m_textures[texture] = atlas;
        // The count starts at 0 because the increment below adds the first view, as it does for an
        // atlas already held.
        m_users[atlas.get()] = User{texture, 0};
    }
    ++m_users[atlas.get()].count;
    auto view = std::make_shared<MemoryImage>();
    view->m_link = true;
    view->m_file_path = path;
    // A rectangle that reaches past the atlas is cut to it, so no lock reads outside.
    view->set_atlas_rect(atlas, link.rect.intersection(Rect{0, 0, atlas->GetWidth(), atlas->GetHeight()}));
    return view;
}

void ImageLinkCache::release(const Image* atlas)
{
    std::shared_ptr<MemoryImage> last; // freed after the lock is let go
    {
        std::lock_guard lock(m_mutex);
        auto user = m_users.find(atlas);
        // A view that outlives clear() has no entry here any more and is ignored.
        if (user == m_users.end())
            return;
        if (--user->second.count > 0)
            return;
        if (auto it = m_textures.find(user->second.texture); it != m_textures.end()) {
            last = std::move(it->second);
            m_textures.erase(it);
        }
        m_users.erase(user);
    }
}

void ImageLinkCache::clear()
{
    // Declared outside the locked block, so the atlases it takes over are let go after the mutex
    // is free.
    std::map<std::string, std::shared_ptr<MemoryImage>> textures;
    {
        std::lock_guard lock(m_mutex);
        m_links.clear();
        textures.swap(m_textures);
        m_users.clear();
    }
}

// Includes links whose texture was refused or could not be decoded.
std::size_t ImageLinkCache::link_count() const
{
    std::lock_guard lock(m_mutex);
    return m_links.size();
}

std::size_t ImageLinkCache::atlas_count() const
{
    std::lock_guard lock(m_mutex);
    return m_textures.size();
}

} // namespace fw
