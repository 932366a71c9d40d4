// Values of the script language: the value cell `ScriptValue` with its eleven kinds, the shared
// storages behind arrays, binaries and objects, and the variables and scopes that hold values.
// Every cell and storage belongs to one engine and sits on one of its lists until it is freed, so
// the engine can free everything it ever made when it is reset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

class CScriptEngine;
class ScriptValue;
class ScriptArray;
class ScriptBinary;
class CScriptObject;

enum ScriptKind : int32_t {
  SCRIPT_NULL = 0,
  SCRIPT_BOOL = 1,
  SCRIPT_INT = 2,
  SCRIPT_INT64 = 3,
  SCRIPT_FLOAT = 4,
  SCRIPT_STRING = 5,
  SCRIPT_BINARY = 6,
  SCRIPT_FUNCTION = 7,
  SCRIPT_BUILTIN = 8,
  SCRIPT_ARRAY = 9,
  SCRIPT_OBJECT = 10,
};

// Name of a kind as typeof gives it ("null" ... "buildinfunc" ... "object").
const char* ScriptKindName(int32_t kind);

// A built-in function: the engine, the evaluated arguments (exactly `count` entries, owned by the
// caller) and their count; returns a new value on the engine's list, or null on a failure that
// stops the script.
typedef ScriptValue* (*ScriptBuiltin)(CScriptEngine* engine, ScriptValue** arguments, int count);

// The interpreter's small records (cells, variables, scopes) come from a free list of the
// process: its temporaries are many and short-lived.
template <typename T>
class ScriptPooled {
 public:
  static void* operator new(size_t size);
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* block);
};

// The value cell. A new cell is null and linked at the head of its engine's value list.
class ScriptValue : public ScriptPooled<ScriptValue> {
 public:
  explicit ScriptValue(CScriptEngine* engine);
  // A cell on no list (the evaluator's stack copy of a callee); never freed through Free.
  ScriptValue(std::nullptr_t, int32_t kind) : engine(nullptr), next(nullptr), previous(nullptr), kind(kind) {
    payload.integer64 = 0;
  }
  ScriptValue(const ScriptValue&) = delete;
  ScriptValue& operator=(const ScriptValue&) = delete;
  ~ScriptValue() = default;

  CScriptEngine* engine;
  ScriptValue* next;      // older neighbour on the engine's value list
  ScriptValue* previous;  // newer neighbour
  int32_t kind;
  union {
    uint8_t boolean;
    int32_t integer;
    int64_t integer64;
    double number;
    char* text;  // see GetText: the characters of a string, or null for no text
    ScriptBinary* binary;
    const char* function;  // just after the "(" of the function's definition in a script text
    ScriptBuiltin builtin;
    ScriptArray* array;
    CScriptObject* object;
  } payload;

  // Releases the payload (frees a string's text, drops a reference) and makes the value null.
  void Clear() {
    if (kind >= SCRIPT_STRING) ReleasePayload();
    kind = SCRIPT_NULL;
  }
  // Clear, unlink from the engine's list, delete the cell.
  void Free();
  // Clear and unlink without deleting (for a cell the caller disposes of itself).
  void Detach();
  // Takes the source's kind and payload: strings copied, storages shared, the rest bit for bit.
  void Assign(const ScriptValue* source);
  // A new cell on the same engine assigned from this one; null (and a script error) without memory.
  ScriptValue* Copy() const;
  // Takes the temporary's payload without copying, frees its cell and nulls the pointer.
  void MoveFrom(ScriptValue*& temporary);

  // ---- Setters: each releases the old payload first.
  void SetNull() { Clear(); }
  void SetBool(bool value);
  void SetInt(int32_t value);
  void SetInt64(int64_t value);
  void SetDouble(double value);
  // A string holding a copy of the text; null gives a string without text. Returns false (the
  // value then is a string without text) when memory runs out.
  bool SetString(const char* text);
  bool SetStringBytes(const char* bytes, size_t length);
  void SetFunction(const char* position);
  void SetBuiltin(ScriptBuiltin function);
  // Shares the storage (its reference count + 1); a null storage gives a value referring to none.
  void SetArray(ScriptArray* array);
  void SetBinary(ScriptBinary* binary);
  void SetObject(CScriptObject* object);

  // ---- Readings
  bool ToBool() const;
  int32_t ToInt() const;
  int64_t ToInt64() const;
  double ToDouble() const;
  // Text form into the caller's buffer: at most size - 1 characters and a terminator. A float's is
  // "%f" (kFloatTextDecimals), or where that does not fit its shortest text ("1e+300").
  char* ToText(char* buffer, size_t size) const;
  static constexpr int kFloatTextDecimals = 6;
  // A string's characters (null for no text; null for every other kind) and their count.
  const char* GetText() const { return kind == SCRIPT_STRING ? payload.text : nullptr; }
  size_t GetTextLength() const;

  // ---- Operators: this value is the left operand and receives the result.
  void BitAnd(const ScriptValue* right);
  void BitOr(const ScriptValue* right);
  void BitXor(const ScriptValue* right);
  void ShiftLeft(const ScriptValue* right);
  void ShiftRight(const ScriptValue* right);
  void ShiftRightUnsigned(const ScriptValue* right);
  void Add(const ScriptValue* right);
  void Subtract(const ScriptValue* right);
  void Multiply(const ScriptValue* right);
  // Integer division and remainder by zero raise the script error "Division by zero" and leave
  // the value as it was.
  void Divide(const ScriptValue* right);
  void Remainder(const ScriptValue* right);
  bool Equals(const ScriptValue* right) const;
  void NotEqual(const ScriptValue* right);
  void StrictEqual(const ScriptValue* right);
  void StrictNotEqual(const ScriptValue* right);
  void Less(const ScriptValue* right);
  void LessOrEqual(const ScriptValue* right);
  void Greater(const ScriptValue* right);
  void GreaterOrEqual(const ScriptValue* right);
  void BitNot();
  void LogicalNot();
  void Negate();
  void Increment();
  void Decrement();

 private:
  friend class CScriptEngine;
  void ReleasePayload();
  void Link();
  void Unlink();
  void Arithmetic(const ScriptValue* right, int operation);
  void Compare(const ScriptValue* right, int relation);
};

// An array: element slots that each own a cell or are empty (read as null).
class ScriptArray {
 public:
  explicit ScriptArray(CScriptEngine* engine);
  ScriptArray(const ScriptArray&) = delete;
  ScriptArray& operator=(const ScriptArray&) = delete;

  int32_t referenceCount = 0;
  int32_t length = 0;
  ScriptValue** slots = nullptr;
  CScriptEngine* engine;
  ScriptArray* next = nullptr;
  ScriptArray* previous = nullptr;

  // Frees the cells of slots from n on, resizes the slot buffer to n rounded up to 16 and empties
  // the new slots. False ("Can't realloc array length!" on the console) when memory runs out or n
  // is beyond the engine's limit; the array then keeps its buffer and length.
  bool SetLength(int32_t n);
  int32_t GetCapacity() const { return capacity_; }
  // The element's cell or null for an empty slot or an index out of range.
  ScriptValue* Get(int32_t index) const { return index >= 0 && index < length ? slots[index] : nullptr; }
  // SetLength(0), unlink, delete.
  void Free();

 private:
  friend class CScriptEngine;
  ~ScriptArray() = default;
  int32_t capacity_ = 0;
};

// A binary: shared bytes.
class ScriptBinary {
 public:
  explicit ScriptBinary(CScriptEngine* engine);
  ScriptBinary(const ScriptBinary&) = delete;
  ScriptBinary& operator=(const ScriptBinary&) = delete;

  int32_t referenceCount = 0;
  uint8_t* data = nullptr;
  int32_t size = 0;
  CScriptEngine* engine;
  ScriptBinary* next = nullptr;
  ScriptBinary* previous = nullptr;

  // Resizes the data (new bytes zero). Growing beyond memory or the engine's limit raises
  // "Can't realloc memory for binary data!" and returns false.
  bool SetSize(int32_t n);
  void Free();

 private:
  friend class CScriptEngine;
  ~ScriptBinary() = default;
};

// An object: named fields in their order of creation, names compared byte for byte.
class CScriptObject {
 public:
  explicit CScriptObject(CScriptEngine* engine);
  CScriptObject(const CScriptObject&) = delete;
  CScriptObject& operator=(const CScriptObject&) = delete;
  virtual ~CScriptObject();

  int32_t referenceCount = 0;
  int32_t fieldCount = 0;
  char** fieldNames = nullptr;
  ScriptValue** fieldValues = nullptr;
  CScriptEngine* engine;
  CScriptObject* next = nullptr;
  CScriptObject* previous = nullptr;

  // The first field of that name, or null (always null for the empty name).
  ScriptValue* FindField(const char* name) const;
  ScriptValue* FindFieldSymbol(int32_t symbol) const;
  // Appends a new null field (no check for an existing one); null on failure (error flag set).
  ScriptValue* AddField(const char* name);
  int32_t GetCapacity() const { return capacity_; }

 private:
  friend class CScriptEngine;
  int32_t* fieldSymbols_ = nullptr;  // the engine's symbol of each name, parallel to the names
  int32_t capacity_ = 0;
};

class ScriptScope;

// A named variable owning its value cell.
class ScriptVariable : public ScriptPooled<ScriptVariable> {
 public:
  // A variable without name holding a new null cell, put at the front of the scope.
  explicit ScriptVariable(ScriptScope* scope);
  // The same holding `cell` (a cell of the engine's list, which the variable then owns).
  ScriptVariable(ScriptScope* scope, ScriptValue* cell);
  ScriptVariable(const ScriptVariable&) = delete;
  ScriptVariable& operator=(const ScriptVariable&) = delete;

  const char* name = nullptr;  // the engine's text of the symbol, alive until the engine's reset
  ScriptValue* value = nullptr;
  ScriptVariable* next = nullptr;
  int32_t symbol = -1;

  // Names the variable (it is then found by lookups of its scope).
  void SetName(const char* text);
  void SetSymbol(int32_t symbol);

 private:
  friend class ScriptScope;
  friend class CScriptEngine;
  ~ScriptVariable();
  ScriptScope* scope_;
};

// A scope: the variables of the global text, of a function call or of a timer's code.
class ScriptScope : public ScriptPooled<ScriptScope> {
 public:
  ScriptScope(CScriptEngine* engine, ScriptScope* enclosing);
  ScriptScope(const ScriptScope&) = delete;
  ScriptScope& operator=(const ScriptScope&) = delete;

  ScriptScope* enclosing;
  CScriptEngine* engine;
  ScriptVariable* first = nullptr;

  // Frees every variable, then makes the enclosing scope the engine's current scope.
  void Clear();
  // Clear, then delete the scope.
  void Free();
  // The newest variable of that name (null counts as the empty name), or null.
  ScriptVariable* Find(const char* name) const;
  ScriptVariable* FindSymbol(int32_t symbol) const {
    if (index_) return symbol >= 0 && symbol < indexSize_ ? index_[symbol] : nullptr;
    for (ScriptVariable* v = first; v; v = v->next)
      if (v->symbol == symbol) return v;
    return nullptr;
  }
  // A new variable of that name at the front of the scope.
  ScriptVariable* AddVariable(const char* name);
  ScriptVariable* AddVariableSymbol(int32_t symbol);
  // A new variable owning `cell` (a call's argument); the cell is freed here when that fails.
  ScriptVariable* AddVariableCell(int32_t symbol, ScriptValue* cell);

 private:
  friend class ScriptVariable;
  friend class CScriptEngine;
  ~ScriptScope() = default;
  void Index(ScriptVariable* variable);
  static constexpr int32_t kIndexedSize = 8;  // variables from which a scope keeps an index
  int32_t count_ = 0;  // variables in the list
  // Newest variable per symbol; kept for scopes that grow large (the global one).
  ScriptVariable** index_ = nullptr;
  int32_t indexSize_ = 0;
};
