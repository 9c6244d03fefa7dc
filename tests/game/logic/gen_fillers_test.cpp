// A generation strikes the fillers of its task elements from a counted list of the
// catalogue's kinds, finding a title's kinds by name; the marking check and a plain
// caller use a plain list and test every filler. On random catalogues (titles shared
// by several kinds, kinds of several looks, looks the catalogue lacks, kinds that are
// not randomable or are items, names in another order than their looks), every
// element must offer the same selections either way and leave the same kinds in the
// same slots, also while the list loses kinds between elements; and the counted
// list's answers for a key set must be those of a pass over the plain list.
#include "game/logic/gen/places_selection.h"
#include "support/random_guard.h"

#include "base/log_capture.h"
#include "tests/game/fixtures/gen/modes_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace korvo::game::logic;

class Draw {
public:
    explicit Draw(unsigned seed) : m_state(seed * 2654435761u + 1) {}
    std::size_t operator()(std::size_t n)
    {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<std::size_t>((m_state >> 8) % n);
    }

private:
    unsigned m_state;
};

const std::vector<std::string> words = {"red", "round", "soft", "tall"};

Keys some_keys(Draw& draw)
{
    Keys keys;
    for (const std::string& word : words)
        if (draw(3) == 0)
            keys.add(word);
    return keys;
}

struct World {
    std::shared_ptr<ObjsDataManager::Data> data = std::make_shared<ObjsDataManager::Data>();
    ObjsDataManager catalogue{data};
    std::vector<std::string> kinds;
    std::vector<std::string> looks;
    std::vector<std::string> titles;
    Places places;
};

World make_world(Draw& draw)
{
    World w;
    const std::size_t title_count = 3 + draw(6);
    for (std::size_t t = 0; t < title_count; ++t)
        w.titles.push_back("objs/t" + std::to_string(t));
    const std::size_t look_count = 10 + draw(20);
    for (std::size_t l = 0; l < look_count; ++l) {
        auto look = std::make_shared<PresentationData>();
        look->id = Name("look" + std::to_string((l * 7919) % 1000));
        look->title_key = Name(w.titles[draw(w.titles.size())]);
        look->keys = some_keys(draw);
        look->takeable = draw(5) != 0;
        w.data->presentations[look->id] = look;
        w.looks.push_back(look->id.str());
    }
    const std::size_t kind_count = 15 + draw(40);
    for (std::size_t k = 0; k < kind_count; ++k) {
        auto kind = std::make_shared<StaticObjData>();
        // The names order otherwise than their looks.
        kind->name = Name(std::string(1, static_cast<char>('a' + draw(26))) + std::to_string(k));
        kind->randomable = draw(6) != 0;
        kind->item = draw(8) == 0;
        const std::size_t states = 1 + draw(3);
        for (std::size_t s = 0; s < states; ++s)
            kind->states.emplace_back(draw(10) == 0 ? Name("missing_look") : Name(w.looks[draw(w.looks.size())]));
        w.data->objs[kind->name] = kind;
        w.kinds.push_back(kind->name.str());
    }
    const std::size_t place_count = 10 + draw(25);
    for (std::size_t p = 0; p < place_count; ++p) {
        std::set<std::string> keys;
        for (const std::string& word : words)
            if (draw(4) == 0)
                keys.insert(word);
        const std::string marked = draw(2) == 0 ? w.kinds[draw(w.kinds.size())] : std::string();
        w.places.push_back(korvo::test::gen::ModesCatalogue::place(static_cast<int>(p), keys, marked.c_str(),
                                                                  draw(4) == 0));
    }
    return w;
}

TaskElementPtr some_element(Draw& draw, const World& w)
{
    switch (draw(5)) {
    case 0:
    case 1: {
        auto e = std::make_shared<TaskElementObjByTitle>();
        e->set_title_key(draw(8) == 0 ? "objs/nobody" : w.titles[draw(w.titles.size())]);
        return e;
    }
    case 2: {
        auto e = std::make_shared<TaskElementObjByImage>();
        e->presentation_data_id = Name(w.looks[draw(w.looks.size())]);
        return e;
    }
    case 3: {
        auto e = std::make_shared<TaskElementObjsByKeys>();
        e->keys = some_keys(draw);
        e->num = static_cast<std::int32_t>(1 + draw(3));
        return e;
    }
    default: {
        auto e = std::make_shared<TaskElementPlaceObjects>();
        e->items.push_back({Name(w.kinds[draw(w.kinds.size())]), Name(w.kinds[draw(w.kinds.size())])});
        return e;
    }
    }
}

std::vector<std::vector<int>> flat(const PlacesSelections& selections)
{
    std::vector<std::vector<int>> out;
    for (const PlacesSelection& s : selections) {
        out.push_back(s.needed_places);
        out.push_back(s.taken_places);
        out.push_back(s.hidden_places);
    }
    return out;
}

TEST(GenFillers, ACountedListLosesTheKindsAPlainListLosesForEveryElement)
{
    for (unsigned world_seed = 1; world_seed <= 60; ++world_seed) {
        Draw draw(world_seed);
        World w = make_world(draw);
        const PlacesManager manager(w.places);
        korvo::test::LogCapture log; // elements the marking cannot serve log
        FitMemo memo(w.catalogue);
        ObjDataList plain = w.catalogue.all_objs_data(true, true);
        FittingKinds counted = FittingKinds::searched_kinds(memo, true, true);
        for (int step = 0; step < 12; ++step) {
            const std::string where = "world " + std::to_string(world_seed) + ", step " + std::to_string(step);
            const TaskElementPtr element = some_element(draw, w);
            const std::uint32_t seed = static_cast<std::uint32_t>(draw(1000) + 1);
            PlacesSelections from_plain;
            PlacesSelections from_counted;
            {
                korvo::test::RandomStateGuard seeded(seed);
                from_plain = get_places_selections(w.catalogue, manager, *element, &plain);
            }
            {
                korvo::test::RandomStateGuard seeded(seed);
                from_counted = get_places_selections(w.catalogue, manager, *element, counted);
            }
            ASSERT_EQ(flat(from_plain), flat(from_counted)) << where << ": " << element->dump();
            ASSERT_EQ(plain.size(), counted.size()) << where << ": " << element->dump();
            for (std::size_t i = 0; i < plain.size(); ++i)
                ASSERT_EQ(plain[i], counted.at(i)) << where << ", slot " << i << ": " << element->dump();

            // Kinds placed in between leave both lists alike, and the counts follow.
            if (!plain.empty() && draw(2) == 0) {
                const std::size_t at = draw(plain.size());
                if (draw(3) == 0 && plain[at]) {
                    plain[at] = nullptr;
                    counted.clear(at);
                } else {
                    korvo::game::logic::erase_unordered(plain, at);
                    counted.erase_unordered(at);
                }
            }
            const Keys keys = some_keys(draw);
            const int id = memo.keys_id(keys);
            std::vector<ObjDataPtr> fitting;
            for (const ObjDataPtr& kind : plain)
                if (kind && obj_data_has_keys(w.catalogue, *kind, keys))
                    fitting.push_back(kind);
            ASSERT_EQ(fitting.size(), counted.count(id)) << where;
            for (std::size_t n = 0; n < fitting.size(); ++n)
                ASSERT_EQ(fitting[n], counted.nth(id, n)) << where << ", n " << n;
        }
    }
}

} // namespace
