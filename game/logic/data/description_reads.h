#pragma once
// A level's description is asked for by many readers while the level is set up: the
// files it names, its play parameters, windows and persons, its dynamic objects, its
// lighting; the level's screen reads it once for its texts and sounds and the game once
// more for its play. While a DescriptionReadScope lives on a thread, each description
// that thread asks for is read from the disk and parsed once, and every reader shares
// the result; without one every call reads the file afresh. The scope is for a stretch
// of work that writes no description (a level's set-up, not the editor's save).
#include <memory>
#include <string>

#include "data_access/xml_attributes_reader.h"
#include "data_access/xml_document.h"

namespace korvo::game::logic {

class DescriptionReadScope {
public:
    DescriptionReadScope();
    ~DescriptionReadScope();
    DescriptionReadScope(const DescriptionReadScope&) = delete;
    DescriptionReadScope& operator=(const DescriptionReadScope&) = delete;
};

// A description as XmlAttributesReader::load reads it, with that call's answer.
struct DescriptionAttributes {
    engine::XmlAttributesReader reader;
    bool loaded = false;
};
// A description as XmlDocument::load reads it (a malformed file up to its fault), with
// that call's answer.
struct DescriptionDocument {
    engine::XmlDocument document;
    bool loaded = false;
};

// Never null.
std::shared_ptr<const DescriptionAttributes> read_description_attributes(const std::string& path);
std::shared_ptr<const DescriptionDocument> read_description_document(const std::string& path);

} // namespace korvo::game::logic
