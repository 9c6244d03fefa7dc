#include "game/logic/data/keys.h"

#include "game/logic/data/xml_values.h"
#include "k/io/file.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::game::logic {

namespace {
// Keys are a few bytes long: compared in place, without a call per comparison.
bool same_key(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// The order of std::string's comparison (bytes as unsigned), in place.
bool key_less(std::string_view a, std::string_view b)
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    return a.size() < b.size();
}
} // namespace

KeyList::const_iterator KeyList::find(std::string_view key) const
{
    // Most lists hold a few keys: looked through by length first, without the
    // comparisons of a search in order.
    if (m_keys.size() <= 8) {
        for (auto at = m_keys.begin(); at != m_keys.end(); ++at)
            if (same_key(*at, key))
                return at;
        return m_keys.end();
    }
    const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key,
                                     [](const std::string& held, std::string_view k) { return held < k; });
    return at != m_keys.end() && *at == key ? at : m_keys.end();
}

bool KeyList::insert(std::string_view key)
{
    const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key,
                                     [](const std::string& held, std::string_view k) { return held < k; });
    if (at != m_keys.end() && *at == key)
        return false;
    m_keys.emplace(at, key);
    return true;
}

void KeyList::assign_ordered(const std::string_view* keys, std::size_t count)
{
    m_keys.assign(keys, keys + count);
}

bool Keys::contains_all(const Keys& wanted) const
{
    for (const std::string& key : wanted.keys())
        if (!m_set.count(key))
            return false;
    return true;
}

namespace {
// A fresh record's keys (its set is empty): the texts are put in order in place and
// the repeats dropped, then stored at once, instead of each searched for and inserted
// into the growing list. A presentation has a handful of keys.
void assign_fresh(KeyList& set, const std::vector<std::string_view>& texts)
{
    constexpr std::size_t inline_count = 16;
    std::string_view inline_room[inline_count];
    std::vector<std::string_view> more;
    std::string_view* ordered = inline_room;
    if (texts.size() > inline_count) {
        more.resize(texts.size());
        ordered = more.data();
    }
    // Insertion into the run ordered so far, a repeat left out: a few short texts, for
    // which a general sort's set-up costs more than the work.
    std::size_t count = 0;
    for (const std::string_view text : texts) {
        std::size_t at = count;
        while (at > 0 && key_less(text, ordered[at - 1]))
            --at;
        if (at > 0 && same_key(ordered[at - 1], text))
            continue;
        for (std::size_t k = count; k > at; --k)
            ordered[k] = ordered[k - 1];
        ordered[at] = text;
        ++count;
    }
    set.assign_ordered(ordered, count);
}
} // namespace

void Keys::assign(const std::vector<std::string_view>& texts)
{
    if (m_set.empty()) {
        // Most presentations carry one or two keys: put in order here.
        if (texts.size() == 1) {
            m_set.assign_ordered(texts.data(), 1);
        } else if (texts.size() == 2) {
            const bool swapped = key_less(texts[1], texts[0]);
            const std::string_view ordered[2] = {texts[swapped ? 1 : 0], texts[swapped ? 0 : 1]};
            m_set.assign_ordered(ordered, same_key(texts[0], texts[1]) ? 1 : 2);
        } else if (!texts.empty()) {
            assign_fresh(m_set, texts);
        }
        return;
    }
    // A record read again mostly meets the keys it holds, listed in their order: the
    // held keys are then the texts, each once.
    if (texts.size() == size()
        && std::equal(texts.begin(), texts.end(), m_set.begin(),
                      [](std::string_view text, const std::string& held) { return same_key(text, held); }))
        return;
    std::size_t distinct = 0;
    bool same = true;
    for (std::size_t i = 0; i < texts.size() && same; ++i) {
        bool repeat = false;
        for (std::size_t j = 0; j < i && !repeat; ++j)
            repeat = same_key(texts[j], texts[i]);
        if (repeat)
            continue;
        ++distinct;
        same = m_set.count(texts[i]) != 0;
    }
    if (same && distinct == size())
        return;
    m_set.clear();
    m_set.reserve(texts.size());
    for (std::string_view text : texts)
        m_set.insert(text);
}

void Keys::load_xml(const engine::xml::Node& node)
{
    clear();
    for (int n = 0;; ++n) {
        const engine::XmlAttribute* a = node.attribute(numbered("key", n));
        if (!a)
            break;
        m_set.insert(korvo::narrow(a->value()));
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
