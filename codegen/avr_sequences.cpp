// The AVR generator's sequences with jump labels and multiplications: limited accumulation,
// multiplication by a real factor in fixed point, saturation, dead zone, step characteristic and
// the moves between variables of any size and kind.
#include <algorithm>
#include <cmath>
#include <string>

#include "codegen/avr_language.h"
#include "codegen/avr_numbers.h"
#include "codegen/fixed_point.h"
#include "codegen/text_format.h"
#include "model/format.h"

namespace codegen {

namespace {

// Arithmetic right shifts past which a byte or a word keeps only its sign.
constexpr int32_t kByteSignShift = 7;
// A byte multiplied by this factor or more becomes a word.
constexpr int32_t kWordFactor = 256;
constexpr int32_t kWordSignShift = 15;

// Bounds of the limited accumulation: a one-byte sum compares its value with a signed byte within
// 1 … 127 (so the negated bound is a signed byte too), a two-byte sum with a word within 0 … 32767.
constexpr int32_t kLargestByteBound = 127;
// Negated it is −32767, which still fits a signed word, so both bounds can be loaded as two
// immediate bytes.
constexpr int32_t kLargestWordBound = 32767;

}  // namespace

// ---- Limited accumulation ----------------------------------------------------------------------

bool AVRAsmLanguage::AccumulateLimited(const char* variable, double limit) {
  // An unknown variable fails before anything is written to the program.
  const Var* var = FindVar(variable);
  if (!var) return false;
  // The limit loses its fraction toward zero: 12.9 becomes 12. Each variant then cuts it to its
  // own range.
  const int32_t g = TruncateToInt(limit);
  if (!Emit("\r\n")) return false;
  bool ok = var->size == 2 ? AccumulateWide(*var, g) : AccumulateByte(*var, g);
  // Both variants take their label number from nameCounter without advancing it, so it moves on
  // here, once per accumulation. One number serves the pair _minusN and _endN.
  ++nameCounter;
  return ok && Emit("\r\n");
}

// The two-byte sum is compared as a whole word with ±g (the bound in r(T+2):r(T+3)), so it grows
// exactly while it is below g (above −g for a negative top), as the block's sum does.
bool AVRAsmLanguage::AccumulateWide(const Var& var, int32_t g) {
  // The limit gates the addition and does not clip the sum: with g = 100, a sum of 99 and a top of
  // 5 gives 104, the next 5 is skipped, and a top of −5 brings it back to 99. The variable and the
  // top both end up holding the sum.
  const int32_t n = nameCounter;
  const char* name = var.name;
  // Taken before SetTopSize(2) below, because it decides whether the emitted code must first
  // sign-extend a byte top.
  const bool wideTop = TopIs16Bits();
  // The bound pair starts two registers above the top, not one, since a byte top is widened into
  // r(T+1) by this sequence. Reserving up to r(T+3) covers both pairs, so a top too close to r31
  // fails here.
  const int32_t t = topReg, c = t + 2;
  if (!Reserve(c + 1)) return false;
  // A negative limit counts as 0: a sum of 0 then stays put in both directions.
  g = std::min(std::max(g, 0), kLargestWordBound);
  std::string low, high;
  switch (var.kind) {
    case kRegisterGlobal:
      // A two-byte register global is addressed by two symbols, its name with L and with H; a
      // local uses its register number and the next one.
      low = FormatString("%sL", name);
      high = FormatString("%sH", name);
      break;
    case kSramGlobal:  // worked on in r1:r0 and stored back
      low = "r0";
      high = "r1";
      break;
    default:
      low = FormatString("r%d", var.reg);
      high = FormatString("r%d", var.reg + 1);
  }
  const char* l = low.c_str();
  const char* h = high.c_str();
  if (!(wideTop ? Emit("\t\t; r%d:r%d = %s+=r%d:r%d limit %d\r\n", t, t + 1, name, t, t + 1, g)
                : Emit("\t\t; r%d:r%d = %s+=r%d limit %d\r\n", t, t + 1, name, t, g)))
    return false;
  // The sum is copied back as a word, so the level is 16-bit afterwards even if it came in as a
  // byte.
  SetTopSize(2);
  // The low bytes must be added first, as adc takes their carry into the high byte. The same text
  // is written in both the positive and the negative branch.
  auto add = [&] { return Emit("\t\tadd\t\t%s, r%d\r\n", l, t) && Emit("\t\tadc\t\t%s, r%d\r\n", h, t + 1); };
  // For a byte top, clr makes the high byte 0 and dec turns it into 255 unless sbrc skips it for a
  // clear sign bit. A top of zero or more compares sum with g, a negative one compares −g with the
  // sum; in both, brge jumps over the addition once the bound is reached. The store to SRAM and
  // the copy to the top stand after _end, so they run on all paths.
  return (wideTop || (Emit("\t\tclr\t\tr%d\r\n", t + 1) && Emit("\t\tsbrc\t\tr%d, 7\r\n", t) &&
                      Emit("\t\tdec\t\tr%d\r\n", t + 1))) &&
         (var.kind != kSramGlobal ||
          (Emit("\t\tlds\t\tr0, %s + 0\r\n", name) && Emit("\t\tlds\t\tr1, %s + 1\r\n", name))) &&
         Emit("\t\tsbrc\t\tr%d, 7\r\n", t + 1) && Emit("\t\trjmp\t\t_minus%d\r\n", n) &&
         Emit("\t\tldi\t\tr%d, LOW(%d)\r\n", c, g) && Emit("\t\tldi\t\tr%d, HIGH(%d)\r\n", c + 1, g) &&
         Emit("\t\tcp\t\t%s, r%d\r\n", l, c) && Emit("\t\tcpc\t\t%s, r%d\r\n", h, c + 1) &&
         Emit("\t\tbrge\t\t_end%d\r\n", n) && add() && Emit("\t\trjmp\t\t_end%d\r\n", n) && Emit("_minus%d:\r\n", n) &&
         Emit("\t\tldi\t\tr%d, LOW(%d)\r\n", c, -g) && Emit("\t\tldi\t\tr%d, HIGH(%d)\r\n", c + 1, -g) &&
         Emit("\t\tcp\t\tr%d, %s\r\n", c, l) && Emit("\t\tcpc\t\tr%d, %s\r\n", c + 1, h) &&
         Emit("\t\tbrge\t\t_end%d\r\n", n) && add() && Emit("_end%d:\r\n", n) &&
         (var.kind != kSramGlobal ||
          (Emit("\t\tsts\t\t%s + 0, r0\r\n", name) && Emit("\t\tsts\t\t%s + 1, r1\r\n", name))) &&
         Emit("\t\tmov\t\tr%d,%s\r\n", t, l) && Emit("\t\tmov\t\tr%d,%s\r\n", t + 1, h);
}

// Adds the signed byte in the top while the variable is inside the bound, and leaves the
// variable's value in the top. brge and brlt are the branches used, so the negative side compares
// with −(bound − 1): for a bound of 10 the constant is −9, at −9 the addition still happens, and
// at −10 it is skipped.
bool AVRAsmLanguage::AccumulateByte(const Var& var, int32_t g) {
  const int32_t n = nameCounter;
  // At least 1, so that bound − 1 is never negative and the "-%d" in the formats below prints a
  // single minus sign. The emitted comment still shows the limit before this cut.
  const int32_t bound = std::min(std::max(g, 1), kLargestByteBound);
  const char* name = var.name;
  const int32_t v = var.reg;
  const int32_t t = topReg;
  if (!Emit("\t\t; r%d = %s+=r%d limit %d\r\n", t, name, t, g)) return false;
  switch (var.kind) {
    // cpi and ldi work on r16 and above, out of reach for a global in a low register. The bound
    // therefore goes into the top register, and the addend waits in r0 until the comparison is
    // done.
    case kRegisterGlobal:
      return Emit("\t\tmov\t\tr0, r%d\r\n", t) && Emit("\t\tsbrc\t\tr0, 7\r\n") && Emit("\t\trjmp\t\t_minus%d\r\n", n) &&
             Emit("\t\tldi\t\tr%d, %d\r\n", t, bound) && Emit("\t\tcp\t\t%s, r%d\r\n", name, t) &&
             Emit("\t\tbrge\t\t_end%d\r\n", n) && Emit("\t\tadd\t\t%s, r0\r\n", name) &&
             Emit("\t\trjmp\t\t_end%d\r\n", n) && Emit("_minus%d:\r\n", n) &&
             Emit("\t\tldi\t\tr%d, -%d\r\n", t, bound - 1) && Emit("\t\tcp\t\t%s, r%d\r\n", name, t) &&
             Emit("\t\tbrlt\t\t_end%d\r\n", n) && Emit("\t\tadd\t\t%s, r0\r\n", name) &&
             Emit("\t\trjmp\t\t_end%d\r\n", n) && Emit("_end%d:\r\n", n) && Emit("\t\tmov\t\tr%d,%s\r\n", t, name);
    // The store follows an addition directly, so a skipped addition leaves SRAM untouched. No
    // final move is needed, since the top register holds the variable's value on each path.
    case kSramGlobal:
      // The variable's value is in the top register while it is compared.
      return Emit("\t\tmov\t\tr0, r%d\r\n", t) && Emit("\t\tlds\t\tr%d, %s\r\n", t, name) &&
             Emit("\t\tsbrc\t\tr0, 7\r\n") && Emit("\t\trjmp\t\t_minus%d\r\n", n) &&
             Emit("\t\tcpi\t\tr%d, %d\r\n", t, bound) && Emit("\t\tbrge\t\t_end%d\r\n", n) &&
             Emit("\t\tadd\t\tr%d, r0\r\n", t) && Emit("\t\tsts\t\t%s, r%d\r\n", name, t) &&
             Emit("\t\trjmp\t\t_end%d\r\n", n) && Emit("_minus%d:\r\n", n) &&
             Emit("\t\tcpi\t\tr%d, -%d\r\n", t, bound - 1) && Emit("\t\tbrlt\t\t_end%d\r\n", n) &&
             Emit("\t\tadd\t\tr%d, r0\r\n", t) && Emit("\t\tsts\t\t%s, r%d\r\n", name, t) && Emit("_end%d:\r\n", n);
    // A local lives in the stack's registers, where cpi takes the bound as an immediate, so
    // neither r0 nor a register for the bound is used.
    default:
      return Emit("\t\tsbrc\t\tr%d, 7\r\n", t) && Emit("\t\trjmp\t\t_minus%d\r\n", n) &&
             Emit("\t\tcpi\t\tr%d, %d\r\n", v, bound) && Emit("\t\tbrge\t\t_end%d\r\n", n) &&
             Emit("\t\tadd\t\tr%d, r%d\r\n", v, t) && Emit("\t\trjmp\t\t_end%d\r\n", n) && Emit("_minus%d:\r\n", n) &&
             Emit("\t\tcpi\t\tr%d, -%d\r\n", v, bound - 1) && Emit("\t\tbrlt\t\t_end%d\r\n", n) &&
             Emit("\t\tadd\t\tr%d, r%d\r\n", v, t) && Emit("\t\trjmp\t\t_end%d\r\n", n) && Emit("_end%d:\r\n", n) &&
             Emit("\t\tmov\t\tr%d,r%d\r\n", t, v);
  }
}

// ---- Multiplication by a real factor -----------------------------------------------------------

// Every factor keeps 8 significant bits: the top times the mantissa (mulsu, into 16 bits for a
// byte, 24 bits for a word), shifted by the factor's shift, negated for a negative factor; a power
// of two shifts alone. A byte level multiplied by 256 or more becomes a word.
bool AVRAsmLanguage::MulConstant(double v) {
  // A factor within 0.001 of 1 emits nothing, not even a comment: 1.0005 leaves the top as it is.
  if (std::fabs(v - 1.0) < 0.001) return true;
  FixedFactor factor;
  if (!SplitFactor(v, limits::kLargestAvrFactor, factor)) return false;
  const int32_t t = topReg;
  const std::string text = FormatExactReal(v, kStatedDecimals);
  if (!Emit("\r\n") || !(TopIs16Bits() ? Emit("\t\t; r%d:r%d*=%s\r\n", t, t + 1, text.c_str())
                                   : Emit("\t\t; r%d*=%s\r\n", t, text.c_str())))
    return false;
  // A factor too small for the fixed-point form makes the product zero. The level is cleared at
  // its present size, and the sign is ignored because zero needs no negation.
  if (factor.mantissa == 0)
    return EmitW(u"\t\tclr\t\tr%d\r\n\t; умножение на очень маленькое число вне разрадной сетки!\n\r", t) &&
           (!TopIs16Bits() || Emit("\t\tclr\t\tr%d\r\n", t + 1)) && Emit("\r\n");
  // The helpers work with the factor's magnitude. The sign is applied last, when a byte level may
  // already have become a word, so Negate sees the level at its final size.
  const bool ok = TopIs16Bits() ? MultiplyWide(factor) : MultiplyByte(factor);
  return ok && Emit("\r\n") && (!factor.negative || Negate());
}

// Divides the word by 2^count, rounding toward minus infinity: −3 shifted by 1 gives −2. Used both
// for plain powers of two and to finish a multiplication.
bool AVRAsmLanguage::ShiftWordRight(int32_t count) {
  const int32_t t = topReg;
  // Past 15 places a word holds only its sign, as it does at 15.
  count = std::min(count, kWordSignShift);
  bool ok = true;
  // Eight places at once: the high byte moves down and its sign fills the byte it left. A count of
  // 10 thus costs this move and two single shifts instead of ten.
  if (count >= 8) {
    ok = Emit("\t\tmov\t\tr%d,r%d\r\n", t, t + 1) && Emit("\t\tclr\t\tr%d\r\n", t + 1) &&
         Emit("\t\tsbrc\t\tr%d,7\r\n", t) && Emit("\t\tdec\t\tr%d\r\n", t + 1);
    count -= 8;
  }
  // asr keeps the sign and drops bit 0 of the high byte into the carry, which ror then takes into
  // the low byte; the high byte must therefore come first.
  for (int32_t i = 0; ok && i < count; ++i) ok = Emit("\t\tasr\t\tr%d\r\n", t + 1) && Emit("\t\tror\t\tr%d\r\n", t);
  return ok;
}

// Multiplies the word by 2^count; bits pushed past bit 15 are lost.
bool AVRAsmLanguage::ShiftWordLeft(int32_t count) {
  const int32_t t = topReg;
  bool ok = true;
  // From 8 places on the low byte becomes the high one and zero follows it, so the remaining
  // doublings touch the high byte alone. For a count of 9, 0x0003 becomes 0x0300 and then 0x0600,
  // which is 3 · 512.
  if (count >= 8) {
    ok = Emit("\t\tmov\t\tr%d,r%d\r\n", t + 1, t) && Emit("\t\tclr\t\tr%d\r\n", t);
    for (int32_t i = 8; ok && i < count; ++i) ok = Emit("\t\tadd\t\tr%d,r%d\r\n", t + 1, t + 1);
    return ok;
  }
  // Adding a byte to itself doubles it; the low byte goes first so that adc can take its carry
  // into the high byte.
  for (int32_t i = 0; ok && i < count; ++i)
    ok = Emit("\t\tadd\t\tr%d,r%d\r\n", t, t) && Emit("\t\tadc\t\tr%d,r%d\r\n", t + 1, t + 1);
  return ok;
}

// Computes word · mantissa / 2^shift, where a negative shift multiplies instead. A mantissa of 192
// with shift 7 is 192 / 128 = 1.5.
bool AVRAsmLanguage::MultiplyWide(const FixedFactor& factor) {
  const int32_t t = topReg;
  const int32_t s = factor.shift;
  // A power of two needs neither the mantissa nor spare registers, so this path also works on a
  // level too high for mulsu.
  if (IsShiftOnly(factor)) {
    if (s == 0) return EmitW(u"\t\t; не требуется никаких операций\r\n");
    return s < 0 ? ShiftWordLeft(-s) : ShiftWordRight(s);
  }
  // The whole word times e, signed × unsigned into 24 bits r(T+3):r(T+1):rT.
  const int32_t m = t + 2, h = t + 3;
  // mulsu accepts r16 to r23 alone, which limits how deep in the stack a word can be multiplied
  // this way. Both registers above the top are overwritten.
  if (m > limits::kAvrLastMulsuRegister || !Reserve(h)) return false;
  // The high byte is multiplied first, signed, and its product goes to the upper two bytes; the
  // low byte follows, unsigned, and its upper half is added in with carry. Take −300 (0xFED4) by
  // 192: −2 · 192 gives 0xFE80, 212 · 192 gives 0x9F00, and together they make 0xFF1F00, which is
  // −57600. Seven shifts then give −450. The low product byte must leave r0 before r0 is cleared
  // to serve as the zero for adc.
  bool ok = Emit("\t\tldi\t\tr%d,%d\r\n", m, factor.mantissa) && Emit("\t\tmulsu\t\tr%d,r%d\r\n", t + 1, m) &&
            Emit("\t\tmov\t\tr%d,r1\r\n", h) && Emit("\t\tmov\t\tr%d,r0\r\n", t + 1) && Emit("\t\tmul\t\tr%d,r%d\r\n", t, m) &&
            Emit("\t\tmov\t\tr%d,r0\r\n", t) && Emit("\t\tclr\t\tr0\r\n") && Emit("\t\tadd\t\tr%d,r1\r\n", t + 1) &&
            Emit("\t\tadc\t\tr%d,r0\r\n", h);
  // Dropping the lowest byte already divides by 256, leaving s − 8 places for the word shift.
  // r(T+1) is copied down before it is overwritten by the top byte.
  if (s >= 8)  // the upper two bytes are the product over 256
    return ok && Emit("\t\tmov\t\tr%d,r%d\r\n", t, t + 1) && Emit("\t\tmov\t\tr%d,r%d\r\n", t + 1, h) &&
           ShiftWordRight(s - 8);
  if (s < 0) return ok && ShiftWordLeft(-s);
  // All three bytes shift together, from the top down through the carry, so bits of the highest
  // byte reach the word. Afterwards the level is the lower two bytes, and what is left above them
  // is dropped.
  for (int32_t i = 0; ok && i < s; ++i)
    ok = Emit("\t\tasr\t\tr%d\r\n", h) && Emit("\t\tror\t\tr%d\r\n", t + 1) && Emit("\t\tror\t\tr%d\r\n", t);
  return ok;
}

// The byte counterpart of MultiplyWide: the product forms in r1:r0, and the factor's size decides
// whether the level stays a byte or becomes a word.
bool AVRAsmLanguage::MultiplyByte(const FixedFactor& factor) {
  const int32_t t = topReg;
  const int32_t s = factor.shift;
  if (IsShiftOnly(factor)) {
    if (s == 0) return EmitW(u"\t\t; операций не требуется\r\n");
    bool ok = true;
    if (s > 0) {
      // Past 7 places a byte holds only its sign.
      for (int32_t i = 0; ok && i < std::min(s, kByteSignShift); ++i) ok = Emit("\t\tasr\t\tr%d\r\n", t);
      return ok;
    }
    const int32_t left = -s;
    // Up to 7 places, a factor of 128, the level stays a byte and a product outside −128…127
    // wraps.
    if ((1 << left) < kWordFactor) {
      for (int32_t i = 0; ok && i < left; ++i) ok = Emit("\t\tadd\t\tr%d,r%d\r\n", t, t);
      return ok;
    }
    // A factor of 256 and more: the product moves up a byte into a word.
    if (!Reserve(t + 1)) return false;
    // The level grows after its second register is secured. With a factor of 512, a top of 3 moves
    // up to 0x0300 and is doubled once to 0x0600, that is 1536; the sign travels along in the high
    // byte.
    SetTopSize(2);
    ok = Emit("\t\tmov\t\tr%d,r%d\r\n", t + 1, t) && Emit("\t\tclr\t\tr%d\r\n", t);
    for (int32_t i = 8; ok && i < left; ++i) ok = Emit("\t\tadd\t\tr%d,r%d\r\n", t + 1, t + 1);
    return ok;
  }
  // r1:r0 = x · e, signed × unsigned.
  if (t + 1 > limits::kAvrLastMulsuRegister || !Reserve(t + 1)) return false;
  // The mantissa sits in the register above the top just for the multiplication, as mulsu needs
  // both operands in registers. The top keeps its old value until the product is moved out of
  // r1:r0.
  bool ok = Emit("\t\tldi\t\tr%d,%d\r\n", t + 1, factor.mantissa) && Emit("\t\tmulsu\t\tr%d,r%d\r\n", t, t + 1);
  // The high product byte is the product over 256, already signed, so the shifts left over act on
  // a single byte.
  if (s >= 8) {
    ok = ok && Emit("\t\tmov\t\tr%d,r1\r\n", t);
    for (int32_t i = 0; ok && i < std::min(s - 8, kByteSignShift); ++i) ok = Emit("\t\tasr\t\tr%d\r\n", t);
    return ok;
  }
  // The shift runs over both product bytes before the low one is kept. For 20 · 1.5 the product 20
  // · 192 = 3840 shifted by 7 gives 30, while its low byte alone is 0.
  if (s >= 0) {
    for (int32_t i = 0; ok && i < s; ++i) ok = Emit("\t\tasr\t\tr1\r\n") && Emit("\t\tror\t\tr0\r\n");
    return ok && Emit("\t\tmov\t\tr%d,r0\r\n", t);
  }
  // The test rebuilds the whole factor: a mantissa of 3 with 5 places to the left is 96 and keeps
  // the byte, with 7 places it is 384 and needs a word.
  if ((factor.mantissa << -s) < kWordFactor) {  // below 256 the product stays a byte
    ok = ok && Emit("\t\tmov\t\tr%d,r0\r\n", t);
    for (int32_t i = 0; ok && i < -s; ++i) ok = Emit("\t\tadd\t\tr%d,r%d\r\n", t, t);
    return ok;
  }
  // A factor of 256 and more: the product, shifted left, becomes a word.
  SetTopSize(2);
  // r(T+1) was reserved above for the mantissa, which is no longer needed, so it can take the
  // product's high byte without another Reserve.
  ok = ok && Emit("\t\tmov\t\tr%d,r0\r\n", t) && Emit("\t\tmov\t\tr%d,r1\r\n", t + 1);
  for (int32_t i = 0; ok && i < -s; ++i)
    ok = Emit("\t\tadd\t\tr%d,r%d\r\n", t, t) && Emit("\t\tadc\t\tr%d,r%d\r\n", t + 1, t + 1);
  return ok;
}

// ---- Saturation, dead zone, steps --------------------------------------------------------------

bool AVRAsmLanguage::LoadScratchHigh(int32_t scratch, int32_t value, bool wideClr) {
  // Scratch 0 means r0, which ldi cannot load. For it the value must lie within −256…255, where
  // the high byte is 0 or 255 and follows from the sign; callers check this. wideClr changes
  // nothing but the tabs in the text.
  if (scratch != 0) return Emit("\t\tldi\t\tr%d, HIGH(%d)\r\n", scratch, value);
  if (value >= 0) return Emit(wideClr ? "\t\tclr\t\tr0\r\n" : "\t\tclr\tr0\r\n");
  return Emit("\t\tclr\t\tr0\r\n") && Emit("\t\tdec\t\tr0\r\n");
}

// Replaces the top by the upper bound when it is at or above it, and by the lower one when it is
// below that. Two labels are claimed at once: the first starts the lower test, the second ends the
// sequence.
bool AVRAsmLanguage::Saturate(double upper, double lower) {
  const int32_t n = nameCounter;
  nameCounter += 2;
  const int32_t t = topReg;
  if (!Emit("\r\n")) return false;
  bool ok;
  if (!TopIs16Bits()) {
    // The immediates are whole numbers, so a fraction in a bound is dropped toward zero: −3.9
    // limits at −3.
    const int32_t up = AvrByte(upper), lo = AvrByte(lower);
    ok = Emit("\t\t; limit (r%d, %d, %d)\r\n", t, lo, up) && Emit("\t\tcpi\t\tr%d,%d\r\n", t, up) &&
         Emit("\t\tbrlt\t\t_lbl%d\r\n", n) && Emit("\t\tldi\t\tr%d,%d\r\n", t, up) && Emit("\t\trjmp\t\t_lbl%d\r\n", n + 1) &&
         Emit("_lbl%d:\r\n", n) && Emit("\t\tcpi\t\tr%d,%d\r\n", t, lo) && Emit("\t\tbrge\t\t_lbl%d\r\n", n + 1) &&
         Emit("\t\tldi\t\tr%d,%d\r\n", t, lo) && Emit("_lbl%d:\r\n", n + 1);
  } else {
    const int32_t up = AvrWord(upper), lo = AvrWord(lower);
    // True when the word's high byte is merely its sign, 0 or 255. Bounds of −200 and 200 can both
    // use r0, but if either is like 1000 (0x03E8) the register above the top pair serves both.
    auto highIsSign = [](int32_t w) { return w >= -256 && w <= 255; };
    int32_t s = 0;
    if (!(highIsSign(up) && highIsSign(lo))) {
      // Checked only when a real register is needed, so narrow bounds still work on the last
      // register pair.
      if (t >= limits::kAvrLastRegister - 1 || !Reserve(t + 2)) return false;
      s = t + 2;
    }
    // cpc takes in the borrow left by cpi, which makes the two instructions one signed word
    // comparison. The scratch register holds one high byte at a time, so it is loaded again for
    // the lower bound after the label.
    ok = Emit("\t\t;limit(r%d:r%d, %d, %d)\r\n", t, t + 1, lo, up) && LoadScratchHigh(s, up, true) &&
         Emit("\t\tcpi\t\tr%d, LOW(%d)\r\n", t, up) && Emit("\t\tcpc\t\tr%d, r%d\r\n", t + 1, s) &&
         Emit("\t\tbrlt\t\t_lbl%d\r\n", n) && Emit("\t\tldi\t\tr%d, LOW(%d)\r\n", t, up) &&
         Emit("\t\tldi\t\tr%d, HIGH(%d)\r\n", t + 1, up) && Emit("\t\trjmp\t\t_lbl%d\r\n", n + 1) &&
         Emit("_lbl%d:\r\n", n) && LoadScratchHigh(s, lo, true) && Emit("\t\tcpi\t\tr%d, LOW(%d)\r\n", t, lo) &&
         Emit("\t\tcpc\t\tr%d, r%d\r\n", t + 1, s) && Emit("\t\tbrge\t\t_lbl%d\r\n", n + 1) &&
         Emit("\t\tldi\t\tr%d, LOW(%d)\r\n", t, lo) && Emit("\t\tldi\t\tr%d, HIGH(%d)\r\n", t + 1, lo) &&
         Emit("_lbl%d:\r\n", n + 1);
  }
  return ok && Emit("\r\n");
}

// Shifts values outside the zone toward zero by the bound they passed and clears those inside.
// With bounds −10 and 20, −15 gives −5, 5 gives 0 and 25 gives 5. Of the three labels, the first
// starts the upper test, the second clears the top and the third ends the sequence.
bool AVRAsmLanguage::DeadZone(double lower, double upper) {
  const int32_t n = nameCounter;
  nameCounter += 3;
  const int32_t t = topReg;
  if (!Emit("\r\n")) return false;
  bool ok;
  if (!TopIs16Bits()) {
    const int32_t lo = AvrByte(lower), up = AvrByte(upper);
    // The lower test comes first, so the code at the first label can take the value as no less
    // than the lower bound. An input equal to a bound gives 0.
    ok = EmitW(u"\t\t; Зона нечувствительности от %d до %d для r%d\r\n", lo, up, t) &&
         Emit("\t\tcpi\t\tr%d, %d\r\n", t, lo) && Emit("\t\tbrge\t\t_lbl%d\r\n", n) && Emit("\t\tsubi\t\tr%d, %d\r\n", t, lo) &&
         Emit("\t\trjmp\t\t_lbl%d\r\n", n + 2) && Emit("_lbl%d:\r\n", n) && Emit("\t\tcpi\t\tr%d, %d\r\n", t, up) &&
         Emit("\t\tbrlt\t\t_lbl%d\r\n", n + 1) && Emit("\t\tsubi\t\tr%d, LOW(%d)\r\n", t, up) &&
         Emit("\t\trjmp\t\t_lbl%d\r\n", n + 2) && Emit("_lbl%d:\r\n", n + 1) && Emit("\t\tclr\t\tr%d\r\n", t) &&
         Emit("_lbl%d:\r\n", n + 2);
  } else {
    const int32_t lo = AvrWord(lower), up = AvrWord(upper);
    // The high byte of a bound from -256 to 255 is 0 or 255, made in r0; others need a register.
    auto scratch = [&](int32_t w) { return w >= -256 && w <= 255 ? 0 : t + 2; };
    // Each bound picks its own scratch: −200 is served by r0 while 1000 takes r(T+2). The register
    // is reserved once, as the two bounds use it one after the other.
    if ((scratch(lo) || scratch(up)) && (t >= limits::kAvrLastRegister - 1 || !Reserve(t + 2))) return false;
    // The comparison leaves the scratch register unchanged, so sbc can reuse the same high byte
    // for the subtraction without reloading it. subi must precede sbc to supply the borrow.
    ok = EmitW(u"\t\t; Зона нечувствительности от %d до %d для r%d:r%d\r\n", lo, up, t, t + 1) &&
         LoadScratchHigh(scratch(lo), lo, false) && Emit("\t\tcpi\t\tr%d, LOW(%d)\r\n", t, lo) &&
         Emit("\t\tcpc\t\tr%d, r%d\r\n", t + 1, scratch(lo)) && Emit("\t\tbrge\t\t_lbl%d\r\n", n) &&
         Emit("\t\tsubi\t\tr%d, LOW(%d)\r\n", t, lo) && Emit("\t\tsbc\t\tr%d, r%d\r\n", t + 1, scratch(lo)) &&
         Emit("\t\trjmp\t_lbl%d\r\n", n + 2) && Emit("_lbl%d:\r\n", n) && LoadScratchHigh(scratch(up), up, true) &&
         Emit("\t\tcpi\t\tr%d, LOW(%d)\r\n", t, up) && Emit("\t\tcpc\t\tr%d, r%d\r\n", t + 1, scratch(up)) &&
         Emit("\t\tbrlt\t\t_lbl%d\r\n", n + 1) && Emit("\t\tsubi\t\tr%d, LOW(%d)\r\n", t, up) &&
         Emit("\t\tsbc\t\tr%d, r%d\r\n", t + 1, scratch(up)) && Emit("\t\trjmp\t\t_lbl%d\r\n", n + 2) &&
         Emit("_lbl%d:\r\n", n + 1) && Emit("\t\tclr\t\tr%d\r\n", t) && Emit("\t\tclr\t\tr%d\r\n", t + 1) &&
         Emit("_lbl%d:\r\n", n + 2);
  }
  return ok && Emit("\r\n");
}

// Emits a chain of tests: the first threshold above the input selects the output, so the points
// must come in rising x. The x of point 0 is not read, and its y covers all inputs below point 1.
// A single point gives a constant.
bool AVRAsmLanguage::StepCharacteristic(int32_t count, const POINT2D* points) {
  if (count < 1 || !points) return false;
  const int32_t n = nameCounter;
  // One label per point: the first count − 1 lead to the next test, and the last one, kept in end,
  // closes the chain.
  nameCounter += count;
  const int32_t t = topReg;
  const int32_t end = n + count - 1;
  bool ok = Emit("\r\n") && EmitW(u"\t\t; ступечатая нелинейность\r\n");
  if (!TopIs16Bits()) {
    // The top is overwritten just before the jump to the end, so later tests still see the input.
    // A threshold of 2.5 is compared as 3: an input of 2 takes this step, 3 goes on.
    for (int32_t i = 0; ok && i + 1 < count; ++i)
      ok = Emit("\t\tcpi\t\tr%d, %d\r\n", t, AvrThreshold(points[i + 1].x, false)) && Emit("\t\tbrge\t\t_lbl%d\r\n", n + i) &&
           Emit("\t\tldi\t\tr%d, %d\r\n", t, AvrByte(points[i].y)) && Emit("\t\trjmp\t\t_lbl%d\r\n", end) &&
           Emit("_lbl%d:\r\n", n + i);
    ok = ok && Emit("\t\tldi\t\tr%d, %d\r\n", t, AvrByte(points[count - 1].y));
  } else {
    // One threshold with a high byte other than 0 or 255 moves all of them to r(T+2); otherwise s
    // stays 0 and r0 is used. Point 0 is left out because its x is never compared.
    int32_t s = 0;
    for (int32_t i = 1; i < count; ++i) {
      const int32_t high = (AvrThreshold(points[i].x, true) >> 8) & 0xFF;
      if (high != 0 && high != 0xFF) s = t + 2;
    }
    if (s && (t >= limits::kAvrLastRegister - 1 || !Reserve(s))) return false;
    for (int32_t i = 0; ok && i + 1 < count; ++i) {
      const int32_t x = AvrThreshold(points[i + 1].x, true), y = AvrWord(points[i].y);
      const int32_t high = (x >> 8) & 0xFF;
      // r0 takes no immediate: a 0 or 255 high byte is made with clr and dec.
      if (s)
        ok = Emit("\t\tldi\t\tr%d,HIGH(%d)\r\n", s, x);
      else
        ok = high == 0 ? Emit("\t\tclr\tr%d\r\n", s) : Emit("\t\tclr\t\tr%d\r\n", s) && Emit("\t\tdec\t\tr%d\r\n", s);
      // The scratch register is loaded anew for each threshold, ahead of the word comparison. Both
      // bytes of the output are then set before the jump.
      ok = ok && Emit("\t\tcpi\t\tr%d, LOW(%d)\r\n", t, x) && Emit("\t\tcpc\t\tr%d, r%d\r\n", t + 1, s) &&
           Emit("\t\tbrge\t_lbl%d\r\n", n + i) && Emit("\t\tldi\t\tr%d, LOW(%d)\r\n", t, y) &&
           Emit("\t\tldi\t\tr%d, HIGH(%d)\r\n", t + 1, y) && Emit("\t\trjmp\t\t_lbl%d\r\n", end) &&
           Emit("_lbl%d:\r\n", n + i);
    }
    // Reached when the input is at or above the last threshold, or directly when there is one
    // point.
    const int32_t last = AvrWord(points[count - 1].y);
    ok = ok && Emit("\t\tldi\t\tr%d, LOW(%d)\r\n", t, last) && Emit("\t\tldi\t\tr%d, HIGH(%d)\r\n", t + 1, last);
  }
  return ok && Emit("_lbl%d:\r\n\r\n", end);
}

// ---- Moves between variables -------------------------------------------------------------------

bool AVRAsmLanguage::AssignVariable(const char* destination, const char* source) {
  // Copies between variables without changing the stack's bookkeeping. The sizes choose one of
  // four tables, and the kinds choose the instruction form within it.
  const Var* dst = FindVar(destination);
  const Var* src = FindVar(source);
  if (!dst || !src || !Emit("\r\n")) return false;
  const char* d = dst->name;
  const char* s = src->name;
  const int dr = dst->reg, sr = src->reg;
  bool ok = false;
  if (src->size == 2) {
    if (dst->size == 1) {  // the low byte
      // The destination kind picks the row and the source kind the column: SRAM (2) from a
      // register global (1) is 2 · 3 + 1 = 7. The default is 8, SRAM to SRAM, which passes through
      // r0 because AVR has no direct memory-to-memory move. The numbering relies on the kinds
      // being 0, 1 and 2.
      switch (dst->kind * 3 + src->kind) {
        case 0: ok = Emit("\t\tmov\t\tr%d,r%d\r\n", dr, sr); break;
        case 1: ok = Emit("\t\tmov\t\tr%d,%sL\r\n", dr, s); break;
        case 2: ok = Emit("\t\tlds\t\tr%d,%s + 0\r\n", dr, s); break;
        case 3: ok = Emit("\t\tmov\t\t%s,r%d\r\n", d, sr); break;
        case 4: ok = Emit("\t\tmov\t\t%s,%sL\r\n", d, s); break;
        case 5: ok = Emit("\t\tlds\t\t%s,%s + 0\r\n", d, s); break;
        case 6: ok = Emit("\t\tsts\t\t%s, r%d\r\n", d, sr); break;
        case 7: ok = Emit("\t\tsts\t\t%s, %sL\r\n", d, s); break;
        default: ok = Emit("\t\tlds\t\tr0,%s + 0\r\n", s) && Emit("\t\tsts\t\t%s, r0\r\n", d);
      }
    } else {
      // Same table for whole words, low byte first. Register globals use their L and H symbols,
      // SRAM ones the offsets 0 and 1.
      switch (dst->kind * 3 + src->kind) {
        case 0: ok = Emit("\t\tmov\t\tr%d,r%d\r\n", dr, sr) && Emit("\t\tmov\t\tr%d,r%d\r\n", dr + 1, sr + 1); break;
        case 1: ok = Emit("\t\tmov\t\tr%d,%sL\r\n", dr, s) && Emit("\t\tmov\t\tr%d,%sH\r\n", dr + 1, s); break;
        case 2: ok = Emit("\t\tlds\t\tr%d,%s + 0\r\n", dr, s) && Emit("\t\tlds\t\tr%d,%s + 1\r\n", dr + 1, s); break;
        case 3: ok = Emit("\t\tmov\t\t%sL,r%d\r\n", d, sr) && Emit("\t\tmov\t\t%sH,r%d\r\n", d, sr + 1); break;
        case 4: ok = Emit("\t\tmov\t\t%sL,%sL\r\n", d, s) && Emit("\t\tmov\t\t%sH,%sH\r\n", d, s); break;
        case 5: ok = Emit("\t\tlds\t\t%sL,%s + 0\r\n", d, s) && Emit("\t\tlds\t\t%sH,%s + 1\r\n", d, s); break;
        case 6: ok = Emit("\t\tsts\t\t%s + 0, r%d\r\n", d, sr) && Emit("\t\tsts\t\t%s + 1, r%d\r\n", d, sr + 1); break;
        case 7: ok = Emit("\t\tsts\t\t%s + 0, %sL\r\n", d, s) && Emit("\t\tsts\t\t%s + 1, %sH\r\n", d, s); break;
        default:
          // Both source bytes are loaded before the first store, with r1:r0 as the word in
          // transit.
          ok = Emit("\t\tlds\t\tr0,%s + 0\r\n", s) && Emit("\t\tlds\t\tr1,%s + 1\r\n", s) &&
               Emit("\t\tsts\t\t%s + 0, r0\r\n", d) && Emit("\t\tsts\t\t%s + 1, r1\r\n", d);
      }
    }
  } else if (dst->size == 1) {
    // A one-byte register global goes by its plain name, without the L and H of a two-byte one.
    switch (dst->kind * 3 + src->kind) {
      case 0: ok = Emit("\t\tmov\t\tr%d,r%d\r\n", dr, sr); break;
      case 1: ok = Emit("\t\tmov\t\tr%d,%s\r\n", dr, s); break;
      case 2: ok = Emit("\t\tlds\t\tr%d,%s\r\n", dr, s); break;
      case 3: ok = Emit("\t\tmov\t\t%s,r%d\r\n", d, sr); break;
      case 4: ok = Emit("\t\tmov\t\t%s,%s\r\n", d, s); break;
      case 5: ok = Emit("\t\tlds\t\t%s,%s\r\n", d, s); break;
      case 6: ok = Emit("\t\tsts\t\t%s, r%d\r\n", d, sr); break;
      case 7: ok = Emit("\t\tsts\t\t%s, %s\r\n", d, s); break;
      default: ok = Emit("\t\tlds\t\tr0,%s\r\n", s) && Emit("\t\tsts\t\t%s, r0\r\n", d);
    }
  } else {  // a one-byte source sign-extended into two bytes
    // The high byte starts at 0 and dec makes it 255 when sbrc finds the sign bit set: −5 (0xFB)
    // becomes 0xFFFB. Unlike ldi, clr and dec also work on the low registers where globals are
    // kept.
    switch (dst->kind * 3 + src->kind) {
      case 0:
        ok = Emit("\t\tmov\t\tr%d,r%d\r\n", dr, sr) && Emit("\t\tclr\t\tr%d\r\n", dr + 1) &&
             Emit("\t\tsbrc\t\tr%d, 7\r\n", sr) && Emit("\t\tdec\t\tr%d\r\n", dr + 1);
        break;
      case 1:
        ok = Emit("\t\tmov\t\tr%d,%s\r\n", dr, s) && Emit("\t\tclr\t\tr%d\r\n", dr + 1) && Emit("\t\tsbrc\t\t%s, 7\r\n", s) &&
             Emit("\t\tdec\t\tr%d\r\n", dr + 1);
        break;
      case 2:
        // sbrc tests a register, not memory, so the sign is read from the destination's low byte
        // once it has been loaded.
        ok = Emit("\t\tlds\t\tr%d,%s\r\n", dr, s) && Emit("\t\tclr\t\tr%d\r\n", dr + 1) &&
             Emit("\t\tsbrc\t\tr%d, 7\r\n", dr) && Emit("\t\tdec\t\tr%d\r\n", dr + 1);
        break;
      case 3:
        ok = Emit("\t\tmov\t\t%sL,r%d\r\n", d, sr) && Emit("\t\tclr\t\t%sH\r\n", d) && Emit("\t\tsbrc\t\tr%d, 7\r\n", sr) &&
             Emit("\t\tdec\t\t%sH\r\n", d);
        break;
      case 4:
        ok = Emit("\t\tmov\t\t%sL,%s\r\n", d, s) && Emit("\t\tclr\t\t%sH\r\n", d) && Emit("\t\tsbrc\t\t%s, 7\r\n", s) &&
             Emit("\t\tdec\t\t%sH\r\n", d);
        break;
      case 5:
        ok = Emit("\t\tlds\t\t%sL,%s\r\n", d, s) && Emit("\t\tclr\t\t%sH\r\n", d) && Emit("\t\tsbrc\t\t%sL, 7\r\n", d) &&
             Emit("\t\tdec\t\t%sH\r\n", d);
        break;
      case 6:
        // The high byte is built in r1, since an SRAM destination cannot be cleared or decremented
        // in place; the source register is stored directly as the low byte.
        ok = Emit("\t\tclr\t\tr1\r\n") && Emit("\t\tsbrc\t\tr%d, 7\r\n", sr) && Emit("\t\tdec\t\tr1\r\n") &&
             Emit("\t\tsts\t\t%s + 0, r%d\r\n", d, sr) && Emit("\t\tsts\t\t%s + 1, r1\r\n", d);
        break;
      case 7:
        ok = Emit("\t\tclr\t\tr1\r\n") && Emit("\t\tsbrc\t\t%s, 7\r\n", s) && Emit("\t\tdec\t\tr1\r\n") &&
             Emit("\t\tsts\t\t%s + 0, %s\r\n", d, s) && Emit("\t\tsts\t\t%s + 1, r1\r\n", d);
        break;
      default:
        // Here the value needs a register too: r0 carries the byte and r1 its sign extension.
        ok = Emit("\t\tlds\t\tr0,%s\r\n", s) && Emit("\t\tclr\t\tr1\r\n") && Emit("\t\tsbrc\t\tr0, 7\r\n") &&
             Emit("\t\tdec\t\tr1\r\n") && Emit("\t\tsts\t\t%s + 0, r0\r\n", d) && Emit("\t\tsts\t\t%s + 1, r1\r\n", d);
    }
  }
  return ok && Emit("\r\n");
}

}  // namespace codegen
