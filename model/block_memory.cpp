// Block memory (see block_memory.h): size classes of 16 bytes up to kLargestPooled, each with a
// list of freed places, cut from pieces of a few megabytes; larger blocks go to the general heap.
// Each piece keeps beside it the class of every place it gave out, so a delete without a size (a
// constructor that threw) finds it, and the blocks themselves carry nothing extra.
#include "model/block_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define DALV_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DALV_BLOCKS_FROM_HEAP 1
#endif
#endif

namespace blk {

#ifndef DALV_BLOCKS_FROM_HEAP
namespace {

constexpr size_t kGranule = 16;  // alignment of every block and step of the classes
constexpr size_t kClassCount = 256;
constexpr size_t kLargestPooled = (kClassCount - 1) * kGranule;  // bigger blocks are rare
// Pieces grow from the first to the largest, doubling: a small program keeps little, and a large
// scheme lies in few pieces.
constexpr size_t kFirstPieceBytes = size_t{1} << 18;
constexpr size_t kLargestPieceBytes = size_t{1} << 23;
constexpr size_t kPieceAlignment = 64;  // a cache line

struct Piece {
  void* memory;      // as the general heap gave it
  uintptr_t start;   // the first place, aligned
  size_t bytes;
  uint8_t* classes;  // of each place given out, by its first granule
};

struct FreePlace {
  FreePlace* next;
};

struct Pool {
  std::mutex lock;
  FreePlace* freed[kClassCount] = {};
  std::vector<Piece*> pieces;  // by start
  Piece* current = nullptr;
  size_t used = 0;  // bytes of the current piece given out
  size_t nextPieceBytes = kFirstPieceBytes;
  size_t liveBlocks = 0;
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // never destroyed: blocks may outlive static destruction
  return *pool;
}

// At the end of the program, or when the engine library is unloaded, the pieces go back to the
// general heap unless a block still lives in one (a host that loads and unloads the library would
// otherwise lose them each time).
struct PiecesReturnedAtExit {
  ~PiecesReturnedAtExit() { ReleaseUnusedBlockMemory(); }
} g_piecesReturnedAtExit;

// The piece holding `address`, or null.
Piece* FindPiece(Pool& pool, uintptr_t address) {
  auto after = std::upper_bound(pool.pieces.begin(), pool.pieces.end(), address,
                                [](uintptr_t a, const Piece* p) { return a < p->start; });
  if (after == pool.pieces.begin()) return nullptr;
  Piece* piece = *(after - 1);
  return address - piece->start < piece->bytes ? piece : nullptr;
}

bool StartPiece(Pool& pool) {
  const size_t bytes = pool.nextPieceBytes;
  Piece* piece = new (std::nothrow) Piece;
  uint8_t* classes = new (std::nothrow) uint8_t[bytes / kGranule];
  char* memory = static_cast<char*>(std::malloc(bytes + kPieceAlignment));
  bool listed = false;
  if (piece && classes && memory) {
    try {
      pool.pieces.reserve(pool.pieces.size() + 1);
      listed = true;
    } catch (const std::exception&) {
    }
  }
  if (!listed) {
    delete piece;
    delete[] classes;
    std::free(memory);
    return false;
  }
  const uintptr_t raw = reinterpret_cast<uintptr_t>(memory);
  piece->memory = memory;
  piece->start = (raw + kPieceAlignment - 1) / kPieceAlignment * kPieceAlignment;
  piece->bytes = bytes;
  piece->classes = classes;
  auto at = std::upper_bound(pool.pieces.begin(), pool.pieces.end(), piece->start,
                             [](uintptr_t a, const Piece* p) { return a < p->start; });
  pool.pieces.insert(at, piece);  // kept until no block lives in any piece
  pool.current = piece;
  pool.used = 0;
  pool.nextPieceBytes = std::min(bytes * 2, kLargestPieceBytes);
  return true;
}

}  // namespace

bool BlockMemoryIsPooled() { return true; }

void* AllocateBlockMemory(size_t size) noexcept {
  if (size == 0) size = 1;
  if (size > SIZE_MAX - kGranule) return nullptr;
  const size_t placeBytes = (size + kGranule - 1) / kGranule * kGranule;
  if (placeBytes <= kLargestPooled) {
    const size_t sizeClass = placeBytes / kGranule;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> hold(pool.lock);
    if (FreePlace* place = pool.freed[sizeClass]) {
      pool.freed[sizeClass] = place->next;
      ++pool.liveBlocks;
      return place;
    }
    // The rest of an old piece stays unused: less than one block's worth.
    if ((!pool.current || pool.current->bytes - pool.used < placeBytes) && !StartPiece(pool)) return nullptr;
    Piece* piece = pool.current;
    piece->classes[pool.used / kGranule] = static_cast<uint8_t>(sizeClass);
    void* place = reinterpret_cast<void*>(piece->start + pool.used);
    pool.used += placeBytes;
    ++pool.liveBlocks;
    return place;
  }
  return std::malloc(size);
}

void FreeBlockMemory(void* memory) noexcept {
  if (!memory) return;
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> hold(pool.lock);
  const uintptr_t address = reinterpret_cast<uintptr_t>(memory);
  if (Piece* piece = FindPiece(pool, address)) {
    const uint8_t sizeClass = piece->classes[(address - piece->start) / kGranule];
    FreePlace* freed = static_cast<FreePlace*>(memory);
    freed->next = pool.freed[sizeClass];
    pool.freed[sizeClass] = freed;
    --pool.liveBlocks;
    return;
  }
  std::free(memory);
}

bool ReleaseUnusedBlockMemory() {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> hold(pool.lock);
  if (pool.liveBlocks) return false;
  for (Piece* piece : pool.pieces) {
    std::free(piece->memory);
    delete[] piece->classes;
    delete piece;
  }
  pool.pieces.clear();
  std::fill(std::begin(pool.freed), std::end(pool.freed), nullptr);
  pool.current = nullptr;
  pool.used = 0;
  pool.nextPieceBytes = kFirstPieceBytes;
  return true;
}

#else

bool BlockMemoryIsPooled() { return false; }

void* AllocateBlockMemory(size_t size) noexcept {
  // SIZE_MAX stays refused as in the pooled build (malloc might round it into a small request).
  return size > SIZE_MAX / 2 ? nullptr : std::malloc(size ? size : 1);
}

void FreeBlockMemory(void* memory) noexcept { std::free(memory); }

bool ReleaseUnusedBlockMemory() { return true; }

#endif

}  // namespace blk
