// The generation driver: turns the contour between two view points into controller code by
// walking the signal path from the end point back to the start point and letting every block on
// it emit its operations through a codegen::Language.
#pragma once
#include <cstdint>
#include <map>

class CMemoryStream;
namespace blk {
class Output;
class Point;
}  // namespace blk

namespace codegen {

class Language;

// Working state of one output during a generation. Marks: 0 unvisited, -1 being visited, 1 used
// once, 2 used more than once or on a loop, 3 named (set during emission). The point number is 0
// until the output gets a "point%d" name: positive for a local, negative for a loop's global.
struct OutputMark {
  int32_t mark = 0;
  int32_t point = 0;
};
// Kept by the driver, never in the outputs themselves, so a generation leaves the scheme's
// simulation values and path numbers untouched.
using ContourMarks = std::map<const blk::Output*, OutputMark>;

// Generates the controller for the contour from the start point's source to the end point's
// source. The start point's scheme is checked first (a failing block is shown, nothing else);
// every other failure shows its message with the caption "Ошибка". Returns the program text
// (owned by the caller) or null. `language` has its period and options set.
CMemoryStream* GenerateContourCode(blk::Point* start, blk::Point* end, Language* language);

// Marks every output upstream of `output`, the walk stopping at `start` (and at the depth limit).
void MarkContour(ContourMarks& marks, const blk::Output* start, const blk::Output* output);

// Emits `output`'s value onto the language's stack: its inputs first, then its block's code.
// False ends the generation, also for a contour deeper than the limit.
bool EmitOutput(ContourMarks& marks, Language* language, const blk::Output* start, const blk::Output* output);

}  // namespace codegen
