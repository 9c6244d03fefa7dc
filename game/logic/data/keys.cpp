#include "game/logic/data/keys.h"

#include "game/logic/data/xml_values.h"
#include "k/io/file.h"
#include "k/log.h"

namespace korvo::game::logic {

bool Keys::contains_all(const Keys& wanted) const
{
    for (const std::string& key : *wanted.m_set)
        if (m_set->find(key) == m_set->end())
            return false;
    return true;
}

void Keys::load_xml(const engine::xml::Node& node)
{
    m_set->clear();
    for (int n = 0;; ++n) {
        const engine::XmlAttribute* a = node.attribute(numbered("key", n));
        if (!a)
            break;
        m_set->insert(korvo::narrow(a->value()));
    }
}

void Keys::save_xml(engine::xml::Node& node) const
{
    int n = 0;
    for (const std::string& key : *m_set) {
        const std::string name = numbered("key", n++);
        soft_check(node.attribute(name) == nullptr, "!xml_node.attribute(key_name)");
        node.set_value(name, std::string_view(key));
    }
}

} // namespace korvo::game::logic
