// Lookup by qualified name: display classes (art clips, "Main"), byte
// resources (the "Embed_" + item + "_Data" members) and any other object a
// layer offers by name (a static facade's hooks such as
// "game.MorvaneSounds"). Filled explicitly at start-up; nothing is found
// that was not registered.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class DisplayObject;

class Registry {
 public:
  using DisplayFactory = std::function<std::shared_ptr<DisplayObject>()>;
  using Bytes = std::vector<uint8_t>;

  // The program's one registry. Tests may clear() it.
  static Registry& global();

  // A later registration under the same name replaces the earlier one.
  void registerClass(std::string name, DisplayFactory factory);
  bool hasClass(std::string_view name) const;
  // A new instance, or null (with a warning on the trace) when no class has
  // that name; hasClass asks without the warning.
  std::shared_ptr<DisplayObject> create(std::string_view name) const;
  template <class T>
  std::shared_ptr<T> createAs(std::string_view name) const {
    return std::dynamic_pointer_cast<T>(create(name));
  }

  // Every lookup gives the same buffer, so a resource decoded in place stays decoded.
  void registerBytes(std::string name, std::shared_ptr<Bytes> bytes);
  void registerBytes(std::string name, const unsigned char* data, std::size_t size);
  std::shared_ptr<Bytes> bytes(std::string_view name) const;

  // Any other named object; find<T> gives null for an unknown name or another type.
  template <class T>
  void registerObject(std::string name, std::shared_ptr<T> object) {
    objects_[std::move(name)] = std::move(object);
  }
  template <class T>
  std::shared_ptr<T> find(std::string_view name) const {
    auto it = objects_.find(name);
    if (it == objects_.end()) return nullptr;
    if (auto p = std::any_cast<std::shared_ptr<T>>(&it->second)) return *p;
    return nullptr;
  }
  bool has(std::string_view name) const;

  void clear();

 private:
  std::map<std::string, DisplayFactory, std::less<>> classes_;
  std::map<std::string, std::shared_ptr<Bytes>, std::less<>> bytes_;
  std::map<std::string, std::any, std::less<>> objects_;
};

}  // namespace rt
