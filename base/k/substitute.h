#pragma once
// Text substitutions: fills placeholders such as "%value%" or "%total%" in texts
// before they are shown. Keys are the whole placeholder, percent signs included.
//
//   korvo::TextSubstitutions subs;
//   subs.set(L"%total%", 5);
//   subs.set(L"%success%", 3);
//   std::wstring text = L"%success%/%total%";
//   subs.apply(text);            // L"3/5"
//
// Narrow and wide texts have separate tables. Entries are applied in ascending key
// order; each occurrence of a key is replaced, searching again from the start after
// each replacement. A value that contains its own key is inserted once per occurrence
// and not searched again, so applying always ends.
#include <concepts>
#include <map>
#include <string>
#include <type_traits>

namespace korvo {

class TextSubstitutions {
public:
    // A null value sets the empty text. Setting a present key replaces its value.
    void set(const std::string& key, const char* value);
    void set(const std::string& key, const std::string& value);
    void set(const std::wstring& key, const wchar_t* value);
    void set(const std::wstring& key, const std::wstring& value);

    // Numbers are written in decimal.
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                 !std::is_same_v<T, wchar_t>)
    void set(const std::wstring& key, T number)
    {
        set(key, std::to_wstring(number));
    }
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                 !std::is_same_v<T, wchar_t>)
    void set(const std::string& key, T number)
    {
        set(key, std::to_string(number));
    }

    void apply(std::string& text) const;
    void apply(std::wstring& text) const;

    const std::map<std::string, std::string>& narrow() const { return m_narrow; }
    const std::map<std::wstring, std::wstring>& wide() const { return m_wide; }

private:
    std::map<std::string, std::string> m_narrow;
    std::map<std::wstring, std::wstring> m_wide;
};

} // namespace korvo
