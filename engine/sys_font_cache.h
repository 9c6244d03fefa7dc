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

    // The font stored for the face and size; made on first request with the
    // application object, the size as point size, the ANSI character set, and
    // neither bold, italic nor underlined.
    FontPtr font(const std::string& face_name, int size);
    // Drops every entry.
    void clear();

    // The application object handed to the fonts the cache makes (may stay null).
    void set_app(fw::App* app) { m_app = app; }

private:
    std::map<std::string, std::map<int, FontPtr>> m_fonts;
    fw::App* m_app = nullptr;
};

} // namespace korvo::engine
