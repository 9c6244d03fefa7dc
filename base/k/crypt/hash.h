#pragma once
// Message digests. korvo::crypt::Hash owns the calling protocol and checks it:
//
//   korvo::crypt::Md5 md5;
//   md5.init();
//   md5.update(bytes, count);          // any number of times
//   const unsigned char* digest = md5.finish();
//   std::string text = korvo::crypt::to_hex(digest, md5.size());
//
// not initialised --init--> initialised --update*--> initialised --finish--> finished.
// init may be called in any state and starts over; update and finish outside the
// initialised state, and value before finish, throw korvo::crypt::Exception through
// the throw handler.
#include "k/exception.h" // korvo::crypt::Exception

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvo::crypt {

class Hash {
public:
    virtual ~Hash() = default;

    void init();
    void update(const void* bytes, std::size_t count);
    const unsigned char* finish();

    // The digest; valid only once finished.
    const unsigned char* value() const
    {
        if (m_state == 0 || m_state == not_initialised)
            raise(SourceLocation{__FILE__, __LINE__, "korvo::crypt::Hash::value"},
                  Exception("Hash processing is not finished."));
        return reinterpret_cast<const unsigned char*>(m_state);
    }

    // The digest length in bytes.
    std::size_t size() const
    {
        if (m_size == 0)
            raise(SourceLocation{__FILE__, __LINE__, "korvo::crypt::Hash::size"},
                  Exception("Invalid size."));
        return m_size;
    }

    bool finished() const { return m_state != 0 && m_state != not_initialised; }

protected:
    explicit Hash(std::size_t size) : m_size(size) {}
    // A finished hash points at its own digest: a copy would point at the original's.
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    virtual void do_init() = 0;
    virtual void do_update(const unsigned char* bytes, std::size_t count) = 0;
    // Answers the address of the finished digest bytes.
    virtual const unsigned char* do_finish() = 0;

private:
    static constexpr std::uintptr_t not_initialised = ~std::uintptr_t(0);

    // not_initialised, 0 (accepting data) or the address of the finished digest.
    std::uintptr_t m_state = not_initialised;
    std::size_t m_size;
};

// Each byte as two lower-case hexadecimal digits, high nibble first.
std::string to_hex(const unsigned char* bytes, std::size_t count);
inline std::string to_hex(const Hash& hash) { return to_hex(hash.value(), hash.size()); }

} // namespace korvo::crypt
