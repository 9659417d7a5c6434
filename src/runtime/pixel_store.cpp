// The pixel buffer's storage: the stores clones share until a write, the
// packed form, and the writes put off until the pixels are used.
#include "runtime/pixel_buffer.h"

#include <algorithm>

#include "runtime/memory.h"

namespace rt {

// The body reads data and not pixels, which has already been moved from. The destructor subtracts
// data's size as it is then, so the count balances only if data keeps its length for the store's
// whole life.
PixelBuffer::Store::Store(std::vector<uint32_t> pixels, const char* owner_) : data(std::move(pixels)), owner(owner_) {
  countPixelBytes(owner, int64_t(data.size() * sizeof(uint32_t)));
}

PixelBuffer::Store::~Store() { countPixelBytes(owner, -int64_t(data.size() * sizeof(uint32_t))); }

// The copy counts under whoever writes it, else where the pixels came from.
void PixelBuffer::unshare() {
  // Copies even when no clone shares the store. Clones holding the old store keep it untouched,
  // and pixels_ must not be null here.
  const char* owner = MemoryOwner::current();
  pixels_ = std::make_shared<Store>(pixels_->data, owner ? owner : pixels_->owner);
}

void PixelBuffer::writeWhenUsed(Write write) {
  if (!hasPixels() || !write) return;
  // The owner is noted now because the write runs later, in settle(), when another owner may be
  // current.
  pending_.push_back({std::move(write), MemoryOwner::current()});
}

namespace {

constexpr uint32_t kRunBit = 0x80000000u;
constexpr size_t kShortestRun = 3;

// A word with the top bit set is a run: its low bits are the count and one pixel follows.
// Otherwise the word counts the literal pixels after it. A A A A B C packs to 0x80000004, A, 2, B,
// C.
std::vector<uint32_t> packRuns(const std::vector<uint32_t>& pixels) {
  std::vector<uint32_t> out;
  const size_t n = pixels.size();
  size_t literalStart = 0, i = 0;
  auto flushLiterals = [&](size_t end) {
    if (end == literalStart) return;
    out.push_back(uint32_t(end - literalStart));
    out.insert(out.end(), pixels.begin() + long(literalStart), pixels.begin() + long(end));
  };
  while (i < n) {
    size_t j = i + 1;
    while (j < n && pixels[j] == pixels[i]) ++j;
    if (j - i >= kShortestRun) {
      flushLiterals(i);
      out.push_back(kRunBit | uint32_t(j - i));
      out.push_back(pixels[i]);
      literalStart = j;
    }
    // A run shorter than kShortestRun leaves literalStart alone, so its pixels join the literals
    // still waiting to be flushed.
    i = j;
  }
  flushLiterals(n);
  out.shrink_to_fit();
  return out;
}

std::vector<uint32_t> unpackRuns(const std::vector<uint32_t>& runs, size_t size) {
  std::vector<uint32_t> out(size);
  size_t at = 0;
  for (size_t i = 0; i < runs.size() && at < size;) {
    const uint32_t word = runs[i++];
    const size_t count = std::min<size_t>(word & ~kRunBit, size - at);
    if (word & kRunBit) {
      std::fill_n(out.begin() + long(at), count, runs[i++]);
    } else {
      std::copy_n(runs.begin() + long(i), count, out.begin() + long(at));
      // Steps over the full literal length, not the clipped count.
      i += word & ~kRunBit;
    }
    at += count;
  }
  return out;
}

}  // namespace

PixelBuffer::Packed::Packed(std::vector<uint32_t> runs_, const char* owner_) : runs(std::move(runs_)), owner(owner_) {
  countPackedPixelBytes(owner, int64_t(runs.size() * sizeof(uint32_t)));
}

PixelBuffer::Packed::~Packed() { countPackedPixelBytes(owner, -int64_t(runs.size() * sizeof(uint32_t))); }

void PixelBuffer::pack() {
  if (needsSettling()) settle();
  if (!pixels_) return;
  // An existing packed form is reused without comparing it, so whatever changes the pixels has to
  // drop packed_.
  if (!packed_) packed_ = std::make_shared<const Packed>(packRuns(pixels_->data), pixels_->owner);
  pixels_.reset();
}

void PixelBuffer::releaseUnpacked() {
  if (packed_ && pending_.empty()) pixels_.reset();
}

void PixelBuffer::settle() const {
  auto& self = const_cast<PixelBuffer&>(*this);
  const uint64_t version = version_;
  if (!pixels_ && packed_)
    self.pixels_ = std::make_shared<Store>(unpackRuns(packed_->runs, size_t(width_) * size_t(height_)), packed_->owner);
  std::vector<PendingWrite> writes;
  // Emptying pending_ first means a write that touches this buffer does not find itself still
  // queued.
  writes.swap(self.pending_);
  for (const PendingWrite& w : writes) {
    const MemoryOwner owner(w.owner);
    w.write(self);
  }
  // The writes carried out here leave version_ as it was before settling.
  self.version_ = version;
}

}  // namespace rt
