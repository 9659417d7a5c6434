/*
 * Keeps one slot per object and kind in a hash map, with a byte count that equals the sum of the
 * slots' sizes. Callers try find first and, on a miss, draw the content and hand it to store. Each
 * hit or store takes a new clock value, and the eviction loop in setBudget removes the lowest ones
 * until the total fits.
 */
#include "runtime/display/render_cache.h"

#include "runtime/display/retained_frame.h"

namespace rt {

namespace {

// Enough for the drawings and glowing pieces of a busy screen; a full-screen
// layer at 1334 x 750 is 4 MB.
constexpr size_t kDefaultBudget = size_t(24) << 20;

size_t bytesOf(const RenderCache::Entry& e) {
  size_t n = sizeof e;
  for (const Coverage& c : e.coverage) n += sizeof c + c.bytes();
  // A layer of 100 x 50 pixels adds 20000 bytes.
  if (e.layer) n += size_t(e.layer->width()) * size_t(e.layer->height()) * sizeof(uint32_t);
  return n;
}

}  // namespace

RenderCache::RenderCache()
    : budget_(kDefaultBudget), enabled_(!RetainedFrame::requested("MORVANIS_RENDER_NOCACHE")) {}

RenderCache& RenderCache::instance() {
  // Never destroyed: display objects held in other statics forget their entries at exit.
  static RenderCache* cache = new RenderCache();
  return *cache;
}

void RenderCache::setEnabled(bool on) {
  enabled_ = on;
  if (!on) clear();
}

void RenderCache::setBudget(size_t bytes) {
  budget_ = bytes;
  // Bytes above the budget imply at least one slot, so begin() can be dereferenced here.
  while (bytes_ > budget_) {
    auto oldest = slots_.begin();
    for (auto it = slots_.begin(); it != slots_.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    drop(oldest);
  }
}

const RenderCache::Entry* RenderCache::find(uint64_t renderId, Kind kind, uint64_t key) {
  auto it = slots_.find(slotId(renderId, kind));
  if (it == slots_.end() || it->second.entry.key != key) {
    ++misses_;
    return nullptr;
  }
  ++hits_;
  it->second.lastUse = ++clock_;
  // The pointer lasts until this slot is dropped, by a store, forget, clear or eviction; use it
  // before calling those.
  return &it->second.entry;
}

void RenderCache::store(uint64_t renderId, Kind kind, Entry entry) {
  uint64_t id = slotId(renderId, kind);
  // Dropped before the size check, so an outdated entry goes even when its replacement is refused.
  // At the default budget of 24 MB the limit for one entry is 6 MB.
  if (auto it = slots_.find(id); it != slots_.end()) drop(it);
  size_t n = bytesOf(entry);
  if (!enabled_ || n > budget_ / 4) return;
  Slot& s = slots_[id];
  s.entry = std::move(entry);
  s.bytes = n;
  s.lastUse = ++clock_;
  bytes_ += n;
  // Setting the same budget again runs the eviction. The new entry survives it, being the most
  // recently used and at most a quarter of the budget.
  if (bytes_ > budget_) setBudget(budget_);
}

void RenderCache::forget(uint64_t renderId) {
  // Each object owns two neighbouring slot ids: render id 7 has 14 for coverage and 15 for its
  // layer.
  for (Kind k : {Kind::Coverage, Kind::Layer})
    if (auto it = slots_.find(slotId(renderId, k)); it != slots_.end()) drop(it);
}

void RenderCache::clear() {
  slots_.clear();
  bytes_ = 0;
}

void RenderCache::drop(std::unordered_map<uint64_t, Slot>::iterator it) {
  bytes_ -= it->second.bytes;
  slots_.erase(it);
}

RenderCache::Stats RenderCache::stats() const { return {hits_, misses_, bytes_, slots_.size()}; }

}  // namespace rt
