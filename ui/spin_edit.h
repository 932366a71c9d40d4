// CQelSpinEdit: a numeric edit with up and down arrows, holding a clamped double or integer that
// steps additively or multiplicatively and reports each change with QM_SPINCHANGE.
//
// Typed text is read strictly (model/typed_number.h): the whole text is one number or it is
// refused, an emptied field too, and a number the field would hold only as 0 (nearer 0 than a
// double, or than a single where it keeps one). A refused text keeps the value in force; when the
// user leaves the field, presses Enter in it or clicks an arrow, the field shows that value again
// and a message says what was wrong; a number too large for a double is refused so too. A number
// beyond a limit takes the limit, shown in the field, unless the field's value acts at once and so
// refuses it naming the limits; a button clicked while leaving such a text acts only when clicked
// again, as Enter then needs a second press. The field's whole text is selected when it gets the focus other than by a click into it.
// The text it shows for its value reads back to that value (FormatFieldNumber): never "0" for
// 1e-300, never a rounded text of a value typed in full. The arrows move up to a larger value and
// down to a smaller one, a negative value and 0 too. The limits bound what is typed and what the
// arrows step to: a value the owner sets (SetValue, SetInt) is held and shown as it is, also beyond
// them (a value loaded from a file or computed), and a refused text brings that value back; an
// arrow steps such a value into the limits, never further away.
#pragma once
#include <string>

#include "model/typed_number.h"
#include "ui/edits.h"

// The arrows of a spin edit (a child of the edit); their own position and range are not used.
class CQelUpDown : public CQelControl {
 public:
  CQelUpDown(HWND spinEdit, int x, int width, int height);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Set when a press's step was refused: its auto-repeat steps nothing until the next press.
  bool heldOff = false;
};

// QM_SPINCHANGE wParam: what changed the value.
constexpr WPARAM kSpinStepUp = static_cast<WPARAM>(-1);
constexpr WPARAM kSpinStepDown = 1;
constexpr WPARAM kSpinTyped = 0;

class CQelSpinEdit : public CQelCustomEdit {
 public:
  // Minimum and maximum both 0: no limits. The minimum is also the first value.
  CQelSpinEdit(CQelContainer* parent, int controlId, bool integerMode, double minimum, double maximum, double step,
               int, int width);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  double GetValue();
  void SetValue(double x);
  int32_t GetInt();
  void SetInt(int32_t n);
  void Clamp();
  // Limits the field to [low, high], also where both are 0 (a value its neighbours pin to 0, which
  // the constructor reads as no limits); RemoveLimits takes them away.
  void SetLimits(double low, double high);
  void RemoveLimits() { limited = false; }
  // What the field takes as typed: its kind, its limits (an int's where it has none), above 0 where
  // `notPositiveMessage` is set, a single's values where it keeps a single.
  NumberFieldRule Rule() const;
  // True with the number in `typed` where `text` is one the field holds as the number it names ("-0"
  // as 0); false for any other text.
  bool HoldsAsTyped(const char16_t* text, double& typed) const;
  // Takes over typed text as leaving the field does: a refused text shows the value in force again
  // and the refusal is said at once. False when the text was refused or had to be limited, so the
  // user sees what the field holds before anything acts on it.
  bool CommitTyped();

  int arrowWidth = 15;
  double value;
  bool notYetPainted = true;
  bool integerMode;
  double step;
  bool multiplicative = false;
  // Typed text (an expression) stays as typed when the focus leaves; the arrows step it only when it
  // is a number the owner reads as that number, and write the result in full.
  bool keepOnFocusLoss = false;
  // Set where a value must be above zero (a step, a time constant): a typed value that is not is
  // refused with this message instead of being limited to the minimum.
  const char16_t* notPositiveMessage = nullptr;
  // Set where a value acts as soon as it is taken (no OK follows that would show a correction
  // first): a number beyond a double or beyond the limits is refused with the field's limits named,
  // the value kept, where another field would take its limit.
  bool actsAtOnce = false;
  // Set where the value is kept as a single: a typed number the single holds only as 0 is refused,
  // as one a double holds only as 0 is in every field.
  bool holdsSingle = false;
  // A multiplicative field's step from 0, which multiplying never leaves: up to it, down to its
  // negative.
  double smallestStep = 1.0;
  double minimum;
  double maximum;
  bool limited;  // false where the field has no limits: minimum and maximum mean nothing then
  CQelUpDown* arrows = nullptr;

  static constexpr int kHeight = 22;
  static constexpr int kArrowHeight = 19;
  static constexpr int kTextLimit = 60;
  static constexpr int kReadLimit = 64;  // characters read back, terminator included

 private:
  // What became of typed text when it was read.
  enum class Typed { kNone, kTaken, kLimited, kRefused };
  Typed ReadTyped();
  Typed Commit();
  void ShowValueInForce();
  void ShowText(const char16_t* text);
  void TakeShownNumber();
  void SayRefusal();
  void SetTextMargin();
  bool ShowsSteppableNumber();
  double Limited(double x) const;
  double StepWithinLimits(double from, double next, bool up) const;
  LRESULT PaintingOverArrows(UINT message, WPARAM wParam, LPARAM lParam);
  bool IsModified() { return Send(EM_GETMODIFY) != 0; }
  void ClearModified() { Send(EM_SETMODIFY, FALSE); }
  void Step(bool up);

  std::u16string refusal;     // what the last refused text was told, until it is said
  bool showingValue = false;  // the text being set shows the value in force
  bool textTaken = false;     // typed text read before the user left the field, not yet shown again
};
