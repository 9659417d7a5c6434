/*
 * Checks a web address and passes it on to the registered host. A request goes through the prefix
 * and character test first, and only then is the host looked up; failing either step leaves a
 * trace and returns false. The host pointer sits in one function-local static that the setter, the
 * getter and the open call share.
 */
#include "runtime/open_address.h"

#include <string>

#include "runtime/host.h"
#include "runtime/trace.h"

namespace rt {
namespace {

// Returned by reference so that setAddressHost can assign through it.
Host*& currentHost() {
  static Host* host = nullptr;
  return host;
}

// Only text is folded to lower case, so prefix must already be lower case to match.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// The address as the trace shows it: control characters would garble the
// log, so they show as '?'.
std::string printable(std::string_view url) {
  std::string out(url);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return out;
}

}  // namespace

bool isOpenableAddress(std::string_view url) {
  std::string_view rest;
  if (startsWithNoCase(url, "http://"))
    rest = url.substr(7);
  else if (startsWithNoCase(url, "https://"))
    rest = url.substr(8);
  else
    return false;
  if (rest.empty() || rest.front() == '/') return false;
  for (char c : url) {
    // Unsigned, so bytes from 0x80 up pass the test below instead of counting as negative.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
  }
  return true;
}

bool openAddress(std::string_view url) {
  if (!isOpenableAddress(url)) {
    trace("error: not opening \"" + printable(url) + "\": only http and https addresses open");
    return false;
  }
  Host* host = currentHost();
  if (host == nullptr) {
    trace("open address (nothing hosting): " + std::string(url));
    return false;
  }
  host->openAddress(url);
  return true;
}

Host* setAddressHost(Host* host) {
  Host* previous = currentHost();
  currentHost() = host;
  return previous;
}

Host* addressHost() { return currentHost(); }

}  // namespace rt
