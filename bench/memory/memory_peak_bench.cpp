// The heap's peak through the main menu and the largest level, each
// edition at its size (Android 1334 x 750, web 640 x 480): from the start
// screens to the main menu, then Play going on at the largest level, which
// is solved to its pop-up. The peak comes from the allocator itself: every
// malloc of the program goes through the counting hook below. Prints the
// memory report at the main menu and during the level beside the peaks.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "program_run.h"
#include "runtime/memory.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

void counted(void* p) {
  if (!p) return;
  const int64_t now = g_live.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed) +
                      int64_t(malloc_usable_size(p));
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
void uncounted(void* p) {
  if (p) g_live.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
}

double mb(int64_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

}  // namespace

extern "C" {
void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  counted(p);
  return p;
}
void* calloc(size_t n, size_t size) {
  void* p = __libc_calloc(n, size);
  counted(p);
  return p;
}
void* realloc(void* old, size_t n) {
  uncounted(old);
  void* p = __libc_realloc(old, n);
  // A failed realloc keeps the old block.
  counted(p ? p : (n ? old : nullptr));
  return p;
}
void free(void* p) {
  uncounted(p);
  __libc_free(p);
}
void* memalign(size_t alignment, size_t n) {
  void* p = __libc_memalign(alignment, n);
  counted(p);
  return p;
}
void* aligned_alloc(size_t alignment, size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n) {
  void* p = memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}

namespace {

// The reports go to the terminal, past the run's captured trace.
void report(const std::string& when) { std::fputs(rt::memoryReport(when).c_str(), stdout); }

TEST(MemoryPeak, ThroughTheMainMenuAndTheLargestLevel) {
  const int position = puzzletest::largestLevelPosition();
  const int64_t before = g_live.load();
  g_peak.store(before);
  ProgramRun game;
  game.storeProgressBefore(position + 1);
  ASSERT_NO_FATAL_FAILURE(game.start());
  game.settle();
  const int64_t menuPeak = g_peak.load(), menuLive = g_live.load();
  report("at the main menu");

  game.clickOn(*game.menu().playButton);
  game.settle();
  ASSERT_TRUE(game.game().isLevelRunning());
  game.run->step(60);
  report("during level " + std::to_string(game.game().getLevelNum()));
  ASSERT_NO_FATAL_FAILURE(game.solveRunningLevel(position + 1));
  const int64_t peak = g_peak.load(), live = g_live.load();
  std::printf("memory peak (%s edition, %dx%d, heap through malloc, less %.2f MB before the run):\n",
              CONFIG::android ? "Android" : "web", kWidth, kHeight, mb(before));
  std::printf("  main menu: peak %.2f MB, live %.2f MB\n", mb(menuPeak - before), mb(menuLive - before));
  std::printf("  largest level (play position %d) solved: peak %.2f MB, live %.2f MB\n", position,
              mb(peak - before), mb(live - before));
}

}  // namespace
