#pragma once
// Pooled strings: a BasicStrDup is one pointer to the characters of a text kept in a
// process-wide pool. Equal texts give equal handles, so copying and comparing handles
// costs a pointer copy and a pointer comparison; the pool is searched only when a
// handle is made from text. Pooled texts live until the process ends.
//
//   korvo::StrDup a("Static");
//   korvo::StrDup b(std::string("Static"));
//   a == b;                        // same pointer
//   a.c_str(), a.str(), a.view();  // the pooled text
//   std::map<korvo::StrDup, T>     // ordered by handle (address), not by text
//
// The default handle is the empty text and equals a handle made from "".
//
// The pool keeps a small header just before each text: its length (size() reads it
// instead of counting), its first eight bytes packed big-endian, zero past the end
// (order_prefix()), with which an order by text settles most comparisons without
// reading the texts, and its ordinal (ordinal()): 1 for the first text pooled, 2 for the
// next and so on, 0 for the empty text. A table of names can take the ordinal as its
// place: names met together were mostly pooled together, so their places lie together.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace korvo {

// The hash of the pool (and of the factory registry): h := 5 * h + c over the
// characters, bytes taken as signed characters, from h = 0.
std::size_t text_hash(const char* text, std::size_t length);
std::size_t text_hash(const wchar_t* text, std::size_t length);

namespace detail {
// Answers the pooled copy of the text, inserting it when it is new. A narrow text ends
// at its first null character (the empty text when that is its first); a wide one must
// hold none.
const char* pool_text(const char* text, std::size_t length);
const wchar_t* pool_text(const wchar_t* text, std::size_t length);
// Answers the pooled copy, or null when the text was never pooled.
const char* find_pooled(const char* text, std::size_t length);
const wchar_t* find_pooled(const wchar_t* text, std::size_t length);
// Number of distinct texts pooled so far (the empty text is not counted).
std::size_t pooled_count(const char*);
std::size_t pooled_count(const wchar_t*);

// Makes handles of texts the pool gave (for the pool's own batch lookups).
struct PooledHandles;

// Just before every pooled text.
struct PooledHeader {
    std::uint64_t order_prefix;
    std::size_t length;
    std::size_t ordinal;
};

template <class Char>
struct PooledEmpty {
    PooledHeader header{0, 0, 0};
    Char text[1] = {Char()};
};
static_assert(offsetof(PooledEmpty<char>, text) == sizeof(PooledHeader));
static_assert(offsetof(PooledEmpty<wchar_t>, text) == sizeof(PooledHeader));
// The empty text, with its header like every pooled one.
template <class Char>
inline constexpr PooledEmpty<Char> empty_pooled{};
template <class Char>
inline constexpr const Char* empty_text = empty_pooled<Char>.text;

template <class Char>
inline const PooledHeader& header_of(const Char* text) noexcept
{
    return *reinterpret_cast<const PooledHeader*>(reinterpret_cast<const unsigned char*>(text)
                                                  - sizeof(PooledHeader));
}
} // namespace detail

template <class Char, class Traits = std::char_traits<Char>>
class BasicStrDup {
public:
    using char_type = Char;
    using string_type = std::basic_string<Char, Traits>;
    using view_type = std::basic_string_view<Char, Traits>;

    BasicStrDup() noexcept : m_text(detail::empty_text<Char>) {}
    BasicStrDup(const Char* text, std::size_t length) : m_text(pool(text, length)) {}
    // A null text gives the empty handle.
    explicit BasicStrDup(const Char* text)
        : m_text(text ? pool(text, Traits::length(text)) : detail::empty_text<Char>) {}
    explicit BasicStrDup(const string_type& text) : m_text(pool(text.data(), text.size())) {}
    explicit BasicStrDup(view_type text) : m_text(pool(text.data(), text.size())) {}

    // The handle of an already pooled text, without pooling it: lets lookups by
    // outside names avoid growing the pool. Answers false when it was never pooled.
    static bool find(view_type text, BasicStrDup& found)
    {
        if (const std::size_t end = text.find(Char()); end != view_type::npos)
            text = text.substr(0, end);
        const Char* p = text.empty() ? detail::empty_text<Char>
                                     : detail::find_pooled(text.data(), text.size());
        if (!p)
            return false;
        found.m_text = p;
        return true;
    }

    const Char* c_str() const noexcept { return m_text; }
    const Char* data() const noexcept { return m_text; }
    // The pooled address; what equality and order compare.
    const void* handle() const noexcept { return m_text; }
    std::size_t size() const noexcept { return detail::header_of(m_text).length; }
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return m_text[0] == Char(); }
    string_type str() const { return string_type(m_text, size()); }
    view_type view() const noexcept { return view_type(m_text, size()); }
    // The first eight bytes of the text as a big-endian number, zero past its end:
    // two texts whose prefixes differ are ordered byte-wise as their prefixes are.
    // Set for narrow texts only (wide ones answer 0).
    std::uint64_t order_prefix() const noexcept { return detail::header_of(m_text).order_prefix; }
    // The text's place in the order the pool first met the texts of its kind (narrow
    // and wide count apart): 1 for the first, 0 for the empty text. Equal handles have
    // equal ordinals, different ones different ordinals.
    std::size_t ordinal() const noexcept { return detail::header_of(m_text).ordinal; }

    friend bool operator==(BasicStrDup a, BasicStrDup b) noexcept { return a.m_text == b.m_text; }
    friend bool operator!=(BasicStrDup a, BasicStrDup b) noexcept { return a.m_text != b.m_text; }
    // Order of handles (addresses): strict and cheap, not alphabetical, and it may
    // differ between runs.
    friend bool operator<(BasicStrDup a, BasicStrDup b) noexcept
    {
        return std::less<const Char*>()(a.m_text, b.m_text);
    }

private:
    friend struct detail::PooledHandles;

    static const Char* pool(const Char* text, std::size_t length)
    {
        // A handle's text ends at its first null character, so the pool keys end there too:
        // "a\0b" and "a" read the same and must be the same handle. The pool finds a
        // narrow text's end as it hashes it.
        if constexpr (!std::is_same_v<Char, char> || !std::is_same_v<Traits, std::char_traits<char>>) {
            if (const Char* end = Traits::find(text, length, Char()))
                length = static_cast<std::size_t>(end - text);
        }
        return length == 0 ? detail::empty_text<Char> : detail::pool_text(text, length);
    }

    const Char* m_text;
};

using StrDup = BasicStrDup<char>;
using WStrDup = BasicStrDup<wchar_t>;

template <class Char, class Traits>
std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& out,
                                             BasicStrDup<Char, Traits> s)
{
    return out << s.c_str();
}

} // namespace korvo

template <class Char, class Traits>
struct std::hash<korvo::BasicStrDup<Char, Traits>> {
    std::size_t operator()(korvo::BasicStrDup<Char, Traits> s) const noexcept
    {
        return std::hash<const void*>()(s.handle());
    }
};
