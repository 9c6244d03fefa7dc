/*
 * Loads description files in two parsed forms through one shared lookup, which keeps results by
 * path while a scope is open on the calling thread. The scopes move a per-thread counter that the
 * lookup checks before it touches the maps. Each form has its own map, so a path asked for in both
 * is parsed once per form.
 */
#include "game/logic/data/description_reads.h"

#include <map>

namespace korvo::game::logic {

namespace {

// Each thread keeps its own reads: a level set up on one thread shares nothing with a
// reader elsewhere, and no lock is needed.
struct KeptReads {
    int scopes = 0;
    std::map<std::string, std::shared_ptr<const DescriptionAttributes>, std::less<>> attributes;
    std::map<std::string, std::shared_ptr<const DescriptionDocument>, std::less<>> documents;
};

KeptReads& kept()
{
    thread_local KeptReads reads;
    return reads;
}

template <class Read, class Map>
auto kept_or_read(Map& map, const std::string& path, Read&& read)
{
    if (kept().scopes == 0)
        return read();
    auto it = map.find(path);
    // A failed load is stored as well: later readers in the scope get the same false answer
    // without another try.
    if (it == map.end())
        it = map.emplace(path, read()).first;
    return it->second;
}

} // namespace

DescriptionReadScope::DescriptionReadScope() { ++kept().scopes; }

DescriptionReadScope::~DescriptionReadScope()
{
    KeptReads& reads = kept();
    // Scopes nest: with two open, closing the inner one leaves 1 and keeps the maps. Results still
    // held by readers outlive the clearing.
    if (--reads.scopes == 0) {
        reads.attributes.clear();
        reads.documents.clear();
    }
}

std::shared_ptr<const DescriptionAttributes> read_description_attributes(const std::string& path)
{
    return kept_or_read(kept().attributes, path, [&] {
        auto read = std::make_shared<DescriptionAttributes>();
        read->loaded = read->reader.load(path);
        return std::shared_ptr<const DescriptionAttributes>(std::move(read));
    });
}

std::shared_ptr<const DescriptionDocument> read_description_document(const std::string& path)
{
    return kept_or_read(kept().documents, path, [&] {
        auto read = std::make_shared<DescriptionDocument>();
        read->loaded = read->document.load(path);
        return std::shared_ptr<const DescriptionDocument>(std::move(read));
    });
}

} // namespace korvo::game::logic
