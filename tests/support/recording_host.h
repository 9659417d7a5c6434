// A host that runs nothing and writes down what the program asks of it:
// the addresses it opens and the cursors it shows.
#pragma once

#include <string>
#include <vector>

#include "runtime/host.h"
#include "runtime/open_address.h"

namespace test {

class RecordingHost : public rt::Host {
 public:
  rt::ScreenInfo screenInfo{96, 640, 480};
  double now = 1577836800000.0;
  bool quitAsked = false;
  std::vector<std::string> opened;
  std::vector<rt::CursorKind> cursors;

  rt::ScreenInfo screen() const override { return screenInfo; }
  double nowMilliseconds() const override { return now; }
  void quit() override { quitAsked = true; }
  void openAddress(std::string_view url) override { opened.emplace_back(url); }
  void setCursor(rt::CursorKind kind) override { cursors.push_back(kind); }
};

// Serves rt::openAddress for its lifetime, as a running backend would.
class HostedAddresses {
 public:
  explicit HostedAddresses(rt::Host& host) : previous_(rt::setAddressHost(&host)) {}
  ~HostedAddresses() { rt::setAddressHost(previous_); }
  HostedAddresses(const HostedAddresses&) = delete;
  HostedAddresses& operator=(const HostedAddresses&) = delete;

 private:
  rt::Host* previous_;
};

}  // namespace test
