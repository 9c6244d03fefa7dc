#pragma once
// Property managers over XML property files.
//
// Every element with attributes is a group named by the '/'-joined path of element
// names from its top element; each attribute is a property. Elements whose name ends
// with "." repeat under one parent and are numbered with five digits ("item." gives
// item.00001, item.00002, ...). Files are written through a temporary file; the old file
// is kept as "<file>.bak".
#include <string>

#include "engine/properties/property_tree.h"

namespace korvo::engine {

class EnginePropertyManager : public korvo::properties::PropertyManager {
public:
    EnginePropertyManager() = default;
    // Saves a modified tree first.
    ~EnginePropertyManager() override;

protected:
    void load_file(const std::string& file_name) override;
    bool save_file(const std::string& file_name) override;
};

} // namespace korvo::engine
