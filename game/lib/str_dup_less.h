#pragma once
// The strict order of pooled strings used by the catalogue's maps and sets: by text,
// byte-wise, so that every search over the catalogue meets the kinds in one order in
// every process (an order by the pooled handle would follow the allocator). Equal
// handles are equal texts, so they are told apart without reading the text; narrow
// texts whose first eight bytes differ are ordered by the prefix kept with them.
#include "k/str_dup.h"

#include <string>
#include <string_view>
#include <type_traits>

namespace korvo::game::lib {

struct StrDupLess {
    template <class Char, class Traits>
    bool operator()(const korvo::BasicStrDup<Char, Traits>& a, const korvo::BasicStrDup<Char, Traits>& b) const
    {
        if (a.handle() == b.handle())
            return false;
        if constexpr (std::is_same_v<Char, char> && std::is_same_v<Traits, std::char_traits<char>>) {
            const std::uint64_t pa = a.order_prefix();
            const std::uint64_t pb = b.order_prefix();
            if (pa != pb)
                return pa < pb;
            // The same eight bytes and different texts: a text shorter than eight would
            // end in a zero byte the other lacks (no pooled text holds one), so both
            // are longer and differ after the prefix.
            return a.view().substr(8) < b.view().substr(8);
        } else {
            return a.view() < b.view();
        }
    }
};

} // namespace korvo::game::lib
