// Mechanisms that several block families share: the process-wide Mersenne twister of the normal noise, and 8-bit comments for the code
// generator.
#pragma once
#include <cstdint>
#include <random>

namespace codegen {
class Language;
}

namespace blk {

// The process-wide MT19937 of the normal noise: standard default seed 5489, never reseeded by
// the program (tests may reseed it to reproduce the start-up sequence).
std::mt19937& NoiseTwister();
// A uniform number in [0, 1] from two successive outputs r1, r2: (r1 + r2·2^32) / 2^64.
double NoiseUniform();

// Emits a comment given as UTF-16 text, converted to Windows-1251.
bool EmitComment(codegen::Language* language, const char16_t* text);
// Emits DeclareGlobal with the comment given as UTF-16 text.
bool EmitDeclareGlobal(codegen::Language* language, const char* name, double initialValue, int32_t size,
                       const char16_t* comment);

}  // namespace blk
