/*
 * Grows a bipartite matching by depth-first searches for augmenting paths and answers two
 * placement questions with it. Both checks number the demands as x nodes and the places as y
 * nodes, join those that fit, pass the graph to set_graph and then call try_augment node by node,
 * mandatory nodes first. GroupsMatching first splits each group's need with split_demand and adds
 * extra y nodes for the optional candidates. The matching stays in the checker, where its partners
 * can be read afterwards.
 */
#include "game/logic/gen/bipartite_matching.h"

#include "k/log.h"

#include <algorithm>
#include <numeric>

namespace korvo::game::logic::maximum_bipartite_matching {

using korvo::soft_check;

void Graph::add_edge(int x, int y)
{
    // The searches index m_y_match with the stored values unchecked, so the range is enforced
    // here.
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= x_count || static_cast<std::uint32_t>(y) >= y_count)
        return;
    adjacency[static_cast<std::size_t>(x)].push_back(y);
}

void Matching::set_graph(GraphPtr graph)
{
    m_graph = std::move(graph);
    m_matching_size = 0;
    const std::size_t x = m_graph ? m_graph->x_count : 0;
    const std::size_t y = m_graph ? m_graph->y_count : 0;
    // Every x below x_count needs an adjacency entry, and x_count is a public field that may
    // disagree with the list. This changes the caller's shared graph.
    if (m_graph)
        m_graph->adjacency.resize(x);
    m_x_match.assign(x, -1);
    m_y_match.assign(y, -1);
    m_stack.clear();
    // A node is marked when pushed and so enters the stack at most once per search: x entries are
    // enough.
    m_stack.reserve(x);
    m_mark.assign(x, -1);
    m_marked.clear();
    m_closed.assign(x, 0);
}

// Both writes belong together: clear_marks resets only the nodes in m_marked, so a mark set alone
// would leak into the next search.
void Matching::mark(int x, int parent)
{
    m_mark[static_cast<std::size_t>(x)] = parent;
    m_marked.push_back(x);
}

void Matching::clear_marks()
{
    for (int x : m_marked)
        m_mark[static_cast<std::size_t>(x)] = -1;
    m_marked.clear();
}

int Matching::x_match(int x) const
{
    return x >= 0 && static_cast<std::size_t>(x) < m_x_match.size() ? m_x_match[static_cast<std::size_t>(x)] : -1;
}

int Matching::y_match(int y) const
{
    return y >= 0 && static_cast<std::size_t>(y) < m_y_match.size() ? m_y_match[static_cast<std::size_t>(y)] : -1;
}

// A mark names the x node a node was reached from, and the walk back from the free place follows
// the marks. Say x0 holds y0 and also fits y1, and the root x1 fits only y0: the search goes from
// x1 through y0 to x0 and finds y1 free. Then x0 moves to y1, x1 takes y0, and the size goes from
// 1 to 2.
bool Matching::try_augment(int root)
{
    if (!soft_check(valid_x(root), "m.graph && root < m.graph->x_count") ||
        !soft_check(!is_x_node_in_use(root), "!m.is_x_node_in_use(root)"))
        return false;
    m_stack.clear();
    clear_marks();
    m_stack.push_back(root);
    mark(root, root);
    int x_last = -1;
    int y_last = -1;
    while (!m_stack.empty()) {
        const int x = m_stack.back();
        m_stack.pop_back();
        const std::vector<int>& adj = m_graph->adjacency[static_cast<std::size_t>(x)];
        // Runs from the last edge to the first, so a node's latest-added free place wins, while
        // the partner from its earliest edge is popped first.
        for (std::size_t i = adj.size(); i-- > 0;) {
            const int y = adj[i];
            const int partner = m_y_match[static_cast<std::size_t>(y)];
            if (partner < 0) {
                x_last = x;
                y_last = y;
                // Leaves only this node's edges; the stack is still worked off, and a later find
                // replaces this one.
                break;
            }
            if (m_mark[static_cast<std::size_t>(partner)] == -1 && !m_closed[static_cast<std::size_t>(partner)]) {
                mark(partner, x);
                m_stack.push_back(partner);
            }
        }
    }
    if (x_last < 0 || y_last < 0) {
        // Every place next to the nodes this search reached is held by one of them, and
        // a later path through them would find none free either: later searches pass
        // them by, with the same outcome and the same order for the others, until a
        // place is freed.
        for (int reached : m_marked)
            m_closed[static_cast<std::size_t>(reached)] = 1;
        return false;
    }
    ++m_matching_size;
    int x = x_last;
    int y = y_last;
    while (x != root) {
        // Read before it is overwritten: the place this node gives up is the one its parent takes.
        const int y_old = m_x_match[static_cast<std::size_t>(x)];
        const int parent = m_mark[static_cast<std::size_t>(x)];
        m_x_match[static_cast<std::size_t>(x)] = y;
        m_y_match[static_cast<std::size_t>(y)] = x;
        x = parent;
        y = y_old;
    }
    m_x_match[static_cast<std::size_t>(root)] = y;
    m_y_match[static_cast<std::size_t>(y)] = root;
    return true;
}

void Matching::unmatch_x(int x)
{
    const int y = x_match(x);
    if (y < 0)
        return;
    m_x_match[static_cast<std::size_t>(x)] = -1;
    m_y_match[static_cast<std::size_t>(y)] = -1;
    std::fill(m_closed.begin(), m_closed.end(), 0); // a free place opens them again
    // The size is unsigned, so a step below 0 would wrap around.
    if (soft_check(m_matching_size > 0, "m.matching_size > 0"))
        --m_matching_size;
}

void Matching::compute()
{
    if (!soft_check(m_graph != nullptr, "m.graph"))
        return;
    // One pass is enough: a node that finds no path now would find none after further
    // augmentations either. Nodes matched beforehand keep a place.
    for (std::uint32_t x = 0; x < m_graph->x_count; ++x)
        if (!is_x_node_in_use(static_cast<int>(x)))
            try_augment(static_cast<int>(x));
}

std::vector<int> Matching::reachable_x_nodes(int start)
{
    std::vector<int> result;
    if (!valid_x(start))
        return result;
    m_stack.clear();
    clear_marks();
    m_stack.push_back(start);
    mark(start, start);
    while (!m_stack.empty()) {
        const int x = m_stack.back();
        m_stack.pop_back();
        const std::vector<int>& adj = m_graph->adjacency[static_cast<std::size_t>(x)];
        for (std::size_t i = adj.size(); i-- > 0;) {
            const int partner = m_y_match[static_cast<std::size_t>(adj[i])];
            // Closed nodes are not skipped as in try_augment, since they hold places too and
            // belong in the result. The start is marked, so it cannot appear.
            if (partner >= 0 && m_mark[static_cast<std::size_t>(partner)] == -1) {
                result.push_back(partner);
                mark(partner, x);
                m_stack.push_back(partner);
            }
        }
    }
    return result;
}

} // namespace korvo::game::logic::maximum_bipartite_matching

namespace korvo::game::logic {

namespace mbm = maximum_bipartite_matching;

namespace {

void add_fitting_places(FitMemo& memo, const std::vector<int>& place_keys, const ObjData* obj, mbm::Graph& graph,
                        int x)
{
    // A null object keeps its x node but gets no place; as a mandatory copy it makes the groups'
    // check fail.
    if (!obj)
        return;
    for (std::size_t j = 0; j < place_keys.size(); ++j)
        if (memo.fits(*obj, place_keys[j]))
            graph.add_edge(x, static_cast<int>(j));
}

} // namespace

// The x nodes 0 to m - 1 are the mandatory demands, the optional ones follow. With 2 mandatory
// demands and optional_need 2, at least 4 nodes must be matched.
bool TaskMatchingCheck::check(const ObjsDataManager& catalogue, const std::vector<ObjDataList>& mandatory,
                              const ObjDataList& optional, int optional_need, const Places& places)
{
    const std::size_t m = mandatory.size();
    auto graph = std::make_shared<mbm::Graph>(static_cast<std::uint32_t>(m + optional.size()),
                                              static_cast<std::uint32_t>(places.size()));
    FitMemo memo(catalogue);
    const std::vector<int> place_keys = memo.keys_ids(places);
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = 0; j < places.size(); ++j) {
            const bool fits = std::any_of(mandatory[i].begin(), mandatory[i].end(), [&](const ObjDataPtr& obj) {
                return obj && memo.fits(*obj, place_keys[j]);
            });
            if (fits)
                graph->add_edge(static_cast<int>(i), static_cast<int>(j));
        }
    }
    for (std::size_t k = 0; k < optional.size(); ++k)
        add_fitting_places(memo, place_keys, optional[k].get(), *graph, static_cast<int>(m + k));

    m_matching.set_graph(graph);
    for (std::size_t i = 0; i < m; ++i)
        m_matching.try_augment(static_cast<int>(i));
    // Final at this point: matching optional nodes afterwards cannot win a place for a mandatory
    // one that found none.
    if (m_matching.matching_size() != m)
        return false;
    for (std::size_t k = 0; k < optional.size(); ++k)
        m_matching.try_augment(static_cast<int>(m + k));
    return m_matching.matching_size() >= m + static_cast<std::size_t>(std::max(optional_need, 0));
}

// Example: usage 0, 0, 2 and need 5. The rounds at levels 0 and 1 each make the first two
// candidates mandatory, 4 copies in all. At level 2 all three take part, but 4 + 3 exceeds 5, so
// the three become optional with optional_need 1.
GroupsMatching::GroupInfo GroupsMatching::split_demand(const GroupDemand& group)
{
    GroupInfo info;
    const int need = std::max(group.need, 0);
    const std::size_t n = group.candidates.size();
    if (n == 0 || need == 0)
        return info;
    auto usage = [&](std::size_t i) { return i < group.usage.size() ? group.usage[i] : 0; };
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Stable, so equally used candidates keep their given order and the split is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return usage(a) < usage(b); });

    // Water-filling: every whole round over the candidates at or below the current
    // level is mandatory; the level rises by one per round.
    long long level = usage(order[0]);
    std::size_t k = 0;
    auto grow = [&] {
        while (k < n && usage(order[k]) <= level)
            ++k;
    };
    grow();
    long long filled = 0;
    // The level starts at the lowest usage, so k is at least 1 and each round brings filled closer
    // to need. On leaving, need - filled is below k, which keeps optional_need smaller than the
    // number of optional candidates.
    while (filled + static_cast<long long>(k) <= need) {
        for (std::size_t i = 0; i < k; ++i)
            info.mandatory.push_back(group.candidates[order[i]]);
        filled += static_cast<long long>(k);
        ++level;
        grow();
    }
    if (need - filled > 0) {
        for (std::size_t i = 0; i < k; ++i)
            info.optional.push_back(group.candidates[order[i]]);
        info.optional_need = static_cast<int>(need - filled);
    }
    return info;
}

bool GroupsMatching::check(const ObjsDataManager& catalogue, const std::vector<GroupDemand>& groups,
                           const Places& empty_places)
{
    m_groups_info.clear();
    std::uint32_t x_count = 0;
    std::uint32_t spare_count = 0;
    for (const GroupDemand& group : groups) {
        GroupInfo info = split_demand(group);
        info.first_x = static_cast<int>(x_count);
        x_count += static_cast<std::uint32_t>(info.mandatory.size() + info.optional.size());
        // Must agree with the spares handed out below, as add_edge drops a y node beyond y_count.
        if (!info.optional.empty())
            spare_count += static_cast<std::uint32_t>(info.optional.size()) - static_cast<std::uint32_t>(info.optional_need);
        m_groups_info.push_back(std::move(info));
    }

    // The optional part of a group asks for "optional_need of these candidates". Each
    // group gets (candidates - need) spare y nodes that only its own optional nodes
    // reach: every optional node must then be matched, and at most the spare count of
    // them can avoid a real place, so a matching that covers every x node exists
    // exactly when every group's demand can be met at once.
    const std::uint32_t place_count = static_cast<std::uint32_t>(empty_places.size());
    auto graph = std::make_shared<mbm::Graph>(x_count, place_count + spare_count);
    int spare = static_cast<int>(place_count);
    FitMemo memo(catalogue);
    const std::vector<int> place_keys = memo.keys_ids(empty_places);
    for (const GroupInfo& info : m_groups_info) {
        int x = info.first_x;
        for (const ObjDataPtr& obj : info.mandatory)
            add_fitting_places(memo, place_keys, obj.get(), *graph, x++);
        // Example: 4 places, 3 optional candidates and optional_need 1 give 2 spares, the y nodes
        // 4 and 5. The three nodes cannot all fit there, so at least one takes a real place. The
        // next group's spares start at 6.
        const int spares = static_cast<int>(info.optional.size()) - info.optional_need;
        for (const ObjDataPtr& obj : info.optional) {
            add_fitting_places(memo, place_keys, obj.get(), *graph, x);
            // Added after the real places and therefore looked at first by the search, which
            // starts from the last edge.
            for (int s = 0; s < spares && !info.optional.empty(); ++s)
                graph->add_edge(x, spare + s);
            ++x;
        }
        if (!info.optional.empty())
            spare += spares;
    }
    m_matching.set_graph(graph);

    // One failure settles the answer: this node cannot be matched together with those before it,
    // so no matching covers all x nodes.
    for (const GroupInfo& info : m_groups_info)
        for (std::size_t i = 0; i < info.mandatory.size(); ++i)
            if (!m_matching.try_augment(info.first_x + static_cast<int>(i)))
                return false;
    for (const GroupInfo& info : m_groups_info) {
        const int first = info.first_x + static_cast<int>(info.mandatory.size());
        for (std::size_t i = 0; i < info.optional.size(); ++i)
            if (!m_matching.try_augment(first + static_cast<int>(i)))
                return false;
    }
    return true;
}

} // namespace korvo::game::logic
