// The program's code-generation example: the corpus scheme with a step as its source, saved as a
// ".dalv", and for each language the file the program saves for it (the generator's bytes with
// the code window's line ends). DALV_WRITE_FIXTURES=1 writes them anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "codegen/avr_language.h"
#include "codegen/c_language.h"
#include "codegen/code_file.h"
#include "codegen/driver.h"
#include "codegen/csharp_language.h"
#include "codegen/script_language.h"
#include "corpus.h"
#include "model/dalv_file.h"
#include "model/points.h"
#include "model/stream.h"
#include "model/text.h"
#include "platform/file.h"
#include "support/fixtures.h"

namespace codegen_checks {
namespace {

// What the program test chooses in the dialogs: the period, the C type, the C# entry, the AVR
// width and the registers left for globals (r2…r5 unticked).
constexpr double kExamplePeriod = 0.05;
constexpr int32_t kAvrExampleMask = 0xFFC0;

std::unique_ptr<ContourScheme> BuildExample() {
  const CorpusEntry* entry = nullptr;
  for (const CorpusEntry& e : FloatingCorpus())
    if (std::string(e.name) == kProgramExampleName) entry = &e;
  if (!entry) return nullptr;
  auto s = std::make_unique<ContourScheme>();
  s->source = Add(*s, "IdentityGenerator", {u"1"});
  s->start = static_cast<blk::Point*>(s->h.Create("Point"));
  s->start->SetName(u"A");
  BlockHarness::Connect(s->source, 0, s->start, 0);
  blk::Block* last = entry->build(*s);
  s->end = static_cast<blk::Point*>(s->h.Create("Point"));
  s->end->SetName(u"B");
  BlockHarness::Connect(last, 0, s->end, 0);
  // Laid out left to right in list order, the points below their sources.
  // Ids 1, 2 … whatever other tests made before: the saved bytes stay the same.
  int32_t x = 20, id = 0;
  for (blk::Block* b = s->h.scheme.firstBlock; b; b = b->next) {
    b->id = ++id;
    b->x = x;
    b->y = b == s->start || b == s->end ? 140 : 40;
    if (b != s->start) x += 130;
    b->EvaluateParams();
  }
  return s;
}

// The bytes of the file the code window saves: its text back in Windows-1251.
std::string SavedBytes(const std::string& program) {
  char* bytes = WideToCp1251(codegen::CodeViewerText(program.c_str()).c_str());
  std::string saved = bytes ? bytes : "";
  std::free(bytes);
  return saved;
}

void CheckFixture(const char* name, const std::string& bytes) {
  const std::u16string path = FixturePath((std::string("codegen/") + name).c_str());
  if (std::getenv("DALV_WRITE_FIXTURES")) {
    FILE* file = OpenFile(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << name;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  EXPECT_EQ(ReadFileBytes(path), bytes) << name << ": DALV_WRITE_FIXTURES=1 writes it anew";
}

TEST(ProgramExample, SchemeAndSavedFilesAreWhatTheCodeMakes) {
  std::unique_ptr<ContourScheme> s = BuildExample();
  ASSERT_NE(s, nullptr);
  CMemoryStream scheme;
  ASSERT_TRUE(WriteDalvFile(&scheme, &s->h.scheme));
  CheckFixture("example_loop.dalv",
               std::string(reinterpret_cast<const char*>(scheme.GetData()), static_cast<size_t>(scheme.GetSize())));

  codegen::CLanguage c;
  c.SetOptions("double", "");
  codegen::CSharpLanguage csharp;
  csharp.SelectType(0);
  codegen::IScriptLanguage script;
  codegen::AVRAsmLanguage avr;
  avr.SetOptions(16, kAvrExampleMask);
  struct Case {
    const char* file;
    codegen::Language* language;
  } cases[] = {{"example_loop.c", &c}, {"example_loop.cs", &csharp}, {"example_loop.i", &script},
               {"example_loop.asm", &avr}};
  for (const Case& k : cases) {
    k.language->dT = kExamplePeriod;
    std::unique_ptr<CMemoryStream> program(codegen::GenerateContourCode(s->start, s->end, k.language));
    ASSERT_NE(program, nullptr) << k.file;
    const std::string text(reinterpret_cast<const char*>(program->GetData()), static_cast<size_t>(program->GetSize()));
    CheckFixture(k.file, SavedBytes(text));
  }
  // The options are remembered process-wide: put the first ones back for the other checks.
  c.SetOptions("float", "");
  csharp.SelectType(1);
  avr.SetOptions(16, 0xFFFC);
}

}  // namespace
}  // namespace codegen_checks
