// The 19 exports of the engine library. Every export takes null handles, catches whatever the
// engine throws and answers with its neutral result: nothing may unwind into a host.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "lib/dalvlib.h"
#include "lib/loader.h"
#include "lib/name_list.h"
#include "model/array.h"
#include "model/block.h"
#include "model/points.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/variables.h"
#ifdef _WIN32
#include "platform/wide.h"
#endif

using dalvlib::LoadedScheme;

namespace {

// Turns C calls into work on the engine's C++ objects. A handle is the object's own address under
// another type, so a null stays null and no table of live handles exists. A load yields a
// LoadedScheme whose prepared flag starts false; a reset sets the flag and a tick obeys it. Point
// handles lead into the scheme that owns them, so they end with it. The A calls convert their text
// to UTF-16 first and then meet the W calls in the same engine functions and name-list writers.
LoadedScheme* AsScheme(DalvScheme* handle) { return reinterpret_cast<LoadedScheme*>(handle); }
DalvScheme* AsHandle(LoadedScheme* scheme) { return reinterpret_cast<DalvScheme*>(scheme); }
blk::Point* AsPoint(DalvPoint* handle) { return reinterpret_cast<blk::Point*>(handle); }
DalvPoint* AsHandle(blk::Point* point) { return reinterpret_cast<DalvPoint*>(point); }

#ifdef _WIN32
const char16_t* FromHost(const DalvWChar* text) { return AsU16(text); }
char16_t* FromHost(DalvWChar* text) { return AsU16(text); }
#else
const char16_t* FromHost(const DalvWChar* text) { return text; }
char16_t* FromHost(DalvWChar* text) { return text; }
#endif

// Runs `body` and gives its result, or `fallback` when it throws.
template <typename Result, typename Body>
Result Guarded(Result fallback, Body body) {
  // The body must return a value, so calls with nothing to report, such as a tick or a free,
  // return a dummy 0. Objects made inside the body are destroyed before the fallback is returned,
  // so a ConvertedName there frees its text even on a throw.
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

// An A text converted for the engine; null when the conversion fails. Frees its text.
class ConvertedName {
 public:
  // A null text stays null without a conversion, so get() has one failure value for both cases and
  // callers need a single test.
  explicit ConvertedName(const char* text) : text_(text ? Cp1251ToWide(text) : nullptr) {}
  ~ConvertedName() { std::free(text_); }
  // A copy would hold the same buffer and free it a second time.
  ConvertedName(const ConvertedName&) = delete;
  ConvertedName& operator=(const ConvertedName&) = delete;
  const char16_t* get() const { return text_; }

 private:
  char16_t* text_;
};

LoadedScheme* LoadFromFile(const char16_t* path) {
  // Only a failed open is reported here, with the path; later failures write their own message in
  // LoadSchemeFromStream. Once open, the file belongs to LoadSchemeFromFile, which closes it, so
  // it must not be closed here.
  FILE* file = dalvlib::OpenSchemeFile(path);
  if (!file) {
    dalvlib::WriteLoadFileMessage(path);
    return nullptr;
  }
  return dalvlib::LoadSchemeFromFile(file);
}

std::vector<const char16_t*> PointNames(Scheme* scheme) {
  ArrayOf<blk::Point*> points;
  scheme->CollectPoints(points);
  std::vector<const char16_t*> names;
  names.reserve(static_cast<size_t>(points.count));
  // The pointers are borrowed from the points, not copied, so the vector must be used up before
  // the scheme changes or is freed. Null and empty names go in as well; the list writers skip
  // them.
  for (int64_t i = 0; i < points.count; ++i) names.push_back(points.items[i]->name);
  return names;
}

std::vector<const char16_t*> VariableNames(Scheme* scheme) {
  std::vector<const char16_t*> names;
  // A scheme may have no variable list at all, which reads as an empty one. The names are borrowed
  // and come in the order of the linked list.
  for (SchemeVariable* v = scheme->variables ? scheme->variables->first : nullptr; v; v = v->next) {
    names.push_back(v->name);
  }
  return names;
}

// A null name reads as the empty text, like a variable without a name.
SchemeVariable* FindVariable(Scheme* scheme, const char16_t* name) {
  if (!scheme->variables) return nullptr;
  return scheme->variables->Find(name ? name : u"");
}

double GetVariable(DalvScheme* handle, const char16_t* name) {
  SchemeVariable* v = FindVariable(AsScheme(handle), name);
  return v ? v->value : 0.0;
}

bool SetVariable(DalvScheme* handle, const char16_t* name, double value) {
  SchemeVariable* v = FindVariable(AsScheme(handle), name);
  if (!v) return false;  // variables are never created here
  // Only the stored number changes here; no block is touched.
  v->value = value;
  return true;
}

}  // namespace

extern "C" {

DalvScheme* DALVLIB_CALL LoadDalvSchemeW(const DalvWChar* path) {
  if (!path) return nullptr;
  return Guarded<DalvScheme*>(nullptr, [&] { return AsHandle(LoadFromFile(FromHost(path))); });
}

DalvScheme* DALVLIB_CALL LoadDalvSchemeA(const char* path) {
  if (!path) return nullptr;
  return Guarded<DalvScheme*>(nullptr, [&]() -> DalvScheme* {
    ConvertedName wide(path);
    if (!wide.get()) return nullptr;
    FILE* file = dalvlib::OpenSchemeFile(wide.get());
    if (!file) {
      // Reports the caller's original bytes rather than the converted text, so on Windows the path
      // is printed without a trip through UTF-16.
      dalvlib::WriteLoadFileMessageA(path);
      return nullptr;
    }
    return AsHandle(dalvlib::LoadSchemeFromFile(file));
  });
}

DalvScheme* DALVLIB_CALL LoadDalvSchemeFromMemory(const void* data, size_t size) {
  return Guarded<DalvScheme*>(nullptr, [&] {
    CMemoryStream stream;
    // A null pointer reads as no bytes at all: the signature cannot be read.
    if (data) {
      // The stream counts in signed 64 bits, so a larger size is capped instead of turning
      // negative: 2^63 becomes 2^63 - 1. Where size_t has 32 bits the cap is never reached.
      uint64_t largest = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
      stream.AttachReadOnly(data, static_cast<int64_t>(size < largest ? size : largest));
    }
    LoadedScheme* scheme = dalvlib::LoadSchemeFromStream(&stream);
    stream.Clear();  // the bytes stay the caller's
    return AsHandle(scheme);
  });
}

void DALVLIB_CALL FreeDalvScheme(DalvScheme* scheme) {
  if (!scheme) return;
  Guarded<int>(0, [&] {
    // Deleted as a LoadedScheme, the type the loader allocated, so the rename records go too.
    // Point handles taken from this scheme dangle from here on.
    delete AsScheme(scheme);
    return 0;
  });
}

DalvBool DALVLIB_CALL ResetDalvScheme(DalvScheme* handle, double dt) {
  if (!handle) return false;
  return Guarded(false, [&] {
    LoadedScheme* scheme = AsScheme(handle);
    // A refused check resets nothing: a run already prepared goes on ticking as it was.
    for (blk::Block* block = scheme->firstBlock; block; block = block->next) {
      // Mind the opposite senses: CheckParams returns true when content, while Check and Reset
      // return something non-null when they refuse. All the checks come before Reset, so a refusal
      // found here leaves prepared as it was.
      if (!block->CheckParams()) return false;
      Scheme* inner = block->GetInnerScheme();
      if (inner && inner->Check()) return false;
    }
    // Past the checks, the outcome of Reset replaces the flag. If Reset itself refuses, an earlier
    // run is no longer prepared and ticks do nothing until a later reset succeeds.
    scheme->prepared = scheme->Reset(dt) == nullptr;
    return scheme->prepared;
  });
}

void DALVLIB_CALL TickDalvScheme(DalvScheme* handle, double dt) {
  if (!handle) return;
  LoadedScheme* scheme = AsScheme(handle);
  if (!scheme->prepared) return;
  Guarded<int>(0, [&] {
    scheme->Tick(dt);
    return 0;
  });
}

double DALVLIB_CALL GetDalvMaxDT(DalvScheme* handle) {
  if (!handle) return 0.0;
  // Macro blocks answer for their inner schemes.
  return Guarded(0.0, [&] { return AsScheme(handle)->GetMaxDT(); });
}

DalvPoint* DALVLIB_CALL GetDalvPointW(DalvScheme* scheme, const DalvWChar* name) {
  if (!scheme || !name) return nullptr;
  // Goes through LoadedScheme's own lookup rather than Scheme::FindPoint, so a point renamed at
  // the load is still found by the name in the file.
  return Guarded<DalvPoint*>(nullptr, [&] { return AsHandle(AsScheme(scheme)->FindPointByName(FromHost(name))); });
}

DalvPoint* DALVLIB_CALL GetDalvPointA(DalvScheme* scheme, const char* name) {
  if (!scheme || !name) return nullptr;
  return Guarded<DalvPoint*>(nullptr, [&]() -> DalvPoint* {
    ConvertedName wide(name);
    if (!wide.get()) return nullptr;
    return AsHandle(AsScheme(scheme)->FindPointByName(wide.get()));
  });
}

double DALVLIB_CALL GetDalvPointValue(DalvPoint* point) {
  // A point shows what its input receives; with no input there is nothing to read and the answer
  // is 0.
  if (!point || AsPoint(point)->inputs.empty()) return 0.0;
  return AsPoint(point)->GetValue();
}

DalvBool DALVLIB_CALL SetDalvPointValue(DalvPoint* point, double value) {
  if (!point || AsPoint(point)->inputs.empty()) return false;
  // The value is forced on the output that feeds the first input, not on the point, so an
  // unconnected point has nothing to force and gives false.
  blk::Output* source = AsPoint(point)->inputs[0]->connected;
  if (!source) return false;
  // Every reader of the output sees the forced value until a reset clears the value pointer.
  source->forcedValue = value;
  // The pointer leads to a field of the same output, so the forced value lives exactly as long as
  // its reader needs it. A second call just replaces the number.
  source->valuePointer = &source->forcedValue;
  return true;
}

size_t DALVLIB_CALL GetDalvPointListW(DalvScheme* scheme, DalvWChar* buffer, size_t length) {
  if (!scheme) return 0;
  // A null buffer passes through and makes the writer answer with a size. For the names "A" and
  // "BC" that is 1 + 2 + 3 = 6, while the list itself takes 5 characters. With a length of 4 only
  // "A" fits, since "BC" would need its separator and the terminator too, and the result is 2.
  return Guarded<size_t>(0, [&] { return dalvlib::WriteNameList(PointNames(AsScheme(scheme)), FromHost(buffer), length); });
}

size_t DALVLIB_CALL GetDalvPointListA(DalvScheme* scheme, char* buffer, size_t length) {
  if (!scheme) return 0;
  // The size query counts every non-empty name, even one Windows-1251 cannot spell, so the list
  // may come out shorter than the query: for "Kα" alone the query gives 4 and the write gives 1,
  // the terminator.
  return Guarded<size_t>(0, [&] { return dalvlib::WriteNameListA(PointNames(AsScheme(scheme)), buffer, length); });
}

double DALVLIB_CALL GetDalvVarW(DalvScheme* scheme, const DalvWChar* name) {
  if (!scheme) return 0.0;
  // A null name is passed on and looked up as the empty text.
  return GetVariable(scheme, FromHost(name));
}

double DALVLIB_CALL GetDalvVarA(DalvScheme* scheme, const char* name) {
  if (!scheme) return 0.0;
  return Guarded(0.0, [&] {
    ConvertedName wide(name);
    // A failed conversion gives the same 0 as an unknown name or a variable that holds 0. The
    // lookup must stay inside the body, while the converted text is alive.
    return wide.get() ? GetVariable(scheme, wide.get()) : 0.0;
  });
}

DalvBool DALVLIB_CALL SetDalvVarW(DalvScheme* scheme, const DalvWChar* name, double value) {
  if (!scheme) return false;
  return SetVariable(scheme, FromHost(name), value);
}

DalvBool DALVLIB_CALL SetDalvVarA(DalvScheme* scheme, const char* name, double value) {
  if (!scheme) return false;
  return Guarded(false, [&] {
    ConvertedName wide(name);
    return wide.get() ? SetVariable(scheme, wide.get(), value) : false;
  });
}

size_t DALVLIB_CALL GetDalvVarListW(DalvScheme* scheme, DalvWChar* buffer, size_t length) {
  if (!scheme) return 0;
  return Guarded<size_t>(0, [&] { return dalvlib::WriteNameList(VariableNames(AsScheme(scheme)), FromHost(buffer), length); });
}

size_t DALVLIB_CALL GetDalvVarListA(DalvScheme* scheme, char* buffer, size_t length) {
  if (!scheme) return 0;
  return Guarded<size_t>(0, [&] { return dalvlib::WriteNameListA(VariableNames(AsScheme(scheme)), buffer, length); });
}

}  // extern "C"
