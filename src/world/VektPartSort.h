// The two orders the linker puts a batch in: graphics by layer and depth
// lists, conditions and activators by priority.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/trace.h"

namespace vektsort {

// A merge sort that stays well-defined for any comparison (the layer order
// calls lists equal over their common length equal, which is no strict weak
// ordering); parts the comparison does not separate keep their order.
template <class T, class Before>
void mergeSort(std::vector<T>& list, Before before) {
  std::vector<T> buffer(list.size());
  for (size_t width = 1; width < list.size(); width *= 2) {
    for (size_t lo = 0; lo < list.size(); lo += 2 * width) {
      const size_t mid = std::min(lo + width, list.size());
      const size_t hi = std::min(lo + 2 * width, list.size());
      size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) buffer[out++] = before(list[b], list[a]) ? list[b++] : list[a++];
      while (a < mid) buffer[out++] = list[a++];
      while (b < hi) buffer[out++] = list[b++];
    }
    list.swap(buffer);
  }
}

// Index by index over the shorter lists: the larger layer first, then the
// smaller depth; lists that agree trace "lolwut" and count as equal.
inline bool layerBefore(const std::vector<int32_t>& layersA, const std::vector<int32_t>& depthsA,
                        const std::vector<int32_t>& layersB, const std::vector<int32_t>& depthsB) {
  const size_t n = std::min({layersA.size(), layersB.size(), depthsA.size(), depthsB.size()});
  for (size_t i = 0; i < n; ++i) {
    if (layersA[i] != layersB[i]) return layersA[i] > layersB[i];
    if (depthsA[i] != depthsB[i]) return depthsA[i] < depthsB[i];
  }
  rt::trace("lolwut");
  return false;
}

// Graphics (anything with getLayerList and getDepthList) into stacking order.
template <class List>
void layerSort(List& list) {
  mergeSort(list, [](const auto& a, const auto& b) {
    return layerBefore(a->getLayerList(), a->getDepthList(), b->getLayerList(), b->getDepthList());
  });
}

// Ascending priority, parts without a number last; equal ones keep their order.
template <class List>
void prioritySort(List& list) {
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    const double pa = a->getPriority();
    const double pb = b->getPriority();
    if (std::isnan(pa)) return false;
    return std::isnan(pb) || pa < pb;
  });
}

}  // namespace vektsort
