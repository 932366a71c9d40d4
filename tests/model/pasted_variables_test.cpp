// The variables a paste brings in: one that looks like a variable of the scheme is refused naming
// both, whether the clipboard's list brought it or a pasted block's text made it.
#include "model/pasted_variables.h"

#include <gtest/gtest.h>

#include <string>

#include "model/block.h"
#include "model/parameter.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/variables.h"
#include "support/fixtures.h"

namespace {

// The clipboard's bytes of one gain block with `text`, and the variable `listed` (null: none).
std::string GainClipboard(const char16_t* text, const char16_t* listed) {
  Scheme copied;
  if (listed) copied.variables->Append(listed, 2.0);
  blk::Block* gain = CreateBlock(&copied, "Proportional");
  gain->firstParameter->SetText(text);
  CMemoryStream stream;
  copied.Save(&stream, false);
  return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

TEST(PastedVariables, ALookAlikeOfTheSchemesVariableIsRefusedNamingBoth) {
  BuildBlockPalette();
  const struct {
    const char16_t* text;
    const char16_t* listed;
    const char16_t* refusal;
  } cases[] = {
      {u"\u041A", u"\u041A",  // Cyrillic К in the clipboard's list
       u"Блоки не вставлены: переменная \"\u041A\" (кириллица) вставленных блоков похожа на переменную \"K\" "
       u"(латиница) схемы!"},
      {u"2*\u0410", nullptr,  // Cyrillic А made by the pasted block's text
       u"Блоки не вставлены: переменная \"\u0410\" (кириллица) вставленных блоков похожа на переменную \"A\" "
       u"(латиница) схемы!"},
      {u"K*A", u"K", u""},  // the scheme's own
      {u"x", u"x", u""},    // new, like none
  };
  for (const auto& c : cases) {
    Scheme scheme;
    scheme.variables->Append(u"K", 4.0);
    scheme.variables->Append(u"A", 1.0);
    SchemeVariable* lastBefore = scheme.variables->last;
    const std::string bytes = GainClipboard(c.text, c.listed);
    CMemoryStream stream;
    stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
    ASSERT_TRUE(scheme.Load(&stream, true)) << Utf8(c.text);
    EXPECT_EQ(Utf8(PastedVariableRefusal(*scheme.variables, lastBefore)), Utf8(c.refusal)) << Utf8(c.text);
  }
  SchemeVariableTable empty;
  EXPECT_EQ(PastedVariableRefusal(empty, nullptr), u"");
}

}  // namespace
