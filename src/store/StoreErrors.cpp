/*
 * Checks a signed index against a container's size before it becomes an unsigned position.
 */
#include "store/StoreErrors.h"

#include <string>

#include "runtime/error.h"

std::size_t checkedIndex(int64_t index, std::size_t size) {
  if (index < 0 || static_cast<uint64_t>(index) >= size)
    throw rt::Error("index " + std::to_string(index) + " is out of range");
  return static_cast<std::size_t>(index);
}
