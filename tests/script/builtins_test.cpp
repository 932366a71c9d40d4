// The built-in library as scripts call it: each case runs a script that leaves its result in r,
// described kind by kind ("int 3", "string 'a'", "[int 1, empty]", ...).
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "model/notifier.h"
#include "model/random.h"
#include "platform/file.h"
#include "platform/safe_write.h"
#include "script/builtins.h"
#include "script/script_text.h"
#include "support/fixtures.h"
#include "support/large_numbers.h"
#include "support/script_builtins.h"

namespace {

// The kind is part of the text, so int 1 and float 1 do not compare equal. A null pointer is an
// array slot that was never set ("empty"), which is not the same as a stored null value.
std::string Describe(const ScriptValue* value, int depth = 0) {
  if (!value) return "empty";
  char buffer[64];
  switch (value->kind) {
    case SCRIPT_NULL: return "null";
    case SCRIPT_BOOL: return value->payload.boolean ? "bool true" : "bool false";
    case SCRIPT_INT: return "int " + std::to_string(value->payload.integer);
    case SCRIPT_INT64: return "int64 " + std::to_string(value->payload.integer64);
    case SCRIPT_FLOAT:
      // 17 significant digits tell any two doubles apart, so equal texts mean equal values, apart
      // from NaNs.
      std::snprintf(buffer, sizeof buffer, "float %.17g", value->payload.number);
      return buffer;
    case SCRIPT_STRING:
      return value->GetText() ? "string '" + std::string(value->GetText(), value->GetTextLength()) + "'" : "string none";
    case SCRIPT_ARRAY: {
      // Arrays are written at depths 0 to 3 and cut below that, which also ends the description of
      // an array that holds itself.
      if (depth > 3) return "[...]";
      std::string text = "[";
      const ScriptArray* array = value->payload.array;
      for (int32_t i = 0; array && i < array->length; ++i) text += (i ? ", " : "") + Describe(array->Get(i), depth + 1);
      return text + "]";
    }
    default: return ScriptKindName(value->kind);
  }
}

class ScriptBuiltins : public ::testing::Test {
 protected:
  // One engine serves all the Run calls of a test, so globals, timers and model time carry over
  // from call to call. RunCases makes a new engine for each case instead.
  ScriptBuiltins() {
    engine.dT = 0.125;
    engine.RegisterBuiltins();
  }
  // Runs the script and describes r (or "error" when the script stopped).
  std::string Run(const std::string& script) {
    CScriptFile* file = engine.AddText("main", script.c_str());
    engine.ExecuteList(file->text);
    // A stopped script counts as "error" even if it had already set r.
    if (engine.errorFlag) return "error";
    const ScriptVariable* r = engine.globalScope->Find("r");
    return r ? Describe(r->value) : "no r";
  }
  script_test::CapturingConsole console;
  CScriptEngine engine;
};

struct Case {
  const char* script;
  const char* expected;
};

// Runs `script` as "main" in a fresh engine with the library and dT = 0.125.
void RunWithLibrary(CScriptEngine& engine, const char* script) {
  // A power of two, so model times summed tick by tick stay exact and the cases can compare them
  // without a tolerance.
  engine.dT = 0.125;
  engine.RegisterBuiltins();
  engine.ExecuteList(engine.AddText("main", script)->text);
}

void RunCases(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // A new engine for each case: neither a global r nor an error flag from the case before can
    // reach this one.
    CScriptEngine engine;
    script_test::CapturingConsole console;
    RunWithLibrary(engine, cases[i].script);
    std::string got = "error";
    if (!engine.errorFlag) {
      const ScriptVariable* r = engine.globalScope->Find("r");
      got = r ? Describe(r->value) : "no r";
    }
    EXPECT_EQ(got, cases[i].expected) << "case " << i << ": " << cases[i].script;
  }
}

// A scratch path a script string can hold: forward slashes only (Windows takes them too).
std::string ScriptTempPath(const char* name) {
  // A backslash would start an escape inside the script's quoted string.
  std::string path = ::testing::TempDir() + name;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// Refuses a write over one file, by its identity, as the program refuses a scheme a window shows.
class ShowFileRefusingNotifier : public NullNotifier {
 public:
  // Installs itself and keeps the notifier it replaced, which the destructor puts back. Two of
  // these must therefore end in the reverse order of their making, as local variables do.
  explicit ShowFileRefusingNotifier(const std::u16string& shown) : shown_(shown), previous_(SetNotifier(this)) {}
  ~ShowFileRefusingNotifier() override { SetNotifier(previous_); }
  std::u16string FileWriteRefusal(const char16_t* path) override {
    // An empty answer lets the write go on. Comparing by identity also catches another spelling of
    // the same path.
    if (!IsSameFile(path, shown_.c_str())) return {};
    words = u"Файл \"" + std::u16string(path) + u"\" открыт в другом окне! Закройте его или выберите другое имя.";
    return words;
  }
  std::u16string words;  // the last refusal

 private:
  // Must stay declared before previous_: members are initialised in this order, and the
  // initialiser of previous_ makes this object the live notifier, which needs shown_ set.
  std::u16string shown_;
  Notifier* previous_;
};

}  // namespace

TEST(ScriptBuiltinsTable, Conversions) {
  // typeof without an argument gives a null value, typeof(null) the text 'null'. toInt reads the
  // leading number and ignores the rest, limits 99999999999 to 2147483647 and cuts fractions
  // towards zero. toFloat stops at a comma, so '2,5' is 2. A text is true unless it is empty, so
  // '0' is true. count gives null for what has no length.
  const Case cases[] = {
      {"r = typeof();", "null"},
      {"r = typeof(null);", "string 'null'"},
      {"r = typeof(PI);", "string 'float'"},
      {"r = typeof(print);", "string 'buildinfunc'"},
      {"r = array(typeof(object()), typeof(array()), typeof(1), typeof(toInt64(1)), typeof('s'));",
       "[string 'object', string 'array', string 'int', string 'int64', string 'string']"},
      {"r = toInt('  -12abc');", "int -12"},
      {"r = toInt('99999999999');", "int 2147483647"},
      {"r = array(toInt(3.99), toInt(-3.99), toInt(true), toInt64(true));", "[int 3, int -3, int 1, int64 1]"},
      {"r = toFloat('2,5');", "float 2"},
      {"r = array(toBool(''), toBool('0'), toBool(0.0), toBool(object()));",
       "[bool false, bool true, bool false, bool true]"},
      {"r = toString(1.5);", "string '1.500000'"},
      // Its "%f" did not fit the text reading's 63 characters and was cut into another number.
      {"r = toString(toFloat('1e300'));", "string '1e+300'"},
      {"r = array(count('abc'), count(5), count(array(1, 2)), count());", "[int 3, null, int 2, null]"},
      {"r = array(PI, dT, true, false, null);", "[float 3.1415926535897931, float 0.125, bool true, bool false, null]"},
  };
  RunCases(cases, std::size(cases));
}

TEST(ScriptBuiltinsTable, Arrays) {
  // Adding and removing functions return the new length. A negative start counts from the end, and
  // a negative length takes the elements before the start: slice(3, -2) gives items 1 and 2. A
  // splice past the end appends when it removes nothing (5, 0), but with a count it pads with
  // empty slots up to the start (5, 2). An array spliced into itself is read before it is changed.
  // 2147483647 + 2147483647 does not fit an int32, so that splice stops the script. An empty slot
  // does not equal null.
  const Case cases[] = {
      {"a = array(); r = array(array_push(a), a);", "[null, []]"},
      {"a = array(); r = array(array_push(a, 1, 2), a);", "[int 2, [int 1, int 2]]"},
      {"a = array(); r = array_pop(a);", "null"},
      {"a = array(1, 2, 3); r = array(array_pop(a), a);", "[int 3, [int 1, int 2]]"},
      {"a = array(1, 2, 3); r = array(array_shift(a), a);", "[int 1, [int 2, int 3]]"},
      {"a = array(3); r = array(array_unshift(a, 1, 2), a);", "[int 3, [int 1, int 2, int 3]]"},
      {"a = array(1); r = array(array_push_if_not_exists(a, 1, 2, 2), a);", "[int 2, [int 1, int 2]]"},
      {"a = array(1, 2, 3, 2); r = array(array_remove(a, 2), a);", "[int 3, [int 1, int 3, int 2]]"},
      {"a = array(1, 2, 3); array_remove(a, 1, 3); r = a;", "[int 2]"},
      {"a = array(0, 1, 2, 3, 4); r = array(array_slice(a, 1), array_slice(a, -2), array_slice(a, 3, -2), "
       "array_slice(a, 5), a);",
       "[[int 1, int 2, int 3, int 4], [int 3, int 4], [int 1, int 2], null, [int 0, int 1, int 2, int 3, int 4]]"},
      {"a = array(0, 1, 2, 3, 4); r = array(array_splice(a, 1, 2), a);", "[[int 1, int 2], [int 0, int 3, int 4]]"},
      {"a = array(0, 1, 2); r = array(array_splice(a, 1, 1, 9), a);", "[[int 1], [int 0, int 9, int 2]]"},
      {"a = array(0, 1, 2); r = array(array_splice(a, 3, 0, 'x'), a);", "[null, [int 0, int 1, int 2, string 'x']]"},
      {"a = array(0, 1, 2); array_splice(a, 1, 1, array(7, 8, 9)); r = a;", "[int 0, int 7, int 8, int 9, int 2]"},
      {"a = array(0, 1, 2); array_splice(a, 5, 0, 'x'); r = a;", "[int 0, int 1, int 2, string 'x']"},
      {"a = array(0, 1, 2); array_splice(a, 5, 2, 'x'); r = a;", "[int 0, int 1, int 2, empty, empty, string 'x']"},
      {"a = array(0, 1, 2); array_splice(a, 0, 3, a); r = a;", "[int 0, int 1, int 2]"},
      {"a = array(0, 1); r = array_splice(a, 2147483647, 2147483647, 1);", "error"},
      {"r = array(array_compare(array(), array()), array_compare(array(1), array(1.0)), array_compare(array(1), 1), "
       "array_compare(array(1), array(1, 2)), array_compare(array(1, 'a'), array(1, 'b')));",
       "[bool true, bool true, null, bool false, bool false]"},
      {"a = array(1); array_splice(a, 2, 1, 0); b = array(1, null, 0); r = array_compare(a, b);", "bool false"},
      {"r = array(array_indexOf(array('a', 'b'), 'b'), array_index_of(array('a'), 'x'));", "[int 1, int -1]"},
  };
  RunCases(cases, std::size(cases));
}

TEST(ScriptBuiltinsTable, Strings) {
  // strpos gives null for a miss and takes a negative offset as 0. split keeps empty pieces. In a
  // match pattern {n} stores into slot n, leaving lower unused slots empty, and {{ is a literal
  // brace. A replace list without a partner deletes: 'c' has none, so 'abc' becomes '1b'; an empty
  // search text changes nothing. WordCase picks by the last digits, but 11 takes the third form
  // and 21 the first; a fraction takes the second. upcase moves \xE0 to \xFF down by 32 and \xB8
  // by 16.
  const Case cases[] = {
      {"r = array(strlen('abc'), strlen(12));", "[int 3, null]"},
      {"r = array(strpos('abcabc', 'c'), strpos('abcabc', 'c', 3), strpos('abc', 'x'), strpos('abc', 'a', 3), "
       "strpos('abc', 'a', -5));",
       "[int 2, int 5, null, null, int 0]"},
      {"r = split(',', 'a,,b,');", "[string 'a', string '', string 'b', string '']"},
      {"r = array(split('', 'abc'), split(',', 'abc'), split('ab', 'xabyab'));",
       "[null, [string 'abc'], [string 'x', string 'y', string '']]"},
      {"r = array(join(array(1, 2, 3), '-'), join(array(), '-'), join(array('', 'a'), ','));",
       "[string '1-2-3', string none, string ',a']"},
      {"a = array(1); array_splice(a, 3, 0, 2); r = join(a, '+');", "string '1+2'"},
      {"r = array(getCharAt('abc', -1), getCharAt('abc', 3), getCodeAt('\xFF', 0));", "[string 'c', null, int 255]"},
      {"r = array(substring('hello', 1, 3), substring('hello', -3), substring('hello', 3, -2), substring('hello', 5));",
       "[string 'ell', string 'llo', string 'el', null]"},
      {"r = array(trim(' \t ab c \r\n'), trimleft(' ab '), trimright(' ab '), trim('abc'), trim('   '), trim(5));",
       "[string 'ab c', string 'ab ', string ' ab', string 'abc', string '', null]"},
      {"r = match('go to {1} for {0}', 'go to Moscow for bread');", "[string 'bread', string 'Moscow']"},
      {"r = array(match('a{0}b', 'axxc'), match('{{{0}', '{x'), match('{2}', 'abc'), match('a{', 'a{'));",
       "[null, [string 'x'], [empty, empty, string 'abc'], []]"},
      {"r = match('x{20000000}', 'xy');", "error"},
      {"r = array(replace('aaa', 'a', 'bb'), replace('abc', 'b'), replace('abc', array('a', 'c'), array('1')), "
       "replace('abc', ''), replace(12, 2, 3));",
       "[string 'bbbbbb', string 'ac', string '1b', string 'abc', string '13']"},
      {"r = array(WordCase(1, 'x1', 'x2', 'x5'), WordCase(3, 'x1', 'x2', 'x5'), WordCase(11, 'x1', 'x2', 'x5'), "
       "WordCase(21, 'x1', 'x2', 'x5'), WordCase(1.5, 'x1', 'x2', 'x5'), WordCase(5.0, 'x1', 'x2', 'x5'), "
       "WordCase(2, 'a', 'b'), WordCase(-2147483647 - 1, 'x1', 'x2', 'x5'), WordCase(toFloat('1e300'), 'x1', 'x2', 'x5'), "
       "WordCase(1, 'x'));",
       "[string 'x1', string 'x2', string 'x5', string 'x1', string 'x2', string 'x5', string 'b', string 'x5', "
       "string 'x5', null]"},
      {"r = upcase('abc\xB8\xFF\xE0z!');", "string 'ABC\xA8\xDF\xC0Z!'"},
      {"r = array(OneOf(array()), OneOf(7), OneOf(array(5)));", "[null, int 7, int 5]"},
  };
  RunCases(cases, std::size(cases));
}

TEST(ScriptBuiltinsTable, Mathematics) {
  // Integers wrap: 65536 squared is 2^32, so 0, and 3037000500 squared passes 2^63 and comes out
  // negative. The lowest int has no positive partner, so abs leaves it; it is written as
  // -2147483647 - 1 because 2147483648 is no int. round takes halves away from zero, yet 1.005 is
  // stored slightly below that value and rounds to 1. lead keeps both ends, -PI and PI, and takes
  // one turn off 4.
  const Case cases[] = {
      {"r = array(abs(-3), abs(-2.5), abs('-7'), abs(-2147483647 - 1), abs(toInt64(-5)));",
       "[int 3, float 2.5, int 7, int -2147483648, int64 5]"},
      {"r = array(sqr(3), sqr(65536), sqr(1.5), sqr(toInt64('3037000500')));",
       "[int 9, int 0, float 2.25, int64 -9223372036709301616]"},
      {"r = array(round(2.5), round(-2.5), round(-2.4), round(3.14159, 2), round(1.005, 2));",
       "[float 3, float -3, float -2, float 3.1400000000000001, float 1]"},
      {"r = array(lead(-PI), lead(PI), lead(toFloat('1e300')) <= PI, abs(lead(-7) - (-7 + 2 * PI)) < 0.000000000000001);",
       "[float -3.1415926535897931, float 3.1415926535897931, bool true, bool true]"},
      {"r = array(lead(4) == 4 - 2 * PI);", "[bool true]"},
      {"r = array(rand(3, 3), rand(0), rand(-4));", "[int 3, int 0, int 0]"},
      {"r = array(floor(-1.5), ceil(-1.5), sqrt(16), pow(2, 10), atan2(0, 1), sin(), exp(0));",
       "[float -2, float -1, float 4, float 1024, float 0, null, float 1]"},
  };
  RunCases(cases, std::size(cases));
}

TEST(ScriptBuiltinsTable, Binaries) {
  // Writing past the end fills with zeros. 258 as uint16_be is the bytes 01 02, which a
  // little-endian word reads as 0x0201 = 513. The hex types keep the leading digits of the
  // number's text: 300 is 12C, so hex2 stores '12', and -2 in shex4 stores 'FFFF'. Reading hex
  // skips blanks and 0x, stops at the first other character ('  0x1Azz' is 26) and limits what is
  // too large. An unsigned 32-bit value comes back as a signed int. A number that would reach past
  // the end reads as null, a string is cut there.
  const Case cases[] = {
      {"r = array(count(binary(4)), get_bin_size(binary()), get_bin_size(binary(-3)));", "[int 4, int 0, int 0]"},
      {"b = binary(3); set_bin_byte(b, 2, 7); r = array(get_bin_byte(b, -1), get_bin_byte(b, 3), set_bin_byte(b, 3, 1), "
       "count(b));",
       "[int 7, null, null, int 3]"},
      {"b = binary(); r = array(set_bin(b, 0, 258, 'uint16_be'), get_bin(b, 0, 'uint16_be'), get_bin(b, 0, 'word'), "
       "get_bin(b, 0, 'BYTE'));",
       "[int 2, int 258, int 513, int 1]"},
      {"b = binary(); set_bin(b, 2, 1.5); r = bin_to_array(b);", "[int 0, int 0, int 1]"},
      {"b = binary(); r = array(set_bin(b, 0, 'AB'), bin_to_array(b));", "[int 2, [int 65, int 66]]"},
      {"b = binary(); set_bin(b, 0, 255, 'hex2'); r = array(get_bin(b, 0, 'string', 2), get_bin(b, 0, 'hex2'), "
       "get_bin(b, 0, 'shex2'));",
       "[string 'FF', int 255, int -1]"},
      {"b = binary(); set_bin(b, 0, -1, 'hex2'); set_bin(b, 2, 300, 'hex2'); set_bin(b, 4, -2, 'shex4'); "
       "r = array(get_bin(b, 0, 'string', 8), get_bin(b, 4, 'shex4'));",
       "[string 'FF12FFFF', int -1]"},
      {"b = binary(); set_bin(b, 0, 1, 'hex16'); r = array(get_bin(b, 0, 'string', 16), get_bin(b, 0, 'hex16'));",
       "[string '0000000000000001', int64 1]"},
      {"b = binary(); set_bin(b, 0, 'FFFFFFFFFFFFFFFF  0x1Azz-FFFFFFFFFFFFFFF'); r = array(get_bin(b, 0, 'hex8'), "
       "get_bin(b, 0, 'hex16'), get_bin(b, 16, 'hex8'), get_bin(b, 24, 'hex16'));",
       "[int 2147483647, int64 9223372036854775807, int 26, int64 -1152921504606846975]"},
      {"b = binary(); set_bin(b, 0, 0.1, 'double'); set_bin(b, 8, 0.1, 'float'); set_bin(b, 12, 0.1, 'double_be'); "
       "r = array(get_bin(b, 0, 'double'), get_bin(b, 8, 'float'), get_bin(b, 12, 'float64_be'), get_bin(b, 12, 'byte'));",
       "[float 0.10000000000000001, float 0.10000000149011612, float 0.10000000000000001, int 63]"},
      {"b = binary(); set_bin(b, 0, -2, 'int32_be'); set_bin(b, 4, -2, 'int64'); r = array(get_bin(b, 0, 'uint32_be'), "
       "get_bin(b, 0, 'byte'), get_bin(b, 4, 'long'), get_bin(b, 4, 'char'), get_bin(b, 4, 'uint16'));",
       "[int -2, int 255, int64 -2, int -2, int 65534]"},
      {"b = binary(); set_bin(b, 0, 'ABCD'); r = array(get_bin(b, 0, 'string', 3), get_bin(b, 2, 'string', 10), "
       "get_bin(b, 0, 'string'), get_bin(b, -1, 'byte'), get_bin(b, 1, 'int'), get_bin(b, 0, 'INT') == get_bin(b, 0, 'int'), "
       "get_bin(b, 0, 'nosuchtype'));",
       "[string 'ABC', string 'CD', string none, null, null, bool true, null]"},
      {"s = binary(); set_bin(s, 0, array(1, 2, 3)); d = binary(); r = array(set_bin(d, 1, s), bin_to_array(d), "
       "set_bin(d, 0, s, 1, 1), get_bin_byte(d, 0), set_bin(d, 0, s, 2, 100), set_bin(d, 0, s, -1), set_bin(d, -1, s));",
       "[int 3, [int 0, int 1, int 2, int 3], int 1, int 2, int 1, null, null]"},
      {"b = binary(); r = array(set_bin(b, 0, array(1, 256, -1)), bin_to_array(b));", "[int 3, [int 1, int 0, int 255]]"},
      {"b = binary(); set_bin(b, 0, array(0, 1, 2, 3)); r = array(bin_to_array(bin_subrange(b, -2)), "
       "bin_to_array(bin_subrange(b, 2, -2)), bin_to_array(b, 1, 2), count(bin_subrange(b, 9)));",
       "[[int 2, int 3], [int 0, int 1], [int 1, int 2], int 0]"},
      {"b = binary(); r = set_bin(b, 2147483647, 1, 'int');", "error"},
      {"b = binary(2); r = array(get_bin(b, 2147483647, 'int'), get_bin(b, 2147483647, 'string', 5), "
       "get_bin_byte(b, -2147483647 - 1));",
       "[null, string none, null]"},
  };
  RunCases(cases, std::size(cases));
}

// lead takes whole turns off one by one while they are at most 2^20 (the bits that loop gives), and
// beyond as a remainder; inf and NaN give NaN.
TEST_F(ScriptBuiltins, LeadTurnsAndTheirLimit) {
  // The reference takes turns off one at a time with the same two constants, because every
  // subtraction rounds and those roundings are part of the expected bits.
  auto loop = [](double x) {
    while (x > 3.141592653589793) x -= 6.283185307179586;
    while (x < -3.141592653589793) x += 6.283185307179586;
    return x;
  };
  auto describe = [](double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "float %.17g", x);
    return std::string(buffer);
  };
  const double fewTurns[] = {1e6, -1e6, 6588397.0, 1234.5678};  // 6588397 is just below 2^20 turns
  bool differsFromRemainder = false;
  for (double x : fewTurns) {
    char script[64];
    // 17 digits carry the double into the script unchanged. 1e6 is written as 1000000, so lead
    // also gets an int here and must still answer with a float.
    std::snprintf(script, sizeof script, "r = lead(%.17g);", x);
    EXPECT_EQ(Run(script), describe(loop(x))) << x;
    differsFromRemainder |= loop(x) != std::remainder(x, 6.283185307179586);
  }
  EXPECT_TRUE(differsFromRemainder);  // the cases tell the loop from a remainder
  // Beyond the limit only the range is checked, not the bits. The test of the first six characters
  // comes first, as std::stod would throw on "error".
  for (const char* script : {"r = lead(6588400.0);", "r = lead(toFloat('1e300'));", "r = lead(-toFloat('1e300'));"}) {
    const std::string got = Run(script);
    ASSERT_EQ(got.compare(0, 6, "float "), 0) << script;
    EXPECT_LE(std::fabs(std::stod(got.substr(6))), 3.141592653589793) << script;
  }
  // Taking turns off an infinity never changes it, so a plain loop would not end.
  EXPECT_EQ(Run("r = lead(-1 / 0.0);"), "float nan");
}

TEST_F(ScriptBuiltins, LeadOfInfinityIsNaNAndRandomRangesHold) {
  EXPECT_EQ(Run("r = lead(1 / 0.0);"), "float nan");
  // 200 draws of each form: rand(5) gives 0 to 4, rand(7, 2) takes its bounds in either order and
  // gives 2 to 6 without the upper one, and rand() gives a fraction in [0, 1).
  EXPECT_EQ(Run("ok = true; for (i = 0; i < 200; i++) { x = rand(5); y = rand(7, 2); z = rand(); "
                "if (x < 0 || x > 4 || y < 2 || y > 6 || z < 0 || z >= 1) ok = false; } r = ok;"),
            "bool true");
  // The span of these bounds is 2^32 - 1, more than an int32 holds.
  EXPECT_EQ(Run("r = rand(-2147483647 - 1, 2147483647) >= -2147483647 - 1;"), "bool true");
}

TEST_F(ScriptBuiltins, RandFollowsTheProcessGenerator) {
  SeedRand(7);
  const int first = Rand();
  // Seeding again just before the script makes its first draw repeat `first`. Nothing in the
  // engine may draw between the two, and rand(32768) must hand the number on unchanged.
  SeedRand(7);
  EXPECT_EQ(Run("r = rand(32768);"), "int " + std::to_string(first));
}

TEST_F(ScriptBuiltins, TimeSleepAndSync) {
  // sync and Sync are the same function, and each call moves the model time on by one dT.
  EXPECT_EQ(Run("a = time(); sync(); b = time(); Sync(); r = array(a, b, time());"),
            "[float 0, float 0.125, float 0.25]");
  engine.Reset();
  engine.RegisterBuiltins();
  // Sleep lasts at least one tick: 0 and -1 both advance by 0.125, and 3 * dT by three ticks. The
  // script compares differences, so the time at which it starts does not matter.
  EXPECT_EQ(Run("t0 = time(); Sleep(0); t1 = time(); Sleep(3 * dT); t2 = time(); sleep(-1); "
                "r = array(t1 - t0, t2 - t1, time() - t2);"),
            "[float 0.125, float 0.375, float 0.125]");
}

TEST_F(ScriptBuiltins, Timers) {
  // Eight ticks: a period of 2 * dT fires four times, a period of dT / 2 is shorter than a tick
  // and fires only once in each, and the timer with `true` fires once in all.
  EXPECT_EQ(Run("x = 0; y = 0; z = 0; SetTimer('x = x + 1;', 2 * dT); SetTimer('y = y + 1;', dT / 2); "
                "SetTimer('z = z + 1;', dT, true); Sleep(8 * dT); r = array(x, y, z);"),
            "[int 4, int 8, int 1]");
  engine.Reset();
  engine.RegisterBuiltins();
  // Ids count up by one. A cleared timer stays known until the next tick, so clearing it a second
  // time still gives true; after the sync it is gone and gives false. The period of 1 is longer
  // than the single tick, so neither timer fires.
  EXPECT_EQ(Run("a = SetTimer('', 1); b = SetTimer('', 1); c1 = ClearTimer(b); c2 = KillTimer(b); sync(); "
                "r = array(b - a, c1, c2, ClearTimer(b), ClearTimer(12345678), ClearTimer());"),
            "[int 1, bool true, bool true, bool false, bool false, bool false]");
  engine.Reset();
  engine.RegisterBuiltins();
  // The timer clears itself while its own code runs. The code still finishes, but the four ticks
  // left do not run it again.
  EXPECT_EQ(Run("n = 0; id = SetTimer('n = n + 1; ClearTimer(id);', dT); Sleep(5 * dT); r = n;"), "int 1");
  engine.Reset();
  engine.RegisterBuiltins();
  // A timer's code that ticks again nests, until a bound stops the script.
  EXPECT_EQ(Run("SetTimer('sync();', dT); sync();"), "error");
  // Either bound may come first: the call depth of timer codes or the nesting of the native stack.
  EXPECT_NE(console.output, "");
}

TEST_F(ScriptBuiltins, PrintAndShowOnTheConsole) {
  EXPECT_EQ(Run("print('a', 1, 2.5); r = print();"), "null");
  // print puts nothing between its arguments and no line end after them: "a", "1" and "2.500000"
  // run together.
  EXPECT_EQ(console.output, "a12.500000");
  console.output.clear();
  Run("show(array(1, 'x'));");
  EXPECT_EQ(console.output, "[\r\n  1,\r\n  \"x\"\r\n]");
  console.output.clear();
  Run("show(array());");
  EXPECT_EQ(console.output, "[\r\n\r\n]");
  console.output.clear();
  // An empty file name means the console. The script's text holds a quote, one backslash and a
  // line feed, and show writes a backslash in front of each of the three.
  Run("o = object(); o.a = array('q\"\\\\\n'); o.b = 2; show(o, '');");
  EXPECT_EQ(console.output, "{\r\n  a : [\r\n    \"q\\\"\\\\\\\n\"\r\n  ],\r\n  b : 2\r\n}");
  console.output.clear();
  // A storage that holds itself is written by its kind where the cycle closes.
  Run("a = array(1); a[1] = a; o = object(); o.o = o; show(array(a, o));");
  EXPECT_EQ(console.output,
            "[\r\n  [\r\n    1,\r\n    (array)\r\n  ],\r\n  {\r\n    o : (object)\r\n  }\r\n]");
}

// show writes 255 levels of nested storages and names the level beyond by its kind.
TEST_F(ScriptBuiltins, ShowStopsAtDepth255) {
  // With 255 levels the 7 inside is still written. With 256 the innermost array becomes "(array)"
  // and the 7 is not reached, while the count of opening brackets is 255 both times.
  for (int levels : {255, 256}) {
    console.output.clear();
    Run("a = 7; for (i = 0; i < " + std::to_string(levels) + "; i++) a = array(a); show(a);");
    const std::string& out = console.output;
    EXPECT_EQ(std::count(out.begin(), out.end(), '['), 255) << levels;
    EXPECT_EQ(out.find("(array)") != std::string::npos, levels > 255) << levels;
    EXPECT_EQ(out.find('7') != std::string::npos, levels == 255) << levels;
  }
}

TEST_F(ScriptBuiltins, ShowIntoAFile) {
  const std::string path = ScriptTempPath("dalv_show_test.txt");
  // Removes what an earlier run may have left, so the file read below can only come from this
  // show.
  std::remove(path.c_str());
  EXPECT_EQ(Run("show(array(1, 'x'), '" + path + "'); r = 1;"), "int 1");
  EXPECT_EQ(console.output, "");
  // Opened as binary, so that the \r\n written by show is compared as it stands in the file.
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char buffer[64] = {};
  const size_t read = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  EXPECT_EQ(std::string(buffer, read), "[\r\n  1,\r\n  \"x\"\r\n]");
  std::remove(path.c_str());
  // A folder, a device and a network name are refused: the dump goes to the console.
  const std::string refused[] = {ScriptTempPath(""), "NUL", "//server/share/x.txt"};
  for (const std::string& name : refused) {
    console.output.clear();
    Run("show(5, '" + name + "');");
    EXPECT_EQ(console.output, "5") << name;
  }
}

// A dump kept in a file reads back to the script's numbers, in at most 24 characters: six decimals
// where they hold one in at most 17 digits ("0.500000" as ever), else the shortest text (1e-7 was
// written 0.000000, 1e300 cut at 63 digits, 1e70 and 2^60 in all the digits of their fixed forms).
TEST_F(ScriptBuiltins, ShowIntoAFileKeepsItsNumbers) {
  const std::string path = ScriptTempPath("dalv_show_numbers_test.txt");
  std::remove(path.c_str());
  // In the order of the script's array below, since the items are compared by index.
  // 1152921504606846976 is 2^60.
  const double values[] = {1e-7, 1.0 / 3, 0.5, -0.0, 1e300, 5e-324, 1e70, 1152921504606846976.0, DBL_MAX};
  Run("show(array(1.0e-7, 1.0 / 3, 0.5, -0.0, 1.0e300, 5.0e-324, 1.0e70, 1152921504606846976.0, "
      "1.7976931348623157e308), '" + path + "');");
  EXPECT_EQ(console.output, "");
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::string dump;
  for (int c; (c = std::fgetc(file)) != EOF;) dump += static_cast<char>(c);
  std::fclose(file);
  std::remove(path.c_str());
  std::vector<std::string> items;
  // Each item stands on its own line behind two blanks and ends at a comma or, for the last one,
  // at the line's \r. The search goes on from the item's start, so the next indentation it meets
  // belongs to the next item.
  for (size_t at = dump.find("  "); at != std::string::npos; at = dump.find("  ", at)) {
    at += 2;
    items.push_back(dump.substr(at, dump.find_first_of(",\r", at) - at));
  }
  ASSERT_EQ(items.size(), std::size(values)) << dump;
  EXPECT_EQ(items[2], "0.500000");
  // The sign of a negative zero has to survive in the text.
  EXPECT_EQ(items[3], "-0.000000");
  EXPECT_EQ(items[6], "1e+70");
  // Checks the rule for every item, including those whose exact text is not spelled out above.
  for (size_t i = 0; i < items.size(); ++i) EXPECT_TRUE(IsShortTextOf(items[i], values[i])) << i;
}

// A file a window shows is refused with the program's words, as a warning with its place: the
// dump goes to the console, the file keeps its bytes and the script goes on.
TEST_F(ScriptBuiltins, ShowRefusesAFileAWindowShows) {
  const std::string path = ScriptTempPath("dalv_show_shown.dalv");
  const std::u16string widePath = ScriptTextToWide(path.c_str());
  // The file has to exist before the notifier does, since it is recognised by its identity on the
  // disk. Its eight bytes are checked again after the refusal.
  ASSERT_EQ(WriteFileSafely(widePath.c_str(), "dalv2023", 8), SafeWriteResult::Ok);
  ShowFileRefusingNotifier notifier(widePath);
  EXPECT_EQ(Run("show(array(1), '" + path + "'); r = 1;"), "int 1");
  ASSERT_FALSE(notifier.words.empty());
  const std::u16string sentence = notifier.words.substr(0, notifier.words.size() - 1);  // the place ends it
  EXPECT_EQ(console.output, WideToScriptText(sentence.c_str()) + "! File main, line 1\r\n[\r\n  1\r\n]");
  EXPECT_EQ(ReadFileBytes(widePath), "dalv2023");
  // Another file is written as before.
  const std::string other = ScriptTempPath("dalv_show_other.txt");
  console.output.clear();
  // The notifier is still installed here. It answers with an empty refusal for this path, so the
  // dump goes to the file and nothing to the console.
  Run("show(2, '" + other + "');");
  EXPECT_EQ(console.output, "");
  EXPECT_EQ(ReadFileBytes(ScriptTextToWide(other.c_str())), "2");
  DeleteFileAt(widePath.c_str());
  DeleteFileAt(ScriptTextToWide(other.c_str()).c_str());
}

TEST_F(ScriptBuiltins, IncludeRunsAgainWithoutReloading) {
  const std::string path = ScriptTempPath("dalv_include_test.i");
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("n = n + 1;", file);
  std::fclose(file);
  // Both includes run the file's code, so n reaches 2, while the count below shows that the text
  // was loaded once. include without a name gives null and does not stop the script.
  EXPECT_EQ(Run("n = 0; include('" + path + "'); include('" + path + "'); r = array(n, include());"),
            "[int 2, null]");
  int loaded = 0;
  // Adds 1 for each loaded file of this name. The name is tested first because comparing a
  // std::string with a null pointer is undefined.
  for (CScriptFile* f = engine.files; f; f = f->next) loaded += f->name && path == f->name;
  EXPECT_EQ(loaded, 1);
  std::remove(path.c_str());
}

// The library's messages on the console, with the place the engine adds (or none for the bare
// console lines of the value layer); the script stops where the message is an error.
TEST(ScriptBuiltinsTable, ErrorMessages) {
  struct Message {
    const char* script;
    const char* console;
    bool stops;
  };
  // f(511) nests 512 calls, and the timer's code that comes due in the sync inside the last one
  // would be one call more. A message that ends with a line break puts the place on a line of its
  // own, beginning with "!". The offset 2147483000 still fits an int32, so there it is the memory
  // that is refused, not the sum.
  const Message cases[] = {
      {"function f(n) { if (n > 0) f(n - 1); else { SetTimer('x = 1;', dT); sync(); } }\nf(511);",
       "Too deep stack call. Skip timer tick!\r\n! File main, line 1\r\n", true},
      {"b = binary(2147483647);", "Can't realloc memory for binary data!! File main, line 1\r\n", true},
      {"b = binary(2); set_bin(b, 2147483000, 1);", "Can't realloc memory for binary data!! File main, line 1\r\n", true},
      {"a = array(); array_splice(a, 2000000000, 1, 7);", "Can't realloc array length! File main, line 1\r\n", true},
      {"r = match('x{20000000}', 'xy');", "Array index too big! File main, line 1\r\n", true},
      {"x = 1;\ninclude('inc/no such file.i');", "File \"inc/no such file.i\" not found! File main, line 2\r\n", true},
      {"include('//host/share/x.i');", "File \"//host/share/x.i\" not found! File main, line 1\r\n", true},
      {"x = 1; while (true) x = x + 1;", "Too long process without sync()!!!\r\n! File main, line 1\r\n", true},
      // A timer's code is no file: its errors take the place of the SetTimer call that made it
      // (they said «Unkhown place!»), include cannot reach it by name, and a timer that ticks
      // itself again through sync() meets the call limit.
      {"x = 1;\nSetTimer('b = binary(2147483647);', dT); sync();",
       "Can't realloc memory for binary data!! File main, line 2\r\n", true},
      {"SetTimer('r = 5;', 1000); include('(timer)');", "File \"(timer)\" not found! File main, line 1\r\n", true},
      {"SetTimer('sync();', dT); sync();", "Too deep stack call. Skip timer tick!\r\n! File main, line 1\r\n", true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CScriptEngine engine;
    script_test::CapturingConsole console;
    RunWithLibrary(engine, cases[i].script);
    // Only the beginning is compared, so whatever the engine writes after the message does not
    // matter.
    EXPECT_EQ(console.output.substr(0, std::strlen(cases[i].console)), cases[i].console)
        << "case " << i << ": " << cases[i].script << "\nconsole: " << console.output;
    EXPECT_EQ(engine.errorFlag, cases[i].stops) << "case " << i;
  }
}

namespace {

// r flattened into the reference's tokens (see tools/gen_script_library_reference.py); a float
// gives the token "f" and its value in `floats`.
void Flatten(const ScriptValue* value, std::vector<std::string>& tokens, std::vector<double>& floats, int depth = 0) {
  // An array adds no token of its own, only those of its items, so nesting is not compared and an
  // empty array adds nothing. A float leaves "f" as a placeholder and its value goes to `floats`
  // in the same order, which is how the reader pairs the two again.
  if (!value) {
    tokens.push_back("e");
    return;
  }
  char buffer[40];
  switch (value->kind) {
    case SCRIPT_NULL: tokens.push_back("n"); return;
    case SCRIPT_BOOL: tokens.push_back(value->payload.boolean ? "b:1" : "b:0"); return;
    case SCRIPT_INT: tokens.push_back("i:" + std::to_string(value->payload.integer)); return;
    case SCRIPT_INT64: tokens.push_back("l:" + std::to_string(value->payload.integer64)); return;
    case SCRIPT_FLOAT:
      tokens.push_back("f");
      floats.push_back(value->payload.number);
      return;
    case SCRIPT_STRING: {
      if (!value->GetText()) {
        // A string without text is "s!", an empty one "s:".
        tokens.push_back("s!");
        return;
      }
      std::string token = "s:";
      for (size_t i = 0; i < value->GetTextLength(); ++i) {
        // The bytes are written in hexadecimal because the expected tokens are split at blanks.
        // The cast to uint8_t keeps 0xFF at two digits; a negative char would be widened to eight.
        std::snprintf(buffer, sizeof buffer, "%02X", unsigned(uint8_t(value->GetText()[i])));
        token += buffer;
      }
      tokens.push_back(token);
      return;
    }
    case SCRIPT_ARRAY:
      // Arrays below depth 3 add nothing, which also ends an array that holds itself.
      for (int32_t i = 0; depth < 4 && i < value->payload.array->length; ++i)
        Flatten(value->payload.array->Get(i), tokens, floats, depth + 1);
      return;
    default: tokens.push_back(ScriptKindName(value->kind)); return;
  }
}

}  // namespace

// Typed values, strings, mathematics, round and WordCase against Python's struct, str, math,
// decimal and babel (tools/gen_script_library_reference.py). Floats compare within the line's
// relative tolerance (0 for everything but the mathematical functions, whose last bits differ
// between C libraries); everything else exactly.
TEST(ScriptBuiltinsTable, MatchesThePythonReference) {
  std::istringstream lines(ReadFileBytes(FixturePath("script/library_reference.txt")));
  std::string line;
  int index = 0;
  while (std::getline(lines, line)) {
    ++index;
    // A line is script, tolerance and tokens with tabs between. If the first tab is missing, tab1
    // + 1 wraps to 0 and the second search fails as well, so testing tab2 covers both.
    const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
    ASSERT_NE(tab2, std::string::npos) << "line " << index;
    const std::string script = line.substr(0, tab1);
    double tolerance = 0;
    // from_chars reads the same in every locale. Text that is no number leaves the tolerance at 0,
    // which asks for exact equality.
    std::from_chars(line.data() + tab1 + 1, line.data() + tab2, tolerance);
    std::istringstream expectedText(line.substr(tab2 + 1));
    std::vector<std::string> expected{std::istream_iterator<std::string>(expectedText), {}};

    CScriptEngine engine;
    script_test::CapturingConsole console;
    // Every line gets its own engine, so the lines can stand in any order.
    RunWithLibrary(engine, script.c_str());
    ASSERT_FALSE(engine.errorFlag) << "line " << index << ": " << script << "\n" << console.output;
    const ScriptVariable* r = engine.globalScope->Find("r");
    ASSERT_TRUE(r && r->value) << "line " << index;
    std::vector<std::string> got;
    std::vector<double> floats;
    Flatten(r->value, got, floats);
    // Stops on a difference in length, as the loop below indexes both lists with one i.
    ASSERT_EQ(got.size(), expected.size()) << "line " << index << ": " << script;
    size_t nextFloat = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      if (got[i] != "f") {
        EXPECT_EQ(got[i], expected[i]) << "line " << index << ", item " << i << ": " << script;
        continue;
      }
      // Only here is a float's kind compared: the script's token is a bare "f", while the expected
      // one carries the value behind "f:".
      ASSERT_EQ(expected[i].substr(0, 2), "f:") << "line " << index << ", item " << i << ": " << script;
      double want = 0;
      const std::string text = expected[i].substr(2);
      ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), want).ec, std::errc()) << text;
      // Advances with every float token, and so depends on Flatten having filled both lists in one
      // pass. at() throws rather than read past the end.
      const double have = floats.at(nextFloat++);
      // The tolerance is relative for values above 1 and absolute below: with 1e-12, an expected
      // 250 allows 2.5e-10 and an expected 0.01 allows 1e-12.
      if (tolerance == 0) EXPECT_EQ(have, want) << "line " << index << ", item " << i << ": " << script;
      else EXPECT_NEAR(have, want, tolerance * std::max(1.0, std::fabs(want))) << "line " << index << ", item " << i << ": " << script;
    }
  }
  // Without this count a missing or shortened fixture would pass, since the loop would have little
  // or nothing to compare. It has to follow the number of lines in the fixture.
  EXPECT_EQ(index, 840);
}
