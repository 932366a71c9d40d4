// The C/C++ generator's texts, byte for byte: every body operation in floating and integer
// arithmetic, the fixed-point multiplication forms and the program frame.
#include "codegen/c_language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "support/codegen_text.h"

namespace {

using codegen::CLanguage;

// ops joins its calls with &&, so it returns true only when each gives the result the case wants,
// and the first that does not stops the rest. Cases about refusals negate their calls, so there
// true means that they failed.
struct CBodyCase {
  const char* name;
  std::function<bool(CLanguage&)> ops;
  // Texts with Cyrillic letters are u"" literals and pure ASCII ones are narrow; ExpectedText
  // takes both and holds them as UTF-8 for the comparison.
  ExpectedText expected;  // the Windows-1251 body
};

// Every case gets its own generator, so temporaries left on the stack or a changed dT cannot leak
// into the next one. Type and suffix are set each time because a new generator starts from the
// last ones chosen. Only the body is compared, so the declarations of temporaries and points,
// which appear in the finished program, do not show here.
void CheckCBodies(const char* type, const char* suffix, const std::vector<CBodyCase>& cases) {
  for (const CBodyCase& c : cases) {
    CLanguage language;
    language.SetOptions(type, suffix);
    // A failed Begin leaves this function and skips the remaining cases, while a wrong result or
    // text below is reported and the loop goes on.
    ASSERT_TRUE(language.Begin()) << c.name;
    EXPECT_TRUE(c.ops(language)) << c.name;
    EXPECT_EQ(Cp1251StreamAsUtf8(language.body), c.expected.utf8) << type << ": " << c.name;
  }
}

TEST(CLanguage, FloatingOperations) {
  // A point's y holds until the next point's x. With these points an input below 1 gives -1, from
  // 1 up to but not including 2 gives 0, and from 2 on gives 5. The x of the first point, 0,
  // therefore never reaches the text.
  const POINT2D steps[] = {{0, -1}, {1, 0}, {2, 5}};
  CheckCBodies(
      "float", "f",
      {
          {"comment", [](CLanguage& l) { return l.Comment(Cp(u"Звено").c_str()) && l.Comment(nullptr); },
           u"\r\n\t// Звено\r\n\r\n\t// \r\n"},
          {"push constant", [](CLanguage& l) { return l.PushConstant(2); }, "\ttmp0 = 2.000000f;\r\n"},
          {"add 0 writes nothing, subtract 0 does",
           [](CLanguage& l) { return l.AddConstant(0) && l.SubConstant(0) && l.AddConstant(-1.5); },
           "\tin -= 0.000000f;\r\n\tin += -1.500000f;\r\n"},
          {"variables",
           [](CLanguage& l) {
             // With nothing pushed, the top of the stack is the input itself, so these calls work
             // on "in". Six calls give five lines, because Widen writes nothing in floating
             // arithmetic.
             return l.AddVariable("a") && l.SubVariable("b") && l.StoreTop("c") && l.AssignVariable("d", "e") &&
                    l.Negate() && l.Widen();
           },
           "\tin += a;\r\n\tin -= b;\r\n\tc = in;\r\n\td = e;\r\n\tin = -in;\r\n"},
          {"accumulate",
           [](CLanguage& l) { return l.AccumulateLimited("sum1", 5); },
           "\tif (in >= 0.0f)\r\n\t{\r\n\t\tif (sum1 < 5.000000f) sum1 += in;\r\n\t}\r\n\telse\r\n\t{\r\n"
           "\t\tif (sum1 > -5.000000f) sum1 += in;\r\n\t}\r\n\tin = sum1;\r\n"},
          {"accumulate per dT keeps its compact spacing",
           [](CLanguage& l) { return l.AccumulateLimitedPerDT("sum1", 5); },
           "\tif (in >= 0.0f)\r\n\t{\r\n\t\tif (sum1 < 5.000000f / dT) sum1+=in;\r\n\t}\r\n\telse\r\n\t{\r\n"
           "\t\tif (sum1 > -5.000000f / dT) sum1+=in;\r\n\t}\r\n\tin=sum1;\r\n"},
          {"multiplications",
           [](CLanguage& l) {
             // A factor of 1 is dropped from the text, but the dT part must stay: MulConstant(1)
             // writes nothing, MulConstantDT(1) leaves "*= dT", and MulConstantPerDT(1) becomes a
             // plain division by dT.
             return l.MulConstant(1) && l.MulConstant(2.5) && l.MulConstantDT(1) && l.MulConstantDT(3) &&
                    l.MulConstantPerDT(1) && l.MulConstantPerDT(0.5);
           },
           "\tin *= 2.500000f;\r\n\tin *= dT;\r\n\tin *= 3.000000f * dT;\r\n\tin /= dT;\r\n"
           "\tin *= 0.500000f / dT;\r\n"},
          {"numbers that %f would change or write in more than 17 digits are written in their shortest texts",
           [](CLanguage& l) {
             // %f keeps six decimals, so 1e-7 would become zero and 1/3 would lose digits; both
             // get their shortest exact text instead. 0.1 survives %f and keeps that form. The
             // last factor is 2^60, whose %f text would have 19 digits before the point, so it is
             // written with an exponent.
             return l.MulConstant(1e-7) && l.MulConstant(1.0 / 3) && l.MulConstant(0.1) &&
                    l.MulConstant(1152921504606846976.0);
           },
           "\tin *= 1.0e-07f;\r\n\tin *= 0.3333333333333333f;\r\n\tin *= 0.100000f;\r\n"
           "\tin *= 1.152921504606847e+18f;\r\n"},
          {"saturate", [](CLanguage& l) { return l.Saturate(10, -10); },
           "\tif (in > 10.000000f) in = 10.000000f;\r\n\telse\r\n\tif (in < -10.000000f) in = -10.000000f;\r\n"},
          {"dead zone", [](CLanguage& l) { return l.DeadZone(-1, 2); },
           "\tif (in < -1.000000f) in += 1.000000f;\r\n\telse\r\n\tif (in > 2.000000f) in -= 2.000000f;\r\n"
           "\telse\r\n\t\tin = 0.0f;\r\n"},
          {"step characteristic", [&](CLanguage& l) { return l.StepCharacteristic(3, steps); },
           "\r\n\tif (in < 1.000000f) in = -1.000000f;\r\n\telse\r\n\tif (in < 2.000000f) in = 0.000000f;\r\n"
           "\telse\r\n\t\tin = 5.000000f;\r\n\r\n"},
          {"stack",
           [](CLanguage& l) {
             // Temporaries are named by depth and reused after a pop. x goes to tmp0 and 1 to
             // tmp1, SubPop folds tmp1 into tmp0, StorePoint copies tmp0 without popping it, and
             // AddPop folds it into "in". y then takes tmp0 again; DropSecond moves it down into
             // "in", which frees tmp0 for z.
             return l.PushVariable("x") && l.PushConstant(1) && l.SubPop() && l.StorePoint("p") && l.AddPop() &&
                    l.PushVariable("y") && l.DropSecond() && l.PushVariable("z") && l.StoreTopAndPop("w");
           },
           "\ttmp0 = x;\r\n\ttmp1 = 1.000000f;\r\n\ttmp0 -= tmp1;\r\n\tp = tmp0;\r\n\tin += tmp0;\r\n"
           "\ttmp0 = y;\r\n\tin = tmp0;\r\n\ttmp0 = z;\r\n\tw = tmp0;\r\n"},
          {"popping the input fails", [](CLanguage& l) { return !l.AddPop() && !l.SubPop() && !l.DropSecond() &&
                                                                !l.StoreTopAndPop("w"); },
           ""},
          // "inf" would be a name in the program: the generation fails instead.
          {"a number that is not finite fails",
           [](CLanguage& l) {
             // The refusal covers both infinities and NaN, and it must come before anything is
             // written: the expected body is empty, so not even the start of a statement may
             // remain.
             return !l.MulConstant(HUGE_VAL) && !l.Saturate(HUGE_VAL, -HUGE_VAL) && !l.AddConstant(std::nan(""));
           },
           ""},
      });
}

// An integer factor is rounded to eight significant bits, then its trailing zero bits move into
// the shift. For 0.3, 0.3 * 2^9 = 153.6 rounds to 154, which is 77 * 2, hence 77 >> 8. For 1000,
// 1000 / 4 = 250 is 125 * 2, hence 125 << 3. If only a power of two remains, the multiplication
// disappears, as with 255.5, which rounds to 256. Products that are shifted right are widened to
// long long first. A minus sign goes into an unshifted multiplier, around a shifted product, or
// into a separate negation after a bare shift.
TEST(CLanguage, IntegerOperations) {
  // Thresholds round up while levels truncate toward zero. For a whole input, "in < 1.7" means the
  // same as "in < 2", so 1.7 is written as 2, and the level -1.5 becomes -1. Both comparisons then
  // test against 2 and the middle level 0 is never chosen, which is right: no whole number lies
  // from 1.7 up to 2.
  const POINT2D steps[] = {{0, -1.5}, {1.7, 0}, {2, 5}};
  CheckCBodies(
      "int32_t", "",
      {
          {"constants truncate",
           [](CLanguage& l) { return l.PushConstant(2.7) && l.AddConstant(0.4) && l.SubConstant(0.4); },
           "\ttmp0 = 2;\r\n\ttmp0 -= 0;\r\n"},
          {"%d saturates", [](CLanguage& l) { return l.Saturate(1e10, -1e10); },
           "\tif (in > 2147483647) in = 2147483647;\r\n\telse\r\n\tif (in < -2147483648) in = -2147483648;\r\n"},
          {"accumulate", [](CLanguage& l) { return l.AccumulateLimited("s", 100.9); },
           "\tif (in >= 0)\r\n\t{\r\n\t\tif (s < 100) s += in;\r\n\t}\r\n\telse\r\n\t{\r\n"
           "\t\tif (s > -100) s += in;\r\n\t}\r\n\tin = s;\r\n"},
          {"dead zone and steps", [&](CLanguage& l) { return l.DeadZone(-1, 2) && l.StepCharacteristic(3, steps); },
           "\tif (in < -1) in += 1;\r\n\telse\r\n\tif (in > 2) in -= 2;\r\n\telse\r\n\t\tin = 0;\r\n"
           "\r\n\tif (in < 2) in = -1;\r\n\telse\r\n\tif (in < 2) in = 0;\r\n\telse\r\n\t\tin = 5;\r\n\r\n"},
          {"0.5 shifts right", [](CLanguage& l) { return l.MulConstant(0.5); },
           "\r\n\t// in*=0.50000\r\n\tin=in>>1;\r\n\r\n"},
          {"-0.5 negates after", [](CLanguage& l) { return l.MulConstant(-0.5); },
           "\r\n\t// in*=-0.50000\r\n\tin=in>>1;\r\n\r\n\tin = -in;\r\n"},
          {"0.001 keeps 8 bits: 131/2^17", [](CLanguage& l) { return l.MulConstant(0.001); },
           "\r\n\t// in*=0.00100\r\n\tin=((long long)in * 131)>>17;\r\n\r\n"},
          {"3", [](CLanguage& l) { return l.MulConstant(3); }, "\r\n\t// in*=3.00000\r\n\tin*=3;\r\n\r\n"},
          {"-3", [](CLanguage& l) { return l.MulConstant(-3); }, "\r\n\t// in*=-3.00000\r\n\tin*=-3;\r\n\r\n"},
          {"0", [](CLanguage& l) { return l.MulConstant(0); },
           u"\r\n\t// in*=0.00000\r\n\tin = 0; // умножение на очень маленькое число вне разрадной сетки!\n\r"},
          {"0.00001 keeps 8 bits too", [](CLanguage& l) { return l.MulConstant(0.00001); },
           "\r\n\t// in*=0.00001\r\n\tin=((long long)in * 21)>>21;\r\n\r\n"},
          {"below the longest shift", [](CLanguage& l) { return l.MulConstant(1e-10); },
           u"\r\n\t// in*=1.0e-10\r\n\tin = 0; // умножение на очень маленькое число вне разрадной сетки!\n\r"},
          {"2 shifts left", [](CLanguage& l) { return l.MulConstant(2); },
           "\r\n\t// in*=2.00000\r\n\tin=in<<1;\r\n\r\n"},
          {"-2 shifts left and negates", [](CLanguage& l) { return l.MulConstant(-2); },
           "\r\n\t// in*=-2.00000\r\n\tin=in<<1;\r\n\r\n\tin = -in;\r\n"},
          {"-1 negates", [](CLanguage& l) { return l.MulConstant(-1); },
           u"\r\n\t// in*=-1.00000\r\n\t// не требуется никаких операций\r\n\r\n\tin = -in;\r\n"},
          {"1/32 shifts right", [](CLanguage& l) { return l.MulConstant(1.0 / 32); },
           "\r\n\t// in*=0.03125\r\n\tin=in>>5;\r\n\r\n"},
          {"0.0005 keeps 8 bits: 131/2^18", [](CLanguage& l) { return l.MulConstant(0.0005); },
           "\r\n\t// in*=0.00050\r\n\tin=((long long)in * 131)>>18;\r\n\r\n"},
          {"300 is 75 shifted left by 2", [](CLanguage& l) { return l.MulConstant(300); },
           "\r\n\t// in*=300.00000\r\n\tin=(in * 75)<<2;\r\n\r\n"},
          {"0.3 as 77/256", [](CLanguage& l) { return l.MulConstant(0.3) && l.MulConstant(-0.3); },
           "\r\n\t// in*=0.30000\r\n\tin=((long long)in * 77)>>8;\r\n\r\n\r\n\t// in*=-0.30000\r\n\tin=-(((long long)in * 77)>>8);\r\n\r\n"},
          {"0.0007 as 23/2^15", [](CLanguage& l) { return l.MulConstant(0.0007) && l.MulConstant(-0.0007); },
           "\r\n\t// in*=0.00070\r\n\tin=((long long)in * 23)>>15;\r\n\r\n"
           "\r\n\t// in*=-0.00070\r\n\tin=-(((long long)in * 23)>>15);\r\n\r\n"},
          {"1000 as 125 shifted left by 3", [](CLanguage& l) { return l.MulConstant(1000) && l.MulConstant(-1000); },
           "\r\n\t// in*=1000.00000\r\n\tin=(in * 125)<<3;\r\n\r\n\r\n\t// in*=-1000.00000\r\n\tin=-((in * 125)<<3);\r\n\r\n"},
          {"1171.875 as 73 shifted left by 4", [](CLanguage& l) { return l.MulConstant(1171.875); },
           "\r\n\t// in*=1171.87500\r\n\tin=(in * 73)<<4;\r\n\r\n"},
          {"255.5 rounds to 256", [](CLanguage& l) { return l.MulConstant(255.5); },
           "\r\n\t// in*=255.50000\r\n\tin=in<<8;\r\n\r\n"},
          {"1.5 and 1.9 keep their fractions", [](CLanguage& l) { return l.MulConstant(1.5) && l.MulConstant(1.9); },
           "\r\n\t// in*=1.50000\r\n\tin=((long long)in * 3)>>1;\r\n\r\n\r\n\t// in*=1.90000\r\n\tin=((long long)in * 243)>>7;\r\n\r\n"},
          {"dT folded into the factor",
           [](CLanguage& l) {
             // In integer arithmetic dT is not a name in the program; the generator works it into
             // the constant, so it has to be set before these calls. Here 2 * 0.25 = 0.5 becomes a
             // right shift by 1, 0.5 / 0.25 = 2 a left shift by 1, and the limit 2 / 0.25 = 8.
             l.dT = 0.25;
             return l.MulConstantDT(2) && l.MulConstantPerDT(0.5) && l.AccumulateLimitedPerDT("s", 2);
           },
           "\r\n\t// in*=0.50000\r\n\tin=in>>1;\r\n\r\n\r\n\t// in*=2.00000\r\n\tin=in<<1;\r\n\r\n"
           "\tif (in >= 0)\r\n\t{\r\n\t\tif (s < 8) s += in;\r\n\t}\r\n\telse\r\n\t{\r\n"
           "\t\tif (s > -8) s += in;\r\n\t}\r\n\tin = s;\r\n"},
      });
}

// Both program tests start with this text. The call period in it, 0.01000, is the generator's
// initial dT, which neither test changes.
const char16_t* kBanner =
    u"//-------------------------------------------------------------\r\n"
    u"// Данный код был создан программой \"Тавлек 2023\"\r\n"
    u"//\r\n"
    u"// В коде расчитан на частоту вызова регулятора 0.01000 сек:\r\n"
    u"//-------------------------------------------------------------\r\n\r\n";
// The leading line break separates the function from whatever comes before it, be it the include
// line or the list of globals.
const char16_t* kControlHeader =
    u"\r\n//-------------------------------------------\r\n"
    u"// Функция расчета регулятора\r\n"
    u"// На входе:\r\n"
    u"//   in - входное значение\r\n"
    u"// Функция возвращает выходное значение\r\n"
    u"//-------------------------------------------\r\n";
// The caller passes the zero as the generator spells it for the type: "0" for int32_t, "0.0f" for
// float with its suffix. The first piece is made a std::u16string because two literals joined by +
// would be an addition of pointers.
std::u16string SampleMain(const char16_t* type, const char16_t* zero) {
  return std::u16string(u"// здесь пример основной программы. Ее можно переписать под задачу\r\n"
                     u"int main()\r\n{\r\n\t// инициализация\r\n\t// ...\r\n\r\n\t") +
         type + u" inValue, outValue;  // пример входной и выходной переменной\r\n"
                u"\twhile(1)\r\n\t{\r\n\t\t// получить входные данные\r\n\t\tinValue = " +
         zero +
         u";\t// присвойте требуемые данные\r\n\r\n"
         u"\t\toutValue = Control(inValue);\t// вызвать функцию расчета\r\n"
         u"\t\t// применить выходные данные из outValue\r\n\t\t// ...\r\n\t}\r\n}\r\n";
}

// With no globals, temporaries or points, their declarations and the heading over the globals are
// left out altogether. The integer program includes stdint.h at the place where the floating one
// defines dT, since dT is already folded into integer constants.
TEST(CLanguage, IntegerProgramWithoutDeclarations) {
  CLanguage language;
  language.SetOptions("int32_t", "");
  ASSERT_TRUE(language.Begin());
  ASSERT_TRUE(language.Comment(Cp(u"Звено").c_str()) && language.MulConstant(3));
  std::u16string expected = std::u16string(kBanner) + u"#include <stdint.h>\r\n\r\n" + kControlHeader +
                         u"int32_t Control(int32_t in)\r\n{\r\n"
                         u"\r\n\t// Звено\r\n\r\n\t// in*=3.00000\r\n\tin*=3;\r\n\r\n"
                         u"\treturn in;\r\n}\r\n\r\n" +
                         SampleMain(u"int32_t", u"0");
  EXPECT_EQ(FinishedText(language.Finish()), Utf8(expected));
}

// Globals, temporaries, points and body lines are gathered apart and put in order only by Finish.
// That is why point3, declared after the body calls, still stands above Control, and why tmp0 is
// declared before point1 although point1 was stored first.
TEST(CLanguage, FloatProgramWithGlobalsTemporariesAndPoints) {
  CLanguage language;
  language.SetOptions("float", "f");
  ASSERT_TRUE(language.Begin());
  // 50.0 / 3 checks that initial values follow the same number rule as the body: six decimals
  // would change it, so all its digits are written. A null comment leaves out the "//" as well, as
  // the line of point3 shows.
  ASSERT_TRUE(language.DeclareGlobal("sum1", 50.0 / 3, 2, Cp(u"Интегральная сумма").c_str()) &&
              language.StorePoint("point1") && language.PushConstant(2) && language.AddPop() &&
              language.DeclareGlobal("point3", 0.0, 1, nullptr));
  std::u16string expected = std::u16string(kBanner) + u"#define dT 0.01000f\r\n\r\n" +
                         u"//-----------------------------------------------\r\n"
                         u"// Объявление инициализация глобальных переменных\r\n"
                         u"//-----------------------------------------------\r\n"
                         u"float sum1 = 16.666666666666668f; // Интегральная сумма\r\n"
                         u"float point3 = 0.000000f;\r\n" +
                         kControlHeader +
                         u"float Control(float in)\r\n{\r\n\tfloat tmp0;\r\n\tfloat point1;\r\n"
                         u"\tpoint1 = in;\r\n\ttmp0 = 2.000000f;\r\n\tin += tmp0;\r\n"
                         u"\treturn in;\r\n}\r\n\r\n" +
                         SampleMain(u"float", u"0.0f");
  EXPECT_EQ(FinishedText(language.Finish()), Utf8(expected));
}

TEST(CLanguage, OptionsChooseArithmeticAndAreRemembered) {
  {
    // The inner block destroys this generator before the next one is made, so what the next one
    // starts with can only come from remembered options.
    CLanguage language;
    // Long texts are cut, not refused: the type name to 15 characters and the suffix to 3. A name
    // that is not recognised as a floating type selects integer arithmetic.
    language.SetOptions("a_type_name_longer_than_fifteen", "LLLL");
    EXPECT_EQ(language.typeName, "a_type_name_lon");
    EXPECT_EQ(language.suffix, "LLL");
    EXPECT_FALSE(language.floatMode);
    language.SetOptions("long double", "L");
    EXPECT_TRUE(language.floatMode);
  }
  // The new generator starts with the last pair set above, "long double" and "L", and not with the
  // cut names set before it.
  CLanguage next;
  EXPECT_EQ(next.typeName, "long double");
  EXPECT_EQ(next.suffix, "L");
  EXPECT_STREQ(CLanguage::DefaultSuffix("float"), "f");
  EXPECT_STREQ(CLanguage::DefaultSuffix("long"), "L");
  EXPECT_STREQ(CLanguage::DefaultSuffix("long long"), "LL");
  EXPECT_STREQ(CLanguage::DefaultSuffix("int"), "");
  // Leaves an ordinary type behind, because the choice made here is what the next generator would
  // start with.
  next.SetOptions("float", "");
}

// The same value 16.67 goes through both kinds of arithmetic. The integer text is 16 and not 17,
// so an initial value is truncated like the constants in the body.
TEST(CLanguage, IntegerInitialValuesAreWholeFloatingOnesAreNot) {
  for (const char* type : {"double", "int"}) {
    CLanguage language;
    language.SetOptions(type, "");
    ASSERT_TRUE(language.Begin() && language.DeclareGlobal("s", 16.67, 2, nullptr));
    std::string text = FinishedText(language.Finish());
    // Only the declaration is searched for, since other tests compare the whole frame; starting
    // with the type name ties the match to the declaration line.
    EXPECT_NE(text.find(std::string(type) + (language.floatMode ? " s = 16.670000;" : " s = 16;")), std::string::npos)
        << type;
  }
}

}  // namespace
