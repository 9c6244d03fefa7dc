#include "game/logic/data/keys.h"

#include "game/logic/data/xml_values.h"
#include "k/io/file.h"
#include "k/log.h"

namespace korvo::game::logic {

const Keys::Set& Keys::empty_set()
{
    static const Set none;
    return none;
}

bool Keys::contains_all(const Keys& wanted) const
{
    const Set& have = keys();
    for (const std::string& key : wanted.keys())
        if (have.find(key) == have.end())
            return false;
    return true;
}

void Keys::assign(const std::vector<std::string_view>& texts)
{
    std::size_t distinct = 0;
    bool same = true;
    for (std::size_t i = 0; i < texts.size() && same; ++i) {
        bool repeat = false;
        for (std::size_t j = 0; j < i && !repeat; ++j)
            repeat = texts[j] == texts[i];
        if (repeat)
            continue;
        ++distinct;
        if (!m_set) {
            same = false;
        } else if (m_set->size() <= 8) {
            // Sets are small: looked through in place, without making a text to look up.
            same = false;
            for (const std::string& key : *m_set)
                if (std::string_view(key) == texts[i]) {
                    same = true;
                    break;
                }
        } else {
            same = m_set->count(std::string(texts[i])) != 0;
        }
    }
    if (same && distinct == size())
        return;
    clear();
    for (std::string_view text : texts)
        set().insert(std::string(text));
}

void Keys::load_xml(const engine::xml::Node& node)
{
    clear();
    for (int n = 0;; ++n) {
        const engine::XmlAttribute* a = node.attribute(numbered("key", n));
        if (!a)
            break;
        set().insert(korvo::narrow(a->value()));
    }
}

void Keys::save_xml(engine::xml::Node& node) const
{
    int n = 0;
    for (const std::string& key : keys()) {
        const std::string name = numbered("key", n++);
        soft_check(node.attribute(name) == nullptr, "!xml_node.attribute(key_name)");
        node.set_value(name, std::string_view(key));
    }
}

} // namespace korvo::game::logic
