/*
 * Adapts the pak layer's C-style file calls to object streams, so readers use one stream type for
 * archive records and disk files alike. Each stream owns a buffer that holds the single open
 * handle; opening again closes the old handle first, and destruction closes the last one. Failures
 * show up as return values and the stream's fail bit.
 */
#include "data_access/pak_stream.h"

#include <cstdio>

#include "data_access/pak_interface.h"

namespace korvo::engine {

PakIFStreamBuf::~PakIFStreamBuf()
{
    close();
}

bool PakIFStreamBuf::open(const std::string& name)
{
    close();
    m_name = name;
    m_file = paklib::p_fopen(name, "rb");
    return m_file != nullptr;
}

void PakIFStreamBuf::close()
{
    if (m_file)
        paklib::p_fclose(m_file);
    m_file = nullptr;
}

std::streamsize PakIFStreamBuf::xsgetn(char* s, std::streamsize n)
{
    if (!m_file || n <= 0)
        return 0;
    // The request is one element of n bytes, so the count is 1 or 0: asking for 8 bytes with 5
    // left answers 0, not 5.
    return paklib::p_fread(s, static_cast<std::size_t>(n), 1, m_file) == 1 ? n : 0;
}

PakIFStreamBuf::pos_type PakIFStreamBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode)
{
    if (!m_file)
        return pos_type(off_type(-1));
    const int origin = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    if (paklib::p_fseek(m_file, static_cast<long>(off), origin) != 0)
        return pos_type(off_type(-1));
    return pos_type(off_type(paklib::p_ftell(m_file)));
}

PakIFStreamBuf::pos_type PakIFStreamBuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

// Measured by seeking to the end and back: at position 40 of a 100-byte file the answer is 60. -1
// means the length could not be found.
std::int64_t PakIFStreamBuf::remaining()
{
    if (!m_file)
        return -1;
    const long here = paklib::p_ftell(m_file);
    if (here < 0 || paklib::p_fseek(m_file, 0, SEEK_END) != 0)
        return -1;
    const long end = paklib::p_ftell(m_file);
    paklib::p_fseek(m_file, here, SEEK_SET);
    return end < here ? -1 : std::int64_t(end - here);
}

// m_buf is constructed after the bases, so they start without a buffer and init attaches it here.
PakIFStream::PakIFStream() : Stream(nullptr), IStream(nullptr)
{
    init(&m_buf);
}

PakIFStream::PakIFStream(const std::string& name) : PakIFStream()
{
    open(name);
}

PakIFStream::~PakIFStream()
{
    close();
}

bool PakIFStream::open(const std::string& name)
{
    close();
    set_state_quietly(goodbit);
    set_name(name);
    if (!m_buf.open(name)) {
        set_state_quietly(failbit);
        return false;
    }
    read_header();
    // A header that fails gives false without closing the file here, so is_open() alone does not
    // show success.
    return !fail();
}

void PakIFStream::close()
{
    m_buf.close();
}

PakRawIFStream::PakRawIFStream(const std::string& name) : Stream(nullptr), IStream(nullptr)
{
    init(&m_buf);
    set_name(name);
    set_flags(flags() | no_header);
    if (!m_buf.open(name))
        set_state_quietly(failbit);
}

} // namespace korvo::engine
