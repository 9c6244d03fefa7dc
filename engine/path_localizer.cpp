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
    // Only a path inside the data folder has a language form.
    for (const char* prefix : {"data/", "data\\"})
        if (path.compare(0, 5, prefix) == 0)
            return m_root + "/" + path.substr(5);
    return path;
}

} // namespace korvo::engine
