// The membership-function kinds: shapes, parameter rows, handles, mirrors and the kind table.
#include "fuzzy/membership.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "fuzzy/system.h"
#include "model/span.h"
#include "model/text.h"

namespace fuzzy {

using namespace spans;

namespace {

// At large magnitudes this gap vanishes in rounding: near 1e9 neighbouring doubles lie about
// 1.2e-7 apart, so b - kEpsilon is b again. The shapes must therefore cope with equal neighbours
// even after a clamped move.
constexpr double kEpsilon = 1e-8;        // closest two ordered parameters may come
constexpr double kMinWidth = 1e-8;       // smallest width or slope the editors allow
constexpr double kMinCentreLow = -1.02;  // lower limit of the Gauss2 and DSig centres
constexpr double kBellHandleGap = 0.001; // smallest bell width and handle distance
// The exponential slopes of SigMF and PSigMF take 1 / distance as exponent, so this gap bounds
// them at exp(100), about 2.7e43, well inside a double.
constexpr double kSigmoidGap = 0.01;     // smallest handle distance of the sigmoids
// Keeps the two centres of DSigMF and PSigMF apart. It also holds DSigMF's outer handles off their
// centres, which bounds the slopes a drag can set at about 1 / 0.001 = 1000.
constexpr double kSigmoidCentreGap = 0.001;

// The edges below are differences of user numbers, which may span more than a double holds: see
// model/span.h.
double S(double x, double a, double b) {
  // Two parabolas joined at the middle, where both give 0.5. With a = 0 and b = 4, x = 1 gives 2 *
  // 0.25² = 0.125 and x = 3 gives 1 - 2 * 0.25² = 0.875.
  if (x < a) return 0.0;
  if (x < Middle(a, b)) {
    double t = Fraction(x, a, b);
    return 2 * t * t;
  }
  if (x < b) {
    double t = Fraction(x, b, a);  // (b - x) / (b - a)
    return 1 - 2 * t * t;
  }
  return 1.0;
}

// Branch by branch this is 1 - S(x, a, b), so a Z and an S over the same edge add up to 1.
double Z(double x, double a, double b) {
  if (x < a) return 1.0;
  if (x < Middle(a, b)) {
    double t = Fraction(x, a, b);
    return 1 - 2 * t * t;
  }
  if (x < b) {
    double t = Fraction(x, b, a);
    return 2 * t * t;
  }
  return 0.0;
}

// A very negative u makes the exponential infinite and the result 0, so neither end of the curve
// gives a NaN.
double Sig(double u) { return 1 / (1 + std::exp(-u)); }

// A handle's distance from its centre, which the move holds at least kSigmoidCentreGap away: the
// gap itself where the centre is so far out (1e308) that adding the gap changed nothing and the
// distance came out 0, whose slope 1/0 no file could hold.
double HeldApart(double distance) { return distance == 0 ? kSigmoidCentreGap : distance; }

// exp(-(x - c)² / (2σ²)). Where the square of the difference or of the width leaves a double (a
// width of 1e200, a difference beyond 1e154, a width below 1e-154) the ratio is taken first.
double Gaussian(double x, double c, double sigma) {
  // The width's square is also rejected when it is zero or subnormal, not just infinite: a
  // subnormal divisor has already lost digits, and zero over zero would be NaN.
  const double d = x - c, square = d * d, twiceWidthSquare = -2 * sigma * sigma;
  if (std::isfinite(square) && std::isnormal(twiceWidthSquare)) return std::exp(square / twiceWidthSquare);
  const double t = DifferenceOver(x, c, sigma);
  return std::exp(t * t / -2);
}

// A new function of the type with the given parameters in row order; null when creation fails.
MembershipFunction* CreateWith(const char* typeName, std::initializer_list<double> values) {
  // The name must match a row of the kind table exactly, or the mirror comes back null. Values
  // fill the rows in the order the constructor added them, and surplus values are dropped. The
  // caller owns the result.
  MembershipFunction* f = CreateMembershipFunction(typeName);
  if (!f) return nullptr;
  int32_t i = 0;
  // A mirrored 0 is 0: its negation would be -0, which the dialog and the files spell "-0".
  for (double v : values)
    if (i < f->parameterCount) *f->parameters[i++].value = v == 0 ? 0.0 : v;
  return f;
}

// Writes x, y pairs and returns the number of points, not doubles: a triangle's six numbers return
// 3. The caller's array must have room for all of them.
int Put(double* xy, std::initializer_list<double> pairs) {
  int n = 0;
  for (double v : pairs) xy[n++] = v;
  return n / 2;
}

// GetValue of kind T at n points, called without virtual dispatch so that it can be inlined.
template <typename T>
void FillValues(const T& f, const double* x, double* mu, int n) {
  for (int i = 0; i < n; ++i) mu[i] = f.T::GetValue(x[i]);
}

template <typename T>
MembershipFunction* Make() {
  // The nothrow form turns a failed allocation into null, which CreateMembershipFunction passes on
  // to its caller.
  return new (std::nothrow) T();
}

}  // namespace

// ---- Base --------------------------------------------------------------------------------------

MembershipFunction::~MembershipFunction() {
  FreeParameters();
  std::free(name);
  std::free(samples_);
}

// Frees the row array alone. The values that the rows point to are members or weights of the
// function, and the labels are not owned, so neither may be freed here.
void MembershipFunction::FreeParameters() {
  std::free(parameters);
  parameters = nullptr;
  parameterCount = 0;
}

// The fallback pays a virtual call per point. The shape kinds override it with FillValues, so a
// new shape should do the same if it is sampled often.
void MembershipFunction::GetValues(const double* x, double* mu, int n) const {
  for (int i = 0; i < n; ++i) mu[i] = GetValue(x[i]);
}

// False means that no bounds are known, and the two outputs stay untouched, so they may be read
// only after a true result.
bool MembershipFunction::GetSupport(double&, double&) const { return false; }

// Returns values cached for the range and parameters, or null when there are too many parameters
// or no memory. The points x are not part of the key: they must be kOutputSamples points that min
// and max fully determine, or stale values come back. The function owns the array, and a later
// call may overwrite it.
const double* MembershipFunction::SampledValues(const double* x, double min, double max, bool& inUnitRange) {
  inUnitRange = false;
  if (parameterCount > kMaxSampledParameters) return nullptr;
  // The count stands before the parameters, so a key of another length already differs in its
  // third entry and the comparison never accepts a mere prefix. A triangle's key is 3 + 3 doubles,
  // 48 bytes.
  double key[3 + kMaxSampledParameters] = {min, max, static_cast<double>(parameterCount)};
  for (int32_t i = 0; i < parameterCount; ++i) key[3 + i] = *parameters[i].value;
  size_t keyBytes = sizeof(double) * (3 + parameterCount);
  // Compared bit for bit: a NaN parameter still matches itself.
  if (samples_ && std::memcmp(key, samplesKey_, keyBytes) == 0) {
    inUnitRange = samplesInUnitRange_;
    return samples_;
  }
  if (!samples_) {
    samples_ = static_cast<double*>(std::malloc(sizeof(double) * kOutputSamples));
    if (!samples_) return nullptr;
  }
  // Values are computed first and the key stored after them; together with samplesInUnitRange_
  // they describe one state and must change together.
  GetValues(x, samples_, kOutputSamples);
  std::memcpy(samplesKey_, key, keyBytes);
  // A NaN fails v >= 0, so the flag also tells the caller that no sample is NaN.
  samplesInUnitRange_ = std::all_of(samples_, samples_ + kOutputSamples, [](double v) { return v >= 0 && v <= 1; });
  inUnitRange = samplesInUnitRange_;
  return samples_;
}

void MembershipFunction::ForgetSamples() {
  // The old key may stay: SampledValues looks at it only while samples_ is not null, so the next
  // call allocates and fills again.
  std::free(samples_);
  samples_ = nullptr;
}

double MembershipFunction::GetSugenoOutput(const FuzzySystem&) const { return 0.0; }
// Widening the plain result is enough where that result is already exact; SugenoLinearMF overrides
// this because its sum can leave a double on the way.
WideNumber MembershipFunction::GetWideSugenoOutput(const FuzzySystem& system) const {
  return Wide(GetSugenoOutput(system));
}
// True means the function fits the system, which holds without any work for kinds whose rows do
// not depend on the inputs.
bool MembershipFunction::AdaptToInputs(const FuzzySystem&) { return true; }
MembershipFunction* MembershipFunction::CreateMirror() const { return nullptr; }

// The buffer is unused here because the labels are fixed text. A bad index or a row without a
// label gives an empty string, never null.
const char16_t* MembershipFunction::FormatLabel(int32_t index, const FuzzySystem&, char16_t*) const {
  return index >= 0 && index < parameterCount && parameters[index].label ? parameters[index].label : u"";
}
int MembershipFunction::GetPoints(double*) { return 0; }
void MembershipFunction::MovePoint(int, double, double) {}

// Returns the new row's index, or -1 with the old rows intact. The row stores the address of the
// value, so the function object must stay where it is. The neighbours are row indices and may name
// rows not yet added, as row 0 of a triangle names row 1.
int MembershipFunction::AddParameter(double* value, const char16_t* label, double min, double max, int32_t below,
                                     int32_t above) {
  auto* rows = static_cast<MFParameter*>(std::realloc(parameters, sizeof(MFParameter) * (parameterCount + 1)));
  if (!rows) return -1;
  parameters = rows;
  parameters[parameterCount] = MFParameter{value, label, min, max, below, above};
  return parameterCount++;
}

// Narrows a field's own range by its neighbours and never returns crossed limits. With an own
// range of 1 to 10, a neighbour before it at 12 gives 12 to 12, and one after it at 0 gives 0 to
// 0. The neighbour wins over the field's range, so the order of the parameters holds.
ParameterLimits LimitsBesideNeighbours(double ownMinimum, double ownMaximum, double atLeast, double atMost) {
  double minimum = std::max(ownMinimum, atLeast), maximum = std::min(ownMaximum, atMost);
  if (minimum > maximum) {
    if (minimum > ownMaximum)
      maximum = minimum;  // the neighbour before it lies past the field's maximum
    else
      minimum = maximum;  // the neighbour after it lies below the field's minimum
  }
  return {minimum, maximum};
}

// A row's `above` names the parameter it must not fall below, and `below` the one it must not
// exceed; -1 or an index out of range sets no bound. For a triangle with a = 2 and c = 6, row b
// gets 2 to 6. Equality is allowed here, unlike in most handle moves.
ParameterLimits ParameterRowLimits(const MembershipFunction& function, int32_t row) {
  const MFParameter& p = function.parameters[row];
  const bool hasAbove = p.above >= 0 && p.above < function.parameterCount;
  const bool hasBelow = p.below >= 0 && p.below < function.parameterCount;
  return LimitsBesideNeighbours(p.min, p.max, hasAbove ? *function.parameters[p.above].value : -HUGE_VAL,
                                hasBelow ? *function.parameters[p.below].value : HUGE_VAL);
}

bool ReplaceName(char16_t*& name, const char16_t* text) {
  // The copy is made before the old name is freed, so a failed allocation keeps the old name and
  // the text may even point into it. An empty text is stored as null, so readers of a name must
  // expect null.
  char16_t* copy = nullptr;
  if (text && *text) {
    copy = CopyString(text);
    if (!copy) return false;
  }
  std::free(name);
  name = copy;
  return true;
}

bool MembershipFunction::SetName(const char16_t* text) { return ReplaceName(name, text); }

// The kind is set by CreateMembershipFunction, not by the constructors, so a function constructed
// directly has no type name.
const char* MembershipFunction::GetTypeName() const { return kind ? kind->typeName : ""; }

// ---- Triangle, trapezoid, pi -------------------------------------------------------------------

TriMF::TriMF() {
  // The last two arguments are the rows this value must stay below and above, -1 for none. The
  // order of the calls fixes the row numbers, which CreateWith and the neighbour indices rely on.
  AddParameter(&a, u"Начало левого фронта (a)", -kNoLimit, kNoLimit, 1, -1);
  AddParameter(&b, u"Центр (b)", -kNoLimit, kNoLimit, 2, 0);
  AddParameter(&c, u"Конец правого фронта (c)", -kNoLimit, kNoLimit, -1, 1);
}

// With a = 0, b = 2 and c = 6, x = 1 gives 0.5 and x = 5 gives 1 - 3/4 = 0.25. When a equals b no
// x reaches the rising branch, so a zero span is never divided by.
double TriMF::GetValue(double x) const {
  if (x < a) return 0.0;
  if (x < b) return Fraction(x, a, b);
  if (x < c) return 1 - Fraction(x, b, c);
  return 0.0;
}

void TriMF::GetValues(const double* x, double* mu, int n) const { FillValues(*this, x, mu, n); }
bool TriMF::GetSupport(double& lo, double& hi) const {
  // Written as a negation so that a NaN parameter, which fails every comparison, is refused along
  // with parameters out of order.
  if (!(a <= b && b <= c)) return false;
  lo = a, hi = c;
  return true;
}
// Mirroring about zero both negates and reverses the parameters, which keeps them ascending: 1, 2,
// 5 becomes -5, -2, -1.
MembershipFunction* TriMF::CreateMirror() const { return CreateWith("trimf", {-c, -b, -a}); }

// The order of the points is the index that MovePoint receives, so the two must change together.
int TriMF::GetPoints(double* xy) { return Put(xy, {a, 0, b, 1, c, 0}); }

void TriMF::MovePoint(int index, double x, double) {
  switch (index) {
    case 0: a = std::min(x, b - kEpsilon); break;
    // The outer min gives the right neighbour the last word when a and c are too close to leave a
    // gap on both sides.
    case 1: b = std::min(c - kEpsilon, std::max(a + kEpsilon, x)); break;
    case 2: c = x >= b + kEpsilon ? x : b; break;
    default: break;
  }
}

TrapMF::TrapMF() {
  AddParameter(&a, u"Начало левого фронта (a)", -kNoLimit, kNoLimit, 1, -1);
  AddParameter(&b, u"Конец левого фронта (b)", -kNoLimit, kNoLimit, 2, 0);
  AddParameter(&c, u"Начало правого фронта (c)", -kNoLimit, kNoLimit, 3, 1);
  AddParameter(&d, u"Конец правого фронта (d)", -kNoLimit, kNoLimit, -1, 2);
}

// With a = 0, b = 2, c = 5 and d = 9, x = 1 gives 0.5, x = 3 gives 1 and x = 8 gives 1 - 3/4 =
// 0.25. Equal edges skip their branch and make a vertical side.
double TrapMF::GetValue(double x) const {
  if (x < a) return 0.0;
  if (x < b) return Fraction(x, a, b);
  if (x < c) return 1.0;
  if (x < d) return 1 - Fraction(x, c, d);
  return 0.0;
}

void TrapMF::GetValues(const double* x, double* mu, int n) const { FillValues(*this, x, mu, n); }
bool TrapMF::GetSupport(double& lo, double& hi) const {
  if (!(a <= b && b <= c && c <= d)) return false;
  lo = a, hi = d;
  return true;
}
MembershipFunction* TrapMF::CreateMirror() const { return CreateWith("trapmf", {-d, -c, -b, -a}); }

int TrapMF::GetPoints(double* xy) { return Put(xy, {a, 0, b, 1, c, 1, d, 0}); }

void TrapMF::MovePoint(int index, double x, double) {
  switch (index) {
    case 0: a = std::min(x, b - kEpsilon); break;
    // No gap is kept between b and c: the shelf may shrink to a point, since its branch divides by
    // nothing. The sloping sides do keep kEpsilon.
    case 1: b = std::min(c, std::max(a + kEpsilon, x)); break;
    case 2: c = std::min(d - kEpsilon, std::max(b, x)); break;
    case 3: d = std::max(x, c + kEpsilon); break;
    default: break;
  }
}

PiMF::PiMF() {
  AddParameter(&a, u"Начало левого фронта (a)", -kNoLimit, kNoLimit, -1, -1);
  AddParameter(&b, u"Конец левого фронта (b)", -kNoLimit, kNoLimit, 2, 0);
  AddParameter(&c, u"Начало правого фронта (c)", -kNoLimit, kNoLimit, 3, 1);
  AddParameter(&d, u"Конец правого фронта (d)", -kNoLimit, kNoLimit, -1, 2);
}

// While b does not exceed c, at least one factor is 1 at any x, so the product is simply the other
// front. Overlapping fronts would multiply and lower the peak.
double PiMF::GetValue(double x) const { return Z(x, c, d) * S(x, a, b); }

void PiMF::GetValues(const double* x, double* mu, int n) const { FillValues(*this, x, mu, n); }
bool PiMF::GetSupport(double& lo, double& hi) const {
  if (!(a <= b && b <= c && c <= d)) return false;
  lo = a, hi = d;
  return true;
}
MembershipFunction* PiMF::CreateMirror() const { return CreateWith("pimmf", {-d, -c, -b, -a}); }

int PiMF::GetPoints(double* xy) { return Put(xy, {a, 0, b, 1, c, 1, d, 0}); }

void PiMF::MovePoint(int index, double x, double) {
  switch (index) {
    case 0: a = std::min(x, b - kEpsilon); break;
    case 1: b = std::min(c - kEpsilon, std::max(a + kEpsilon, x)); break;
    case 2: c = std::min(d - kEpsilon, std::max(b + kEpsilon, x)); break;
    case 3: d = std::max(x, c + kEpsilon); break;
    default: break;
  }
}

// ---- Gaussians and the bell --------------------------------------------------------------------

GaussMF::GaussMF() {
  // The least width binds only callers that ask for the row's limits. A width set through the
  // pointer, as CreateWith does, can be smaller, so GetValue handles zero itself.
  AddParameter(&sigma, u"Ширина (σ)", kMinWidth, kNoLimit, -1, -1);
  AddParameter(&c, u"Центр (c)", -kNoLimit, kNoLimit, -1, -1);
}

double GaussMF::GetValue(double x) const {
  // A zero width (any width below 5e-7 written with six decimals reads back as 0) is a spike at
  // the centre, not 0/0.
  if (sigma == 0) return x == c ? 1.0 : 0.0;
  return Gaussian(x, c, sigma);
}

void GaussMF::GetValues(const double* x, double* mu, int n) const { FillValues(*this, x, mu, n); }
MembershipFunction* GaussMF::CreateMirror() const { return CreateWith("gaussmf", {sigma, -c}); }

// The outer handles stand three widths from the centre and are drawn at height 0, although the
// curve there is still exp(-4.5), about 0.011.
int GaussMF::GetPoints(double* xy) { return Put(xy, {c - 3 * sigma, 0, c, 1, c + 3 * sigma, 0}); }

void GaussMF::MovePoint(int index, double x, double) {
  switch (index) {
    // Inverts GetPoints: with c = 5, a handle dropped at 2 gives a width of 1. A drop on or past
    // the centre is first held on its own side, so the width cannot turn negative.
    case 0: sigma = DifferenceOver(c, std::min(x, c - kEpsilon), 3); break;
    case 1: c = x; break;
    case 2: sigma = DifferenceOver(std::max(x, c + kEpsilon), c, 3); break;
    default: break;
  }
}

Gauss2MF::Gauss2MF() {
  AddParameter(&sigma1, u"Ширина левого фронта (σ1)", kMinWidth, kNoLimit, -1, -1);
  AddParameter(&c1, u"Полка от (c1)", kMinCentreLow, kNoLimit, 3, -1);
  AddParameter(&sigma2, u"Ширина правого фронта (σ2)", kMinWidth, kNoLimit, -1, -1);
  AddParameter(&c2, u"Полка до (c2)", kMinCentreLow, kNoLimit, -1, 1);
}

double Gauss2MF::GetValue(double x) const {
  // The comparisons are strict, so both centres belong to the shelf and return exactly 1 whatever
  // the widths are. If the centres are crossed, the left test wins between them.
  if (x < c1) return Gaussian(x, c1, sigma1);
  if (x > c2) return Gaussian(x, c2, sigma2);
  return 1.0;
}

void Gauss2MF::GetValues(const double* x, double* mu, int n) const { FillValues(*this, x, mu, n); }
// The sides swap, and each width travels with its centre: widths 1 and 3 at centres 2 and 6 become
// widths 3 and 1 at -6 and -2.
MembershipFunction* Gauss2MF::CreateMirror() const { return CreateWith("gauss2mf", {sigma2, -c2, sigma1, -c1}); }

int Gauss2MF::GetPoints(double* xy) {
  return Put(xy, {c1 - 3 * sigma1, 0, c1, 1, c2, 1, c2 + 3 * sigma2, 0});
}

void Gauss2MF::MovePoint(int index, double x, double) {
  switch (index) {
    case 0: sigma1 = DifferenceOver(c1, std::min(x, c1 - kEpsilon), 3); break;
    // The centres may meet but not cross; the shelf is then the single point where both slopes
    // start.
    case 1: c1 = std::min(x, c2); break;
    case 2: c2 = std::max(x, c1); break;
    case 3: sigma2 = DifferenceOver(std::max(x, c2 + kEpsilon), c2, 3); break;
    default: break;
  }
}

GBellMF::GBellMF() {
  AddParameter(&a, u"Ширина центра (a)", kMinWidth, kNoLimit, -1, -1);
  AddParameter(&b, u"Крутизна склонов (b)", 1.0, kNoLimit, -1, -1);
  AddParameter(&c, u"Центр (c)", -kNoLimit, kNoLimit, -1, -1);
}

double GBellMF::GetValue(double x) const {
  if (a == 0) return x == c ? 1.0 : 0.0;  // a zero width is a spike at the centre, not 0/0
  // At a distance of a from the centre the ratio is 1 and the value 0.5 for any b, which is why
  // the inner handles sit at that height. With a = 2, b = 1 and c = 0, x = 4 gives 1 / (1 + 2²) =
  // 0.2.
  return 1 / (1 + std::pow(std::fabs(DifferenceOver(x, c, a)), 2 * b));
}

void GBellMF::GetValues(const double* x, double* mu, int n) const { FillValues(*this, x, mu, n); }
MembershipFunction* GBellMF::CreateMirror() const { return CreateWith("gbellmf", {a, b, -c}); }

int GBellMF::GetPoints(double* xy) {
  // MovePoint inverts this with b = exp(2a / distance). For a = 1, c = 0 and b = exp(2), about
  // 7.39, the spread is 1 and the handles lie at -2, -1, 0, 1 and 2; dropping the first at -2
  // gives the same b back.
  double spread = 2 * a / std::log(b);  // infinite for b = 1
  return Put(xy, {(c - a) - spread, 0, c - a, 0.5, c, 1, a + c, 0.5, spread + (a + c), 0});
}

void GBellMF::MovePoint(int index, double x, double) {
  switch (index) {
    // An outer handle near the inner one asks for a slope beyond any double (exp(1000)): the
    // steepest the field takes, which no pixel tells from it. A width beyond a double (a handle
    // dragged far out on a range of ±1e308) keeps the largest double.
    case 0: b = std::min(std::exp(2 * a / std::max(kBellHandleGap, (c - a) - x)), kNoLimit); break;
    case 1: a = WithinDoubles(std::max(kBellHandleGap, c - x)); break;
    case 2: c = x; break;
    case 3: a = WithinDoubles(std::max(kBellHandleGap, x - c)); break;
    // The distance is measured from the inner right handle at a + c, mirroring case 0. A drop
    // inside it counts as kBellHandleGap, which keeps the exponent positive and b above 1.
    case 4: b = std::min(std::exp(2 * a / std::max(kBellHandleGap, x - a - c)), kNoLimit); break;
    default: break;
  }
}

// ---- Sigmoids ----------------------------------------------------------------------------------

SigMF::SigMF() {
  AddParameter(&a, u"Крутизна фронта (a)", kMinWidth, kNoLimit, -1, -1);
  AddParameter(&c, u"Центр фронта (c)", -kNoLimit, kNoLimit, -1, -1);
}

double SigMF::GetValue(double x) const { return Sig(DifferenceTimes(x, c, a)); }

void SigMF::GetValues(const double* x, double* mu, int n) const { FillValues(*this, x, mu, n); }
MembershipFunction* SigMF::CreateMirror() const { return CreateWith("sigmf", {-a, c}); }

int SigMF::GetPoints(double* xy) {
  if (std::fabs(a) < kMinWidth) a = kMinWidth;  // stored: painting fixes a flat slope
  return Put(xy, {c - 1 / std::log(a), 0, c, 0.5});
}

void SigMF::MovePoint(int index, double x, double) {
  if (index == 0) {
    double d = c - x;
    // The side of the centre on which the handle lies decides the sign: left gives a rising front,
    // right a falling one. A distance of 1 gives a slope of e, about 2.718, and distances under
    // kSigmoidGap count as that gap.
    a = d >= 0 ? std::exp(1 / std::max(d, kSigmoidGap)) : -std::exp(1 / std::max(-d, kSigmoidGap));
  } else if (index == 1) {
    c = x;
  }
}

DSigMF::DSigMF() {
  AddParameter(&a1, u"Крутизна левого фронта (a1)", kMinWidth, kNoLimit, -1, -1);
  AddParameter(&c1, u"Центр левого фронта (c1)", kMinCentreLow, kNoLimit, 3, -1);
  AddParameter(&a2, u"Крутизна правого фронта (a2)", kMinWidth, kNoLimit, -1, -1);
  AddParameter(&c2, u"Центр правого фронта (c2)", kMinCentreLow, kNoLimit, -1, 1);
}

// Two rising sigmoids are subtracted: far left both are 0, far right both are 1, and the hill is
// what remains between the centres. Both slopes are therefore positive here.
double DSigMF::GetValue(double x) const { return Sig(DifferenceTimes(x, c1, a1)) - Sig(DifferenceTimes(x, c2, a2)); }

void DSigMF::GetValues(const double* x, double* mu, int n) const { FillValues(*this, x, mu, n); }
// Swapping the pairs without negating the slopes is right because Sig(-u) is 1 - Sig(u): the two
// ones cancel in the difference and the terms trade places.
MembershipFunction* DSigMF::CreateMirror() const { return CreateWith("dsigmf", {a2, -c2, a1, -c1}); }

// The handle distance is the plain reciprocal of the slope, not of its logarithm as in PSigMF, so
// MovePoint inverts it with 1 / distance: a slope of 0.5 puts the handle 2 away.
int DSigMF::GetPoints(double* xy) { return Put(xy, {c1 - 1 / a1, 0, c1, 0.5, c2, 0.5, c2 + 1 / a2, 0}); }

void DSigMF::MovePoint(int index, double x, double) {
  switch (index) {
    case 0: a1 = 1 / HeldApart(c1 - std::min(x, c1 - kSigmoidCentreGap)); break;
    case 1: c1 = std::min(x, c2 - kSigmoidCentreGap); break;
    case 2: c2 = std::max(x, c1 + kSigmoidCentreGap); break;
    case 3: a2 = 1 / HeldApart(std::max(x, c2 + kSigmoidCentreGap) - c2); break;
    default: break;
  }
}

PSigMF::PSigMF() {
  AddParameter(&a1, u"Крутизна левого фронта (a1)", kMinWidth, kNoLimit, -1, -1);
  AddParameter(&c1, u"Центр левого фронта (c1)", -kNoLimit, kNoLimit, 3, -1);
  // The right front falls because its own slope is negative, as the fronts are multiplied rather
  // than subtracted; hence a range that ends at -kMinWidth.
  AddParameter(&a2, u"Крутизна правого фронта (a2)", -kNoLimit, -kMinWidth, -1, -1);
  AddParameter(&c2, u"Центр правого фронта (с2)", -kNoLimit, kNoLimit, -1, 1);  // Cyrillic "с"
}

double PSigMF::GetValue(double x) const { return Sig(DifferenceTimes(x, c2, a2)) * Sig(DifferenceTimes(x, c1, a1)); }

void PSigMF::GetValues(const double* x, double* mu, int n) const { FillValues(*this, x, mu, n); }
// Mirroring reverses each front, so the slopes change sign as well. The old right front, with its
// negative slope, becomes a rising left one and fits the left row's range.
MembershipFunction* PSigMF::CreateMirror() const { return CreateWith("psigmf", {-a2, -c2, -a1, -c1}); }

int PSigMF::GetPoints(double* xy) {
  return Put(xy, {c1 - 1 / std::log(a1), 0, c1, 0.5, c2, 0.5, c2 + 1 / std::log(-a2), 0});
}

void PSigMF::MovePoint(int index, double x, double) {
  switch (index) {
    // The inverse of the distance 1 / log(a1) in GetPoints: a handle 1 from the centre gives a
    // slope of e. The max also catches a drop past the centre, where the distance would be
    // negative.
    case 0: a1 = std::exp(1 / std::max(kSigmoidGap, c1 - x)); break;
    case 1: c1 = std::min(x, c2 - kSigmoidCentreGap); break;
    case 2: c2 = std::max(x, c1 + kSigmoidCentreGap); break;
    // The minus sign keeps the right slope negative, as GetPoints needs when it takes log(-a2).
    case 3: a2 = -std::exp(1 / std::max(kSigmoidGap, x - c2)); break;
    default: break;
  }
}

// ---- Two-point kinds ---------------------------------------------------------------------------

TwoPointMF::TwoPointMF(const char16_t* labelA, const char16_t* labelB) {
  // The label pointers are stored as they are, not copied, so a derived kind must pass text that
  // outlives the function, such as a literal.
  AddParameter(&a, labelA, -kNoLimit, kNoLimit, 1, -1);
  AddParameter(&b, labelB, -kNoLimit, kNoLimit, -1, 0);
}

// The heights come from the caller, so rising and falling kinds can share the handle positions and
// MovePoint.
int TwoPointMF::Points(double* xy, double ya, double yb) const { return Put(xy, {a, ya, b, yb}); }

void TwoPointMF::MovePoint(int index, double x, double) {
  if (index == 0)
    a = std::min(x, b - kEpsilon);
  else if (index == 1)
    b = std::max(x, a + kEpsilon);
}

SMF::SMF() : TwoPointMF(u"Начало фронта (a)", u"Конец фронта (b)") {}
double SMF::GetValue(double x) const { return S(x, a, b); }
void SMF::GetValues(const double* x, double* mu, int n) const { FillValues(*this, x, mu, n); }
bool SMF::GetSupport(double& lo, double& hi) const {
  if (!(a <= b)) return false;
  // The curve stays at 1 to the right of b, so its support has no right end; the falling kinds
  // have no left end instead.
  lo = a, hi = HUGE_VAL;
  return true;
}
// A rising front seen in the mirror falls, so the mirror is of the other kind: an S from 1 to 3
// becomes a Z from -3 to -1.
MembershipFunction* SMF::CreateMirror() const { return CreateWith("zmf", {-b, -a}); }

ZMF::ZMF() : TwoPointMF(u"Начало фронта (a)", u"Конец фронта (b)") {}
double ZMF::GetValue(double x) const { return Z(x, a, b); }
void ZMF::GetValues(const double* x, double* mu, int n) const { FillValues(*this, x, mu, n); }
bool ZMF::GetSupport(double& lo, double& hi) const {
  if (!(a <= b)) return false;
  lo = -HUGE_VAL, hi = b;
  return true;
}
MembershipFunction* ZMF::CreateMirror() const { return CreateWith("smf", {-b, -a}); }

LinSMF::LinSMF() : TwoPointMF(u"Начало левого фронта (a)", u"Конец правого фронта (b)") {}
double LinSMF::GetValue(double x) const {
  if (x < a) return 0.0;
  if (x < b) return Fraction(x, a, b);
  return 1.0;
}
void LinSMF::GetValues(const double* x, double* mu, int n) const { FillValues(*this, x, mu, n); }
bool LinSMF::GetSupport(double& lo, double& hi) const {
  if (!(a <= b)) return false;
  lo = a, hi = HUGE_VAL;
  return true;
}
MembershipFunction* LinSMF::CreateMirror() const { return CreateWith("linzmf", {-b, -a}); }

LinZMF::LinZMF() : TwoPointMF(u"Начало левого фронта (a)", u"Конец правого фронта (b)") {}
// With a = 2 and b = 6, x = 3 gives 1 - 1/4 = 0.75. Equal a and b make a step, with 0 at the point
// itself.
double LinZMF::GetValue(double x) const {
  if (x < a) return 1.0;
  if (x < b) return 1 - Fraction(x, a, b);
  return 0.0;
}
void LinZMF::GetValues(const double* x, double* mu, int n) const { FillValues(*this, x, mu, n); }
bool LinZMF::GetSupport(double& lo, double& hi) const {
  if (!(a <= b)) return false;
  lo = -HUGE_VAL, hi = b;
  return true;
}
MembershipFunction* LinZMF::CreateMirror() const { return CreateWith("linsmf", {-b, -a}); }

// ---- Sugeno kinds ------------------------------------------------------------------------------

SugenoConstantMF::SugenoConstantMF() { AddParameter(&k, u"Константа", -kNoLimit, kNoLimit, -1, -1); }
double SugenoConstantMF::GetValue(double) const { return k; }
double SugenoConstantMF::GetSugenoOutput(const FuzzySystem&) const { return k; }

// A new function has just the constant's row; weights and their rows appear when AdaptToInputs is
// called with a system.
SugenoLinearMF::SugenoLinearMF() { AddParameter(&k, u"Константа:", -kNoLimit, kNoLimit, -1, -1); }

// The base destructor frees the rows afterwards. They still hold addresses of the weights, but it
// does not follow them, so this order does no harm.
SugenoLinearMF::~SugenoLinearMF() { std::free(weights); }

double SugenoLinearMF::GetValue(double) const { return 0.0; }

double SugenoLinearMF::GetSugenoOutput(const FuzzySystem& system) const {
  double sum = k;
  // Uses the smaller count, so a function not yet adapted to a changed system reads past neither
  // array. With constant 1, weights 2 and -1 and inputs 3 and 4 the result is 1 + 6 - 4 = 3.
  int32_t n = std::min(weightCount, system.InputCount());
  for (int32_t i = 0; i < n; ++i) sum += weights[i] * system.inputs[i]->value;
  // The test also catches the NaN that opposite infinities give, so the slower wide sum runs only
  // when the plain one failed.
  if (std::isfinite(sum)) return sum;
  // A term or a partial sum beyond a double: the sum itself may lie within one (2·9e307 - 2·8e307).
  return ToDouble(GetWideSugenoOutput(system));
}

WideNumber SugenoLinearMF::GetWideSugenoOutput(const FuzzySystem& system) const {
  WideNumber sum = Wide(k);
  int32_t n = std::min(weightCount, system.InputCount());
  for (int32_t i = 0; i < n; ++i) sum = WideSum(sum, WideProduct(Wide(weights[i]), system.inputs[i]->value));
  return sum;
}

// Rebuilds the rows for the system's inputs: the kept weights keep their values, new ones are 0.
// Everything is allocated before anything changes, so a failure leaves the function as it was
// (a shrink that cannot reallocate keeps the larger arrays). The weight rows carry no label text.
bool SugenoLinearMF::AdaptToInputs(const FuzzySystem& system) {
  int32_t m = std::max(system.InputCount(), 0);
  // An unchanged count keeps the arrays, so addresses into the rows and weights stay valid. Any
  // other count replaces both, and addresses taken earlier must be dropped.
  if (m == weightCount) return true;
  double* newWeights = nullptr;
  if (m > 0) {
    newWeights = static_cast<double*>(std::malloc(sizeof(double) * m));
    if (!newWeights) return false;
    for (int32_t i = 0; i < m; ++i) newWeights[i] = i < weightCount ? weights[i] : 0.0;
  }
  auto* rows = static_cast<MFParameter*>(std::malloc(sizeof(MFParameter) * (m + 1)));
  if (!rows) {
    std::free(newWeights);
    return false;
  }
  // The old rows go first, as they point into the weights freed on the next line.
  FreeParameters();
  std::free(weights);
  weights = newWeights;
  weightCount = m;
  for (int32_t i = 0; i < m; ++i) rows[i] = MFParameter{&weights[i], nullptr, -kNoLimit, kNoLimit, -1, -1};
  // The constant stays the last row, after one row per input, so a row index below weightCount is
  // also the input's index; FormatLabel relies on this.
  rows[m] = MFParameter{&k, u"Константа:", -kNoLimit, kNoLimit, -1, -1};
  parameters = rows;
  parameterCount = m + 1;
  return true;
}

const char16_t* SugenoLinearMF::FormatLabel(int32_t index, const FuzzySystem& system, char16_t* buffer) const {
  // The constant's row and bad indices go to the base, which returns fixed text or an empty
  // string. Only weight labels are written to the buffer, so the caller must keep it alive while
  // it uses the result.
  if (index < 0 || index >= weightCount) return MembershipFunction::FormatLabel(index, system, buffer);
  // A weight whose input is gone or unnamed still gets a label, with nothing between the quotes.
  const FuzzyVariable* input = index < system.InputCount() ? system.inputs[index] : nullptr;
  FormatText256(buffer, u"Вес входа \"%s\":", input && input->name ? input->name : u"");
  return buffer;
}

// ---- The kind table ----------------------------------------------------------------------------

const MembershipFunctionKind g_membershipFunctionKinds[kMembershipFunctionKindCount] = {
    {u"trap - трапеция", u"Трапеция", 288, "trapmf", &Make<TrapMF>},
    {u"tri - треугольник", u"Треугольная функция", 289, "trimf", &Make<TriMF>},
    {u"linS - линейная S-функция", u"Возвышенность, описываемая линейной S-функцией", 282, "linsmf", &Make<LinSMF>},
    {u"linZ - линейная Z-функция", u"Спад, описываемый линейной Z-функцией", 283, "linzmf", &Make<LinZMF>},
    {u"S - S-сплайн", u"Возвышенность, описываемая S-сплайном", 287, "smf", &Make<SMF>},
    {u"Z - Z-сплайн", u"Спад, описываемый Z-сплайном", 290, "zmf", &Make<ZMF>},
    {u"dsig - разность сигма-сплайнов", u"Разность двух сигма-сплайнов:", 278, "dsigmf", &Make<DSigMF>},
    {u"gauss2 - холм с двумя гауссоидами", u"Холм, склоны которого описаны гауссоидами:", 279, "gauss2mf",
     &Make<Gauss2MF>},
    {u"gauss - гауссоида", u"Гауссоида:", 280, "gaussmf", &Make<GaussMF>},
    {u"gbell - колокол", u"Функция колокола:", 281, "gbellmf", &Make<GBellMF>},
    {u"pi - ПИ-образный холм", u"Холм, передний склон которого описан S-функцией, а задний Z-функциейа:", 284,
     "pimmf", &Make<PiMF>},
    {u"psig - произведение сигма-сплайнов", u"Холм, описываемый произведением двух сигма-сплайнов:", 285, "psigmf",
     &Make<PSigMF>},
    {u"sig - сигма-сплайн", u"Возвышенность, описываемая сигма-сплайном", 286, "sigmf", &Make<SigMF>},
    {u"constant  - константа для Сугено", u"Константа для метода Сугено", 0, "constant", &Make<SugenoConstantMF>},
    {u"linear  - линейная ф-ия для Сугено", u"Линейная весовая функция для метода Сугено", 0, "linear",
     &Make<SugenoLinearMF>},
};

// The match is exact and case-sensitive. Null comes back both for an unknown type and for a failed
// allocation, so callers cannot tell the two apart by the result.
MembershipFunction* CreateMembershipFunction(const char* typeName) {
  if (!typeName) typeName = "";
  for (const MembershipFunctionKind& kind : g_membershipFunctionKinds) {
    if (std::strcmp(kind.typeName, typeName) != 0) continue;
    MembershipFunction* f = kind.create();
    // Stores a pointer into the constant table, which needs no freeing and is what GetTypeName
    // reads later.
    if (f) f->kind = &kind;
    return f;
  }
  return nullptr;
}

}  // namespace fuzzy
