// W(s) as a picture: the prefix "W(s) = ", the numerator over the denominator, powers of s raised,
// s in blue, and a delay as a raised exponential.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "model/format.h"
#include "model/text.h"
#include "model/transfer_function_text.h"
#include "platform/wide.h"
#include "ui/font.h"

namespace {

constexpr double kAbsent = 1e-11;  // a term or factor value below this is not drawn
constexpr COLORREF kTextInk = 0x000000;
constexpr COLORREF kVariableInk = 0xFF0000;
constexpr int kExponentFontHeight = -12;
constexpr int kMainFontHeight = -16;
// Exponents stand this much above the row; a row holding one is moved down by as much.
constexpr int kRaise = 6;
// Between a number and the s it multiplies, and between the delay's s and its value.
constexpr int kGap = 3;
// The fraction line: the numerator ends 2 pixels above it, the denominator starts 3 below.
constexpr int kAboveLine = 2;
constexpr int kBelowLine = 3;
// The delay's "e" stands this far after the expression.
constexpr int kExponentialGap = 2;

bool IsPresent(double x) { return std::fabs(x) >= kAbsent; }
bool IsOne(double x) { return std::fabs(x - 1.0) <= kAbsent; }

std::u16string Number(double x) {
  char16_t buffer[kCoefficientBufferSize];
  return FormatCoefficient(x, buffer);
}

// One picture's drawing context: the DC, the three fonts made for the call and the DC's own font,
// put back at the end. Every piece is measured; it is drawn only when `drawing` is set.
class Picture {
 public:
  Picture(HDC dc, bool drawing)
      : dc_(dc),
        drawing_(drawing),
        exponentFont_(u"Arial", kExponentFontHeight, FW_NORMAL),
        mainFont_(u"Arial", kMainFontHeight, FW_NORMAL),
        sFont_(u"Arial", kMainFontHeight, FW_NORMAL),
        savedFont_(SelectObject(dc, mainFont_.handle)) {
    savedAlign_ = GetTextAlign(dc);
    savedMode_ = GetBkMode(dc);
    savedColour_ = GetTextColor(dc);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetBkMode(dc, TRANSPARENT);
  }
  ~Picture() {
    SelectObject(dc_, savedFont_);
    SetTextAlign(dc_, savedAlign_);
    SetBkMode(dc_, savedMode_);
    SetTextColor(dc_, savedColour_);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  enum Font { kMain, kExponent, kS };

  SIZE Measure(const std::u16string& text, Font font) {
    SelectObject(dc_, Handle(font));
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc_, AsWide(text.c_str()), static_cast<int>(text.size()), &size);
    SelectObject(dc_, mainFont_.handle);
    return size;
  }
  // Draws (when drawing) the text with its top-left corner at (x, y); returns its width.
  int Text(int x, int y, const std::u16string& text, Font font = kMain, COLORREF colour = kTextInk) {
    if (drawing_) {
      SelectObject(dc_, Handle(font));
      SetTextColor(dc_, colour);
      TextOutW(dc_, x, y, AsWide(text.c_str()), static_cast<int>(text.size()));
      SelectObject(dc_, mainFont_.handle);
    }
    return Measure(text, font).cx;
  }
  int S(int x, int y) { return Text(x, y, u"s", kS, kVariableInk); }
  void Line(int x1, int y1, int x2) {
    if (!drawing_) return;
    HPEN pen = CreatePen(PS_SOLID, 1, kTextInk);
    HGDIOBJ saved = SelectObject(dc_, pen);
    MoveToEx(dc_, x1, y1, nullptr);
    LineTo(dc_, x2, y1);
    SelectObject(dc_, saved);
    DeleteObject(pen);
  }
  int ZeroHeight() { return Measure(u"0", kMain).cy; }
  bool drawing() const { return drawing_; }
  void SetDrawing(bool drawing) { drawing_ = drawing; }

 private:
  HFONT Handle(Font font) const {
    return font == kExponent ? exponentFont_.handle : font == kS ? sFont_.handle : mainFont_.handle;
  }

  HDC dc_;
  bool drawing_;
  CQelFont exponentFont_;
  CQelFont mainFont_;
  CQelFont sFont_;
  HGDIOBJ savedFont_;
  UINT savedAlign_ = 0;
  int savedMode_ = 0;
  COLORREF savedColour_ = 0;
};

int HighestPresentPower(const Polynomial& p) {
  for (int i = p.degree; i >= 0; --i)
    if (IsPresent(p.coefficients[i])) return i;
  return -1;
}

// A polynomial's row at (x, y): terms from the highest power down, no "*". Returns its size.
SIZE PolynomialPicture(Picture& picture, const Polynomial& p, int x, int y) {
  int height = picture.ZeroHeight();
  int top = y;
  if (HighestPresentPower(p) > 1) {
    height += kRaise;
    top += kRaise;
  }
  int at = x;
  bool first = true;
  for (int i = p.degree; i >= 0; --i) {
    const double c = p.coefficients[i];
    if (!IsPresent(c)) continue;
    if (first) {
      if (c < 0) at += picture.Text(at, top, u"-");
    } else {
      at += picture.Text(at, top, c < 0 ? u" - " : u" + ");
    }
    first = false;
    if (i == 0 || !IsOne(std::fabs(c))) at += picture.Text(at, top, Number(std::fabs(c)));
    if (i > 0) {
      if (at > x) at += kGap;
      at += picture.S(at, top);
      if (i > 1) at += picture.Text(at, top - kRaise, FormatString(u"%d", i), Picture::kExponent);
    }
  }
  if (first) at += picture.Text(at, top, u"0");
  return {at - x, height};
}

bool FactorRaisesRow(const TypicalFactor& f) {
  return f.kind == FACTOR_SECOND_ORDER || f.kind == FACTOR_POLAR || (f.kind == FACTOR_POWER_OF_S && f.a > 1);
}

// A number drawn before an s: nothing for 1, else the number and the gap.
int Multiplier(Picture& picture, int at, int top, double value) {
  if (IsOne(value)) return 0;
  return picture.Text(at, top, Number(value)) + kGap;
}

// One typical factor at (at, top); returns its width.
int FactorPicture(Picture& picture, const TypicalFactor& f, int at, int top) {
  const int start = at;
  const double a = f.a, b = f.b;
  switch (f.kind) {
    case FACTOR_POWER_OF_S:
      at += picture.S(at, top);
      if (a > 1)
        at += picture.Text(at, top - kRaise, FormatString(u"%d", static_cast<int>(std::lround(a))), Picture::kExponent);
      break;
    case FACTOR_FIRST_ORDER:
      at += picture.Text(at, top, u"(");
      at += Multiplier(picture, at, top, b);
      at += picture.S(at, top);
      at += picture.Text(at, top, u" + 1)");
      break;
    case FACTOR_SECOND_ORDER:
      at += picture.Text(at, top, u"(");
      at += Multiplier(picture, at, top, b);
      at += picture.S(at, top);
      at += picture.Text(at, top - kRaise, u"2", Picture::kExponent);
      if (IsPresent(a)) {
        at += picture.Text(at, top, a < 0 ? u" - " : u" + ");
        at += Multiplier(picture, at, top, std::fabs(a));
        at += picture.S(at, top);
      }
      at += picture.Text(at, top, u" + 1)");
      break;
    case FACTOR_COMPLEX:
      at += picture.Text(at, top, u"(");
      at += picture.S(at, top);
      if (IsPresent(a)) at += picture.Text(at, top, (a < 0 ? u" - " : u" + ") + Number(std::fabs(a)));
      if (IsPresent(b)) {
        at += picture.Text(at, top, b < 0 ? u" - j" : u" + j");
        at += kGap;
        at += picture.Text(at, top, Number(std::fabs(b)));
      }
      at += picture.Text(at, top, u")");
      break;
    case FACTOR_POLAR:
      // s + a·e^(−j·b): the exponent holds the imaginary unit j (black), not the Laplace variable.
      at += picture.Text(at, top, u"(");
      at += picture.S(at, top);
      at += picture.Text(at, top, u" + ");
      at += Multiplier(picture, at, top, a);
      at += picture.Text(at, top, u"e");
      if (b > 0) at += picture.Text(at, top - kRaise, u"-", Picture::kExponent);
      at += picture.Text(at, top - kRaise, u"j", Picture::kExponent);
      at += kGap;
      at += picture.Text(at, top - kRaise, Number(std::fabs(b)), Picture::kExponent);
      at += picture.Text(at, top, u")");
      break;
    default:
      break;
  }
  return at - start;
}

// A factor form's row at (x, y): the gain, then the factors separated by a middle dot.
SIZE FactorFormPicture(Picture& picture, const FactorForm& f, int x, int y) {
  int height = picture.ZeroHeight();
  int top = y;
  for (int i = 0; i < f.count; ++i)
    if (FactorRaisesRow(f.factors[i])) {
      height += kRaise;
      top += kRaise;
      break;
    }
  int at = x;
  bool gainDrawn = false;
  if (f.count > 0 && std::fabs(f.gain + 1.0) <= kAbsent) {
    at += picture.Text(at, top, u"-");
  } else if (!IsOne(f.gain) || f.count == 0) {
    at += picture.Text(at, top, Number(f.gain));
    gainDrawn = true;
  }
  for (int i = 0; i < f.count; ++i) {
    if (i > 0 || gainDrawn) at += picture.Text(at, top, u"·");
    at += FactorPicture(picture, f.factors[i], at, top);
  }
  return {at - x, height};
}

bool IsUnitPolynomial(const Polynomial& p) { return HighestPresentPower(p) <= 0 && IsOne(p.Coefficient(0)); }
bool IsUnitFactorForm(const FactorForm& f) { return f.gain == 1.0 && f.count == 0; }

// The layout and drawing shared by both forms; `Part` draws a numerator or denominator row.
template <typename Form, typename PartPicture>
SIZE DrawFraction(HDC dc, const Form& numerator, const Form& denominator, bool fraction, double delay, int x, int y,
                  unsigned flags, PartPicture partPicture) {
  Picture picture(dc, false);
  const SIZE n = partPicture(picture, numerator, 0, 0);
  const SIZE d = fraction ? partPicture(picture, denominator, 0, 0) : SIZE{0, 0};
  SIZE prefix = picture.Measure(u"W(s) = ", Picture::kMain);
  prefix.cx += picture.Measure(u"s", Picture::kS).cx - picture.Measure(u"s", Picture::kMain).cx;
  const int h0 = picture.ZeroHeight();
  const bool delayed = delay > 0;
  const std::u16string delayText = delayed ? Number(delay) : std::u16string();
  const SIZE e = picture.Measure(u"e", Picture::kMain);
  int exponentialWidth = 0;
  if (delayed)
    exponentialWidth = e.cx + kExponentialGap + picture.Measure(u"-s", Picture::kExponent).cx + kGap +
                       picture.Measure(delayText, Picture::kExponent).cx;
  const int body = fraction ? std::max(n.cx, d.cx) : n.cx;
  const int width = prefix.cx + body + exponentialWidth;
  int above = fraction ? n.cy + kAboveLine : std::max<int>(prefix.cy / 2, n.cy - h0 / 2);
  int below = fraction ? d.cy + kBelowLine : std::max<int>((prefix.cy + 1) / 2, (h0 + 1) / 2);
  if (delayed) {
    above = std::max<int>(above, e.cy / 2 + kRaise);
    below = std::max<int>(below, (e.cy + 1) / 2);
  }
  const int height = above + below;
  if (flags & TF_CENTER)
    x -= width / 2;
  else if (flags & TF_RIGHT)
    x -= width;
  if (flags & TF_VCENTER)
    y -= height / 2;
  else if (flags & TF_BOTTOM)
    y -= height;
  if (flags & TF_MEASURE_ONLY) return {width, height};

  picture.SetDrawing(true);
  const int prefixTop = y + above - prefix.cy / 2;
  int u = x + picture.Text(x, prefixTop, u"W(");
  u += picture.S(u, prefixTop);
  u += picture.Text(u, prefixTop, u") = ");
  if (fraction) {
    picture.Line(u, y + above, u + body);
    partPicture(picture, numerator, u + (body - n.cx) / 2, y);
    partPicture(picture, denominator, u + (body - d.cx) / 2, y + above + kBelowLine);
  } else {
    partPicture(picture, numerator, u, y);
  }
  if (delayed) {
    int at = u + body + kExponentialGap;
    const int eTop = y + above - e.cy / 2;
    at += picture.Text(at, eTop, u"e");
    at += picture.Text(at, eTop - kRaise, u"-", Picture::kExponent);
    at += picture.Text(at, eTop - kRaise, u"s", Picture::kExponent, kVariableInk);
    picture.Text(at + kGap, eTop - kRaise, delayText, Picture::kExponent);
  }
  return {width, height};
}

}  // namespace

SIZE DrawTransferFunction(HDC dc, const TransferFunction& w, int x, int y, unsigned flags) {
  return DrawFraction(dc, w.numerator, w.denominator, !IsUnitPolynomial(w.denominator), w.delay, x, y, flags,
                      PolynomialPicture);
}

SIZE DrawFactoredTransferFunction(HDC dc, const FactoredTransferFunction& w, int x, int y, unsigned flags) {
  return DrawFraction(dc, w.numerator, w.denominator, !IsUnitFactorForm(w.denominator), w.delay, x, y, flags,
                      FactorFormPicture);
}
