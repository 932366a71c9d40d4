// Block test harness (see block_harness.h).
#include "support/block_harness.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "model/parameter.h"
#include "model/stream.h"

void BlockHarness::SetTexts(blk::Block* block, std::initializer_list<const char16_t*> texts) {
  const char16_t* const* next = texts.begin();
  for (blk::Parameter* p = block->firstParameter; p && next != texts.end(); p = p->next)
    if (p->HasText()) p->SetText(*next++);
}

void BlockHarness::Feed(blk::Block* block, int input, double value) {
  blk::Input* in = block->inputs.at(static_cast<size_t>(input));
  if (!in->directValue) {
    fed_.push_back(value);
    in->directValue = &fed_.back();
  } else {
    *in->directValue = value;
  }
}

void BlockHarness::Connect(blk::Block* from, int output, blk::Block* to, int input) {
  to->inputs.at(static_cast<size_t>(input))->connected = from->outputs.at(static_cast<size_t>(output));
}

bool BlockHarness::Prepare(double dt) {
  for (blk::Block* b = scheme.firstBlock; b; b = b->next) {
    b->EvaluateParams();
    if (!b->CheckParams() || !b->Reset(dt)) return false;
  }
  return true;
}

void BlockHarness::Tick(double dt, int steps) {
  for (int i = 0; i < steps; ++i)
    for (blk::Block* b = scheme.firstBlock; b; b = b->next) b->Tick(dt);
}

double BlockHarness::Out(const blk::Block* block, int output) const {
  const blk::Output* out = block->outputs.at(static_cast<size_t>(output));
  return out->valuePointer ? *out->valuePointer : out->value;
}

std::vector<double> BlockHarness::Run(blk::Block* block, double dt, const std::vector<double>& input0, int output) {
  std::vector<double> result;
  for (double v : input0) {
    Feed(block, 0, v);
    Tick(dt);
    result.push_back(Out(block, output));
  }
  return result;
}

std::string BlockHarness::SaveRecord(blk::Block* block) {
  CMemoryStream stream;
  if (!block->Save(&stream)) return std::string();
  return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

bool BlockHarness::LoadRecord(blk::Block* block, const std::string& bytes) {
  CMemoryStream stream;
  stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
  return block->Load(&stream);
}

std::string HexBytes(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) hex += ' ';
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  int pending = -1;
  for (char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    if (pending < 0) {
      pending = v;
    } else {
      bytes += static_cast<char>(pending * 16 + v);
      pending = -1;
    }
  }
  return bytes;
}

std::vector<const char*> RegisteredBlockClasses() {
  BuildBlockPalette();
  std::vector<const char*> names;
  std::set<std::string> seen;
  for (BlockPaletteTab* tab = GetFirstPaletteTab(); tab; tab = tab->next)
    for (BlockPaletteGroup* group = tab->firstGroup; group; group = group->next)
      for (BlockClassEntry* entry = group->firstEntry; entry; entry = entry->next)
        if (entry->creator && seen.insert(entry->className).second) names.push_back(entry->className);
  return names;
}

void ChangeEveryParameter(blk::Block* block) {
  for (blk::Parameter* p = block->firstParameter; p; p = p->next) {
    if (p->kind == blk::PARAM_BOOL)
      *p->BoolValue() = !*p->BoolValue();
    else if (p->IsChoice())
      *p->IntValue() = p->ChoiceCount() - 1;
    else
      p->SetText(p->kind == blk::PARAM_INT ? u"3" : u"2.5");
  }
  block->EvaluateParams();
}

// Bytes at the end of a class's record that older files lack: the record cut just before them
// still loads (the UART blocks' line levels).
static size_t OptionalTailBytes(const char* className) {
  const std::string name = className;
  return name == "UARTTransmitter" || name == "UARTReceiver" ? 16 : 0;
}

// Cuts tried on a record: every length near its ends, where the fields of every block lie, and
// every 64th across the middle of a long record, which only an AVR block's flash and EEPROM images
// fill (each of their words is read, and checked, the same way; a block costs 330 KiB to create).
static size_t NextCut(size_t n, size_t size) {
  constexpr size_t kEveryLengthNearEnds = 1024;
  constexpr size_t kStrideInMiddle = 64;
  if (n + 1 < kEveryLengthNearEnds || n + 1 + kEveryLengthNearEnds >= size) return n + 1;
  return std::min(n + kStrideInMiddle, size - kEveryLengthNearEnds);
}

std::string CheckRecordRoundTrip(const char* className) {
  BlockHarness h;
  // As the engine library loads: the program would fit a comment's height to its measured text.
  h.notifier.canMeasureText = false;
  blk::Block* original = h.Create(className);
  blk::Block* copy = h.Create(className);
  if (!original || !copy) return "not created";
  // A block whose size follows its port names at every load keeps its size; others get an odd one.
  bool sizedByPorts = std::string(className) == "Fuzzy";
  original->SetRect(12, 34, original->width + (sizedByPorts ? 0 : 5), original->height + (sizedByPorts ? 0 : 7));
  if (sizedByPorts) original->FitToPortNames();
  ChangeEveryParameter(original);
  std::string first = BlockHarness::SaveRecord(original);
  if (first.empty()) return "saves nothing";
  if (!BlockHarness::LoadRecord(copy, first)) return "its own record does not load";
  std::string second = BlockHarness::SaveRecord(copy);
  if (second != first) return "record changed: " + HexBytes(first) + " became " + HexBytes(second);
  for (size_t n = 0; n < first.size(); n = NextCut(n, first.size())) {
    if (OptionalTailBytes(className) > 0 && n + OptionalTailBytes(className) == first.size()) continue;
    blk::Block* partial = h.Create(className);
    if (BlockHarness::LoadRecord(partial, first.substr(0, n)))
      return "a record cut to " + std::to_string(n) + " bytes loads";
    partial->Delete();
  }
  return std::string();
}
