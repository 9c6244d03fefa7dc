#pragma once
// The strict order of pooled strings used by the catalogue's maps and sets: by text,
// byte-wise, so that every search over the catalogue meets the kinds in one order in
// every process (an order by the pooled handle would follow the allocator). Equal
// handles are equal texts, so they are told apart without reading the text.
#include "k/str_dup.h"

#include <string_view>

namespace korvo::game::lib {

struct StrDupLess {
    template <class Char, class Traits>
    bool operator()(const korvo::BasicStrDup<Char, Traits>& a, const korvo::BasicStrDup<Char, Traits>& b) const
    {
        return a.handle() != b.handle() && a.view() < b.view();
    }
};

} // namespace korvo::game::lib
