#include "k/str_dup.h"

#include <mutex>
#include <string_view>
#include <unordered_set>

namespace korvo {

std::size_t text_hash(const char* text, std::size_t length)
{
    std::size_t h = 0;
    for (std::size_t i = 0; i < length; ++i)
        h = 5 * h + static_cast<std::size_t>(static_cast<signed char>(text[i]));
    return h;
}

std::size_t text_hash(const wchar_t* text, std::size_t length)
{
    std::size_t h = 0;
    for (std::size_t i = 0; i < length; ++i)
        h = 5 * h + static_cast<std::size_t>(text[i]);
    return h;
}

namespace {

template <class Char>
struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::basic_string_view<Char> s) const { return text_hash(s.data(), s.size()); }
};

// The pooled copies are the nodes' strings: nodes never move, so their characters
// keep their address for the life of the process.
template <class Char>
struct Pool {
    std::mutex lock; // the pool is meant for the main thread; the lock keeps a stray
                     // worker-thread lookup from corrupting it
    std::unordered_set<std::basic_string<Char>, ViewHash<Char>, std::equal_to<>> texts;

    static Pool& instance()
    {
        // Never destroyed: handles stay valid through every static destructor.
        static Pool* pool = new Pool;
        return *pool;
    }
};

template <class Char>
const Char* pool_impl(const Char* text, std::size_t length)
{
    Pool<Char>& pool = Pool<Char>::instance();
    std::basic_string_view<Char> key(text, length);
    std::lock_guard<std::mutex> guard(pool.lock);
    auto it = pool.texts.find(key);
    if (it == pool.texts.end())
        it = pool.texts.emplace(key).first;
    return it->c_str();
}

template <class Char>
const Char* find_impl(const Char* text, std::size_t length)
{
    Pool<Char>& pool = Pool<Char>::instance();
    std::lock_guard<std::mutex> guard(pool.lock);
    auto it = pool.texts.find(std::basic_string_view<Char>(text, length));
    return it == pool.texts.end() ? nullptr : it->c_str();
}

template <class Char>
std::size_t count_impl()
{
    Pool<Char>& pool = Pool<Char>::instance();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.texts.size();
}

} // namespace

namespace detail {
const char* pool_text(const char* text, std::size_t length) { return pool_impl(text, length); }
const wchar_t* pool_text(const wchar_t* text, std::size_t length) { return pool_impl(text, length); }
const char* find_pooled(const char* text, std::size_t length) { return find_impl(text, length); }
const wchar_t* find_pooled(const wchar_t* text, std::size_t length) { return find_impl(text, length); }
std::size_t pooled_count(const char*) { return count_impl<char>(); }
std::size_t pooled_count(const wchar_t*) { return count_impl<wchar_t>(); }
} // namespace detail

} // namespace korvo
