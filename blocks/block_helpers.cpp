// Mechanisms shared by several block families (see block_helpers.h).
#include "blocks/block_helpers.h"

#include <cmath>
#include <cstdlib>

#include "codegen/language.h"
#include "model/text.h"

namespace blk {

// Supplies noise numbers from one generator shared by all callers, so each draw shifts the
// sequence for the rest, and passes UTF-16 texts to the code generator through temporary 8-bit
// copies.
std::mt19937& NoiseTwister() {
  static std::mt19937 twister;  // default seed 5489
  return twister;
}

double NoiseUniform() {
  std::mt19937& twister = NoiseTwister();
  double r1 = static_cast<double>(twister());
  double r2 = static_cast<double>(twister());
  // r2 forms the high 32 bits: r1 = 0, r2 = 2^31 gives 0.5. Rounding to double lets the largest
  // draws reach exactly 1.
  return (r1 + r2 * 4294967296.0) / 18446744073709551616.0;
}

bool EmitComment(codegen::Language* language, const char16_t* text) {
  char* narrow = WideToCp1251(text);
  if (!narrow) return false;
  bool ok = language->Comment(narrow);
  std::free(narrow);
  return ok;
}

bool EmitDeclareGlobal(codegen::Language* language, const char* name, double initialValue, int32_t size,
                       const char16_t* comment) {
  char* narrow = WideToCp1251(comment);
  if (!narrow) return false;
  bool ok = language->DeclareGlobal(name, initialValue, size, narrow);
  std::free(narrow);
  return ok;
}

}  // namespace blk
