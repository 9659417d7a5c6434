/*
 * Keeps a running count of pixel bytes per owner name and turns it into a memory report. A
 * MemoryOwner sets the current name for its scope, and the counting functions add signed amounts
 * to a locked ledger. memoryByOwner merges the ledger into lines and adds the figures of the
 * render cache, the rasteriser and the sounds; memoryReport prints them and sets their sum against
 * the heap.
 */
#include "runtime/memory.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

#include "runtime/coverage.h"
#include "runtime/display/render_cache.h"
#include "runtime/sound.h"

namespace rt {
namespace {

// Bytes by owner's name. Names are the program's own literals, so a
// pointer finds its entry; the report merges equal names.
using Counts = std::vector<std::pair<const char*, int64_t>>;

struct Ledger {
  std::mutex lock;
  Counts pixels;
  Counts packed;
};

// Compares addresses, not text, so equal names stored at two addresses keep separate entries until
// listInto merges them.
void count(Counts& counts, const char* owner, int64_t bytes) {
  if (!owner) owner = "other";
  for (auto& [name, n] : counts)
    if (name == owner) {
      n += bytes;
      return;
    }
  counts.emplace_back(owner, bytes);
}

void listInto(std::vector<MemoryLine>& lines, const Counts& counts, const std::string& prefix) {
  for (const auto& [name, n] : counts) {
    const std::string owner = prefix + name;
    auto same = std::find_if(lines.begin(), lines.end(), [&](const MemoryLine& l) { return l.owner == owner; });
    if (same == lines.end()) same = lines.insert(lines.end(), {owner, 0});
    // A negative count wraps in the cast and wraps back in the sum: entries of 300 and -100 under
    // one name give 200.
    same->bytes += uint64_t(n);
  }
  // Waits until all entries are merged, since those of one name may cancel out to zero.
  lines.erase(std::remove_if(lines.begin(), lines.end(), [](const MemoryLine& l) { return l.bytes == 0; }),
              lines.end());
}

Ledger& ledger() {
  static Ledger* l = new Ledger;  // lives past every static pixel buffer
  return *l;
}

const char*& currentOwner() {
  static const char* owner = nullptr;
  return owner;
}

std::string megabytes(uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f MB", double(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

// previous_ is initialised before the body overwrites the current name. Scopes must end in reverse
// order of their start, as the destructor simply puts back what stood before.
MemoryOwner::MemoryOwner(const char* name) : previous_(currentOwner()) { currentOwner() = name; }
MemoryOwner::~MemoryOwner() { currentOwner() = previous_; }
const char* MemoryOwner::current() { return currentOwner(); }

void countPixelBytes(const char* owner, int64_t bytes) {
  Ledger& l = ledger();
  std::lock_guard<std::mutex> hold(l.lock);
  count(l.pixels, owner, bytes);
}

void countPackedPixelBytes(const char* owner, int64_t bytes) {
  Ledger& l = ledger();
  std::lock_guard<std::mutex> hold(l.lock);
  count(l.packed, owner, bytes);
}

std::vector<MemoryLine> memoryByOwner() {
  Ledger& l = ledger();
  std::vector<MemoryLine> pictures, others;
  {
    std::lock_guard<std::mutex> hold(l.lock);
    listInto(pictures, l.pixels, "pictures: ");
    listInto(pictures, l.packed, "packed pictures: ");
  }
  // The drawing code's own: the render cache beside its layers (counted as
  // pictures above), and the rasteriser's spare cells.
  uint64_t layers = 0;
  for (const MemoryLine& p : pictures)
    if (p.owner == "pictures: render cache: layers") layers = p.bytes;
  const uint64_t cached = RenderCache::instance().stats().bytes;
  // With 10 MB cached and 6 MB of layers this line shows 4 MB. The two figures come from separate
  // counters, so a smaller total gives 0 and not a wrapped huge number. Unlike the picture lines,
  // these three stay listed at 0 bytes.
  others.push_back({"render cache: coverage", cached > layers ? cached - layers : 0});
  others.push_back({"rasteriser's spare coverage cells", detail::spareCoverageBytes()});
  others.push_back({"sounds: decoded samples", Sound::liveDecodedBytes()});
  auto largestFirst = [](const MemoryLine& a, const MemoryLine& b) {
    // The name breaks ties, so equal sizes keep a stable order between reports.
    return a.bytes != b.bytes ? a.bytes > b.bytes : a.owner < b.owner;
  };
  std::sort(pictures.begin(), pictures.end(), largestFirst);
  std::sort(others.begin(), others.end(), largestFirst);
  pictures.insert(pictures.end(), others.begin(), others.end());
  return pictures;
}

void releaseSpareDrawingMemory() { detail::releaseSpareCoverage(); }

std::string memoryReport(const std::string& when) {
  std::string text = "memory " + when + ":\n";
  uint64_t counted = 0;
  for (const MemoryLine& line : memoryByOwner()) {
    text += "  " + line.owner + ": " + megabytes(line.bytes) + "\n";
    counted += line.bytes;
  }
  const uint64_t heap = heapInUse();
  text += "  counted above: " + megabytes(counted) + "\n";
  // A heap of 0 means unknown, so both lines that depend on it are left out.
  if (heap > 0) {
    text += "  heap in use: " + megabytes(heap) + "\n";
    text += "  the rest (engine, display tree, tables, code's data): " +
            megabytes(heap > counted ? heap - counted : 0) + "\n";
  }
  const uint64_t whole = memoryInUse();
#ifdef __EMSCRIPTEN__
  if (whole > 0) text += "  WebAssembly memory: " + megabytes(whole) + "\n";
#else
  if (whole > 0) text += "  resident: " + megabytes(whole) + "\n";
#endif
  return text;
}

}  // namespace rt
