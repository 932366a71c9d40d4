// The ".dalv" reader: one result per way a file can fail, and a good file read back.
#include "model/dalv_file.h"

#include <gtest/gtest.h>

#include <string>

#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"

namespace {

// The bytes of an empty root scheme's stream.
std::string EmptySchemeStream() {
  Scheme scheme;
  CMemoryStream stream;
  EXPECT_TRUE(scheme.Save(&stream, false));
  std::string bytes(static_cast<size_t>(stream.GetSize()), '\0');
  stream.Seek(0, SEEK_SET);
  stream.Read(&bytes[0], static_cast<int64_t>(bytes.size()));
  return bytes;
}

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
    EXPECT_EQ(scheme.CountBlocks(), 0) << c.name;
  }
}
