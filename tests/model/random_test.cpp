// The system's rand: the Microsoft C run time's sequence in every build.
#include "model/random.h"

#include <gtest/gtest.h>

TEST(Rand, MicrosoftSequence) {
  SeedRand(1);
  const int seed1[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int want : seed1) EXPECT_EQ(Rand(), want);
  SeedRand(12345);
  EXPECT_EQ(Rand(), 7584);
  EXPECT_EQ(Rand(), 19164);
}

TEST(Rand, ASequenceOfItsOwnFollowsTheSameNumbersWithoutTouchingRand) {
  SeedRand(12345);
  EXPECT_EQ(Rand(), 7584);
  RandSequence own(1);
  const int seed1[] = {41, 18467, 6334, 26500};
  for (int want : seed1) EXPECT_EQ(own.Next(), want);
  EXPECT_EQ(Rand(), 19164);  // the process-wide sequence went on where it was
  RandSequence zero(0);
  SeedRand(0);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(zero.Next(), Rand()) << "draw " << i;
}
