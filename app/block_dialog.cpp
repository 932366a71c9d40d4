// The standard parameter dialog's rules that need no window: its height, the enabling rule, and
// applying the edits to the block all or nothing.
#include "app/block_dialog.h"

#include <cstdlib>
#include <string>

#include "model/text.h"

namespace {

// Window height: the caption, the margins and the button row, then each parameter's rows.
constexpr int kBaseHeight = 90;
constexpr int kChoiceHeight = 47;       // a label row and a drop-down list (bool or integer)
constexpr int kCheckBoxHeight = 26;     // a bool without a choice list
constexpr int kNumberFieldHeight = 48;  // a label row and a number field (integer or double)
constexpr int kHintHeight = 68;         // the note on expressions

int ParameterHeight(const blk::Parameter& p) {
  if (p.kind == blk::PARAM_BOOL) return p.choices ? kChoiceHeight : kCheckBoxHeight;
  if (p.IsChoice()) return kChoiceHeight;
  return kNumberFieldHeight;
}

// Every parameter's text and value as they were, to be put back.
class ParameterSnapshot {
 public:
  explicit ParameterSnapshot(blk::Block* block) {
    for (blk::Parameter* p = block->firstParameter; p; p = p->next) {
      Saved s = {p, p->text != nullptr, p->text ? p->text : u"", false, 0, 0.0};
      if (p->kind == blk::PARAM_BOOL) s.flag = *p->BoolValue();
      else if (p->kind == blk::PARAM_INT) s.integer = *p->IntValue();
      else s.real = *p->DoubleValue();
      saved_.push_back(std::move(s));
    }
  }
  void Restore() const {
    for (const Saved& s : saved_) {
      blk::Parameter* p = s.parameter;
      if (!StringsEqual(p->text, s.hadText ? s.text.c_str() : nullptr)) {
        std::free(p->text);
        p->text = s.hadText ? CopyString(s.text.c_str()) : nullptr;
      }
      if (p->kind == blk::PARAM_BOOL) *p->BoolValue() = s.flag;
      else if (p->kind == blk::PARAM_INT) *p->IntValue() = s.integer;
      else *p->DoubleValue() = s.real;
    }
  }

 private:
  struct Saved {
    blk::Parameter* parameter;
    bool hadText;
    std::u16string text;
    bool flag;
    int integer;
    double real;
  };
  std::vector<Saved> saved_;
};

void WriteEdit(blk::Parameter* p, const ParameterEdit& edit) {
  if (p->kind == blk::PARAM_BOOL) {
    *p->BoolValue() = edit.state == 1;
  } else if (p->IsChoice()) {
    if (edit.state >= 0) *p->IntValue() = edit.state;
  } else {
    p->SetText(edit.text);
  }
}

}  // namespace

bool StdPropertyDialogHasHint(const blk::Block* block) {
  for (const blk::Parameter* p = block->firstParameter; p; p = p->next)
    if (p->HasText()) return true;
  return false;
}

int StdPropertyDialogHeight(const blk::Block* block) {
  int height = kBaseHeight;
  for (const blk::Parameter* p = block->firstParameter; p; p = p->next) height += ParameterHeight(*p);
  return StdPropertyDialogHasHint(block) ? height + kHintHeight : height;
}

void ApplyEnablingRule(blk::Block* block, const std::function<int32_t(const blk::Parameter&)>& stateOf,
                       const std::function<void(blk::Parameter&, bool)>& enable) {
  for (blk::Parameter* p = block->firstParameter; p; p = p->next)
    if (p->enabling) enable(*p, stateOf(*p->enabling) == p->enablingValue);
}

bool ApplyParameterEdits(blk::Block* block, const std::vector<ParameterEdit>& edits, blk::ChangeCallback onChange,
                         void* userValue) {
  const ParameterSnapshot before(block);
  size_t i = 0;
  for (blk::Parameter* p = block->firstParameter; p && i < edits.size(); p = p->next) WriteEdit(p, edits[i++]);
  for (blk::Parameter* p = block->firstParameter; p; p = p->next) {
    if (!p->Check(block)) {
      before.Restore();
      return false;
    }
  }
  if (!onChange) return true;
  // The callback records the block as it was; then the accepted texts and values return.
  const ParameterSnapshot after(block);
  before.Restore();
  onChange(userValue);
  after.Restore();
  return true;
}
