/*
 * Turns the name of a fixture file or a literal XML text into a loaded XmlReader for the campaign
 * tests.
 */
#pragma once
// The small campaign files of tests/game/fixtures/campaign.
#include "data_access/xml_attributes_reader.h"

#include <filesystem>
#include <string>

namespace korvo::test {

inline std::string campaign_fixture(const std::string& name)
{
    // KORVO_TESTS_DIR must be absolute: LevelFilesOfActions reads graph.xml after it changes the
    // current folder.
    return (std::filesystem::path(KORVO_TESTS_DIR) / "game" / "fixtures" / "campaign" / name).string();
}

inline engine::XmlReader campaign_reader(const std::string& name)
{
    engine::XmlReader reader;
    reader.load(campaign_fixture(name));
    return reader;
}

inline engine::XmlReader campaign_text(const std::string& xml)
{
    engine::XmlReader reader;
    reader.load_from_text(xml);
    return reader;
}

} // namespace korvo::test
