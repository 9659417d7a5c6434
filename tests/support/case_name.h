// Test names from the plain-words names of table cases: the letters and
// digits only, as the test framework allows.
#pragma once

#include <cctype>
#include <string>

namespace testsupport {

inline std::string caseName(const char* words) {
  std::string name;
  for (const char* c = words; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}

}  // namespace testsupport
