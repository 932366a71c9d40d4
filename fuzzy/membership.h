// Membership functions of the fuzzy engine: the polymorphic base with its parameter rows and drag
// handles, the fifteen kinds, and the kind table with its factory.
#pragma once
#include <cstdint>

#include "fuzzy/limits.h"
#include "model/span.h"

namespace fuzzy {

class FuzzySystem;
struct MembershipFunctionKind;

// One editable parameter of a function: what the parameter grid, the ".fis" reader and writer and
// the clipboard go through, in the kind's parameter order.
struct MFParameter {
  double* value;          // the double inside the function this row edits
  const char16_t* label;  // a constant text; null for a Sugeno weight (see FormatLabel)
  double min, max;        // the range editors allow; -1e20 and 1e20 mean no limit
  int32_t below;          // row whose value this one must stay below, or -1
  int32_t above;          // row whose value this one must stay above, or -1
};

constexpr double kNoLimit = 1e20;

// Characters of a formatted row label, its terminator included.
constexpr int kLabelLength = 256;

// Replaces an owned name with a copy of text (null or "" leaves no name); false when memory runs
// out (the old name stays).
bool ReplaceName(char16_t*& name, const char16_t* text);
constexpr int kMaxHandles = 5;

class MembershipFunction {
 public:
  MembershipFunction() = default;
  MembershipFunction(const MembershipFunction&) = delete;
  MembershipFunction& operator=(const MembershipFunction&) = delete;
  virtual ~MembershipFunction();

  // Membership degree at x.
  virtual double GetValue(double x) const = 0;
  // GetValue at each of n points: one call per function where an output is sampled. The kinds
  // override it with a loop over their own GetValue, which the compiler can inline.
  virtual void GetValues(const double* x, double* mu, int n) const;
  // True when GetValue is exactly +0 for every x < lo and every x >= hi (the parameters in order);
  // sampling may then skip those points. False when the kind cannot tell.
  virtual bool GetSupport(double& lo, double& hi) const;
  // The crisp output of a Sugeno rule consequent; 0 for the Mamdani kinds.
  virtual double GetSugenoOutput(const FuzzySystem& system) const;
  // The same beyond a double's range, for sums whose terms leave a double: GetSugenoOutput exactly
  // where that is finite.
  virtual spans::WideNumber GetWideSugenoOutput(const FuzzySystem& system) const;
  // Follows the system's input count (Sugeno linear weights); false when memory runs out.
  virtual bool AdaptToInputs(const FuzzySystem& system);
  // A new unnamed function of the shape with x replaced by -x (see SigMF), or null.
  virtual MembershipFunction* CreateMirror() const;
  // The drag handles as (x, y) pairs, at most kMaxHandles; their number. A handle abscissa may be
  // infinite or NaN (a bell with b = 1, a sigmoid with slope at most 1): callers skip those.
  virtual int GetPoints(double* xy);
  // Moves handle `index` to abscissa x; y is the level under the cursor and is not used.
  virtual void MovePoint(int index, double x, double y);

  // The caption of row `index` for the parameter grid: its constant label, or the label formatted
  // into `buffer` (kLabelLength characters) for a row that names an input of `system` (a Sugeno
  // weight). Formatted when shown, so a system read with many inputs keeps no texts per row.
  virtual const char16_t* FormatLabel(int32_t index, const FuzzySystem& system, char16_t* buffer) const;
  // Appends a row; its index, or -1 when memory runs out (rows unchanged).
  int AddParameter(double* value, const char16_t* label, double min, double max, int32_t below, int32_t above);
  // Replaces the name with a copy (null or "" clears it); false when memory runs out.
  bool SetName(const char16_t* text);
  // The kind's ".fis" type name ("" before the factory set the kind).
  const char* GetTypeName() const;
  // The function at the kOutputSamples points x that the range [min, max] gives, kept until the
  // range or a parameter changes; null when the function keeps none (too many parameters, or no
  // memory). The caller passes the x of that range. inUnitRange tells whether every value lies
  // in [0, 1] (no NaN); false with null.
  const double* SampledValues(const double* x, double min, double max, bool& inUnitRange);
  // Frees the kept values.
  void ForgetSamples();

  const MembershipFunctionKind* kind = nullptr;
  char16_t* name = nullptr;  // owned, null = empty
  double activation = 0.0;   // accumulated firing strength during one inference step
  int32_t parameterCount = 0;
  MFParameter* parameters = nullptr;  // owned rows

 protected:
  // Frees the rows.
  void FreeParameters();

 private:
  double* samples_ = nullptr;                       // owned, kOutputSamples values
  double samplesKey_[3 + kMaxSampledParameters] = {};  // min, max, row count, rows they were made for
  bool samplesInUnitRange_ = false;
};

using MembershipFunctionCreator = MembershipFunction* (*)();

struct MembershipFunctionKind {
  const char16_t* caption;      // the dialog's list caption
  const char16_t* description;  // the dialog's text beside the picture
  int32_t pictureId;            // the program's PNG resource of the kind, 0 = none
  const char* typeName;         // ".fis" and clipboard type name
  MembershipFunctionCreator create;
};

constexpr int kMembershipFunctionKindCount = 15;
extern const MembershipFunctionKind g_membershipFunctionKinds[kMembershipFunctionKindCount];

// A new default function of the kind whose type name equals `typeName` byte for byte (null as "";
// case matters; the pi-shaped kind is "pimmf"), with its kind set; null when no kind matches or
// memory runs out.
MembershipFunction* CreateMembershipFunction(const char* typeName);

// The limits a number field takes as typed or stepped.
struct ParameterLimits {
  double minimum, maximum;
};
// The limits of a field with its own limits [ownMinimum, ownMaximum] that must also stay at or
// above `atLeast` and at or below `atMost`, values made of its neighbours. A neighbour a file put
// beyond the field's own limits pins the field to it: the limits would otherwise hold no value,
// and every typing be refused.
ParameterLimits LimitsBesideNeighbours(double ownMinimum, double ownMaximum, double atLeast, double atMost);
// A row's field limits by that rule: the row's own min and max, and the current values of the rows
// it must stay above and below.
ParameterLimits ParameterRowLimits(const MembershipFunction& function, int32_t row);

// ---- The kinds. Parameters are public doubles; the rows point at them.

class TriMF : public MembershipFunction {
 public:
  TriMF();
  double GetValue(double x) const override;
  void GetValues(const double* x, double* mu, int n) const override;
  bool GetSupport(double& lo, double& hi) const override;
  MembershipFunction* CreateMirror() const override;
  int GetPoints(double* xy) override;
  void MovePoint(int index, double x, double y) override;
  double a = -0.5, b = 0.0, c = 0.5;
};

class TrapMF : public MembershipFunction {
 public:
  TrapMF();
  double GetValue(double x) const override;
  void GetValues(const double* x, double* mu, int n) const override;
  bool GetSupport(double& lo, double& hi) const override;
  MembershipFunction* CreateMirror() const override;
  int GetPoints(double* xy) override;
  void MovePoint(int index, double x, double y) override;
  double a = -0.5, b = -0.3, c = 0.3, d = 0.5;
};

class PiMF : public MembershipFunction {
 public:
  PiMF();
  double GetValue(double x) const override;
  void GetValues(const double* x, double* mu, int n) const override;
  bool GetSupport(double& lo, double& hi) const override;
  MembershipFunction* CreateMirror() const override;
  int GetPoints(double* xy) override;
  void MovePoint(int index, double x, double y) override;
  double a = -0.7, b = -0.3, c = 0.3, d = 0.4;
};

class GaussMF : public MembershipFunction {
 public:
  GaussMF();
  double GetValue(double x) const override;
  void GetValues(const double* x, double* mu, int n) const override;
  MembershipFunction* CreateMirror() const override;
  int GetPoints(double* xy) override;
  void MovePoint(int index, double x, double y) override;
  double sigma = 0.1, c = 0.0;
};

class Gauss2MF : public MembershipFunction {
 public:
  Gauss2MF();
  double GetValue(double x) const override;
  void GetValues(const double* x, double* mu, int n) const override;
  MembershipFunction* CreateMirror() const override;
  int GetPoints(double* xy) override;
  void MovePoint(int index, double x, double y) override;
  double sigma1 = 0.1, c1 = -0.5, sigma2 = 0.1, c2 = 0.5;
};

class GBellMF : public MembershipFunction {
 public:
  GBellMF();
  double GetValue(double x) const override;
  void GetValues(const double* x, double* mu, int n) const override;
  MembershipFunction* CreateMirror() const override;
  int GetPoints(double* xy) override;
  void MovePoint(int index, double x, double y) override;
  double a = 0.5, b = 2.0, c = 0.0;
};

class SigMF : public MembershipFunction {
 public:
  SigMF();
  double GetValue(double x) const override;
  void GetValues(const double* x, double* mu, int n) const override;
  // Not a mirror: the slope is negated and the centre kept (the complement for c != 0), as
  // stored systems expect.
  MembershipFunction* CreateMirror() const override;
  int GetPoints(double* xy) override;
  void MovePoint(int index, double x, double y) override;
  double a = 10.0, c = 0.0;
};

class DSigMF : public MembershipFunction {
 public:
  DSigMF();
  double GetValue(double x) const override;
  void GetValues(const double* x, double* mu, int n) const override;
  MembershipFunction* CreateMirror() const override;
  int GetPoints(double* xy) override;
  void MovePoint(int index, double x, double y) override;
  double a1 = 20.0, c1 = -0.5, a2 = 20.0, c2 = 0.5;
};

class PSigMF : public MembershipFunction {
 public:
  PSigMF();
  double GetValue(double x) const override;
  void GetValues(const double* x, double* mu, int n) const override;
  MembershipFunction* CreateMirror() const override;
  int GetPoints(double* xy) override;
  void MovePoint(int index, double x, double y) override;
  double a1 = 20.0, c1 = -0.3, a2 = -20.0, c2 = 0.3;
};

// The two-point kinds share their parameters, handles and moves.
class TwoPointMF : public MembershipFunction {
 public:
  void MovePoint(int index, double x, double y) override;
  double a = 2.0, b = 3.0;

 protected:
  TwoPointMF(const char16_t* labelA, const char16_t* labelB);
  int Points(double* xy, double ya, double yb) const;
};

class SMF : public TwoPointMF {
 public:
  SMF();
  double GetValue(double x) const override;
  void GetValues(const double* x, double* mu, int n) const override;
  bool GetSupport(double& lo, double& hi) const override;
  MembershipFunction* CreateMirror() const override;
  int GetPoints(double* xy) override { return Points(xy, 0, 1); }
};

class ZMF : public TwoPointMF {
 public:
  ZMF();
  double GetValue(double x) const override;
  void GetValues(const double* x, double* mu, int n) const override;
  bool GetSupport(double& lo, double& hi) const override;
  MembershipFunction* CreateMirror() const override;
  int GetPoints(double* xy) override { return Points(xy, 1, 0); }
};

class LinSMF : public TwoPointMF {
 public:
  LinSMF();
  double GetValue(double x) const override;
  void GetValues(const double* x, double* mu, int n) const override;
  bool GetSupport(double& lo, double& hi) const override;
  MembershipFunction* CreateMirror() const override;
  int GetPoints(double* xy) override { return Points(xy, 0, 1); }
};

class LinZMF : public TwoPointMF {
 public:
  LinZMF();
  double GetValue(double x) const override;
  void GetValues(const double* x, double* mu, int n) const override;
  bool GetSupport(double& lo, double& hi) const override;
  MembershipFunction* CreateMirror() const override;
  int GetPoints(double* xy) override { return Points(xy, 1, 0); }
};

class SugenoConstantMF : public MembershipFunction {
 public:
  SugenoConstantMF();
  double GetValue(double x) const override;
  double GetSugenoOutput(const FuzzySystem& system) const override;
  double k = 0.0;
};

// k + Σ w_i·x_i over the system's inputs; one weight row per input, then the constant row.
class SugenoLinearMF : public MembershipFunction {
 public:
  SugenoLinearMF();
  ~SugenoLinearMF() override;
  double GetValue(double x) const override;
  double GetSugenoOutput(const FuzzySystem& system) const override;
  spans::WideNumber GetWideSugenoOutput(const FuzzySystem& system) const override;
  bool AdaptToInputs(const FuzzySystem& system) override;
  // "Вес входа \"%s\":" with the input's name for a weight row.
  const char16_t* FormatLabel(int32_t index, const FuzzySystem& system, char16_t* buffer) const override;
  double k = 0.0;
  int32_t weightCount = 0;
  double* weights = nullptr;  // owned
};

}  // namespace fuzzy
