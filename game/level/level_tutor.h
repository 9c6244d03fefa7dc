#pragma once
// The level's tutor as far as the desktop needs it now: a tutor with no lessons. It
// forbids no foul and shows nothing; the tutorial's lessons join it when they exist.
#include <cstddef>

namespace korvo::game::gui {

class Tutor {
public:
    // A bad click counts towards a foul unless a bad-clicks lesson says otherwise.
    bool foul_allowed(bool tutoring_enabled) const
    {
        (void)tutoring_enabled;
        return true;
    }
    void update() {}
    std::size_t lessons() const { return 0; }
};

} // namespace korvo::game::gui
