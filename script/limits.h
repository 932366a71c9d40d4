// Named limits of the script interpreter: every bound on script text, values and the work a script
// may make the engine do lives here.
#pragma once
#include <cstddef>
#include <cstdint>

namespace script_limits {

// ---- Lexer

// Characters of a string constant that are kept; the rest is read and dropped.
constexpr int kMaxStringConstant = 4096;
// Characters of a name: the first one and up to 64 more; a longer name goes on as the next token.
constexpr int kMaxNameLength = 65;
// Characters of a number token: its first digit and up to 64 more.
constexpr int kMaxNumberLength = 65;

// ---- Values

// Characters of the text form of a non-string value used by the operators (a 64-byte buffer).
constexpr int kValueTextBuffer = 64;
// Slots of an array are allocated in steps of this many.
constexpr int kArrayCapacityStep = 16;
// Fields of an object are allocated in steps of this many.
constexpr int kObjectCapacityStep = 4;
// Longest array an engine makes: a script cannot ask for gigabytes through one index or length.
constexpr int32_t kMaxArrayLength = 1 << 26;
// Largest binary an engine makes.
constexpr int32_t kMaxBinarySize = 1 << 30;
// Longest string an engine makes (by concatenation): a doubling loop fails on the allocation path
// instead of exhausting memory.
constexpr size_t kMaxStringLength = size_t(64) << 20;

// ---- Expressions and statements

// Largest array index the evaluator accepts ("Array index to big" above it).
constexpr int32_t kMaxArrayIndex = 1000000;
// Script function calls (and includes, and timer codes) running at once.
constexpr int kMaxCallDepth = 512;
// Nested evaluations and statements within one call level: deeper text is "too complex".
constexpr int kMaxNesting = 1024;
// Nested evaluations and statements of all call levels together: keeps the native stack bounded
// however the call depth and the nesting within each call combine. A level takes about 350 bytes
// of stack (1.4 KB under AddressSanitizer), so the deepest run stays near 1.5 MB (6 MB with the
// sanitizer): within a thread's default stack. 512 nested calls of plain functions use about half.
constexpr int kMaxTotalNesting = 4096;
// Whole turns `lead` takes off one at a time (about a millisecond); a larger argument is reduced
// as a remainder instead.
constexpr double kMaxLeadTurns = 1 << 20;
// Statements a script may run between two synchronisations.
constexpr int32_t kMaxStatementsWithoutSync = 50000;
// Buffer of messages formatted with a name or a delimiter ("Expected \"%s\"").
constexpr int kMessageBuffer = 256;

// ---- Devices

// Bytes a device queue holds: a write finding this many waiting adds nothing, a received byte
// finding this many is dropped.
constexpr int32_t kMaxDeviceQueue = 1000000;
// Characters of the port names OpenUART takes.
constexpr size_t kMaxDevicePortName = 127;
// Bytes of one line Read takes before it stops without a CR.
constexpr int32_t kMaxReadLine = 4095;

// ---- Files

// Longest joined include path; a longer one is refused, never cut.
constexpr size_t kMaxIncludePath = 259;
// Largest script file an include reads.
constexpr int64_t kMaxScriptFileSize = int64_t(64) << 20;

// ---- Code editor

// Whole-text snapshots the editor's undo ring holds.
constexpr int kUndoRingSize = 32;
// Tabs an indentation step writes at most.
constexpr int kMaxIndentTabs = 127;
// Pixel offsets are summed in 64 bits and clamped to this before they reach GDI or a scroll bar,
// whose coordinates are 32-bit (and narrower in places on older systems).
constexpr int64_t kMaxPixelOffset = int64_t(1) << 27;
// Characters of the word under the mouse that the debugger looks up (names are shorter anyway).
constexpr size_t kMaxHoverWord = 127;

}  // namespace script_limits
