// Mechanisms that several block families share: a generator's own time brought back into its
// period, the process-wide Mersenne twister of the normal noise, 8-bit comments and state names
// for the code generator, and driving a block as a static characteristic.
#pragma once
#include <cstdint>
#include <random>

namespace codegen {
class Language;
}

namespace blk {

class Block;

// Brings a time t back into (0, period] as subtracting the period while t > period does. Once t
// is past two periods it takes fmod first, so a step many periods long (or a period below the
// time's resolution) costs one operation instead of a loop; a period that is not positive and
// finite leaves t unchanged.
double WrapTime(double t, double period);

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

// The step at which a block is driven as a static characteristic.
constexpr double kCharacteristicStep = 1e-5;
// Makes block-reference characteristics drive their block: input 0 through a direct value
// holding x, one Tick of kCharacteristicStep, output 0; their reset is the block's Reset with
// that step. Idempotent; called by every block that hands out such a characteristic.
void InstallBlockStepper();

}  // namespace blk
