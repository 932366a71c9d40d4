// Macro blocks: a block holding an inner scheme, with port blocks inside it (macro inputs and
// outputs) that stand for the macro block's own inputs and outputs. Macro blocks nest.
#pragma once
#include <cstdint>
#include <vector>

#include "model/block.h"
#include "model/named_ports.h"

namespace blk {

class MacroInput;
class MacroOutput;

class Macro : public Block, public NamedPorts {
 public:
  static Block* Create(Scheme* scheme);
  // 220 × 80, no ports, caption "Макроблок", an inner scheme sharing this scheme's variables.
  explicit Macro(Scheme* scheme);
  ~Macro() override;
  const char* GetClassName() const override { return "Macro"; }

  // int32 input count, int32 output count, the common record, caption, own tick, inner stream.
  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  bool CheckParams() override;
  bool Reset(double dt) override;
  void Tick(double dt) override;
  double GetMaxDT() override;
  // The path through the inner scheme from port block `input` to port block `output`
  // (macro_analysis.cpp): the constant 0 when the path fails or the ports lack their blocks.
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
  // The same path's nonlinear part, or null; the solver's failure reaches the caller.
  Nonlinearity* GetNonlinearity(int input, int output) override;
  Scheme* GetInnerScheme() override { return inner; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif

  // Whether the inner scheme steps with its own tick (finite and positive).
  bool HasOwnTick() const;
  // Sets the port counts (new ports unnamed, port-block entries empty; removed outputs disconnect
  // their readers); false when a count is negative.
  bool SetPortCounts(int32_t inputCount, int32_t outputCount);
  // Height max(80, 20 × (ports + 1)), then LayoutPorts.
  void UpdateHeight();
  // The port blocks, which show the names, fit them.
  void FitToPortNamesGiven() override;
  // Removes port `index` and its entry; later ports and their port blocks move down one index.
  void RemoveInputPort(int32_t index);
  void RemoveOutputPort(int32_t index);
  // Removes every port that no port block claims (after the inner scheme was loaded).
  void TrimPorts();
  // A port block claims port `index` (the port list grows to hold it) and takes the index. False,
  // leaving the block unattached, for a negative or too large index or a port already claimed.
  bool ClaimInputPort(MacroInput* port, int32_t index);
  bool ClaimOutputPort(MacroOutput* port, int32_t index);

  double accumulated = 0.0;
  std::vector<MacroInput*> inputPorts;    // always one entry per input
  std::vector<MacroOutput*> outputPorts;  // always one entry per output
  char16_t* caption = nullptr;            // owned
  Scheme* inner = nullptr;                // owned
  double ownTick = -1.0;

 private:
  // While the inner scheme loads, the port indexes a port block may claim: every port costs at
  // least a few bytes of the inner stream, so a hostile index cannot create ports from nothing.
  int64_t loadingPortRoom_ = -1;

  // Keeps the port-block arrays as long as the port lists.
  void SyncPortArrays();
};

class MacroInput : public Block {
 public:
  static Block* Create(Scheme* scheme);
  // 20 × 20, one output described "Вход с основной схемы".
  explicit MacroInput(Scheme* scheme);
  ~MacroInput() override;
  const char* GetClassName() const override { return "MacroInput"; }
#ifdef DALV_UI
  void OnInsert() override;
  void Draw(CQelPainter* painter) override;
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif
  // Removes its port from the macro block, then itself.
  void Delete() override;
  void Tick(double dt) override;
  // Common record, int32 port index, int32 width, the port's name.
  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  // The macro block whose input this block stands for, or null.
  Macro* GetAttachedMacro() const;
  // A newly placed port block becomes the macro's next input, named "Вх<n>", its width fitted to
  // the name; false (unattached) when its scheme belongs to no macro.
  bool AttachAsNewPort();
  // Width: the port's name in "Arial" of height -12 plus 22 (22 unattached or unnamed).
  void FitWidthToName();
  // The name of the macro input this block stands for, or null when unattached.
  const char16_t* GetPortName() const;

  int32_t portIndex = -1;
};

class MacroOutput : public Block {
 public:
  static Block* Create(Scheme* scheme);
  // 20 × 20, one input described "Выход в основную схему".
  explicit MacroOutput(Scheme* scheme);
  ~MacroOutput() override;
  const char* GetClassName() const override { return "MacroOutput"; }
#ifdef DALV_UI
  void OnInsert() override;
  void Draw(CQelPainter* painter) override;
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif
  void Delete() override;
  void Tick(double dt) override;
  // Common record, int32 port index, the port's name.
  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  Macro* GetAttachedMacro() const;
  // As the macro input's, with "Вых<n>" and the name's width + 14.
  bool AttachAsNewPort();
  // Width: the port's name + 14 (14 unattached or unnamed).
  void FitWidthToName();
  const char16_t* GetPortName() const;

  int32_t portIndex = -1;
};

}  // namespace blk

void RegisterMacroBlocks();
