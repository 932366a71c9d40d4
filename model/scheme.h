// Scheme: the container of one block diagram (a document's root scheme or a macro's inner one):
// its blocks in stepping order, its view points and the variables its parameter texts use, and the
// scheme stream that files, undo snapshots, the clipboard and the engine library share:
//   variables: { wide name, double value }*, int32 0
//   blocks:    { 8-bit class name, int32 record length L, L bytes of the block's Save }*, int32 0
#pragma once
#include <cstdint>
#include <vector>

#include "model/array.h"
#include "model/geometry.h"

class CStream;
namespace blk {
class Block;
class Macro;
class Point;
}
class SchemeVariableTable;
struct SchemeLoadReport;
#ifdef DALV_UI
class CQelPainter;
#endif

class Scheme {
 public:
  static constexpr double kLargestStep = 0.1;

  // Empty; with a null table the scheme creates its own and owns it, else it shares `table`.
  explicit Scheme(SchemeVariableTable* table = nullptr);
  // Destroys every block, then the table when owned.
  ~Scheme();
  Scheme(const Scheme&) = delete;
  Scheme& operator=(const Scheme&) = delete;

  // Destroys every block (destructors only: links between them die with them); variables stay.
  void Clear();

  // The stream: variables when the scheme owns its table or only the selection is written.
  bool Save(CStream* stream, bool selectedOnly);
  // Adds what the stream holds; a paste marks the loaded blocks selected and moves each one that
  // lands within 4 pixels of another block by (8, 8). A failed load removes everything it added.
  // `report` (may be null) receives the block records left out and, after a failure, where the
  // block record stands that could not be read (model/scheme_load_report.h).
  bool Load(CStream* stream, bool paste = false, SchemeLoadReport* report = nullptr);

  // Replaces the blocks (and the variables the scheme owns) with the stream's, every block left
  // where the stream puts it, however close to another: an undo snapshot coming back. A failed
  // restore leaves the scheme without blocks.
  bool Restore(CStream* stream);

  void HitTest(HitInfo& hit);
#ifdef DALV_UI
  // Blocks, their ports, selection frames and visible links; the selection alone for a clipboard
  // picture.
  void Draw(CQelPainter* painter, bool selectedOnly);
#endif
  // The first block whose parameters fail, or null.
  blk::Block* Check();
  // Prepares a run with step dt; the first block that refuses it, or null. It also lays the blocks
  // out in tick order in one array, so that a tick walks memory in order instead of the list.
  blk::Block* Reset(double dt);
  // Ticks every block in list order (through the array while the list is as Reset found it).
  void Tick(double dt);
  // Puts every output value the last Reset gathered into the run's array back into its output
  // (before the block list changes, a block goes, or the scheme does); nothing when none is away.
  void ReturnOutputValues();
  // The smallest largest step of the blocks, never above 0.1.
  double GetMaxDT();
  // Deletes (with their Delete) the selected blocks that are not protected.
  void DeleteSelected();
  // The first view point named `name` (null as ""), except `except`: this scheme's own points
  // first, then the inner schemes' in block order, depth first.
  blk::Point* FindPoint(const char16_t* name, const blk::Point* except);
  // Appends this scheme's points, then the inner schemes' in block order, depth first.
  void CollectPoints(ArrayOf<blk::Point*>& points);
  // The scheme at the top of the tree.
  Scheme* GetRoot();
  // Inner schemes above this one (0 for a root).
  int NestingDepth() const;

  // Path number -1 on every output of this scheme's blocks (inner schemes not included): the path
  // solver's scratch marks.
  void ClearPathNumbers();

  // The block list (blocks join and leave it in their constructor and destructor).
  void AppendBlock(blk::Block* block);
  void UnlinkBlock(blk::Block* block);
  int64_t CountBlocks() const;

  Scheme* parent = nullptr;
  blk::Macro* ownerBlock = nullptr;  // the macro block whose inner scheme this is
  blk::Block* firstBlock = nullptr;
  blk::Block* lastBlock = nullptr;
  blk::Point* firstPoint = nullptr;  // view points in creation order
  blk::Point* lastPoint = nullptr;
  SchemeVariableTable* variables = nullptr;
  bool ownsTable = false;
  // Run loops of this root on the stack (SchemeBusyMark); while above 0 nothing may reset, tick or
  // edit the tree structurally.
  int busyCount = 0;

 private:
  bool LoadVariables(CStream* stream);
  bool LoadBlocks(CStream* stream, bool paste);
  void ConnectLoadedLinks(blk::Block* firstLoaded);

  // Moves the values of every block's outputs into one array in tick order, as they are ticked
  // (outputs whose values stay home when the array cannot be had still work).
  void GatherOutputValues();
  void ForgetTickOrder();

  // The blocks in list order as of the last Reset; valid until a block joins or leaves the list.
  std::vector<blk::Block*> tickOrder_;
  bool tickOrderValid_ = false;
  std::vector<double> gatheredValues_;
  bool valuesGathered_ = false;
};
