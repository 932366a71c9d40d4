// Curves of the frequency windows and the contour dialog's computations.
#include "analysis/circuit.h"

#include <cstdlib>

#include "analysis/limits.h"
#include "analysis/transient_run.h"
#include "model/block.h"
#include "model/nonlinearity.h"
#include "model/notifier.h"
#include "model/path_solver.h"
#include "model/points.h"
#include "model/random.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/text.h"

namespace L = analysis_limits;

// Turns two chosen points of a scheme into the data of a frequency analysis. AcceptContour checks
// the points and the scheme, then collects the nonlinear part, the Popov bound and the transfer
// function in a ContourResult. ComputeSteadyInput makes the same checks but runs the scheme to
// average the signal entering the nonlinear block. The shared helpers show their own messages, so
// callers only pass the answer on. Curve records form a linked list, and each one owns its name
// and data.
bool g_harmonicBalance = false;
double g_steadyInputValue = 0.0;
double g_controllerTime = 0.1;

namespace {

constexpr const char16_t* kErrorCaption = u"Ошибка";
// Colours whose channels add up to this or more are too light for a white picture.
constexpr int kLightChannelSum = 384;

void Refuse(const char16_t* text) { ShowError(text, kErrorCaption); }

// OK step 1 and the first half of the same step of "Авто": both points chosen and different.
ContourAnswer CheckPoints(const ContourRequest& request, bool needEnd) {
  if (!request.from) {
    Refuse(u"Выберите точку начала контура!");
    return ContourAnswer::kFocusFromList;
  }
  if (needEnd && !request.to) {
    Refuse(u"Выберите точку конца контура!");
    return ContourAnswer::kFocusToList;
  }
  // With needEnd false a missing end point gets through: `from` is known to be set here, so it
  // cannot equal a null `to`.
  if (request.from == request.to) {
    Refuse(u"Точки начала и конца должны быть разными точками!");
    return ContourAnswer::kFocusToList;
  }
  return ContourAnswer::kAccepted;
}

// The scheme's check; a failing block is shown. Then the step in line with the root.
bool CheckScheme(Scheme* scheme) {
  if (blk::Block* failing = scheme->Check()) {
    GetNotifier().ShowBlock(failing);
    return false;
  }
  AlignCalcStepWithRoot(scheme);
  return true;
}

// GetPathNonlinearity with the solver's texts and any other failure shown.
bool FindNonlinearPart(const ContourRequest& request, ContourResult& result, blk::Block** element) {
  try {
    result.SetNonlinearPart(GetPathNonlinearity(request.from, request.to, element));
    return true;
  } catch (const TransferFunctionError& e) {
    // The solver's own error carries a text for the user; anything else gets the general one
    // below. Either way the exception stops here and the caller sees only false.
    Refuse(e.message);
  } catch (...) {
    Refuse(u"Не удалось вычислить передаточную функцию нелинейной части системы!");
  }
  return false;
}

}  // namespace

WSCustomData::WSCustomData(ZeroPoleForm& source) {
  form.delay = source.delay;
  form.numerator.gain = source.numerator.gain;
  form.numerator.count = source.numerator.count;
  form.numerator.roots = source.numerator.roots;
  form.denominator.gain = source.denominator.gain;
  form.denominator.count = source.denominator.count;
  form.denominator.roots = source.denominator.roots;
  // The root arrays now belong to this object. Clearing the pointers and counts keeps the source
  // from referring to them as well; its gains and delay stay as they were.
  source.numerator.roots = nullptr;
  source.numerator.count = 0;
  source.denominator.roots = nullptr;
  source.denominator.count = 0;
}

CircuitPlot::CircuitPlot() {
  int red, green, blue;
  // Draws again until the colour is dark enough: channels 120, 130 and 134 add up to 384 and are
  // rejected, while 120, 130 and 133 give 383 and are kept.
  do {
    green = Rand() * 255 / kRandMax;
    blue = Rand() * 255 / kRandMax;
    red = Rand() * 255 / kRandMax;
  } while (red + green + blue >= kLightChannelSum);
  // Red goes into the lowest byte, as in a Windows COLORREF: red 0x10, green 0x20 and blue 0x30
  // give 0x302010.
  colour = static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

CircuitPlot::~CircuitPlot() {
  std::free(name);
  delete data;
}

void CircuitPlot::SetName(const char16_t* from, const char16_t* to) {
  char16_t buffer[L::kCurveNameChars];
  // A null point name counts as empty but the separator stays, so two unnamed points give " - ".
  FormatText(buffer, L::kCurveNameChars, u"%s - %s", from ? from : u"", to ? to : u"");
  SetNameText(buffer);
}

void CircuitPlot::SetNameText(const char16_t* text) {
  // The old name is freed before the copy is made, so text must be a separate string and not this
  // record's own name.
  std::free(name);
  name = text && *text ? CopyString(text) : nullptr;
}

void CircuitPlot::SetData(CustomData* newData) {
  // Takes ownership of newData; null just drops the current data. The object passed must not be
  // the one already held.
  delete data;
  data = newData;
}

void DeleteCircuitPlots(CircuitPlot* first) {
  while (first) {
    // The link is read before the record holding it is deleted; the destructor frees only that
    // record's name and data, not its successors.
    CircuitPlot* next = first->next;
    delete first;
    first = next;
  }
}

void AlignCalcStepWithRoot(Scheme* scheme) { ApplyDefaultStep(scheme->GetRoot()->GetMaxDT()); }

ContourResult::~ContourResult() { Nonlinearity::Delete(nonlinearPart); }

void ContourResult::SetNonlinearPart(Nonlinearity* part) {
  // Takes ownership of part, and null clears the result. It must differ from the part held, which
  // is deleted first.
  Nonlinearity::Delete(nonlinearPart);
  nonlinearPart = part;
}

ContourAnswer AcceptContour(const ContourRequest& request, ContourResult& result) {
  const ContourAnswer points = CheckPoints(request, true);
  if (points != ContourAnswer::kAccepted) return points;
  result.lastFrom = request.from->name ? request.from->name : u"";
  result.lastTo = request.to->name ? request.to->name : u"";
  // A part left from an earlier computation is dropped before any further check, so a refusal or a
  // purely linear request cannot leave it in the result.
  result.SetNonlinearPart(nullptr);
  if (!CheckScheme(request.scheme)) return ContourAnswer::kRefused;

  if (request.harmonicBalance || request.popov) {
    // Only the steady-value run needs the block itself; here it just satisfies the call. A contour
    // without a nonlinear part is still accepted for harmonic balance, and only Popov refuses it
    // below.
    blk::Block* element = nullptr;
    if (!FindNonlinearPart(request, result, &element)) return ContourAnswer::kRefused;
  }
  if (request.hasSteadyEdit) {
    result.steadyValue = request.steadyEditValue;
    // Remembered at once, so the value stays for the next dialog even if a later step refuses the
    // contour.
    g_steadyInputValue = request.steadyEditValue;
  }
  if (request.popov) {
    if (!result.nonlinearPart) {
      Refuse(u"Не найдена нелинейная система для исследования критерием Попова!");
      return ContourAnswer::kRefused;
    }
    result.popovBound = result.nonlinearPart->GetSectorBound();
    if (result.popovBound < 0) {
      Refuse(u"Нелинейный элемент данного контура не вписывается в сектор Попова, поэтому такую систему "
             u"невозможно оценить данным методом!");
      return ContourAnswer::kRefused;
    }
  }

  try {
    // Computed into a local first: if the solver throws, result.transferFunction keeps its former
    // content.
    TransferFunction w;
    GetPathTransferFunction(w, request.from, request.to);
    result.transferFunction.Assign(w);
  } catch (const TransferFunctionError& e) {
    Refuse(e.message);
    return ContourAnswer::kRefused;
  } catch (...) {
    Refuse(u"Не удалось вычислить передаточную функцию контура!");
    return ContourAnswer::kRefused;
  }
  return ContourAnswer::kAccepted;
}

ContourAnswer ComputeSteadyInput(const ContourRequest& request, ContourResult& result, SteadyRunHost* host,
                                 double* value) {
  const ContourAnswer points = CheckPoints(request, false);
  if (points != ContourAnswer::kAccepted) return points;
  Scheme* root = request.scheme->GetRoot();
  if (IsSchemeBusy(root)) return ContourAnswer::kRefused;
  // The busy test has to come before this mark, which would otherwise make the root look busy to
  // this very call. The mark is a local, so every return below ends its scope.
  SchemeBusyMark busy(root);

  result.SetNonlinearPart(nullptr);
  if (!CheckScheme(request.scheme)) return ContourAnswer::kRefused;
  blk::Block* element = nullptr;
  if (!FindNonlinearPart(request, result, &element)) return ContourAnswer::kRefused;
  if (!result.nonlinearPart || !element) {
    Refuse(u"Нелинейная часть контура не обнаружена!");
    return ContourAnswer::kRefused;
  }

  // For a largest step of 0.02 and the divisor 20, dt is 0.001. Settling over 1000 steps then
  // lasts 1.0 and the whole run 8.0 units of model time, so the mean covers about 7000 samples.
  const double dt = request.scheme->GetMaxDT() / L::kSteadyStepDivisor;
  if (blk::Block* failing = request.scheme->Reset(dt)) {
    GetNotifier().ShowBlock(failing);
    return ContourAnswer::kRefused;
  }
  const double settle = L::kSteadySettleSteps * dt;
  const double end = L::kSteadyRunFactor * settle;
  double t = 0.0, sum = 0.0;
  int64_t count = 0;
  int pumpCounter = 0;
  while (end > t) {
    request.scheme->Tick(dt);
    // A block without inputs counts as seeing zero.
    const double v = element->inputs.empty() ? 0.0 : element->inputs[0]->GetValue();
    t += dt;
    // Samples taken while the scheme settles are left out, so that the starting transient does not
    // shift the mean.
    if (t > settle) {
      sum += v;
      ++count;
    }
    // The counter passes the limit one step after reaching it, hence a pump every 501 steps for a
    // limit of 500. Without a host the run cannot be stopped early.
    if (++pumpCounter > L::kSteadyStepsPerPump) {
      pumpCounter = 0;
      if (host && host->Pump()) return ContourAnswer::kCancelled;
    }
  }
  // No sample was taken, for example when dt is 0 and the loop never starts. Returning here avoids
  // a division by zero and leaves *value untouched.
  if (count == 0) return ContourAnswer::kCancelled;
  *value = sum / static_cast<double>(count);
  return ContourAnswer::kAccepted;
}
