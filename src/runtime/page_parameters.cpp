/*
 * Holds the page's parameters in one lazily filled static and looks up page settings on each call.
 * The first read fills the store, from the browser's query under Emscripten and with an empty map
 * elsewhere; a map set beforehand takes its place, and the query is then not read. Script
 * functions return malloc'd text, which the C++ side copies and frees.
 */
#include "runtime/page_parameters.h"

#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <cstdlib>
#endif

namespace rt {
namespace {

// The optional tells "not read yet" from "read, but empty", so an empty query is not parsed again.
std::optional<PageParameters>& stored() {
  static std::optional<PageParameters> p;
  return p;
}

#ifdef __EMSCRIPTEN__
// Name and value pairs, each text ending in a NUL, decoded by the browser.
EM_JS(char*, morvanis_page_query, (), {
  var out = "";
  try {
    new URLSearchParams(window.location.search).forEach(function(v, k) { out += k + "\u0000" + v + "\u0000"; });
  } catch (e) {}
  // The pairs hold NULs, which stringToUTF8 stops at: copy the bytes.
  var bytes = new TextEncoder().encode(out);
  var p = _malloc(bytes.length + 1);
  for (var i = 0; i < bytes.length; i++) HEAPU8[p + i] = bytes[i];
  HEAPU8[p + bytes.length] = 0;
  Module["morvanisPageQueryLength"] = bytes.length;
  return p;
});

PageParameters readFromPage() {
  char* raw = morvanis_page_query();
  int len = EM_ASM_INT({ return Module["morvanisPageQueryLength"] | 0; });
  PageParameters result;
  std::string all(raw, static_cast<size_t>(len));
  std::free(raw);
  size_t pos = 0;
  while (pos < all.size()) {
    // For "a=1" the bytes are a, NUL, 1, NUL: k is 1, v is 3, and the next pair starts at 4.
    size_t k = all.find('\0', pos);
    if (k == std::string::npos) break;
    size_t v = all.find('\0', k + 1);
    if (v == std::string::npos) break;
    // emplace keeps the first value when a name repeats.
    result.emplace(all.substr(pos, k - pos), all.substr(k + 1, v - k - 1));
    pos = v + 1;
  }
  return result;
}

EM_JS(char*, morvanis_page_setting, (const char* name), {
  var meta = null;
  try {
    var wanted = UTF8ToString(name);
    meta = Array.prototype.find.call(document.getElementsByTagName('meta'), function(m) { return m.name === wanted; });
  } catch (e) {}
  var text = meta ? meta.content : "";
  var size = lengthBytesUTF8(text) + 1;
  var p = _malloc(size);
  stringToUTF8(text, p, size);
  return p;
});
#endif

}  // namespace

const PageParameters& pageParameters() {
  if (!stored()) {
#ifdef __EMSCRIPTEN__
    stored() = readFromPage();
#else
    stored() = PageParameters{};
#endif
  }
  return *stored();
}

void setPageParameters(PageParameters parameters) { stored() = std::move(parameters); }

std::string pageSetting(const std::string& name) {
#ifdef __EMSCRIPTEN__
  char* raw = morvanis_page_setting(name.c_str());
  std::string value = raw ? raw : "";
  std::free(raw);
  return value;
#else
  (void)name;
  return {};
#endif
}

}  // namespace rt
