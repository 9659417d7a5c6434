// The hosting page's parameters: in the browser the query of the page's
// address, decoded; natively none, unless a test or the program sets them.
// Also the page's own settings, which only whoever serves the page sets.
#pragma once

#include <map>
#include <string>

namespace rt {

using PageParameters = std::map<std::string, std::string>;

const PageParameters& pageParameters();
void setPageParameters(PageParameters parameters);

// The content of the page's <meta name="NAME">; "" when it has none, and
// natively.
std::string pageSetting(const std::string& name);

}  // namespace rt
