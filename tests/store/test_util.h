// Small helpers of the store tests.
#pragma once

#include <functional>
#include <string>

#include "runtime/error.h"

// The text of the rt::Error that f throws, or "" when it throws none.
inline std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e.what();
  }
  return "";
}
