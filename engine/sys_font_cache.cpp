/*
 * Keeps one shared system font per face name and size until the cache is cleared.
 */
#include "engine/sys_font_cache.h"

namespace korvo::engine {

SysFontCache& SysFontCache::instance()
{
    static SysFontCache cache;
    return cache;
}

SysFontCache::FontPtr SysFontCache::font(const std::string& face_name, int size)
{
    // Indexing adds an empty slot for a new pair; the reference lets the new font be stored in it.
    FontPtr& slot = m_fonts[face_name][size];
    if (!slot)
        slot = std::make_shared<fw::SysFont>(face_name, size, fw::ANSI_CHARSET, false, false, false);
    return slot;
}

void SysFontCache::clear() { m_fonts.clear(); }

} // namespace korvo::engine
