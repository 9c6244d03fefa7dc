#pragma once
// The strict order of pooled strings used by the catalogue's maps and sets: by the
// pooled handle (the character pointer), never by text.
#include "k/str_dup.h"

#include <functional>

namespace korvo::game::lib {

struct StrDupLess {
    template <class Char, class Traits>
    bool operator()(const korvo::BasicStrDup<Char, Traits>& a, const korvo::BasicStrDup<Char, Traits>& b) const
    {
        return std::less<const void*>()(a.handle(), b.handle());
    }
};

} // namespace korvo::game::lib
