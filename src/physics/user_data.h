// Values that the game hangs on an engine object under a name, such as a
// press callback. The engine itself never reads them.
#pragma once

#include <any>
#include <map>
#include <string>
#include <string_view>

namespace phys {

class UserData {
 public:
  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
  void set(std::string_view key, std::any value) { values_.insert_or_assign(std::string(key), std::move(value)); }
  void erase(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
  }
  // The value under key when it holds a T, else nullptr.
  template <class T>
  const T* get(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  template <class T>
  T* get(std::string_view key) {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  void clear() { values_.clear(); }

 private:
  std::map<std::string, std::any, std::less<>> values_;
};

}  // namespace phys
