// blk::DLLBlock: a block whose behaviour comes from a plug-in DLL. It holds a reference on its
// plug-in library, the plug-in's block of the chosen kind, the ports and parameters that the kind's
// create function declared (parameter values live in the plug-in's memory), and its caption.
//
// Record: int32 id, x, y; the plug-in path (wide string, empty without a library); the kind id
// (8-bit string); int32 input count and each input's link record; int32 parameter count and per
// parameter a type byte (0 bool, 1 choice, 2 text) with its value; then, only with a plug-in
// block, int32 data size and the plug-in's own bytes. Size, outputs and names are rebuilt by the
// kind's create function.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "comm/plugin.h"
#include "model/block.h"

namespace blk {

class DLLBlock : public Block {
 public:
  static constexpr int32_t kInitialWidth = 300;
  static constexpr int32_t kInitialHeight = 40;

  static Block* Create(Scheme* scheme);
  explicit DLLBlock(Scheme* scheme);
  // Destroys the plug-in block, then releases the library.
  ~DLLBlock() override;
  const char* GetClassName() const override { return "DLLBlock"; }

  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  // Without a plug-in block: its message and false; else the plug-in's answer.
  bool Reset(double dt) override;
  void Tick(double dt) override;
  double GetMaxDT() override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
  // Placing the block opens its dialog at once.
  void OnInsert() override;
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif

  // Takes a reference on `newLibrary` (may be null) and drops the one on the old library; the
  // plug-in block of the old one is destroyed first.
  void SetLibrary(PluginLibrary* newLibrary);
  // Destroys the plug-in block (if any) with the parameters that point into it, and forgets the
  // kind.
  void DestroyPluginBlock();
  // Runs the kind's create function with fresh port counters; false (no plug-in block, no
  // parameters) when it gives null. Ports beyond those it declared are removed.
  bool CreatePluginBlock(const PluginBlockKind& kind);
  // Height 20 · (max(inputs, outputs) + 1), width from the widest names + 150 where text can be
  // measured; then the connectors.
  void FitToPortNames();

  // ---- What the host table does for the plug-in
  int32_t DeclareInput(const char16_t* name, const char16_t* description);
  int32_t DeclareOutput(const char16_t* name, const char16_t* description);
  double InputValue(int32_t index) const;
  void SetOutputValue(int32_t index, double value);
  Parameter* AddDoubleParameter(const char16_t* caption, double* value, double minimum, double maximum);
  Parameter* AddIntParameter(const char16_t* caption, int32_t* value, int32_t minimum, int32_t maximum);
  Parameter* AddChoiceParameter(const char16_t* caption, int32_t* value, const char16_t* choices);
  Parameter* AddBoolParameter(const char16_t* caption, dalv_bool* value);

  PluginLibrary* library = nullptr;
  const char* kindId = nullptr;  // the kind's own id text (the plug-in's)
  std::u16string caption = u"DLL";
  void* pluginBlock = nullptr;
  // The create function's running port counts.
  int32_t nextInput = 0;
  int32_t nextOutput = 0;
  // While the kind's create function runs: the only time the host table declares ports and
  // parameters for the block.
  bool creating = false;

 private:
  bool SaveParameters(CStream* stream);
  bool LoadInputs(CStream* stream);
  bool LoadParameters(CStream* stream);
  bool SavePluginData(CStream* stream);
  bool LoadPluginData(CStream* stream);
  void DeleteParameters();
  // Captions and choice lists copied from the plug-in (parameters keep pointers to them).
  const char16_t* KeepText(const char16_t* text);
  std::deque<std::u16string> texts_;
};

}  // namespace blk

// Registers the plug-in block's creator with the palette.
void RegisterPluginBlock();
