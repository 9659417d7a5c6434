// Small bridges to the part framework's containers, which hand out some
// lists by reference and some through shared pointers.
#pragma once

#include <memory>

namespace puzzle {

template <class T>
T& deref(T& value) {
  return value;
}
template <class T>
T& deref(const std::shared_ptr<T>& pointer) {
  return *pointer;
}

}  // namespace puzzle
