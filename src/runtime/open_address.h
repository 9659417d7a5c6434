// Opening a web address in the user's browser (a new window when the program
// itself runs in one). The backend serves the requests while it runs; with
// nothing hosting, as in tests, a request is only traced.
#pragma once

#include <string_view>

namespace rt {

class Host;

// Only http and https addresses, free of blanks and control characters, are
// ever handed on; the host gets the address as data, never a command line.
bool isOpenableAddress(std::string_view url);

// Hands an openable address to the current host; false (and a trace) when it
// is refused or nothing is hosting.
bool openAddress(std::string_view url);

// The host that opens addresses, or none. The backend sets itself while it
// runs and clears itself when it goes; returns the previous one.
Host* setAddressHost(Host* host);
Host* addressHost();

}  // namespace rt
