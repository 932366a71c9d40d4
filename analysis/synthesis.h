// Structure and controller synthesis: a factored W(s) becomes a chain of typical blocks on a scheme
// (with PID and PI sections where the numerator sits over a power of s), and a controlled object
// becomes the controller 1/(T s W(s)), built as a cascade where it has a PID or PD shape.
#pragma once
#include <cstdint>

#include "model/factor_forms.h"
#include "model/transfer_function.h"

class Scheme;
namespace blk {
class Block;
}

// True when the factored W(s) needs no block: no factor, no delay and a gain of exactly 1, which
// the synthesis would leave as an empty scheme.
bool NeedsNoBlock(const FactoredTransferFunction& f);

// The user's answer to "is the structure a controller?": Cancel, No, or Yes with its time constant.
enum class ControllerAnswer { kCancel, kNo, kYes };

// Asks the question (and on Yes the time constant, offered as `time`, which receives the answer).
class ControllerQuestion {
 public:
  virtual ~ControllerQuestion() = default;
  virtual ControllerAnswer Ask(double& time) = 0;
};

// The working record of one synthesis: the cursor where the next block goes and the block whose
// output feeds it.
class StructureBuilder {
 public:
  StructureBuilder(Scheme* target, double controllerTime, ControllerQuestion* question);

  // The chain for f (its factors are used up); false when a block cannot be made or set, a factor
  // has no typical block, or the controller question was cancelled.
  bool Build(FactoredTransferFunction& f);
  // Places a block at the cursor, linked from the previous block, and makes it the previous one;
  // a null block gives null.
  blk::Block* Place(blk::Block* block);
  // A "Comment" with the text over the previous block, not linked and not previous.
  blk::Block* AddComment(const char16_t* text);
  // Decides the controller time when it is 0: false for Cancel; No makes it -1, Yes the answer's T
  // (also stored in g_controllerTime). A null question answers No.
  bool AskController();

  double controllerTime;
  int32_t cursorX;
  int32_t cursorY;
  blk::Block* previous = nullptr;
  Scheme* scheme;

 private:
  blk::Block* Make(const char* className);
  blk::Block* MakeGain(const char* className, double k);
  blk::Block* PlaceUnchained(blk::Block* block);
  blk::Block* PlaceSummator(int inputs);
  // The whole part of `power` blocks of the class in a row, the first with the gain k (which it
  // uses up), the others 1.
  void PlaceRow(const char* className, double power, double& k);
  // One block with the gain k (used up) and the time constant t; null when it cannot be made.
  blk::Block* PlaceWithTimeConstant(const char* className, double& k, double t);
  void BranchStart(int32_t up);
  void BranchReturn(int32_t offset);
  void SectionStart();
  void Connect(blk::Block* to, int input, blk::Block* from, bool shortRoute);
  bool SetValue(blk::Block* block, const char16_t* caption, double value);
  void LowerPowerOfS(FactoredTransferFunction& f);

  bool TryCascadePid(FactoredTransferFunction& f);
  bool TryCascadePi(FactoredTransferFunction& f);
  bool ExtractPid(FactoredTransferFunction& f, double& k);
  bool AddPid(double p, double i, double d);
  bool AddPi(double p, double i);
  bool AddSecondOrderZero(double k, double a, double b);
  bool AddPolarZero(double k, double r, double phi);
  bool ParallelPid(double p, double i, double d, bool withProportional, bool afterLowerRow);
  bool ParallelPi(double p, double i, bool afterLowerRow);
  bool BuildCascade(double positionGain, double derivativeGain, double feedbackGain, double p, double i, double d,
                    bool pid);

  bool failed_ = false;
  ControllerQuestion* question_;
  blk::Block* savedPrevious_ = nullptr;
  int32_t savedX_ = 0;
  int32_t savedY_ = 0;
};

// Builds the chain of f in target (controller time below 0: plain; 0: asks where a controller
// shape is found; above 0: controller). f's factors are freed before it returns.
bool SynthesizeStructure(Scheme* target, FactoredTransferFunction& f, double controllerTime,
                         ControllerQuestion* question = nullptr);

// The controller for the object W_o with T = g_controllerTime: C = 1/(T s W_o(s)) (the object's
// delay negated), factored by the one route and built in controller mode.
bool SynthesizeController(Scheme* target, const TransferFunction& object);
