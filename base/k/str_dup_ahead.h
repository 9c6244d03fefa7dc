#pragma once
// Asking ahead for a pooled string: the pool finds a text through a table far larger
// than the caches, and a lookup mostly waits on memory for the text's place in it. A
// reader that knows a text it will pool soon asks for that place first, so that the
// wait overlaps whatever it does meanwhile (pooling another text, reading on).
//
//   korvo::pool_ahead(title_text);          // the place is fetched ...
//   const korvo::StrDup id(id_text);        // ... while this lookup waits for its own
//   const korvo::StrDup title(title_text);  // found without waiting
#include <string_view>

namespace korvo {

// Fetches the pool's table where the text would be looked up; changes nothing.
void pool_ahead(std::string_view text);

} // namespace korvo
