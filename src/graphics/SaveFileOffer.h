// Offers bytes to the player as a file under a suggested name. In the
// browser the bytes are handed to the page as a download; natively the
// file is written into one folder (a setting, the working folder unless
// set) and the trace says where. The suggested name only ever names a file
// inside that folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class SaveFileOffer {
 public:
  SaveFileOffer() = delete;

  using Bytes = std::vector<uint8_t>;

  static void setFolder(std::string folder);
  static const std::string& getFolder();

  // onComplete runs once the bytes are written (natively) or handed to the
  // page (browser); never when the offer fails, which is traced.
  static bool offer(const Bytes& bytes, std::string_view suggestedName, const std::function<void()>& onComplete = {});

  // The suggested name cut down to a plain file name: folders are dropped,
  // and so are characters no file name should hold. Empty when nothing
  // usable is left.
  static std::string safeFileName(std::string_view suggestedName);
};
