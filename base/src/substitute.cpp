#include "k/substitute.h"

namespace korvo {
namespace {

template <class String>
void replace_all(String& text, const String& key, const String& value)
{
    if (key.empty())
        return;
    if (value.find(key) != String::npos) {
        // Searching again from the start would find the inserted key forever:
        // resume after the inserted value instead.
        for (auto at = text.find(key); at != String::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
        return;
    }
    // A replacement can join its value with the text around it into a new occurrence;
    // the bound keeps a pathological pair of key and value from rewriting forever.
    std::size_t budget = 4 * text.size() + 64;
    for (auto at = text.find(key); at != String::npos && budget > 0; at = text.find(key), --budget)
        text.replace(at, key.size(), value);
}

template <class Map, class String>
void apply_table(const Map& table, String& text)
{
    for (const auto& [key, value] : table)
        replace_all(text, key, value);
}

} // namespace

void TextSubstitutions::set(const std::string& key, const char* value)
{
    m_narrow[key] = value ? value : "";
}

void TextSubstitutions::set(const std::string& key, const std::string& value)
{
    m_narrow[key] = value;
}

void TextSubstitutions::set(const std::wstring& key, const wchar_t* value)
{
    m_wide[key] = value ? value : L"";
}

void TextSubstitutions::set(const std::wstring& key, const std::wstring& value)
{
    m_wide[key] = value;
}

void TextSubstitutions::apply(std::string& text) const
{
    apply_table(m_narrow, text);
}

void TextSubstitutions::apply(std::wstring& text) const
{
    apply_table(m_wide, text);
}

} // namespace korvo
