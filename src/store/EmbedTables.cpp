#include "store/EmbedTables.h"

#include <span>

#include "content/embedded_content.h"
#include "runtime/error.h"

namespace {

using Members = std::vector<std::pair<std::string, codec::Bytes>>;

// Files without compiled-in bytes (the browser build) wait for the package.
Members copyOf(std::span<const content::EmbeddedFile> files) {
  Members members;
  members.reserve(files.size());
  for (const auto& f : files)
    if (f.data) members.emplace_back(std::string(f.member), codec::Bytes(f.data, f.data + f.size));
  return members;
}

Members fromPackage(std::span<const content::EmbeddedFile> files, const codec::DataPackage& package) {
  Members members;
  members.reserve(files.size());
  for (const auto& f : files) {
    const std::string name = std::string(f.item) + ".sol";
    const codec::DataPackageEntry* entry = package.find(name);
    if (!entry) throw rt::Error("data package: " + name + " is missing");
    members.emplace_back(std::string(f.member), codec::Bytes(entry->bytes.begin(), entry->bytes.end()));
  }
  return members;
}

}  // namespace

EmbedTable::EmbedTable(std::string className_, std::vector<std::pair<std::string, codec::Bytes>> members_)
    : className(std::move(className_)) {
  for (auto& [name, bytes] : members_) members.emplace(std::move(name), std::move(bytes));
}

codec::Bytes* EmbedTable::getMember(std::string_view member) {
  auto it = members.find(member);
  return it == members.end() ? nullptr : &it->second;
}

std::vector<std::string> EmbedTable::getMemberNames() const {
  std::vector<std::string> names;
  names.reserve(members.size());
  for (const auto& [name, bytes] : members) names.push_back(name);
  return names;
}

// The buffers are made on first use, each a copy of the compiled-in bytes,
// since decoding works on them in place.
EmbedTable& EmbedFiles::table() {
  static EmbedTable t("EmbedFiles", copyOf(content::embeddedFiles()));
  return t;
}

EmbedTable& EmbedLevelCompletionData::table() {
  static EmbedTable t("EmbedLevelCompletionData", copyOf(content::levelCompletionData()));
  return t;
}

void fillEmbedTablesFromPackage(const codec::DataPackage& package) {
  // Both tables are made before either is replaced, so a missing file changes nothing.
  EmbedTable files("EmbedFiles", fromPackage(content::embeddedFiles(), package));
  EmbedTable poses("EmbedLevelCompletionData", fromPackage(content::levelCompletionData(), package));
  EmbedFiles::table() = std::move(files);
  EmbedLevelCompletionData::table() = std::move(poses);
}
