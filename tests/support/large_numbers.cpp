// The large numbers of the writers' tests (see large_numbers.h).
#include "support/large_numbers.h"

#include <cfloat>
#include <charconv>

// The check reads the text back with from_chars, which ignores the locale, and compares exactly;
// length comes last, so a correct but overlong text gets its own message.
const double kLargeNumbers[4] = {1e70, 1e300, 1152921504606846976.0, DBL_MAX};

::testing::AssertionResult IsShortTextOf(const std::string& text, double value) {
  constexpr size_t kLongest = 24;
  double read = 0;
  const char* last = text.data() + text.size();
  const std::from_chars_result r = std::from_chars(text.data(), last, read);
  // Empty text, a number out of range and leftover characters, as in "1e70x", fail here.
  if (r.ec != std::errc() || r.ptr != last) return ::testing::AssertionFailure() << "\"" << text << "\" is no number";
  if (read != value) return ::testing::AssertionFailure() << "\"" << text << "\" reads " << read << ", not " << value;
  if (text.size() > kLongest)
    return ::testing::AssertionFailure() << "\"" << text << "\" is " << text.size() << " characters long";
  return ::testing::AssertionSuccess();
}
