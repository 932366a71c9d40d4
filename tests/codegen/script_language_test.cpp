// The script-language generator's texts, byte for byte: its compact accumulation, numbers that
// always read back exactly, the period it sets for dT and the program frame.
#include "codegen/script_language.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "codegen/text_format.h"
#include "script/engine.h"
#include "support/codegen_text.h"
#include "support/script_builtins.h"

namespace {

using codegen::IScriptLanguage;

TEST(IScriptLanguage, BodyOperations) {
  struct Case {
    const char* name;
    // A lambda without captures converts to this pointer. The operations are joined by &&, so the
    // first one that fails ends the chain and fails its case.
    bool (*ops)(IScriptLanguage& l);
    // The body alone, without the program frame. An empty text, as for the infinite factor, means
    // that the refused operation wrote nothing.
    ExpectedText expected;
  } cases[] = {
      {"constants",
       [](IScriptLanguage& l) {
         // Adding 0, subtracting 0 and multiplying by 1 leave no line. PushConstant(2) then opens
         // tmp0, and the last subtraction acts on tmp0 instead of in, which is why the expected
         // text never mentions in.
         return l.AddConstant(0) && l.SubConstant(0) && l.MulConstant(1) && l.PushConstant(2) && l.SubConstant(1);
       },
       "\ttmp0 = 2.000000;\r\n\ttmp0 -= 1.000000;\r\n"},
      {"accumulate is compact in both forms",
       [](IScriptLanguage& l) { return l.AccumulateLimited("s", 5) && l.AccumulateLimitedPerDT("s", 0.5); },
       "\tif (in >= 0.0)\r\n\t{\r\n\t\tif (s < 5.000000) s+=in;\r\n\t}\r\n\telse\r\n\t{\r\n"
       "\t\tif (s > -5.000000) s+=in;\r\n\t}\r\n\tin=s;\r\n"
       "\tif (in >= 0.0)\r\n\t{\r\n\t\tif (s < 0.500000 / dT) s+=in;\r\n\t}\r\n\telse\r\n\t{\r\n"
       "\t\tif (s > -0.500000 / dT) s+=in;\r\n\t}\r\n\tin=s;\r\n"},
      {"numbers read back exactly", [](IScriptLanguage& l) { return l.MulConstant(1e-7) && l.MulConstant(1.0 / 3); },
       "\tin *= 1.0e-07;\r\n\tin *= 0.3333333333333333;\r\n"},
      {"a number past 17 digits in fixed form has its exponent, after a point",
       [](IScriptLanguage& l) { return l.MulConstant(1e-70) && l.MulConstant(1e70); },
       "\tin *= 1.0e-70;\r\n\tin *= 1.0e+70;\r\n"},
      {"a number that is not finite fails", [](IScriptLanguage& l) { return !l.MulConstant(HUGE_VAL); }, ""},
      {"dead zone", [](IScriptLanguage& l) { return l.DeadZone(-1, 1); },
       "\tif (in < -1.000000) in += 1.000000;\r\n\telse\r\n\tif (in > 1.000000) in -= 1.000000;\r\n"
       "\telse\r\n\t\tin = 0.0;\r\n"},
  };
  for (const Case& c : cases) {
    IScriptLanguage language;
    ASSERT_TRUE(language.Begin());
    EXPECT_TRUE(c.ops(language)) << c.name;
    // The body is read without calling Finish, so only the lines of the operations are compared.
    // They are converted from code page 1251 to match the UTF-8 expectation.
    EXPECT_EQ(Cp1251StreamAsUtf8(language.body), c.expected.utf8) << c.name;
  }
}

TEST(IScriptLanguage, ProportionalOnTheStartPoint) {
  IScriptLanguage language;
  // No operation here uses dT, so the period appears only in the sleep call and the program has no
  // section of global variables.
  language.dT = 0.01;
  // The temporary string from Cp lives until the end of this whole expression, long enough for
  // Comment to read its pointer.
  ASSERT_TRUE(language.Begin() && language.Comment(Cp(u"Пропрорциональное звено").c_str()) && language.MulConstant(2));
  EXPECT_EQ(FinishedText(language.Finish()),
            Utf8("//-------------------------------------------------------------\r\n"
            u"// Данный код был создан программой \"Тавлек 2023\"\r\n"
            "//-------------------------------------------------------------\r\n\r\n"
            "\r\n//-------------------------------------------\r\n"
            u"// Основной цикл.\r\n"
            u"// У блока должен быть вход in и выход out\r\n"
            "//-------------------------------------------\r\n"
            "while(true){\r\n"
            u"\r\n\t// Пропрорциональное звено\r\n"
            "\tin *= 2.000000;\r\n"
            "\tout = in;\r\n"
            u"\tsleep(0.010000);  // сон и синхронизация переменных\r\n"
            "}\r\n"));
}

TEST(IScriptLanguage, GlobalsAndThePeriodForDT) {
  IScriptLanguage language;
  // This period must come out twice: as the assignment dT = 0.001000 among the globals and in the
  // sleep call.
  language.dT = 0.001;
  // The first global carries a comment and the second passes null, which must leave its line
  // without a trailing one. MulConstantDT writes the factor as 3.000000 * dT, so the script has to
  // give dT a value before the loop.
  ASSERT_TRUE(language.Begin() && language.DeclareGlobal("sum1", 16.67, 2, Cp(u"Интегральная сумма").c_str()) &&
              language.DeclareGlobal("point2", 0, 1, nullptr) && language.AddVariable("sum1") &&
              language.MulConstantDT(3));
  // The globals keep the order of their declaration, with dT after them. The third arguments, 2
  // and 1, leave no trace in this text.
  EXPECT_EQ(FinishedText(language.Finish()),
            Utf8("//-------------------------------------------------------------\r\n"
            u"// Данный код был создан программой \"Тавлек 2023\"\r\n"
            "//-------------------------------------------------------------\r\n\r\n"
            "//------------------------------------\r\n"
            u"// инициализация глобальных переменных\r\n"
            "//------------------------------------\r\n"
            u"sum1 = 16.670000; // Интегральная сумма\r\n"
            "point2 = 0.000000;\r\n"
            "dT = 0.001000;\r\n"
            "\r\n//-------------------------------------------\r\n"
            u"// Основной цикл.\r\n"
            u"// У блока должен быть вход in и выход out\r\n"
            "//-------------------------------------------\r\n"
            "while(true){\r\n"
            "\tin += sum1;\r\n"
            "\tin *= 3.000000 * dT;\r\n"
            "\tout = in;\r\n"
            u"\tsleep(0.001000);  // сон и синхронизация переменных\r\n"
            "}\r\n"));
}

// Every number the generator writes, read by the script engine as a script reads it: the same
// double (a text the engine read as two tokens, "2.5e" then "- 8", would give another).
TEST(IScriptLanguage, NumbersReadBackThroughTheEngine) {
  // A number six decimals do not hold in at most 17 digits (1e-70, 1e50, 2^60, the largest and the
  // smallest doubles) is written in its shortest text, with a point before its exponent.
  const double values[] = {1e-7,  1.0 / 3, 2.5e-8,        -1.5e-3, 1e-60,   123456.789,         -0.0,
                           1e50,  6.02214076e23, 1e-70,   -1e300,  DBL_MAX, 1152921504606846976.0, 5e-324,
                           -2.5e-100};
  // Each value makes the full round trip: formatted, put into an assignment, run by the engine and
  // compared with the double it came from.
  for (double v : values) {
    const std::string text = codegen::FormatScriptReal(v);
    // An empty text is how the formatter refuses a number, and all of these are finite.
    ASSERT_FALSE(text.empty()) << v;
    // Rules out the fixed form for large values: 1e300 would take 301 digits before its point.
    EXPECT_LE(text.size(), 26u) << text;
    // A new console and engine for each value, so neither an error flag nor a variable r from the
    // previous round can decide this one.
    script_test::CapturingConsole console;
    CScriptEngine engine;
    // For 1e-7 the script is "r = 1.0e-07;". A negative value also brings its sign through the
    // engine's parser.
    engine.ExecuteList(engine.AddText("main", ("r = " + text + ";").c_str())->text);
    // Checked before r is looked up, because the next line follows the found pointer without a
    // test of its own.
    ASSERT_FALSE(engine.errorFlag) << text << ": " << console.output;
    const ScriptValue* r = engine.globalScope->Find("r")->value;
    // The kind must be known before the payload is read as a number.
    ASSERT_EQ(r->kind, SCRIPT_FLOAT) << text;
    // Compared with == on purpose: one differing bit in a nonzero value is a failure.
    EXPECT_EQ(r->payload.number, v) << text;
    // Needed for -0.0, which compares equal to 0.0 and would pass the line above with its sign
    // lost.
    EXPECT_EQ(std::signbit(r->payload.number), std::signbit(v)) << text;
  }
  EXPECT_EQ(codegen::FormatScriptReal(1e-70), "1.0e-70");
  // Infinity and NaN both give the empty text, which a caller has to test before writing a line.
  EXPECT_EQ(codegen::FormatScriptReal(HUGE_VAL), "") << "no script number is infinite";
  EXPECT_EQ(codegen::FormatScriptReal(std::nan("")), "");
}

}  // namespace
