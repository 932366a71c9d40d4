// The engine's sine, cosine and tangent against mpmath's values (tools/gen_trig_reference.py) over
// |x| from 1e-300 to the largest double, and the exact argument reduction they rest on. The C
// library's own functions are measured beside them, for the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "model/trig.h"
#include "support/fixtures.h"

namespace {

// A true value as the nearest double and the rest.
struct TrueValue {
  double nearest;
  double rest;
};

struct ReferenceRow {
  double x;
  TrueValue sin, cos, tan;
};

double ParseHexFloat(const std::string& text) {
  double v = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::hex);
  return v;
}

std::vector<ReferenceRow> ReadReference() {
  std::vector<ReferenceRow> rows;
  std::istringstream lines(ReadFileBytes(FixturePath("trig/reference.txt")));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string f[7];
    for (std::string& field : f) fields >> field;
    rows.push_back({ParseHexFloat(f[0]),
                    {ParseHexFloat(f[1]), ParseHexFloat(f[2])},
                    {ParseHexFloat(f[3]), ParseHexFloat(f[4])},
                    {ParseHexFloat(f[5]), ParseHexFloat(f[6])}});
  }
  return rows;
}

// |got − true| in ulps of the true value (the ulp of its binade; the smallest subnormal step below
// 2^-1022).
double UlpError(double got, TrueValue truth) {
  const double magnitude = std::fabs(truth.nearest + truth.rest);
  int exponent = 0;
  std::frexp(magnitude, &exponent);
  const double ulp = std::ldexp(1.0, std::max(exponent - 53, -1074));
  return std::fabs((got - truth.nearest) - truth.rest) / ulp;
}

using Function = double (*)(double);

double LibrarySin(double x) { return std::sin(x); }
double LibraryCos(double x) { return std::cos(x); }
double LibraryTan(double x) { return std::tan(x); }

struct Path {
  const char* name;
  Function sin, cos, tan;
  bool held;  // to the 1-ulp bound
};

const Path kPaths[] = {
    {"the engine's", trig::Sin, trig::Cos, trig::Tan, true},
    {"the C library's", LibrarySin, LibraryCos, LibraryTan, false},
};

TEST(Trig, WithinOneUlpOfMpmathFromTinyToTheLargestDouble) {
  const std::vector<ReferenceRow> rows = ReadReference();
  ASSERT_GT(rows.size(), 900u) << "tests/fixtures/trig/reference.txt";
  const char* const kNames[3] = {"sin", "cos", "tan"};
  for (const Path& path : kPaths) {
    double worst[3] = {0, 0, 0};
    for (const ReferenceRow& row : rows) {
      const double errors[3] = {UlpError(path.sin(row.x), row.sin), UlpError(path.cos(row.x), row.cos),
                                UlpError(path.tan(row.x), row.tan)};
      for (int i = 0; i < 3; ++i) {
        if (path.held) {
          EXPECT_LE(errors[i], 1.0) << path.name << ": " << kNames[i] << "(" << std::hexfloat << row.x << " = "
                                    << std::defaultfloat << row.x << ")";
        }
        worst[i] = std::max(worst[i], errors[i]);
      }
    }
    std::printf("%s: worst error in ulps over %zu arguments: sin %.3f, cos %.3f, tan %.3f\n", path.name,
                rows.size(), worst[0], worst[1], worst[2]);
  }
}

TEST(Trig, SignsZerosAndNonFiniteArguments) {
  EXPECT_TRUE(std::signbit(trig::Sin(-0.0)));
  EXPECT_TRUE(std::signbit(trig::Tan(-0.0)));
  EXPECT_EQ(trig::Cos(-0.0), 1.0);
  EXPECT_EQ(trig::Sin(-5e-324), -5e-324);
  EXPECT_EQ(trig::Tan(5e-324), 5e-324);
  for (Function f : {trig::Sin, trig::Cos, trig::Tan}) {
    EXPECT_TRUE(std::isnan(f(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(f(-std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(f(std::numeric_limits<double>::quiet_NaN())));
  }
  // Odd and even, far out too.
  for (double x : {0.9, 3e5, 2e6, 1e22, 1e300}) {
    EXPECT_EQ(trig::Sin(-x), -trig::Sin(x)) << x;
    EXPECT_EQ(trig::Cos(-x), trig::Cos(x)) << x;
    EXPECT_EQ(trig::Tan(-x), -trig::Tan(x)) << x;
  }
}

// Both reductions agree where they meet, and the quadrant and rest rebuild the argument.
TEST(Trig, ReductionRebuildsTheArgumentOnBothSidesOfTheSwitch) {
  const double limit = trig::kCodyWaiteLimit;
  for (double x : {1.0, 2.5, 45.553093477052, 1e3, 1e5, std::nextafter(limit, 0.0), limit, 2e6, 1e9}) {
    const trig::Reduction r = trig::ReduceByHalfPi(x);
    EXPECT_LE(std::fabs(r.hi), 0.7853981633974484) << x;
    EXPECT_LE(std::fabs(r.lo), std::ldexp(std::fabs(r.hi), -52)) << x;
    // x − r = k·π/2 with k ≡ quadrant (mod 4); in doubles to the precision of x.
    const double k = std::nearbyint((x - r.hi) / 1.5707963267948966);
    EXPECT_NEAR(k * 1.5707963267948966 + r.hi, x, std::ldexp(std::fabs(x), -50) + 1e-300) << x;
    EXPECT_EQ(static_cast<int>(std::fmod(k, 4.0)), r.quadrant) << x;
  }
}

// Every build computes the same bits: FNV-1a over the bits of sin, cos and tan of 30 000 arguments
// (|x| up to π/4, a sine generator's 0 … 1e4 rad, and 2^-30 … 2^1023 with any significand) drawn
// by exact arithmetic, so that each build draws the same ones; the value is the native build's.
uint64_t SweepHash() {
  uint64_t hash = 0xcbf29ce484222325ull, state = 1;
  auto mix = [&hash](double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) hash = (hash ^ ((bits >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
  };
  for (int i = 0; i < 30000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double u = static_cast<double>(state >> 11) * 0x1p-53;  // [0, 1)
    double x = 0;
    switch (i % 3) {
      case 0: x = (2 * u - 1) * 0.7853981633974483; break;
      case 1: x = 1e4 * u; break;
      default: {
        uint64_t bits = (static_cast<uint64_t>(993 + (state >> 3) % 1054) << 52) | (state >> 12);
        std::memcpy(&x, &bits, sizeof x);  // exponents 2^-30 … 2^1023, any significand
      }
    }
    mix(trig::Sin(x));
    mix(trig::Cos(x));
    mix(trig::Tan(x));
  }
  return hash;
}

TEST(Trig, EveryBuildComputesTheSameBits) { EXPECT_EQ(SweepHash(), 0x542e9aebe5871969ull); }

}  // namespace
