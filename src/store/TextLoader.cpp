/*
 * Fetches a file and hands its content, as bytes or text, to a callback, or reports failure to
 * another. A loader stays in a shared list while its fetch runs, which keeps it alive, since the
 * fetch callbacks hold only weak pointers. The first outcome ends the loader: it clears its
 * callbacks, leaves the list and only then calls back. A further outcome is ignored.
 */
#include "store/TextLoader.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "runtime/file_loader.h"
#include "runtime/frame_tasks.h"

TextLoader::TextLoader(std::string fileName_, Callback callback_, bool isBinary_, codec::Value callbackArg_,
                       FailCallback failCallback_)
    : fileName(std::move(fileName_)),
      isBinary(isBinary_),
      callback(std::move(callback_)),
      failCallback(std::move(failCallback_)),
      callbackArg(std::move(callbackArg_)) {}

std::vector<std::shared_ptr<TextLoader>>& TextLoader::TLList() {
  static std::vector<std::shared_ptr<TextLoader>> list;
  return list;
}

void TextLoader::loadFile(const std::string& fileName, Callback callback, bool isBinary,
                          const codec::Value& callbackArg, FailCallback failCallback) {
  auto loader = std::make_shared<TextLoader>(fileName, std::move(callback), isBinary, callbackArg,
                                             std::move(failCallback));
  TLList().push_back(loader);
  std::weak_ptr<TextLoader> weak = loader;
  try {
    rt::loadFile(
        fileName,
        [weak](const rt::LoadedFile& file) {
          // The locked pointer also keeps the loader alive while end() takes it out of the list.
          if (auto l = weak.lock()) l->complete(file.bytes);
        },
        [weak](const std::string&, const std::string&) {
          if (auto l = weak.lock()) l->fail();
        });
  } catch (const std::exception&) {
    // A fetch that cannot even start fails like any other, on the frame loop.
    rt::postToFrameLoop([weak] {
      if (auto l = weak.lock()) l->fail();
    });
  }
}

void TextLoader::complete(const std::vector<uint8_t>& bytes) {
  if (ended) return;
  // end() clears the member, so the callback is moved out first and runs after the loader has left
  // the list.
  Callback cb = std::move(callback);
  codec::Value arg = callbackArg;
  Data data = isBinary ? Data(codec::Bytes(bytes)) : Data(std::string(bytes.begin(), bytes.end()));
  end();
  // Without an argument the callback gets nullopt rather than an undefined value.
  if (cb) cb(data, arg.isAbsent() ? std::nullopt : std::optional<codec::Value>(arg));
}

void TextLoader::fail() {
  if (ended) return;
  FailCallback cb = std::move(failCallback);
  end();
  if (cb) cb();
}

void TextLoader::end() {
  ended = true;
  callback = nullptr;
  failCallback = nullptr;
  callbackArg = codec::Value();
  auto& list = TLList();
  // This may drop the last owner: nothing of the loader is used after it.
  auto self = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
  if (self != list.end()) list.erase(self);
}
