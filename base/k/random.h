#pragma once
// The project's random generator. The game's formulas assume a C rand() with the range
// 0..32767, so this one answers exactly that range, from a generator whose sequence is
// the same on every platform and compiler:
//
//   state := state * 214013 + 2531011   (mod 2^32)
//   value := bits 16 to 30 of state     (0..32767)
//
// the linear congruential generator of the run-time library the game's data was made
// with, so a seed draws the same levels, tips and campaign choices as it did there.
// The default seed is 1.
//
// korvo::rand() and korvo::srand() use the process-wide default instance (main thread
// only, no lock); code that needs a sequence of its own holds a korvo::Random.
#include <cstdint>

namespace korvo {

class Random {
public:
    static constexpr int max = 32767;

    explicit Random(std::uint32_t seed = 1) : m_state(seed) {}

    void seed(std::uint32_t seed) { m_state = seed; }

    // The next value, 0..32767.
    int next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7fffu);
    }
    int operator()() { return next(); }

    // next() mod n, the formulas' usual "rand() % n"; 0 for n <= 0.
    int below(int n) { return n > 0 ? next() % n : 0; }

    // The raw state, to save and restore a sequence.
    std::uint32_t state() const { return m_state; }
    void set_state(std::uint32_t state) { m_state = state; }

    // The process-wide default instance.
    static Random& global();

private:
    std::uint32_t m_state;
};

inline int rand() { return Random::global().next(); }
inline void srand(std::uint32_t seed) { Random::global().seed(seed); }

} // namespace korvo
