// Script values: storages and their lifetimes, conversions, and the float text form against
// Python's '%f'.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "script/engine.h"
#include "script/limits.h"
#include "script/numbers.h"
#include "support/fixtures.h"
#include "support/large_numbers.h"

namespace {

ScriptValue* NewArrayValue(CScriptEngine& engine, int32_t length) {
  ScriptValue* value = new ScriptValue(&engine);
  value->SetArray(new ScriptArray(&engine));
  value->payload.array->SetLength(length);
  return value;
}

int CountCells(const CScriptEngine& engine) {
  int n = 0;
  for (const ScriptValue* v = engine.values; v; v = v->next) ++n;
  return n;
}

}  // namespace

TEST(ScriptValue, ArrayCapacityAndShrinking) {
  CScriptEngine engine;
  ScriptValue* holder = NewArrayValue(engine, 0);
  ScriptArray* array = holder->payload.array;
  EXPECT_EQ(array->GetCapacity(), 0);
  ASSERT_TRUE(array->SetLength(17));
  EXPECT_EQ(array->GetCapacity(), 32);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(array->slots[i], nullptr) << i;
  for (int i = 0; i < 17; ++i) {
    array->slots[i] = new ScriptValue(&engine);
    array->slots[i]->SetInt(i);
  }
  const int cells = CountCells(engine);
  ASSERT_TRUE(array->SetLength(3));
  EXPECT_EQ(array->GetCapacity(), 16);
  EXPECT_EQ(CountCells(engine), cells - 14);
  EXPECT_FALSE(array->SetLength(script_limits::kMaxArrayLength + 1));
  EXPECT_EQ(array->length, 3);
  holder->Free();
  EXPECT_EQ(engine.arrays, nullptr);
  EXPECT_EQ(engine.values, nullptr);
}

TEST(ScriptValue, SharedStoragesLiveWhileReferenced) {
  CScriptEngine engine;
  ScriptValue* a = NewArrayValue(engine, 2);
  ScriptValue* b = a->Copy();
  EXPECT_EQ(a->payload.array->referenceCount, 2);
  a->Free();
  ASSERT_NE(engine.arrays, nullptr);
  b->Free();
  EXPECT_EQ(engine.arrays, nullptr);

  ScriptValue* o = new ScriptValue(&engine);
  o->SetObject(new CScriptObject(&engine));
  CScriptObject* object = o->payload.object;
  for (int i = 0; i < 4; ++i) object->AddField(("f" + std::to_string(i)).c_str());
  EXPECT_EQ(object->GetCapacity(), 4);
  object->AddField("f4")->SetInt(4);
  EXPECT_EQ(object->GetCapacity(), 8);
  EXPECT_EQ(object->FindField("f4")->ToInt(), 4);
  EXPECT_EQ(object->FindField(""), nullptr);
  o->Free();
  EXPECT_EQ(engine.objects, nullptr);
  EXPECT_EQ(engine.values, nullptr);
}

TEST(ScriptValue, LongChainOfNestedArraysFreesWithoutRecursion) {
  CScriptEngine engine;
  ScriptValue* outer = NewArrayValue(engine, 1);
  for (int i = 0; i < 200000; ++i) {
    ScriptValue* next = NewArrayValue(engine, 1);
    next->payload.array->slots[0] = outer;  // the new array owns the old holder cell
    outer = next;
  }
  outer->Free();
  EXPECT_EQ(engine.arrays, nullptr);
  EXPECT_EQ(engine.values, nullptr);
}

TEST(ScriptValue, ResetFreesCyclesAndSharedStoragesOnce) {
  CScriptEngine engine;
  for (int round = 0; round < 3; ++round) {
    ScriptValue* a = engine.DefineGlobal("a");
    a->SetArray(new ScriptArray(&engine));
    a->payload.array->SetLength(2);
    a->payload.array->slots[0] = a->Copy();  // the array holds itself
    ScriptValue* o = engine.DefineGlobal("o");
    o->SetObject(new CScriptObject(&engine));
    o->payload.object->AddField("self")->Assign(o);
    o->payload.object->AddField("array")->Assign(a);
    ScriptValue* b = engine.DefineGlobal("b");
    b->SetBinary(new ScriptBinary(&engine));
    b->payload.binary->SetSize(16);
    a->payload.array->slots[1] = b->Copy();
    engine.DefineGlobal("s")->SetString("text");
    engine.Reset();
    EXPECT_EQ(engine.values, nullptr);
    EXPECT_EQ(engine.arrays, nullptr);
    EXPECT_EQ(engine.objects, nullptr);
    EXPECT_EQ(engine.binaries, nullptr);
  }
}

TEST(ScriptValue, ConcatenationStopsAtTheLongestString) {
  CScriptEngine engine;
  const std::string big(script_limits::kMaxStringLength, 'x');
  ScriptValue* text = new ScriptValue(&engine);
  ASSERT_TRUE(text->SetStringBytes(big.data(), big.size()));
  ScriptValue* more = new ScriptValue(&engine);
  more->SetString("y");
  text->Add(more);  // refused: the text stays as it was
  EXPECT_EQ(text->GetTextLength(), big.size());
  more->Add(text);  // so is the longest text appended to another one
  EXPECT_EQ(more->GetTextLength(), 1u);
  text->Free();
  more->Free();
}

TEST(ScriptValue, Readings) {
  using namespace script_numbers;
  struct IntCase {
    const char* text;
    int32_t value;
    int64_t value64;
  } ints[] = {
      {"  -12abc", -12, -12},
      {"+7", 7, 7},
      {"99999999999", 2147483647, 99999999999},
      {"-99999999999999999999", -2147483647 - 1, INT64_MIN},
      {"0x10", 0, 0},
      {"", 0, 0},
      {"\t\n 5", 5, 5},
  };
  for (const IntCase& c : ints) {
    EXPECT_EQ(TextToInt32(c.text), c.value) << c.text;
    EXPECT_EQ(TextToInt64(c.text), c.value64) << c.text;
  }
  EXPECT_EQ(TextToInt32(nullptr), 0);
  struct DoubleCase {
    const char* text;
    double value;
  } doubles[] = {{"1.5", 1.5}, {"  -2.5e2x", -250.0}, {"inf", 0.0}, {"nan", 0.0}, {"0x10", 0.0},
                 {"2,5", 2.0}, {".5", 0.5}, {"5.", 5.0}, {"1e", 1.0}, {"1e+", 1.0}, {"-", 0.0}};
  for (const DoubleCase& c : doubles) EXPECT_EQ(TextToDouble(c.text), c.value) << c.text;
  EXPECT_EQ(TextToDouble("1e999"), HUGE_VAL);
  EXPECT_EQ(TextToDouble("-1e999"), -HUGE_VAL);
  EXPECT_EQ(TextToDouble("1e-999"), 0.0);
  EXPECT_EQ(DoubleToInt32(2147483647.9), 2147483647);
  EXPECT_EQ(DoubleToInt32(2147483648.0), INT32_MIN);
  EXPECT_EQ(DoubleToInt32(-2147483648.9), INT32_MIN);
  EXPECT_EQ(DoubleToInt64(9.3e18), INT64_MIN);
  EXPECT_EQ(DoubleToInt64(-9.2e18), static_cast<int64_t>(-9.2e18));
}

// Every double of the reference gives Python's '%f' text (the reference was written by
// tools/gen_script_float_text.py).
TEST(ScriptValue, FloatTextEqualsPython) {
  const std::string reference = ReadFileBytes(FixturePath("script/float_text.txt"));
  ASSERT_FALSE(reference.empty());
  CScriptEngine engine;
  ScriptValue* value = new ScriptValue(&engine);
  std::istringstream lines(reference);
  std::string bitsText, expected;
  int count = 0;
  char buffer[400];
  while (lines >> bitsText >> expected) {
    const uint64_t bits = std::stoull(bitsText, nullptr, 16);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    value->SetDouble(x);
    EXPECT_EQ(std::string(value->ToText(buffer, sizeof buffer)), expected) << "line " << count + 1;
    ++count;
  }
  EXPECT_EQ(count, 10000);
  // Where the text does not fit the reading's buffer, the shortest text that reads back: a cut one
  // read as another number (1e70 as 1e62).
  char reading[script_limits::kValueTextBuffer];
  value->SetDouble(1e55);
  EXPECT_EQ(std::strlen(value->ToText(reading, sizeof reading)), 63u) << "the fixed text fits";
  for (const double x : {1e56, 1e70, 1e300, DBL_MAX}) {
    value->SetDouble(x);
    EXPECT_TRUE(IsShortTextOf(value->ToText(reading, sizeof reading), x));
  }
}
