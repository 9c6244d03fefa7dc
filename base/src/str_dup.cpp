#include "k/str_dup.h"
#include "k/str_dup_ahead.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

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
// Nonzero exactly when a byte of the word is zero.
constexpr std::uint64_t zero_bytes(std::uint64_t word)
{
    return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
}

// The pool's own hash (text_hash is the registry's rule and spreads names that share
// long prefixes badly): the bytes eight at a time, each word folded in by a multiply
// (a byte at a time, a pooled name's hash took a multiply's wait per byte), the length
// first, so that the zeroes that pad the last word count; then mixed so that every bit
// of the result depends on every byte, since the table takes the high bits.
//
// With Check, `zero` is also left nonzero when a byte of the text is zero, found on the
// words the hash loads anyway: a pooled text ends at its first null character, and a
// search of every text for one took a call longer than the hash.
template <bool Check>
inline std::uint64_t hash_bytes(const void* data, std::size_t bytes, std::uint64_t& zero)
{
    const auto* p = static_cast<const unsigned char*>(data);
    const std::size_t length = bytes;
    constexpr std::uint64_t odd = 0x9e3779b97f4a7c15ull;
    std::uint64_t h = (14695981039346656037ull ^ bytes) * odd;
    for (; bytes >= sizeof(std::uint64_t); bytes -= sizeof(std::uint64_t), p += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if constexpr (Check)
            zero |= zero_bytes(word);
        h = (h ^ word) * odd;
        h ^= h >> 29;
    }
    if (bytes > 0) {
        // The last bytes as a word padded with zeroes. They are read by whole loads:
        // a word put together byte by byte in memory and loaded then waits until the
        // stores have gone through, a wait as long as the rest of the hash.
        std::uint64_t word = 0;
        if constexpr (std::endian::native == std::endian::little) {
            if (length >= sizeof word) {
                // The word that ends with the text, its bytes before these shifted out.
                std::memcpy(&word, p + bytes - sizeof word, sizeof word);
                if constexpr (Check)
                    zero |= zero_bytes(word);
                word >>= 8 * (sizeof word - bytes);
            } else if (bytes >= 4) {
                std::uint32_t low, high;
                std::memcpy(&low, p, 4);
                std::memcpy(&high, p + bytes - 4, 4);
                word = low | std::uint64_t{high} << 8 * (bytes - 4);
            } else if (bytes >= 2) {
                std::uint16_t low, high;
                std::memcpy(&low, p, 2);
                std::memcpy(&high, p + bytes - 2, 2);
                word = low | std::uint64_t{high} << 8 * (bytes - 2);
            } else {
                word = p[0];
            }
            if constexpr (Check) {
                // A text shorter than a word: its padding is not looked at.
                if (length < sizeof word)
                    zero |= zero_bytes(word | ~std::uint64_t{0} << 8 * bytes);
            }
        } else {
            std::memcpy(&word, p, bytes);
            if constexpr (Check)
                zero |= std::memchr(p, 0, bytes) != nullptr;
        }
        h = (h ^ word) * odd;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}
} // namespace

std::uint64_t detail::pool_hash(const void* data, std::size_t bytes)
{
    std::uint64_t unused = 0;
    return hash_bytes<false>(data, bytes, unused);
}

namespace {

using detail::pool_hash;

std::uint64_t order_prefix_of(const char* text, std::size_t length)
{
    if (length >= sizeof(std::uint64_t)) {
        // Most names: the first eight bytes at one load, not a shift and a test per byte.
        std::uint64_t word;
        std::memcpy(&word, text, sizeof word);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap64(word);
        return word;
    }
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < length ? static_cast<unsigned char>(text[i]) : 0u);
    return prefix;
}

std::uint64_t order_prefix_of(const wchar_t*, std::size_t) { return 0; }

// The pool's lock. Nearly every pooling is on the main thread and finds the lock free:
// it is taken by one exchange and left by one store, where a system mutex's lock and
// unlock were each a call as long as the lookup they guard. A thread that finds it held
// gives way until it is left; holders only look up and copy a text, so none waits long.
class PoolLock {
public:
    void lock() noexcept
    {
        if (m_held.exchange(true, std::memory_order_acquire))
            wait();
    }
    void unlock() noexcept { m_held.store(false, std::memory_order_release); }

private:
    [[gnu::noinline]] void wait() noexcept
    {
        do {
            while (m_held.load(std::memory_order_relaxed))
                std::this_thread::yield();
        } while (m_held.exchange(true, std::memory_order_acquire));
    }

    std::atomic<bool> m_held{false};
};

// Texts are copied into blocks that are never freed or moved, each behind its header;
// an open-addressed table of (hash, text) finds them.
template <class Char>
class Pool {
public:
    static Pool& instance()
    {
        // Never destroyed: handles stay valid through every static destructor.
        static Pool* pool = new Pool;
        return *pool;
    }

    const Char* find(const Char* text, std::size_t length, std::uint64_t hash) const
    {
        if (m_size == 0)
            return nullptr;
        const std::size_t mask = m_size - 1;
        for (std::size_t i = hash >> m_shift;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (!slot.text)
                return nullptr;
            if (slot.hash == hash && detail::header_of(slot.text).length == length
                && std::memcmp(slot.text, text, length * sizeof(Char)) == 0)
                return slot.text;
        }
    }

    // Asks for the line of the hash's first slot, ahead of a find.
    void fetch(std::uint64_t hash) const
    {
        if (m_size != 0)
            __builtin_prefetch(&m_slots[hash >> m_shift]);
    }

    // Asks for the text of the first slot with the hash, which a find compares, once
    // the slots have come (see fetch).
    void fetch_text(std::uint64_t hash) const
    {
        if (m_size == 0)
            return;
        const std::size_t mask = m_size - 1;
        for (std::size_t i = hash >> m_shift;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (!slot.text)
                return;
            if (slot.hash == hash) {
                __builtin_prefetch(&detail::header_of(slot.text));
                __builtin_prefetch(slot.text);
                return;
            }
        }
    }

    const Char* insert(const Char* text, std::size_t length, std::uint64_t hash)
    {
        if ((m_count + 1) * 2 > m_size)
            grow();
        const Char* copy = store(text, length, m_count + 1);
        place({hash, copy});
        ++m_count;
        return copy;
    }

    std::size_t count() const { return m_count; }

    PoolLock lock; // the pool is meant for the main thread; the lock keeps a stray
                   // worker-thread lookup from corrupting it

private:
    struct Slot {
        std::uint64_t hash;
        const Char* text;
    };
    static constexpr std::size_t block_bytes = 64 * 1024;

    static constexpr std::size_t align = sizeof(std::uint64_t);
    static_assert(alignof(detail::PooledHeader) <= align);

    const Char* store(const Char* text, std::size_t length, std::size_t ordinal)
    {
        const std::size_t bytes = (sizeof(detail::PooledHeader) + (length + 1) * sizeof(Char) + align - 1) & ~(align - 1);
        if (bytes > m_left || bytes > block_bytes / 4)
            return store_apart(text, length, ordinal, bytes);
        unsigned char* at = m_next;
        m_next += bytes;
        m_left -= bytes;
        return fill(at, text, length, ordinal);
    }

    // A text that needs a new block: kept out of store(), which nearly every text
    // passes through without one, so that store() stays a few instructions long.
    [[gnu::noinline]] const Char* store_apart(const Char* text, std::size_t length, std::size_t ordinal,
                                              std::size_t bytes)
    {
        if (bytes > block_bytes / 4) {
            // A long text gets a block of its own; the current block stays in use.
            m_blocks.push_back(std::unique_ptr<std::uint64_t[]>(new std::uint64_t[bytes / align]));
            return fill(reinterpret_cast<unsigned char*>(m_blocks.back().get()), text, length, ordinal);
        }
        m_blocks.push_back(std::unique_ptr<std::uint64_t[]>(new std::uint64_t[block_bytes / align]));
        m_next = reinterpret_cast<unsigned char*>(m_blocks.back().get());
        m_left = block_bytes;
        unsigned char* at = m_next;
        m_next += bytes;
        m_left -= bytes;
        return fill(at, text, length, ordinal);
    }

    static const Char* fill(unsigned char* at, const Char* text, std::size_t length, std::size_t ordinal)
    {
        auto* header = new (at) detail::PooledHeader{order_prefix_of(text, length), length, ordinal};
        Char* copy = reinterpret_cast<Char*>(header + 1);
        std::memcpy(copy, text, length * sizeof(Char));
        copy[length] = Char();
        return copy;
    }

    void place(Slot slot)
    {
        const std::size_t mask = m_size - 1;
        std::size_t i = slot.hash >> m_shift;
        while (m_slots[i].text)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }

    void grow()
    {
        const std::size_t size = m_size == 0 ? 1024 : m_size * 2;
        // Zeroed (empty) as they are made, in one tight loop of stores; a vector filled
        // with a given empty slot copied it slot by slot at twice the instructions.
        std::unique_ptr<Slot[]> old = std::make_unique<Slot[]>(size);
        old.swap(m_slots);
        const std::size_t old_size = m_size;
        m_size = size;
        m_shift = 64;
        for (std::size_t n = size; n > 1; n >>= 1)
            --m_shift;
        for (std::size_t i = 0; i < old_size; ++i)
            if (old[i].text)
                place(old[i]);
    }

    std::unique_ptr<Slot[]> m_slots; // m_size of them, a power of two (none at first)
    std::size_t m_size = 0;
    unsigned m_shift = 64;
    std::size_t m_count = 0;
    std::vector<std::unique_ptr<std::uint64_t[]>> m_blocks; // 8-byte words: aligned for the headers
    unsigned char* m_next = nullptr;
    std::size_t m_left = 0;
};

template <class Char>
const Char* find_or_insert(Pool<Char>& pool, const Char* text, std::size_t length, std::uint64_t hash)
{
    if (const Char* found = pool.find(text, length, hash))
        return found;
    return pool.insert(text, length, hash);
}

// A wide text comes here ended at its first null character already.
template <class Char>
const Char* pool_impl(const Char* text, std::size_t length)
{
    Pool<Char>& pool = Pool<Char>::instance();
    const std::uint64_t hash = pool_hash(text, length * sizeof(Char));
    std::lock_guard<PoolLock> guard(pool.lock);
    return find_or_insert(pool, text, length, hash);
}

// The part of a narrow text that is pooled: up to its first null character.
std::string_view pooled_part(std::string_view text)
{
    if (const std::size_t end = text.find('\0'); end != std::string_view::npos)
        return text.substr(0, end);
    return text;
}

// The pool's hash of a narrow text's pooled part, the text cut to that part: its null
// is found on the words the hash loads (see hash_bytes), so most texts are read once.
// Inline in both poolers, whose every text passes here.
[[gnu::always_inline]] inline std::uint64_t pooled_hash(std::string_view& text)
{
    std::uint64_t zero = 0;
    const std::uint64_t hash = hash_bytes<true>(text.data(), text.size(), zero);
    if (!zero)
        return hash;
    text = pooled_part(text);
    return text.empty() ? 0 : pool_hash(text.data(), text.size());
}

// A narrow one is ended here, at its first null character.
const char* pool_narrow(const char* text, std::size_t length)
{
    std::string_view part(text, length);
    const std::uint64_t hash = pooled_hash(part);
    if (part.empty())
        return detail::empty_text<char>;
    length = part.size();
    Pool<char>& pool = Pool<char>::instance();
    std::lock_guard<PoolLock> guard(pool.lock);
    return find_or_insert(pool, text, length, hash);
}

template <class Char>
const Char* find_impl(const Char* text, std::size_t length)
{
    Pool<Char>& pool = Pool<Char>::instance();
    const std::uint64_t hash = pool_hash(text, length * sizeof(Char));
    std::lock_guard<PoolLock> guard(pool.lock);
    return pool.find(text, length, hash);
}

template <class Char>
std::size_t count_impl()
{
    Pool<Char>& pool = Pool<Char>::instance();
    std::lock_guard<PoolLock> guard(pool.lock);
    return pool.count();
}

} // namespace

void pool_ahead(std::string_view text)
{
    if (text.empty())
        return;
    Pool<char>& pool = Pool<char>::instance();
    const std::uint64_t hash = pool_hash(text.data(), text.size());
    std::lock_guard<PoolLock> guard(pool.lock);
    pool.fetch(hash);
}

void pool_ahead(const std::string_view* texts, std::size_t count, std::uint64_t* hashes)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view text = pooled_part(texts[i]);
        hashes[i] = text.empty() ? 0 : pool_hash(text.data(), text.size());
    }
    Pool<char>& pool = Pool<char>::instance();
    std::lock_guard<PoolLock> guard(pool.lock);
    for (std::size_t i = 0; i < count; ++i)
        if (!texts[i].empty() && texts[i][0] != '\0')
            pool.fetch(hashes[i]);
}

void pool_ahead_texts(const std::string_view* texts, const std::uint64_t* hashes, std::size_t count)
{
    Pool<char>& pool = Pool<char>::instance();
    std::lock_guard<PoolLock> guard(pool.lock);
    for (std::size_t i = 0; i < count; ++i)
        if (!texts[i].empty() && texts[i][0] != '\0')
            pool.fetch_text(hashes[i]);
}

namespace detail {
struct PooledHandles {
    static StrDup of(const char* pooled)
    {
        StrDup handle;
        handle.m_text = pooled;
        return handle;
    }
};
} // namespace detail

namespace {
// pool_all's work, with the texts' hashes given or (null) worked out here.
void pool_all_impl(const std::string_view* texts, const std::uint64_t* hashes, std::size_t count, StrDup* out)
{
    // A handful at a time: their slots are asked for together, then the texts the
    // slots point at, then each is found (or added) in turn with both in cache. An
    // insertion may move the table meanwhile, which only costs the next finds a wait.
    constexpr std::size_t handful = 8;
    Pool<char>& pool = Pool<char>::instance();
    for (std::size_t from = 0; from < count; from += handful) {
        const std::size_t n = std::min(handful, count - from);
        std::array<std::string_view, handful> text;
        std::array<std::uint64_t, handful> hash{};
        for (std::size_t i = 0; i < n; ++i) {
            if (hashes) {
                text[i] = pooled_part(texts[from + i]);
                if (!text[i].empty())
                    hash[i] = hashes[from + i];
                continue;
            }
            text[i] = texts[from + i];
            if (!text[i].empty())
                hash[i] = pooled_hash(text[i]);
        }
        std::lock_guard<PoolLock> guard(pool.lock);
        for (std::size_t i = 0; i < n; ++i)
            if (!text[i].empty())
                pool.fetch(hash[i]);
        for (std::size_t i = 0; i < n; ++i)
            if (!text[i].empty())
                pool.fetch_text(hash[i]);
        for (std::size_t i = 0; i < n; ++i)
            out[from + i] = text[i].empty() ? StrDup()
                                            : detail::PooledHandles::of(
                                                  find_or_insert(pool, text[i].data(), text[i].size(), hash[i]));
    }
}
} // namespace

void pool_all(const std::string_view* texts, std::size_t count, StrDup* out)
{
    pool_all_impl(texts, nullptr, count, out);
}

void pool_all(const std::string_view* texts, const std::uint64_t* hashes, std::size_t count, StrDup* out)
{
    pool_all_impl(texts, hashes, count, out);
}

namespace detail {
const char* pool_text(const char* text, std::size_t length) { return pool_narrow(text, length); }
const wchar_t* pool_text(const wchar_t* text, std::size_t length) { return pool_impl(text, length); }
const char* find_pooled(const char* text, std::size_t length) { return find_impl(text, length); }
const wchar_t* find_pooled(const wchar_t* text, std::size_t length) { return find_impl(text, length); }
std::size_t pooled_count(const char*) { return count_impl<char>(); }
std::size_t pooled_count(const wchar_t*) { return count_impl<wchar_t>(); }
} // namespace detail

} // namespace korvo
