#pragma once
// Scene animations built in memory for the animation tests, and their bytes.
#include <memory>
#include <string>

#include "k/io/stream.h"
#include "engine/a3d/scene.h"
#include "engine/a3d/texture_controllers.h"
#include "engine/a3d/value_bindings.h"

namespace korvo::test_a3d {

using namespace korvo::engine::a3d;

template <class Track, class... Keys>
std::shared_ptr<Track> track_of(Keys... keys)
{
    auto t = std::make_shared<Track>();
    float first = 0.f, last = 0.f;
    bool any = false;
    for (const auto& k : {keys...}) {
        t->insert(k);
        first = any ? std::min(first, k.time) : k.time;
        last = any ? std::max(last, k.time) : k.time;
        any = true;
    }
    if (any) {
        t->set_first_time(first);
        t->set_last_time(last);
    }
    return t;
}

// The body with a stream header, as a file holds it.
inline std::string file_bytes(const Animation& animation)
{
    io::MemStream out;
    out.write_header();
    animation.write(out);
    return out.str();
}

// Reads bytes that start with a stream header (or a legacy body without one).
inline bool read_bytes(const std::string& bytes, Animation& animation)
{
    io::MemStream in(bytes);
    in.read_header();
    return animation.read(in);
}

// An animation that sets every field the file carries to a value other than its default.
std::shared_ptr<Animation> full_animation();

} // namespace korvo::test_a3d
