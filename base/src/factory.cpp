// The process-wide factory registry.
#include "k/factory.h"

#include <unordered_map>

namespace korvo {

namespace {

// With is_transparent here and std::equal_to<> in the table, a lookup takes a std::string_view
// directly and builds no std::string for it.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return factory_name_hash(name); }
};

using FactoryTable = std::unordered_map<std::string, AbstractFactory*, NameHash, std::equal_to<>>;

// Never destroyed: factories with static storage unregister themselves at exit, in any
// order relative to this table.
FactoryTable& table()
{
    static FactoryTable* factories = new FactoryTable();
    return *factories;
}

} // namespace

// Each step multiplies by 5 and adds the character as a signed byte, wrapping modulo 2^32: "ab"
// gives 5 * 97 + 98 = 583. The cast through signed char gives bytes above 127 the same hash
// whether plain char is signed or not.
std::uint32_t factory_name_hash(std::string_view name)
{
    std::uint32_t h = 0;
    for (char c : name)
        h = 5 * h + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    return h;
}

// Factories may share a name: the newest becomes the head of a chain linked by m_next and hides
// the older ones from find_factory. The lookup has to come before the move, which takes the text
// out of name.
void AbstractFactory::register_name(std::string name)
{
    FactoryTable& factories = table();
    auto it = factories.find(name);
    m_name = std::move(name);
    if (it == factories.end()) {
        m_next = nullptr;
        factories.emplace(m_name, this);
    } else {
        m_next = it->second;
        it->second = this;
    }
}

void AbstractFactory::unregister_name()
{
    FactoryTable& factories = table();
    auto it = factories.find(m_name);
    if (it == factories.end())
        return;
    // When the head leaves, the next older factory of that name takes its place; the entry goes
    // only with the last one.
    if (it->second == this) {
        if (m_next)
            it->second = m_next;
        else
            factories.erase(it);
        return;
    }
    // Destroyed out of order: unlink from the middle of the chain.
    for (AbstractFactory* f = it->second; f; f = f->m_next) {
        if (f->m_next == this) {
            f->m_next = m_next;
            break;
        }
    }
}

// Rewrites long namespace prefixes in place, so "graphics::Mesh" becomes "g::Mesh". The result
// tells find_factory whether a second lookup can differ from the first.
bool normalize_class_name(std::string& name)
{
    static const std::pair<std::string_view, std::string_view> forms[] = {
        {"windows::", "win::"},     {"graphics::", "g::"},  {"mathematics::", "math::"},
        {"scene_graph::", "sg::"}, {"direct3d::", "d3d::"},
    };
    bool changed = false;
    for (const auto& [from, to] : forms) {
        std::size_t pos = 0;
        while ((pos = name.find(from, pos)) != std::string::npos) {
            name.replace(pos, from.size(), to);
            pos += to.size();
            changed = true;
        }
    }
    return changed;
}

// The exact name wins; the shortened form is tried only after a miss.
AbstractFactory* find_factory(std::string_view name)
{
    FactoryTable& factories = table();
    auto it = factories.find(name);
    if (it != factories.end())
        return it->second;
    std::string shortened(name);
    if (!normalize_class_name(shortened))
        return nullptr;
    it = factories.find(shortened);
    return it == factories.end() ? nullptr : it->second;
}

void throw_factory_exception(const char* name)
{
    raise(SourceLocation{"src\\korvo\\AbstractFactory", __LINE__, "korvo::throw_factory_exception"},
          FactoryExc(name ? name : ""));
}

void throw_factory_exception(const std::string& name)
{
    throw_factory_exception(name.c_str());
}

} // namespace korvo
