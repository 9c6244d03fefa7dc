#pragma once
// Object streams over the pak file layer: how every reader of a data file opens it.
//
//   if (paklib::p_FileExists(path)) {
//       korvo::engine::PakIFStream in(path);
//       if (in.is_open()) { in >> version; ... }
//   }
#include <set>
#include <string>

#include "k/io/stream.h"

namespace paklib {
struct PFILE;
}

namespace korvo::engine {

// A stream buffer without a buffer area over one open file of the pak layer. Blocks
// are read all or nothing; single characters are never read (the stream reads in
// blocks); nothing is written.
class PakIFStreamBuf : public korvo::io::StreamBufEx {
public:
    PakIFStreamBuf() = default;
    ~PakIFStreamBuf() override;
    PakIFStreamBuf(const PakIFStreamBuf&) = delete;
    PakIFStreamBuf& operator=(const PakIFStreamBuf&) = delete;

    bool open(const std::string& name);
    void close();
    bool is_open() const { return m_file != nullptr; }

    const char* name() const override { return m_name.c_str(); }
    std::int64_t remaining() override;

protected:
    int_type underflow() override { return traits_type::eof(); }
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    paklib::PFILE* m_file = nullptr;
    std::string m_name;
};

class PakIFStream : public korvo::io::IStream {
public:
    PakIFStream();
    explicit PakIFStream(const std::string& name);
    ~PakIFStream() override;

    // Opens the file with mode "rb" and reads the stream header at once (or takes the
    // legacy path for streams without one). Nothing more happens when it cannot open.
    bool open(const std::string& name);
    bool is_open() const { return m_buf.is_open(); }
    void close();

private:
    PakIFStreamBuf m_buf;
};

// A pak stream that reads plain bytes: no object-stream header is expected (files
// written with the stream primitives alone, such as the group cache).
class PakRawIFStream : public korvo::io::IStream {
public:
    explicit PakRawIFStream(const std::string& name);
    bool is_open() const { return m_buf.is_open(); }

private:
    PakIFStreamBuf m_buf;
};

} // namespace korvo::engine
