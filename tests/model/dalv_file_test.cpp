// The ".dalv" reader: one result per way a file can fail, and a good file read back; the safe
// writer: a write failing at any byte leaves the old file byte for byte and nothing beside it.
#include "model/dalv_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "model/registry.h"
#include "model/scheme.h"
#include "model/scheme_load_report.h"
#include "model/stream.h"
#include "model/variables.h"
#include "platform/file.h"
#include "support/fixtures.h"
#include "support/stream_builder.h"
#include "support/test_blocks.h"

namespace {

// The bytes of an empty root scheme's stream.
std::string EmptySchemeStream() {
  Scheme scheme;
  CMemoryStream stream;
  EXPECT_TRUE(scheme.Save(&stream, false));
  std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
  // Saving leaves the position behind the last byte written, so without the seek the read would
  // start at the end.
  stream.Seek(0, SEEK_SET);
  stream.Read(&bytes[0], static_cast<int64_t>(bytes.size()));
  return bytes;
}

// Reads in the order of the file: the signature first, then the scheme from where the signature
// ended. A bad signature returns its own result and the scheme is not touched.
DalvFileResult ReadAll(const std::string& bytes, Scheme* scheme) {
  CMemoryStream stream;
  stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.Seek(0, SEEK_SET);
  DalvFileResult result = ReadDalvSignature(&stream);
  return result == DalvFileResult::Ok ? ReadDalvScheme(&stream, scheme) : result;
}

}  // namespace

TEST(DalvFileTest, ResultPerFailure) {
  BuildBlockPalette();
  const std::string body = EmptySchemeStream();
  struct Case {
    const char* name;
    std::string bytes;
    DalvFileResult result;
  };
  // The signature takes 8 bytes. "dalv202" is one short, "dalv2024" has the length but not the
  // text, and "dalv2023" alone passes the signature check and fails only when the scheme is read.
  const Case cases[] = {
      {"empty", "", DalvFileResult::ShortSignature},
      {"7 bytes", "dalv202", DalvFileResult::ShortSignature},
      {"one character off", "dalv2024" + body, DalvFileResult::WrongSignature},
      {"signature only", "dalv2023", DalvFileResult::ReadFailed},
      {"cut stream", "dalv2023" + body.substr(0, body.size() / 2), DalvFileResult::ReadFailed},
      {"good", "dalv2023" + body, DalvFileResult::Ok},
  };
  for (const Case& c : cases) {
    Scheme scheme;
    EXPECT_EQ(ReadAll(c.bytes, &scheme), c.result) << c.name;
    // Holds for the good case as well, since its body was saved from an empty scheme.
    EXPECT_EQ(scheme.CountBlocks(), 0) << c.name;
  }
  // A record of a class unknown here is left out: the rest is read, and the reader says how many.
  const std::string withUnknown = StreamBuilder().I32(0).Record("Intexral", "").I32(0).Bytes();
  CMemoryStream stream;
  stream.AttachReadOnly(withUnknown.data(), static_cast<int64_t>(withUnknown.size()));
  Scheme scheme;
  SchemeLoadReport report;
  // These bytes carry no signature, so the scheme reader is called directly. A skipped record does
  // not change the result from Ok; only the report tells of it.
  EXPECT_EQ(ReadDalvScheme(&stream, &scheme, &report), DalvFileResult::Ok);
  EXPECT_EQ(report.skippedRecords, 1);
}

namespace {

// Passes `budget` bytes to the file, then writes part of the next request and fails.
class FailingStream : public CStream {
 public:
  FailingStream(CStream* target, int64_t budget) : target_(target), budget_(budget) {}
  // With a budget of 10, a write of 8 passes and leaves 2; a following write of 4 puts 2 bytes in
  // the target and returns 2. Every later non-empty write returns 0.
  int64_t Write(const void* buffer, int64_t count) override {
    if (count <= budget_) {
      budget_ -= count;
      return target_->Write(buffer, count);
    }
    int64_t part = budget_;
    budget_ = 0;
    if (part > 0) target_->Write(buffer, part);
    return part;
  }
  int64_t Read(void*, int64_t) override { return -1; }
  // Seeking costs no budget: only bytes written count towards the failure point.
  int64_t Seek(int64_t offset, int origin) override { return target_->Seek(offset, origin); }

 private:
  CStream* target_;
  int64_t budget_;
};

// Holds the wrapper that WrapFailing creates, because the writer gets only a raw pointer to it.
// The object must therefore outlive the SaveDalvFile call it is passed to.
struct FailAt {
  int64_t budget;
  std::unique_ptr<FailingStream> stream;
};

CStream* WrapFailing(CStream* file, void* user) {
  auto* failAt = static_cast<FailAt*>(user);
  failAt->stream.reset(new FailingStream(file, failAt->budget));
  return failAt->stream.get();
}

void WriteBytes(const std::u16string& path, const std::string& bytes) {
  FILE* file = OpenFile(path.c_str(), "wb");
  // A failed ASSERT returns from the function without a value, so this helper has to return void.
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace

TEST(DalvFileWriterTest, FailureAtEveryByteKeepsTheOldFile) {
  RegisterTestBlocks();
  Scheme scheme;
  scheme.variables->Append(u"k", 2.5);
  auto* a = new PlainBlock(&scheme, 1, 1);
  auto* b = new PlainBlock(&scheme, 2, 1);
  b->x = 200;
  // Links the second block's input to the first block's output, so the file also holds a
  // connection; it is looked up again after reading back.
  b->inputs[1]->connected = a->outputs[0];
  CMemoryStream expected;
  ASSERT_TRUE(WriteDalvFile(&expected, &scheme));
  // The same scheme written to memory gives the full length, so each budget from 0 to total - 1
  // must run out before the last byte.
  const int64_t total = expected.GetSize();

  const std::u16string path = ScratchPath(u"scheme.dalv");
  const std::string old = "dalv2023 the good old file";
  WriteBytes(path, old);
  for (int64_t budget = 0; budget < total; ++budget) {
    FailAt failAt{budget, nullptr};
    EXPECT_EQ(SaveDalvFile(path.c_str(), &scheme, &WrapFailing, &failAt), DalvSaveResult::WriteFailed) << budget;
    EXPECT_EQ(ReadFileBytes(path), old) << budget;
    EXPECT_FALSE(FileExists((path + u".tmp").c_str())) << budget;
  }
  // Saved without the wrapper, over the old file that survived all the failures.
  ASSERT_EQ(SaveDalvFile(path.c_str(), &scheme), DalvSaveResult::Ok);
  std::string saved = ReadFileBytes(path);
  ASSERT_EQ(static_cast<int64_t>(saved.size()), total);
  EXPECT_EQ(0, std::memcmp(saved.data(), expected.GetData(), saved.size()));
  EXPECT_FALSE(FileExists((path + u".tmp").c_str()));

  Scheme back;
  EXPECT_EQ(ReadAll(saved, &back), DalvFileResult::Ok);
  EXPECT_EQ(back.CountBlocks(), 2);
  ASSERT_NE(back.variables->Find(u"k"), nullptr);
  EXPECT_EQ(back.lastBlock->inputs[1]->connected.get(), back.firstBlock->outputs[0]);
  DeleteFileAt(path.c_str());
}

TEST(DalvFileWriterTest, NewFileNeverOverwritesAnotherOne) {
  RegisterTestBlocks();
  Scheme scheme;
  new PlainBlock(&scheme);
  const std::u16string path = ScratchPath(u"new.dalv");
  // Something else owns "<path>.tmp": the writer takes the next free name and leaves it alone.
  WriteBytes(path + u".tmp", "not ours");
  ASSERT_EQ(SaveDalvFile(path.c_str(), &scheme), DalvSaveResult::Ok);
  EXPECT_EQ(ReadFileBytes(path + u".tmp"), "not ours");
  // The next free name is gone after the save, so the folder keeps only the finished file and the
  // foreign one.
  EXPECT_FALSE(FileExists((path + u".tmp1").c_str()));
  EXPECT_EQ(ReadFileBytes(path).substr(0, 8), "dalv2023");
  DeleteFileAt((path + u".tmp").c_str());
  DeleteFileAt(path.c_str());

  EXPECT_EQ(SaveDalvFile(u"", &scheme), DalvSaveResult::CreateFailed);
  // An empty path and a folder that does not exist both fail before any byte is written, which
  // gives CreateFailed and not WriteFailed.
  EXPECT_EQ(SaveDalvFile(ScratchPath(u"no-such-folder/x.dalv").c_str(), &scheme), DalvSaveResult::CreateFailed);
}
