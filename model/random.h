// The system's random generator: the Microsoft C run time's sequence, identical in every build.
#pragma once

constexpr int kRandMax = 0x7FFF;

void SeedRand(unsigned seed);
// x = x * 214013 + 2531011; returns (x >> 16) & 0x7FFF. The state starts at 1.
int Rand();

// The same sequence with a state of its own: for pictures that must look the same every time
// without disturbing the sequence a run draws from.
class RandSequence {
 public:
  explicit RandSequence(unsigned seed) : state_(seed) {}
  int Next();

 private:
  unsigned state_;
};
