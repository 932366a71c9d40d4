// Block ports and the links between them: an input reads at most one output and owns the route
// of its link; an output knows nothing of its readers. Every signal is one double per step.
#pragma once
#include <cstddef>
#include <cstdint>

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
  friend class Output;
  friend class PortPointer<Output, Input>;
  friend class PortPointer<double, Input>;
  void PointerChanged(Output* from, Output* to);
  void PointerChanged(double*, double*) { Resolve(); }
  // Points `source` at what GetValue returns: the direct value, the connected output's value (or
  // what its value pointer holds), or a zero.
  void Resolve();

  const double* source;
  Input* previousReader = nullptr;  // the readers of the connected output, in no order
  Input* nextReader = nullptr;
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
  // The connector in scheme pixels.
  SchemePoint GetConnector() const;
  void SetName(const char16_t* text);
  void SetDescription(const char16_t* text);

  Block* block;
  int32_t index;
  char16_t* name = nullptr;          // owned
  char16_t* description = nullptr;  // owned
  int32_t connectorY = 0;            // from the block's top
  double value = 0.0;                // set by the block's Tick
  PortPointer<double, Output> valuePointer{this};  // when set, readers see this instead of value
  double forcedValue = 0.0;          // a value held from outside until the next reset
  int32_t pathNumber = -1;           // working number of the path solver

 private:
  friend class Input;
  friend class PortPointer<double, Output>;
  void PointerChanged(double*, double*);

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
