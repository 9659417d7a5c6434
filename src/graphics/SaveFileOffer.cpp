/*
 * Reduces a suggested name to a plain file name, then delivers the bytes under it. A browser build
 * starts a download through a temporary link; other builds write to the configured folder by way
 * of a side file. Failures noticed on the way are traced and return false, and success ends with
 * the callback.
 */
#include "graphics/SaveFileOffer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "runtime/trace.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

std::string& folderSetting() {
  static std::string folder = ".";
  return folder;
}

#ifndef __EMSCRIPTEN__
// Written beside the target first and then renamed over it, so a failed
// write never leaves a half file where an earlier one stood.
bool writeFile(const std::filesystem::path& target, const SaveFileOffer::Bytes& bytes) {
  // The side file sits in the target's own folder, so the rename stays within one file system.
  std::filesystem::path part = target;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing by hand flushes the buffer while the stream can still report an error; the
    // destructor would hide a failed last write.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(part, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(part, target, error);
  if (error) {
    std::filesystem::remove(part, error);
    return false;
  }
  return true;
}
#endif

}  // namespace

// An empty setting falls back to the working folder.
void SaveFileOffer::setFolder(std::string folder) { folderSetting() = folder.empty() ? "." : std::move(folder); }

const std::string& SaveFileOffer::getFolder() { return folderSetting(); }

// For example, "a/b\c?.png" becomes "c.png": both kinds of slash count as separators on any
// platform.
std::string SaveFileOffer::safeFileName(std::string_view suggestedName) {
  const size_t cut = suggestedName.find_last_of("/\\");
  if (cut != std::string_view::npos) suggestedName.remove_prefix(cut + 1);
  std::string name;
  for (char c : suggestedName) {
    // As unsigned values, bytes of UTF-8 text above 0x7F are not mistaken for control characters
    // and stay in the name.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      continue;
    name.push_back(c);
  }
  // This catches an empty name as well as "." and "..", which would refer to a folder.
  if (name.find_first_not_of('.') == std::string::npos) return {};
  return name;
}

bool SaveFileOffer::offer(const Bytes& bytes, std::string_view suggestedName,
                          const std::function<void()>& onComplete) {
  const std::string name = safeFileName(suggestedName);
  if (name.empty()) {
    rt::trace("error: no usable file name in \"" + std::string(suggestedName) + "\" at SaveFileOffer");
    return false;
  }
#ifdef __EMSCRIPTEN__
  // clang-format off
  EM_ASM({
    var bytes = HEAPU8.slice($0, $0 + $1);
    var link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], {type: "application/octet-stream"}));
    link.download = UTF8ToString($2);
    document.body.appendChild(link);
    link.click();
    document.body.removeChild(link);
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 0);
  }, bytes.data(), bytes.size(), name.c_str());
  // clang-format on
  rt::trace("offered " + name + " for download");
#else
  const std::filesystem::path target = std::filesystem::path(getFolder()) / name;
  if (!writeFile(target, bytes)) {
    rt::trace("error: could not write " + target.string() + " at SaveFileOffer");
    return false;
  }
  rt::trace("saved " + target.string());
#endif
  // The callback runs before offer returns, on the caller's own stack.
  if (onComplete) onComplete();
  return true;
}
