// The script block: a scheme block programmed in the script language. Its ports and the scheme's
// variables are global variables of the script, which runs on a fiber of its own: each step of the
// block resumes the script, each synchronisation of the script gives the step back.
#pragma once
#include "model/block.h"
#include "model/named_ports.h"
#include "platform/fiber.h"
#include "script/engine.h"

namespace blk {

class IScript : public Block,
                public CScriptEngine::SyncCallback,
                public CScriptEngine::PortHost,
                public NamedPorts {
 public:
  static Block* Create(Scheme* scheme);
  explicit IScript(Scheme* scheme);
  ~IScript() override;
  const char* GetClassName() const override { return "IScript"; }

  bool Save(CStream* stream) override;
  bool Load(CStream* stream) override;
  // Ends a script still running, resets the engine, registers the library, the scheme's
  // variables and the ports, and makes the script's fiber. False when called off the thread's own
  // fiber or on another thread than the one recorded, or when memory or the fiber fail.
  bool Reset(double dt) override;
  // Runs the script up to its next synchronisation (dt unused: the engine's step counts).
  void Tick(double dt) override;
  // Whether the script text holds the name as a whole word: the script reads every scheme
  // variable by name, so a variable it mentions must survive the purge of unused variables.
  // Comments and strings count too (a variable kept too long costs nothing; one lost costs its value).
  bool UsesName(const char16_t* name) override;
#ifdef DALV_UI
  // The default text for a block the user places.
  void OnInsert() override;
  // A white box with the block's picture in its middle.
  void Draw(CQelPainter* painter) override;
  // The script dialog, shown modally; its modal result.
  int PropertyDialog(ChangeCallback onChange, void* userValue) override;
#endif

  // Port lists of the given length (negative counts as 0); false when a port cannot be made.
  bool SetInputCount(int n);
  bool SetOutputCount(int n);
  // Ends a running script (its error flag set, resumed until it unwinds) and frees the fiber and
  // the cell arrays. False (nothing done) off the thread's own fiber or on another thread.
  bool Stop();
  // Replaces the script text with a copy (null for none); false without memory.
  bool SetText(const char* text);
  void OnSync() override;
  // The ports as the script's devices see them.
  int32_t FindInput(const char16_t* name) const override;
  int32_t FindOutput(const char16_t* name) const override;
  double InputValue(int32_t index) const override;
  ScriptValue* OutputCell(int32_t index) const override;
  // The ports' names are the script's globals: inputs and outputs are one list, each name one the
  // lexer reads whole and neither a name of the language nor a scheme variable, nor alike one.
  bool InputsMeetOutputs() const override { return true; }
  OwnNameRule OwnNameRefusals() const override;
  std::u16string UnnamedPortWord(bool isInput) const override { return isInput ? u"in" : u"out"; }
  void FitToPortNamesGiven() override { FitToPortNames(); }
  // A port is read where its global is the one the script finds under its name (no later port has
  // the name: the later shadows the earlier, an output an input), a name the text can spell, and
  // the text mentions it; a name is read where the text mentions it, comments and strings included.
  NamesRead ReadByName() const override;
  // The text's code and comments say each new name wherever they said the old one.
  bool FollowPortRenames(const PortRenames& renames) override;

  fiber::Fiber scriptFiber = nullptr;
  bool finished = true;  // the fiber ran to its end (or none could be made): never switched to
  ScriptValue** inputCells = nullptr;
  ScriptValue** outputCells = nullptr;
  CScriptEngine engine;
  char* scriptText = nullptr;

 private:
  static void FiberProc(void* block);
  void FreeCells();
  bool OnOwnThreadFiber() const;
  fiber::Fiber resumer_ = nullptr;  // the fiber that resumed the script: synchronisation returns there
};

}  // namespace blk

// Registers the script block's creator with the block palette.
void RegisterScriptBlocks();
