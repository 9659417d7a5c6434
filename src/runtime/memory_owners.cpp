#include "runtime/memory.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "runtime/coverage.h"
#include "runtime/display/render_cache.h"

namespace rt {
namespace {

struct Ledger {
  std::mutex lock;
  std::map<std::string, int64_t> pixels;  // by owner's name
  std::map<std::string, int64_t> packed;
  std::map<std::string, std::function<uint64_t()>> figures;
};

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

MemoryOwner::MemoryOwner(const char* name) : previous_(currentOwner()) { currentOwner() = name; }
MemoryOwner::~MemoryOwner() { currentOwner() = previous_; }
const char* MemoryOwner::current() { return currentOwner(); }

void countPixelBytes(const char* owner, int64_t bytes) {
  Ledger& l = ledger();
  std::lock_guard<std::mutex> hold(l.lock);
  l.pixels[owner ? owner : "other"] += bytes;
}

void countPackedPixelBytes(const char* owner, int64_t bytes) {
  Ledger& l = ledger();
  std::lock_guard<std::mutex> hold(l.lock);
  l.packed[owner ? owner : "other"] += bytes;
}

void registerMemoryFigure(const std::string& name, std::function<uint64_t()> bytes) {
  Ledger& l = ledger();
  std::lock_guard<std::mutex> hold(l.lock);
  l.figures[name] = std::move(bytes);
}

std::vector<MemoryLine> memoryByOwner() {
  Ledger& l = ledger();
  std::vector<MemoryLine> pictures, others;
  std::map<std::string, std::function<uint64_t()>> figures;
  {
    std::lock_guard<std::mutex> hold(l.lock);
    for (const auto& [owner, bytes] : l.pixels)
      if (bytes > 0) pictures.push_back({"pictures: " + owner, uint64_t(bytes)});
    for (const auto& [owner, bytes] : l.packed)
      if (bytes > 0) pictures.push_back({"packed pictures: " + owner, uint64_t(bytes)});
    figures = l.figures;
  }
  for (const auto& [name, bytes] : figures) others.push_back({name, bytes ? bytes() : 0});
  // The drawing code's own: the render cache beside its layers (counted as
  // pictures above), and the rasteriser's spare cells.
  uint64_t layers = 0;
  for (const MemoryLine& p : pictures)
    if (p.owner == "pictures: render cache: layers") layers = p.bytes;
  const uint64_t cached = RenderCache::instance().stats().bytes;
  others.push_back({"render cache: coverage", cached > layers ? cached - layers : 0});
  others.push_back({"rasteriser's spare coverage cells", detail::spareCoverageBytes()});
  auto largestFirst = [](const MemoryLine& a, const MemoryLine& b) { return a.bytes > b.bytes; };
  std::stable_sort(pictures.begin(), pictures.end(), largestFirst);
  std::stable_sort(others.begin(), others.end(), largestFirst);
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
