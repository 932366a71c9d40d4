// Named limits of the standard blocks: bounds on what a block record from a file may ask for and
// on the work one tick may do for it.
#pragma once
#include <cstdint>

namespace limits {

// ---- Linear, arithmetic, generator, function and multiplexer blocks

// Longest ring buffer of the delay link (160 MB of doubles): a longer delay or a finer step is
// refused with its message instead of exhausting memory.
constexpr int32_t kMaxDelayBufferLength = 20000000;
// Most inputs of a block with a user-set number of inputs (the count dialog's maximum); a stored
// vector-length count beyond it fails the load.
constexpr int32_t kMaxUserInputCount = 255;
// Parameter ranges of the generators. The sine's frequency and amplitude stop where one period
// still spans many steps of the time's resolution; half-periods and the noise's amplitude and
// period stop at 1e12 (about 30 000 years) and, where a zero would divide, at 1e-12.
constexpr double kMinSineFrequency = 0.001;
constexpr double kMaxSineFrequency = 1e10;
constexpr double kMaxSineAmplitude = 1e10;
constexpr double kMinSquareHalfPeriod = 1e-12;
constexpr double kMaxHalfPeriod = 1e12;
constexpr double kMinNoiseAmplitude = 1e-12;
constexpr double kMaxNoiseAmplitude = 1e12;
constexpr double kMaxNoisePeriod = 1e12;

// ---- Nonlinear and table blocks

// A table block record stores each cell as a wide string: at least its int32 count.
constexpr int64_t kTableCellRecordMinBytes = 4;


// ---- Discrete-time, logic, trigger, counter, coder and modulator blocks

// Samples a sampled block takes one by one in a tick; the rest of a tick whose own step is far below
// the scheme step is taken at once (each class collapses its repeated update), so an own step of
// 1e-16 cannot make one tick run for days.
constexpr int32_t kMaxSamplesPerTick = 10000;
// Most binary outputs of a counter: the bit length of the largest int32 maximum.
constexpr int32_t kMaxCounterOutputs = 31;
// Most inputs of a coder and outputs of a decoder (the dialog's maximum); a record asking for more
// is damage.
constexpr int32_t kMaxCoderPorts = 256;

}  // namespace limits
