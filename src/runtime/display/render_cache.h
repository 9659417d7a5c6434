// Pixels kept from earlier frames for content that did not change: the
// coverage of vector drawings, and the filtered layers of objects with
// filters. Each entry belongs to one display object and holds a key of
// everything that decided its pixels; a lookup with another key misses and
// the next store replaces it. All entries share one budget of bytes, the
// least recently used going first, and an object's entries go with it.
//
// MORVANIS_RENDER_NOCACHE=1 in the environment (or setEnabled(false))
// draws everything afresh, which gives the same pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/pixel_buffer.h"
#include "runtime/raster.h"

namespace rt {

class RenderCache {
 public:
  enum class Kind : uint64_t { Coverage = 0, Layer = 1 };
  struct Entry {
    uint64_t key = 0;
    std::vector<Coverage> coverage;
    std::shared_ptr<const PixelBuffer> layer;
  };
  struct Stats {
    long hits = 0, misses = 0;
    size_t bytes = 0, entries = 0;
  };

  static RenderCache& instance();

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Entries larger than a quarter of the budget are not kept.
  size_t budget() const { return budget_; }
  void setBudget(size_t bytes);

  // The entry of that object and kind if it was stored with key (a hit),
  // else nullptr (a miss).
  const Entry* find(uint64_t renderId, Kind kind, uint64_t key);
  void store(uint64_t renderId, Kind kind, Entry entry);
  void forget(uint64_t renderId);
  void clear();

  Stats stats() const;
  void resetCounts() { hits_ = misses_ = 0; }

 private:
  RenderCache();
  struct Slot {
    Entry entry;
    size_t bytes = 0;
    uint64_t lastUse = 0;
  };
  static uint64_t slotId(uint64_t renderId, Kind kind) { return renderId * 2 + uint64_t(kind); }
  void drop(std::unordered_map<uint64_t, Slot>::iterator it);

  std::unordered_map<uint64_t, Slot> slots_;
  size_t bytes_ = 0, budget_;
  uint64_t clock_ = 0;
  long hits_ = 0, misses_ = 0;
  bool enabled_;
};

}  // namespace rt
