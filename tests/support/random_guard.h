#pragma once
// Puts the process's random generator back as it was when the guard was made, however a
// test ends; the seeded form also starts the test from a known sequence.
#include "k/random.h"

#include <cstdint>

namespace korvo::test {

class RandomStateGuard {
public:
    RandomStateGuard() : m_state(Random::global().state()) {}
    explicit RandomStateGuard(std::uint32_t seed) : RandomStateGuard() { Random::global().seed(seed); }
    ~RandomStateGuard() { Random::global().set_state(m_state); }
    RandomStateGuard(const RandomStateGuard&) = delete;
    RandomStateGuard& operator=(const RandomStateGuard&) = delete;

private:
    std::uint32_t m_state;
};

} // namespace korvo::test
