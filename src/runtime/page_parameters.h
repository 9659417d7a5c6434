// The hosting page's parameters: in the browser the query of the page's
// address, decoded; natively none, unless a test or the program sets them.
#pragma once

#include <map>
#include <string>

namespace rt {

using PageParameters = std::map<std::string, std::string>;

const PageParameters& pageParameters();
void setPageParameters(PageParameters parameters);

}  // namespace rt
