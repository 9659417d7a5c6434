// Local storage records in the browser's localStorage, one key per record:
// "morvanis/" + scope + "/" + name (both encoded), the bytes as base64.
#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <string>

#include "runtime/error.h"
#include "runtime/platform/base64.h"
#include "runtime/storage.h"

// Status codes: >= 0 a length, -1 no such key, -2 storage unavailable.
EM_JS(int, morvanis_storage_length, (const char* key), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    // The length is in UTF-8 bytes without the ending zero, so callers reserve one byte more.
    return v === null ? -1 : lengthBytesUTF8(v);
  } catch (e) {
    // Merely reaching localStorage can throw, for instance when the browser blocks it for the
    // page.
    return -2;
  }
});

EM_JS(int, morvanis_storage_copy, (const char* key, char* out, int capacity), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    if (v === null) return -1;
    // The capacity includes the ending zero, and longer text is cut to fit.
    stringToUTF8(v, out, capacity);
    return 0;
  } catch (e) {
    return -2;
  }
});

EM_JS(int, morvanis_storage_set, (const char* key, const char* value), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 0;
  } catch (e) {
    // setItem also throws when the quota is used up, so a full store and a blocked one give the
    // same code.
    return -2;
  }
});

EM_JS(int, morvanis_storage_remove, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
    return 0;
  } catch (e) {
    return -2;
  }
});

EM_JS(int, morvanis_page_path_length, (), { return lengthBytesUTF8(window.location.pathname); });
EM_JS(void, morvanis_page_path_copy, (char* out, int capacity), { stringToUTF8(window.location.pathname, out, capacity); });

namespace rt {
namespace {

class BrowserRecordStore : public RecordStore {
 public:
  std::optional<std::vector<uint8_t>> load(const std::string& scope, const std::string& name) override {
    std::string k = key(scope, name);
    // Only -1 means that there is no record. Unavailable storage throws instead, so a caller
    // cannot mistake it for a first run.
    int length = morvanis_storage_length(k.c_str());
    if (length == -1) return std::nullopt;
    if (length < 0) throw Error("local storage is not available in this browser");
    std::string text(static_cast<size_t>(length) + 1, '\0');
    if (morvanis_storage_copy(k.c_str(), text.data(), length + 1) != 0)
      throw Error("local storage is not available in this browser");
    // Drops the ending zero that the copy wrote, which base64Decode would otherwise see as a
    // character.
    text.resize(static_cast<size_t>(length));
    auto bytes = base64Decode(text);
    // Not ours or damaged: hand back bytes the record reader will refuse,
    // so it is set aside like any other damaged record.
    if (!bytes) return std::vector<uint8_t>(text.begin(), text.end());
    if (bytes->size() > kMaxRecordBytes) throw DamagedRecord("local storage: record " + name + " is too large");
    return bytes;
  }

  void save(const std::string& scope, const std::string& name, const std::vector<uint8_t>& bytes) override {
    // The same limit that load() applies to the decoded bytes, checked before the previous record
    // is replaced.
    if (bytes.size() > kMaxRecordBytes)
      throw Error("local storage: record " + name + " would be too large to read back");
    std::string k = key(scope, name);
    std::string text = base64Encode(bytes);
    // localStorage replaces a key's value in one step, so a failed write
    // leaves the previous record as it was.
    if (morvanis_storage_set(k.c_str(), text.c_str()) != 0)
      throw Error("local storage: the browser refused to store the record " + name + " (full or blocked)");
  }

  void erase(const std::string& scope, const std::string& name) override {
    // removeItem does nothing for a missing key, so erasing a record that does not exist succeeds.
    if (morvanis_storage_remove(key(scope, name).c_str()) != 0)
      throw Error("local storage is not available in this browser");
  }

  bool quarantine(const std::string& scope, const std::string& name) override {
    // The copy must succeed before the record is removed, so a failed copy leaves the record in
    // place. A missing record gives false here, although keepCopy() alone would return true for
    // it.
    if (morvanis_storage_length(key(scope, name).c_str()) < 0 || !keepCopy(scope, name)) return false;
    morvanis_storage_remove(key(scope, name).c_str());
    return true;
  }

  bool keepCopy(const std::string& scope, const std::string& name) override {
    std::string k = key(scope, name);
    std::string text;
    if (morvanis_storage_length(k.c_str()) == -1) return true;  // nothing stored
    // Unavailable storage passes the test above, which looks only for -1, and is caught here.
    if (!read(k, text)) return false;
    // Newest first: shift the older copies down, dropping the oldest.
    auto copy = [&](int n) { return k + ".damaged." + std::to_string(n); };
    morvanis_storage_remove(copy(kMaxDamagedCopies).c_str());
    // Runs from the oldest copy to the newest, so each one moves into a slot already freed. With a
    // maximum of 3, copy 3 is removed, 2 goes to 3, 1 goes to 2, and slot 1 takes the new copy.
    // Counting upwards would overwrite copy 2 before it had moved.
    for (int n = kMaxDamagedCopies - 1; n >= 1; --n) {
      std::string older;
      if (read(copy(n), older)) morvanis_storage_set(copy(n + 1).c_str(), older.c_str());
    }
    // Stores the text as it was read, without decoding it, so even text that is not base64 is kept
    // exactly.
    return morvanis_storage_set(copy(1).c_str(), text.c_str()) == 0;
  }

 private:
  // Unlike load(), treats a missing key and unavailable storage alike, and leaves the base64
  // undecoded.
  static bool read(const std::string& k, std::string& text) {
    int length = morvanis_storage_length(k.c_str());
    if (length < 0) return false;
    text.assign(static_cast<size_t>(length) + 1, '\0');
    if (morvanis_storage_copy(k.c_str(), text.data(), length + 1) != 0) return false;
    text.resize(static_cast<size_t>(length));
    return true;
  }
  static std::string key(const std::string& scope, const std::string& name) {
    return "morvanis/" + encodeStorageName(scope) + "/" + encodeStorageName(name);
  }
};

}  // namespace

std::shared_ptr<RecordStore> makePlatformRecordStore() { return std::make_shared<BrowserRecordStore>(); }

std::string platformProgramPath() {
  int length = morvanis_page_path_length();
  // One byte more than the length, for the zero that stringToUTF8 writes; the resize below takes
  // it off again.
  std::string path(static_cast<size_t>(length) + 1, '\0');
  morvanis_page_path_copy(path.data(), length + 1);
  path.resize(static_cast<size_t>(length));
  return path.empty() ? "/" : path;
}

}  // namespace rt

#endif  // __EMSCRIPTEN__
