#pragma once
// Writing a pointer that is often empty (a parent, an expired weak pointer).
#include <memory>

#include "k/io/shared.h"

namespace korvo::game::logic {

// The same bytes as io::write_ptr, which puts an empty pointer's two records straight
// into the stream's buffer.
template <class T>
void write_ptr_often_empty(io::OStream& out, const std::shared_ptr<T>& ptr)
{
    io::write_ptr(out, ptr);
}

} // namespace korvo::game::logic
