#pragma once
// Pooled strings in object streams: written by their text, interned when read.
#include "k/io/stream.h"
#include "k/str_dup.h"

namespace korvo::io {

inline OStream& operator<<(OStream& out, StrDup text)
{
    out.write_string(text.view());
    return out;
}

// After a failed read the handle is unchanged.
inline bool read_string(IStream& in, StrDup& text)
{
    std::string read;
    if (!in.read_string(read))
        return false;
    text = StrDup(read);
    return true;
}

inline IStream& operator>>(IStream& in, StrDup& text)
{
    read_string(in, text);
    return in;
}

} // namespace korvo::io
