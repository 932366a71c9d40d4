// The expression evaluator: a range of tokens is split at its operator of lowest precedence and
// the parts are evaluated recursively. The split of a range depends on its tokens only, so it is
// found once and kept with the text.
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "model/format.h"
#include "script/engine.h"
#include "script/limits.h"
#include "script/numbers.h"

namespace sn = script_numbers;

namespace {

// Operator codes; the level of an operator is its code with the low four bits cleared.
enum Code : int16_t {
  // Operators that share a level are told apart by the low four bits only: kAdd 176 and kSubtract
  // 177 both have level 176, while kMultiply 192 has level 192 and binds tighter. The numeric
  // order matters beyond the levels, because EvalSplit and QuickCondition treat the span from
  // kBitOr to kRemainder as the plain binary operators.
  kComma = 0,
  kAssign = 16, kAddAssign, kSubAssign, kMulAssign, kDivAssign, kRemAssign, kShlAssign, kShrAssign,
  kShl3Assign, kShr3Assign, kAndAssign, kXorAssign, kOrAssign,
  // Both share level 32, which is right associative, so in "a ? b : c" the split falls on "?" and
  // the colon is met only when "b : c" is evaluated.
  kQuestion = 32, kColon = 33,
  kOrOr = 48, kAndAnd = 64, kBitOr = 80, kBitXor = 96, kBitAnd = 112,
  kEqual = 128, kNotEqual = 129, kStrictEqual = 130, kStrictNotEqual = 131,
  kLess = 144, kLessOrEqual = 145, kGreater = 146, kGreaterOrEqual = 147,
  kShl = 160, kShr = 161, kShl3 = 162, kShr3 = 163,
  kAdd = 176, kSubtract = 177, kMultiply = 192, kDivide = 193, kRemainder = 194,
  kNot = 208, kBitNot = 209, kPlus = 210, kMinus = 211,
  kPreIncrement = 224, kPreDecrement = 225, kPostIncrement = 226, kPostDecrement = 227,
  kCall = 240, kMember = 256, kIndex = 257,
};

// Added to a level for each open grouping parenthesis. It has to exceed the highest level, 256 for
// kMember and kIndex, so that even a comma inside parentheses (0 + 512) binds tighter than a
// member access outside them.
constexpr int kGroupDepth = 512;

// Code of an operator that needs an operand before it, or -1.
int16_t BinaryCode(ScriptPunct punct) {
  // Plus, minus, "++", "--", "!", "~", dot and the opening brackets have no case here: Scan
  // handles them itself, since their meaning or their checks depend on whether an operand stands
  // before them.
  switch (punct) {
    case PUNCT_COMMA: return kComma;
    case PUNCT_ASSIGN: return kAssign;
    case PUNCT_ADD_ASSIGN: return kAddAssign;
    case PUNCT_SUB_ASSIGN: return kSubAssign;
    case PUNCT_MUL_ASSIGN: return kMulAssign;
    case PUNCT_DIV_ASSIGN: return kDivAssign;
    case PUNCT_REM_ASSIGN: return kRemAssign;
    case PUNCT_SHL_ASSIGN: return kShlAssign;
    case PUNCT_SHR_ASSIGN: return kShrAssign;
    case PUNCT_SHL3_ASSIGN: return kShl3Assign;
    case PUNCT_SHR3_ASSIGN: return kShr3Assign;
    case PUNCT_AND_ASSIGN: return kAndAssign;
    case PUNCT_XOR_ASSIGN: return kXorAssign;
    case PUNCT_OR_ASSIGN: return kOrAssign;
    case PUNCT_QUESTION: return kQuestion;
    case PUNCT_COLON: return kColon;
    case PUNCT_OROR: return kOrOr;
    case PUNCT_ANDAND: return kAndAnd;
    case PUNCT_OR: return kBitOr;
    case PUNCT_XOR: return kBitXor;
    case PUNCT_AND: return kBitAnd;
    case PUNCT_EQ: return kEqual;
    case PUNCT_NE: case PUNCT_LTGT: return kNotEqual;
    case PUNCT_SEQ: return kStrictEqual;
    case PUNCT_SNE: return kStrictNotEqual;
    case PUNCT_LT: return kLess;
    case PUNCT_LE: return kLessOrEqual;
    case PUNCT_GT: return kGreater;
    case PUNCT_GE: return kGreaterOrEqual;
    case PUNCT_SHL: return kShl;
    case PUNCT_SHR: return kShr;
    case PUNCT_SHL3: return kShl3;
    case PUNCT_SHR3: return kShr3;
    case PUNCT_STAR: return kMultiply;
    case PUNCT_SLASH: return kDivide;
    case PUNCT_PERCENT: return kRemainder;
    default: return -1;
  }
}

// At these levels the leftmost operator of a range becomes the split, at the others the rightmost.
// So "a = b = c" splits at the first "=", and "a - b - c" at the second "-", which gives (a - b) -
// c. Prefix operators (208) need the leftmost too: "!-a" must negate first and invert last.
inline bool RightAssociative(int level) { return level == 16 || level == 32 || level == 208 || level == 240; }

// First token in [from, to) that is not punctuation, or -1.
int32_t FirstOperand(const ScriptCodeToken* tokens, int32_t from, int32_t to) {
  // An end token counts as an operand here too; Operand then rejects it with an error.
  for (int32_t i = from; i < to; ++i)
    if (tokens[i].kind != SCRIPT_TOKEN_PUNCT) return i;
  return -1;
}

// Changes the target cell in place and leaves the right value to the caller, who still has to free
// it. A failure such as a division by zero shows only in the engine's errorFlag, which Assign
// tests afterwards.
void ApplyCompound(ScriptValue* target, const ScriptValue* right, int code) {
  switch (code) {
    case kAddAssign: target->Add(right); break;
    case kSubAssign: target->Subtract(right); break;
    case kMulAssign: target->Multiply(right); break;
    case kDivAssign: target->Divide(right); break;
    case kRemAssign: target->Remainder(right); break;
    // A left shift fills with zeros whether or not the value is taken as signed, so both spellings
    // share one operation; only the right shifts differ.
    case kShlAssign: case kShl3Assign: target->ShiftLeft(right); break;
    case kShrAssign: target->ShiftRight(right); break;
    case kShr3Assign: target->ShiftRightUnsigned(right); break;
    case kAndAssign: target->BitAnd(right); break;
    case kXorAssign: target->BitXor(right); break;
    case kOrAssign: target->BitOr(right); break;
    default: break;
  }
}

// A plain integer cell turned into the bool SetBool would make (nothing to release).
bool SetTruth(ScriptValue* cell, bool truth) {
  cell->kind = SCRIPT_BOOL;
  // The wide member is cleared first so that no bits of the old integer stay beside the bool.
  cell->payload.integer64 = 0;
  cell->payload.boolean = truth ? 1 : 0;
  // The constant true lets ApplyIntegers return this call directly as its "handled" answer.
  return true;
}

// Two plain integers, the common case of counters and indexes, computed in place with the results
// the value operators give. False when the pair or the operator needs the general path.
bool ApplyIntegers(ScriptValue* left, const ScriptValue* right, int code) {
  // The test on both kinds comes before any write, so when this returns false the left cell is
  // untouched and the general operators still see the original operands.
  if (left->kind != SCRIPT_INT || right->kind != SCRIPT_INT) return false;
  // Both operands are copied out before the result is written, because result is the left cell's
  // own payload.
  const int32_t a = left->payload.integer, b = right->payload.integer;
  int32_t& result = left->payload.integer;
  switch (code) {
    case kBitOr: result = a | b; return true;
    case kBitXor: result = a ^ b; return true;
    case kBitAnd: result = a & b; return true;
    case kAdd: result = sn::Add32(a, b); return true;
    case kSubtract: result = sn::Sub32(a, b); return true;
    case kMultiply: result = sn::Mul32(a, b); return true;
    // A zero divisor is left to the general Divide and Remainder, which deal with the error;
    // nothing has been written at this point.
    case kDivide: if (b == 0) return false; result = sn::Div32(a, b); return true;
    case kRemainder: if (b == 0) return false; result = sn::Rem32(a, b); return true;
    case kEqual: case kStrictEqual: return SetTruth(left, a == b);
    case kNotEqual: case kStrictNotEqual: return SetTruth(left, a != b);
    case kLess: return SetTruth(left, a < b);
    case kLessOrEqual: return SetTruth(left, a <= b);
    case kGreater: return SetTruth(left, a > b);
    case kGreaterOrEqual: return SetTruth(left, a >= b);
    // Shifts end up here as well and take the general path.
    default: return false;
  }
}

// The result replaces the left value, so the caller must pass a cell it owns, not a variable's own
// cell. The right value is only read, which is what allows Binary to pass a variable's live cell
// for it.
void ApplyBinary(ScriptValue* left, const ScriptValue* right, int code) {
  if (ApplyIntegers(left, right, code)) return;
  switch (code) {
    case kBitOr: left->BitOr(right); break;
    case kBitXor: left->BitXor(right); break;
    case kBitAnd: left->BitAnd(right); break;
    // Equals only returns its answer, unlike the other comparisons, which store theirs in the left
    // cell; hence the SetBool around it.
    case kEqual: left->SetBool(left->Equals(right)); break;
    case kNotEqual: left->NotEqual(right); break;
    case kStrictEqual: left->StrictEqual(right); break;
    case kStrictNotEqual: left->StrictNotEqual(right); break;
    case kLess: left->Less(right); break;
    case kLessOrEqual: left->LessOrEqual(right); break;
    case kGreater: left->Greater(right); break;
    case kGreaterOrEqual: left->GreaterOrEqual(right); break;
    case kShl: case kShl3: left->ShiftLeft(right); break;
    case kShr: left->ShiftRight(right); break;
    case kShr3: left->ShiftRightUnsigned(right); break;
    case kAdd: left->Add(right); break;
    case kSubtract: left->Subtract(right); break;
    case kMultiply: left->Multiply(right); break;
    case kDivide: left->Divide(right); break;
    case kRemainder: left->Remainder(right); break;
    default: break;
  }
}

}  // namespace

// Finds the split of a range; raises the scan's error and returns false on a malformed range.
bool CScriptEngine::Scan(const Range& range, ScriptSplit& split) {
  // One pass over the range finds the operator to evaluate last. The variable operand records
  // whether a complete operand stands just before the current token; this tells a binary minus
  // from a sign and a call from a grouping parenthesis, and it catches two operands or two binary
  // operators in a row. Nothing is evaluated here.
  const ScriptCodeToken* tokens = range.file->tokens.data();
  int32_t begin = range.begin;
  split.declare = false;
  if (begin < range.end && tokens[begin].kind == SCRIPT_TOKEN_NAME && tokens[begin].data == kSymVar) {
    split.declare = true;
    // The split begins after "var", so the parts no longer contain the word; the declare flag
    // carries its meaning on to them.
    ++begin;
  }
  split.begin = begin;
  split.code = -1;
  split.op = -1;
  split.close = -1;
  bool operand = false;
  int depth = 0;
  // The start value lies above all levels, so the first operator found is taken whatever its
  // precedence.
  int best = INT_MAX;
  for (int32_t i = begin; i < range.end; ++i) {
    const ScriptCodeToken& t = tokens[i];
    switch (t.kind) {
      // An end token inside the range means that the expression was cut short.
      case SCRIPT_TOKEN_END:
        Error("Error in expression");
        return false;
      case SCRIPT_TOKEN_INTEGER: case SCRIPT_TOKEN_FLOAT: case SCRIPT_TOKEN_STRING:
        if (operand) {
          Error("Operator expected but constant found!");
          return false;
        }
        operand = true;
        continue;
      case SCRIPT_TOKEN_NAME:
        if (operand) {
          Error("Operator expected but Identifier found!");
          return false;
        }
        operand = true;
        continue;
      default: break;
    }
    int code = -1;
    // The operator's own index is kept because i moves on to the closing bracket of a call or
    // index, or to the field name of a member access.
    const int32_t at = i;
    int32_t close = -1;
    switch (t.punct) {
      case PUNCT_LPAREN:
      case PUNCT_LBRACKET:
        if (!operand) {
          if (t.punct == PUNCT_LPAREN) {
            // A grouping parenthesis is not matched here, it only raises the level of what
            // follows. In "(a + b) * c" the plus counts 176 + 512 = 688 and the star 192, so the
            // star is the split. When "(a + b)" is split in turn its parts are "(a" and "b)":
            // ranges with an unpaired parenthesis are normal, and the depth may end below or above
            // zero.
            depth += kGroupDepth;
            continue;
          }
          Error("Operand expected but \"[\" found!");
          return false;
        }
        // The data of an opening bracket is the index of its partner. A partner outside the range
        // would let the parts reach beyond the text being evaluated.
        close = t.data;
        if (close < 0 || close >= range.end) {
          Error("Error in expression");
          return false;
        }
        code = t.punct == PUNCT_LPAREN ? kCall : kIndex;
        // The arguments or index text are jumped over and get their own scan when they are
        // evaluated. The operand flag stays true, as the whole "f(...)" or "a[...]" is an operand
        // for what follows.
        i = close;
        break;
      case PUNCT_RPAREN:
        if (!operand) {
          Error("Operand expected but \")\" found!");
          return false;
        }
        depth -= kGroupDepth;
        continue;
      case PUNCT_LBRACE:
        if (!operand) {
          Error("Operand expected but \"{\" found!");
          return false;
        }
        if (t.data < 0 || t.data >= range.end) {
          Error("Error in expression");
          return false;
        }
        // A braced part after an operand is skipped as a whole, without becoming a candidate for
        // the split.
        i = t.data;
        continue;
      case PUNCT_DOT:
        if (!operand) {
          Error("Operand extected but \".\" found!");
          return false;
        }
        if (i + 1 >= range.end || tokens[i + 1].kind != SCRIPT_TOKEN_NAME) {
          Error("Invalide structure field!");
          return false;
        }
        code = kMember;
        // The field name is consumed together with the dot; left to the loop, it would be reported
        // as a second operand in a row.
        ++i;
        break;
      case PUNCT_PLUS: case PUNCT_MINUS:
        // In "a - -b" the first minus follows an operand and becomes kSubtract (level 176); it
        // clears the flag, so the second becomes kMinus (level 208). The lower level wins and the
        // split is the subtraction.
        code = operand ? (t.punct == PUNCT_PLUS ? kAdd : kSubtract) : (t.punct == PUNCT_PLUS ? kPlus : kMinus);
        operand = false;
        break;
      case PUNCT_INC: case PUNCT_DEC:
        // The operand flag is left alone: after a prefix form an operand is still awaited, and
        // after a postfix form one is still complete.
        code = operand ? (t.punct == PUNCT_INC ? kPostIncrement : kPostDecrement)
                       : (t.punct == PUNCT_INC ? kPreIncrement : kPreDecrement);
        break;
      case PUNCT_NOT: case PUNCT_TILDE:
        if (operand) {
          Error(t.punct == PUNCT_NOT ? "Operator expected but \"!\" found!" : "Operator expected but \"~\" found!");
          return false;
        }
        code = t.punct == PUNCT_NOT ? kNot : kBitNot;
        break;
      default:
        code = BinaryCode(static_cast<ScriptPunct>(t.punct));
        if (code < 0) continue;  // ";", "]", "}", "->", "~=" are passed over
        if (!operand) {
          const std::string message =
              FormatString("Operand expected but \"%s\" found!", ScriptPunctText(static_cast<ScriptPunct>(t.punct)));
          Error(message.c_str());
          return false;
        }
        // A binary operator needs a new operand after it. Whether one comes is not checked at the
        // end of the range: for "a +" the scan succeeds, and the empty right part fails later, in
        // Operand.
        operand = false;
        break;
    }
    // Clearing the low four bits before adding the depth puts operators of one family on equal
    // terms, for example kLess 144 and kGreaterOrEqual 147 at 144.
    const int level = (code & ~15) + depth;
    // Equal levels are settled here: the strict comparison keeps the earlier operator, the other
    // lets a later one replace it.
    if (RightAssociative(code & ~15) ? level < best : level <= best) {
      best = level;
      split.code = static_cast<int16_t>(code);
      split.op = at;
      split.close = close;
    }
  }
  // Without an operator the range is one operand, perhaps in parentheses: for "(x)" op becomes the
  // index of x. It stays -1 for a range without an operand, and Operand turns that into an error.
  if (split.code < 0) split.op = FirstOperand(tokens, begin, range.end);
  return true;
}

// The low two bits of mode say what is wanted. In value mode the result is a cell the caller owns
// and must free; in reference mode it is the cell to be written to, which stays with its holder;
// in none mode a non-null result only says that there was one and must not be freed. A null result
// is not always a failure, so errorFlag has to be looked at where the difference matters.
ScriptValue* CScriptEngine::Eval(const Range& range, int mode) {
  const ScriptCodeToken* tokens = range.file->tokens.data();
  if (range.end - range.begin == 1) {
    // A lone name or constant: no split to find and nothing nested.
    const ScriptCodeToken& t = tokens[range.begin];
    // Punctuation, an end token and a lone "var" are kept out of the short path, so that the scan
    // or Operand gives its usual error for them.
    if (t.kind != SCRIPT_TOKEN_PUNCT && t.kind != SCRIPT_TOKEN_END && !(t.kind == SCRIPT_TOKEN_NAME && t.data == kSymVar)) {
      SetPosition(range.file, range.position);
      return Operand(range, range.begin, mode, (mode & SCRIPT_EVAL_DECLARE) != 0);
    }
  }
  // Bounds the recursion. From here on there must be no early return, since LeaveNesting has to
  // balance this call.
  if (!EnterNesting()) return nullptr;
  ScriptValue* result = nullptr;
  if (const ScriptSplit* cached = range.file->FindSplit(range.begin, range.end)) {
    const ScriptSplit split = *cached;  // the cache may grow while the parts run
    if (split.declare) {
      // Errors of a declaration are placed after its "var".
      const Range declared{range.file, range.begin, range.end, tokens[range.begin].end};
      // The cached split takes the place of Scan, but the position still has to be set, because
      // errors and warnings of the parts are reported against it.
      SetPosition(range.file, declared.position);
      result = EvalSplit(declared, split, mode);
    } else {
      SetPosition(range.file, range.position);
      result = EvalSplit(range, split, mode);
    }
  } else if (range.begin < range.end && tokens[range.begin].kind == SCRIPT_TOKEN_NAME &&
             tokens[range.begin].data == kSymVar) {
    // Only the position is moved past "var"; the range still begins at the word, both because Scan
    // must see it to set declare and because the split is stored under the same begin that
    // FindSplit is asked for.
    result = EvalRange(Range{range.file, range.begin, range.end, tokens[range.begin].end}, mode);
  } else {
    result = EvalRange(range, mode);
  }
  LeaveNesting();
  return result;
}

ScriptValue* CScriptEngine::EvalRange(const Range& range, int mode) {
  // Set before the scan so that an error raised by Scan is placed at this range.
  SetPosition(range.file, range.position);
  ScriptSplit split;
  if (!Scan(range, split)) return nullptr;
  // Only a successful scan is stored. A malformed range is scanned again at each evaluation and so
  // raises its error each time.
  range.file->AddSplit(range.begin, range.end, split);
  return EvalSplit(range, split, mode);
}

// Reads a one-token range without making a cell. The result is either a variable's live cell or
// the caller's scratch, so it must not be freed, and it must be used before any more script runs.
// Null means that the caller has to take the general path: strings, bad constants and unknown
// names go that way and get their error or warning there.
const ScriptValue* CScriptEngine::Peek(const Range& range, ScriptValue& scratch) {
  if (range.end - range.begin != 1) return nullptr;
  const ScriptCodeToken& t = range.file->tokens[range.begin];
  const ScriptValue* value = nullptr;
  switch (t.kind) {
    case SCRIPT_TOKEN_NAME:
      if (t.data != kSymVar) value = FindName(t.data);
      break;
    case SCRIPT_TOKEN_INTEGER:
      if (!t.error) {
        // The scratch value has no engine, so its fields are filled in directly.
        scratch.kind = SCRIPT_INT;
        scratch.payload.integer = t.data;
        value = &scratch;
      }
      break;
    case SCRIPT_TOKEN_FLOAT:
      if (!t.error) {
        scratch.kind = SCRIPT_FLOAT;
        scratch.payload.number = range.file->numbers[t.data];
        value = &scratch;
      }
      break;
    default: break;
  }
  // The position moves only on success; otherwise the Eval that follows sets its own.
  if (value) SetPosition(range.file, range.position);
  return value;
}

// Returns 1 or 0 for the truth of the condition, -1 on an error, and kNotQuick when the caller
// must evaluate it normally. It uses only splits already stored, so a condition has to go through
// Eval once before it can be quick.
int CScriptEngine::QuickCondition(const Range& range) {
  const ScriptSplit* split = range.file->FindSplit(range.begin, range.end);
  if (!split || split->declare || split->code < kBitOr || split->code > kRemainder) return kNotQuick;
  // Exactly three tokens are accepted: with begin 10 the operator must be at 11 and the end at 13.
  // This also rules out parentheses and "var".
  if (split->op != split->begin + 1 || range.end != split->op + 2) return kNotQuick;
  // "a < b" with a lone number or name on each side: computed on the stack, no cell made.
  const Range left{range.file, split->begin, split->op, range.position};
  const Range right{range.file, split->op + 1, range.end, range.file->tokens[split->op].end};
  ScriptValue leftScratch(nullptr, SCRIPT_NULL), rightScratch(nullptr, SCRIPT_NULL);
  if (!EnterNesting()) return -1;
  SetPosition(range.file, range.position);
  const ScriptValue* a = Peek(left, leftScratch);
  // The left kind is limited because its payload is copied below as it stands, without taking a
  // reference to a string, array or object. The right value is only read, so its kind does not
  // matter here.
  const ScriptValue* b = a && a->kind <= SCRIPT_FLOAT ? Peek(right, rightScratch) : nullptr;
  int truth = kNotQuick;
  if (b) {
    ScriptValue result(nullptr, a->kind);
    result.engine = this;  // for "Division by zero"; the cell is on no list
    // The operator works on this copy, since ApplyBinary overwrites its left side and the peeked
    // cell may be a variable.
    result.payload = a->payload;
    ApplyBinary(&result, b, split->code);
    // The error is tested before the truth, as the result of a failed operator means nothing.
    truth = errorFlag ? -1 : result.ToBool() ? 1 : 0;
  }
  LeaveNesting();
  return truth;
}

// Gives a cell the caller owns, which Binary then overwrites and Call hands to the callee. It must
// be called in value mode, because the short path makes a cell without looking at the base mode.
// Declarations are excluded: Peek also finds globals and fields, while a declared name belongs to
// the current scope only.
ScriptValue* CScriptEngine::ValueOf(const Range& range, int mode) {
  if (range.end - range.begin == 1 && !(mode & SCRIPT_EVAL_DECLARE)) {
    ScriptValue scratch(nullptr, SCRIPT_NULL);
    if (const ScriptValue* peeked = Peek(range, scratch)) {
      // A variable is copied so that changes to the result do not reach it; a constant lies in the
      // local scratch and is moved into a new cell below.
      if (peeked != &scratch) return peeked->Copy();
      ScriptValue* value = new (std::nothrow) ScriptValue(this);
      if (!value) {
        Error("Can't allocate memory!");
        return nullptr;
      }
      value->kind = scratch.kind;
      value->payload = scratch.payload;
      return value;
    }
  }
  return Eval(range, mode);
}

ScriptValue* CScriptEngine::NewTemporary(int mode) {
  // When no value is wanted a shared cell is returned without an allocation. It tells the caller
  // that the expression gave a result, and it must not be freed.
  if ((mode & 3) == SCRIPT_EVAL_NONE) return noResult_;
  ScriptValue* value = new (std::nothrow) ScriptValue(this);
  if (!value) Error("Can't allocate memory!");
  return value;
}

ScriptValue* CScriptEngine::Refuse(int mode) {
  // Only a request for a reference is worth a warning. A comma expression asked for its value also
  // comes through here and gives null silently.
  if ((mode & 3) == SCRIPT_EVAL_REFERENCE) Warning("Expression can't be reference");
  return nullptr;
}

ScriptValue* CScriptEngine::EvalSplit(const Range& range, const ScriptSplit& split, int mode) {
  const int base = mode & 3;
  // "var" may stand in this range or in one that encloses it; both cases are joined into one flag
  // that is handed down to the parts.
  const int declare = split.declare || (mode & SCRIPT_EVAL_DECLARE) ? SCRIPT_EVAL_DECLARE : 0;
  if (split.code < 0) return Operand(range, split.op, mode, declare != 0);
  // The frequent forms first, before the parts' ranges are made.
  if (split.code >= kBitOr && split.code <= kRemainder) return Binary(range, split, mode | declare);
  // The declare flag is not added for calls, logical operators, members and indexes: they evaluate
  // their parts in modes of their own, so a declaration does not reach inside them.
  if (split.code == kCall) return Call(range, split, mode);
  const ScriptCodeToken* tokens = range.file->tokens.data();
  const Range left{range.file, split.begin, split.op, range.position};
  const Range right{range.file, split.op + 1, range.end, tokens[split.op].end};
  switch (split.code) {
    case kComma:
      if (base != SCRIPT_EVAL_NONE) return Refuse(mode);
      // In "var a = 1, b = 2" both sides get the flag, so b is declared as well although "var"
      // stands only before a. With more commas the split is the last one, and the left part is
      // divided again.
      Eval(left, SCRIPT_EVAL_NONE | declare);
      if (!errorFlag) Eval(right, SCRIPT_EVAL_NONE | declare);
      return nullptr;
    case kQuestion: {
      ScriptValue* condition = Eval(left, SCRIPT_EVAL_VALUE);
      if (!condition) return nullptr;
      int inner = mode | declare;
      // The choice travels as a mode bit, because the two branches are still one range here. For
      // "x ? 1 : 2" with x zero, the range "1 : 2" is evaluated with the bit set and the colon
      // case picks the 2. Only the chosen branch runs.
      if (!condition->ToBool()) inner |= SCRIPT_EVAL_ELSE;
      condition->Free();
      return Eval(right, inner);
    }
    case kColon:
      // The bit is cleared once it has been used, so that a further conditional in the chosen
      // part, as in "a ? b : c ? d : e", makes its own choice.
      if (mode & SCRIPT_EVAL_ELSE) return Eval(right, (mode | declare) & ~SCRIPT_EVAL_ELSE);
      return Eval(left, mode | declare);
    case kOrOr: case kAndAnd: return Logical(range, split, mode);
    case kNot: case kBitNot: case kMinus: {
      if (base == SCRIPT_EVAL_REFERENCE) return Refuse(mode);
      // In value mode the operand arrives as a cell of its own and is changed in place. In none
      // mode it is evaluated for its side effects only and the operator is left out.
      ScriptValue* value = Eval(right, mode | declare);
      if (value && base == SCRIPT_EVAL_VALUE) {
        if (split.code == kNot) value->LogicalNot();
        else if (split.code == kBitNot) value->BitNot();
        else value->Negate();
      }
      return value;
    }
    // Unary plus hands its operand on unchanged, with the same mode, so it can even stand where a
    // reference is wanted.
    case kPlus: return Eval(right, mode | declare);
    case kPreIncrement: case kPreDecrement: case kPostIncrement: case kPostDecrement: return Step(range, split, mode | declare);
    case kMember: return Member(range, split, mode);
    case kIndex: return Index(range, split, mode);
    // What remains is the assignment family, the codes from kAssign to kOrAssign.
    default: return Assign(range, split, mode | declare);
  }
}

ScriptValue* CScriptEngine::Operand(const Range& range, int32_t first, int mode, bool declare) {
  if (first < 0) {
    Error("Error in expression");
    return nullptr;
  }
  const CScriptFile* file = range.file;
  const ScriptCodeToken& t = file->tokens[first];
  const int base = mode & 3;
  switch (t.kind) {
    case SCRIPT_TOKEN_INTEGER: case SCRIPT_TOKEN_FLOAT: case SCRIPT_TOKEN_STRING: {
      if (base == SCRIPT_EVAL_NONE) return nullptr;
      if (base == SCRIPT_EVAL_REFERENCE) {
        Error(t.kind == SCRIPT_TOKEN_INTEGER ? "Can't create pointer to integer constant"
              : t.kind == SCRIPT_TOKEN_FLOAT ? "Can't create pointer to float constant"
                                             : "Can't create pointer to string constant");
        return nullptr;
      }
      // A bad constant carries its error on the token and raises it only when its value is needed;
      // in none mode it goes unreported.
      if (t.error) {
        Error(ScriptConstantErrorText(t.error));
        return nullptr;
      }
      ScriptValue* value = new (std::nothrow) ScriptValue(this);
      if (!value) {
        Error("Can't allocate memory!");
        return nullptr;
      }
      if (t.kind == SCRIPT_TOKEN_INTEGER) {
        // For an integer the token's data is the value itself; for a float or a string it is an
        // index into the file's tables.
        value->SetInt(t.data);
      } else if (t.kind == SCRIPT_TOKEN_FLOAT) {
        value->SetDouble(file->numbers[t.data]);
      } else {
        const std::string& text = file->strings[t.data];
        if (!value->SetStringBytes(text.data(), text.size())) Error("Can't allocate memory!");
      }
      return value;
    }
    case SCRIPT_TOKEN_NAME: return LookupName(t.data, mode, declare);
    default:
      Error("Error in expression");
      return nullptr;
  }
}

// A local hides a global, and a global hides a field of this. The cell returned is the holder's
// own, not a copy, and null means that the name is unknown.
ScriptValue* CScriptEngine::FindName(int32_t symbol) const {
  if (ScriptVariable* variable = currentScope->FindSymbol(symbol)) return variable->value;
  ScriptVariable* global = currentScope != globalScope ? globalScope->FindSymbol(symbol) : nullptr;
  if (global) return global->value;
  // Only when no global has the name: a field of this.
  if (ScriptVariable* self = currentScope->FindSymbol(kSymThis)) {
    if (self->value && self->value->kind == SCRIPT_OBJECT && self->value->payload.object)
      return self->value->payload.object->FindFieldSymbol(symbol);
  }
  return nullptr;
}

ScriptValue* CScriptEngine::LookupName(int32_t symbol, int mode, bool declare) {
  const int base = mode & 3;
  ScriptValue* cell = nullptr;
  if (declare) {
    // A declaration looks in the current scope only; with FindName, "var x" in a function would
    // take over a global x instead of making a local one.
    if (ScriptVariable* variable = currentScope->FindSymbol(symbol)) cell = variable->value;
  } else {
    cell = FindName(symbol);
  }
  if (!cell && (base == SCRIPT_EVAL_REFERENCE || declare)) {
    // A declared name is created in the current scope, one that is merely assigned to in the
    // global scope. Reading an undeclared name creates nothing and falls through to the warning.
    ScriptScope* scope = declare ? currentScope : globalScope;
    ScriptVariable* created = scope->AddVariableSymbol(symbol);
    if (!created || !created->value) return nullptr;
    cell = created->value;
  }
  if (base == SCRIPT_EVAL_REFERENCE) return cell;
  if (base == SCRIPT_EVAL_NONE) return nullptr;
  if (cell) return cell->Copy();
  std::string message = FormatString("Warning: using undefined variable \"%s\"!\n", SymbolName(symbol));
  // The name can have any length, so the text is cut to leave room for a terminator in a buffer of
  // kMessageBuffer characters.
  if (message.size() >= static_cast<size_t>(script_limits::kMessageBuffer))
    message.resize(script_limits::kMessageBuffer - 1);
  Warning(message.c_str());
  return NewTemporary(mode);
}

ScriptValue* CScriptEngine::Assign(const Range& range, const ScriptSplit& split, int mode) {
  const ScriptCodeToken* tokens = range.file->tokens.data();
  const Range left{range.file, split.begin, split.op, range.position};
  const Range right{range.file, split.op + 1, range.end, tokens[split.op].end};
  // The right side runs before the target is looked up, because it may run script that removes or
  // replaces the target's cell. It gets no declare flag: "var a = b = 1" declares a, while b is
  // handled as a plain assignment.
  ScriptValue* value = Eval(right, SCRIPT_EVAL_VALUE);
  if (!value) return nullptr;
  // Only "=" can declare its target. A compound assignment needs an existing value to work on, so
  // its target is looked up in the ordinary way.
  const int targetMode = SCRIPT_EVAL_REFERENCE | (split.code == kAssign ? (mode & SCRIPT_EVAL_DECLARE) : 0);
  ScriptValue* target = Eval(left, targetMode);
  if (!target) {
    value->Free();
    return nullptr;
  }
  if (split.code == kAssign) {
    // The target takes over the value cell, so it is not freed here, in contrast to the compound
    // branch, which only reads it.
    target->MoveFrom(value);
  } else {
    ApplyCompound(target, value, split.code);
    value->Free();
    if (errorFlag) return nullptr;
  }
  // In none mode the target itself is returned; Binary relies on this non-null result to let its
  // right part run.
  return (mode & 3) == SCRIPT_EVAL_VALUE ? target->Copy() : target;
}

ScriptValue* CScriptEngine::Logical(const Range& range, const ScriptSplit& split, int mode) {
  const int base = mode & 3;
  if (base == SCRIPT_EVAL_REFERENCE) return Refuse(mode);
  const ScriptCodeToken* tokens = range.file->tokens.data();
  ScriptValue* left = Eval(Range{range.file, split.begin, split.op, range.position}, SCRIPT_EVAL_VALUE);
  if (!left) return nullptr;
  // The result is a bool, not one of the operands: "5 || f()" gives true, not 5.
  const bool truth = left->ToBool();
  // The left side alone decides: for "0 && f()" the truth is false, f is not called, and the left
  // cell is reused to hold the result.
  if (split.code == kOrOr ? truth : !truth) {
    if (base == SCRIPT_EVAL_VALUE) {
      left->SetBool(truth);
      return left;
    }
    left->Free();
    return nullptr;
  }
  left->Free();
  ScriptValue* right = Eval(Range{range.file, split.op + 1, range.end, tokens[split.op].end}, SCRIPT_EVAL_VALUE);
  if (!right) return nullptr;
  if (base == SCRIPT_EVAL_VALUE) {
    right->SetBool(right->ToBool());
    return right;
  }
  right->Free();
  return nullptr;
}

ScriptValue* CScriptEngine::Binary(const Range& range, const ScriptSplit& split, int mode) {
  const int base = mode & 3;
  if (base == SCRIPT_EVAL_REFERENCE) return Refuse(mode);
  const ScriptCodeToken* tokens = range.file->tokens.data();
  const Range leftRange{range.file, split.begin, split.op, range.position};
  const Range rightRange{range.file, split.op + 1, range.end, tokens[split.op].end};
  if (base == SCRIPT_EVAL_NONE) {
    // Only a left part that gave a result (an assignment) lets the right part run.
    ScriptValue* left = Eval(leftRange, mode);
    if (left && !errorFlag) Eval(rightRange, mode);
    return nullptr;
  }
  // The left value is a copy made before the right side runs, so with a = 1 the expression "a + (a
  // = 5)" gives 1 + 5 = 6. The copy is also the cell that receives the result.
  ScriptValue* left = ValueOf(leftRange, mode);
  if (!left) return nullptr;
  // A right operand that is a lone name or number is read where it stands: nothing can run
  // between reading it and using it.
  ScriptValue scratch(nullptr, SCRIPT_NULL);
  if (const ScriptValue* peeked = Peek(rightRange, scratch)) {
    ApplyBinary(left, peeked, split.code);
  } else {
    ScriptValue* right = Eval(rightRange, mode);
    if (!right) {
      left->Free();
      return nullptr;
    }
    ApplyBinary(left, right, split.code);
    right->Free();
  }
  // A failed operator leaves the left cell without a usable result, so it is freed here and the
  // caller sees null.
  if (errorFlag) {
    left->Free();
    return nullptr;
  }
  return left;
}

ScriptValue* CScriptEngine::Step(const Range& range, const ScriptSplit& split, int mode) {
  const int base = mode & 3;
  if (base == SCRIPT_EVAL_REFERENCE) return Refuse(mode);
  const bool prefix = split.code == kPreIncrement || split.code == kPreDecrement;
  const bool increment = split.code == kPreIncrement || split.code == kPostIncrement;
  const bool declare = (mode & SCRIPT_EVAL_DECLARE) != 0;
  ScriptValue* cell = nullptr;
  if (prefix) {
    // The (empty) left part is read as a single operand: punctuation, the operator itself
    // included, is passed over up to the name after it.
    cell = Operand(range, FirstOperand(range.file->tokens.data(), split.begin, range.end), SCRIPT_EVAL_REFERENCE,
                   declare);
  } else {
    cell = Eval(Range{range.file, split.begin, split.op, range.position},
                SCRIPT_EVAL_REFERENCE | (mode & SCRIPT_EVAL_DECLARE));
  }
  if (!cell) return nullptr;
  ScriptValue* copy = nullptr;
  // The moment of the copy is the difference between the two forms: with a = 5, "a++" copies 5
  // before the change and "++a" copies 6 after it. When no value is wanted there is no copy and
  // null is returned.
  if (!prefix && base == SCRIPT_EVAL_VALUE) copy = cell->Copy();
  if (increment) cell->Increment();
  else cell->Decrement();
  if (prefix && base == SCRIPT_EVAL_VALUE) copy = cell->Copy();
  return copy;
}

ScriptValue* CScriptEngine::Member(const Range& range, const ScriptSplit& split, int mode) {
  const int base = mode & 3;
  // The holder is taken by reference so that a field can be added to or changed in the object
  // itself.
  ScriptValue* holder = Eval(Range{range.file, split.begin, split.op, range.position}, SCRIPT_EVAL_REFERENCE);
  if (!holder) return nullptr;
  if (holder->kind != SCRIPT_OBJECT || !holder->payload.object) {
    Error("Value is not object");
    return nullptr;
  }
  CScriptObject* object = holder->payload.object;
  // Records the object for a call that may follow: for "o.f(1)" Call evaluates "o.f" first and
  // then finds o in thisObject.
  SetThisObject(object);
  const int32_t symbol = range.file->tokens[split.op + 1].data;
  ScriptValue* field = object->FindFieldSymbol(symbol);
  // Writing to a missing field adds it, so "o.x = 1" creates x. Reading a missing field gives an
  // empty temporary and leaves the object as it was.
  if (base == SCRIPT_EVAL_REFERENCE) return field ? field : object->AddField(SymbolName(symbol));
  if (base == SCRIPT_EVAL_NONE) return noResult_;
  if (field) return field->Copy();
  return NewTemporary(mode);
}

ScriptValue* CScriptEngine::Index(const Range& range, const ScriptSplit& split, int mode) {
  const int base = mode & 3;
  ScriptValue* holder = Eval(Range{range.file, split.begin, split.op, range.position}, SCRIPT_EVAL_REFERENCE);
  if (!holder) return nullptr;
  if (holder->kind != SCRIPT_ARRAY || !holder->payload.array) {
    Warning("Expression is not array");
    return NewTemporary(mode);
  }
  // Held while the index runs: the index text may drop the last other reference.
  ScriptArray* array = holder->payload.array;
  ++array->referenceCount;
  const ScriptCodeToken* tokens = range.file->tokens.data();
  const Range indexRange{range.file, split.op + 1, split.close, tokens[split.op].end};
  ScriptValue scratch(nullptr, SCRIPT_NULL);
  const ScriptValue* peeked = Peek(indexRange, scratch);
  ScriptValue* indexValue = peeked ? nullptr : Eval(indexRange, SCRIPT_EVAL_VALUE);
  // A count of one or less means that only the hold taken above is left: the index text has
  // dropped the array, and the release below lets go of it. With a higher count the array outlives
  // this method, which keeps a cell returned by reference valid after the final release.
  if ((!peeked && !indexValue) || base == SCRIPT_EVAL_NONE || array->referenceCount <= 1) {
    ReleaseArray(array);
    if (!peeked && !indexValue) return nullptr;
    if (indexValue) indexValue->Free();
    return base == SCRIPT_EVAL_NONE ? nullptr : NewTemporary(mode);
  }
  // A peeked index may be a variable's own cell, so it is only read; an evaluated one is owned
  // here and freed next.
  const int32_t index = peeked ? peeked->ToInt() : indexValue->ToInt();
  if (indexValue) indexValue->Free();
  ScriptValue* result = nullptr;
  if (index < 0) {
    Warning("Negative array index");
    result = NewTemporary(mode);
  } else if (index > script_limits::kMaxArrayIndex) {
    Warning("Array index to big");
    result = NewTemporary(mode);
  } else if (base == SCRIPT_EVAL_REFERENCE) {
    // Writing beyond the end makes the array grow: with length 3 and index 5 the new length is 6.
    // The bound checked above limits this growth and keeps index + 1 from overflowing.
    if (index >= array->length && !array->SetLength(index + 1)) {
      errorFlag = true;
    } else {
      result = array->slots[index];
      // A slot can be null, for example after growth, and gets its cell only when a reference to
      // it is asked for.
      if (!result) {
        result = new (std::nothrow) ScriptValue(this);
        if (!result) errorFlag = true;
        array->slots[index] = result;
      }
    }
  } else {
    // Reading does not make the array grow; an element that is not there is answered with a
    // temporary.
    ScriptValue* element = array->Get(index);
    result = element ? element->Copy() : NewTemporary(mode);
  }
  ReleaseArray(array);
  return result;
}

ScriptValue* CScriptEngine::Call(const Range& range, const ScriptSplit& split, int mode) {
  if ((mode & 3) == SCRIPT_EVAL_REFERENCE) return Refuse(mode);
  const CScriptFile* file = range.file;
  const ScriptCodeToken* tokens = file->tokens.data();
  // The callee's value: a name holding a function is read in place (its payload is a plain
  // pointer, so the arguments cannot change what is called); anything else is evaluated.
  ScriptValue* callee = nullptr;
  ScriptValue named(nullptr, 0);
  if (split.op == split.begin + 1 && tokens[split.begin].kind == SCRIPT_TOKEN_NAME) {
    ScriptValue* cell = FindName(tokens[split.begin].data);
    if (cell && (cell->kind == SCRIPT_FUNCTION || cell->kind == SCRIPT_BUILTIN)) {
      named.kind = cell->kind;
      named.payload = cell->payload;
      callee = &named;
    }
  }
  if (!callee) callee = Eval(Range{range.file, split.begin, split.op, range.position}, SCRIPT_EVAL_VALUE);
  if (!callee) return nullptr;
  // The local value named must not be freed, while an evaluated callee is an owned cell.
  const bool ownCallee = callee != &named;
  SetPosition(file, tokens[split.op].end);
  // Read right after the callee and before the arguments, because a member access in an argument
  // changes thisObject.
  CScriptObject* self = thisObject;
  if (self) ++self->referenceCount;  // held until the callee's scope holds it

  ScriptValue* inlineArguments[8];
  std::vector<ScriptValue*> moreArguments;
  ScriptValue** arguments = inlineArguments;
  int count = 0;
  bool failed = false;
  if (split.op + 1 < split.close) {
    int depth = 0;
    int32_t start = split.op + 1;
    // The loop includes the closing parenthesis, since that is what ends the last argument. In
    // "f(a, g(b, c))" the comma inside g is at depth 1 and does not separate, so f gets two
    // arguments.
    for (int32_t i = start; i <= split.close && !failed; ++i) {
      const ScriptCodeToken& t = tokens[i];
      const bool atEnd = i == split.close;
      if (!atEnd && t.kind == SCRIPT_TOKEN_PUNCT) {
        if (t.punct == PUNCT_LPAREN) ++depth;
        else if (t.punct == PUNCT_RPAREN) --depth;
      }
      if (!atEnd && !(t.kind == SCRIPT_TOKEN_PUNCT && t.punct == PUNCT_COMMA && depth == 0)) continue;
      // Each argument is a cell of its own. Its position is the end of the token before it, the
      // opening parenthesis or a comma.
      ScriptValue* argument = ValueOf(Range{range.file, start, i, tokens[start - 1].end}, SCRIPT_EVAL_VALUE);
      if (!argument) {
        failed = true;
        break;
      }
      if (count == 8) {
        // The ninth argument moves the first eight into the vector, so that the callee sees one
        // continuous array.
        moreArguments.assign(inlineArguments, inlineArguments + 8);
      }
      if (count >= 8) {
        moreArguments.push_back(argument);
        // Taken again after each push_back, because the vector may have moved its storage.
        arguments = moreArguments.data();
      } else {
        inlineArguments[count] = argument;
      }
      ++count;
      start = i + 1;
    }
  }
  ScriptValue* result = nullptr;
  if (failed) {
  } else if (callee->kind == SCRIPT_FUNCTION) {
    // Parameters take over argument cells and null their slots; the loop at the end frees only
    // what is left.
    result = CallFunction(callee->payload.function, arguments, count, self, mode);
  } else if (callee->kind == SCRIPT_BUILTIN) {
    ScriptBuiltin function = callee->payload.builtin;
    result = function(this, arguments, count);
    if (errorFlag) {
      if (result) result->Free();
      result = nullptr;
    } else if (!result) {
      // A builtin has to return a cell; null without an error is itself treated as a failure.
      errorFlag = true;
    }
    if (result && (mode & 3) != SCRIPT_EVAL_VALUE) {
      result->Free();
      result = nullptr;
    }
  } else {
    Warning("Warning: Can't call function because it is not a function");
    result = NewTemporary(mode);
  }
  if (ownCallee) callee->Free();
  for (int i = 0; i < count; ++i)
    if (arguments[i]) arguments[i]->Free();
  if (self) ReleaseObject(self);
  return result;
}

// Runs a script function given by the address of its text, which leads to its parameter list.
// Cells bound to parameters pass to the new scope and their slots are nulled; on an early return
// the remaining ones stay with Call, which frees them.
ScriptValue* CScriptEngine::CallFunction(const char* function, ScriptValue** arguments, int count,
                                         CScriptObject* self, int mode) {
  if (callDepth >= script_limits::kMaxCallDepth) {
    // Reaching the limit is only a warning: the call gives an empty result and the script goes on.
    Warning("Too deep call stack!");
    return NewTemporary(mode);
  }
  // The last function called is usually called again: its file and first token are kept.
  if (function != lastFunction_) {
    lastFunctionFile_ = FileOf(function);
    if (!lastFunctionFile_) {
      Error("Invalid function declaration");
      return nullptr;
    }
    lastFunctionToken_ = lastFunctionFile_->TokenAt(function);
    lastFunction_ = function;
  }
  CScriptFile* file = lastFunctionFile_;
  const ScriptCodeToken* tokens = file->tokens.data();
  ScriptScope* scope = new (std::nothrow) ScriptScope(this, currentScope);
  if (!scope) {
    errorFlag = true;
    return nullptr;
  }
  if (self) {
    ScriptVariable* variable = scope->AddVariableSymbol(kSymThis);
    if (variable && variable->value) variable->value->SetObject(self);
  }
  // The new scope now holds the object as its "this". Clearing the engine's copy keeps a plain
  // call in the body from inheriting it.
  if (thisObject) SetThisObject(nullptr);
  int32_t t = lastFunctionToken_;
  int parameter = 0;
  bool valid = true;
  while (valid) {
    const ScriptCodeToken& token = tokens[t];
    if (token.kind == SCRIPT_TOKEN_PUNCT && token.punct == PUNCT_RPAREN) break;
    if (token.kind != SCRIPT_TOKEN_NAME) {
      valid = false;
      break;
    }
    // A parameter takes its argument's cell; one without an argument gets a null cell.
    ScriptVariable* variable = nullptr;
    if (parameter < count && arguments[parameter]) {
      variable = scope->AddVariableCell(token.data, arguments[parameter]);
      // The scope owns the cell from here on; leaving the pointer in place would make Call free it
      // a second time.
      arguments[parameter] = nullptr;
    } else {
      variable = scope->AddVariableSymbol(token.data);
    }
    if (!variable || !variable->value) {
      valid = false;
      break;
    }
    ++parameter;
    const ScriptCodeToken& after = tokens[++t];
    if (after.kind == SCRIPT_TOKEN_PUNCT && after.punct == PUNCT_COMMA) ++t;
    else if (!(after.kind == SCRIPT_TOKEN_PUNCT && after.punct == PUNCT_RPAREN)) valid = false;
  }
  // The loop stops on the closing parenthesis, so the body's brace must be the next token, and the
  // statements start at t + 2.
  if (valid && !(tokens[t + 1].kind == SCRIPT_TOKEN_PUNCT && tokens[t + 1].punct == PUNCT_LBRACE)) valid = false;
  if (!valid) {
    scope->Free();
    Error("Invalid function declaration");
    return nullptr;
  }
  // Surplus arguments are evaluated but not bound, and are freed before the body runs.
  for (int i = parameter; i < count; ++i) {
    if (arguments[i]) arguments[i]->Free();
    arguments[i] = nullptr;
  }
  // The scope becomes current only after the header has proved valid, so a bad declaration leaves
  // currentScope untouched.
  currentScope = scope;
  // A value left from an earlier return would otherwise pass for the result of a body that returns
  // nothing.
  if (returnValue) {
    returnValue->Free();
    returnValue = nullptr;
  }
  ++callDepth;
  const int savedNesting = nesting_;
  // Nesting is counted separately for each call, so a body starts with the full allowance however
  // deep the calling expression is; callDepth bounds the calls themselves.
  nesting_ = 0;
  RunList(file, t + 2);
  nesting_ = savedNesting;
  --callDepth;
  scope->Free();
  // The returned cell belongs to the engine and not to the scope, so it is still there after the
  // scope is freed. Clearing the member passes ownership to the caller.
  ScriptValue* result = returnValue;
  returnValue = nullptr;
  if (errorFlag) return nullptr;
  // A function that returned nothing still gives a value-mode caller a cell, so that null can
  // stand for failure.
  if ((mode & 3) == SCRIPT_EVAL_VALUE) return result ? result : NewTemporary(mode);
  if (result) result->Free();
  return nullptr;
}
