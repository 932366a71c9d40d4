// Hodograph, Popov and harmonic-balance computation: the hodograph of W(jω) with an adaptive step
// (optionally in Popov form), the curve -1/Wнч(A) of a nonlinear part by its first harmonic, the
// conclusion text, and the mapping of the complex plane to a picture with the clipping of segments.
#pragma once
#include <cstdint>

#include "analysis/circuit.h"
#include "model/array.h"

class Nonlinearity;
class ZeroPoleForm;

struct HodographItem {
  double amplitude;  // |W(jω)| signed as the gain (or of the Popov form)
  double phase;      // radians, continuous along the curve after the first point
  double frequency;  // ω in rad/s
};

struct EKKUItem {
  double re;
  double im;
  double amplitude;  // A
};

class Hodograph : public ArrayOf<HodographItem> {
 public:
  // Fills the hodograph of w for ω = 10^c, c from -3 while below 8, with a step of 1e-4 to 0.5
  // decades chosen so that stored points differ by less than 3° and a 0.2 change; the Popov form
  // Re W + jω Im W when popov. Consumes w (frees its roots). False when a point could not be
  // stored (the points so far stay).
  bool Calculate(ZeroPoleForm& w, bool popov);
  // The index of the stored point, or -1 when the array cannot grow.
  int64_t Append(const HodographItem& item) { return Add(item); }
};

class EKKU : public ArrayOf<EKKUItem> {
 public:
  // -1/Wнч(A) for A from 1e-4 (×1.002 up to 40, then ×1.05) below 10000, from 360 samples (θ = k·1°) of
  // f(x0 + A sin θ) per amplitude after a swing from x0 + A to x0 - A; amplitudes whose first
  // harmonic vanishes are skipped. Always true.
  bool Calculate(Nonlinearity* f, double steadyInput);
};

class HodoCustomData : public CustomData {
 public:
  // Writes the conclusion into out (kConclusionChars characters): the Popov verdict when there is
  // no -1/Wнч(A) curve and the bound is above 0 (which also sets the line angle), else one line per
  // crossing of the hodograph with -1/Wнч(A). Returns out, or null when the text is empty.
  char16_t* GetConclusion(const char16_t* curveName, char16_t* out);

  Hodograph hodograph;
  EKKU ekku;
  double popovBound = -1.0;
  double popovLineAngle = 100.0;  // radians; 100 when no line can be drawn
};

// The complex plane on a picture of width × height: the origin at the centre, `scale` pixels per
// unit. Coordinates stay doubles until a segment is clipped.
struct HodographPlane {
  double scale = 200.0;
  int32_t width = 0;
  int32_t height = 0;

  // Stores candidate as the scale when it is finite and above 0 (a zoom past the double range, a
  // client too low for the automatic scale); false, the scale unchanged, otherwise.
  bool SetScale(double candidate);

  // x = w/2 + trunc(scale·re), y = h/2 - trunc(scale·im), in doubles.
  double X(double re) const;
  double Y(double im) const;
};

struct PicturePoint {
  int32_t x;
  int32_t y;
};

// Liang–Barsky: clips the segment (x0, y0)-(x1, y1) to [xMin, xMax] × [yMin, yMax] in place.
// False when nothing of it lies inside or a coordinate is not finite.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double xMin, double yMin, double xMax,
                 double yMax);
// The segment between two complex values on the picture, clipped to it with `margin` pixels to
// spare (pen widths and arrow heads), as pixel points. False when it does not show (non-finite
// ends included).
bool MapPlaneSegment(const HodographPlane& plane, double re0, double im0, double re1, double im1, int32_t margin,
                     PicturePoint out[2]);
// A point of the plane as a pixel, when it lies within the picture enlarged by `margin` pixels.
bool MapPlanePoint(const HodographPlane& plane, double re, double im, int32_t margin, PicturePoint& out);
// A hodograph point as the complex value A cos φ + j A sin φ.
void HodographPointValue(const HodographItem& item, double& re, double& im);
