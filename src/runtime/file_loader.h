// Loading a file by its address, as text or bytes (the development data
// road). The result arrives later, on the frame loop: exactly one of the two
// callbacks runs, from runFrameTasks(), never inside loadFile itself.
//
// Natively an address is a file path; a relative one is taken against the
// base folder (the working folder unless set). In the browser it is fetched
// relative to the page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rt {

struct LoadedFile {
  std::string address;
  std::vector<uint8_t> bytes;  // the file's bytes; text loads hold UTF-8
  std::string text() const { return {bytes.begin(), bytes.end()}; }
};

using LoadComplete = std::function<void(const LoadedFile&)>;
using LoadFailed = std::function<void(const std::string& address, const std::string& reason)>;

// Starts a load. onFailed gets an input/output error (missing file, refused
// read, network failure, an HTTP error status).
void loadFile(const std::string& address, LoadComplete onComplete, LoadFailed onFailed);

// Loads still waiting for their notification.
int pendingLoads();

// Folder that native relative addresses are resolved against.
void setLoadBaseFolder(std::string folder);
std::string loadBaseFolder();

}  // namespace rt
