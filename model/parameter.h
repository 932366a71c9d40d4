// blk::Parameter: one user-editable setting of a block, pointing at the block's member. Numbers are
// kept as expression texts over the scheme's variables (the text is what the record stores) and
// evaluated into the member; switches and choices are plain values.
#pragma once
#include <cstdint>

class CStream;

namespace blk {

class Block;

enum ParameterKind : int32_t {
  PARAM_BOOL = 0,
  PARAM_INT = 1,     // a choice when it has a choice list
  PARAM_DOUBLE = 2,
};

class Parameter {
 public:
  // Each appends a new record at the end of the block's list (the order is the record's order) and
  // returns it, or null when memory runs out. Captions and choice lists are static texts.
  // Range min..max; equal bounds mean no range. Text := the current value (automatic precision).
  static Parameter* InitDouble(Block* block, const char16_t* caption, double* value, double min, double max,
                               double step = 1.0);
  // Text := the current value in decimal.
  static Parameter* InitInt(Block* block, const char16_t* caption, int* value, int min, int max);
  // The value is the index of a line of `choices` ("a\nb\nc"); no text, no range.
  static Parameter* InitChoice(Block* block, const char16_t* caption, int* value, const char16_t* choices);
  // A class that offers the switch as two texts sets `choices` afterwards (line 0 stands for false).
  static Parameter* InitBool(Block* block, const char16_t* caption, bool* value);

  ~Parameter();
  Parameter(const Parameter&) = delete;
  Parameter& operator=(const Parameter&) = delete;

  // Whether the record stores the parameter as an expression text (a double, an int without choices).
  bool HasText() const { return kind == PARAM_DOUBLE || (kind == PARAM_INT && !choices); }
  bool IsChoice() const { return kind == PARAM_INT && choices; }
  // Lines of the choice list (a final "\n" ends the last line, it does not start another).
  int32_t ChoiceCount() const;

  // Text to value: silent, clamped to the range; a text that cannot be evaluated leaves an int
  // unchanged and makes a double NaN.
  void Evaluate(Block* block);
  // Text to value with the range check; the failure's message names the parameter and `block`.
  bool Check(Block* block);
  // Value to text; a non-finite double keeps its old text.
  void ToText();
  bool UsesName(const char16_t* name) const;
  void SetText(const char16_t* text);

  // bool: 1 byte; choice: int32; the others: the text as a wide string.
  bool Save(CStream* stream) const;
  // A bool byte other than 0 reads as true; a choice index out of range reads as 0.
  bool Load(CStream* stream);

  double* DoubleValue() const { return static_cast<double*>(value); }
  int* IntValue() const { return static_cast<int*>(value); }
  bool* BoolValue() const { return static_cast<bool*>(value); }

  Parameter* next = nullptr;
  int32_t kind;
  void* value;
  const char16_t* caption;            // not owned
  char16_t* text = nullptr;           // owned; null when none
  const char16_t* choices = nullptr;  // not owned
  double minimum = 0.0;
  double maximum = 0.0;
  double step = 1.0;
  void* control = nullptr;            // the standard dialog's control for it
  Parameter* enabling = nullptr;      // a bool of the same block that enables this one ...
  int32_t enablingValue = 1;          // ... while it holds this value

 private:
  // A missing text evaluates as the empty one (which also clears the evaluator's last error).
  const char16_t* TextOrEmpty() const { return text ? text : u""; }
  Parameter(Block* block, int32_t kind, const char16_t* caption, void* value);
};

}  // namespace blk
