#pragma once
// The error level of wrong clicks: each counted bad click raises it, it falls while
// the level runs, and a click that brings it to the limit is a foul.
namespace korvo::io {
class OStream;
class IStream;
} // namespace korvo::io

namespace korvo::game::logic {

class BadClicks {
public:
    void reset() { error = 0.0f; }
    // Counts one bad click; answers whether it is a foul. The time is not used.
    bool add_click(float play_time, bool reset_on_foul);
    void update(float dt);

    void save(io::OStream& out) const;
    void load(io::IStream& in);

    float error = 0.0f;
};

} // namespace korvo::game::logic
