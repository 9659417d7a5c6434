// The memory the program has in use, as the debug readouts show it.
#pragma once

#include <cstdint>
#include <functional>

namespace rt {

// Bytes: natively the process's resident memory, in the browser the size of
// the program's heap. 0 when the platform cannot say.
uint64_t memoryInUse();

// Replaces the figure by a function's (tests); an empty function restores
// the platform's own.
void setMemoryInUseSource(std::function<uint64_t()> source);

}  // namespace rt
