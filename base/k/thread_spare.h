#pragma once
// A value each thread keeps for the objects that come and go on it: the room of a table,
// a buffer's block, a free list. An object that dies leaves its room in the spare, and
// the next one on the same thread starts in it instead of growing from nothing.
//
//   struct Rooms { std::vector<Slot> slots; };
//   if (Rooms* kept = korvo::ThreadSpare<Rooms>::get())
//       kept->slots.swap(m_slots);
//
// Thread exit destroys the spare, and objects destroyed after it on that thread (other
// thread-locals, statics on the main thread) must not touch it: get() answers null from
// the moment the spare's destruction starts, and such objects free their own. The value
// is made on the thread's first get(). Tag tells apart two spares of one type.
#include <type_traits>

namespace korvo {

template <class T, class Tag = T>
class ThreadSpare {
public:
    static T* get() noexcept(std::is_nothrow_default_constructible_v<T>)
    {
        if (gone())
            return nullptr;
        thread_local Holder held;
        return &held.value;
    }

    // Whether this thread's spare has been destroyed.
    static bool gone() { return gone_flag(); }

private:
    struct Holder {
        T value{};
        // Marked before the value's own destructor runs, so that what the value frees
        // does not hand itself back to it.
        ~Holder() { gone_flag() = true; }
    };
    static bool& gone_flag()
    {
        thread_local bool flag = false;
        return flag;
    }
};

} // namespace korvo
