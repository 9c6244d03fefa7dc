#pragma once
// The language form of data paths for the resource cache: with a localised data folder
// ("data/<language>", "data_<language>" or "data-<language>", the first that exists in
// the pak or on disk) the first "data/" and the first "data\" of a path point into it.
//
//   korvo::engine::PathLocalizer localizer("de");      // finds data_de
//   localizer.localize("data/gui/a.png");               // "data_de/gui/a.png"
#include "resources/resource.h"

#include <string>

namespace korvo::engine {

class PathLocalizer : public resources::PathLocalizer {
public:
    explicit PathLocalizer(std::string language);
    std::string localize(const std::string& path) override;

    const std::string& language() const { return m_language; }
    // Empty when the language has no folder of its own: paths stay as they are.
    const std::string& root() const { return m_root; }

private:
    std::string m_language;
    std::string m_root;
};

} // namespace korvo::engine
