// Exact reduction of an argument by multiples of π/2 (see trig.h): Cody–Waite with π/2 in four
// pieces for moderate arguments, Payne–Hanek with the bits of 2/π beyond.
#include <cstdint>
#include <cstring>

#include "model/trig.h"
#include "model/trig_arithmetic.h"

namespace trig {

namespace {

// 2^k for −1022 ≤ k ≤ 1023, from its bits (exact, and cheaper than ldexp).
double TwoPower(int k) {
  const uint64_t bits = static_cast<uint64_t>(k + 1023) << 52;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The bits of 2/π after the binary point, 32 to a word, most significant first: enough for the
// largest finite double (its lowest bit is 2^971, so the words from bit 969 on matter, and seven
// words from there).
constexpr uint32_t kTwoOverPiWords[] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561,
    0xB7246E3A, 0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484,
    0xE99C7026, 0xB45F7E41, 0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F,
    0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF, 0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B,
    0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08, 0x56033046,
};
// Words of 2/π multiplied with the argument's 53-bit integer significand: 224 bits, of which at
// least 190 lie below the binary point (see ReduceLarge).
constexpr int kWordsUsed = 7;
constexpr int kProductLimbs = kWordsUsed + 2;
constexpr int kLargestExponent = 971;  // of the lowest significand bit of the largest double
static_assert((kLargestExponent - 2) / 32 + kWordsUsed <= static_cast<int>(sizeof kTwoOverPiWords / 4),
              "the table of 2/π covers every finite double");

// A little-endian array of 32-bit limbs read as one big integer.
struct BigNumber {
  uint32_t limbs[kProductLimbs] = {};

  uint32_t Limb(int i) const { return i >= 0 && i < kProductLimbs ? limbs[i] : 0; }
  int Bit(int pos) const { return static_cast<int>((Limb(pos >> 5) >> (pos & 31)) & 1); }
  // Bits pos … pos + 63 (bits below 0 read as 0); pos may be negative.
  uint64_t Window64(int pos) const {
    const int i = pos >= 0 ? pos / 32 : -((31 - pos) / 32);  // floor(pos / 32)
    const int shift = pos - 32 * i;
    uint64_t low = Limb(i) | static_cast<uint64_t>(Limb(i + 1)) << 32;
    if (shift == 0) return low;
    return low >> shift | static_cast<uint64_t>(Limb(i + 2)) << (64 - shift);
  }
  int HighestBit() const {
    for (int i = kProductLimbs - 1; i >= 0; --i)
      if (limbs[i] != 0) return 32 * i + 31 - __builtin_clz(limbs[i]);
    return -1;
  }
};

}  // namespace

// ax = m·2^e with m a 53-bit integer. Only the bits of 2/π from 2^-(e−1) on change x·2/π modulo 4;
// the product with the next 224 bits gives the quadrant and a fraction of at least 190 bits, which
// holds the closest approach of any double to a multiple of π/2 (about 2^-61) with 120 bits to spare.
Reduction ReduceLarge(double ax) {
  uint64_t bits;
  std::memcpy(&bits, &ax, sizeof bits);
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
  const int e = static_cast<int>(bits >> 52) - 1075;
  const int firstWord = e > 2 ? (e - 2) / 32 : 0;

  BigNumber p;  // m times the words, the last word at limb 0
  const uint32_t mLimbs[2] = {static_cast<uint32_t>(m), static_cast<uint32_t>(m >> 32)};
  for (int i = 0; i < kWordsUsed; ++i) {
    const uint64_t word = kTwoOverPiWords[firstWord + kWordsUsed - 1 - i];
    uint64_t carry = 0;
    for (int j = 0; j < 2; ++j) {
      const uint64_t t = word * mLimbs[j] + p.limbs[i + j] + carry;
      p.limbs[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    for (int k = i + 2; carry != 0 && k < kProductLimbs; ++k) {
      const uint64_t t = p.limbs[k] + carry;
      p.limbs[k] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }

  // The product counts units of 2^-point of x·2/π.
  const int point = 32 * (firstWord + kWordsUsed) - e;
  int quadrant = p.Bit(point) + 2 * p.Bit(point + 1);
  // The bits below the point; from one half on, their distance below 1 (2^point − fraction).
  const bool negative = p.Bit(point - 1) != 0;
  if (negative) ++quadrant;
  BigNumber fraction;
  uint64_t carry = negative ? 1 : 0;
  for (int i = 0; i < kProductLimbs; ++i) {
    const int below = point - 32 * i;
    const uint32_t mask = below >= 32 ? 0xFFFFFFFFu : below <= 0 ? 0u : (1u << below) - 1;
    const uint64_t t = static_cast<uint64_t>((negative ? ~p.limbs[i] : p.limbs[i]) & mask) + carry;
    fraction.limbs[i] = static_cast<uint32_t>(t) & mask;
    carry = t >> 32;
  }

  // The fraction's leading 106 bits as a double-double, times π/2.
  const int top = fraction.HighestBit();
  constexpr uint64_t kMask53 = (uint64_t{1} << 53) - 1;
  const double head = static_cast<double>(fraction.Window64(top - 52) & kMask53) * TwoPower(top - 52 - point);
  const double tail = static_cast<double>(fraction.Window64(top - 105) & kMask53) * TwoPower(top - 105 - point);
  DoubleDouble r = TwoProduct(head, kHalfPiHi);
  r = FastTwoSum(r.hi, r.lo + (head * kHalfPiLo + tail * kHalfPiHi));
  if (negative) r = {-r.hi, -r.lo};
  return {quadrant & 3, r.hi, r.lo};
}

Reduction ReduceByHalfPi(double x) { return Reduce(x); }

}  // namespace trig
