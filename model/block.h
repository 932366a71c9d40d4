// blk::Block, the base of every block on a scheme: its place in the scheme's list, flags, id,
// rectangle, ports and parameters, the virtual operations through which the scheme, the editor,
// the analyses and code generation use it, and the common block record that starts its saved data.
//
// Writing a block class:
//   class Gain : public blk::Block {
//    public:
//     static blk::Block* Create(Scheme* scheme) { return new (std::nothrow) Gain(scheme); }
//     const char* GetClassName() const override { return "Gain"; }   // the registry's name
//     explicit Gain(Scheme* scheme) : Block(scheme) {
//       new blk::Input(this, nullptr, nullptr);
//       new blk::Output(this, nullptr, nullptr);
//       blk::Parameter::InitDouble(this, u"Коэффициент", &k, 0, 0, 1.0);  // order = file format
//       LayoutPorts();
//     }
//     void Tick(double) override { OutputValue(0) = k * InputValue(0); }
//     double k = 1.0;
//   };
// The scheme evaluates the parameter texts (EvaluateParams) after Load and before a run, checks
// them (CheckParams), then calls Reset(dt) once and Tick(dt) every step; Tick must not allocate.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "model/geometry.h"
#include "model/ports.h"

class CStream;
class Scheme;
class TransferFunction;
class Nonlinearity;
namespace codegen {
class Language;
}
#ifdef DALV_UI
class CQelPainter;
#endif

namespace blk {

class Parameter;

// Block flags; none is saved.
enum : uint32_t {
  BLOCK_NO_DIALOG = 0x1,         // the editor offers no property dialog
  BLOCK_MAY_BE_NONLINEAR = 0x2,  // the path solver may treat the block as a nonlinear gain
  BLOCK_AS_NONLINEAR = 0x4,      // treated as a nonlinear gain in the current path analysis
  BLOCK_REVERSE_INPUTS = 0x8,    // code generation emits the inputs from the last to the first
  BLOCK_SELECTED = 0x80,
  BLOCK_PROTECTED = 0x100,       // the editor may not cut or delete it
};

// Called with its user value just before a dialog changes the block (the editor's undo snapshot).
using ChangeCallback = void (*)(void* userValue);

class Block {
 public:
  static constexpr int32_t kDefaultWidth = 80;
  static constexpr int32_t kDefaultHeight = 50;
  static constexpr double kNoStepLimit = 1e10;

  // Flags 0, at (0, 0), 80 × 50, the next id, appended to the scheme's list when scheme is set.
  explicit Block(Scheme* scheme);
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  // Frees the ports and parameters and leaves the scheme's list; inputs of other blocks that read
  // this block's outputs are not touched (Delete does that).
  virtual ~Block();
  // Blocks live in memory of their own, one after another as they are made, so that a scheme's
  // tick walks its blocks in address order (see model/block_memory.h).
  static void* operator new(size_t size);
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* memory) noexcept;
  static void operator delete(void* memory, const std::nothrow_t&) noexcept;
  // Values back into the parameters' expression texts.
  virtual void ParamsToText();
  // Removes the block from an edited scheme: disconnects every reader of its outputs, then
  // destroys it. The block no longer exists afterwards.
  virtual void Delete();
  // Emits the block's computation; the base reports that the block has none and fails.
  virtual bool GenerateCode(codegen::Language* language);
  // Records the block's body when the best distance so far is 5 or more (kind 1, distance 4).
  virtual void HitTest(HitInfo& hit);
  // The common block record; derived classes append their own fields.
  virtual bool Save(CStream* stream);
  virtual bool Load(CStream* stream);
  // Parameter texts to values, clamped silently.
  virtual void EvaluateParams();
  // Texts to values with the range check and its message; false at the first failure, which
  // `failedParameter` then names (null when no parameter is to blame).
  virtual bool CheckParams();
  // Prepares a run with step dt: the base zeroes the outputs. False (after a message) refuses dt.
  virtual bool Reset(double dt);
  // One step of dt: reads the inputs, sets the outputs (its own only). The base does nothing.
  virtual void Tick(double dt);
  // Tick as a scheme's run calls it while its output values lie in tick order in one array:
  // `previous` is the value of the slot just before the block's first output slot (the last one the
  // blocks ticked before have written); returns the value of the block's last slot (`previous` when
  // it has no output). The base ticks and reads that back. The common kinds take an input that reads
  // the slot before from `previous` (PassedInputValue): a chain of blocks then hands its values on in
  // registers instead of reading each one back from memory just written.
  virtual double TickPassing(double dt, double previous);
  // The largest step at which the explicit step stays sound.
  virtual double GetMaxDT();
  // From input to output: the base gives 1 from input 0 to output 0, else 0.
  virtual void GetTransferFunction(TransferFunction& result, int input, int output);
  // A new characteristic owned by the caller, or null (the base: no static characteristic).
  virtual Nonlinearity* GetNonlinearity(int input, int output);
  virtual Scheme* GetInnerScheme();
  // Whether an expression text of a parameter refers to the variable `name`.
  virtual bool UsesName(const char16_t* name);
  // The class name the scheme stream stores and the registry finds (8-bit, no namespace).
  virtual const char* GetClassName() const = 0;
#ifdef DALV_UI
  // Once, after the user has placed the block; a view point may destroy itself here.
  virtual void OnInsert();
  virtual void Draw(CQelPainter* painter);
  // The standard parameter dialog when the block has parameters; the modal result.
  virtual int PropertyDialog(ChangeCallback onChange, void* userValue);

  // Drawing helpers, in scheme pixels.
  void DrawBox(CQelPainter* painter, uint32_t colour);
  void DrawEllipse(CQelPainter* painter);
  void DrawCaption(CQelPainter* painter, const char16_t* text, uint32_t colour);
  void DrawAxes(CQelPainter* painter);
  void DrawPorts(CQelPainter* painter);
#endif

  // What a tick reads and writes: the value input i reads, output i's value. The first ports are
  // reached through pointers the block keeps current, with one load from the block.
  double InputValue(size_t i) const {
    return i < kDirectPorts ? *inputSources_[i] : inputs[i]->GetValue();
  }
  double& OutputValue(size_t i) { return i < kDirectPorts ? *outputSlots_[i] : *outputs[i]->value.Slot(); }
  // InputValue inside TickPassing: `previous` where input i reads the slot just before output 0's.
  double PassedInputValue(size_t i, double previous) const {
    return i < kDirectPorts && ((passedInputs_ >> i) & 1u) != 0 ? previous : InputValue(i);
  }

  int32_t InputCount() const { return static_cast<int32_t>(inputs.size()); }
  int32_t OutputCount() const { return static_cast<int32_t>(outputs.size()); }
  // Removes a port; later ports move down one index. An output's readers are disconnected first.
  void RemoveInputAt(int32_t index);
  void RemoveOutputAt(int32_t index);
  void RemoveLastInput() { RemoveInputAt(InputCount() - 1); }
  void RemoveLastOutput() { RemoveOutputAt(OutputCount() - 1); }
  // Exchanges two ports' places (indices follow).
  void SwapInputs(int32_t a, int32_t b);
  void SwapOutputs(int32_t a, int32_t b);
  // Called by a port whose source or value has moved (and by a new port).
  void PublishInputSource(const Input* input);
  void PublishOutputSlot(const Output* output);
  // Spreads the connectors: port i of n at (i·height)/n + (height/n)/2, integer arithmetic.
  void LayoutPorts();
  // Size from the port names ("MS Shell Dlg", height -12), then LayoutPorts; where text cannot be
  // measured (the engine library) only the height follows the port counts.
  void FitToPortNames();
  // Widens r to hold the block and the routes of its connected inputs' links.
  void GetBounds(SchemeRect& r) const;
  bool Contains(int32_t px, int32_t py) const;
  // Sets position and size clamped to the sane range of the scheme.
  void SetRect(int32_t left, int32_t top, int32_t w, int32_t h);

 private:
  static constexpr size_t kDirectPorts = PortList<Input>::kInline;
  // First, beside the class pointer: a tick then reads both from one cache line.
  const double* inputSources_[kDirectPorts] = {};
  double* outputSlots_[kDirectPorts] = {};
  // Bit i: input i reads the slot just before output 0's (kept with the pointers above).
  uint8_t passedInputs_ = 0;

 public:
  Scheme* scheme;
  Block* next = nullptr;
  Block* previous = nullptr;
  uint32_t flags = 0;
  int32_t id;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = kDefaultWidth;
  int32_t height = kDefaultHeight;
  const char16_t* displayName = nullptr;  // the registry entry's full name; not owned
  PortList<Input> inputs;
  PortList<Output> outputs;
  Parameter* firstParameter = nullptr;
  // The parameter the last failed CheckParams named: the one whose own check failed, or the first
  // of those a relation between them refused. A dialog puts the user back there.
  Parameter* failedParameter = nullptr;

 protected:
  // A relation between parameters that CheckParams refuses: shows `message` (caption "Ошибка"),
  // names the parameter whose value is `value` in failedParameter; always false.
  bool RefuseParameters(const void* value, const char16_t* message);
  // Reads / writes the common block record alone (derived Load/Save call these around their own
  // fields when they do not simply call the base).
  bool SaveCommon(CStream* stream);
  bool LoadCommon(CStream* stream);

 private:
  // Points the direct pointers at what the first ports hold now (null past the last port).
  void RefreshDirectPorts();
  // passedInputs_ from the direct pointers.
  void NotePassedInputs();
};

// The block's class name (8-bit text).
inline const char* GetBlockClassName(const Block* block) { return block->GetClassName(); }

// Ids: one process-wide counter; a new block takes the next (0 never occurs: 0 means unconnected
// in the scheme stream).
int32_t NextBlockId();
int32_t GetBlockIdCounter();
void SetBlockIdCounter(int32_t value);
// Keeps the counter at least `id`, so a new block never reuses an id already given.
void KeepBlockIdCounterAtLeast(int32_t id);

// Lets a characteristic that refers to a block step it: input 0 driven with x for one step of
// 1e-5, output 0 read (done by the first block constructed).
void InstallCharacteristicStepper();

// Clamps a coordinate or size read from outside into the scheme's sane range.
int32_t ClampCoordinate(int32_t v);
int32_t ClampSize(int32_t v);

// The short text of a number drawn on a block: "K" for NaN, "0" below 1e-15, "%e" below 0.01 or
// above 10000, "%0.0f" from 100, else 3, 2 or 1 decimals below 1, 10 and 100 with trailing zeros
// and point cut. Returns buffer.
char16_t* FormatBlockNumber(char16_t* buffer, size_t size, double x);

// The scheme's font, in which every block's picture writes.
constexpr const char16_t* kBlockFontFace = u"Arial";
constexpr int32_t kBlockFontHeight = -12;

}  // namespace blk
