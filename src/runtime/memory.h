// The memory the program has in use, as the debug readouts and the memory
// report show it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rt {

// Bytes: natively the process's resident memory, in the browser the size of
// the program's heap. 0 when the platform cannot say.
uint64_t memoryInUse();

// Replaces the figure by a function's (tests); an empty function restores
// the platform's own.
void setMemoryInUseSource(std::function<uint64_t()> source);

// Bytes the allocator has handed out and not had back (natively and in the
// browser); 0 when the platform cannot say.
uint64_t heapInUse();

// Pixel buffers made while one stands are counted under its name (a
// string that lives as long as the program); the innermost one counts.
class MemoryOwner {
 public:
  explicit MemoryOwner(const char* name);
  ~MemoryOwner();
  MemoryOwner(const MemoryOwner&) = delete;
  MemoryOwner& operator=(const MemoryOwner&) = delete;
  // Null when none stands.
  static const char* current();

 private:
  const char* previous_;
};

// The pixel buffers' live bytes under an owner (pixels shared by clones
// count once, under the owner of whoever made them).
void countPixelBytes(const char* owner, int64_t bytes);
// The same for pictures kept packed.
void countPackedPixelBytes(const char* owner, int64_t bytes);

struct MemoryLine {
  std::string owner;
  uint64_t bytes = 0;
};
// Pixel buffers by owner ("pictures: NAME", unnamed ones as "pictures:
// other"; packed ones as "packed pictures: NAME"), then the drawing code's
// caches and the sounds' decoded samples, largest first within each group.
std::vector<MemoryLine> memoryByOwner();

// Lets go of what the drawing code keeps for the next large drawing (its
// spare coverage cells): for when the start-up's full-screen pictures are
// done with.
void releaseSpareDrawingMemory();

// The report: one line a owner, the heap in use, and what the owners do
// not account for (the engine, the display tree, the tables).
std::string memoryReport(const std::string& when);

}  // namespace rt
