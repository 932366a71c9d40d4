// Block ports and the links between them: an input reads at most one output and owns the route
// of its link; an output knows nothing of its readers. Every signal is one double per step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "model/geometry.h"

class CStream;
#ifdef DALV_UI
class CQelPainter;
#endif

namespace blk {

class Block;
class Output;

// A pointer field of a port that reads and writes like the plain pointer it holds, and tells its
// port when it changes: so every input keeps one resolved pointer to the value it reads, and a
// block's Tick reads an input with one load.
template <typename T, typename Port>
class PortPointer {
 public:
  explicit PortPointer(Port* port) : port_(port) {}
  PortPointer(const PortPointer&) = delete;
  PortPointer& operator=(const PortPointer& other) { return *this = other.pointer_; }
  PortPointer& operator=(T* pointer) {
    if (pointer != pointer_) {
      T* old = pointer_;
      pointer_ = pointer;
      port_->PointerChanged(old, pointer);
    }
    return *this;
  }
  PortPointer& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }
  operator T*() const { return pointer_; }
  T* operator->() const { return pointer_; }
  T& operator*() const { return *pointer_; }
  T* get() const { return pointer_; }

 private:
  friend Port;
  T* pointer_ = nullptr;
  Port* port_;
};

// The ports of a block in index order, with the operations of a vector that blocks use. The first
// kInline ports live inside the list itself (so inside the block) and the rest in one allocation:
// a Tick reads port 0 or 1 with one load from its block, never through a separate array. Growth
// throws std::bad_alloc as a vector's does.
template <typename T>
class PortList {
 public:
  static constexpr uint32_t kInline = 2;

  // Walks the ports in index order; dereferences to the port pointer.
  class Iterator {
   public:
    Iterator(const PortList* list, size_t index) : list_(list), index_(index) {}
    T* operator*() const { return (*list_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    Iterator operator+(ptrdiff_t n) const { return Iterator(list_, index_ + n); }
    ptrdiff_t operator-(const Iterator& other) const {
      return static_cast<ptrdiff_t>(index_) - static_cast<ptrdiff_t>(other.index_);
    }
    bool operator==(const Iterator& other) const { return index_ == other.index_; }
    bool operator!=(const Iterator& other) const { return index_ != other.index_; }

   private:
    friend class PortList;
    const PortList* list_;
    size_t index_;
  };

  PortList() = default;
  ~PortList() { std::free(rest_); }
  PortList(const PortList&) = delete;
  PortList& operator=(const PortList&) = delete;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return kInline + restCapacity_; }
  T* operator[](size_t i) const { return i < kInline ? inline_[i] : rest_[i - kInline]; }
  T* at(size_t i) const {
    if (i >= size_) throw std::out_of_range("port index");
    return (*this)[i];
  }
  T* front() const { return inline_[0]; }
  T* back() const { return (*this)[size_ - 1]; }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size_); }

  void push_back(T* port) {
    if (size_ >= kInline && size_ - kInline == restCapacity_) GrowRest();
    Slot(size_++) = port;
  }
  void erase(const Iterator& position) {
    for (size_t i = position.index_; i + 1 < size_; ++i) Slot(i) = Slot(i + 1);
    Slot(--size_) = nullptr;
  }
  void swap(size_t a, size_t b) {
    T* first = Slot(a);
    Slot(a) = Slot(b);
    Slot(b) = first;
  }

 private:
  T*& Slot(size_t i) { return i < kInline ? inline_[i] : rest_[i - kInline]; }

  void GrowRest() {
    if (restCapacity_ > UINT32_MAX / 4) throw std::bad_alloc();
    const uint32_t wanted = restCapacity_ ? restCapacity_ * 2 : kInline;
    T** grown = static_cast<T**>(std::realloc(rest_, wanted * sizeof(T*)));
    if (!grown) throw std::bad_alloc();
    rest_ = grown;
    restCapacity_ = wanted;
  }

  T* inline_[kInline] = {};
  T** rest_ = nullptr;  // ports kInline and up
  uint32_t size_ = 0;
  uint32_t restCapacity_ = 0;
};

class Input {
 public:
  // Appends a new input to `block` (texts copied; null stays null), unconnected, with the
  // default route of its index.
  Input(Block* block, const char16_t* name, const char16_t* description);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The direct value when set; else the connected output's value (through its value pointer when
  // set); else 0.
  inline double GetValue() const;
  bool IsConnected() const { return connected != nullptr; }

  // The link record: int32 source id (0 = unconnected, and the record ends), then int32 output
  // index, route x1, x2, y. Load fills only the stored source fields; the scheme loader connects.
  bool Save(CStream* stream) const;
  bool Load(CStream* stream);

  // The link's corners from the output connector to this input's connector: 4 for a forward link,
  // 6 for one that goes back; 0 when unconnected.
  int GetRoute(SchemePoint corners[6]) const;
  // Whether a segment of the link, widened by 2 pixels, meets the area.
  bool IsLinkVisible(const SchemeRect& area) const;
#ifdef DALV_UI
  // The same for the area the painter's device context is painting (its clip box).
  bool IsLinkVisible(CQelPainter* painter) const;
#endif
  // The connector (filters anything, inputs) and the link runs (anything, links).
  void HitTest(HitInfo& hit);
  // The connector in scheme pixels.
  SchemePoint GetConnector() const;
  void SetName(const char16_t* text);
  void SetDescription(const char16_t* text);

  int32_t sourceId = 0;           // stored while a scheme loads
  int32_t sourceOutputIndex = 0;  // stored while a scheme loads
  Block* block;
  int32_t index;
  char16_t* name = nullptr;         // owned
  char16_t* description = nullptr; // owned
  int32_t connectorY = 0;           // from the block's top
  PortPointer<Output, Input> connected{this};
  PortPointer<double, Input> directValue{this};  // forces the value read, whatever is connected
  bool highlighted = false;
  int32_t routeX1;  // run out of the output connector
  int32_t routeX2;  // last vertical run of a backward link, from the input connector
  int32_t routeY;   // return run of a backward link, from the output connector

 private:
  friend class Block;
  friend class Output;
  friend class PortPointer<Output, Input>;
  friend class PortPointer<double, Input>;
  void PointerChanged(Output* from, Output* to);
  void PointerChanged(double*, double*) { Resolve(); }
  // Points `source` at what GetValue returns: the direct value, the connected output's value (or
  // what its value pointer holds), or a zero; and tells the block.
  void Resolve();

  const double* source;
  Input* previousReader = nullptr;  // the readers of the connected output, in no order
  Input* nextReader = nullptr;
};

// An output's value, as its block writes it and its readers read it. It lives in the output, except
// while its scheme runs with the values of all its outputs gathered into one array in tick order (so
// a tick walks them front to back); reads and writes always go to where it is.
class MovableValue {
 public:
  MovableValue() = default;
  MovableValue(const MovableValue&) = delete;
  MovableValue& operator=(const MovableValue&) = delete;
  operator double() const { return *slot_; }
  MovableValue& operator=(double v) {
    *slot_ = v;
    return *this;
  }
  MovableValue& operator+=(double v) {
    *slot_ += v;
    return *this;
  }
  double* Slot() const { return slot_; }
  bool IsHome() const { return slot_ == &home_; }

 private:
  friend class Output;
  double home_ = 0.0;
  double* slot_ = &home_;
};

class Output {
 public:
  // Appends a new output to `block` (texts copied), value 0, path number -1.
  Output(Block* block, const char16_t* name, const char16_t* description);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Disconnects every input of the owning block's scheme that reads this output.
  void DisconnectReaders();
  // Moves the value (copied) into `slot`, or back into the output; readers and the block follow.
  void MoveValueTo(double* slot);
  void MoveValueHome();
  // The connector in scheme pixels.
  SchemePoint GetConnector() const;
  void SetName(const char16_t* text);
  void SetDescription(const char16_t* text);

  Block* block;
  int32_t index;
  char16_t* name = nullptr;          // owned
  char16_t* description = nullptr;  // owned
  int32_t connectorY = 0;            // from the block's top
  MovableValue value;                // set by the block's Tick
  PortPointer<double, Output> valuePointer{this};  // when set, readers see this instead of value
  double forcedValue = 0.0;          // a value held from outside until the next reset
  int32_t pathNumber = -1;           // working number of the path solver

 private:
  friend class Input;
  friend class PortPointer<double, Output>;
  void PointerChanged(double*, double*);
  void ResolveReaders();
  // Tells the block where the value is now.
  void PublishSlot();

  Input* firstReader = nullptr;  // the inputs whose `connected` is this output
};

// The corners of a link route from the output connector `from` to the input connector `to`: 4 for a
// forward link (to.x >= from.x), 6 for a backward one; the route fields as in Input.
int LinkRouteCorners(SchemePoint from, SchemePoint to, int32_t x1, int32_t x2, int32_t y, SchemePoint corners[6]);
#ifdef DALV_UI
// Draws that polyline with the painter's current pen.
void DrawLinkRoute(CQelPainter* painter, SchemePoint from, SchemePoint to, int32_t x1, int32_t x2, int32_t y);
#endif

inline double Input::GetValue() const { return *source; }

}  // namespace blk
