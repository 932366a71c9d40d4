// The AVR generator's sequences with jump labels and multiplications: limited accumulation,
// multiplication by a real factor in fixed point, saturation, dead zone, step characteristic and
// the moves between variables of any size and kind.
#include <algorithm>
#include <cmath>

#include "codegen/avr_language.h"
#include "codegen/avr_numbers.h"
#include "codegen/fixed_point.h"
#include "model/format.h"

namespace codegen {

namespace {

// log2 of a power of two up to `largest`, or -1.
int PowerOfTwo(int32_t e, int32_t largest) {
  for (int n = 0; (1 << n) <= largest; ++n)
    if (e == (1 << n)) return n;
  return -1;
}

// Bounds of the limited accumulation: a one-byte sum compares its value with a signed byte, a
// two-byte sum its high byte; both stay within 1 … 127 so the negated bound is a signed byte.
constexpr int32_t kLargestByteBound = 127;

}  // namespace

// ---- Limited accumulation ----------------------------------------------------------------------

bool AVRAsmLanguage::AccumulateLimited(const char* variable, double limit) {
  const Var* var = FindVar(variable);
  if (!var) return false;
  const int32_t g = TruncateToInt(limit);
  if (!Emit("\r\n")) return false;
  bool ok = var->size == 2 ? AccumulateWide(*var, g) : AccumulateByte(*var, g);
  ++nameCounter;
  return ok && Emit("\r\n");
}

bool AVRAsmLanguage::AccumulateWide(const Var& var, int32_t g) {
  const int32_t n = nameCounter;
  const int32_t hi = ((static_cast<int64_t>(g) + 127) >> 8) & 0xFF;
  const int32_t max = std::min(std::max(hi, 2), kLargestByteBound);
  const int32_t l = max - 1;
  const char* name = var.name;
  const int32_t v = var.reg;
  const bool wideTop = TopIs16Bits();
  const int32_t t = topReg;
  if (!Reserve(t + 1)) return false;
  if (!(wideTop ? Emit("\t\t; r%d:r%d = %s+=r%d:r%d limit %d\r\n", t, t + 1, name, t, t + 1, g)
                : Emit("\t\t; r%d:r%d = %s+=r%d limit %d\r\n", t, t + 1, name, t, g)))
    return false;
  SetTopSize(2);
  bool ok = true;
  switch (var.kind) {
    case kRegisterGlobal: {
      const char* carry = wideTop ? "r1" : nullptr;
      ok = (wideTop ? Emit("\t\tmov\t\tr1,r%d\r\n", t + 1) && Emit("\t\tsbrc\t\tr1, 7\r\n")
                    : Emit("\t\tsbrc\t\tr%d, 7\r\n", t)) &&
           Emit("\t\trjmp\t\t_minus%d\r\n", n) && Emit("\t\tldi\t\tr%d, %d\r\n", t + 1, max) &&
           Emit("\t\tcp\t\t%sH, r%d\r\n", name, t + 1) && Emit("\t\tbrge\t\t_end%d\r\n", n) &&
           (wideTop || Emit("\t\tclr\t\tr%d\r\n", t + 1)) && Emit("\t\tadd\t\t%sL, r%d\r\n", name, t) &&
           (wideTop ? Emit("\t\tadc\t\t%sH, %s\r\n", name, carry) : Emit("\t\tadc\t\t%sH, r%d\r\n", name, t + 1)) &&
           Emit("\t\trjmp\t\t_end%d\r\n", n) && Emit("_minus%d:\r\n", n) && Emit("\t\tldi\t\tr%d, -%d\r\n", t + 1, l) &&
           Emit("\t\tcp\t\t%sH, r%d\r\n", name, t + 1) && Emit("\t\tbrlt\t\t_end%d\r\n", n) &&
           (wideTop || Emit("\t\tldi\t\tr%d, 255\r\n", t + 1)) && Emit("\t\tadd\t\t%sL, r%d\r\n", name, t) &&
           (wideTop ? Emit("\t\tadc\t\t%sH, %s\r\n", name, carry) : Emit("\t\tadc\t\t%sH, r%d\r\n", name, t + 1)) &&
           Emit("\t\trjmp\t\t_end%d\r\n", n) && Emit("_end%d:\r\n", n) && Emit("\t\tmov\t\tr%d,%sL\r\n", t, name) &&
           Emit("\t\tmov\t\tr%d,%sH\r\n", t + 1, name);
      break;
    }
    case kSramGlobal: {
      auto addStore = [&] {
        return Emit("\t\tadd\t\tr%d, r0\r\n", t) && Emit("\t\tadc\t\tr%d, r1\r\n", t + 1) &&
               Emit("\t\tsts\t\t%s + 0, r%d\r\n", name, t) && Emit("\t\tsts\t\t%s + 1, r%d\r\n", name, t + 1);
      };
      ok = Emit("\t\tmov\t\tr0, r%d\r\n", t) && (!wideTop || Emit("\t\tmov\t\tr1, r%d\r\n", t + 1)) &&
           Emit("\t\tlds\t\tr%d, %s + 0\r\n", t, name) && Emit("\t\tlds\t\tr%d, %s + 1\r\n", t + 1, name) &&
           Emit(wideTop ? "\t\tsbrc\t\tr1, 7\r\n" : "\t\tsbrc\t\tr0, 7\r\n") && Emit("\t\trjmp\t\t_minus%d\r\n", n) &&
           Emit("\t\tcpi\t\tr%d, %d\r\n", t + 1, max) && Emit("\t\tbrge\t\t_end%d\r\n", n) &&
           (wideTop || Emit("\t\tclr\t\tr1\r\n")) && addStore() && Emit("\t\trjmp\t\t_end%d\r\n", n) &&
           Emit("_minus%d:\r\n", n) && Emit("\t\tcpi\t\tr%d, -%d\r\n", t + 1, l) && Emit("\t\tbrlt\t\t_end%d\r\n", n) &&
           (wideTop || (Emit("\t\tclr\t\tr1\r\n") && Emit("\t\tdec\t\tr1\r\n"))) && addStore() &&
           Emit("_end%d:\r\n", n);
      break;
    }
    default: {
      auto addTop = [&] {
        return Emit("\t\tadd\t\tr%d, r%d\r\n", v, t) && Emit("\t\tadc\t\tr%d, r%d\r\n", v + 1, t + 1);
      };
      ok = Emit("\t\tsbrc\t\tr%d, 7\r\n", wideTop ? t + 1 : t) && Emit("\t\trjmp\t\t_minus%d\r\n", n) &&
           Emit("\t\tcpi\t\tr%d, %d\r\n", v + 1, max) && Emit("\t\tbrge\t\t_end%d\r\n", n) &&
           (wideTop || Emit("\t\tclr\t\tr%d\r\n", t + 1)) && addTop() && Emit("\t\trjmp\t\t_end%d\r\n", n) &&
           Emit("_minus%d:\r\n", n) && Emit("\t\tcpi\t\tr%d, -%d\r\n", v + 1, l) && Emit("\t\tbrlt\t\t_end%d\r\n", n) &&
           (wideTop || Emit("\t\tldi\t\tr%d, 255\r\n", t + 1)) && addTop() && Emit("\t\trjmp\t\t_end%d\r\n", n) &&
           Emit("_end%d:\r\n", n) && Emit("\t\tmov\t\tr%d,r%d\r\n", t, v) && Emit("\t\tmov\t\tr%d,r%d\r\n", t + 1, v + 1);
    }
  }
  return ok;
}

bool AVRAsmLanguage::AccumulateByte(const Var& var, int32_t g) {
  const int32_t n = nameCounter;
  const int32_t bound = std::min(std::max(g, 1), kLargestByteBound);
  const char* name = var.name;
  const int32_t v = var.reg;
  const int32_t t = topReg;
  if (!Emit("\t\t; r%d = %s+=r%d limit %d\r\n", t, name, t, g)) return false;
  switch (var.kind) {
    case kRegisterGlobal:
      return Emit("\t\tmov\t\tr0, r%d\r\n", t) && Emit("\t\tsbrc\t\tr0, 7\r\n") && Emit("\t\trjmp\t\t_minus%d\r\n", n) &&
             Emit("\t\tldi\t\tr%d, %d\r\n", t, bound) && Emit("\t\tcp\t\t%s, r%d\r\n", name, t) &&
             Emit("\t\tbrge\t\t_end%d\r\n", n) && Emit("\t\tadd\t\t%s, r0\r\n", name) &&
             Emit("\t\trjmp\t\t_end%d\r\n", n) && Emit("_minus%d:\r\n", n) &&
             Emit("\t\tldi\t\tr%d, -%d\r\n", t, bound - 1) && Emit("\t\tcp\t\t%s, r%d\r\n", name, t) &&
             Emit("\t\tbrlt\t\t_end%d\r\n", n) && Emit("\t\tadd\t\t%s, r0\r\n", name) &&
             Emit("\t\trjmp\t\t_end%d\r\n", n) && Emit("_end%d:\r\n", n) && Emit("\t\tmov\t\tr%d,%s\r\n", t, name);
    case kSramGlobal:
      // The variable's value is in the top register while it is compared.
      return Emit("\t\tmov\t\tr0, r%d\r\n", t) && Emit("\t\tlds\t\tr%d, %s\r\n", t, name) &&
             Emit("\t\tsbrc\t\tr0, 7\r\n") && Emit("\t\trjmp\t\t_minus%d\r\n", n) &&
             Emit("\t\tcpi\t\tr%d, %d\r\n", t, bound) && Emit("\t\tbrge\t\t_end%d\r\n", n) &&
             Emit("\t\tadd\t\tr%d, r0\r\n", t) && Emit("\t\tsts\t\t%s, r%d\r\n", name, t) &&
             Emit("\t\trjmp\t\t_end%d\r\n", n) && Emit("_minus%d:\r\n", n) &&
             Emit("\t\tcpi\t\tr%d, -%d\r\n", t, bound - 1) && Emit("\t\tbrlt\t\t_end%d\r\n", n) &&
             Emit("\t\tadd\t\tr%d, r0\r\n", t) && Emit("\t\tsts\t\t%s, r%d\r\n", name, t) && Emit("_end%d:\r\n", n);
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

bool AVRAsmLanguage::EmitReciprocalShift(double reciprocal, int flag, bool& applied) {
  const int k = ReciprocalShift(reciprocal);
  applied = k != 0;
  if (!applied) return true;
  const int32_t t = topReg;
  bool ok = true;
  if (TopIs16Bits()) {
    // The low byte takes the bit the high byte shifts out.
    for (int i = 0; ok && i < k; ++i) ok = Emit("\t\tasr\t\tr%d\r\n", t + 1) && (flag || Emit("\t\tror\t\tr%d\r\n", t));
    if (ok && flag) {
      ok = Emit("\t\tmov\t\tr%d,r%d\r\n\r\n", t, t + 1);
      SetTopSize(1);
    }
    return ok;
  }
  if (flag) return EmitW(u"\t\tclr\t\t\tr%d\t; после уможения будет 0\r\n", t);
  for (int i = 0; ok && i < k; ++i) ok = Emit("\t\tasr\t\tr%d\r\n", t);
  return ok;
}

bool AVRAsmLanguage::MulConstant(double v) {
  if (std::fabs(v - 1.0) < 0.001) return true;
  const int32_t t = topReg;
  const std::string text = FormatString("%0.5f", v);
  if (!Emit("\r\n") || !(TopIs16Bits() ? Emit("\t\t; r%d:r%d*=%s\r\n", t, t + 1, text.c_str())
                                   : Emit("\t\t; r%d*=%s\r\n", t, text.c_str())))
    return false;
  double b = std::fabs(v);
  bool applied = false;
  if (b != 0 && !EmitReciprocalShift(1 / b, 0, applied)) return false;
  if (applied) return v < 0 ? Negate() : true;
  int d = 0;
  if (b < 1) {
    b *= 256;
    d = std::fabs(v) < 1 ? 1 : 0;
  }
  if (b != 0 && !EmitReciprocalShift(1 / b, d, applied)) return false;
  if (applied) return v < 0 ? Negate() : true;
  if (b > 255) {
    b /= 256;
    --d;
  }
  int32_t e;
  bool ok;
  if (TopIs16Bits()) {
    int f = 0;
    if (b < 1) {
      f = 1;
      b *= 256;
    }
    e = TruncateToInt(b) & 0xFF;
    ok = MultiplyWide(e, d, f);
  } else {
    e = TruncateToInt(b) & 0xFF;
    ok = MultiplyByte(e, d);
  }
  return ok && Emit("\r\n") && (v >= 0 || e == 0 || Negate());
}

bool AVRAsmLanguage::MultiplyWide(int32_t e, int d, int f) {
  const int32_t t = topReg;
  if (e == 0 || (e == 1 && f == 1 && d == 1))
    return EmitW(u"\t\tclr\t\tr%d\r\n\t; умножение на очень маленькое число вне разрадной сетки!\n\r", t) &&
           Emit("\t\tclr\t\tr%d\r\n", t + 1);
  if (e == 1) {
    if (d > 0) {
      SetTopSize(1);
      return Emit("\t\tmov\t\tr%d,r%d\r\n", t, t + 1);
    }
    if (d == 0) return EmitW(u"\t\t; не требуется никаких операций\r\n");
    return Emit("\t\tmov\t\tr%d,r%d\r\n", t + 1, t) && Emit("\t\tclr\t\tr%d\r\n", t);
  }
  const int shift = PowerOfTwo(e, 32);
  if (shift > 0) {
    bool ok = true;
    if (f == 1 && d > 0) {
      // The bits shifted out of the high byte land in a sign-extended low byte.
      ok = Emit("\t\tclr\t\tr%d\r\n", t) && Emit("\t\tsbrc\t\tr%d,7\r\n", t + 1) && Emit("\t\tdec\t\tr%d\r\n", t);
      for (int i = 0; ok && i < shift; ++i)
        ok = Emit("\t\tadd\t\tr%d,r%d\r\n", t + 1, t + 1) && Emit("\t\tadc\t\tr%d,r%d\r\n", t, t);
      SetTopSize(1);
      return ok;
    }
    if (d > 0) {
      // x · e / 256 keeps 16 bits: the word shifts left into a sign-extended third byte in r0.
      ok = Emit("\t\tclr\t\tr0\r\n") && Emit("\t\tsbrc\t\tr%d,7\r\n", t + 1) && Emit("\t\tdec\t\tr0\r\n");
      for (int i = 0; ok && i < shift; ++i)
        ok = Emit("\t\tadd\t\tr%d,r%d\r\n", t, t) && Emit("\t\tadc\t\tr%d,r%d\r\n", t + 1, t + 1) &&
             Emit("\t\tadc\t\tr0,r0\r\n");
      return ok && Emit("\t\tmov\t\tr%d,r%d\r\n", t, t + 1) && Emit("\t\tmov\t\tr%d,r0\r\n", t + 1);
    }
    for (int i = 0; ok && i < shift; ++i)
      ok = Emit("\t\tadd\t\tr%d,r%d\r\n", t, t) && Emit("\t\tadc\t\tr%d,r%d\r\n", t + 1, t + 1);
    if (d < 0) return ok && Emit("\t\tmov\t\tr%d,r%d\r\n", t + 1, t) && Emit("\t\tclr\t\tr%d\r\n", t);
    return ok;
  }
  if (f == 1) {
    // The high byte alone times e: r1:r0 = (x >> 8) · e.
    if (t + 1 > limits::kAvrLastMulsuRegister) return false;
    bool ok = Emit("\t\tldi\t\tr%d,%d\r\n", t, e) && Emit("\t\tmulsu\t\tr%d,r%d\r\n", t + 1, t);
    if (d > 0) {
      SetTopSize(1);
      return ok && Emit("\t\tmov\t\tr%d,r1\r\n", t);
    }
    if (d == 0) return ok && Emit("\t\tmov\t\tr%d,r0\r\n", t) && Emit("\t\tmov\t\tr%d,r1\r\n", t + 1);
    return ok && Emit("\t\tmov\t\tr%d,r0\r\n", t + 1) && Emit("\t\tclr\t\tr%d\r\n", t);
  }
  // The whole word times e, signed × unsigned into 24 bits r(T+3):r(T+1):rT; d picks two bytes.
  const int32_t s = t + 2, h = t + 3;
  if (s > limits::kAvrLastMulsuRegister || !Reserve(h)) return false;
  bool ok = Emit("\t\tldi\t\tr%d,%d\r\n", s, e) && Emit("\t\tmulsu\t\tr%d,r%d\r\n", t + 1, s) &&
            Emit("\t\tmov\t\tr%d,r1\r\n", h) && Emit("\t\tmov\t\tr%d,r0\r\n", t + 1) && Emit("\t\tmul\t\tr%d,r%d\r\n", t, s) &&
            Emit("\t\tmov\t\tr%d,r0\r\n", t) && Emit("\t\tclr\t\tr0\r\n") && Emit("\t\tadd\t\tr%d,r1\r\n", t + 1) &&
            Emit("\t\tadc\t\tr%d,r0\r\n", h);
  if (d > 0) return ok && Emit("\t\tmov\t\tr%d,r%d\r\n", t, t + 1) && Emit("\t\tmov\t\tr%d,r%d\r\n", t + 1, h);
  if (d < 0) return ok && Emit("\t\tmov\t\tr%d,r%d\r\n", t + 1, t) && Emit("\t\tclr\t\tr%d\r\n", t);
  return ok;
}

bool AVRAsmLanguage::MultiplyByte(int32_t e, int d) {
  const int32_t t = topReg;
  if (e == 1) {
    if (d == 0) return EmitW(u"\t\t; операций не требуется\r\n");
    // x / 256 of a byte is its sign.
    if (d > 0) return Emit("\t\tclr\tr0\r\n") && Emit("\t\tsbrc\t\tr%d,7\r\n", t) && Emit("\t\tdec\t\tr0\r\n") &&
                      Emit("\t\tmov\t\tr%d,r0\r\n", t);
    if (!Reserve(t + 1)) return false;
    SetTopSize(2);
    return Emit("\t\tmov\t\tr%d,r%d\r\n", t + 1, t) && Emit("\t\tclr\t\tr%d\r\n", t);
  }
  const int shift = PowerOfTwo(e, 128);
  if (shift > 0) {
    bool ok = true;
    if (d > 0) {
      // x · e / 256 is the high byte of the sign-extended x shifted left.
      ok = Emit("\t\tclr\tr0\r\n") && Emit("\t\tsbrc\t\tr%d,7\r\n", t) && Emit("\t\tdec\t\tr0\r\n");
      for (int i = 0; ok && i < shift; ++i) ok = Emit("\t\tadd\t\tr%d,r%d\r\n", t, t) && Emit("\t\tadc\t\tr0,r0\r\n");
      return ok && Emit("\t\tmov\t\tr%d,r0\r\n", t);
    }
    for (int i = 0; ok && i < shift; ++i) ok = Emit("\t\tadd\t\tr%d,r%d\r\n", t, t);
    if (d >= 0) return ok;
    // A factor of 256 and more: the product moves up a byte into a 16-bit level.
    if (!Reserve(t + 1)) return false;
    SetTopSize(2);
    return ok && Emit("\t\tmov\t\tr%d,r%d\r\n", t + 1, t) && Emit("\t\tclr\t\tr%d\r\n", t);
  }
  if (t + 1 > limits::kAvrLastMulsuRegister || !Reserve(t + 1)) return false;
  bool ok = Emit("\t\tldi\t\tr%d,%d\r\n", t + 1, e) && Emit("\t\tmulsu\t\tr%d,r%d\r\n", t, t + 1);
  if (d > 0) return ok && Emit("\t\tmov\t\tr%d,r1\r\n", t);
  if (d == 0) return ok && Emit("\t\tmov\t\tr%d,r0\r\n", t);
  SetTopSize(2);
  return ok && Emit("\t\tmov\t\tr%d,r0\r\n", t + 1) && Emit("\t\tclr\t\tr%d\r\n", t);
}

// ---- Saturation, dead zone, steps --------------------------------------------------------------

bool AVRAsmLanguage::LoadScratchHigh(int32_t scratch, int32_t value, bool wideClr) {
  if (scratch != 0) return Emit("\t\tldi\t\tr%d, HIGH(%d)\r\n", scratch, value);
  if (value >= 0) return Emit(wideClr ? "\t\tclr\t\tr0\r\n" : "\t\tclr\tr0\r\n");
  return Emit("\t\tclr\t\tr0\r\n") && Emit("\t\tdec\t\tr0\r\n");
}

bool AVRAsmLanguage::Saturate(double upper, double lower) {
  const int32_t n = nameCounter;
  nameCounter += 2;
  const int32_t t = topReg;
  if (!Emit("\r\n")) return false;
  bool ok;
  if (!TopIs16Bits()) {
    const int32_t up = AvrByte(upper), lo = AvrByte(lower);
    ok = Emit("\t\t; limit (r%d, %d, %d)\r\n", t, lo, up) && Emit("\t\tcpi\t\tr%d,%d\r\n", t, up) &&
         Emit("\t\tbrlt\t\t_lbl%d\r\n", n) && Emit("\t\tldi\t\tr%d,%d\r\n", t, up) && Emit("\t\trjmp\t\t_lbl%d\r\n", n + 1) &&
         Emit("_lbl%d:\r\n", n) && Emit("\t\tcpi\t\tr%d,%d\r\n", t, lo) && Emit("\t\tbrge\t\t_lbl%d\r\n", n + 1) &&
         Emit("\t\tldi\t\tr%d,%d\r\n", t, lo) && Emit("_lbl%d:\r\n", n + 1);
  } else {
    const int32_t up = AvrWord(upper), lo = AvrWord(lower);
    auto highIsSign = [](int32_t w) { return w >= -256 && w <= 255; };
    int32_t s = 0;
    if (!(highIsSign(up) && highIsSign(lo))) {
      if (t >= limits::kAvrLastRegister - 1 || !Reserve(t + 2)) return false;
      s = t + 2;
    }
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

bool AVRAsmLanguage::DeadZone(double lower, double upper) {
  const int32_t n = nameCounter;
  nameCounter += 3;
  const int32_t t = topReg;
  if (!Emit("\r\n")) return false;
  bool ok;
  if (!TopIs16Bits()) {
    const int32_t lo = AvrByte(lower), up = AvrByte(upper);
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
    if ((scratch(lo) || scratch(up)) && (t >= limits::kAvrLastRegister - 1 || !Reserve(t + 2))) return false;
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

bool AVRAsmLanguage::StepCharacteristic(int32_t count, const POINT2D* points) {
  if (count < 1 || !points) return false;
  const int32_t n = nameCounter;
  nameCounter += count;
  const int32_t t = topReg;
  const int32_t end = n + count - 1;
  bool ok = Emit("\r\n") && EmitW(u"\t\t; ступечатая нелинейность\r\n");
  if (!TopIs16Bits()) {
    for (int32_t i = 0; ok && i + 1 < count; ++i)
      ok = Emit("\t\tcpi\t\tr%d, %d\r\n", t, AvrByte(points[i + 1].x)) && Emit("\t\tbrge\t\t_lbl%d\r\n", n + i) &&
           Emit("\t\tldi\t\tr%d, %d\r\n", t, AvrByte(points[i].y)) && Emit("\t\trjmp\t\t_lbl%d\r\n", end) &&
           Emit("_lbl%d:\r\n", n + i);
    ok = ok && Emit("\t\tldi\t\tr%d, %d\r\n", t, AvrByte(points[count - 1].y));
  } else {
    int32_t s = 0;
    for (int32_t i = 1; i < count; ++i) {
      const int32_t high = (AvrWord(points[i].x) >> 8) & 0xFF;
      if (high != 0 && high != 0xFF) s = t + 2;
    }
    if (s && (t >= limits::kAvrLastRegister - 1 || !Reserve(s))) return false;
    for (int32_t i = 0; ok && i + 1 < count; ++i) {
      const int32_t x = AvrWord(points[i + 1].x), y = AvrWord(points[i].y);
      const int32_t high = (x >> 8) & 0xFF;
      // r0 takes no immediate: a 0 or 255 high byte is made with clr and dec.
      if (s)
        ok = Emit("\t\tldi\t\tr%d,HIGH(%d)\r\n", s, x);
      else
        ok = high == 0 ? Emit("\t\tclr\tr%d\r\n", s) : Emit("\t\tclr\t\tr%d\r\n", s) && Emit("\t\tdec\t\tr%d\r\n", s);
      ok = ok && Emit("\t\tcpi\t\tr%d, LOW(%d)\r\n", t, x) && Emit("\t\tcpc\t\tr%d, r%d\r\n", t + 1, s) &&
           Emit("\t\tbrge\t_lbl%d\r\n", n + i) && Emit("\t\tldi\t\tr%d, LOW(%d)\r\n", t, y) &&
           Emit("\t\tldi\t\tr%d, HIGH(%d)\r\n", t + 1, y) && Emit("\t\trjmp\t\t_lbl%d\r\n", end) &&
           Emit("_lbl%d:\r\n", n + i);
    }
    const int32_t last = AvrWord(points[count - 1].y);
    ok = ok && Emit("\t\tldi\t\tr%d, LOW(%d)\r\n", t, last) && Emit("\t\tldi\t\tr%d, HIGH(%d)\r\n", t + 1, last);
  }
  return ok && Emit("_lbl%d:\r\n\r\n", end);
}

// ---- Moves between variables -------------------------------------------------------------------

bool AVRAsmLanguage::AssignVariable(const char* destination, const char* source) {
  const Var* dst = FindVar(destination);
  const Var* src = FindVar(source);
  if (!dst || !src || !Emit("\r\n")) return false;
  const char* d = dst->name;
  const char* s = src->name;
  const int dr = dst->reg, sr = src->reg;
  bool ok = false;
  if (src->size == 2) {
    if (dst->size == 1) {  // the low byte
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
          ok = Emit("\t\tlds\t\tr0,%s + 0\r\n", s) && Emit("\t\tlds\t\tr1,%s + 1\r\n", s) &&
               Emit("\t\tsts\t\t%s + 0, r0\r\n", d) && Emit("\t\tsts\t\t%s + 1, r1\r\n", d);
      }
    }
  } else if (dst->size == 1) {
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
        ok = Emit("\t\tclr\t\tr1\r\n") && Emit("\t\tsbrc\t\tr%d, 7\r\n", sr) && Emit("\t\tdec\t\tr1\r\n") &&
             Emit("\t\tsts\t\t%s + 0, r%d\r\n", d, sr) && Emit("\t\tsts\t\t%s + 1, r1\r\n", d);
        break;
      case 7:
        ok = Emit("\t\tclr\t\tr1\r\n") && Emit("\t\tsbrc\t\t%s, 7\r\n", s) && Emit("\t\tdec\t\tr1\r\n") &&
             Emit("\t\tsts\t\t%s + 0, %s\r\n", d, s) && Emit("\t\tsts\t\t%s + 1, r1\r\n", d);
        break;
      default:
        ok = Emit("\t\tlds\t\tr0,%s\r\n", s) && Emit("\t\tclr\t\tr1\r\n") && Emit("\t\tsbrc\t\tr0, 7\r\n") &&
             Emit("\t\tdec\t\tr1\r\n") && Emit("\t\tsts\t\t%s + 0, r0\r\n", d) && Emit("\t\tsts\t\t%s + 1, r1\r\n", d);
    }
  }
  return ok && Emit("\r\n");
}

}  // namespace codegen
