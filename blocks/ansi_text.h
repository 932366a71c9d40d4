// 8-bit (Windows-1251) copies of the UTF-16 texts that blocks hand to the code generator, whose
// comments and names are 8-bit.
#pragma once
#include <cstdlib>

#include "model/text.h"

namespace blk {

// Owns the converted text for the length of a generator call; Get() is "" when memory ran out.
class AnsiText {
 public:
  explicit AnsiText(const char16_t* text) : text_(WideToCp1251(text)) {}
  ~AnsiText() { std::free(text_); }
  AnsiText(const AnsiText&) = delete;
  AnsiText& operator=(const AnsiText&) = delete;
  const char* Get() const { return text_ ? text_ : ""; }

 private:
  char* text_;
};

}  // namespace blk
