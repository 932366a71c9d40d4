// The AVR assembler generator: register stack, variables, the stack operations and the frame.
// The branch and multiplication sequences are in avr_sequences.cpp.
#include "codegen/avr_language.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

#include "codegen/avr_numbers.h"
#include "codegen/text_format.h"
#include "model/format.h"
#include "model/stream.h"
#include "model/text.h"

namespace codegen {

namespace {

// The default mask leaves out bits 0 and 1, because the generated code uses r0 and r1 as scratch
// registers.
struct AvrOptions {
  int32_t bits = 16;
  int32_t registerMask = 0xFFFC;
};
// One static copy serves the whole program, so a new generator starts with the options last given
// to SetOptions on any other.
AvrOptions& RememberedOptions() {
  static AvrOptions options;
  return options;
}

}  // namespace

// The allocation may yield null; Emit, EmitW, Begin and Finish test body for that.
AVRAsmLanguage::AVRAsmLanguage()
    : bits(RememberedOptions().bits),
      globalRegMask(RememberedOptions().registerMask),
      body(new (std::nothrow) CMemoryStream) {}

// The generator owns its variables: the names and comments are C strings released with free, the
// records themselves with delete.
AVRAsmLanguage::~AVRAsmLanguage() {
  delete body;
  for (int64_t i = 0; i < vars.count; ++i) {
    std::free(vars.items[i]->name);
    std::free(vars.items[i]->comment);
    delete vars.items[i];
  }
}

// A word size other than 8 becomes 16, and a mask of 0xFFFF becomes 0xFFFC, so r0 and r1 cannot be
// given to variables.
void AVRAsmLanguage::SetOptions(int32_t wordBits, int32_t registerMask) {
  bits = wordBits == 8 ? 8 : 16;
  globalRegMask = registerMask & 0xFFFC;
  RememberedOptions() = {bits, globalRegMask};
}

// Reports failure instead of throwing, so callers chain calls with && and stop at the first one
// that fails. Text already written stays in the body.
bool AVRAsmLanguage::Emit(const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = body && body->VPrintf(format, args);
  va_end(args);
  return ok;
}

bool AVRAsmLanguage::EmitW(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = body && VPrintfCp1251(body, format, args);
  va_end(args);
  return ok;
}

// A null name matches nothing, and of two variables with the same name the one declared first is
// found.
AVRAsmLanguage::Var* AVRAsmLanguage::FindVar(const char* name) {
  for (int64_t i = 0; i < vars.count; ++i)
    if (name && !std::strcmp(vars.items[i]->name, name)) return vars.items[i];
  return nullptr;
}

// Raises the high-water mark that FinishProgram lists as the registers Control uses. Scratch
// registers above the top have to pass through here too, or that list would omit them.
bool AVRAsmLanguage::Reserve(int32_t r) {
  if (r > limits::kAvrLastRegister) return false;
  if (r > highestReg) highestReg = r;
  return true;
}

// Opens a level directly above the current top without emitting code: over a 16-bit top in r18:r19
// the new one takes r20:r21. Level count and registers are checked before top moves, so a refused
// push leaves the levels as they were.
bool AVRAsmLanguage::Push() {
  if (top + 1 >= limits::kAvrMaxLevels) return false;
  const int32_t reg = levelReg[top] + levelSize[top];
  const int32_t size = bits / 8;
  if (!Reserve(reg + size - 1)) return false;
  ++top;
  levelReg[top] = reg;
  levelSize[top] = size;
  topReg = reg;
  return true;
}

// Only the bookkeeping moves; no code is emitted. The callers make sure that top is above 0.
void AVRAsmLanguage::Pop() {
  --top;
  topReg = levelReg[top];
}

// Has to run before globals are declared and code is emitted: it frees the register mask, and a
// later call would let registers already given out be assigned again. Level 0 is the controller's
// input, which arrives in its registers, so nothing loads it.
bool AVRAsmLanguage::Begin() {
  if (!body) return false;
  top = 0;
  topReg = highestReg = limits::kAvrFirstStackRegister;
  usedRegMask = 0;
  levelReg[0] = limits::kAvrFirstStackRegister;
  levelSize[0] = bits / 8;
  return true;
}

bool AVRAsmLanguage::DeclareGlobal(const char* name, double initialValue, int32_t size, const char* comment) {
  // In 16-bit mode a global takes two bytes whatever was asked. In 8-bit mode a size of 2 is kept
  // and anything else becomes 1.
  if (bits == 16) size = 2;
  if (size != 2) size = 1;
  // The variable starts as an SRAM one and stays so if the search below finds no free register.
  Var* var = new (std::nothrow) Var{kSramGlobal, CopyStringA(name), nullptr, static_cast<uint8_t>(size), 0,
                                    TruncateToInt(initialValue)};
  if (!var) return false;
  if (comment) var->comment = CopyStringA(comment);
  // A record that did not get into vars would not be reached by the destructor, so it is freed
  // here.
  if (!var->name || (comment && !var->comment) || vars.Add(var) < 0) {
    std::free(var->name);
    std::free(var->comment);
    delete var;
    return false;
  }
  // A run of size bits slides up from r0 to the first place that is both permitted and unused.
  // With mask 0xFFFC, two-byte globals get r2:r3, then r4:r5.
  const int32_t mask = (1 << size) - 1;
  for (int32_t i = 0; i <= limits::kAvrGlobalRegisterCount - size; ++i) {
    const int32_t want = mask << i;
    if ((globalRegMask & want) == want && !(usedRegMask & want)) {
      usedRegMask |= want;
      var->kind = kRegisterGlobal;
      var->reg = static_cast<uint8_t>(i);
      break;
    }
  }
  return true;
}

bool AVRAsmLanguage::Comment(const char* text) { return Emit("\r\n\t\t; %s\r\n", text ? text : ""); }

// Emits no code: the name becomes an alias for the registers the top occupies now, at its present
// width. It gives the intended value only until later code overwrites those registers.
bool AVRAsmLanguage::StorePoint(const char* name) {
  Var* var = new (std::nothrow) Var{kLocal, CopyStringA(name), nullptr, static_cast<uint8_t>(levelSize[top]),
                                    static_cast<uint8_t>(topReg), 0};
  if (!var) return false;
  if (!var->name || vars.Add(var) < 0) {
    std::free(var->name);
    delete var;
    return false;
  }
  return true;
}

bool AVRAsmLanguage::PushConstant(double value) {
  if (!Push()) return false;
  const int32_t t = topReg;
  // The new level has the width of the mode, so an 8-bit program takes this branch and a 16-bit
  // one loads two halves.
  if (!TopIs16Bits()) return AvrByte(value) == 0 ? Emit("\t\tclr\t\tr%d\r\n", t) : Emit("\t\tldi\t\tr%d, %d\r\n", t, AvrByte(value));
  const int32_t w = AvrWord(value);
  if (w == 0) return Emit("\t\tclr\t\tr%d\r\n", t) && Emit("\t\tclr\t\tr%d\r\n", t + 1);
  return Emit("\t\tldi\t\tr%d, LOW(%d)\r\n", t, w) && Emit("\t\tldi\t\tr%d, HIGH(%d)\r\n", t + 1, w);
}

bool AVRAsmLanguage::PushVariable(const char* name) {
  const Var* var = FindVar(name);
  // The lookup comes before Push, so an unknown name leaves the stack untouched.
  if (!var || !Push()) return false;
  const int32_t t = topReg;
  const char* n = var->name;
  // An 8-bit level takes only the low byte of a two-byte variable: the L name of a register pair,
  // the first register of a local or the first SRAM byte.
  if (!TopIs16Bits()) {
    switch (var->kind) {
      case kLocal: return Emit("\t\tmov\t\tr%d,r%d\t; r%d=%s\r\n", t, var->reg, t, n);
      case kRegisterGlobal: return Emit(var->size == 2 ? "\t\tmov\t\tr%d,%sL\r\n" : "\t\tmov\t\tr%d,%s\r\n", t, n);
      default: return Emit("\t\tlds\t\tr%d,%s\r\n", t, n);
    }
  }
  // A 16-bit level exists here only in 16-bit mode, where DeclareGlobal makes globals two bytes
  // wide, so a one-byte variable is a local with its register in reg. The sbrc skips the dec when
  // the sign bit is clear: 0x05 gets high byte 0x00, 0xFB gets 0xFF.
  if (var->size == 1) {
    // A one-byte local read into a 16-bit level: sign-extended.
    return Emit("\t\tmov\t\tr%d,r%d\t; r%d:%d=%s\r\n", t, var->reg, t, t + 1, n) && Emit("\t\tclr\t\tr%d\r\n", t + 1) &&
           Emit("\t\tsbrc\t\tr%d,7\r\n", t) && Emit("\t\tdec\t\tr%d\r\n\r\n", t + 1);
  }
  switch (var->kind) {
    case kLocal:
      return Emit("\t\tmov\t\tr%d,r%d\t; r%d:%d=%s\r\n", t, var->reg, t, t + 1, n) &&
             Emit("\t\tmov\t\tr%d,r%d\r\n\r\n", t + 1, var->reg + 1);
    case kRegisterGlobal: return Emit("\t\tmov\t\tr%d,%sL\r\n", t, n) && Emit("\t\tmov\t\tr%d,%sH\r\n\r\n", t + 1, n);
    default:
      return Emit("\t\tlds\t\tr%d,%s\r\n", t, n) && Emit("\t\tlds\t\tr%d,%s + 1\r\n", t + 1, n) && Emit("\r\n");
  }
}

bool AVRAsmLanguage::AddOrSubConstant(double value, bool subtract) {
  const int32_t t = topReg;
  const char sign = subtract ? '-' : '+';
  if (!TopIs16Bits()) {
    const int32_t b = AvrByte(value);
    if (b == 0) return true;
    // subi subtracts: an addition subtracts the negated byte.
    return Emit("\r\n") && Emit("\t\t; r%d%c=%d\r\n", t, sign, b) &&
           Emit("\t\tsubi\t\tr%d,%d\r\n", t, subtract ? b : AvrByte(-b));
  }
  const int32_t w = AvrWord(value);
  // Adding zero needs neither code nor the scratch register, so it succeeds even when no register
  // is left.
  if (w == 0) return true;
  // The high byte of the constant is loaded into the register just above the pair, which must
  // exist and be counted as used.
  if (t > limits::kAvrLastRegister - 2 || !Reserve(t + 2)) return false;
  // Both directions are emitted as a subtraction. When 300 is added, s is -300, or 0xFED4: subi
  // takes 212 from the low byte, and sbc takes 254 and the borrow from the high one. The ldi
  // stands before them so that sbc directly follows the subi whose carry it needs.
  const int32_t s = subtract ? w : AvrWord(-w);
  return Emit("\r\n") && Emit("\t\t; r%d:r%d%c=%d\r\n", t, t + 1, sign, w) &&
         Emit("\t\tldi\t\tr%d,%d\r\n", t + 2, (s >> 8) & 0xFF) && Emit("\t\tsubi\t\tr%d,%d\r\n", t, s & 0xFF) &&
         Emit("\t\tsbc\t\tr%d,r%d\r\n\r\n", t + 1, t + 2);
}

bool AVRAsmLanguage::AddConstant(double value) { return AddOrSubConstant(value, false); }
bool AVRAsmLanguage::SubConstant(double value) { return AddOrSubConstant(value, true); }

bool AVRAsmLanguage::AddOrSubVariable(const char* name, bool subtract) {
  const Var* var = FindVar(name);
  if (!var) return false;
  const int32_t t = topReg;
  const char* n = var->name;
  const char* op = subtract ? "sub" : "add";
  const char* opc = subtract ? "sbc" : "adc";
  if (!TopIs16Bits()) {
    switch (var->kind) {
      // Arithmetic works on registers only, so an SRAM value passes through r0, which no variable
      // or level occupies.
      case kSramGlobal: return Emit("\t\tlds\t\tr0,%s\r\n", n) && Emit("\t\t%s\t\tr%d,r0\r\n", op, t);
      case kRegisterGlobal:
        return Emit(var->size == 2 ? "\t\t%s\t\tr%d,%sL\r\n" : "\t\t%s\t\tr%d,%s\r\n", op, t, n);
      default: return Emit("\t\t%s\t\tr%d,r%d\t; r%d%c=%s\r\n", op, t, var->reg, t, subtract ? '-' : '+', n);
    }
  }
  bool ok = Emit("\r\n") && Emit("\t\t; r%d:r%d%c=%s\r\n", t, t + 1, subtract ? '-' : '+', n);
  // Low bytes go first, since adc and sbc take the carry that the low operation leaves.
  if (var->size == 2) {
    switch (var->kind) {
      case kSramGlobal:
        ok = ok && Emit("\t\tlds\t\tr0,%s + 0\r\n", n) && Emit("\t\tlds\t\tr1,%s + 1\r\n", n) &&
             Emit("\t\t%s\t\tr%d,r0\r\n", op, t) && Emit("\t\t%s\t\tr%d,r1\r\n", opc, t + 1);
        break;
      case kRegisterGlobal:
        ok = ok && Emit("\t\t%s\t\tr%d,%sL\r\n", op, t, n) && Emit("\t\t%s\t\tr%d,%sH\r\n", opc, t + 1, n);
        break;
      default:
        ok = ok && Emit("\t\t%s\t\tr%d,r%d\r\n", op, t, var->reg) && Emit("\t\t%s\t\tr%d,r%d\r\n", opc, t + 1, var->reg + 1);
    }
    return ok && Emit("\r\n");
  }
  // A one-byte variable is sign-extended through r1.
  switch (var->kind) {
    case kSramGlobal:
      // For a value of -3, r0 is 0xFD and r1 becomes 0xFF. Added to 0x0102, the low bytes give
      // 0xFF without carry and the high bytes 0x00, so the result is 0x00FF: 258 - 3 = 255.
      ok = ok && Emit("\t\tlds\t\tr0,%s\r\n", n) && Emit("\t\tclr\t\tr1\r\n") && Emit("\t\tsbrc\t\tr0,7\r\n") &&
           Emit("\t\tdec\t\tr1\r\n") && Emit("\t\t%s\t\tr%d,r0\r\n", op, t) && Emit("\t\t%s\t\tr%d,r1\r\n", opc, t + 1);
      break;
    case kRegisterGlobal:
      ok = ok && Emit("\t\tclr\t\tr1\r\n") && Emit(subtract ? "\t\tsbrc\t\t%s, 7\r\n" : "\t\tsbrc\t\t%s,7\r\n", n) &&
           Emit("\t\tdec\t\tr1\r\n") && Emit("\t\t%s\t\tr%d,%s\r\n", op, t, n) && Emit("\t\t%s\t\tr%d,r1\r\n", opc, t + 1);
      break;
    default:
      ok = ok && Emit("\t\tclr\t\tr1\r\n") &&
           Emit(subtract ? "\t\tsbrc\t\tr%d, 7\r\n" : "\t\tsbrc\t\tr%d,7\r\n", var->reg) && Emit("\t\tdec\t\tr1\r\n") &&
           Emit("\t\t%s\t\tr%d,r%d\r\n", op, t, var->reg) &&
           Emit(subtract ? "\t\tsbc\t r%d,r1\r\n" : "\t\tadc\t\tr%d,r1\r\n", t + 1);
  }
  return ok && Emit("\r\n");
}

bool AVRAsmLanguage::AddVariable(const char* name) { return AddOrSubVariable(name, false); }
bool AVRAsmLanguage::SubVariable(const char* name) { return AddOrSubVariable(name, true); }

// Combines the two upper levels into the lower one's registers and drops the top; a subtraction
// gives the lower value minus the top. At level 0 there is no second operand, so it fails.
bool AVRAsmLanguage::AddOrSubPop(bool subtract) {
  if (top == 0) return false;
  const int32_t t = topReg;
  const int32_t b = levelReg[top - 1];
  const char* op = subtract ? "sub" : "add";
  const char* opc = subtract ? "sbc" : "adc";
  bool ok;
  if (levelSize[top - 1] == 1) {
    if (!TopIs16Bits()) {
      ok = Emit("\t\t%s\t\tr%d,r%d\r\n", op, b, t);
    } else {
      // Above a one-byte level the top starts at b + 1, so the lower value cannot be sign-extended
      // in place without destroying the top's low byte. The high byte is built in r1 and copied to
      // b + 1 only after both bytes of the top have been used.
      ok = Emit("\t\tclr\t\tr1\r\n") && Emit("\t\tsbrc\t\tr%d,7\r\n", b) && Emit("\t\tdec\t\tr1\r\n") &&
           Emit("\t\t%s\t\tr%d,r%d\r\n", op, b, t) && Emit("\t\t%s\t\tr1,r%d\r\n", opc, t + 1) &&
           Emit("\t\tmov\t\tr%d,r1\r\n", b + 1);
      // The result now fills two registers; the next Push relies on this size to start above them.
      levelSize[top - 1] = 2;
    }
  } else if (!TopIs16Bits()) {
    // Here the top is the narrow operand: r1 takes its sign, 0x00 or 0xFF, and serves as its high
    // byte.
    ok = Emit("\r\n") && Emit("\t\tclr\t\tr1\r\n") && Emit("\t\tsbrc\t\tr%d,7\r\n", t) && Emit("\t\tdec\t\tr1\r\n") &&
         Emit("\t\t%s\t\tr%d,r%d\r\n", op, b, t) && Emit("\t\t%s\t\tr%d,r1\r\n", opc, b + 1) && Emit("\r\n");
  } else {
    ok = Emit("\r\n") && Emit("\t\t%s\t\tr%d,r%d\r\n", op, b, t) && Emit("\t\t%s\t\tr%d,r%d\r\n", opc, b + 1, t + 1) &&
         Emit("\r\n");
  }
  // The level is dropped even when writing failed, so the depth does not depend on the outcome.
  Pop();
  return ok;
}

bool AVRAsmLanguage::AddPop() { return AddOrSubPop(false); }
bool AVRAsmLanguage::SubPop() { return AddOrSubPop(true); }

// The step is folded into the number while generating, so dT must have its final value before
// these calls. With dT 0.5, a factor of 3 becomes 1.5 here and 6 in MulConstantPerDT.
bool AVRAsmLanguage::MulConstantDT(double factor) { return MulConstant(factor * dT); }
bool AVRAsmLanguage::MulConstantPerDT(double factor) { return MulConstant(factor / dT); }
bool AVRAsmLanguage::AccumulateLimitedPerDT(const char* variable, double limit) {
  return AccumulateLimited(variable, limit / dT);
}

bool AVRAsmLanguage::Negate() {
  const int32_t t = topReg;
  if (!EmitW(u"\r\n\t\t; смена знака\n\n")) return false;
  if (!TopIs16Bits()) return Emit("\t\tneg\t\tr%d\r\n", t);
  // The 16-bit negation uses -x = ~(x - 1), with r0 as the zero that carries the borrow upward:
  // 0x0100 becomes 0x00FF, then 0xFF00, which is -256. The com instructions come last because com
  // changes the carry that sbc needs.
  return Emit("\t\tclr\t\tr0\r\n") && Emit("\t\tsubi\t\tr%d,1\r\n", t) && Emit("\t\tsbc\t\tr%d,r0\r\n", t + 1) &&
         Emit("\t\tcom\t\tr%d\r\n", t) && Emit("\t\tcom\t\tr%d\r\n", t + 1);
}

// Sign-extends the top in place. Only the top can grow this way, as the register after a lower
// level may belong to the one above it. The register is reserved first, so a refusal leaves the
// size unchanged.
bool AVRAsmLanguage::Widen() {
  if (TopIs16Bits()) return true;
  const int32_t t = topReg;
  if (!Reserve(t + 1)) return false;
  SetTopSize(2);
  return Emit("\t\tclr\t\tr%d\r\n", t + 1) && Emit("\t\tsbrc\t\tr%d,7\r\n", t) && Emit("\t\tdec\t\tr%d\r\n", t + 1);
}

// Removes the level under the top by moving the top's value down into its registers,
// sign-extending it if that level is wider.
bool AVRAsmLanguage::DropSecond() {
  if (top == 0) return false;
  const int32_t t = topReg;
  const int32_t b = levelReg[top - 1];
  bool ok;
  if (levelSize[top - 1] == 1) {
    // Over a one-byte level the target's second register is the top's first. With b = r16 and t =
    // r17, r17 must be copied to r16 before r18 overwrites r17.
    ok = Emit("\t\tmov\t\tr%d,r%d\r\n", b, t);
    // A 16-bit top keeps its width: its high byte moves down after its low byte.
    if (TopIs16Bits()) {
      ok = ok && Emit("\t\tmov\t\tr%d,r%d\r\n", b + 1, t + 1);
      levelSize[top - 1] = 2;
    }
  } else if (TopIs16Bits()) {
    ok = Emit("\r\n") && Emit("\t\tmov\t\tr%d,r%d\r\n", b, t) && Emit("\t\tmov\t\tr%d,r%d\r\n", b + 1, t + 1) &&
         Emit("\r\n");
  } else {
    // The lower level is two bytes wide, so b + 1 lies below the top and the sign can be built
    // there before the low byte is copied.
    ok = Emit("\r\n") && Emit("\t\tclr\t\tr%d\r\n", b + 1) && Emit("\t\tsbrc\t\tr%d,7\r\n", t) &&
         Emit("\t\tdec\t\tr%d\r\n", b + 1) && Emit("\t\tmov\t\tr%d,r%d\r\n", b, t) && Emit("\r\n");
  }
  Pop();
  return ok;
}

bool AVRAsmLanguage::StoreTop(const char* variable) {
  const Var* var = FindVar(variable);
  if (!var) return false;
  const char* n = var->name;
  // A one-byte variable takes the low byte of the top; a high byte, if there is one, is dropped
  // and the top stays as it was.
  if (var->size == 1) {
    const int32_t t = topReg;
    switch (var->kind) {
      case kLocal: return Emit("\t\tmov\t\tr%d, r%d\r\n\t; %s = r%d\r\n", var->reg, t, n, t);
      case kRegisterGlobal: return Emit("\t\tmov\t\t%s, r%d\r\n", n, t);
      default: return Emit("\t\tsts\t\t%s, r%d\r\n", n, t);
    }
  }
  // A two-byte variable needs both bytes, so an 8-bit top is widened and remains 16-bit after the
  // store.
  if (!Widen()) return false;
  const int32_t t = topReg;
  switch (var->kind) {
    case kLocal:
      return Emit("\t\tmov\t\tr%d, r%d\r\n\t; %s = r%d:r%d\r\n", var->reg, t, n, t, t + 1) &&
             Emit("\t\tmov\t\tr%d, r%d\r\n", var->reg + 1, t + 1);
    case kRegisterGlobal: return Emit("\t\tmov\t\t%sL, r%d\r\n", n, t) && Emit("\t\tmov\t\t%sH, r%d\r\n", n, t + 1);
    default: return Emit("\t\tsts\t\t%s + 0, r%d\r\n", n, t) && Emit("\t\tsts\t\t%s + 1, r%d\r\n", n, t + 1);
  }
}

bool AVRAsmLanguage::StoreTopAndPop(const char* variable) {
  // Level 0 can be stored with StoreTop but not popped, since there is no level beneath it.
  if (top == 0) return false;
  bool ok = StoreTop(variable);
  Pop();
  return ok;
}

// Returns a new stream that the caller has to delete, or null on failure. The code is collected in
// body first, because the header names registers that are known only once generation is done.
CMemoryStream* AVRAsmLanguage::Finish() {
  if (!body) return nullptr;
  CMemoryStream* program = new (std::nothrow) CMemoryStream;
  if (!program) {
    // After this the generator has no body, so further Emit calls return false.
    delete body;
    body = nullptr;
    return nullptr;
  }
  if (!FinishProgram(program)) {
    delete program;
    return nullptr;
  }
  return program;
}

// Lays the program out in order: header, SRAM data, register names, InitControl, Control with the
// collected body, and a sample main loop. The ok flag stops the writing at the first failure.
bool AVRAsmLanguage::FinishProgram(CMemoryStream* p) {
  // A top left 8-bit in 16-bit mode is returned sign-extended, never with a stale high byte.
  if (bits == 16 && !TopIs16Bits() && !Widen()) return false;
  bool ok = p->WriteText(";-------------------------------------------------------------\r\n") &&
            PrintfCp1251(p, u"; Данный код был создан программой \"Тавлек 2023\"\r\n;\r\n") &&
            PrintfCp1251(p, u"; В коде расчитан на частоту вызова регулятора %s сек:\r\n",
                         FormatExactReal(dT, kStatedDecimals).c_str()) &&
            PrintfCp1251(p, u"; В коде есть допущения для ускорения работы:\r\n") &&
            PrintfCp1251(p, u";   - регистры r0, r1 остаются свободы для опрераций умножения и прочих.\r\n");
  if (ok && usedRegMask) {
    ok = PrintfCp1251(p, u";   - регистры ");
    bool first = true;
    for (int32_t r = 0; ok && r < limits::kAvrGlobalRegisterCount; ++r) {
      if (!(usedRegMask & (1 << r))) continue;
      ok = p->Printf(first ? "r%d" : ", r%d", r);
      first = false;
    }
    ok = ok && PrintfCp1251(p, u" используются под хранение глобальных переменных\r\n");
  }
  ok = ok && p->WriteText(";-------------------------------------------------\r\n\r\n");
  bool anySram = false, anyGlobal = false, usesR16 = false, usesR17 = false;
  // This pass reserves the SRAM and also finds out which of r16 and r17 InitControl will need, as
  // its header is written before its code.
  for (int64_t i = 0; ok && i < vars.count; ++i) {
    const Var* v = vars.items[i];
    if (v->kind == kLocal) continue;
    anyGlobal = true;
    // A register global that starts at zero is cleared directly and needs no load through r16.
    if (v->kind == kSramGlobal || v->initialValue != 0) {
      usesR16 = true;
      usesR17 |= v->size == 2;
    }
    if (v->kind != kSramGlobal) continue;
    // The segment directive is written once, before the first SRAM variable, and .CSEG follows
    // only if it was.
    if (!anySram) ok = p->WriteText(".DSEG\r\n");
    anySram = true;
    ok = ok && p->Printf("%s:\t.BYTE\t%d", v->name, bits == 16 || v->size == 2 ? 2 : 1) &&
         (v->comment ? p->Printf("\t; %s\r\n", v->comment) : p->WriteText("\r\n"));
  }
  if (ok && anySram) ok = p->WriteText(".CSEG\r\n\r\n");
  for (int64_t i = 0; ok && i < vars.count; ++i) {
    const Var* v = vars.items[i];
    if (v->kind != kRegisterGlobal) continue;
    // A two-byte register global gets two names, ending in L and H, which the push, add and store
    // operations rely on.
    if (bits == 16 || v->size == 2)
      ok = p->Printf(".def\t%sL\t= r%d", v->name, v->reg) &&
           (v->comment ? p->Printf("\t; %s\r\n", v->comment) : p->WriteText("\r\n")) &&
           p->Printf(".def\t%sH\t= r%d\r\n\r\n", v->name, v->reg + 1);
    else
      ok = p->Printf(".def\t%s\t= r%d", v->name, v->reg) &&
           (v->comment ? p->Printf("\t; %s\r\n\r\n", v->comment) : p->WriteText("\r\n\r\n"));
  }
  ok = ok && PrintfCp1251(p, u";---------------- точка входа ---------------\r\n") &&
       PrintfCp1251(p, u"\t\trjmp\tstart\t; переход на начало кода\r\n\r\n");
  // InitControl is always there: the sample program calls it.
  ok = ok && p->WriteText(";--------------------------------------------\r\n") &&
       PrintfCp1251(p, u"; Функция инициализации регулятора\r\n; Вызывать перед началом главного цикла\r\n"
                       u"; На входе: -\r\n; На выходе: -\r\n; Использует: ") &&
       p->WriteText(usesR16 ? (usesR17 ? "r16, r17" : "r16") : "-") &&
       p->WriteText("\r\n;---------------------------------------------\r\nInitControl:\r\n");
  // What r16 and r17 hold is tracked so that a constant already loaded is not loaded again: two
  // neighbouring globals that both start at 5 share one ldi.
  bool known16 = false, known17 = false;
  int32_t r16 = 0, r17 = 0;
  for (int64_t i = 0; ok && anyGlobal && i < vars.count; ++i) {
    const Var* v = vars.items[i];
    if (v->kind == kLocal) continue;
    const char* n = v->name;
    const int32_t value = v->initialValue;
    const bool wide = v->size == 2;
    // ldi reaches only r16 to r31, so a low register gets a nonzero start value through r16, while
    // clr works on it directly.
    if (v->kind == kRegisterGlobal && value == 0) {
      ok = wide ? p->Printf("\r\n\t\tclr\t\t%sL\r\n\t\tclr\t\t%sH\r\n\r\n", n, n) : p->Printf("\t\tclr\t\t%s\r\n", n);
      continue;
    }
    ok = p->WriteText("\r\n");
    if (wide) {
      if (!(known16 && known17 && r16 == (value & 0xFF) && r17 == ((value >> 8) & 0xFF)))
        ok = ok && p->Printf("\t\tldi\t\tr16,LOW(%d)\r\n\t\tldi\t\tr17,HIGH(%d)\r\n", value, value);
      known16 = known17 = true;
      r16 = value & 0xFF;
      r17 = (value >> 8) & 0xFF;
      ok = ok && (v->kind == kRegisterGlobal ? p->Printf("\t\tmov\t\t%sL, r16\r\n\t\tmov\t\t%sH, r17\r\n", n, n)
                                             : p->Printf("\t\tsts\t\t%s + 0, r16\r\n\t\tsts\t\t%s + 1, r17\r\n", n, n));
    } else {
      // A byte can reuse the low half of an earlier word: after 0x0105 was loaded, a one-byte 5
      // needs no ldi. Only r16 changes here, so what is known of r17 stays true.
      if (!(known16 && r16 == (value & 0xFF))) ok = ok && p->Printf("\t\tldi\t\tr16,%d\r\n", AvrByte(value));
      known16 = true;
      r16 = value & 0xFF;
      ok = ok && (v->kind == kRegisterGlobal ? p->Printf("\t\tmov\t\t%s, r16\r\n", n)
                                             : p->Printf("\t\tsts\t\t%s, r16\r\n", n));
    }
    ok = ok && p->WriteText("\r\n");
  }
  const char* io = bits == 16 ? "r16:r17" : "r16";
  ok = ok && p->WriteText("\t\tret\r\n\r\n") && p->WriteText(";-------------------------------------------\r\n") &&
       PrintfCp1251(p, u"; Функция расчета регулятора\r\n; На входе: %s - входное значение\r\n", io) &&
       PrintfCp1251(p, u"; На выходе: %s - выходное значение\r\n; Использует: r0, r1", io);
  // The input and output registers are named in the lines above, so the list starts after them and
  // runs to the highest register reserved.
  for (int32_t r = bits == 16 ? 18 : 17; ok && r <= highestReg; ++r) ok = p->Printf(", r%d", r);
  ok = ok && p->WriteText("\r\n;-------------------------------------------\r\nControl:\r\n") &&
       p->WriteAll(body->GetData(), body->GetSize());
  // The caller expects the result where the input came in, so a top higher up is moved down. The
  // low byte goes first, which keeps a pair in r17:r18 intact.
  if (ok && topReg > limits::kAvrFirstStackRegister) {
    ok = p->Printf("\r\n\t\tmov\t\tr16,r%d\r\n", topReg) && (bits != 16 || p->Printf("\t\tmov\t\tr17,r%d\r\n", topReg + 1));
  }
  const char* in = bits == 16 ? ":r17" : "";
  return ok && p->WriteText("\t\tret\r\n\r\n\r\n") &&
         PrintfCp1251(p, u"start:\r\n\t\t; здесь пример основной программы. Ее можно переписать под задачу\r\n"
                         u"\t\t; инициализация\r\n\t\trcall\tInitControl\t; инициализировать контроллер\r\n\r\n"
                         u"\t\t; главный цикл\r\nmain:\t\t; получить входные данные в r16%s\r\n\t\t; ...\r\n\r\n",
                      in) &&
         PrintfCp1251(p, u"\t\trcall\tControl\t; вызвать функцию расчета\r\n"
                         u"\t\t; применить выходные данные из r16%s\r\n\t\t; ...\r\n\r\n\t\trjmp\t\tmain\r\n",
                      in);
}

}  // namespace codegen
