// The standard parameter dialog's rules that need no window: its height, the enabling rule, and
// applying the edits to the block all or nothing.
#include "app/block_dialog.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "model/notifier.h"
#include "model/scheme.h"
#include "model/text.h"
#include "model/typed_expression.h"
#include "model/typed_number.h"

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
  // True when every parameter holds the same text and value as in `other`.
  bool SameAs(const ParameterSnapshot& other) const {
    if (saved_.size() != other.saved_.size()) return false;
    for (size_t i = 0; i < saved_.size(); ++i) {
      const Saved& a = saved_[i];
      const Saved& b = other.saved_[i];
      if (a.parameter != b.parameter || a.hadText != b.hadText || a.text != b.text || a.flag != b.flag ||
          a.integer != b.integer || std::memcmp(&a.real, &b.real, sizeof a.real) != 0)
        return false;
    }
    return true;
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

bool TextChanged(const blk::Parameter* p, const ParameterEdit& edit) {
  return p->HasText() && !StringsEqual(edit.text ? edit.text : u"", p->text ? p->text : u"");
}

// The edits as they are read: a text the user changed with its blank-like characters made plain
// (held in `plainTexts`), so that the block keeps the text that was read; a text left as the scheme
// stored it stays as it is, with its stored reading.
std::vector<ParameterEdit> EditsAsRead(blk::Block* block, const std::vector<ParameterEdit>& edits,
                                       std::vector<std::u16string>& plainTexts) {
  std::vector<ParameterEdit> read = edits;
  plainTexts.resize(edits.size());
  size_t i = 0;
  for (blk::Parameter* p = block->firstParameter; p && i < edits.size(); p = p->next, ++i) {
    if (!TextChanged(p, edits[i]) || !edits[i].text) continue;
    plainTexts[i] = WithPlainBlanks(edits[i].text);
    read[i].text = plainTexts[i].c_str();
  }
  return read;
}

// What a parameter's field takes: whole numbers for an int; within its limits where it has them
// (the block's check refuses a value beyond them).
NumberFieldRule FieldRuleOf(const blk::Parameter& p) {
  NumberFieldRule rule;
  rule.wholeNumber = p.kind == blk::PARAM_INT;
  if (p.minimum != p.maximum) {
    rule.minimum = p.minimum;
    rule.maximum = p.maximum;
  }
  return rule;
}

// The first parameter whose text the user changed and that is not read to its end (or is empty),
// after its refusal was shown; null when every changed text reads whole. A text left as the scheme
// stored it keeps the stored reading.
blk::Parameter* RefuseTypedText(blk::Block* block, const std::vector<ParameterEdit>& edits) {
  size_t i = 0;
  for (blk::Parameter* p = block->firstParameter; p && i < edits.size(); p = p->next, ++i) {
    if (!TextChanged(p, edits[i])) continue;
    const char16_t* typed = edits[i].text;
    const TypedExpression read =
        ReadTypedExpression(typed, block->scheme ? block->scheme->variables : nullptr, p->caption, FieldRuleOf(*p));
    if (read.taken) continue;
    ShowError(read.refusal.c_str(), u"Ошибка");
    return p;
  }
  return nullptr;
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

bool ApplyParameterEdits(blk::Block* block, const std::vector<ParameterEdit>& typedEdits,
                         blk::ChangeCallback onChange, void* userValue, blk::Parameter** refused) {
  if (refused) *refused = nullptr;
  std::vector<std::u16string> plainTexts;
  const std::vector<ParameterEdit> edits = EditsAsRead(block, typedEdits, plainTexts);
  if (blk::Parameter* typedWrong = RefuseTypedText(block, edits)) {
    if (refused) *refused = typedWrong;
    return false;
  }
  const ParameterSnapshot before(block);
  size_t i = 0;
  for (blk::Parameter* p = block->firstParameter; p && i < edits.size(); p = p->next) WriteEdit(p, edits[i++]);
  // The block's own check: every parameter's, then the relations between them.
  if (!block->CheckParams()) {
    if (refused) *refused = block->failedParameter;
    before.Restore();
    return false;
  }
  // Confirmed as it showed: nothing changed, so nothing is recorded and the scheme is not marked.
  const ParameterSnapshot after(block);
  if (!onChange || after.SameAs(before)) return true;
  // The callback records the block as it was; then the accepted texts and values return.
  before.Restore();
  onChange(userValue);
  after.Restore();
  return true;
}
