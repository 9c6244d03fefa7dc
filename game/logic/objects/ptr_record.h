#pragma once
// Writing a pointer that is often empty (a parent, an expired weak pointer).
#include <memory>
#include <string>

#include "k/factory.h"
#include "k/io/shared.h"

namespace korvo::game::logic {

// The same bytes as io::write_ptr. An empty pointer is written under its class's name,
// worked out once here: the stream would demangle the name again for every empty
// pointer it writes, which costs more than the rest of a small object's record.
template <class T>
void write_ptr_often_empty(io::OStream& out, const std::shared_ptr<T>& ptr)
{
    if (ptr) {
        io::write_ptr(out, ptr);
        return;
    }
    static const std::string name = type_name_of<T>();
    io::write_ptr(out, ptr, name);
}

} // namespace korvo::game::logic
