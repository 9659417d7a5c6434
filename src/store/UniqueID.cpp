#include "store/UniqueID.h"

#include <atomic>
#include <chrono>

// Temporary until AF::getUniqueID is available to the store.
std::string newUniqueID() {
  static int counter = 0;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  return std::to_string(ms) + "-" + std::to_string(counter++);
}
