// Scheme geometry shared by blocks, links and the editor: points and rectangles in scheme pixels
// and the hit-test request with its result.
#pragma once
#include <cstdint>

struct SchemePoint {
  int32_t x;
  int32_t y;
};

// Right and bottom are exclusive, as in a Windows RECT.
struct SchemeRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// What a hit test found.
enum HitKind : int32_t {
  HIT_NONE = 0,
  HIT_BLOCK = 1,
  HIT_INPUT = 2,
  HIT_OUTPUT = 3,
  HIT_LINK_PORT_LEVEL = 4,  // a run at the level of a port: cannot be dragged
  HIT_LINK_X1 = 5,          // the run placed by the route's x1
  HIT_LINK_X2 = 6,          // the run placed by the route's x2
  HIT_LINK_Y = 7,           // the run placed by the route's y
};

// What a hit test may report.
enum HitFilter : int32_t {
  HIT_ANYTHING = 0,
  HIT_ONLY_BLOCKS = 1,
  HIT_ONLY_INPUTS = 2,
  HIT_ONLY_OUTPUTS = 3,
  HIT_ONLY_LINKS = 4,
};

// The caller sets x, y, the largest distance it accepts and the filter, kind 0 and object null;
// each closer candidate replaces kind and object and lowers the distance.
struct HitInfo {
  int32_t x = 0;
  int32_t y = 0;
  int32_t distance = 0;
  int32_t kind = HIT_NONE;
  int32_t filter = HIT_ANYTHING;
  void* object = nullptr;  // blk::Block (kind 1), blk::Input (2, 4-7) or blk::Output (3)
};
