// The pulse counter "CT2", the priority encoder "CD" and the decoder "DC": logic blocks whose ports
// follow their settings (a number or binary outputs, a user-set count of inputs or outputs).
#pragma once
#include <cstdint>

#include "model/block.h"

namespace blk {

class Counter : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Counter(Scheme* scheme);
  const char* GetClassName() const override { return "Counter"; }
  // int32 output count, then the common record.
  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  // In binary mode the minimum is 0 (the outputs are the count's bits), then the parameters' checks.
  bool CheckParams() override;
  bool Reset(double dt) override;
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif

  // n outputs (n <= 0 counts as 1): outputs beyond n are deleted (their readers disconnected),
  // missing ones appended without texts. Connector positions are not recomputed.
  bool SetOutputCount(int32_t n);
  // The outputs, their texts, the height and the connectors for the current mode and maximum.
  void ConfigureOutputs();
  // The count onto the outputs: its bits as 5.0 / 0.0, or the number itself.
  void UpdateOutputs();
  // The wrap-around minimum: 0 in binary mode, whatever the minimum's text says.
  int32_t EffectiveMinimum() const { return binary ? 0 : minimum; }

  bool previousUp = false;
  bool previousDown = false;
  int32_t count = 0;
  int maximum = 255;
  int minimum = 0;
  bool binary = false;

 private:
  // Names, descriptions and the reset input's place for the outputs as they are.
  void LabelPorts();
};

class Coder : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Coder(Scheme* scheme);
  const char* GetClassName() const override { return "Coder"; }
  // int32 input count, the binary flag byte, then the common record.
  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif

  // n inputs named by their number from 1; height max(40, 15·n + 10).
  bool SetInputCount(int32_t n);
  // One number output, or the bits of the input number.
  void ConfigureOutputs();

  bool binary = false;
};

class Decoder : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Decoder(Scheme* scheme);
  const char* GetClassName() const override { return "Decoder"; }
  // int32 output count, the binary flag byte, then the common record.
  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif

  // m outputs (m < 1 counts as 1) named by their number from 1; height max(40, 15·m + 10).
  bool SetOutputCount(int32_t m);
  // k inputs, new ones without texts.
  bool SetInputCount(int32_t k);
  // One number input, or the bits of the output number.
  void ConfigureInputs();

  bool binary = false;
};

// The smallest k >= 1 with v < 2^k (1 for v <= 1).
int32_t BitLength(int64_t v);

}  // namespace blk

// Registers the three classes' creators with the palette.
void RegisterCounterBlocks();
