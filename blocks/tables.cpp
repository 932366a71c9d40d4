// The table blocks (see tables.h): cells and their record, look-up, the generator's clock, the
// table characteristic and step code.
#include "blocks/tables.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "blocks/block_helpers.h"
#include "blocks/limits.h"
#include "blocks/sampling.h"
#include "blocks/table_helpers.h"
#include "codegen/language.h"
#include "model/expression.h"
#include "model/nonlinearity.h"
#include "model/notifier.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/span.h"
#include "model/stream.h"
#include "model/text.h"

namespace blk {

namespace {

constexpr char16_t kErrorCaption[] = u"Ошибка";
constexpr int32_t kCharacteristicWidth = 100;
constexpr int32_t kCharacteristicHeight = 60;
constexpr int32_t kGeneratorSize = 50;

SchemeVariableTable* VariablesOf(Block* block) { return block->scheme ? block->scheme->variables : nullptr; }

// Resizes one array of the table to n entries; false (array unchanged) when it cannot.
template <typename T>
bool ResizeArray(T*& items, int32_t n) {
  if (n == 0) {
    std::free(items);
    items = nullptr;
    return true;
  }
  T* resized = static_cast<T*>(std::realloc(static_cast<void*>(items), sizeof(T) * static_cast<size_t>(n)));
  if (!resized) return false;
  items = resized;
  return true;
}

// −v without a negative zero (a mirrored 0 stays 0 in generated code).
double Mirror(double v) { return v == 0 ? 0.0 : -v; }

// Linear interpolation between points a and b at x; a's value when they share their x. Points
// may lie further apart than a double holds (-1e308 and 1e308): Interpolated keeps the line finite.
double Interpolate(const POINT2D& a, const POINT2D& b, double x) {
  const double dx = b.x - a.x;
  return dx > 0 ? spans::Interpolated(x, a.x, a.y, b.x, b.y) : a.y;
}

}  // namespace

// ---- Cells -------------------------------------------------------------------------------------

bool PointTable::SetCount(int32_t n) {
  if (n < 0) n = 0;
  if (n == count) return true;
  evaluated = false;
  for (int32_t i = n; i < count; ++i) {
    std::free(xTexts[i]);
    std::free(yTexts[i]);
  }
  if (n < count) {
    // A failed shrink keeps the larger arrays, which still hold every remaining point.
    ResizeArray(xTexts, n);
    ResizeArray(yTexts, n);
    ResizeArray(points, n);
    count = n;
    return true;
  }
  if (!ResizeArray(xTexts, n) || !ResizeArray(yTexts, n) || !ResizeArray(points, n)) return false;
  for (int32_t i = count; i < n; ++i) {
    xTexts[i] = nullptr;
    yTexts[i] = nullptr;
    points[i] = POINT2D{0, 0};
  }
  count = n;
  return true;
}

bool PointTable::SetTexts(int32_t i, const char16_t* xText, const char16_t* yText) {
  if (i < 0 || i >= count) return false;
  char16_t* x = CopyString(xText);
  char16_t* y = CopyString(yText);
  if ((xText && !x) || (yText && !y)) {
    std::free(x);
    std::free(y);
    return false;
  }
  std::free(xTexts[i]);
  std::free(yTexts[i]);
  xTexts[i] = x;
  yTexts[i] = y;
  evaluated = false;
  return true;
}

bool PointTable::SaveCells(CStream* stream) const {
  if (!stream->WriteInt32(count)) return false;
  for (int32_t i = 0; i < count; ++i)
    if (!stream->WriteWString(xTexts[i]) || !stream->WriteWString(yTexts[i])) return false;
  return true;
}

bool PointTable::LoadCells(CStream* stream) {
  int32_t n = 0;
  if (!stream->ReadInt32(n)) return false;
  if (n < 0 || n > stream->GetRemaining() / (2 * limits::kTableCellRecordMinBytes)) return false;
  SetCount(0);
  if (!SetCount(n)) return false;
  for (int32_t i = 0; i < n; ++i)
    if (!stream->ReadWString(xTexts[i]) || !stream->ReadWString(yTexts[i])) return false;
  return true;
}

void PointTable::EvaluateQuietly(SchemeVariableTable* variables) {
  for (int32_t i = 0; i < count; ++i) {
    points[i].x = EvaluateRealOrNaN(xTexts[i] ? xTexts[i] : u"", variables);
    points[i].y = EvaluateRealOrNaN(yTexts[i] ? yTexts[i] : u"", variables);
  }
  SortPointsByX(points, count);
  evaluated = true;
}

bool PointTable::Evaluate(SchemeVariableTable* variables, bool timeColumn) {
  bool ok = true;
  for (int32_t i = 0; i < count && ok; ++i) {
    // A failed cell is NaN, as in the silent evaluation: it sorts last and keeps its text.
    points[i].x = EvaluateRealExpression(xTexts[i] ? xTexts[i] : u"", variables);
    if (g_expressionErrorText) {
      points[i].x = std::numeric_limits<double>::quiet_NaN();
      ShowError(g_expressionErrorText, kErrorCaption);
      ok = false;
    } else if (timeColumn && points[i].x < 0) {
      ShowError(u"Время не может быть отрицательным!", kErrorCaption);
      ok = false;
    } else {
      points[i].y = EvaluateRealExpression(yTexts[i] ? yTexts[i] : u"", variables);
      if (g_expressionErrorText) {
        points[i].y = std::numeric_limits<double>::quiet_NaN();
        ShowError(g_expressionErrorText, kErrorCaption);
        ok = false;
      }
    }
  }
  // Sorted even after a failure: drawing and an unchecked run read the points in order.
  SortPointsByX(points, count);
  // After a failure the points past the bad cell are from the last evaluation, if there was one.
  evaluated = evaluated || ok;
  return ok;
}

void PointTable::ValuesToText() {
  if (!evaluated) return;
  char16_t buffer[kNumberBufferSize];
  for (int32_t i = 0; i < count; ++i) {
    char16_t** texts[] = {&xTexts[i], &yTexts[i]};
    const double values[] = {points[i].x, points[i].y};
    for (int column = 0; column < 2; ++column) {
      // A cell whose expression failed keeps what the user wrote.
      if (!std::isfinite(values[column])) continue;
      FormatParameterNumber(values[column], buffer);
      char16_t* copy = buffer[0] ? CopyString(buffer) : nullptr;
      if (buffer[0] && !copy) continue;
      std::free(*texts[column]);
      *texts[column] = copy;
    }
  }
}

bool PointTable::UsesName(const char16_t* name) const {
  for (int32_t i = 0; i < count; ++i)
    if ((xTexts[i] && ExpressionUsesName(xTexts[i], name)) || (yTexts[i] && ExpressionUsesName(yTexts[i], name)))
      return true;
  return false;
}

// ---- Characteristic ----------------------------------------------------------------------------

Block* TabletNonlinear::Create(Scheme* scheme) { return new (std::nothrow) TabletNonlinear(scheme); }

TabletNonlinear::TabletNonlinear(Scheme* scheme) : Block(scheme) {
  width = kCharacteristicWidth;
  height = kCharacteristicHeight;
  new Input(this, nullptr, u"Вход");
  new Output(this, nullptr, u"Выход");
  LayoutPorts();
}

void TabletNonlinear::InsertDefaultPoints() {
  static const char16_t* const kTexts[][2] = {{u"0", u"0"}, {u"0.1", u"0.5"}, {u"0.5", u"1"}};
  static const POINT2D kPoints[] = {{0, 0}, {0.1, 0.5}, {0.5, 1.0}};
  if (!table.SetCount(3)) return;
  for (int32_t i = 0; i < 3; ++i) {
    table.SetTexts(i, kTexts[i][0], kTexts[i][1]);
    table.points[i] = kPoints[i];
  }
  table.evaluated = true;
}

void TabletNonlinear::ParamsToText() { table.ValuesToText(); }

bool TabletNonlinear::Save(CStream* stream) {
  return SaveCommon(stream) && stream->WriteByte(symmetric ? 1 : 0) && stream->WriteByte(linear ? 1 : 0) &&
         table.SaveCells(stream);
}

bool TabletNonlinear::Load(CStream* stream) {
  uint8_t symmetricByte = 0, linearByte = 0;
  if (!LoadCommon(stream) || !stream->ReadByte(symmetricByte) || !stream->ReadByte(linearByte)) return false;
  symmetric = symmetricByte != 0;
  linear = linearByte != 0;
  return table.LoadCells(stream);
}

void TabletNonlinear::EvaluateParams() { table.EvaluateQuietly(VariablesOf(this)); }

bool TabletNonlinear::CheckParams() { return table.Evaluate(VariablesOf(this), false); }

bool TabletNonlinear::Reset(double) {
  OutputValue(0) = Lookup(0);
  return true;
}

void TabletNonlinear::Tick(double) { OutputValue(0) = Lookup(InputValue(0)); }

bool TabletNonlinear::UsesName(const char16_t* name) { return table.UsesName(name); }

double TabletNonlinear::Lookup(double x) const {
  const int32_t n = table.count;
  const POINT2D* p = table.points;
  if (n == 0) return 0;
  if (symmetric) return LookupSymmetric(x);
  for (int32_t i = 1; i < n; ++i)
    if (x < p[i].x) return linear ? Interpolate(p[i - 1], p[i], x) : p[i - 1].y;
  // At or beyond the last point: the last value, or the last segment extended (the last value
  // when that segment has no width).
  if (!linear || n == 1 || !(p[n - 1].x - p[n - 2].x > 0)) return p[n - 1].y;
  return Interpolate(p[n - 2], p[n - 1], x);
}

double TabletNonlinear::LookupSymmetric(double x) const {
  const int32_t n = table.count;
  const POINT2D* p = table.points;
  if (x >= 0) {
    if (!linear && x >= p[n - 1].x) return p[n - 1].y;
    for (int32_t i = n - 2; i >= 0; --i)
      if (x >= p[i].x) return linear ? Interpolate(p[i], p[i + 1], x) : p[i].y;
  } else {
    if (!linear && x <= -p[n - 1].x) return -p[n - 1].y;
    for (int32_t i = n - 2; i >= 0; --i)
      if (x <= -p[i].x) return -(linear ? Interpolate(p[i], p[i + 1], -x) : p[i].y);
  }
  // |x| below the first point (or a single point).
  if (!linear) return 0;
  // A single point at 0 gives no line through the origin: its value on either side.
  if (p[0].x == 0) return x > 0 ? p[0].y : x < 0 ? -p[0].y : 0.0;
  return spans::ProductOver(x, p[0].y, p[0].x);
}

int32_t TabletNonlinear::SymmetricSteps(POINT2D* out) const {
  const int32_t n = table.count;
  const POINT2D* p = table.points;
  if (n == 0) return 0;
  // The block holds y_i for x_i ≤ |x| < x_{i+1}, mirrored with the sign, and G(0) = the value of
  // the last point at or below 0 (0 when none) from 0 up to the first positive point.
  int32_t last = -1;
  while (last + 1 < n && p[last + 1].x <= 0) ++last;
  const double atZero = last >= 0 ? p[last].y : 0.0;
  int32_t m = 0;
  if (last == n - 1) {
    out[m++] = POINT2D{0, Mirror(atZero)};
    out[m++] = POINT2D{0, atZero};
    return m;
  }
  out[m++] = POINT2D{-p[n - 1].x, Mirror(p[n - 1].y)};  // below the first threshold (x unused)
  for (int32_t i = n - 1; i >= last + 2; --i) out[m++] = POINT2D{-p[i].x, Mirror(p[i - 1].y)};
  out[m++] = POINT2D{-p[last + 1].x, Mirror(atZero)};
  if (last >= 0) out[m++] = POINT2D{0, atZero};
  for (int32_t i = last + 1; i < n; ++i) out[m++] = p[i];
  return m;
}

namespace {

// A linear table whose end segment has no width would divide by it when extended: a flat guard
// point continues the end value instead, as the block does.
int32_t GuardLinearEnds(POINT2D* points, int32_t m) {
  if (m < 2) return m;
  if (points[m - 1].x == points[m - 2].x) {
    points[m] = POINT2D{points[m - 1].x + 1, points[m - 1].y};
    ++m;
  }
  if (points[0].x == points[1].x) {
    for (int32_t i = m; i > 0; --i) points[i] = points[i - 1];
    points[0] = POINT2D{points[1].x - 1, points[1].y};
    ++m;
  }
  return m;
}

}  // namespace

Nonlinearity* TabletNonlinear::GetNonlinearity(int, int) {
  Nonlinearity* result = new (std::nothrow) Nonlinearity();
  if (!result) return nullptr;
  const int32_t n = table.count;
  const POINT2D* p = table.points;
  if (n == 0) {
    const double zero = 0.0;
    result->Set(Nonlinearity::kGain, &zero, 1);
    return result;
  }
  // Room for the longest form: 2n + 1 step thresholds, or 2n linear points and two guards.
  POINT2D* points = static_cast<POINT2D*>(std::malloc(sizeof(POINT2D) * (2 * static_cast<size_t>(n) + 2)));
  if (!points) return result;  // the gain 1
  int32_t m = 0;
  if (symmetric && !linear) {
    m = SymmetricSteps(points);
  } else if (symmetric) {
    for (int32_t i = 0; i < n; ++i) {
      points[n - 1 - i] = POINT2D{-p[i].x, -p[i].y};
      points[n + i] = p[i];
    }
    m = 2 * n;
  } else {
    for (int32_t i = 0; i < n; ++i) points[i] = p[i];
    m = n;
  }
  if (linear) m = GuardLinearEnds(points, m);
  result->Set(Nonlinearity::kTable, nullptr, 0);
  if (result->SetTableSize(m)) {
    for (int32_t i = 0; i < m; ++i) result->value[1].points[i] = points[i];
    result->value[2].step = !linear;
  } else {
    result->Clear();  // the gain 1
  }
  std::free(points);
  return result;
}

bool TabletNonlinear::GenerateCode(codegen::Language* language) {
  if (linear) {
    ShowError(u"Блок \"Табличная нелинейность\" может генерировать код только для ступенчатой интерполяции!",
              kErrorCaption);
    return false;
  }
  const int32_t n = table.count;
  POINT2D* steps = nullptr;
  int32_t m = n;
  if (symmetric && n > 0) {
    steps = static_cast<POINT2D*>(std::malloc(sizeof(POINT2D) * (2 * static_cast<size_t>(n) + 1)));
    if (!steps) return false;
    m = SymmetricSteps(steps);
    // The mirrored thresholds are inclusive (x = -x_i gives -y_i): the steps come just above them.
    for (int32_t i = 1; i < m; ++i)
      if (steps[i].x < 0) steps[i].x = std::nextafter(steps[i].x, std::numeric_limits<double>::infinity());
  }
  bool ok = false;
  if (m < 2)
    ShowError(u"Блок \"Табличная нелинейность\" должен содержать более двух точек!", kErrorCaption);
  else
    ok = EmitComment(language, u"Табличная нелинейность") &&
         language->StepCharacteristic(m, steps ? steps : table.points);
  std::free(steps);
  return ok;
}

// ---- Generator ---------------------------------------------------------------------------------

Block* TabletGenerator::Create(Scheme* scheme) { return new (std::nothrow) TabletGenerator(scheme); }

TabletGenerator::TabletGenerator(Scheme* scheme) : Generator(scheme, kGeneratorSize) {}

void TabletGenerator::InsertDefaultPoints() {
  static const char16_t* const kTexts[][2] = {{u"0", u"0"}, {u"1", u"3"}, {u"3", u"2"}, {u"4", u"2"}};
  if (!table.SetCount(4)) return;
  for (int32_t i = 0; i < 4; ++i) table.SetTexts(i, kTexts[i][0], kTexts[i][1]);
}

void TabletGenerator::ParamsToText() { table.ValuesToText(); }

bool TabletGenerator::Save(CStream* stream) {
  return SaveCommon(stream) && stream->WriteByte(linear ? 1 : 0) && stream->WriteByte(repeat ? 1 : 0) &&
         table.SaveCells(stream);
}

bool TabletGenerator::Load(CStream* stream) {
  uint8_t linearByte = 0, repeatByte = 0;
  if (!LoadCommon(stream) || !stream->ReadByte(linearByte) || !stream->ReadByte(repeatByte)) return false;
  linear = linearByte != 0;
  repeat = repeatByte != 0;
  return table.LoadCells(stream);
}

bool TabletGenerator::CheckParams() { return table.Evaluate(VariablesOf(this), true); }

bool TabletGenerator::Reset(double) {
  time = 0;
  running = true;
  return true;  // the output keeps its value until the first Tick
}

void TabletGenerator::Tick(double dt) {
  const int32_t n = table.count;
  const POINT2D* p = table.points;
  if (n < 1) {
    OutputValue(0) = 0;
    return;
  }
  if (!running) return;
  // The clock runs before the look-up: the first step shows the table at t = dt.
  time += dt;
  if (time >= p[n - 1].x) {
    OutputValue(0) = p[n - 1].y;
    if (!repeat) {
      running = false;
      return;
    }
    time = WrapIntoClosedOpenPeriod(time, p[n - 1].x);
  }
  for (int32_t i = n - 2; i >= 0; --i)
    if (time >= p[i].x) {
      OutputValue(0) = linear ? Interpolate(p[i], p[i + 1], time) : p[i].y;
      return;
    }
  // Before the first point: a ramp from 0 at t = 0 when linear.
  OutputValue(0) = linear && p[0].x > 0 ? spans::ProductOver(p[0].y, time, p[0].x) : p[0].y;
}

double TabletGenerator::GetMaxDT() {
  double smallest = kNoStepLimit;
  for (int32_t i = 1; i < table.count; ++i) {
    const double difference = table.points[i].x - table.points[i - 1].x;
    if (difference > 0 && difference < smallest) smallest = difference;
  }
  return smallest;
}

bool TabletGenerator::UsesName(const char16_t* name) { return table.UsesName(name); }

}  // namespace blk

// ---- Registration ------------------------------------------------------------------------------

void RegisterTableBlocks() {
  using namespace blk;
  RegisterBlockCreator("TabletNonlinear", TabletNonlinear::Create);
  RegisterBlockCreator("TabletGenerator", TabletGenerator::Create);
}
