// Hodograph with its adaptive step, -1/Wнч(A) by harmonic linearisation, the conclusions, and the
// clipped mapping of the complex plane to a picture.
#include "analysis/hodograph.h"

#include <algorithm>
#include <cmath>

#include "analysis/limits.h"
#include "model/format.h"
#include "model/nonlinearity.h"
#include "model/root_forms.h"
#include "model/text.h"
#include "model/trig.h"

namespace L = analysis_limits;

namespace {

// Turns a transfer function and a nonlinear part into curves on the complex plane, derives a
// stability conclusion from them and fits the result to pixels. Hodograph::Calculate and
// EKKU::Calculate fill two arrays that GetConclusion then reads, so both have to be ready before
// the text is asked for. Without harmonic points the conclusion judges the Popov line; otherwise
// it intersects the two curves segment by segment. The mapping half holds no curve data:
// coordinates stay doubles through HodographPlane, are cut by ClipSegment and become integers
// last.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kCoarsePhase = 0.05235987755982988;  // 3°: a finer step is needed above
constexpr double kFinePhase = 0.008726646259971648;   // 0.5°: a coarser step would do below
constexpr double kCoarseChange = 0.2;
constexpr double kFineChange = 0.1;
constexpr double kDegree = 0.017453292519943295;
constexpr double kVanishingHarmonic = 1e-11;
// The Popov line exists while the curve seen from -1/k spans at most this (half a turn and a
// thousandth of a radian, as the verdict has always been drawn).
constexpr double kPopovSpan = 3.142592653589793;
constexpr double kNoPopovLine = 100.0;
constexpr double kParallel = 1e-20;

// Both exits of Hodograph::Calculate come through here, so the caller's form ends up empty whether
// or not the curve was completed.
void FreeRoots(ZeroPoleForm& w) {
  w.numerator.SetCount(0);
  w.denominator.SetCount(0);
}

// Positive when b points to the left of a: (1, 0) and (0, 1) give 1. WriteCrossings takes the
// crossing position and the kind of oscillation from this product.
double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Appends a line to out (kConclusionChars with the terminator), cutting the whole at 4095.
void AppendCut(char16_t* out, const char16_t* line) {
  size_t n = StringLength(out);
  for (; *line && n + 1 < static_cast<size_t>(L::kConclusionChars); ++line) out[n++] = *line;
  out[n] = 0;
}

void WritePopovVerdict(HodoCustomData& data, char16_t* out) {
  const double p = -1.0 / data.popovBound;
  // Both limits start at 0, so low <= 0 <= high holds and the span includes the positive real
  // direction even if the curve never points there.
  double low = 0.0, high = 0.0;
  for (int64_t i = 0; i < data.hodograph.count; ++i) {
    const HodographItem& h = data.hodograph.items[i];
    const double a = std::atan2(h.amplitude * trig::Sin(h.phase), h.amplitude * trig::Cos(h.phase) - p);
    if (a < low)
      low = a;
    else
      high = std::max(high, a);
  }
  data.popovLineAngle = kNoPopovLine;
  if (high - low > kPopovSpan) {
    FormatText(out, L::kConclusionChars,
               u"Точка, через которую проходит прямая Попова: (%hs; j0). Прямую Попопа провести невозможно - "
               u"система НЕУСТОЙЧИВАЯ",
               FormatFixedNumber(p, 3).c_str());
  } else {
    // The line is perpendicular to the bisector of the span. With low = -1.0 and high = 0.2 the
    // bisector is -0.4 and the line angle about -1.97; the curve then lies within a quarter turn
    // either side of the bisector, on one side of the line. The result stays between -π and 0, far
    // from the value 100 that means no line.
    data.popovLineAngle = (low + high) / 2 - kPi / 2;
    FormatText(out, L::kConclusionChars,
               u"Точка, через которую походит прямая Попова: (%hs; j0). Прямую Попопа провести возможно - "
               u"система может быть устойчивой",
               FormatFixedNumber(p, 3).c_str());
  }
}

void WriteCrossings(const HodoCustomData& data, const char16_t* name, char16_t* out) {
  const Hodograph& h = data.hodograph;
  const EKKU& e = data.ekku;
  for (int64_t i = 1; i < h.count; ++i) {
    double p0x, p0y, p1x, p1y;
    HodographPointValue(h.items[i - 1], p0x, p0y);
    HodographPointValue(h.items[i], p1x, p1y);
    const double dx = p1x - p0x, dy = p1y - p0y;
    for (int64_t j = 1; j < e.count; ++j) {
      const EKKUItem& q0 = e.items[j - 1];
      const EKKUItem& q1 = e.items[j];
      const double ex = q1.re - q0.re, ey = q1.im - q0.im;
      const double den = Cross(dx, dy, ex, ey);
      // The threshold is absolute, so it drops very short segments as well as parallel ones.
      // Written as a negation, it also drops a NaN product.
      if (!(std::fabs(den) >= kParallel)) continue;
      // Solves p0 + t·d = q0 + u·e: t is the position along the hodograph segment, u the position
      // along the -1/Wнч(A) segment. Both must lie in 0..1, ends included, so a crossing at a
      // joint of two segments is not lost.
      const double t = Cross(q0.re - p0x, q0.im - p0y, ex, ey) / den;
      const double u = Cross(q0.re - p0x, q0.im - p0y, dx, dy) / den;
      if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1)) continue;
      // Linear interpolation between the stored points: frequencies 2 and 3 with t = 0.25 give
      // 2.25. The amplitude is found likewise from u on the other curve.
      const double omega = h.items[i - 1].frequency + (h.items[i].frequency - h.items[i - 1].frequency) * t;
      const double amplitude = q0.amplitude + (q1.amplitude - q0.amplitude) * u;
      char16_t line[L::kConclusionLineChars];
      // The decimals of each number, but a large one in its shortest text: it was cut into another.
      FormatText(line, L::kConclusionLineChars,
                 den > 0 ? u"График %s: Устойчивые колебания: ω=%hs рад/сек (%hs Гц), Ампл.=%hs\r\n"
                         : u"График %s: Неустойчивые колебания: ω=%hs рад/сек (%hs Гц), Ампл.=%hs\r\n",
                 name, FormatFixedNumber(omega, 2).c_str(), FormatFixedNumber(omega / kTwoPi, 2).c_str(),
                 FormatFixedNumber(amplitude, 4).c_str());
      AppendCut(out, line);
    }
  }
}

}  // namespace

bool Hodograph::Calculate(ZeroPoleForm& w, bool popov) {
  double step = L::kHodographFirstStep;
  double c = L::kHodographFirstDecade, cPrev = L::kHodographFirstDecade;
  // One calm comparison is enough to widen the step at the start; after a refinement
  // kHodographPatience of them are needed, which keeps the step from swinging between halving and
  // doubling.
  int patience = 1;
  bool first = true;
  double aPrev = 0.0, phiPrev = 0.0;
  while (c < L::kHodographEndDecade) {
    const double omega = std::pow(10.0, c);
    double response[2];
    w.GetFrequencyResponse(response, omega);
    double a = response[0], phi = response[1];
    if (popov) {
      const double re = a * trig::Cos(phi);
      const double x = omega * a * trig::Sin(phi);
      a = std::sqrt(x * x + re * re);
      phi = std::atan2(x, re);
    }
    bool store = first;
    if (!first) {
      // Shifts the phase by whole turns until it is within π of the last stored one. From 3.1 to a
      // raw -3.1 the floor gives -1, so the phase becomes about 3.18 and the change 0.08, not 6.2.
      phi -= kTwoPi * std::floor((phi - phiPrev + kPi) / kTwoPi);
      // Relative change for amplitudes above 1, absolute below, so a curve near the origin does
      // not force tiny steps: 5 to 5.5 and 0.05 to 0.15 both count as 0.1.
      const double r = std::fabs(a - aPrev) / std::max(1.0, aPrev);
      const double dPhi = std::fabs(phi - phiPrev);
      if (dPhi > kCoarsePhase || r > kCoarseChange) {
        patience = L::kHodographPatience;
        step /= 2;
        if (step > L::kHodographFinestStep) {
          // Goes back to the last accepted position, and the shared increment at the loop's end
          // retries from there with the halved step. At the finest step the point is stored
          // however large its change, otherwise the loop could not pass a jump.
          c = cPrev;
        } else {
          step = L::kHodographFinestStep;
          store = true;
        }
      } else if (dPhi >= kFinePhase || r >= kFineChange) {
        store = true;
      } else if (--patience <= 0) {
        // The doubled step is tried again from the previous position. Until patience runs out,
        // calm points are passed over without being stored.
        patience = 0;
        step *= 2;
        if (step < L::kHodographCoarsestStep) {
          c = cPrev;
        } else {
          step = L::kHodographCoarsestStep;
          store = true;
        }
      }
    }
    if (store) {
      first = false;
      if (Append(HodographItem{a, phi, omega}) < 0) {
        FreeRoots(w);
        return false;
      }
      // These follow stored points alone, so small changes over passed-over points add up until
      // one is large enough to store.
      aPrev = a;
      phiPrev = phi;
    }
    cPrev = c;
    c += step;
  }
  FreeRoots(w);
  return true;
}

bool EKKU::Calculate(Nonlinearity* f, double steadyInput) {
  for (double amplitude = L::kEkkuFirstAmplitude; amplitude < L::kEkkuEndAmplitude;
       amplitude *= amplitude > L::kEkkuFineUpTo ? L::kEkkuCoarseFactor : L::kEkkuFineFactor) {
    // Clears what the previous amplitude left in the element, then swings it to both extremes, so
    // that an element with memory starts the samples from a state belonging to this amplitude.
    f->ResetState();
    f->Evaluate(steadyInput + amplitude);
    f->Evaluate(steadyInput - amplitude);
    double sine = 0.0, cosine = 0.0;
    // Distinct angles k·1° over one period: 0° and 360° are the same sample, counted once.
    for (int k = 0; k < L::kEkkuSamples; ++k) {
      const double theta = k * kDegree;
      const double y = f->Evaluate(steadyInput + amplitude * trig::Sin(theta));
      sine += y * trig::Sin(theta);
      cosine += y * trig::Cos(theta);
    }
    // The sums times the angle step approximate the integrals over one period, which requires
    // kEkkuSamples steps of kDegree to make a full turn. Divided by πA they give the gain p + jq.
    const double p = sine * kDegree / (kPi * amplitude);
    const double q = cosine * kDegree / (kPi * amplitude);
    if (std::fabs(p) < kVanishingHarmonic && std::fabs(q) < kVanishingHarmonic) continue;
    const double m = p * p + q * q;
    // -1/(p + jq) equals (-p + jq)/(p² + q²): p = 1, q = -1 gives -0.5 - j0.5. The skip above
    // keeps the divisor from vanishing.
    Add(EKKUItem{-p / m, q / m, amplitude});  // a point that cannot be stored is skipped
  }
  return true;
}

char16_t* HodoCustomData::GetConclusion(const char16_t* curveName, char16_t* out) {
  out[0] = 0;
  if (ekku.count == 0) {
    if (popovBound > 0) WritePopovVerdict(*this, out);
  } else {
    WriteCrossings(*this, curveName ? curveName : u"", out);
  }
  return out[0] ? out : nullptr;
}

bool HodographPlane::SetScale(double candidate) {
  if (!std::isfinite(candidate) || candidate <= 0) return false;
  scale = candidate;
  return true;
}

// Truncation towards zero is applied to the offset from the centre, so points mirrored about the
// origin land equally far from it.
double HodographPlane::X(double re) const { return width / 2 + std::trunc(scale * re); }
double HodographPlane::Y(double im) const { return height / 2 - std::trunc(scale * im); }

void HodographPointValue(const HodographItem& item, double& re, double& im) {
  re = item.amplitude * trig::Cos(item.phase);
  im = item.amplitude * trig::Sin(item.phase);
}

bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double xMin, double yMin, double xMax,
                 double yMax) {
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return false;
  const double dx = x1 - x0, dy = y1 - y0;
  // Finite ends far apart can still overflow in their difference.
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - xMin, xMax - x0, y0 - yMin, yMax - y0};
  const double edge[4] = {xMin, xMax, yMin, yMax};
  double enter = 0.0, leave = 1.0;
  int enterEdge = -1, leaveEdge = -1;
  // Each edge limits the visible part of the parameter: a negative p enters through it, a positive
  // p leaves. Clipping (-10, 5)-(30, 5) to [0, 20] × [0, 10] gives enter = 0.25 and leave = 0.75,
  // hence (0, 5)-(20, 5). The ends are untouched on each false return.
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0.0) {
      if (q[k] < 0) return false;  // parallel to this edge and outside it
      continue;
    }
    const double r = q[k] / p[k];
    if (p[k] < 0) {
      if (r > leave) return false;
      if (r > enter) {
        enter = r;
        enterEdge = k;
      }
    } else {
      if (r < enter) return false;
      if (r < leave) {
        leave = r;
        leaveEdge = k;
      }
    }
  }
  // An end moved to an edge lies on it exactly: from ends far outside, x0 + t·dx keeps only the
  // digits of the large coordinates.
  const double sx = x0, sy = y0;
  if (leaveEdge >= 0) {
    x1 = leaveEdge < 2 ? edge[leaveEdge] : sx + leave * dx;
    y1 = leaveEdge >= 2 ? edge[leaveEdge] : sy + leave * dy;
  }
  if (enterEdge >= 0) {
    x0 = enterEdge < 2 ? edge[enterEdge] : sx + enter * dx;
    y0 = enterEdge >= 2 ? edge[enterEdge] : sy + enter * dy;
  }
  // Rounding may leave the other coordinate a hair outside.
  x0 = std::min(std::max(x0, xMin), xMax);
  x1 = std::min(std::max(x1, xMin), xMax);
  y0 = std::min(std::max(y0, yMin), yMax);
  y1 = std::min(std::max(y1, yMin), yMax);
  return true;
}

bool MapPlaneSegment(const HodographPlane& plane, double re0, double im0, double re1, double im1, int32_t margin,
                     PicturePoint out[2]) {
  double x0 = plane.X(re0), y0 = plane.Y(im0), x1 = plane.X(re1), y1 = plane.Y(im1);
  // The margin is added in doubles to avoid integer overflow, and the casts below wait for the
  // clipping because converting a double outside the int32_t range is undefined.
  if (!ClipSegment(x0, y0, x1, y1, -margin, -margin, static_cast<double>(plane.width) + margin,
                   static_cast<double>(plane.height) + margin))
    return false;
  out[0] = PicturePoint{static_cast<int32_t>(x0), static_cast<int32_t>(y0)};
  out[1] = PicturePoint{static_cast<int32_t>(x1), static_cast<int32_t>(y1)};
  return true;
}

bool MapPlanePoint(const HodographPlane& plane, double re, double im, int32_t margin, PicturePoint& out) {
  const double x = plane.X(re), y = plane.Y(im);
  // The negated test also rejects NaN, which fails each comparison.
  if (!(x >= -margin && x <= static_cast<double>(plane.width) + margin && y >= -margin &&
        y <= static_cast<double>(plane.height) + margin))
    return false;
  out = PicturePoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
  return true;
}
