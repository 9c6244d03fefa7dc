/*
 * Tests a maximum bipartite matching and two placement checks that decide whether objects fit on
 * distinct places. Small random graphs are compared with exhaustive search, and longer runs of
 * augmentations and releases with a plain search that must give the same partners, not just the
 * same number of them. Other cases pin the order in which lists are walked, the handling of
 * misuse, and how a group's need is split into mandatory and optional copies. The group check is
 * then compared with trying the possible placements of its own split, so the split has a separate
 * test.
 */
#include "game/logic/gen/bipartite_matching.h"

#include "base/log_capture.h"
#include "tests/game/fixtures/gen/modes_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace korvo::game::logic;
namespace mbm = korvo::game::logic::maximum_bipartite_matching;

// Row x of adjacency holds the y nodes that x may take. Edges are added in list order, and the
// tests that expect exact partners depend on that order.
mbm::GraphPtr make_graph(std::uint32_t y_count, const std::vector<std::vector<int>>& adjacency)
{
    auto g = std::make_shared<mbm::Graph>(static_cast<std::uint32_t>(adjacency.size()), y_count);
    for (std::size_t x = 0; x < adjacency.size(); ++x)
        for (int y : adjacency[x])
            g->add_edge(static_cast<int>(x), y);
    return g;
}

// Maximum matching by trying every assignment (small graphs only).
int brute_force_matching(const mbm::Graph& g)
{
    // Returns the most pairs that nodes x and later can form when the bits in used mark the y
    // nodes already taken. One 32-bit word holds the marks, so y must stay below 32.
    std::function<int(std::size_t, std::uint32_t)> best = [&](std::size_t x, std::uint32_t used) -> int {
        if (x == g.adjacency.size())
            return 0;
        // Leaving x free has to be tried too, because taking a place may cost a later node its
        // only one. For rows {0} and {0, 1}, the best is 0-0 with 1-1, giving 2.
        int result = best(x + 1, used);
        for (int y : g.adjacency[x])
            if (!(used & (1u << y)))
                result = std::max(result, 1 + best(x + 1, used | (1u << y)));
        return result;
    };
    return best(0, 0);
}

// Partners agree both ways, run along edges, and their number is matching_size.
void expect_valid(const mbm::Matching& m, const mbm::Graph& g, const std::string& context)
{
    // Pairs are counted from the x side alone. The second loop then catches a y that still names
    // an x which has moved elsewhere.
    std::uint32_t pairs = 0;
    for (std::uint32_t x = 0; x < g.x_count; ++x) {
        const int y = m.x_match(static_cast<int>(x));
        if (y < 0)
            continue;
        ++pairs;
        EXPECT_EQ(static_cast<int>(x), m.y_match(y)) << context << " x " << x;
        const auto& adj = g.adjacency[x];
        EXPECT_NE(adj.end(), std::find(adj.begin(), adj.end(), y)) << context << " x " << x << " y " << y;
    }
    for (std::uint32_t y = 0; y < g.y_count; ++y) {
        const int x = m.y_match(static_cast<int>(y));
        if (x >= 0) {
            EXPECT_EQ(static_cast<int>(y), m.x_match(x)) << context << " y " << y;
        }
    }
    EXPECT_EQ(pairs, m.matching_size()) << context;
}

TEST(Matching, ComputeFindsAMaximumMatchingOnRandomGraphs)
{
    korvo::Random rng(2024);
    for (int round = 0; round < 400; ++round) {
        // At most 7 nodes a side keeps the exhaustive search short, as each x has no more than 8
        // options: stay free or take one of 7 places.
        const std::uint32_t xs = 1 + static_cast<std::uint32_t>(rng.below(7));
        const std::uint32_t ys = 1 + static_cast<std::uint32_t>(rng.below(7));
        const int density = 1 + rng.below(4); // one edge in 5..2
        std::vector<std::vector<int>> adj(xs);
        for (std::uint32_t x = 0; x < xs; ++x)
            for (std::uint32_t y = 0; y < ys; ++y)
                if (rng.below(5) < density)
                    adj[x].push_back(static_cast<int>(y));
        auto g = make_graph(ys, adj);
        mbm::Matching m;
        m.set_graph(g);
        m.compute();
        const std::string context = "round " + std::to_string(round);
        EXPECT_EQ(static_cast<std::uint32_t>(brute_force_matching(*g)), m.matching_size()) << context;
        expect_valid(m, *g, context);
    }
}

TEST(Matching, AugmentingPathsFollowTheSearchOrder)
{
    struct Case {
        const char* what;
        std::uint32_t ys;
        std::vector<std::vector<int>> adj;
        std::vector<int> want_x_match;
    };
    // In the chain case, demand 0 first takes 1 and demand 1 takes 2. Demand 2 can only use 2, so
    // demand 1 goes back to 1 and demand 0 to 0, which gives 0, 1, 2. Lists are walked from their
    // end, which is why the first case expects 1 and not 0.
    const Case cases[] = {
        {"the last free place of the list is taken", 2, {{0, 1}}, {1}},
        {"a second demand takes what is left", 2, {{0}, {0, 1}}, {0, 1}},
        {"an earlier demand is moved along the path", 2, {{0, 1}, {1}}, {0, 1}},
        {"a chain of two moves", 3, {{0, 1}, {1, 2}, {2}}, {0, 1, 2}},
        {"a demand with no place stays free", 1, {{0}, {0}}, {0, -1}},
        {"no edges", 2, {{}, {}}, {-1, -1}},
    };
    for (const Case& c : cases) {
        auto g = make_graph(c.ys, c.adj);
        mbm::Matching m;
        m.set_graph(g);
        m.compute();
        std::vector<int> got;
        for (std::size_t x = 0; x < c.adj.size(); ++x)
            got.push_back(m.x_match(static_cast<int>(x)));
        EXPECT_EQ(c.want_x_match, got) << c.what;
        expect_valid(m, *g, c.what);
    }
}

// The search written out step by step, resetting every parent each time: the matching
// passes nodes by that a failed search showed cannot lead to a free place, and must end
// with the same partners, the same answers and the same reachable nodes through any run
// of augmentations and releases.
struct PlainMatching {
    // Held by reference, so the graph must outlive this object. In both partner vectors -1 means
    // free.
    const mbm::Graph& g;
    std::vector<int> x_match, y_match;
    explicit PlainMatching(const mbm::Graph& graph)
        : g(graph), x_match(graph.x_count, -1), y_match(graph.y_count, -1)
    {
    }
    // Looks depth first for a path from root to a free y, then shifts partners along it. Root must
    // be free: the test calls this only for nodes not in use. A failed search returns before any
    // partner is changed.
    bool try_augment(int root)
    {
        // A parent of -1 means not yet reached. Each x gets a parent once and is pushed once, so
        // the search ends even when the graph has cycles.
        std::vector<int> parent(g.x_count, -1), stack{root};
        parent[static_cast<std::size_t>(root)] = root;
        int x_last = -1, y_last = -1;
        while (!stack.empty()) {
            const int x = stack.back();
            stack.pop_back();
            const auto& adj = g.adjacency[static_cast<std::size_t>(x)];
            for (std::size_t i = adj.size(); i-- > 0;) {
                const int partner = y_match[static_cast<std::size_t>(adj[i])];
                if (partner < 0) {
                    x_last = x;
                    y_last = adj[i];
                    // This leaves only the current list, and the stack is still emptied, so a free
                    // place found later replaces this one. If root walks past a taken y 1 and then
                    // finds y 0 free, but the holder of 1 can reach a free y 2, the holder moves
                    // to 2 and root gets 1. The compared partners depend on this.
                    break;
                }
                if (parent[static_cast<std::size_t>(partner)] == -1) {
                    parent[static_cast<std::size_t>(partner)] = x;
                    stack.push_back(partner);
                }
            }
        }
        if (x_last < 0)
            return false;
        // Walks back from the free place to root. Each x takes y and hands its former place to its
        // parent, which has an edge to it because the search reached x through that place.
        for (int x = x_last, y = y_last;;) {
            // The former place must be read before the next line overwrites it, as the parent
            // needs it.
            const int y_old = x_match[static_cast<std::size_t>(x)];
            x_match[static_cast<std::size_t>(x)] = y;
            y_match[static_cast<std::size_t>(y)] = x;
            if (x == root)
                break;
            x = parent[static_cast<std::size_t>(x)];
            y = y_old;
        }
        return true;
    }
};

TEST(Matching, PassingByClosedNodesChangesNoSearch)
{
    std::uint32_t state = 12345;
    // A small generator with its own state, so the graphs and steps stay the same on each run.
    // Unsigned arithmetic wraps by definition, and the shift drops the low bits, which repeat
    // quickly in such a generator. n must not be 0.
    const auto next = [&state](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    for (int round = 0; round < 300; ++round) {
        // Up to 25 x nodes compete for at most 12 y nodes, so many searches fail, which is the
        // situation where nodes get passed by.
        const std::uint32_t xs = 2 + next(24), ys = 1 + next(12);
        std::vector<std::vector<int>> adj(xs);
        for (auto& list : adj)
            for (std::uint32_t e = next(4); e > 0; --e)
                list.push_back(static_cast<int>(next(ys)));
        auto g = make_graph(ys, adj);
        mbm::Matching m;
        m.set_graph(g);
        PlainMatching plain(*g);
        const std::string context = "round " + std::to_string(round);
        for (int step = 0; step < 60; ++step) {
            const int x = static_cast<int>(next(xs));
            // A matched x is released in one case out of three and otherwise used for a
            // reachability query. Only free nodes go on to try_augment, which refuses a matched
            // root.
            if (m.is_x_node_in_use(x)) {
                if (next(3) == 0) {
                    m.unmatch_x(x);
                    // The y side is cleared first because x_match is what tells which y to free.
                    // In the other order the index would come from -1.
                    plain.y_match[static_cast<std::size_t>(plain.x_match[static_cast<std::size_t>(x)])] = -1;
                    plain.x_match[static_cast<std::size_t>(x)] = -1;
                } else {
                    m.reachable_x_nodes(x); // leaves its own marks behind
                }
                continue;
            }
            ASSERT_EQ(plain.try_augment(x), m.try_augment(x)) << context << " step " << step;
            // Partners are compared after failed searches too, since those must leave the matching
            // as it was.
            for (std::uint32_t n = 0; n < xs; ++n)
                ASSERT_EQ(plain.x_match[n], m.x_match(static_cast<int>(n))) << context << " step " << step;
        }
        expect_valid(m, *g, context);
    }
}

TEST(Matching, UnmatchReachableAndMisuse)
{
    // Demand 0 first takes place 1, then moves to 0 to make room for demand 1. Demand 2 finds both
    // places taken and stays free, and the steps below rely on this state.
    auto g = make_graph(2, {{0, 1}, {1}, {0, 1}});
    mbm::Matching m;
    m.set_graph(g);
    m.compute();
    ASSERT_EQ(2u, m.matching_size());
    EXPECT_FALSE(m.is_x_node_in_use(2));
    EXPECT_EQ((std::vector<int>{1, 0}), m.reachable_x_nodes(2)) << "discovery order, walking each list from its end";

    {
        korvo::test::LogCapture log;
        EXPECT_FALSE(m.try_augment(0)) << "a matched root is refused";
        EXPECT_NE(std::string::npos, log.text().find("EXPECT: !m.is_x_node_in_use(root)")) << log.text();
        // The graph has only x nodes 0 to 2, so 7 is out of range and must be refused without
        // touching the partners.
        EXPECT_FALSE(m.try_augment(7));
        expect_valid(m, *g, "after misuse");
    }

    m.unmatch_x(0);
    EXPECT_EQ(1u, m.matching_size());
    EXPECT_EQ(-1, m.y_match(0));
    m.unmatch_x(0);
    EXPECT_EQ(1u, m.matching_size()) << "a free node changes nothing";
    // The search for node 2 failed during compute, but releasing node 0 has freed place 0. What
    // that failure showed must no longer count, or this call would wrongly return false.
    EXPECT_TRUE(m.try_augment(2));
    expect_valid(m, *g, "after re-augmenting");

    // Passing the same graph again still drops the partners found so far.
    m.set_graph(g);
    EXPECT_EQ(0u, m.matching_size()) << "a new graph starts free";
    EXPECT_FALSE(m.is_x_node_in_use(1));

    korvo::test::LogCapture log;
    // With no graph set, compute must report the failed expectation in the log and return.
    mbm::Matching empty;
    empty.compute();
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: m.graph")) << log.text();
}

// Objects with one presentation each (keys below) and places that ask for keys.
class MatchingChecks : public ::testing::Test {
protected:
    // Runs before each test, so objects added by one test are not seen by the next. Tests call
    // add() after the catalogue is built and rely on it seeing what is written through data.
    void SetUp() override
    {
        data = std::make_shared<ObjsDataManager::Data>();
        catalogue = ObjsDataManager(data);
    }
    // Without a presentation the object exists but has nothing to put on a place, so it must fit
    // none.
    ObjDataPtr add(const std::string& name, const std::set<std::string>& keys, bool with_presentation = true)
    {
        return korvo::test::gen::add_static_kind(*data, name, keys, {.with_presentation = with_presentation});
    }
    static Place place(const std::set<std::string>& keys)
    {
        Place p;
        for (const auto& k : keys)
            p.keys.add(k);
        return p;
    }

    ObjsDataManager::DataPtr data;
    ObjsDataManager catalogue;
};

TEST_F(MatchingChecks, TaskMatchingCheckPlacesMandatoryThenOptional)
{
    ObjDataPtr cup = add("cup", {"red", "round"});
    ObjDataPtr brick = add("brick", {"red"});
    ObjDataPtr glass = add("glass", {"round"});
    ObjDataPtr ghost = add("ghost", {}, false);
    const Place red = place({"red"});
    const Place round = place({"round"});
    const Place soft = place({"soft"});

    struct Case {
        const char* what;
        // Each inner list is one demand that any one of its objects can meet. With {cup, brick}
        // and {brick} on a red and a round place, the cup goes on round and the brick on red.
        std::vector<ObjDataList> mandatory;
        ObjDataList optional;
        int need;
        Places places;
        bool want;
    };
    // For optional objects, need says how many entries of the list must find a place besides the
    // mandatory ones. An entry listed twice counts as two copies: cup, cup and glass fill one red
    // and two round places.
    const Case cases[] = {
        {"one mandatory on its place", {{brick}}, {}, 0, {red}, true},
        {"two of a kind with one place", {{brick}, {brick}}, {}, 0, {red, round}, false},
        {"alternatives make room", {{cup, brick}, {brick}}, {}, 0, {red, round}, true},
        {"optional after mandatory: too few places", {{brick}}, {cup, glass}, 2, {red, round}, false},
        {"optional after mandatory: enough", {{brick}}, {cup, glass}, 1, {red, round}, true},
        {"optional moves a mandatory aside", {{cup}}, {brick}, 1, {red, round}, true},
        {"a negative optional count asks for none", {{brick}}, {glass}, -3, {red, soft}, true},
        {"an object without presentations fits nothing", {{ghost}}, {}, 0, {red, round, soft}, false},
        {"nothing asked", {}, {}, 0, {}, true},
        {"optional only", {}, {cup, cup, glass}, 3, {red, round, round}, true},
    };
    for (const Case& c : cases) {
        TaskMatchingCheck check;
        EXPECT_EQ(c.want, check.check(catalogue, c.mandatory, c.optional, c.need, c.places)) << c.what;
    }
}

TEST(GroupsMatchingSplit, LeastUsedCandidatesFillFirst)
{
    // The objects stay empty because the split is compared by pointer: shared_ptr equality tells
    // a, b and c apart without any contents.
    auto a = std::make_shared<StaticObjData>();
    auto b = std::make_shared<StaticObjData>();
    auto c = std::make_shared<StaticObjData>();
    struct Case {
        const char* what;
        std::vector<int> usage;
        int need;
        std::vector<ObjDataPtr> want_mandatory;
        std::vector<ObjDataPtr> want_optional;
        int want_optional_need;
    };
    // Candidates at the lowest usage get one copy each, which raises them a level, and this
    // repeats while a whole round fits in need. For usage 0, 1, 1 and need 8, a brings all to 1,
    // two rounds of a, b, c make 7 copies, and the last one may be any of the three, so it becomes
    // optional.
    const Case cases[] = {
        {"whole rounds only", {0, 0, 1}, 5, {a, b, a, b, c}, {}, 0},
        {"a remainder is optional", {0, 0, 1}, 3, {a, b}, {a, b, c}, 1},
        {"the least used first", {2, 0, 5}, 1, {b}, {}, 0},
        {"less than one round", {0, 0, 0}, 2, {}, {a, b, c}, 2},
        {"the level climbs past the top count", {0, 1, 1}, 8, {a, a, b, c, a, b, c}, {a, b, c}, 1},
        {"equal counts keep input order", {3, 1, 1}, 2, {b, c}, {}, 0},
        {"nothing needed", {0, 0, 0}, 0, {}, {}, 0},
        {"a negative need is none", {0, 0, 0}, -1, {}, {}, 0},
    };
    for (const Case& cs : cases) {
        GroupDemand demand{{a, b, c}, cs.usage, cs.need};
        GroupsMatching::GroupInfo info = GroupsMatching::split_demand(demand);
        EXPECT_EQ(cs.want_mandatory, info.mandatory) << cs.what;
        EXPECT_EQ(cs.want_optional, info.optional) << cs.what;
        EXPECT_EQ(cs.want_optional_need, info.optional_need) << cs.what;
    }
    // A round without candidates hands out nothing, so a need of 3 must not keep the split going.
    EXPECT_TRUE(GroupsMatching::split_demand(GroupDemand{{}, {}, 3}).mandatory.empty()) << "no candidates";
}

// Whether every group's mandatory copies and optional need fit on distinct places at
// once, by trying every choice of optional candidates and every assignment.
bool brute_force_groups(const ObjsDataManager& catalogue, const std::vector<GroupsMatching::GroupInfo>& infos,
                        const Places& places)
{
    std::vector<std::vector<ObjDataPtr>> choices(infos.size());
    std::function<bool(std::size_t)> choose = [&](std::size_t g) -> bool {
        if (g == infos.size()) {
            // Once each group has made its choice, mandatory copies and chosen optionals form one
            // list. Groups share the places, so they must be assigned together and not one by one.
            std::vector<ObjDataPtr> units;
            for (std::size_t i = 0; i < infos.size(); ++i) {
                units.insert(units.end(), infos[i].mandatory.begin(), infos[i].mandatory.end());
                units.insert(units.end(), choices[i].begin(), choices[i].end());
            }
            std::function<bool(std::size_t, std::uint32_t)> assign = [&](std::size_t u, std::uint32_t used) {
                if (u == units.size())
                    return true;
                // Tries each free place for this unit and backs up when the rest cannot be placed.
                // Bit p of used marks place p as taken, which limits places to the width of the
                // mask.
                for (std::size_t p = 0; p < places.size(); ++p)
                    if (!(used & (1u << p)) && obj_fits_place(catalogue, *units[u], places[p]) &&
                        assign(u + 1, used | (1u << p)))
                        return true;
                return false;
            };
            return assign(0, 0);
        }
        const auto& opt = infos[g].optional;
        const std::size_t need = static_cast<std::size_t>(infos[g].optional_need);
        // Each mask is one subset of the optional candidates, and only those with exactly need
        // bits count. A need of 0 accepts just the empty mask, and a need above the list size
        // accepts none, so the group fails.
        for (std::uint32_t mask = 0; mask < (1u << opt.size()); ++mask) {
            if (static_cast<std::size_t>(__builtin_popcount(mask)) != need)
                continue;
            // The previous mask may have left its picks here, and the innermost step reads choices
            // directly.
            choices[g].clear();
            for (std::size_t i = 0; i < opt.size(); ++i)
                if (mask & (1u << i))
                    choices[g].push_back(opt[i]);
            if (choose(g + 1))
                return true;
        }
        return false;
    };
    return choose(0);
}

TEST_F(MatchingChecks, GroupsMatchingAgreesWithTryingEveryPlacement)
{
    const char* key_words[] = {"a", "b", "c"};
    korvo::Random rng(77);
    std::vector<ObjDataPtr> objs;
    for (int i = 0; i < 6; ++i) {
        std::set<std::string> keys;
        for (const char* k : key_words)
            if (rng.below(2))
                keys.insert(k);
        objs.push_back(add("obj" + std::to_string(i), keys));
    }
    int trues = 0;
    int falses = 0;
    for (int round = 0; round < 300; ++round) {
        Places places;
        const int place_count = 1 + rng.below(7);
        for (int p = 0; p < place_count; ++p)
            places.push_back(place({key_words[rng.below(3)]}));
        std::vector<GroupDemand> groups(1 + static_cast<std::size_t>(rng.below(3)));
        for (GroupDemand& g : groups) {
            for (const ObjDataPtr& o : objs)
                if (rng.below(3) == 0) {
                    g.candidates.push_back(o);
                    // Usage is matched to candidates by position, so both lists must grow
                    // together.
                    g.usage.push_back(rng.below(3));
                }
            g.need = rng.below(4);
        }
        GroupsMatching check;
        const bool got = check.check(catalogue, groups, places);
        // check() has to run first, because the brute force reads the split it leaves in
        // groups_info().
        const bool want = brute_force_groups(catalogue, check.groups_info(), places);
        EXPECT_EQ(want, got) << "round " << round;
        (want ? trues : falses)++;
    }
    // Agreement would prove little if nearly all rounds had the same answer, so more than 20 of
    // each are required.
    EXPECT_GT(trues, 20) << "the random cases should cover both answers";
    EXPECT_GT(falses, 20) << "the random cases should cover both answers";
}

TEST_F(MatchingChecks, GroupsMatchingNeedsOneGroupToLeaveRoomForAnother)
{
    // Group 0 may use the cup or the plate; group 1 has only the cup's place free for
    // its kettle. The check must see that group 0 takes the plate.
    ObjDataPtr cup = add("cup", {"shelf", "table"});
    ObjDataPtr plate = add("plate", {"table"});
    ObjDataPtr kettle = add("kettle", {"shelf"});
    const Places places{place({"shelf"}), place({"table"})};
    // One copy for two equally used candidates is less than a round, so cup and plate are both
    // optional with a need of 1. The kettle, alone in its group, is mandatory.
    std::vector<GroupDemand> groups{{{cup, plate}, {0, 0}, 1}, {{kettle}, {0}, 1}};
    GroupsMatching check;
    EXPECT_TRUE(check.check(catalogue, groups, places));
    ASSERT_EQ(2u, check.groups_info().size());
    // Group 0 has no mandatory copies and two optional candidates, and the start expected for
    // group 1 equals their number.
    EXPECT_EQ(2, check.groups_info()[1].first_x);

    // A need of 2 is a whole round, so cup and plate both become mandatory beside the kettle.
    groups[0].need = 2;
    EXPECT_FALSE(check.check(catalogue, groups, places)) << "three objects, two places";
}

} // namespace
