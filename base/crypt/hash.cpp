/*
 * Wraps the virtual digest steps in state checks and turns digest bytes into text. The single
 * integer m_state carries the protocol from init through update to finish, which stores the
 * digest's address in it, so a second finish or a late update throws until init runs again.
 */
#include "k/crypt/hash.h"

namespace korvo::crypt {
namespace {

[[noreturn]] void fail(int line, const char* function, const char* message)
{
    raise(SourceLocation{__FILE__, line, function}, Exception(message));
}

constexpr const char* not_initialised_text = "Precondition failed: hash is not initialized.";
constexpr const char* lost_initialisation_text = "Postcondition failed: hash is not initialized.";

} // namespace

void Hash::init()
{
    m_state = 0;
    do_init();
    if (m_state != 0)
        fail(__LINE__, "korvo::crypt::Hash::init", lost_initialisation_text);
}

void Hash::update(const void* bytes, std::size_t count)
{
    if (m_state != 0)
        fail(__LINE__, "korvo::crypt::Hash::update", not_initialised_text);
    do_update(static_cast<const unsigned char*>(bytes), count);
    if (m_state != 0)
        fail(__LINE__, "korvo::crypt::Hash::update", lost_initialisation_text);
}

const unsigned char* Hash::finish()
{
    if (m_state != 0)
        fail(__LINE__, "korvo::crypt::Hash::finish", not_initialised_text);
    // A null answer would read as still accepting data, and all ones as not initialised, so both
    // are refused next.
    m_state = reinterpret_cast<std::uintptr_t>(do_finish());
    if (m_state == 0 || m_state == not_initialised)
        fail(__LINE__, "korvo::crypt::Hash::finish", "Can not finish hash computation.");
    if (m_size == 0)
        fail(__LINE__, "korvo::crypt::Hash::finish", "Invalid size.");
    return reinterpret_cast<const unsigned char*>(m_state);
}

std::string to_hex(const unsigned char* bytes, std::size_t count)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(2 * count, '0');
    for (std::size_t i = 0; i < count; ++i) {
        // Byte 0x3c at index 1 fills positions 2 and 3 with '3' and 'c'.
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    return text;
}

} // namespace korvo::crypt
