#pragma once
// The system fonts the game makes by face name and size, each combination made once
// per run and shared by all its users.
//
//   auto label = korvo::engine::SysFontCache::instance().font("Courier New", 8);
//
// The application empties the cache when it shuts down (fonts still held by users
// live on until released).
#include "framework/sys_font.h"

#include <map>
#include <memory>
#include <string>

namespace korvo::engine {

class SysFontCache {
public:
    using FontPtr = std::shared_ptr<fw::SysFont>;

    // The process-wide cache, made on first use.
    static SysFontCache& instance();

    // The font stored for the face and size; made on first request with the size as
    // point size, the ANSI character set, and neither bold, italic nor underlined.
    FontPtr font(const std::string& face_name, int size);
    // Drops every entry.
    void clear();

private:
    std::map<std::string, std::map<int, FontPtr>> m_fonts;
};

} // namespace korvo::engine
