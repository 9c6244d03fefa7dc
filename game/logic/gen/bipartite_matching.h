#pragma once
// Maximum bipartite matching between demands (x nodes: one object of some kind each)
// and places (y nodes), and the two marking checks built on it. The engine grows the
// matching one augmenting path at a time; a matched x node stays matched by every
// later augmentation, so "match these first, then those" is a matter of call order.
#include "game/logic/gen/gen_helpers.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korvo::game::logic::maximum_bipartite_matching {

struct Graph {
    Graph() = default;
    Graph(std::uint32_t x, std::uint32_t y) : adjacency(x), x_count(x), y_count(y) {}

    // Edges out of range are ignored.
    void add_edge(int x, int y);

    // Per x node, the y nodes joined to it in the order they were added.
    std::vector<std::vector<int>> adjacency;
    std::uint32_t x_count = 0;
    std::uint32_t y_count = 0;
};
using GraphPtr = std::shared_ptr<Graph>;

class Matching {
public:
    // Stores the graph and frees every node.
    void set_graph(GraphPtr graph);
    const GraphPtr& graph() const { return m_graph; }

    std::uint32_t matching_size() const { return m_matching_size; }
    bool is_x_node_in_use(int x) const { return x_match(x) >= 0; }
    // The partner, -1 for a free node or an index out of range.
    int x_match(int x) const;
    int y_match(int y) const;

    // Searches the whole alternating tree from a free root and applies the path to the
    // free y node found last; false when there is none (or the root is not free).
    bool try_augment(int root);
    // Frees the x node and its partner; a free node changes nothing.
    void unmatch_x(int x);
    // One try_augment per x node in ascending order: a maximum matching.
    void compute();
    // The matched x nodes reachable from x by alternating paths, in discovery order
    // (x itself not included): the nodes whose places x could take over.
    std::vector<int> reachable_x_nodes(int x);

private:
    bool valid_x(int x) const { return m_graph && x >= 0 && static_cast<std::uint32_t>(x) < m_graph->x_count; }

    GraphPtr m_graph;
    std::uint32_t m_matching_size = 0;
    std::vector<int> m_x_match;
    std::vector<int> m_y_match;
    std::vector<int> m_stack;
    // Per x node, its parent in the last search (-1: not reached). Only the nodes a
    // search reached are reset before the next, so a search costs what it visits, not
    // the whole graph: a level's check runs one per demand.
    std::vector<int> m_mark;
    std::vector<int> m_marked;
    // Per x node, 1 once a failed search reached it: no free place can be reached
    // through it until one is freed.
    std::vector<std::uint8_t> m_closed;
    void mark(int x, int parent);
    void clear_marks();
};

} // namespace korvo::game::logic::maximum_bipartite_matching

namespace korvo::game::logic {

// Can the mandatory demands (each a list of acceptable objects) all be placed on
// distinct places, and with them at least optional_need of the optional demands (one
// object each)? A negative optional_need counts as 0.
class TaskMatchingCheck {
public:
    bool check(const ObjsDataManager& catalogue, const std::vector<ObjDataList>& mandatory,
               const ObjDataList& optional, int optional_need, const Places& places);
    const maximum_bipartite_matching::Matching& matching() const { return m_matching; }

private:
    maximum_bipartite_matching::Matching m_matching;
};

// One key group of a task: the objects that carry its keys, how often each already
// stands on a marked place, and how many more the group needs on the empty places.
struct GroupDemand {
    ObjDataList candidates;
    std::vector<int> usage; // one per candidate; missing entries count as 0
    int need = 0;           // negative counts as 0
};

// Can every group get its objects on distinct empty places at once? Each group's need
// is split by usage (least used candidates first): whole rounds over the least used
// candidates become mandatory copies, and the remainder may be served by any of the
// candidates of the last level (optional, each at most once).
class GroupsMatching {
public:
    struct GroupInfo {
        std::vector<ObjDataPtr> mandatory;
        std::vector<ObjDataPtr> optional;
        int optional_need = 0;
        int first_x = 0; // x range: mandatory copies first, then the optional candidates
    };

    bool check(const ObjsDataManager& catalogue, const std::vector<GroupDemand>& groups, const Places& empty_places);

    const std::vector<GroupInfo>& groups_info() const { return m_groups_info; }
    // y nodes 0 .. empty_places.size() - 1 are the places; the ones after them are the
    // spare nodes that stand for "this optional candidate is not needed".
    const maximum_bipartite_matching::Matching& matching() const { return m_matching; }

    // The split of one group's demand (exposed for the generators that place by it).
    static GroupInfo split_demand(const GroupDemand& group);

private:
    std::vector<GroupInfo> m_groups_info;
    maximum_bipartite_matching::Matching m_matching;
};

} // namespace korvo::game::logic
