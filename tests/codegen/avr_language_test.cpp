// The AVR assembler generator's texts, byte for byte: the register stack and its bounds, where
// globals go, the stack operations, the branch and multiplication sequences and the frame.
#include "codegen/avr_language.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/codegen_text.h"

namespace {

using codegen::AVRAsmLanguage;

// Runs stack operations on the AVR generator and compares the assembler text they leave. The order
// is SetOptions with the level width and the mask of registers for globals, Begin, the operations,
// then either the raw body or the whole program from Finish. Body tests pin single instruction
// sequences; the Finish tests pin what surrounds them, such as declarations, InitControl and the
// final moves into r16. Each operation reports success as a bool, so chains joined by && stop at
// the first refusal.
struct AvrBodyCase {
  const char* name;
  int bits;
  std::function<bool(AVRAsmLanguage&)> ops;
  ExpectedText expected;
};

// Each case gets a new generator, so register levels, globals and label numbers do not carry over
// from one row to the next.
void CheckAvrBodies(const std::vector<AvrBodyCase>& cases) {
  for (const AvrBodyCase& c : cases) {
    AVRAsmLanguage language;
    // Bit n of the mask offers register rn to globals. 0xFFFC leaves out r0 and r1, which the
    // sequences use as scratch and which the multiply instructions overwrite with their product.
    language.SetOptions(c.bits, 0xFFFC);
    // Label names take their number from this counter, so starting at 1 makes the expected texts
    // begin with _lbl1, _minus1 and _end1.
    language.nameCounter = 1;
    ASSERT_TRUE(language.Begin()) << c.name;
    EXPECT_TRUE(c.ops(language)) << c.name;
    // The body is Windows-1251 text and the expectations are UTF-8, so it is converted before the
    // comparison; the Russian comments would differ otherwise.
    EXPECT_EQ(Cp1251StreamAsUtf8(language.body), c.expected.utf8) << c.name;
  }
}

// The bottom level is the input value in r16, or r16:r17 in 16 bits, and it exists before any
// push. A level takes one register or two according to the width, so the first 16-bit push lands
// in r18:r19.
TEST(AVRAsmLanguage, RegisterStack) {
  AVRAsmLanguage wide;
  wide.SetOptions(16, 0xFFFC);
  ASSERT_TRUE(wide.Begin() && wide.PushConstant(1000));
  EXPECT_EQ(wide.topReg, 18);
  EXPECT_EQ(Cp1251StreamAsUtf8(wide.body), "\t\tldi\t\tr18, LOW(1000)\r\n\t\tldi\t\tr19, HIGH(1000)\r\n");
  AVRAsmLanguage narrow;
  narrow.SetOptions(8, 0xFFFC);
  ASSERT_TRUE(narrow.Begin());
  // Fifteen pushes fill r17 to r31 above the input in r16. The next one has no register left and
  // must return false.
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(narrow.PushConstant(i)) << i;
  EXPECT_EQ(narrow.topReg, 31);
  EXPECT_FALSE(narrow.PushConstant(1));
  AVRAsmLanguage bottom;
  ASSERT_TRUE(bottom.Begin());
  // All three need a second level below the top, and here only the input exists. The || chain goes
  // on to the next call only while the earlier ones return false, so a pass means that each was
  // tried and refused.
  EXPECT_FALSE(bottom.AddPop() || bottom.SubPop() || bottom.DropSecond());
  EXPECT_FALSE(bottom.PushVariable("undeclared"));
}

TEST(AVRAsmLanguage, GlobalsTakeRegisterPairsThenSram) {
  AVRAsmLanguage language;
  language.SetOptions(16, 0x00FC);  // r2 … r7
  ASSERT_TRUE(language.Begin());
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_TRUE(language.DeclareGlobal(name, 0, 1, nullptr));
  EXPECT_EQ(language.FindVar("a")->reg, 2);
  EXPECT_EQ(language.FindVar("b")->reg, 4);
  EXPECT_EQ(language.FindVar("c")->reg, 6);
  EXPECT_EQ(language.FindVar("d")->kind, AVRAsmLanguage::kSramGlobal);
  const std::string text = FinishedText(language.Finish());
  EXPECT_NE(text.find(".DSEG\r\nd:\t.BYTE\t2\r\n.CSEG\r\n\r\n"), std::string::npos);
  EXPECT_NE(text.find(Utf8(u";   - регистры r2, r3, r4, r5, r6, r7 используются")), std::string::npos);
  EXPECT_NE(text.find(".def\taL\t= r2\r\n.def\taH\t= r3\r\n\r\n"), std::string::npos);
}

// Most rows start from the input level and record exact spacing as well as instructions. Declaring
// a global writes nothing to the body; its storage shows only in how later operations read and
// write it.
TEST(AVRAsmLanguage, StackOperations) {
  // AVR has no add-immediate for r16 and up, so adding a constant subtracts its negative. For +300
  // that is 65236, or 254 * 256 + 212: 212 from the low byte, then 254 with the borrow from the
  // high one. Fractions are cut toward zero (-3.7 gives -3), and subtracting 0 writes nothing. The
  // 16-bit negation is the complement of x - 1: 1 becomes 0, then 0xFFFF, which is -1.
  CheckAvrBodies({
      {"8-bit constants", 8, [](AVRAsmLanguage& l) { return l.PushConstant(0) && l.PushConstant(-3.7) && l.AddConstant(5) && l.SubConstant(0); },
       "\t\tclr\t\tr17\r\n\t\tldi\t\tr18, -3\r\n\r\n\t\t; r18+=5\r\n\t\tsubi\t\tr18,-5\r\n"},
      {"16-bit constants", 16, [](AVRAsmLanguage& l) { return l.AddConstant(300) && l.SubConstant(-2); },
       "\r\n\t\t; r16:r17+=300\r\n\t\tldi\t\tr18,254\r\n\t\tsubi\t\tr16,212\r\n\t\tsbc\t\tr17,r18\r\n\r\n"
       "\r\n\t\t; r16:r17-=-2\r\n\t\tldi\t\tr18,255\r\n\t\tsubi\t\tr16,254\r\n\t\tsbc\t\tr17,r18\r\n\r\n"},
      {"negate", 16, [](AVRAsmLanguage& l) { return l.Negate(); },
       u"\r\n\t\t; смена знака\n\n\t\tclr\t\tr0\r\n\t\tsubi\t\tr16,1\r\n\t\tsbc\t\tr17,r0\r\n\t\tcom\t\tr16\r\n\t\tcom\t\tr17\r\n"},
      {"8-bit variables of every kind", 8,
       [](AVRAsmLanguage& l) {
         // Changed after Begin, which works because the mask is consulted when a global is
         // declared. With one register on offer, g takes r2 while s and w go to SRAM.
         l.globalRegMask = 0x0004;  // r2 only
         // StorePoint makes p a name for the current top, r16, without emitting code. Reading p
         // later copies r16, and StoreTop("p") writes back into that lower level. SRAM operands
         // pass through r0, since AVR arithmetic works on registers only.
         return l.DeclareGlobal("g", 0, 1, nullptr) && l.DeclareGlobal("s", 0, 1, nullptr) &&
                l.DeclareGlobal("w", 0, 2, nullptr) && l.StorePoint("p") && l.PushVariable("g") &&
                l.PushVariable("s") && l.PushVariable("p") && l.AddVariable("g") && l.SubVariable("s") &&
                l.AddVariable("p") && l.StoreTop("g") && l.StoreTop("s") && l.StoreTop("p");
       },
       "\t\tmov\t\tr17,g\r\n\t\tlds\t\tr18,s\r\n\t\tmov\t\tr19,r16\t; r19=p\r\n\t\tadd\t\tr19,g\r\n"
       "\t\tlds\t\tr0,s\r\n\t\tsub\t\tr19,r0\r\n\t\tadd\t\tr19,r16\t; r19+=p\r\n\t\tmov\t\tg, r19\r\n"
       "\t\tsts\t\ts, r19\r\n\t\tmov\t\tr16, r19\r\n\t; p = r19\r\n"},
      {"a two-byte register global read into an 8-bit level uses its low name", 8,
       [](AVRAsmLanguage& l) { return l.DeclareGlobal("w", 0, 2, nullptr) && l.PushVariable("w"); },
       "\t\tmov\t\tr17,wL\r\n"},
      {"16-bit variables", 16,
       [](AVRAsmLanguage& l) {
         // Room for a single pair: g becomes gL and gH in r2:r3, and s falls to SRAM. The same
         // operations are thus seen with both kinds of storage.
         l.globalRegMask = 0x000C;  // r2:r3
         // The pushes put g in r18:r19 and s in r20:r21. Low bytes are handled first so that adc
         // and sbc can take the carry or borrow into the high byte. AddPop adds the top into
         // r18:r19, the level below it.
         return l.DeclareGlobal("g", 0, 1, nullptr) && l.DeclareGlobal("s", 0, 1, nullptr) && l.PushVariable("g") &&
                l.PushVariable("s") && l.AddVariable("s") && l.SubVariable("g") && l.StoreTop("s") && l.AddPop();
       },
       "\t\tmov\t\tr18,gL\r\n\t\tmov\t\tr19,gH\r\n\r\n\t\tlds\t\tr20,s\r\n\t\tlds\t\tr21,s + 1\r\n\r\n"
       "\r\n\t\t; r20:r21+=s\r\n\t\tlds\t\tr0,s + 0\r\n\t\tlds\t\tr1,s + 1\r\n\t\tadd\t\tr20,r0\r\n\t\tadc\t\tr21,r1\r\n\r\n"
       "\r\n\t\t; r20:r21-=g\r\n\t\tsub\t\tr20,gL\r\n\t\tsbc\t\tr21,gH\r\n\r\n"
       "\t\tsts\t\ts + 0, r20\r\n\t\tsts\t\ts + 1, r21\r\n"
       "\r\n\t\tadd\t\tr18,r20\r\n\t\tadc\t\tr19,r21\r\n\r\n"},
      {"a word over 256 stays a word, sign-extended", 16,
       [](AVRAsmLanguage& l) { return l.PushConstant(2) && l.MulConstant(1.0 / 256) && l.AddPop(); },
       "\t\tldi\t\tr18, LOW(2)\r\n\t\tldi\t\tr19, HIGH(2)\r\n\r\n\t\t; r18:r19*=0.00390625\r\n\t\tmov\t\tr18,r19\r\n"
       "\t\tclr\t\tr19\r\n\t\tsbrc\t\tr18,7\r\n\t\tdec\t\tr19\r\n\r\n\r\n\t\tadd\t\tr16,r18\r\n\t\tadc\t\tr17,r19\r\n\r\n"},
      {"drop second and store-and-pop", 16,
       [](AVRAsmLanguage& l) {
         // DropSecond copies the top over the level beneath and gives up the top registers. That
         // is why the second push lands in r18:r19 again.
         return l.DeclareGlobal("v", 0, 2, nullptr) && l.PushConstant(0) && l.DropSecond() && l.PushConstant(0) &&
                l.StoreTopAndPop("v");
       },
       "\t\tclr\t\tr18\r\n\t\tclr\t\tr19\r\n\r\n\t\tmov\t\tr16,r18\r\n\t\tmov\t\tr17,r19\r\n\r\n"
       "\t\tclr\t\tr18\r\n\t\tclr\t\tr19\r\n\t\tmov\t\tvL, r18\r\n\t\tmov\t\tvH, r19\r\n"},
  });
}

// Branch sequences number their labels from nameCounter and must move it past the ones they used,
// or the next sequence would repeat a label. Saturate and a two-point step use two labels,
// DeadZone three. Note the argument order: Saturate takes the upper limit first, DeadZone the
// lower. DeadZone(-1, 1) shifts values toward zero, 5 to 4 and -5 to -4, and clears what lies
// between.
TEST(AVRAsmLanguage, Sequences) {
  // A level holds until the next point's x: below 10 the result is -5, from 10 on it is 7. The
  // first point's x appears nowhere in the output.
  const POINT2D two[] = {{0, -5}, {10, 7}};
  // Below -100 gives -1000, below 1000 gives 0, and the rest gives 1000. Each threshold's high
  // byte goes through r18 because ldi reaches only r16 to r31.
  const POINT2D wideSteps[] = {{0, -1000}, {-100, 0}, {1000, 1000}};
  // Gains become a small integer factor and shifts. 1.9 turns into 243 / 128, so 10 gives 2430
  // shifted right by 7, which is 18. 300 is 75 shifted left twice. mulsu takes the value as signed
  // and the factor as unsigned, which lets 243 fit in a byte. A 16-bit value multiplies its high
  // byte with mulsu and its low byte with mul, then adds the low product's upper byte. A gain as
  // close to 1 as 1.0005 emits nothing.
  CheckAvrBodies({
      {"gain 0.5 in 8 bits", 8, [](AVRAsmLanguage& l) { return l.MulConstant(0.5); },
       "\r\n\t\t; r16*=0.50000\r\n\t\tasr\t\tr16\r\n\r\n"},
      {"gain -0.5 in 8 bits", 8, [](AVRAsmLanguage& l) { return l.MulConstant(-0.5); },
       u"\r\n\t\t; r16*=-0.50000\r\n\t\tasr\t\tr16\r\n\r\n\r\n\t\t; смена знака\n\n\t\tneg\t\tr16\r\n"},
      {"gain 0.25 in 16 bits", 16, [](AVRAsmLanguage& l) { return l.MulConstant(0.25); },
       "\r\n\t\t; r16:r17*=0.25000\r\n\t\tasr\t\tr17\r\n\t\tror\t\tr16\r\n\t\tasr\t\tr17\r\n\t\tror\t\tr16\r\n\r\n"},
      {"gain 1 writes nothing", 16, [](AVRAsmLanguage& l) { return l.MulConstant(1.0005); }, ""},
      {"gain 3 in 8 bits", 8, [](AVRAsmLanguage& l) { return l.MulConstant(3); },
       "\r\n\t\t; r16*=3.00000\r\n\t\tldi\t\tr17,3\r\n\t\tmulsu\t\tr16,r17\r\n\t\tmov\t\tr16,r0\r\n\r\n"},
      {"gain 1/32 in 8 bits shifts arithmetically", 8, [](AVRAsmLanguage& l) { return l.MulConstant(1.0 / 32); },
       "\r\n\t\t; r16*=0.03125\r\n\t\tasr\t\tr16\r\n\t\tasr\t\tr16\r\n\t\tasr\t\tr16\r\n\t\tasr\t\tr16\r\n"
       "\t\tasr\t\tr16\r\n\r\n"},
      {"gain 1.9 in 8 bits keeps 8 bits: 243/128", 8, [](AVRAsmLanguage& l) { return l.MulConstant(1.9); },
       "\r\n\t\t; r16*=1.90000\r\n\t\tldi\t\tr17,243\r\n\t\tmulsu\t\tr16,r17\r\n\t\tasr\t\tr1\r\n\t\tror\t\tr0\r\n"
       "\t\tasr\t\tr1\r\n\t\tror\t\tr0\r\n\t\tasr\t\tr1\r\n\t\tror\t\tr0\r\n\t\tasr\t\tr1\r\n\t\tror\t\tr0\r\n"
       "\t\tasr\t\tr1\r\n\t\tror\t\tr0\r\n\t\tasr\t\tr1\r\n\t\tror\t\tr0\r\n\t\tasr\t\tr1\r\n\t\tror\t\tr0\r\n"
       "\t\tmov\t\tr16,r0\r\n\r\n"},
      {"gain 300 in 16 bits: 75 shifted left by 2", 16, [](AVRAsmLanguage& l) { return l.MulConstant(300); },
       "\r\n\t\t; r16:r17*=300.00000\r\n\t\tldi\t\tr18,75\r\n\t\tmulsu\t\tr17,r18\r\n\t\tmov\t\tr19,r1\r\n"
       "\t\tmov\t\tr17,r0\r\n\t\tmul\t\tr16,r18\r\n\t\tmov\t\tr16,r0\r\n\t\tclr\t\tr0\r\n\t\tadd\t\tr17,r1\r\n"
       "\t\tadc\t\tr19,r0\r\n\t\tadd\t\tr16,r16\r\n\t\tadc\t\tr17,r17\r\n\t\tadd\t\tr16,r16\r\n\t\tadc\t\tr17,r17\r\n\r\n"},
      {"gain 3 in 16 bits multiplies into 24 bits", 16, [](AVRAsmLanguage& l) { return l.MulConstant(3); },
       "\r\n\t\t; r16:r17*=3.00000\r\n\t\tldi\t\tr18,3\r\n\t\tmulsu\t\tr17,r18\r\n\t\tmov\t\tr19,r1\r\n"
       "\t\tmov\t\tr17,r0\r\n\t\tmul\t\tr16,r18\r\n\t\tmov\t\tr16,r0\r\n\t\tclr\t\tr0\r\n\t\tadd\t\tr17,r1\r\n"
       "\t\tadc\t\tr19,r0\r\n\r\n"},
      {"gain 1/512 in 16 bits moves a byte down and shifts once", 16,
       [](AVRAsmLanguage& l) { return l.MulConstant(1.0 / 512) && l.TopIs16Bits(); },
       "\r\n\t\t; r16:r17*=0.001953125\r\n\t\tmov\t\tr16,r17\r\n\t\tclr\t\tr17\r\n\t\tsbrc\t\tr16,7\r\n\t\tdec\t\tr17\r\n"
       "\t\tasr\t\tr17\r\n\t\tror\t\tr16\r\n\r\n"},
      {"a byte times 1.5/256 takes the high byte of x * 3 over 2", 8,
       [](AVRAsmLanguage& l) { return l.MulConstant(1.5 / 256); },
       "\r\n\t\t; r16*=0.005859375\r\n\t\tldi\t\tr17,3\r\n\t\tmulsu\t\tr16,r17\r\n\t\tmov\t\tr16,r1\r\n\t\tasr\t\tr16\r\n\r\n"},
      {"gain 0 clears", 16, [](AVRAsmLanguage& l) { return l.MulConstant(0); },
       u"\r\n\t\t; r16:r17*=0.00000\r\n\t\tclr\t\tr16\r\n\t; умножение на очень маленькое число вне разрадной сетки!\n\r"
       "\t\tclr\t\tr17\r\n\r\n"},
      {"saturate in 8 bits advances the counter by 2", 8,
       [](AVRAsmLanguage& l) { return l.Saturate(100, -100) && l.nameCounter == 3; },
       "\r\n\t\t; limit (r16, -100, 100)\r\n\t\tcpi\t\tr16,100\r\n\t\tbrlt\t\t_lbl1\r\n\t\tldi\t\tr16,100\r\n"
       "\t\trjmp\t\t_lbl2\r\n_lbl1:\r\n\t\tcpi\t\tr16,-100\r\n\t\tbrge\t\t_lbl2\r\n\t\tldi\t\tr16,-100\r\n_lbl2:\r\n\r\n"},
      {"saturate in 16 bits with r0 for the high bytes", 16, [](AVRAsmLanguage& l) { return l.Saturate(100, -100); },
       "\r\n\t\t;limit(r16:r17, -100, 100)\r\n\t\tclr\t\tr0\r\n\t\tcpi\t\tr16, LOW(100)\r\n\t\tcpc\t\tr17, r0\r\n"
       "\t\tbrlt\t\t_lbl1\r\n\t\tldi\t\tr16, LOW(100)\r\n\t\tldi\t\tr17, HIGH(100)\r\n\t\trjmp\t\t_lbl2\r\n_lbl1:\r\n"
       "\t\tclr\t\tr0\r\n\t\tdec\t\tr0\r\n\t\tcpi\t\tr16, LOW(-100)\r\n\t\tcpc\t\tr17, r0\r\n\t\tbrge\t\t_lbl2\r\n"
       "\t\tldi\t\tr16, LOW(-100)\r\n\t\tldi\t\tr17, HIGH(-100)\r\n_lbl2:\r\n\r\n"},
      {"dead zone in 8 bits", 8, [](AVRAsmLanguage& l) { return l.DeadZone(-1, 1) && l.nameCounter == 4; },
       u"\r\n\t\t; Зона нечувствительности от -1 до 1 для r16\r\n\t\tcpi\t\tr16, -1\r\n\t\tbrge\t\t_lbl1\r\n"
       "\t\tsubi\t\tr16, -1\r\n\t\trjmp\t\t_lbl3\r\n_lbl1:\r\n\t\tcpi\t\tr16, 1\r\n\t\tbrlt\t\t_lbl2\r\n"
       "\t\tsubi\t\tr16, LOW(1)\r\n\t\trjmp\t\t_lbl3\r\n_lbl2:\r\n\t\tclr\t\tr16\r\n_lbl3:\r\n\r\n"},
      {"two-point steps in 8 bits advance the counter by 2", 8,
       [&](AVRAsmLanguage& l) { return l.StepCharacteristic(2, two) && l.nameCounter == 3; },
       u"\r\n\t\t; ступечатая нелинейность\r\n\t\tcpi\t\tr16, 10\r\n\t\tbrge\t\t_lbl1\r\n\t\tldi\t\tr16, -5\r\n"
       "\t\trjmp\t\t_lbl2\r\n_lbl1:\r\n\t\tldi\t\tr16, 7\r\n_lbl2:\r\n\r\n"},
      {"16-bit steps never load r0 with ldi", 16, [&](AVRAsmLanguage& l) { return l.StepCharacteristic(3, wideSteps); },
       u"\r\n\t\t; ступечатая нелинейность\r\n\t\tldi\t\tr18,HIGH(-100)\r\n\t\tcpi\t\tr16, LOW(-100)\r\n"
       "\t\tcpc\t\tr17, r18\r\n\t\tbrge\t_lbl1\r\n\t\tldi\t\tr16, LOW(-1000)\r\n\t\tldi\t\tr17, HIGH(-1000)\r\n"
       "\t\trjmp\t\t_lbl3\r\n_lbl1:\r\n\t\tldi\t\tr18,HIGH(1000)\r\n\t\tcpi\t\tr16, LOW(1000)\r\n\t\tcpc\t\tr17, r18\r\n"
       "\t\tbrge\t_lbl2\r\n\t\tldi\t\tr16, LOW(0)\r\n\t\tldi\t\tr17, HIGH(0)\r\n\t\trjmp\t\t_lbl3\r\n_lbl2:\r\n"
       "\t\tldi\t\tr16, LOW(1000)\r\n\t\tldi\t\tr17, HIGH(1000)\r\n_lbl3:\r\n\r\n"},
      {"limited accumulation of a one-byte register global", 8,
       [](AVRAsmLanguage& l) { return l.DeclareGlobal("s", 0, 1, nullptr) && l.AccumulateLimited("s", 300); },
       "\r\n\t\t; r16 = s+=r16 limit 300\r\n\t\tmov\t\tr0, r16\r\n\t\tsbrc\t\tr0, 7\r\n\t\trjmp\t\t_minus1\r\n"
       "\t\tldi\t\tr16, 127\r\n\t\tcp\t\ts, r16\r\n\t\tbrge\t\t_end1\r\n\t\tadd\t\ts, r0\r\n\t\trjmp\t\t_end1\r\n"
       "_minus1:\r\n\t\tldi\t\tr16, -126\r\n\t\tcp\t\ts, r16\r\n\t\tbrlt\t\t_end1\r\n\t\tadd\t\ts, r0\r\n"
       "\t\trjmp\t\t_end1\r\n_end1:\r\n\t\tmov\t\tr16,s\r\n\r\n"},
      {"limited accumulation of a two-byte SRAM global", 16,
       [](AVRAsmLanguage& l) {
         // An empty mask forces s into SRAM. The sum is then built in r0:r1, stored, and copied to
         // r16:r17, so the top of the stack ends up holding the new sum.
         l.globalRegMask = 0;
         // Only the limit on the increment's side is tested, before the addition: a sum already at
         // 1000 ignores positive steps but still accepts negative ones. _minus1 and _end1 share
         // one number, so the counter rises by 1. In the one-byte row above, the limit 300 does
         // not fit and 127 is used.
         return l.DeclareGlobal("s", 0, 2, nullptr) && l.AccumulateLimited("s", 1000) && l.nameCounter == 2;
       },
       "\r\n\t\t; r16:r17 = s+=r16:r17 limit 1000\r\n\t\tlds\t\tr0, s + 0\r\n\t\tlds\t\tr1, s + 1\r\n"
       "\t\tsbrc\t\tr17, 7\r\n\t\trjmp\t\t_minus1\r\n\t\tldi\t\tr18, LOW(1000)\r\n\t\tldi\t\tr19, HIGH(1000)\r\n"
       "\t\tcp\t\tr0, r18\r\n\t\tcpc\t\tr1, r19\r\n\t\tbrge\t\t_end1\r\n\t\tadd\t\tr0, r16\r\n\t\tadc\t\tr1, r17\r\n"
       "\t\trjmp\t\t_end1\r\n_minus1:\r\n\t\tldi\t\tr18, LOW(-1000)\r\n\t\tldi\t\tr19, HIGH(-1000)\r\n"
       "\t\tcp\t\tr18, r0\r\n\t\tcpc\t\tr19, r1\r\n\t\tbrge\t\t_end1\r\n\t\tadd\t\tr0, r16\r\n\t\tadc\t\tr1, r17\r\n"
       "_end1:\r\n\t\tsts\t\ts + 0, r0\r\n\t\tsts\t\ts + 1, r1\r\n\t\tmov\t\tr16,r0\r\n\t\tmov\t\tr17,r1\r\n\r\n"},
      {"moves between variables", 8,
       [](AVRAsmLanguage& l) {
         // With only r2 on offer, a lives in a register and the two-byte w in SRAM, while p names
         // r16. The three moves thus cross every pair of these storage kinds.
         l.globalRegMask = 0x0004;
         // The destination comes first. Widening a into w fills the high byte from the sign: r1 is
         // cleared, then decremented to 0xFF if bit 7 of a is set. Narrowing w into p reads the
         // low byte alone.
         return l.DeclareGlobal("a", 0, 1, nullptr) && l.DeclareGlobal("w", 0, 2, nullptr) && l.StorePoint("p") &&
                l.AssignVariable("a", "p") && l.AssignVariable("w", "a") && l.AssignVariable("p", "w");
       },
       "\r\n\t\tmov\t\ta,r16\r\n\r\n\r\n\t\tclr\t\tr1\r\n\t\tsbrc\t\ta, 7\r\n\t\tdec\t\tr1\r\n\t\tsts\t\tw + 0, a\r\n"
       "\t\tsts\t\tw + 1, r1\r\n\r\n\r\n\t\tlds\t\tr16,w + 0\r\n\r\n"},
  });
}

// Compares the complete program, so a change to any line of the surrounding template shows up
// here. The jump to start comes first because InitControl and Control precede the main code and
// would otherwise be run into.
TEST(AVRAsmLanguage, EightBitProgram) {
  AVRAsmLanguage language;
  language.SetOptions(8, 0x0004);
  ASSERT_TRUE(language.Begin());
  // The two-byte sum1 does not fit in the single register offered, so it goes to SRAM and leaves
  // r2 for old2, although old2 is declared later. The start value 5.7 is cut to 5. InitControl
  // loads values through r16 because ldi cannot reach r2 and sts stores from a register.
  ASSERT_TRUE(language.DeclareGlobal("sum1", 5.7, 2, Cp(u"Интегральная сумма").c_str()) &&
              language.DeclareGlobal("old2", -3, 1, nullptr) && language.Comment(Cp(u"Звено").c_str()) &&
              language.MulConstant(0.5) && language.AddVariable("old2"));
  EXPECT_EQ(FinishedText(language.Finish()),
            Utf8(";-------------------------------------------------------------\r\n"
            u"; Данный код был создан программой \"Тавлек 2023\"\r\n"
            ";\r\n"
            u"; В коде расчитан на частоту вызова регулятора 0.01000 сек:\r\n"
            u"; В коде есть допущения для ускорения работы:\r\n"
            u";   - регистры r0, r1 остаются свободы для опрераций умножения и прочих.\r\n"
            u";   - регистры r2 используются под хранение глобальных переменных\r\n"
            ";-------------------------------------------------\r\n\r\n"
            ".DSEG\r\n"
            u"sum1:\t.BYTE\t2\t; Интегральная сумма\r\n"
            ".CSEG\r\n\r\n"
            ".def\told2\t= r2\r\n\r\n"
            u";---------------- точка входа ---------------\r\n"
            u"\t\trjmp\tstart\t; переход на начало кода\r\n\r\n"
            ";--------------------------------------------\r\n"
            u"; Функция инициализации регулятора\r\n"
            u"; Вызывать перед началом главного цикла\r\n"
            u"; На входе: -\r\n"
            u"; На выходе: -\r\n"
            u"; Использует: r16, r17\r\n"
            ";---------------------------------------------\r\n"
            "InitControl:\r\n"
            "\r\n\t\tldi\t\tr16,LOW(5)\r\n\t\tldi\t\tr17,HIGH(5)\r\n\t\tsts\t\tsum1 + 0, r16\r\n\t\tsts\t\tsum1 + 1, r17\r\n\r\n"
            "\r\n\t\tldi\t\tr16,-3\r\n\t\tmov\t\told2, r16\r\n\r\n"
            "\t\tret\r\n\r\n"
            ";-------------------------------------------\r\n"
            u"; Функция расчета регулятора\r\n"
            u"; На входе: r16 - входное значение\r\n"
            u"; На выходе: r16 - выходное значение\r\n"
            u"; Использует: r0, r1\r\n"
            ";-------------------------------------------\r\n"
            "Control:\r\n"
            u"\r\n\t\t; Звено\r\n"
            "\r\n\t\t; r16*=0.50000\r\n\t\tasr\t\tr16\r\n\r\n"
            "\t\tadd\t\tr16,old2\r\n"
            "\t\tret\r\n\r\n\r\n"
            "start:\r\n"
            u"\t\t; здесь пример основной программы. Ее можно переписать под задачу\r\n"
            u"\t\t; инициализация\r\n"
            u"\t\trcall\tInitControl\t; инициализировать контроллер\r\n"
            "\r\n"
            u"\t\t; главный цикл\r\n"
            u"main:\t\t; получить входные данные в r16\r\n"
            "\t\t; ...\r\n"
            "\r\n"
            u"\t\trcall\tControl\t; вызвать функцию расчета\r\n"
            u"\t\t; применить выходные данные из r16\r\n"
            "\t\t; ...\r\n"
            "\r\n"
            "\t\trjmp\t\tmain\r\n"));
}

// AddPop folds the pushed 5 back into r16:r17, where the caller expects the result, so Finish has
// nothing to move.
TEST(AVRAsmLanguage, WithoutGlobalsInitControlOnlyReturnsAndAResultInR16NeedsNoMoves) {
  AVRAsmLanguage language;
  language.SetOptions(16, 0xFFFC);
  ASSERT_TRUE(language.Begin() && language.PushConstant(5) && language.AddPop());
  const std::string text = FinishedText(language.Finish());
  EXPECT_EQ(text.find(".DSEG"), std::string::npos);
  EXPECT_EQ(text.find(".def"), std::string::npos);
  EXPECT_NE(text.find(Utf8(u"; Использует: -\r\n;---------------------------------------------\r\nInitControl:\r\n\t\tret\r\n")),
            std::string::npos);
  // The list includes r18 and r19 although their level is gone by the end: it reports registers
  // touched, not those still in use.
  EXPECT_NE(text.find(Utf8(u"; Использует: r0, r1, r18, r19\r\n")), std::string::npos);
  // The return follows the addition directly; a move in between would break this match.
  EXPECT_NE(text.find("\t\tadc\t\tr17,r19\r\n\r\n\t\tret\r\n"), std::string::npos);
}

// Dividing by 256 keeps the high byte as the new low byte and rebuilds the high one from its sign.
// For example -512, 0xFE00, gives 0xFE in the low byte; bit 7 is set, so the cleared high byte is
// decremented to 0xFF and the result is 0xFFFE, or -2.
TEST(AVRAsmLanguage, AWordOver256InSixteenBitModeIsSignExtended) {
  AVRAsmLanguage language;
  language.SetOptions(16, 0xFFFC);
  ASSERT_TRUE(language.Begin() && language.PushConstant(0) && language.MulConstant(1.0 / 256));
  const std::string text = FinishedText(language.Finish());
  // The push leaves the result one level up, in r18:r19, so Finish adds two moves down to r16:r17
  // before ret.
  EXPECT_NE(text.find("\t\tmov\t\tr18,r19\r\n\t\tclr\t\tr19\r\n\t\tsbrc\t\tr18,7\r\n\t\tdec\t\tr19\r\n"
                      "\r\n\r\n\t\tmov\t\tr16,r18\r\n\t\tmov\t\tr17,r19\r\n\t\tret\r\n"),
            std::string::npos);
}

// The mulsu instruction accepts only r16 to r23 for both operands. MulConstant has to refuse when
// either would lie higher, since the line could not be assembled.
TEST(AVRAsmLanguage, MulsuAboveR23Fails) {
  AVRAsmLanguage language;
  language.SetOptions(8, 0xFFFC);
  ASSERT_TRUE(language.Begin());
  // Seven one-byte levels above r16 bring the top to r23, the last register allowed for the value.
  // The factor 3 would need the next one, r24, so it is the factor that makes the call fail.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(language.PushConstant(1));
  EXPECT_EQ(language.topReg, 23);
  EXPECT_FALSE(language.MulConstant(3));
}

}  // namespace
