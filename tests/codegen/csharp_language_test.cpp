// The C# generator's texts, byte for byte: its three-tab body lines, what it writes differently
// from the C/C++ generator, the type options and the program frame.
#include "codegen/csharp_language.h"

#include <gtest/gtest.h>

#include <string>

#include "support/codegen_text.h"

namespace {

using codegen::CSharpLanguage;

TEST(CSharpLanguage, BodyOperations) {
  // The x of the first point is not used here either: the two thresholds are 1 and 2, and the last
  // level, 5, has no condition.
  const POINT2D steps[] = {{0, -1}, {1, 0}, {2, 5}};
  // The operations are plain function pointers, which only lambdas without captures convert to.
  // The points are therefore passed as an argument, and cases that do not need them leave it
  // unnamed.
  struct Case {
    const char* name;
    bool (*ops)(CSharpLanguage& l, const POINT2D* steps);
    ExpectedText expected;
  } cases[] = {
      {"comment and constants",
       [](CSharpLanguage& l, const POINT2D*) {
         // Subtracting 0 writes nothing here, whereas the C/C++ generator writes the line. After
         // the push, the constants act on tmp0 and no longer on the input.
         return l.Comment(Cp(u"Звено").c_str()) && l.AddConstant(0) && l.SubConstant(0) && l.MulConstant(1) &&
                l.PushConstant(2) && l.AddConstant(1) && l.SubConstant(0.5);
       },
       u"\r\n\t\t\t// Звено\r\n\t\t\ttmp0 = 2.000000m;\r\n\t\t\ttmp0 += 1.000000m;\r\n\t\t\ttmp0 -= 0.500000m;\r\n"},
      {"the input is @in",
       [](CSharpLanguage& l, const POINT2D*) {
         // "in" is a C# keyword, so the parameter needs the @ in every statement that reads or
         // writes it, including the copy into a point.
         return l.MulConstant(3) && l.MulConstantDT(1) && l.MulConstantPerDT(2) && l.Negate() && l.StorePoint("p");
       },
       "\t\t\t@in *= 3.000000m;\r\n\t\t\t@in *= dT;\r\n\t\t\t@in *= 2.000000m / dT;\r\n\t\t\t@in = -@in;\r\n"
       "\t\t\tp = @in;\r\n"},
      {"accumulate per dT keeps its blanks",
       [](CSharpLanguage& l, const POINT2D*) { return l.AccumulateLimitedPerDT("sum1", 5); },
       "\t\t\tif (@in >= 0.0m)\r\n\t\t\t{\r\n\t\t\t\tif (sum1 < 5.000000m / dT) sum1 += @in;\r\n\t\t\t}\r\n"
       "\t\t\telse\r\n\t\t\t{\r\n\t\t\t\tif (sum1 > -5.000000m / dT) sum1 += @in;\r\n\t\t\t}\r\n\t\t\t@in = sum1;\r\n"},
      {"saturate, dead zone, steps",
       [](CSharpLanguage& l, const POINT2D* s) {
         // Each operation is an if/else chain, so one branch at most changes the input. The dead
         // zone from -1 to 2 moves outside values toward zero by the edge they passed: 3 gives 1,
         // -4 gives -3, and 0.5 gives 0.
         return l.Saturate(1, -1) && l.DeadZone(-1, 2) && l.StepCharacteristic(3, s);
       },
       "\t\t\tif (@in > 1.000000m) @in = 1.000000m;\r\n\t\t\telse\r\n\t\t\tif (@in < -1.000000m) @in = -1.000000m;\r\n"
       "\t\t\tif (@in < -1.000000m) @in += 1.000000m;\r\n\t\t\telse\r\n\t\t\tif (@in > 2.000000m) @in -= 2.000000m;\r\n"
       "\t\t\telse\r\n\t\t\t\t@in = 0.0m;\r\n"
       "\r\n\t\t\tif (@in < 1.000000m) @in = -1.000000m;\r\n\t\t\telse\r\n\t\t\tif (@in < 2.000000m) @in = 0.000000m;\r\n"
       "\t\t\telse\r\n\t\t\t\t@in = 5.000000m;\r\n\r\n"},
      {"stack",
       [](CSharpLanguage& l, const POINT2D*) {
         // With one temporary pushed, SubPop works on the input itself. DropSecond leaves the
         // stack empty again, so the last AddPop has nothing to pop: it must fail and add no line.
         return l.PushVariable("x") && l.SubPop() && l.PushVariable("y") && l.DropSecond() && !l.AddPop();
       },
       "\t\t\ttmp0 = x;\r\n\t\t\t@in -= tmp0;\r\n\t\t\ttmp0 = y;\r\n\t\t\t@in = tmp0;\r\n"},
  };
  for (const Case& c : cases) {
    CSharpLanguage language;
    // Entry 2 is decimal with the suffix "m". C# does not convert a double literal to decimal
    // implicitly, so each fractional constant needs that suffix.
    language.SelectType(2);
    ASSERT_TRUE(language.Begin());
    EXPECT_TRUE(c.ops(language, steps)) << c.name;
    EXPECT_EQ(Cp1251StreamAsUtf8(language.body), c.expected.utf8) << c.name;
  }
}

// Follows one program from its declarations to Finish. dT is a static field here instead of a
// macro, and the body can use it by name because both are in the same class.
TEST(CSharpLanguage, DecimalProgram) {
  CSharpLanguage language;
  language.SelectType(2);
  ASSERT_TRUE(language.Begin());
  // DeclareGlobal makes the static fields, while StorePoint declares x2 inside Control on its own.
  // PushVariable only reads sum1, so the global has to be declared separately.
  ASSERT_TRUE(language.DeclareGlobal("sum1", 2.5, 2, Cp(u"Интегральная сумма").c_str()) && language.DeclareGlobal("p", 0, 1, nullptr) &&
              language.StorePoint("x2") && language.PushVariable("sum1") && language.AddPop());
  // Narrow and u"" pieces may be mixed, since adjacent literals join into one UTF-16 literal when
  // one of them has the u prefix.
  const std::u16string expected =
      u"using System;\r\n"
      "//-------------------------------------------------------------\r\n"
      u"// Данный код был создан программой \"Тавлек 2023\"\r\n"
      "//\r\n"
      u"// В коде расчитан на частоту вызова регулятора 0.01000 сек:\r\n"
      "//-------------------------------------------------------------\r\n\r\n"
      "namespace dalv\r\n{\r\n\tpublic static class Program\r\n\t{\r\n"
      "\t\tstatic decimal dT = 0.01000m;\r\n\r\n"
      "\t\t//-----------------------------------------------\r\n"
      u"\t\t// Объявление инициализация глобальных переменных\r\n"
      "\t\t//-----------------------------------------------\r\n"
      u"\t\tstatic decimal sum1 = 2.500000m; // Интегральная сумма\r\n"
      "\t\tstatic decimal p = 0.000000m;\r\n"
      "\r\n\t\t//-------------------------------------------\r\n"
      u"\t\t// Метод расчета регулятора\r\n"
      u"\t\t// На входе:\r\n"
      u"\t\t//   in - входное значение\r\n"
      u"\t\t// Функция возвращает выходное значение\r\n"
      "\t\t//-------------------------------------------\r\n"
      "\t\tpublic static decimal Control(decimal @in)\r\n\t\t{\r\n"
      "\t\t\tdecimal tmp0;\r\n\t\t\tdecimal x2;\r\n"
      "\t\t\tx2 = @in;\r\n\t\t\ttmp0 = sum1;\r\n\t\t\t@in += tmp0;\r\n"
      "\t\t\treturn @in;\r\n\t\t}\r\n\r\n"
      u"\t\t// здесь пример основной программы. Ее можно переписать под задачу\r\n"
      u"\t\tstatic void Main(string[] args)\r\n\t\t{\r\n\t\t\t// инициализация\r\n\t\t\t// ...\r\n\r\n"
      u"\t\t\tdecimal inValue, outValue;  // пример входной и выходной переменной\r\n"
      u"\t\t\twhile(true)\r\n\t\t\t{\r\n\t\t\t\t// получить входные данные\r\n"
      u"\t\t\t\tinValue = 0.0m;\t// присвойте требуемые данные\r\n\r\n"
      u"\t\t\t\toutValue = Control(inValue);\t// вызвать функцию расчета\r\n"
      u"\t\t\t\t// применить выходные данные из outValue\r\n\t\t\t\t// ...\r\n"
      "\t\t\t}\r\n\t\t}\r\n\t}\r\n}\r\n";
  EXPECT_EQ(FinishedText(language.Finish()), Utf8(expected));
}

// The entries are 0 for float, 1 for double and 2 for decimal. An index outside them changes
// nothing.
TEST(CSharpLanguage, TypeIsRememberedSuffixIsNot) {
  {
    CSharpLanguage language;
    language.SelectType(0);
    EXPECT_EQ(language.typeName, "float");
    EXPECT_EQ(language.suffix, "f");
    language.SelectType(7);  // no entry: both stay
    EXPECT_EQ(language.typeName, "float");
  }
  // Only the type carries over to a new generator. Its suffix stays empty until SelectType is
  // called, so the body and program tests select a type before Begin.
  CSharpLanguage next;
  EXPECT_EQ(next.typeName, "float");
  EXPECT_EQ(next.suffix, "");
  next.SelectType(1);
  EXPECT_EQ(next.typeName, "double");
}

}  // namespace
