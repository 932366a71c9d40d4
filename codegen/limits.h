// Limits of the controller-code generators.
#pragma once
#include <cstddef>
#include <cstdint>

namespace codegen::limits {

// Buffer of a driver point name ("point%d"): a 32-bit number and the prefix fit with room to spare.
constexpr int32_t kPointNameSize = 32;
// The longest signal path the driver walks (blocks from the end point back): its walks recurse,
// and a controller this long is no controller; a deeper contour fails the generation.
constexpr int32_t kMaxContourDepth = 4096;
// Buffer of a stack element's name ("in", "tmp%d"); a name is at most 63 characters.
constexpr int32_t kElementNameSize = 64;
// The C/C++ type name and constant suffix the options keep (characters).
constexpr int32_t kMaxTypeNameLength = 15;
constexpr int32_t kMaxCSuffixLength = 3;
constexpr int32_t kMaxCSharpSuffixLength = 2;
// Integer factors: the C integer types multiply by factors below 2^31 and shift right at most
// 30 places (a smaller factor gives 0); the AVR words take factors below 2^15.
constexpr double kLargestCIntegerFactor = 2147483648.0;
constexpr int32_t kLongestCIntegerShift = 30;
constexpr double kLargestAvrFactor = 32768.0;
// C#'s float literals up to the largest float, its decimal literals below 2^96; mcs refuses others.
constexpr double kLargestCSharpFloat = 3.4028234663852886e38;
constexpr double kCSharpDecimalBound = 79228162514264337593543950336.0;

// AVR register stack: levels start at r16 and may not pass r31; 16 levels at most.
constexpr int32_t kAvrFirstStackRegister = 16;
constexpr int32_t kAvrLastRegister = 31;
constexpr int32_t kAvrMaxLevels = 16;
// Registers that may hold globals: r2 … r15 (r0 and r1 are the scratch pair).
constexpr int32_t kAvrFirstGlobalRegister = 2;
constexpr int32_t kAvrGlobalRegisterCount = 16;
// mulsu takes its operands from r16 … r23 only.
constexpr int32_t kAvrLastMulsuRegister = 23;

}  // namespace codegen::limits

namespace codegen::limits {

// The language dialog's period field (seconds) and its arrows' factor.
constexpr double kLeastPeriod = 1e-10;
constexpr double kLargestPeriod = 100.0;
constexpr double kPeriodStepFactor = 2.0;
// The point names the dialog remembers (characters).
constexpr size_t kMaxRememberedPointName = 63;
// The options dialogs' lists: the C types, the C# types and the AVR global registers r2 … r15.
constexpr int32_t kCTypeCount = 20;
constexpr int32_t kCSharpTypeCount = 3;
constexpr int32_t kAvrGlobalRegisterChecks = 14;

}  // namespace codegen::limits
