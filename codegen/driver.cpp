// The generation driver: the check, the marking walk and the emission walk over a contour.
#include "codegen/driver.h"

#include "blocks/sampling.h"
#include "codegen/language.h"
#include "codegen/limits.h"
#include "model/block.h"
#include "model/notifier.h"
#include "model/points.h"
#include "model/ports.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"

namespace codegen {

namespace {

constexpr const char16_t* kErrorCaption = u"Ошибка";

// The first block of the scheme whose parameters fail, looking into the inner schemes of the
// blocks that pass.
blk::Block* FindFailingBlock(Scheme* scheme) {
  for (blk::Block* block = scheme->firstBlock; block; block = block->next) {
    if (!block->CheckParams()) return block;
    if (Scheme* inner = block->GetInnerScheme()) {
      if (blk::Block* failing = inner->Check()) return failing;
    }
  }
  return nullptr;
}

// The inputs of a block in emission order: from the last to the first for a block that asks so.
template <typename Visit>
bool ForEachSource(const blk::Block* block, Visit visit) {
  const int32_t count = block->InputCount();
  const bool reverse = (block->flags & blk::BLOCK_REVERSE_INPUTS) != 0;
  for (int32_t k = 0; k < count; ++k) {
    const blk::Input* input = block->inputs[reverse ? count - 1 - k : k];
    if (input->connected && !visit(input->connected)) return false;
  }
  return true;
}

// Gives the output a new point number from the name counter and formats its name.
void TakePointName(Language* language, OutputMark& entry, int32_t sign, char* name) {
  FormatTextA32(name, "point%d", language->nameCounter);
  entry.point = sign * language->nameCounter;
  ++language->nameCounter;
}

// Whether emitting `source` pushes an element: the start output used once is the input element.
bool Pushes(ContourMarks& marks, const blk::Output* start, const blk::Output* source) {
  return source && !(source == start && marks[source].mark < 2);
}

// Whether the block's first input lands above its second on the stack: the deeper of two pushed
// operands is the one emitted first, and the input element lies below everything.
bool FirstOperandAbove(ContourMarks& marks, const blk::Output* start, const blk::Block* block) {
  if (block->InputCount() != 2) return false;
  const blk::Output* first = block->inputs[0]->connected;
  const blk::Output* second = block->inputs[1]->connected;
  if (!Pushes(marks, start, first)) return false;
  return (block->flags & blk::BLOCK_REVERSE_INPUTS) != 0 || !Pushes(marks, start, second);
}

void FormatPointName(const OutputMark& entry, char* name) {
  FormatTextA32(name, "point%d", entry.point < 0 ? -entry.point : entry.point);
}

void Mark(ContourMarks& marks, const blk::Output* start, const blk::Output* output, int32_t depth) {
  OutputMark& entry = marks[output];  // map entries stay where they are while the map grows
  if (entry.mark != 0) {
    entry.mark = 2;
    return;
  }
  if (output == start) {
    entry.mark = 1;
    return;
  }
  entry.mark = -1;
  if (depth < limits::kMaxContourDepth) {
    ForEachSource(output->block, [&](const blk::Output* source) {
      Mark(marks, start, source, depth + 1);
      return true;
    });
  }
  if (entry.mark == -1) entry.mark = 1;
}

bool Emit(ContourMarks& marks, Language* language, const blk::Output* start, const blk::Output* output,
          int32_t depth) {
  if (depth > limits::kMaxContourDepth) return false;
  static_assert(limits::kPointNameSize == 32, "the point names use the 32-character formatter");
  char name[limits::kPointNameSize];
  OutputMark& entry = marks[output];
  if (entry.mark == 3) {
    if (entry.point == 0) {
      // A loop came back to an output still being emitted: its previous value lives in a global.
      FormatTextA32(name, "point%d", language->nameCounter);
      if (!language->DeclareGlobal(name, 0.0, 1, nullptr)) return false;
      entry.point = -language->nameCounter;
      ++language->nameCounter;
    } else {
      FormatPointName(entry, name);
    }
    return language->PushVariable(name);
  }
  if (output == start) {
    if (entry.mark < 2) return true;  // the input element itself is the value
    entry.mark = 3;
    if (entry.point == 0) {
      TakePointName(language, entry, 1, name);
      language->StorePoint(name);
    } else {
      FormatPointName(entry, name);
    }
    return language->PushVariable(name);
  }
  if (entry.mark == 2) entry.mark = 3;
  blk::Block* block = output->block;
  const bool swapped = FirstOperandAbove(marks, start, block);
  if (!ForEachSource(block, [&](const blk::Output* source) { return Emit(marks, language, start, source, depth + 1); }))
    return false;
  language->operandsSwapped = swapped;
  if (!block->GenerateCode(language)) {
    GetNotifier().ShowBlock(block);
    return false;
  }
  if (entry.mark < 2) return true;
  if (entry.point == 0) {
    TakePointName(language, entry, 1, name);
    language->StorePoint(name);
    return language->PushVariable(name);
  }
  if (entry.point < 0) {
    FormatPointName(entry, name);
    return language->StoreTop(name);
  }
  return true;
}

}  // namespace

void MarkContour(ContourMarks& marks, const blk::Output* start, const blk::Output* output) {
  Mark(marks, start, output, 0);
}

bool EmitOutput(ContourMarks& marks, Language* language, const blk::Output* start, const blk::Output* output) {
  return Emit(marks, language, start, output, 0);
}

CMemoryStream* GenerateContourCode(blk::Point* start, blk::Point* end, Language* language) {
  const blk::Output* startOutput = start->inputs[0]->connected;
  const blk::Output* endOutput = end->inputs[0]->connected;
  if (!startOutput) {
    ShowError(u"Точка начала контура не подключена!", kErrorCaption);
    return nullptr;
  }
  if (!endOutput) {
    ShowError(u"Точка конца контура не подключена!", kErrorCaption);
    return nullptr;
  }
  // A block's check may adapt the calculation step to itself (a processor block lowers it to its
  // clock): generating code leaves the step as it was.
  const double calcStep = g_calcStep;
  blk::Block* failing = FindFailingBlock(start->scheme);
  g_calcStep = calcStep;
  if (failing) {
    GetNotifier().ShowBlock(failing);
    return nullptr;
  }
  if (!language->Begin()) {
    ShowError(u"Не удалось начать генерацию кода!", kErrorCaption);
    return nullptr;
  }
  ++language->nameCounter;
  ContourMarks marks;
  MarkContour(marks, startOutput, endOutput);
  if (!EmitOutput(marks, language, startOutput, endOutput)) {
    ShowError(u"Не удалось создать код программы!", kErrorCaption);
    return nullptr;
  }
  CMemoryStream* program = language->Finish();
  if (!program) ShowError(u"Не удалось завершить генерацию кода!", kErrorCaption);
  return program;
}

}  // namespace codegen
