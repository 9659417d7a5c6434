/*
 * Three separate tables map names to display factories, shared byte buffers and type-erased
 * objects, so one name may stand in more than one of them. Factories run at each create call,
 * while the other two tables hand back the stored pointer. Null factories and null buffers are
 * ignored on registration, which lets create call what it finds without a further check.
 */
#include "runtime/display/registry.h"

#include <string>

#include "runtime/display/display_object.h"
#include "runtime/trace.h"

namespace rt {

Registry& Registry::global() {
  // Built on first use, so registrations made by other static initialisers find it ready.
  static Registry registry;
  return registry;
}

void Registry::registerClass(std::string name, DisplayFactory factory) {
  if (!factory) return;
  classes_[std::move(name)] = std::move(factory);
}

bool Registry::hasClass(std::string_view name) const { return classes_.find(name) != classes_.end(); }

std::shared_ptr<DisplayObject> Registry::create(std::string_view name) const {
  auto it = classes_.find(name);
  if (it == classes_.end()) {
    // A misspelt or missing art name would otherwise only show as a blank picture.
    rt::trace("warning: no class named \"" + std::string(name) + "\" is registered");
    return nullptr;
  }
  return it->second();
}

void Registry::registerBytes(std::string name, std::shared_ptr<Bytes> bytes) {
  if (!bytes) return;
  bytes_[std::move(name)] = std::move(bytes);
}

void Registry::registerBytes(std::string name, const unsigned char* data, std::size_t size) {
  // Copies the array, so decoding in place changes the registry's buffer and leaves the source
  // data as it was.
  registerBytes(std::move(name), std::make_shared<Bytes>(data, data + size));
}

std::shared_ptr<Registry::Bytes> Registry::bytes(std::string_view name) const {
  auto it = bytes_.find(name);
  return it == bytes_.end() ? nullptr : it->second;
}

bool Registry::has(std::string_view name) const {
  return hasClass(name) || bytes_.find(name) != bytes_.end() || objects_.find(name) != objects_.end();
}

void Registry::clear() {
  classes_.clear();
  bytes_.clear();
  objects_.clear();
}

}  // namespace rt
