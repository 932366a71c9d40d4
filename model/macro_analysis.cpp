// The macro block's transfer function and static characteristic: the path solver run on its inner
// scheme from the port block of an input to the port block of an output.
#include <new>

#include "model/macro.h"
#include "model/nonlinearity.h"
#include "model/path_solver.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/transfer_function.h"

namespace blk {

namespace {

// A view point on the inner scheme that reads a port block's signal, for the solver's start point;
// it leaves the scheme however the solver ends.
class TemporaryStartPoint {
 public:
  TemporaryStartPoint(Scheme* inner, Output* source) : point_(new Point(inner)) {
    point_->inputs[0]->connected = source;
  }
  ~TemporaryStartPoint() { point_->Delete(); }
  TemporaryStartPoint(const TemporaryStartPoint&) = delete;
  TemporaryStartPoint& operator=(const TemporaryStartPoint&) = delete;
  Point* Get() const { return point_; }

 private:
  Point* point_;
};

// The port blocks at both ends of the inner path, when the indices and the ports allow one.
bool FindPortBlocks(const Macro& macro, int input, int output, MacroInput*& from, MacroOutput*& to) {
  if (!macro.inner || input < 0 || output < 0) return false;
  if (static_cast<size_t>(input) >= macro.inputPorts.size() || static_cast<size_t>(output) >= macro.outputPorts.size())
    return false;
  from = macro.inputPorts[input];
  to = macro.outputPorts[output];
  return from && to && from->scheme == macro.inner && to->scheme == macro.inner && from->OutputCount() > 0;
}

}  // namespace

void Macro::GetTransferFunction(TransferFunction& result, int input, int output) {
  result = TransferFunction(0.0);
  MacroInput* from = nullptr;
  MacroOutput* to = nullptr;
  if (!FindPortBlocks(*this, input, output, from, to)) return;
  try {
    TemporaryStartPoint start(inner, from->outputs[0]);
    TransferFunction w;
    GetPathTransferFunction(w, start.Get(), to);
    result = w;
  } catch (...) {
    result = TransferFunction(0.0);  // the solver has shown what it shows; the macro passes 0 on
  }
}

Nonlinearity* Macro::GetNonlinearity(int input, int output) {
  MacroInput* from = nullptr;
  MacroOutput* to = nullptr;
  if (!FindPortBlocks(*this, input, output, from, to)) return nullptr;
  TemporaryStartPoint start(inner, from->outputs[0]);
  Block* first = nullptr;
  return GetPathNonlinearity(start.Get(), to, &first);
}

}  // namespace blk
