// Named limits of the scheme model and its mathematics: every bound on outside input or on work
// done for it lives here, never as a bare number in code.
#pragma once
#include <cstdint>

namespace limits {

// ---- Transfer-function algebra and roots

// Largest whole exponent TransferFunction::Power raises a non-constant value to: s^1e9 and its kin
// would multiply for ever or exhaust memory.
constexpr int kMaxPowerExponent = 100;
// Largest degree of numerator or denominator that Power (and the expression parser) builds.
constexpr int kMaxTransferFunctionDegree = 256;
// Newton iterations FindRoots spends on one root before it keeps the best iterate.
constexpr int kMaxRootIterations = 500;
// Newton iterations that polish each root against the undeflated polynomial.
constexpr int kMaxRootPolishIterations = 8;
// Restarts from a rotated starting point when the derivative vanishes at an iterate.
constexpr int kMaxRootRestarts = 8;
// Roots within this distance (times max(1, |r|)) are tried as one multiple root.
constexpr double kRootClusterRadius = 1e-3;
// A cluster is accepted as one multiple root when its mean's backward error is at most this.
constexpr double kRootClusterBackwardError = 1e-12;

// ---- The formatter (printf-style over char16_t and char)

// Widest field and longest integer precision a format may ask for: "%999999999d" is cut here
// instead of padding a gigabyte.
constexpr int kMaxFormatWidth = 100000;
// Leading zeros an integer precision adds at most (more than any 64-bit number has digits).
constexpr int kMaxFormatIntegerZeros = 64;
// Digits after the point of a floating-point conversion at most: DBL_MAX in fixed notation with
// it still fits the conversion buffer below.
constexpr int kMaxFormatFloatPrecision = 500;
// The conversion buffer of one floating-point number: 309 integer digits, the point and the
// precision, with room to spare.
constexpr int kFormatFloatBufferSize = 1100;
static_assert(kFormatFloatBufferSize > 309 + 1 + kMaxFormatFloatPrecision + 8, "a fixed DBL_MAX must fit");
// Digits of a 64-bit integer in any base the formatter prints (octal needs 22), and its body with
// the leading zeros.
constexpr int kFormatIntegerDigits = 72;
constexpr int kFormatIntegerBodySize = kFormatIntegerDigits + kMaxFormatIntegerZeros + 24;
// Digits a number's text writes at most: 17 name every double, and a text with more writes digits
// no double holds (the fixed form of 1e70 has 71 of them, 54 past the double's own).
constexpr int kMaxNumberTextDigits = 17;

// ---- Parameter expressions

// Token buffer of the parser, terminator included; a longer token is read whole but cut.
constexpr int kExpressionTokenCapacity = 256;
// Buffer of the token that ExpressionUsesName reads after an identifier.
constexpr int kExpressionLookaheadCapacity = 16;
// Nesting of the recursive parser (operators of one level plus function calls): deeper texts fail
// instead of overflowing the stack.
constexpr int kMaxExpressionDepth = 256;

// ---- Nonlinear characteristics

// Most points a combination may build into a step table (a saturated quantizer); beyond it the
// combination stays a chain of the two characteristics.
constexpr int32_t kCombineTablePoints = 100000;


// ---- Blocks, ports and the scheme stream
// Coordinates and route offsets read from a record lie within ±kMaxSchemeCoordinate, sizes within
// 0..kMaxBlockSize, so that sums of a few of them (connectors, link corners, bounds) fit in int32.
constexpr int32_t kMaxSchemeCoordinate = 1 << 28;
constexpr int32_t kMaxBlockSize = 1 << 20;


// ---- Macro blocks and scheme nesting
// Inner schemes below a root that a load accepts (each level costs stack in Load, Check, Reset).
constexpr int kMaxMacroNesting = 64;
// Inner steps a macro block with its own tick may take within one outer step.
constexpr int64_t kMaxMacroInnerTicks = 1000000;
// Port index a macro port block may claim when its inner scheme is loaded.
constexpr int32_t kMaxMacroPortIndex = 65535;

// ---- Path solver
// Signals on one contour the solver takes: its system holds n × (n + 1) transfer functions and
// eliminates in O(n³) of them, so a larger contour is refused as lack of memory.
constexpr int kMaxPathSignals = 1000;

// ---- Text tables (pasted and imported)
// Of each this many characters of an unmarked UTF-16 text, more than one have a high byte that is
// a zero or its alphabet's: a table's digits, separators and line ends are ASCII, whatever letters
// its heading holds (Chinese ones too). A stray zero in a few 8-bit bytes falls short of it.
constexpr int64_t kUtf16RegularShare = 2;
// The longest HTML character entity read ("&thinsp;", "&#x2212;"); a longer one is text as it stands.
constexpr int kHtmlEntityChars = 10;



}  // namespace limits
