// Scheme container and scheme stream (see scheme.h).
#include "model/scheme.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "model/block.h"
#include "model/limits.h"
#include "model/macro.h"
#include "model/notifier.h"
#include "model/overlap_index.h"
#include "model/points.h"
#include "model/record_window.h"
#include "model/registry.h"
#include "model/scheme_load_report.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/variables.h"

namespace {

// Restores on the stack: their loads never move blocks (an undo snapshot is already laid out).
int g_restoreDepth = 0;

// One load operation, inner schemes included: the unknown classes already reported, the block
// records left out and the place of one that failed the load.
struct LoadOperation {
  std::set<std::string> reportedClasses;
  SchemeLoadReport report;
};
LoadOperation* g_loadOperation = nullptr;

// Opens the load operation at the outermost Load and closes it on every way out, exceptions
// included, so a later load never sees a freed operation.
class LoadOperationScope {
 public:
  LoadOperationScope() {
    if (g_loadOperation) return;
    owned_.reset(new LoadOperation);
    g_loadOperation = owned_.get();
  }
  ~LoadOperationScope() {
    if (owned_) g_loadOperation = nullptr;
  }
  bool IsOutermost() const { return owned_ != nullptr; }

 private:
  std::unique_ptr<LoadOperation> owned_;
};

// Adds the place of a block record that failed its scheme's load to the operation's report. An
// inner scheme's failure fails its macro block's record in turn, so the places gather innermost
// first as the loads return.
void NoteFailedRecord(const char* className, const BlockClassEntry* entry, const blk::Block* block, int64_t number) {
  if (!g_loadOperation) return;
  BlockRecordPlace place;
  if (entry && entry->fullName) {
    place.name = entry->fullName;
  } else {
    char16_t* name = Cp1251ToWide(className);
    place.name = name ? name : u"";
    std::free(name);
  }
  if (const auto* macro = dynamic_cast<const blk::Macro*>(block))
    place.macroCaption = macro->caption ? macro->caption : u"";
  place.number = number;
  g_loadOperation->report.failedBlock.push_back(std::move(place));
}

}  // namespace

Scheme::Scheme(SchemeVariableTable* table) : variables(table) {
  if (!variables) {
    variables = new SchemeVariableTable;
    ownsTable = true;
  }
}

Scheme::~Scheme() {
  Clear();
  if (ownsTable) delete variables;
}

void Scheme::Clear() {
  ReturnOutputValues();
  while (lastBlock) delete lastBlock;  // each destructor unlinks its block
}

// ---- The block list ----------------------------------------------------------------------------

void Scheme::AppendBlock(blk::Block* block) {
  block->scheme = this;
  block->next = nullptr;
  block->previous = lastBlock;
  (lastBlock ? lastBlock->next : firstBlock) = block;
  lastBlock = block;
  ForgetTickOrder();
}

void Scheme::UnlinkBlock(blk::Block* block) {
  ForgetTickOrder();
  (block->previous ? block->previous->next : firstBlock) = block->next;
  (block->next ? block->next->previous : lastBlock) = block->previous;
  block->next = block->previous = nullptr;
}

void Scheme::ForgetTickOrder() {
  ReturnOutputValues();
  tickOrderValid_ = false;
}

int64_t Scheme::CountBlocks() const {
  int64_t n = 0;
  for (blk::Block* b = firstBlock; b; b = b->next) ++n;
  return n;
}

Scheme* Scheme::GetRoot() {
  Scheme* s = this;
  while (s->parent) s = s->parent;
  return s;
}

int Scheme::NestingDepth() const {
  int depth = 0;
  for (const Scheme* s = parent; s; s = s->parent) ++depth;
  return depth;
}

// ---- Running -----------------------------------------------------------------------------------

blk::Block* Scheme::Check() {
  // A macro block's own check covers its inner scheme: descending again here would make nested
  // macros exponential.
  for (blk::Block* b = firstBlock; b; b = b->next)
    if (!b->CheckParams()) return b;
  return nullptr;
}

blk::Block* Scheme::Reset(double dt) {
  ForgetTickOrder();
  tickOrder_.clear();
  for (blk::Block* b = firstBlock; b; b = b->next) {
    for (blk::Output* output : b->outputs) output->valuePointer = nullptr;
    for (blk::Input* input : b->inputs) input->directValue = nullptr;
    if (!b->Reset(dt)) return b;
  }
  // Without memory for the array the run walks the list, as fast as it ever did.
  try {
    tickOrder_.reserve(static_cast<size_t>(CountBlocks()));
    for (blk::Block* b = firstBlock; b; b = b->next) tickOrder_.push_back(b);
    tickOrderValid_ = true;
  } catch (const std::bad_alloc&) {
    tickOrder_.clear();
  }
  GatherOutputValues();
  return nullptr;
}

void Scheme::GatherOutputValues() {
  size_t count = 0;
  for (blk::Block* b = firstBlock; b; b = b->next) count += b->outputs.size();
  try {
    gatheredValues_.resize(count);
  } catch (const std::bad_alloc&) {
    return;
  }
  double* slot = gatheredValues_.data();
  for (blk::Block* b = firstBlock; b; b = b->next)
    for (blk::Output* output : b->outputs) output->MoveValueTo(slot++);
  valuesGathered_ = true;
}

void Scheme::ReturnOutputValues() {
  if (!valuesGathered_) return;
  valuesGathered_ = false;
  for (blk::Block* b = firstBlock; b; b = b->next)
    for (blk::Output* output : b->outputs) output->MoveValueHome();
}

namespace {

// A scheme of this many blocks no longer fits the processor's caches: its walk asks for each
// block's memory ahead of use, so that the waits overlap instead of adding up (the values its
// ports read and write lie in tick order in one array, which the processor fetches ahead by
// itself). Smaller schemes would only pay the extra work.
constexpr size_t kPrefetchFromBlocks = 4096;
constexpr size_t kPrefetchBlockAhead = 64;
// The bytes of a block asked for: the base with its port pointers, and the fields of most blocks.
constexpr size_t kPrefetchBlockBytes = 256;
constexpr size_t kCacheLineBytes = 64;

// Addresses as integers: the lines asked for may lie past the end of a small block, and a prefetch
// of memory that is not the program's is harmless where forming such a pointer would not be.
void PrefetchBlock(const blk::Block* b) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(b);
  for (uintptr_t offset = 0; offset < kPrefetchBlockBytes; offset += kCacheLineBytes)
    __builtin_prefetch(reinterpret_cast<const void*>(start + offset));
}

}  // namespace

void Scheme::Tick(double dt) {
  if (!tickOrderValid_) {
    for (blk::Block* b = firstBlock; b; b = b->next) b->Tick(dt);
    return;
  }
  blk::Block* const* order = tickOrder_.data();
  const size_t count = tickOrder_.size();
  if (!valuesGathered_) {
    for (size_t i = 0; i < count; ++i) order[i]->Tick(dt);
    return;
  }
  // Each block hands on the value of the last slot so far (see Block::TickPassing). Before the first
  // slot lies no value anything reads: the step starts with a 0 that no block takes.
  double passed = 0.0;
  if (count < kPrefetchFromBlocks) {
    for (size_t i = 0; i < count; ++i) passed = order[i]->TickPassing(dt, passed);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    if (i + kPrefetchBlockAhead < count) PrefetchBlock(order[i + kPrefetchBlockAhead]);
    passed = order[i]->TickPassing(dt, passed);
  }
}

double Scheme::GetMaxDT() {
  double largest = kLargestStep;
  for (blk::Block* b = firstBlock; b; b = b->next) {
    double v = b->GetMaxDT();
    if (v < largest) largest = v;  // a NaN never replaces the minimum
  }
  return largest;
}

void Scheme::DeleteSelected() {
  for (blk::Block* b = firstBlock; b;) {
    blk::Block* next = b->next;
    if ((b->flags & blk::BLOCK_SELECTED) && !(b->flags & blk::BLOCK_PROTECTED)) b->Delete();
    b = next;
  }
}

// ---- View points -------------------------------------------------------------------------------

blk::Point* Scheme::FindPoint(const char16_t* name, const blk::Point* except) {
  const char16_t* wanted = name ? name : u"";
  for (blk::Point* p = firstPoint; p; p = p->nextPoint)
    if (p != except && StringsEqual(p->name ? p->name : u"", wanted)) return p;
  for (blk::Block* b = firstBlock; b; b = b->next)
    if (Scheme* innerScheme = b->GetInnerScheme())
      if (blk::Point* found = innerScheme->FindPoint(name, except)) return found;
  return nullptr;
}

void Scheme::CollectPoints(ArrayOf<blk::Point*>& points) {
  for (blk::Point* p = firstPoint; p; p = p->nextPoint) points.Add(p);
  for (blk::Block* b = firstBlock; b; b = b->next)
    if (Scheme* innerScheme = b->GetInnerScheme()) innerScheme->CollectPoints(points);
}

// ---- Hit testing -------------------------------------------------------------------------------

void Scheme::HitTest(HitInfo& hit) {
  for (blk::Block* b = lastBlock; b; b = b->previous) {
    for (blk::Input* input : b->inputs) input->HitTest(hit);
    if (hit.filter == HIT_ANYTHING || hit.filter == HIT_ONLY_OUTPUTS)
      for (blk::Output* output : b->outputs) {
        SchemePoint c = output->GetConnector();
        int64_t dx = std::abs(static_cast<int64_t>(c.x) - hit.x), dy = std::abs(static_cast<int64_t>(c.y) - hit.y);
        if (dx < hit.distance && dy < hit.distance) {
          hit.kind = HIT_OUTPUT;
          hit.object = output;
          hit.distance = static_cast<int32_t>(std::min(dx, dy));
        }
      }
    if (hit.distance <= 0) return;
    if (hit.filter == HIT_ANYTHING || hit.filter == HIT_ONLY_BLOCKS) b->HitTest(hit);
  }
}

// ---- The scheme stream -------------------------------------------------------------------------

bool Scheme::Save(CStream* stream, bool selectedOnly) {
  if (ownsTable || selectedOnly)
    for (SchemeVariable* v = variables->first; v; v = v->next) {
      if (!v->name || !*v->name) continue;  // an empty name would end the list early
      if (!stream->WriteWString(v->name) || !stream->WriteDouble(v->value)) return false;
    }
  if (!stream->WriteInt32(0)) return false;
  for (blk::Block* b = firstBlock; b; b = b->next) {
    if (selectedOnly && !(b->flags & blk::BLOCK_SELECTED)) continue;
    if (!stream->WriteString(blk::GetBlockClassName(b))) return false;
    int64_t lengthAt = stream->GetPosition();
    if (!stream->WriteInt32(0) || !b->Save(stream)) return false;
    int64_t end = stream->GetPosition();
    int64_t length = end - lengthAt - 4;
    if (length < 0 || length > INT32_MAX) return false;
    if (stream->Seek(lengthAt, 0) != lengthAt || !stream->WriteInt32(static_cast<int32_t>(length)) ||
        stream->Seek(end, 0) != end)
      return false;
  }
  return stream->WriteInt32(0);
}

bool Scheme::Load(CStream* stream, bool paste, SchemeLoadReport* report) {
  if (report) *report = SchemeLoadReport();
  if (NestingDepth() > limits::kMaxMacroNesting) return false;
  LoadOperationScope operation;
  if (operation.IsOutermost()) BuildBlockPalette();
  SchemeVariable* lastVariableBefore = variables->last;
  blk::Block* lastBlockBefore = lastBlock;
  bool ok = LoadVariables(stream) && LoadBlocks(stream, paste);
  if (report && operation.IsOutermost()) *report = std::move(g_loadOperation->report);
  if (!ok) {
    // Nothing half-loaded stays behind: every block and variable this load added goes.
    while (lastBlock != lastBlockBefore) delete lastBlock;
    while (variables->last != lastVariableBefore) variables->Remove(variables->last);
    return false;
  }
  ConnectLoadedLinks(lastBlockBefore ? lastBlockBefore->next : firstBlock);
  int32_t n = 0;
  for (blk::Block* b = firstBlock; b; b = b->next) b->id = ++n;
  blk::KeepBlockIdCounterAtLeast(n);
  if (ownerBlock) ownerBlock->TrimPorts();
  return true;
}

bool Scheme::Restore(CStream* stream) {
  Clear();
  if (ownsTable) variables->Clear();
  ++g_restoreDepth;  // inner schemes loaded by macro blocks keep their places too
  bool ok = false;
  try {
    ok = Load(stream, false);
  } catch (...) {
    --g_restoreDepth;
    throw;
  }
  --g_restoreDepth;
  return ok;
}

bool Scheme::LoadVariables(CStream* stream) {
  std::unique_ptr<std::unordered_map<std::u16string, SchemeVariable*>> byName;
  for (;;) {
    char16_t* name = nullptr;
    if (!stream->ReadWString(name)) return false;
    if (!name) return true;
    double value = 0;
    if (!stream->ReadDouble(value)) {
      std::free(name);
      return false;
    }
    if (!byName) {  // indexed once, so a long list merges in linear time
      byName.reset(new std::unordered_map<std::u16string, SchemeVariable*>);
      for (SchemeVariable* v = variables->first; v; v = v->next) byName->emplace(v->name ? v->name : u"", v);
    }
    std::u16string key(name);
    std::free(name);
    if (byName->count(key)) continue;  // an existing variable keeps its value
    SchemeVariable* added = variables->Append(key.c_str(), value);
    if (!added) return false;
    byName->emplace(key, added);
  }
}

bool Scheme::LoadBlocks(CStream* stream, bool paste) {
  // A paste always makes room; a load only where the user sees the scheme.
  const bool moveOverlapping = paste || (g_restoreDepth == 0 && GetNotifier().MovesOverlappingBlocksOnLoad());
  std::unique_ptr<OverlapIndex> overlaps;
  if (moveOverlapping) {
    overlaps.reset(new OverlapIndex);
    for (blk::Block* b = firstBlock; b; b = b->next) overlaps->Add({b->x, b->y});
  }
  for (int64_t number = 1;; ++number) {
    char* className = nullptr;
    if (!stream->ReadString(className)) return false;
    if (!className) return true;
    std::string name(className);
    std::free(className);
    BlockClassEntry* entry = FindBlockClass(name.c_str());
    int32_t length = 0;
    if (!stream->ReadInt32(length) || length < 0 || length > stream->GetRemaining()) {
      NoteFailedRecord(name.c_str(), entry, nullptr, number);
      return false;
    }
    CRecordWindow record(stream, length);
    blk::Block* b = entry && entry->creator ? entry->creator(this) : nullptr;
    if (!b) {
      // The record is left out: its class is unknown here (told once a load), or the block could
      // not be made.
      if (g_loadOperation) ++g_loadOperation->report.skippedRecords;
      if ((!entry || !entry->creator) && g_loadOperation && g_loadOperation->reportedClasses.insert(name).second)
        ShowUnknownBlockClass(name.c_str());
    } else {
      b->displayName = entry->fullName;
      if (!b->Load(&record)) {
        NoteFailedRecord(name.c_str(), entry, b, number);
        return false;
      }
      b->EvaluateParams();
      if (paste) b->flags |= blk::BLOCK_SELECTED;
      if (overlaps) {
        const SchemePoint place = overlaps->Place({b->x, b->y}, paste);
        b->SetRect(place.x, place.y, b->width, b->height);
      }
    }
    record.SkipToEnd();
  }
}

void Scheme::ConnectLoadedLinks(blk::Block* firstLoaded) {
  // Sources are looked up among the blocks of this load only, the first with an id winning: a
  // pasted link never reaches an unrelated block that happens to carry the same id.
  std::unordered_map<int32_t, blk::Block*> byId;
  for (blk::Block* b = firstLoaded; b; b = b->next) byId.emplace(b->id, b);
  for (blk::Block* b = firstLoaded; b; b = b->next)
    for (blk::Input* input : b->inputs) {
      input->connected = nullptr;
      if (input->sourceId == 0) continue;
      auto found = byId.find(input->sourceId);
      if (found == byId.end()) continue;
      blk::Block* source = found->second;
      if (input->sourceOutputIndex >= 0 && input->sourceOutputIndex < source->OutputCount())
        input->connected = source->outputs[input->sourceOutputIndex];
    }
}

bool SchemeVariable::IsUsedIn(Scheme* scheme) const {
  if (!scheme) return false;
  for (blk::Block* b = scheme->firstBlock; b; b = b->next) {
    if (b->UsesName(name)) return true;
    if (IsUsedIn(b->GetInnerScheme())) return true;
  }
  return false;
}
