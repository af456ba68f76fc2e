// Seeded random numbers with the same sequence on every machine (a 32-bit
// xorshift generator; the standard distributions differ between libraries).
// One process-wide source, seeded by the player's --seed, and value-type
// generators for components that keep their own sequence (particles).
#pragma once

#include <cstdint>

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed = 1) { reseed(seed); }
    void reseed(uint32_t seed) { state_ = seed ? seed : 0x9e3779b9u; }
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // [0, 1)
    float value() { return float(next() >> 8) * (1.0f / 16777216.0f); }
    // [min, max)
    float range(float min, float max) { return min + (max - min) * value(); }
    // [min, max) for ints; min when the range is empty.
    int range(int min, int max) { return max <= min ? min : min + int(next() % uint32_t(max - min)); }
    uint32_t state() const { return state_; }

private:
    uint32_t state_;
};

class Random {
public:
    static void InitState(uint32_t seed) { source().reseed(seed); }
    static float value() { return source().value(); }
    static float Range(float min, float max) { return source().range(min, max); }
    static int Range(int min, int max) { return source().range(min, max); }
    static uint32_t NextSeed() { return source().next(); }

private:
    static RandomGenerator& source() {
        static RandomGenerator g(1);
        return g;
    }
};

}  // namespace engine
