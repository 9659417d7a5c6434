// The one exception type of the project. Its text is the plain sentence the
// caller is meant to see ("value or property does not exist"), nothing more.
#pragma once

#include <stdexcept>
#include <string>

namespace rt {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace rt
