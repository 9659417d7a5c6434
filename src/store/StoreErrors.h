// Helpers shared by the store's containers.
#pragma once

#include <cstddef>
#include <cstdint>

// Throws rt::Error "index <i> is out of range" unless 0 <= i < size; gives i
// as an unsigned index when it is valid.
std::size_t checkedIndex(int64_t index, std::size_t size);
