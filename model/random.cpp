// The system's random generator (see random.h).
#include "model/random.h"

#include <cstdint>

namespace {
RandSequence g_rand(1);
}

void SeedRand(unsigned seed) { g_rand = RandSequence(seed); }

int Rand() { return g_rand.Next(); }

int RandSequence::Next() {
  // Unsigned arithmetic wraps modulo 2^32. State 1 becomes 2745024, whose upper half gives the
  // first result, 41.
  state_ = static_cast<uint32_t>(state_ * 214013u + 2531011u);
  return static_cast<int>((state_ >> 16) & kRandMax);
}
