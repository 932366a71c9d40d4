// The incremental quadrature encoder (shaft angle to the phase-shifted channels A and B) and the
// decoder that counts their edges up or down by the direction of rotation.
#pragma once
#include <cstdint>

#include "model/block.h"

namespace blk {

class QuadroEncoder : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit QuadroEncoder(Scheme* scheme);
  const char* GetClassName() const override { return "QuadroEncoder"; }
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  bool invert = false;
  double period = 0.1;  // input change of one full period of the channels
  double level0 = 0.0;
  double level1 = 5.0;
};

class QuadroDecoder : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit QuadroDecoder(Scheme* scheme);
  const char* GetClassName() const override { return "QuadroDecoder"; }
  bool Reset(double dt) override;
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  uint8_t state = 0;  // the last code counted, 0..3
  int initialCount = 0;
  bool invert = false;
  double threshold = 0.5;
};

}  // namespace blk

// Registers both classes' creators with the palette.
void RegisterQuadratureBlocks();
