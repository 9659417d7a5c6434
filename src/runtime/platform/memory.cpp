/*
 * Gives two separate memory figures in bytes. memoryInUse asks the function installed through
 * setMemoryInUseSource or, when there is none, the platform; heapInUse asks the allocator directly
 * and ignores that function.
 */
#include "runtime/memory.h"

#include <cstdio>

#include <malloc.h>

#ifdef __EMSCRIPTEN__
#include <emscripten/heap.h>
#else
#include <unistd.h>
#endif

namespace rt {
namespace {

std::function<uint64_t()>& source() {
  static std::function<uint64_t()> f;
  return f;
}

uint64_t platformMemoryInUse() {
#ifdef __EMSCRIPTEN__
  return static_cast<uint64_t>(emscripten_get_heap_size());
#else
  // The second figure of statm is the resident set, in pages.
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long size = 0, resident = 0;
  const int read = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  const long page = sysconf(_SC_PAGESIZE);
  if (read != 2 || page <= 0) return 0;
  return resident * static_cast<uint64_t>(page);
#endif
}

}  // namespace

uint64_t memoryInUse() { return source() ? source()() : platformMemoryInUse(); }

// An empty function brings the platform's figure back, because memoryInUse tests the stored one
// before calling it.
void setMemoryInUseSource(std::function<uint64_t()> f) { source() = std::move(f); }

uint64_t heapInUse() {
#ifdef __EMSCRIPTEN__
  const struct mallinfo m = mallinfo();
  return static_cast<uint64_t>(m.uordblks);
#else
  const struct mallinfo2 m = mallinfo2();
  // glibc counts blocks mapped on their own in hblkhd, not in uordblks, so large allocations need
  // the second term.
  return static_cast<uint64_t>(m.uordblks) + static_cast<uint64_t>(m.hblkhd);
#endif
}

}  // namespace rt
