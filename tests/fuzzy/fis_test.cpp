// ".fis" text: the written layout, round trips, the reader's rules and edge cases, and hostile
// texts that must fail cleanly.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "comm/allocation_watch.h"
#include "fuzzy/system.h"
#include "model/stream.h"
#include "support/fixtures.h"
#include "support/fuzzy_systems.h"

using namespace fuzzy;

namespace {

const char kDefaultFis[] =
    "% $Revision: 1.1 $\r\n[System]\r\nName='Dalv2023Fuzzy'\r\nType='mamdani'\r\nNumInputs=1\r\nNumOutputs=1\r\n"
    "NumRules=2\r\nAndMethod='min'\r\nOrMethod='max'\r\nImpMethod='min'\r\nAggMethod='max'\r\n"
    "DefuzzMethod='centroid'\r\n\r\n[Input1]\r\nName='in'\r\nRange=[-10.000000 10.000000]\r\nNumMFs=2\r\n"
    "MF1='minus':'zmf',[-1.000000 1.000000]\r\nMF2='plus':'smf',[-1.000000 1.000000]\r\n\r\n[Output1]\r\n"
    "Name='out'\r\nRange=[-11.000000 11.000000]\r\nNumMFs=2\r\nMF1='back':'trimf',[-11.000000 -10.000000 "
    "-9.000000]\r\nMF2='forward':'trimf',[9.000000 10.000000 11.000000]\r\n\r\n[Rules]\r\n1, 1 (1.000000): 1\r\n"
    "1, 1 (1.000000): 1\r\n";

std::string Header(int inputs, int outputs, int rules) {
  return "[System]\nNumInputs=" + std::to_string(inputs) + "\nNumOutputs=" + std::to_string(outputs) +
         "\nNumRules=" + std::to_string(rules) + "\n";
}

// `count` input sections without functions: what a header's input count asks for.
std::string EmptyInputs(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "[Input" + std::to_string(i) + "]\nNumMFs=0\n";
  return text;
}

TEST(FisWrite, DefaultBlockLayoutAndByteIdenticalRoundTrip) {
  FuzzySystem s;
  MakeDefaultSystem(s);
  std::string text = FisText(s);
  std::string expected = kDefaultFis;
  expected.replace(expected.rfind("1, 1"), 4, "2, 2");
  EXPECT_EQ(text, expected);
  FuzzySystem back;
  ASSERT_TRUE(LoadFis(back, text));
  EXPECT_EQ(FisText(back), text);
}

TEST(FisWrite, SugenoLinearRowsAndMethodWords) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, Header(2, 1, 1) + "Type='sugeno'\nAndMethod='prod'\nOrMethod='probor'\nImpMethod='prod'\n"
                         "AggMethod='probor'\nDefuzzMethod='wtsum'\n[Input1]\nNumMFs=0\n[Input2]\nNumMFs=3\n"
                         "MF1='a':'trimf',[0 1 2]\nMF2='b':'trimf',[0 1 2]\nMF3='c':'trimf',[0 1 2]\n"
                         "[Output1]\nNumMFs=1\nMF1='l':'linear',[2 -1 0.5]\n[Rules]\n0 -3, 1 (0.5) : 2\n"));
  std::string text = FisText(s);
  EXPECT_NE(text.find("MF1='l':'linear',[2.000000 -1.000000 0.500000]\r\n"), std::string::npos);
  EXPECT_NE(text.find("Type='sugeno'\r\n"), std::string::npos);
  EXPECT_NE(text.find("AndMethod='prod'\r\nOrMethod='probor'\r\nImpMethod='prod'\r\nAggMethod='probor'\r\n"
                      "DefuzzMethod='wtsum'\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("[Rules]\r\n0 -3, 1 (0.500000): 2\r\n"), std::string::npos);
  EXPECT_NE(text.find("[Input1]\r\nName=''\r\n"), std::string::npos);  // no name: empty quotes
  s.aggregationMethod = 9;
  s.defuzzMethod = -1;
  text = FisText(s);
  EXPECT_NE(text.find("AggMethod='max'\r\nDefuzzMethod='centroid'\r\n"), std::string::npos);
}

// Every number is written so that it reads back to the same double: with six decimals where they
// hold it, else in the shortest text that does (weights of 2.5e-7 were written 0.000000 and read
// back as 0). The range, a Sugeno function's weights and constant, and the rule weight alike.
TEST(FisWrite, NumbersReadBackToTheSameDouble) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {2.5e-7, "2.5e-07"}, {4e-7, "4e-07"},     {-9.1234567, "-9.1234567"}, {0.5, "0.500000"},
      {-1, "-1.000000"},   {1e-300, "1e-300"},  {5e-324, "5e-324"},         {-0.0, "-0.000000"},
      {1.0 / 3, "0.3333333333333333"},          {-HUGE_VAL, "-inf"},
      // Six decimals hold a large number too, but in its fixed form's hundreds of digits: the
      // shortest text instead, as soon as the fixed one passes 17 digits.
      {99999999999.5, "99999999999.500000"},    {123456789012.5, "123456789012.5"},
      {1e22, "1e+22"},     {1e70, "1e+70"},     {1e300, "1e+300"},
      {1152921504606846976.0, "1.152921504606847e+18"}, {DBL_MAX, "1.7976931348623157e+308"},
  };
  for (const Case& c : cases) {
    FuzzySystem s;
    ASSERT_TRUE(LoadFis(s, Header(2, 1, 1) + "Type='sugeno'\n" + EmptyInputs(2) +
                               "[Output1]\nNumMFs=1\nMF1='l':'linear',[]\n[Rules]\n0 0, 1 (1) : 1\n"));
    FuzzyVariable& out = *s.outputs[0];
    out.min = out.max = c.value;
    MembershipFunction& linear = *out.functions[0];
    ASSERT_EQ(linear.parameterCount, 3);
    for (int32_t i = 0; i < 3; ++i) *linear.parameters[i].value = c.value;
    s.rules[0]->weight = c.value;
    const std::string text = FisText(s);
    if (c.text) {
      const std::string t = c.text;
      EXPECT_NE(text.find("Range=[" + t + " " + t + "]\r\n"), std::string::npos) << text;
      EXPECT_NE(text.find("'linear',[" + t + " " + t + " " + t + "]\r\n"), std::string::npos) << text;
      EXPECT_NE(text.find("0 0, 1 (" + t + "): 1\r\n"), std::string::npos) << text;
    }
    FuzzySystem back;
    ASSERT_TRUE(LoadFis(back, text)) << c.value;
    const double read[] = {back.outputs[0]->min,
                           back.outputs[0]->max,
                           *back.outputs[0]->functions[0]->parameters[0].value,
                           *back.outputs[0]->functions[0]->parameters[1].value,
                           *back.outputs[0]->functions[0]->parameters[2].value,
                           back.rules[0]->weight};
    for (double v : read) {
      EXPECT_EQ(v, c.value) << c.value;
      EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.value;
    }
  }
  // The shortest texts of other writers read as well, in a function's row and as a weight.
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, Header(1, 1, 1) + "[Input1]\nNumMFs=1\n"
                             "MF1='t':'trapmf',[1e-300 5e-324 -0 1.7976931348623157e+308]\n"
                             "[Output1]\nNumMFs=0\n[Rules]\n0, 0 (5e-324): 1\n"));
  const MembershipFunction& t = *s.inputs[0]->functions[0];
  EXPECT_EQ(*t.parameters[0].value, 1e-300);
  EXPECT_EQ(*t.parameters[1].value, 5e-324);
  EXPECT_TRUE(*t.parameters[2].value == 0 && std::signbit(*t.parameters[2].value));
  EXPECT_EQ(*t.parameters[3].value, DBL_MAX);
  EXPECT_EQ(s.rules[0]->weight, 5e-324);
}

TEST(FisWrite, RandomSystemsRoundTrip) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    FuzzySystem s, back;
    MakeRandomSystem(s, seed, {seed % 2 == 0, seed % 2 == 0 ? DEFUZZ_WTAVER : DEFUZZ_CENTROID});
    std::string text = FisText(s);
    ASSERT_TRUE(LoadFis(back, text)) << seed;
    EXPECT_EQ(FisText(back), text) << seed;
    for (const auto& x : RandomInputs(s, seed, 4)) EXPECT_EQ(EvaluateSystem(s, x), EvaluateSystem(back, x)) << seed;
  }
}

// A stream that accepts only its first `room` bytes.
class ShortStream : public CMemoryStream {
 public:
  explicit ShortStream(int64_t room) : room_(room) {}
  int64_t Write(const void* buffer, int64_t count) override {
    int64_t n = std::min(count, room_ - GetPosition());
    return n <= 0 ? 0 : CMemoryStream::Write(buffer, n);
  }

 private:
  int64_t room_;
};

TEST(FisWrite, EveryShortWriteFails) {
  FuzzySystem s;
  MakeDefaultSystem(s);
  size_t full = FisText(s).size();
  for (size_t room = 0; room < full; ++room) {
    ShortStream stream(static_cast<int64_t>(room));
    EXPECT_FALSE(s.WriteFis(&stream)) << room;
  }
  ShortStream enough(static_cast<int64_t>(full));
  EXPECT_TRUE(s.WriteFis(&enough));
}

// A stream that refuses only its `refused`-th write (counted from 1; 0 refuses none) and counts
// the writes asked of it.
class RefusingStream : public CMemoryStream {
 public:
  explicit RefusingStream(int64_t refused) : refused_(refused) {}
  int64_t Write(const void* buffer, int64_t count) override {
    return ++writes_ == refused_ ? 0 : CMemoryStream::Write(buffer, count);
  }
  int64_t writes() const { return writes_; }

 private:
  int64_t refused_;
  int64_t writes_ = 0;
};

// Every write counts: whichever one is refused, later writes that succeed do not hide it.
TEST(FisWrite, AnyRefusedWriteFails) {
  FuzzySystem plain, sugeno;
  MakeDefaultSystem(plain);
  MakeRandomSystem(sugeno, 7, {true, DEFUZZ_WTAVER});
  for (const FuzzySystem* s : {&plain, &sugeno}) {
    RefusingStream counting(0);
    ASSERT_TRUE(s->WriteFis(&counting));
    ASSERT_GT(counting.writes(), 10);
    for (int64_t k = 1; k <= counting.writes(); ++k) {
      RefusingStream stream(k);
      EXPECT_FALSE(s->WriteFis(&stream)) << "write " << k << " of " << counting.writes();
    }
  }
}

TEST(FisRead, ReaderRules) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  std::string vars = "[Input1]\nName='in'\nNumMFs=1\nMF1='a':'trimf',[0 1 2]\n[Output1]\nNumMFs=1\nMF1='b':'trimf',[0 1 2]\n";
  // Two inputs of one function each, one output of two.
  std::string oneTwoOne = "[Input1]\nNumMFs=1\nMF1='a':'trimf',[0 1 2]\n[Input2]\nNumMFs=1\nMF1='b':'trimf',[0 1 2]\n"
                          "[Output1]\nNumMFs=2\nMF1='c':'trimf',[0 1 2]\nMF2='d':'trimf',[0 1 2]\n";
  const Case cases[] = {
      {"pimf is not a type", Header(1, 0, 0) + "[Input1]\nNumMFs=1\nMF1='pos':'pimf',[0 1 2 3]\n", false},
      {"missing parameters keep defaults", Header(1, 0, 0) + "[Input1]\nNumMFs=1\nMF1='pos':'trimf',[0 1]\n", true},
      {"fewer MF lines than NumMFs", Header(1, 0, 0) + "[Input1]\nNumMFs=3\nMF1='a':'trimf',[0 1 2]\nMF2='b':'trimf',[0 1 2]\n", false},
      {"more MF lines than NumMFs", Header(1, 0, 0) + "[Input1]\nNumMFs=1\nMF1='a':'trimf',[0 1 2]\nMF2='b':'trimf',[0 1 2]\n", false},
      {"rule with OR", Header(2, 1, 1) + oneTwoOne + "[Rules]\n1 1, 2 (0.5) : 2\n", true},
      {"rule one entry short", Header(2, 1, 1) + oneTwoOne + "[Rules]\n1, 2 (0.5): 3\n", false},
      {"more rule lines than rules", Header(1, 1, 1) + vars + "[Rules]\n1, 1 (1): 1\n1, 1 (1): 1\n", false},
      {"fewer rule lines than rules", Header(1, 1, 2) + vars + "[Rules]\n1, 1 (1): 1\n", false},
      {"section beyond the inputs", Header(1, 0, 0) + "[Input1]\nNumMFs=0\n[Input2]\nNumMFs=0\n", false},
      {"no section header", "hello\n[System]\nNumInputs=1\n", true},
      {"empty text", "", true},
      {"range without bracket", Header(1, 0, 0) + "[Input1]\nRange=0 1\n", false},
      {"MF value without quote", Header(1, 0, 0) + "[Input1]\nNumMFs=1\nMF1=a:'trimf',[0 1 2]\n", false},
      {"MF without parameters bracket", Header(1, 0, 0) + "[Input1]\nNumMFs=1\nMF1='a':'trimf',0 1 2\n", false},
      {"name of 127 characters", Header(1, 0, 0) + "[Input1]\nNumMFs=1\nMF1='" + std::string(127, 'n') + "':'trimf',[0 1 2]\n", true},
      {"name of 128 characters", Header(1, 0, 0) + "[Input1]\nNumMFs=1\nMF1='" + std::string(128, 'n') + "':'trimf',[0 1 2]\n", false},
      {"rule connection 3", Header(1, 1, 1) + vars + "[Rules]\n1, 1 (1): 3\n", false},
      {"rule weight out of range", Header(1, 1, 1) + vars + "[Rules]\n1, 1 (1e999): 1\n", false},
      {"rule entry past the function limit", Header(1, 1, 1) + vars + "[Rules]\n401, 1 (1): 1\n", false},
      {"rule entry INT_MIN", Header(1, 1, 1) + vars + "[Rules]\n-2147483648, 1 (1): 1\n", false},
      {"rule entry beyond int64", Header(1, 1, 1) + vars + "[Rules]\n99999999999999999999, 1 (1): 1\n", false},
      {"rule entry past a variable's functions", Header(1, 1, 1) + vars + "[Rules]\n400, -400 (1): 1\n", false},
      {"count beyond the input limit", Header(1025, 0, 0), false},
      {"count beyond the output limit", Header(0, 1025, 0), false},
      {"count beyond int32", "[System]\nNumInputs=3000000000\n", false},
      {"negative count", "[System]\nNumInputs=-1\n", false},
      {"rule count beyond the limit", Header(0, 0, 65537), false},
      {"rules the text cannot pay for", Header(1024, 1024, 65536), false},
      {"NumMFs beyond the limit", Header(1, 0, 0) + "[Input1]\nNumMFs=401\n", false},
      {"NumRules before the variables: the rules follow the counts", "[System]\nNumRules=1\nNumInputs=1\n"
       "NumOutputs=1\n[Input1]\nNumMFs=0\n[Output1]\nNumMFs=0\n[Rules]\n0, 0 (1): 1\n", true},
      {"rules first, then counts the text cannot pay for", "[System]\nNumRules=65536\nNumInputs=1024\n", false},
      {"non-numeric parameter", Header(1, 0, 0) + "[Input1]\nNumMFs=1\nMF1='a':'trimf',[x y 3]\n", true},
      {"inf and nan", Header(1, 1, 1) + "[Input1]\nRange=[-inf nan]\nNumMFs=1\nMF1='a':'trimf',[nan inf -inf]\n"
                      "[Output1]\nRange=[nan inf]\nNumMFs=1\nMF1='b':'gaussmf',[nan 1e999]\n[Rules]\n1, 1 (nan): 1\n", true},
  };
  for (const Case& c : cases) {
    FuzzySystem s;
    EXPECT_EQ(s.ReadFis(c.text.data(), c.text.size()), c.ok) << c.name;
  }
}

// A rule entry names a function its variable has, and a count is a whole number: anything else
// fails the whole text rather than read as rules showing "???" or as a rounded-down count.
TEST(FisRead, EntriesBeyondTheFunctionsAndCountsInFractionsFail) {
  // Input 1 without functions, input 2 with three, the output with three.
  const std::string vars = "[Input1]\nNumMFs=0\n[Input2]\nNumMFs=3\nMF1='a':'trimf',[0 1 2]\n"
                           "MF2='b':'trimf',[0 1 2]\nMF3='c':'trimf',[0 1 2]\n[Output1]\nNumMFs=3\n"
                           "MF1='x':'trimf',[0 1 2]\nMF2='y':'trimf',[0 1 2]\nMF3='z':'trimf',[0 1 2]\n";
  const std::string body = vars + "[Rules]\n0 3, -3 (0.5) : 1\n";
  auto system = [&](const std::string& counts) { return "[System]\n" + counts + "\n" + body; };
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"entries at the counts", Header(2, 1, 1) + body, true},
      {"condition beyond its input's three", Header(2, 1, 1) + vars + "[Rules]\n0 5, 3 (0.5) : 1\n", false},
      {"negated condition beyond them", Header(2, 1, 1) + vars + "[Rules]\n0 -4, 3 (0.5) : 1\n", false},
      {"conclusion beyond its output's three", Header(2, 1, 1) + vars + "[Rules]\n0 1, -4 (0.5) : 1\n", false},
      {"an input without functions in a rule", Header(2, 1, 1) + vars + "[Rules]\n1 1, 1 (0.5) : 1\n", false},
      {"rules before the sections", Header(2, 1, 1) + "[Rules]\n0 5, 3 (0.5) : 1\n" + vars, false},
      {"NumInputs=2.5", system("NumInputs=2.5\nNumOutputs=1\nNumRules=1"), false},
      {"NumOutputs=1.0", system("NumInputs=2\nNumOutputs=1.0\nNumRules=1"), false},
      {"NumRules=1e0", system("NumInputs=2\nNumOutputs=1\nNumRules=1e0"), false},
      {"NumInputs=2x", system("NumInputs=2x\nNumOutputs=1\nNumRules=1"), false},
      {"empty NumInputs", system("NumInputs=\nNumOutputs=0\nNumRules=0"), false},
      {"NumMFs=3.5", Header(1, 0, 0) + "[Input1]\nNumMFs=3.5\n", false},
      {"counts with blanks and a sign", system("NumInputs = +2\t\nNumOutputs=1\nNumRules= 1"), true},
  };
  for (const Case& c : cases) {
    FuzzySystem s;
    EXPECT_EQ(s.ReadFis(c.text.data(), c.text.size()), c.ok) << c.name;
  }
}

TEST(FisRead, ValuesReadBack) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, Header(2, 1, 1) + "AggMethod='sum'\nDefuzzMethod='lom'\nType='mamdani'\nDefuzzMethod='som'\n"
                         "[Input2]\nName='second'\nRange=[ -2\t3.5 ] tail\nNumMFs=1\nMF1='t':'trimf',[0 1]\n"
                         "[Input1]\nName=first\nNumMFs=1\nMF1 = 'x' : 'gaussmf' , [ 0.000000 , 2 ]\n"
                         "[Output1]\nNumMFs=1\nMF1='c':'trapmf',[1 2 3 4 5 6]\n[Rules]\n1 1, 1 (0.5) : 2\n"));
  // Sections are numbered by their order: the first [Input] section met fills input 1.
  EXPECT_EQ(std::u16string(s.inputs[0]->name), u"second");
  EXPECT_EQ(s.inputs[0]->min, -2);
  EXPECT_EQ(s.inputs[0]->max, 3.5);
  auto* t = s.inputs[0]->functions[0];
  EXPECT_EQ(*t->parameters[2].value, 0.5);  // c keeps its default
  EXPECT_EQ(std::u16string(s.inputs[1]->name), u"first");
  EXPECT_EQ(*s.inputs[1]->functions[0]->parameters[0].value, 0);  // a width of 1e-8 comes back as 0
  EXPECT_EQ(s.aggregationMethod, AGG_SUM);
  EXPECT_EQ(s.defuzzMethod, DEFUZZ_SOM);  // Type resets it, a later DefuzzMethod wins
  EXPECT_EQ(s.rules[0]->connection, CONNECT_OR);
  EXPECT_EQ(s.rules[0]->weight, 0.5);
  // Texts that read but are no whole system: no [System] section, or one without all three counts.
  bool sawCounts = true;
  FuzzySystem none;
  EXPECT_TRUE(none.ReadFis("not a fis file\n", &sawCounts));
  EXPECT_FALSE(sawCounts);
  for (const char* header : {"% c\n\n[System]\n", "[System]\nNumInputs=0\nNumOutputs=0\n",
                             "[System]\nNumOutputs=0\nNumRules=0\n", "[System]\nNumInputs=0\nNumRules=0\n"}) {
    FuzzySystem fresh;
    sawCounts = true;
    EXPECT_TRUE(fresh.ReadFis(header, &sawCounts)) << header;
    EXPECT_FALSE(sawCounts) << header;
  }
  FuzzySystem counted;
  EXPECT_TRUE(counted.ReadFis(Header(0, 0, 0).c_str(), &sawCounts));
  EXPECT_TRUE(sawCounts);
  EXPECT_FALSE(none.ReadFis(nullptr));
}

TEST(FisRead, RepeatedCountsReplaceTheVariables) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nNumInputs=3\nNumOutputs=2\nNumInputs=1\nNumOutputs=1\nNumRules=1\n"
                         "[Input1]\nNumMFs=0\n[Output1]\nNumMFs=0\n[Rules]\n0, 0 (1): 1\n"));
  EXPECT_EQ(s.InputCount(), 1);
  EXPECT_EQ(s.OutputCount(), 1);
  EXPECT_EQ(s.rules[0]->antecedent.size(), 1u);
}

TEST(FisRead, LinesAreReadWholeAndZeroBytesEndTheText) {
  FuzzySystem s;
  std::string text = Header(1, 0, 0) + "[Input1]\nName='" + std::string(600, 'v') + "'\nNumMFs=0\n";
  ASSERT_TRUE(LoadFis(s, text));
  EXPECT_EQ(std::u16string(s.inputs[0]->name).size(), 600u);
  // A Sugeno weight line and a rule line far longer than any fixed line buffer.
  std::string weights, entries, inputs;
  for (int i = 0; i < 300; ++i) {
    weights += std::to_string(i) + ".500000 ";
    entries += "1 ";
    inputs += "[Input" + std::to_string(i + 1) + "]\nNumMFs=1\nMF1='':'trimf',[0 1 2]\n";
  }
  ASSERT_TRUE(LoadFis(s, Header(300, 1, 1) + "Type='sugeno'\n" + inputs +
                             "[Output1]\nNumMFs=1\nMF1='l':'linear',[" + weights + "7]\n[Rules]\n" + entries +
                             ", 1 (0.5): 1\n"));
  const MembershipFunction* linear = s.outputs[0]->functions[0];
  ASSERT_EQ(linear->parameterCount, 301);
  EXPECT_EQ(*linear->parameters[299].value, 299.5);
  EXPECT_EQ(*linear->parameters[300].value, 7);
  EXPECT_EQ(s.rules[0]->antecedent[299], 1);
  EXPECT_EQ(s.rules[0]->weight, 0.5);
  std::string zero = Header(1, 0, 0) + "[Input1]\n" + std::string(1, '\0') + "NumMFs=1\n";
  EXPECT_TRUE(LoadFis(s, zero));  // the text ends at the zero byte
  EXPECT_EQ(s.inputs[0]->MFCount(), 0);
}

// Numbers are read as the C run time's string-to-double reads them, "0x" hexadecimal included; a
// number with anything glued to it fails the line instead of shifting the parameters after it.
TEST(FisRead, HexadecimalNumbers) {
  struct Case {
    const char* name;
    const char* parameters;  // of a trapezoid
    bool ok;
    double values[4];
  };
  const Case cases[] = {
      {"hexadecimal", "[0x10 0x1p-1 0X.8p1 -0x1.8]", true, {16, 0.5, 1, -1.5}},
      {"commas", "[0x10,0x20,0x30,0x40]", true, {16, 32, 48, 64}},
      {"huge exponent", "[0x1p99999 -0x1p99999 0x1p-99999 1]", true, {HUGE_VAL, -HUGE_VAL, 0, 1}},
      {"0x alone", "[0x 1 2 3]", false, {}},
      {"0x before a non-digit", "[1 0xg 2 3]", false, {}},
      {"sign after 0x", "[0x-1 1 2 3]", false, {}},
      {"letters after a number", "[1.5q 1 2 3]", false, {}},
      {"incomplete exponent", "[0x1p 1 2 3]", false, {}},
      {"a word reads as 0", "[1 abc 3 4]", true, {1, 0, 3, 4}},
  };
  for (const Case& c : cases) {
    FuzzySystem s;
    bool ok = LoadFis(s, Header(1, 0, 0) + "[Input1]\nRange=[0x10 0x20]\nNumMFs=1\nMF1='t':'trapmf'," + c.parameters + "\n");
    ASSERT_EQ(ok, c.ok) << c.name;
    if (!ok) continue;
    EXPECT_EQ(s.inputs[0]->min, 16) << c.name;
    EXPECT_EQ(s.inputs[0]->max, 32) << c.name;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(*s.inputs[0]->functions[0]->parameters[i].value, c.values[i]) << c.name << " " << i;
  }
  FuzzySystem s;
  std::string vars = "[Input1]\nNumMFs=0\n[Output1]\nNumMFs=0\n";
  ASSERT_TRUE(LoadFis(s, Header(1, 1, 1) + vars + "[Rules]\n0, 0 (0x1p-2): 1\n"));
  EXPECT_EQ(s.rules[0]->weight, 0.25);
  EXPECT_FALSE(LoadFis(s, Header(1, 1, 1) + vars + "[Rules]\n0, 0 (0x1p99999): 1\n"));
}

// What a read makes is paid by its text: counts repeated or declared without content, and weight
// rows of Sugeno functions over many inputs, fail once they exceed what the text pays for.
TEST(FisRead, OneBudgetForTheWholeRead) {
  auto repeat = [](const std::string& line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += line;
    return out;
  };
  std::string linearFunctions;
  for (int k = 1; k <= 400; ++k) linearFunctions += "MF" + std::to_string(k) + "='':'linear',[]\n";
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"repeated input counts", "[System]\n" + repeat("NumInputs=1024\n", 200), false},
      {"repeated output counts", "[System]\n" + repeat("NumOutputs=1024\n", 200), false},
      {"repeated rule counts", "[System]\nNumInputs=16\n" + repeat("NumRules=65536\n", 20), false},
      {"rules declared without lines", Header(1024, 1024, 65536), false},
      {"weights of 1024 inputs in one output",
       Header(1024, 1, 0) + "Type='sugeno'\n[Output1]\nNumMFs=400\n" + linearFunctions, false},
      {"inputs added after the weighted functions",
       Header(0, 1, 0) + "[Output1]\nNumMFs=400\n" + linearFunctions + "[System]\nNumInputs=1024\n", false},
      {"a few repeated counts",
       "[System]\n" + repeat("NumInputs=16\nNumRules=100\n", 20) + EmptyInputs(16) + "[Rules]\n" +
           repeat("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0, (1) : 1\n", 100),
       true},
      {"weights of 16 inputs", Header(16, 1, 0) + EmptyInputs(16) + "[Output1]\nNumMFs=400\n" + linearFunctions, true},
  };
  for (const Case& c : cases) {
    FuzzySystem s;
    EXPECT_EQ(s.ReadFis(c.text.data(), c.text.size()), c.ok) << c.name;
  }
}

// A stream into a string that grows geometrically: megabytes of text written in small pieces.
class StringStream : public CStream {
 public:
  int64_t Write(const void* buffer, int64_t count) override {
    text.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
    return count;
  }
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Seek(int64_t, int) override { return static_cast<int64_t>(text.size()); }
  std::string text;
};

std::string LargeFisText(const FuzzySystem& s) {
  StringStream stream;
  return s.WriteFis(&stream) ? stream.text : std::string();
}

// Systems at the limits written and read back: every value, count and name comes back.
TEST(FisWrite, RoundTripsAtTheLimits) {
  auto sameBack = [](const FuzzySystem& s, const char* name) {
    std::string text = LargeFisText(s);
    ASSERT_FALSE(text.empty()) << name;
    FuzzySystem back;
    ASSERT_TRUE(LoadFis(back, text)) << name;
    EXPECT_EQ(LargeFisText(back), text) << name;
  };
  const double extremes[] = {1e300, -1e300, DBL_MAX, -DBL_MAX, 123456.25, HUGE_VAL, -HUGE_VAL};
  {
    // The most inputs, one Sugeno output weighing them all with extreme values, rules over all.
    FuzzySystem s;
    ASSERT_TRUE(s.SetInputCount(kMaxInputs) && s.SetOutputCount(1) && s.SetRuleCount(4));
    for (auto& v : s.inputs) {
      v = new FuzzyVariable();
      v->min = -DBL_MAX;
      v->max = 1e300;
      v->AddMF(CreateMembershipFunction("trimf"));
      *v->functions[0]->parameters[0].value = 1e300;
    }
    s.type = TYPE_SUGENO;
    s.outputs[0] = new FuzzyVariable();
    MembershipFunction* linear = CreateMembershipFunction("linear");
    ASSERT_TRUE(linear->AdaptToInputs(s));
    for (int32_t i = 0; i < linear->parameterCount; ++i) *linear->parameters[i].value = extremes[i % 7];
    s.outputs[0]->AddMF(linear);
    s.inputs[0]->SetName(std::u16string(70000, u'я').c_str());  // longer than one formatted write
    for (auto& rule : s.rules) {
      rule = new FuzzyRule(&s);
      for (int32_t& e : rule->antecedent) e = -1;
      rule->consequent[0] = 1;
      rule->weight = 1e300;
    }
    sameBack(s, "inputs");
    FuzzySystem back;
    ASSERT_TRUE(LoadFis(back, LargeFisText(s)));
    for (int32_t i = 0; i < linear->parameterCount; ++i)
      EXPECT_EQ(*back.outputs[0]->functions[0]->parameters[i].value, extremes[i % 7]) << i;
    EXPECT_EQ(back.inputs[0]->min, -DBL_MAX);
    EXPECT_EQ(back.rules[3]->weight, 1e300);
    EXPECT_EQ(std::u16string(back.inputs[0]->name).size(), 70000u);
  }
  {
    // The most rules, over two inputs and one output.
    FuzzySystem s;
    ASSERT_TRUE(LoadFis(s, Header(2, 1, 0) + "[Input1]\nNumMFs=1\nMF1='a':'trimf',[0 1 2]\n[Input2]\nNumMFs=1\n"
                               "MF1='c':'trimf',[0 1 2]\n[Output1]\nNumMFs=1\nMF1='b':'trimf',[0 1 2]\n"));
    ASSERT_TRUE(s.SetRuleCount(kMaxRules));
    for (size_t i = 0; i < s.rules.size(); ++i) {
      s.rules[i] = new FuzzyRule(&s);
      s.rules[i]->antecedent = {1, -1};
      s.rules[i]->consequent = {1};
      s.rules[i]->connection = i % 2 ? CONNECT_OR : CONNECT_AND;
    }
    sameBack(s, "rules");
  }
  {
    // The most functions in many variables, each written in its shortest form: unnamed triangles
    // and Sugeno constants, whose lines cost the reader the most memory a byte of text.
    FuzzySystem s;
    s.type = TYPE_SUGENO;
    for (int i = 0; i < 64; ++i) {
      auto* in = new FuzzyVariable();
      auto* out = new FuzzyVariable();
      for (int k = 0; k < kMaxFunctionsPerVariable; ++k) {
        in->AddMF(CreateMembershipFunction("trimf"));
        out->AddMF(CreateMembershipFunction("constant"));
      }
      s.AddInput(in);
      s.AddOutput(out);
    }
    sameBack(s, "functions");
    // Values six decimals cannot hold are written in their shortest texts ("1e-07"), shorter
    // than "0.000000": the lines cost more a byte.
    for (const auto* list : {&s.inputs, &s.outputs})
      for (FuzzyVariable* v : *list)
        for (MembershipFunction* f : v->functions)
          for (int32_t i = 0; i < f->parameterCount; ++i) *f->parameters[i].value = 1e-7;
    ASSERT_NE(LargeFisText(s).find("MF1='':'constant',[1e-07]\r\n"), std::string::npos);
    sameBack(s, "functions of values without six decimals");
  }
}

// Two inputs, one output, two rules, as the writer lays them out: the file the cut came
// from had this shape.
std::string TwoInputFis() {
  FuzzySystem s;
  EXPECT_TRUE(LoadFis(s, Header(2, 1, 2) +
                             "[Input1]\nName='err'\nRange=[-10 10]\nNumMFs=2\nMF1='neg':'zmf',[-1 1]\n"
                             "MF2='pos':'smf',[-1 1]\n"
                             "[Input2]\nName='rate'\nRange=[-10 10]\nNumMFs=1\nMF1='mid':'trimf',[-5 0 5]\n"
                             "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=2\nMF1='low':'trimf',[-1 -1 0]\n"
                             "MF2='high':'trimf',[0 1 1]\n"
                             "[Rules]\n1 0, 1 (0.8) : 1\n2 -1, 2 (1) : 2\n"));
  return FisText(s);
}

// A text cut short lacks a section its header counts or a rule line NumRules counts: it fails.
// Cut anywhere from the end of its NumInputs count to the last digit of its last rule line, the
// two-input text fails; cut after that digit it reads as the whole. Whole texts still read, also
// those whose counts ask for no section or rule line.
TEST(FisRead, TextsCutShortFailAndWholeOnesRead) {
  const std::string whole = TwoInputFis();
  auto cutAfter = [&](const std::string& piece, int occurrence) {
    size_t at = std::string::npos;
    for (int i = 0; i < occurrence; ++i) at = whole.find(piece, at == std::string::npos ? 0 : at + 1);
    EXPECT_NE(at, std::string::npos) << piece;
    return whole.substr(0, at + piece.size());
  };
  struct Cut {
    const char* name;
    std::string text;
  };
  const Cut cuts[] = {
      {"after Range=[-10.0 of the second input", cutAfter("Range=[-10.0", 2)},
      {"no output section", cutAfter("MF1='mid':'trimf',[-5.000000 0.000000 5.000000]\r\n", 1)},
      {"output header alone", cutAfter("[Output1]\r\n", 1)},
      {"no rules section", cutAfter("MF2='high':'trimf',[0.000000 1.000000 1.000000]\r\n", 1)},
      {"rules header alone", cutAfter("[Rules]\r\n", 1)},
      {"one rule line of two", cutAfter("(0.800000): 1\r\n", 1)},
      {"inside the last rule line", cutAfter("2 -1, 2 (1.0", 1)},
      {"the counts alone", cutAfter("NumRules=2\r\n", 1)},
  };
  for (const Cut& c : cuts) {
    FuzzySystem s;
    EXPECT_FALSE(s.ReadFis(c.text.data(), c.text.size())) << c.name;
  }
  const size_t firstCut = whole.find("NumInputs=2") + std::strlen("NumInputs=2");
  const size_t lastDigit = whole.rfind("): 2") + std::strlen("): 2");
  for (size_t length = firstCut; length < whole.size(); ++length) {
    FuzzySystem s;
    const bool read = s.ReadFis(whole.data(), length);
    EXPECT_EQ(read, length >= lastDigit) << "cut after " << length << " bytes of " << whole.size();
    if (read) {
      EXPECT_EQ(FisText(s), whole) << length;
    }
  }

  struct Whole {
    const char* name;
    std::string text;
  };
  std::vector<Whole> wholes = {
      {"two inputs", whole},
      {"no rules and no rules section", Header(1, 1, 0) + "[Input1]\nNumMFs=0\n[Output1]\nNumMFs=0\n"},
      {"no variables", Header(0, 0, 0)},
      {"CR line ends, last line without one", "[System]\rNumInputs=1\rNumOutputs=1\rNumRules=1\r[Input1]\rNumMFs=0\r"
                                               "[Output1]\rNumMFs=0\r[Rules]\r0, 0 (1) : 1"},
      {"sections in reverse order, comments between", Header(2, 1, 1) + "[Output1]\n% c\nNumMFs=0\n[Input2]\n\n"
                                                       "NumMFs=0\n[Input1]\nNumMFs=0\n[Rules]\n% c\n0 0, 0 (1) : 1\n"},
  };
  for (const char* fixture : {"default", "dialog_made", "kinds", "mirrored", "plateau", "sugeno"})
    wholes.push_back({fixture, ReadFileBytes(FixturePath((std::string("fuzzy/") + fixture + ".fis").c_str()))});
  for (const Whole& w : wholes) {
    FuzzySystem s;
    ASSERT_FALSE(w.text.empty()) << w.name;
    EXPECT_TRUE(s.ReadFis(w.text.data(), w.text.size())) << w.name;
  }
}

TEST(FisRead, HostileTextsFailCleanly) {
  std::vector<std::string> texts = {
      std::string(100000, '['),
      "[System]\n" + std::string(100000, '='),
      Header(1, 1, 1) + "[Rules]\n" + std::string(4096, '1'),
      Header(1, 0, 0) + "[Input1]\nNumMFs=400\n" + std::string(5000, 'M'),
      Header(1, 0, 0) + "[Input1]\nNumMFs=1\nMF1='a':'trimf',[" + std::string(5000, ',') + "]\n",
      Header(1, 0, 0) + "[Input1]\nNumMFs=1\nMF1='a':'" + std::string(70, 't') + "',[0]\n",
      Header(1024, 1, 0) + "[Output1]\nNumMFs=1\nMF1='l':'linear',[1 2 3]\n",
  };
  for (const std::string& text : texts) {
    FuzzySystem s;
    s.ReadFis(text.data(), text.size());
    s.Clear();
  }
}

// Memory running out anywhere in a read fails the read and throws nothing, whatever allocation it
// reaches first: every heap budget in turn, over a whole text and over one whose last function has
// a type name no program has, longer than a short string holds (the one allocation of the reader
// that throws). With room enough the whole text reads.
TEST(FisRead, RunningOutOfMemoryAnywhereFailsTheReadCleanly) {
  const std::string whole = kDefaultFis;
  const std::string longType = Header(1, 0, 0) + "[Input1]\nNumMFs=2\nMF1='a':'trimf',[0 1 2]\n" +
                               "MF2='b':'" + std::string(60, 't') + "',[0]\n";
  for (const std::string* text : {&whole, &longType}) {
    bool read = false;
    for (size_t budget = 0; budget <= 4096 && !read; budget += 8) {
      FuzzySystem s;
      bool threw = false;
      {
        AllocationWatch watch(budget);
        try {
          read = s.ReadFis(text->data(), text->size());
        } catch (const std::bad_alloc&) {
          threw = true;
        }
      }
      ASSERT_FALSE(threw) << "budget " << budget;
    }
    EXPECT_EQ(read, text == &whole) << "room enough";
  }
}

}  // namespace
