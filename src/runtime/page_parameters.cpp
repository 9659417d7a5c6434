#include "runtime/page_parameters.h"

#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <cstdlib>
#endif

namespace rt {
namespace {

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
    size_t k = all.find('\0', pos);
    if (k == std::string::npos) break;
    size_t v = all.find('\0', k + 1);
    if (v == std::string::npos) break;
    result.emplace(all.substr(pos, k - pos), all.substr(k + 1, v - k - 1));
    pos = v + 1;
  }
  return result;
}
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

}  // namespace rt
