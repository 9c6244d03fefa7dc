#pragma once
// Asking ahead for pooled strings: the pool finds a text through a table far larger
// than the caches, and a lookup mostly waits on memory for the text's place in it and
// then for the pooled text it compares. A reader that knows a text it will pool soon
// asks for that place first, so that the wait overlaps whatever it does meanwhile
// (pooling another text, reading on); a reader that has several texts to pool at once
// pools them together, and their waits overlap.
//
//   korvo::pool_ahead(title_text);          // the place is fetched ...
//   const korvo::StrDup id(id_text);        // ... while this lookup waits for its own
//   const korvo::StrDup title(title_text);  // found without waiting
//
//   const std::string_view texts[] = {id_text, title_text};
//   korvo::StrDup names[2];
//   korvo::pool_all(texts, 2, names);       // as StrDup(id_text), StrDup(title_text)
#include "k/str_dup.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvo {

// Fetches the pool's table where the text would be looked up; changes nothing.
void pool_ahead(std::string_view text);
// The same for each of the count texts at once, keeping each one's hash for the calls
// below, which then need not work it out again.
void pool_ahead(const std::string_view* texts, std::size_t count, std::uint64_t* hashes);
// Once the table's places asked for so have had time to come: fetches the pooled texts
// that a lookup of each would compare (none for a text not pooled yet); changes nothing.
void pool_ahead_texts(const std::string_view* texts, const std::uint64_t* hashes, std::size_t count);

// out[i] becomes StrDup(texts[i]) for each of the count texts, in that order (a text
// repeated among them gets the handle its first one got).
void pool_all(const std::string_view* texts, std::size_t count, StrDup* out);
// The same for texts whose hashes pool_ahead kept.
void pool_all(const std::string_view* texts, const std::uint64_t* hashes, std::size_t count, StrDup* out);

namespace detail {
// The hash the pool finds a text of that many bytes by.
std::uint64_t pool_hash(const void* data, std::size_t bytes);
} // namespace detail

} // namespace korvo
