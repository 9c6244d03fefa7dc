// The language form of data paths for the resource cache.
#include "engine/path_localizer.h"

#include "data_access/pak_interface.h"

namespace korvo::engine {

PathLocalizer::PathLocalizer(std::string language) : m_language(std::move(language))
{
    for (const std::string& candidate : {"data/" + m_language, "data_" + m_language, "data-" + m_language})
        if (!m_language.empty() && paklib::p_FileExists(candidate)) {
            m_root = candidate;
            break;
        }
}

std::string PathLocalizer::localize(const std::string& path)
{
    if (m_root.empty())
        return path;
    std::string result = path;
    for (const char* prefix : {"data/", "data\\"}) {
        const std::size_t at = result.find(prefix);
        if (at != std::string::npos)
            result.replace(at, 5, m_root + "/");
    }
    return result;
}

} // namespace korvo::engine
