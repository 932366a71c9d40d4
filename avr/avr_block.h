// blk::AVR, the scheme block that runs a simulated AVR microcontroller: its inputs and outputs
// exchange voltages with package pins named in their descriptions, each step runs the CPU clocks
// the step holds, and the record keeps the model, clock, supply, firmware path, symbols and the
// program memory and EEPROM images.
//
// The part description of `modelName` is "<model>.xml" in the AVR folder (GetAvrFolder).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avr/avr.h"
#include "model/block.h"
#include "model/named_ports.h"

// Called before each instruction with its user data and the step time not yet run; false ends
// the step at once (the debugger's breakpoints).
using AvrDebugHook = bool (*)(void* data, double remainingTime);

namespace blk {

class AVR : public Block, public NamedPorts {
 public:
  static constexpr int32_t kInitialWidth = 300;
  static constexpr int32_t kInitialHeight = 40;

  // A block without ports, model or firmware; null when memory runs out.
  static Block* Create(Scheme* scheme);
  explicit AVR(Scheme* scheme);
  ~AVR() override;
  const char* GetClassName() const override { return "AVR"; }

  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  // "Задайте частоту AVR!" unless the frequency is finite, above 0 and at most
  // limits::kMaxFrequency; where a user runs the scheme, lowers a calculation step above ten clock
  // periods to one period.
  bool CheckParams() override;
  // Reloads changed firmware, (with a user) asks before a step above a thousand clock periods,
  // maps the ports onto pins and resets the microcontroller.
  bool Reset(double dt) override;
  void Tick(double dt) override;
  // A thousand clock periods.
  double GetMaxDT() override;
#ifdef DALV_UI
  // White, with a green "AVR".
  void Draw(CQelPainter* painter) override;
  // The AVR dialog (avr/avr_dialog_ui.h), modal.
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif

  // Grow or shrink the ports (0 or less removes them all), then FitToPorts.
  void SetInputCount(int32_t n);
  void SetOutputCount(int32_t n);
  // Width from the widest input and output names (at least 10 each) + 90 where text can be
  // measured, height max(40, 24 × ports + 20); then the connectors.
  void FitToPorts();
  void FitToPortNamesGiven() override { FitToPorts(); }
  // The first pin whose whole name equals the description (converted to UTF-8), 0 when none.
  int32_t FindPin(const char16_t* description) const;
  // The part description file of `modelName`; empty when there is none or the name could leave
  // the folder ('\\', '/', ':' or "..").
  std::u16string GetPartDescriptionPath() const;
  // Reads the part description of `modelName` into the microcontroller (its saved package chosen
  // when the file lists it). False when the file cannot be read.
  bool LoadPartDescription();
  // 0 when there is no firmware path, no such file, or its time stamp is the loaded one or one
  // that failed to load; else the answer to "Перезагрузить обновленный hex-файл?" (1 yes, 0 no,
  // and with `allowCancel` -1 cancel); without a user, 1.
  int CheckHexReload(bool allowCancel);
  // Reads the firmware file `path` into program memory and its map file into the symbols;
  // `beforeChange`, when given, runs once the file has read well, just before the block changes.
  // Then `hexPath` is `path` and `hexFileTime` its time stamp. False (after its message) when the
  // file cannot be read or holds a damaged record: the block is left as it was, its path, program
  // and symbols; a failed version of the block's own file is not offered for a reload again.
  bool LoadHexFrom(const char16_t* path, bool showNotices, const std::function<void()>& beforeChange = nullptr);
  // LoadHexFrom the block's own `hexPath`.
  bool LoadHex(bool showNotices) { return LoadHexFrom(hexPath, showNotices); }

  double clockAccumulator = 0.0;
  std::vector<int32_t> inputPins;
  std::vector<int32_t> outputPins;
  std::unique_ptr<avr::AVR> avr;  // about 330 KB: on the heap
  char16_t* hexPath = nullptr;    // owned (malloc)
  int64_t hexFileTime = 0;
  // The time stamp of the version of `hexPath` that last failed to load (not saved): a damaged
  // file is asked about once, not at every run and every opening of the dialog.
  int64_t failedHexTime = 0;
  // Every firmware load counts, failed ones too: a debugger sees that a run's reset reloaded.
  int32_t firmwareLoads = 0;
  void* debugHookData = nullptr;
  AvrDebugHook debugHook = nullptr;
  char16_t* modelName = nullptr;  // owned (malloc)

 private:
  bool LoadPorts(CStream* stream);
  bool LoadSymbols(CStream* stream);
  bool LoadMemories(CStream* stream);
  bool SaveSymbols(CStream* stream);
  // Rebuilds inputPins and outputPins and tells the core which pins connected inputs drive.
  bool MapPorts();
};

}  // namespace blk

// Where tests keep the part descriptions (with its trailing separator); empty restores the search.
void SetAvrFolderForTests(const std::u16string& folder);
// The folder of the part descriptions and the debugger's pictures, with its trailing separator:
// the one a test set, else "AVR" beside the host executable, else beside the module holding this
// code (the engine library); the first when neither exists.
std::u16string GetAvrFolder();
// The models of the part descriptions in GetAvrFolder(): the ".xml" files' names without the
// extension, sorted without case, since listings come in different orders on different systems.
std::vector<std::u16string> ListAvrModels();

// Registers the AVR block's creator with the palette.
void RegisterAvrBlocks();
