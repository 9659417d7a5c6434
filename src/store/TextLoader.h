// One-shot fetch of a file by address, as text or bytes (the development
// data road). Each loader calls back at most once, on the frame loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "codec/bytes.h"
#include "codec/value.h"

class TextLoader {
 public:
  // Text, or bytes when the fetch is binary.
  using Data = std::variant<std::string, codec::Bytes>;
  // The fetched data, and the caller's argument when one was given (none
  // for an absent or null argument).
  using Callback = std::function<void(const Data& data, const std::optional<codec::Value>& callbackArg)>;
  using FailCallback = std::function<void()>;

  // Every outcome that is not a completion (a missing file, a refused read,
  // a network error, a failure to start) reaches failCallback.
  static void loadFile(const std::string& fileName, Callback callback, bool isBinary = false,
                       const codec::Value& callbackArg = codec::Value(), FailCallback failCallback = {});

  // Loaders whose fetch has not ended yet; this list keeps them alive.
  static const std::vector<std::shared_ptr<TextLoader>>& getTLList() { return TLList(); }

  TextLoader(std::string fileName, Callback callback, bool isBinary, codec::Value callbackArg,
             FailCallback failCallback);

 private:
  static std::vector<std::shared_ptr<TextLoader>>& TLList();
  void complete(const std::vector<uint8_t>& bytes);
  void fail();
  // Drops the callbacks and leaves TLList.
  void end();

  std::string fileName;
  bool isBinary;
  Callback callback;
  FailCallback failCallback;
  codec::Value callbackArg;
  bool ended = false;
};
