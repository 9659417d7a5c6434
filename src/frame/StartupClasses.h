// Everything the start-up finds by name: "Main", the start-up art, the
// game's sound facade and menu-art builder. Registered once, before the
// first display object is made; the store's save dialog is connected to the
// platform's save-file offer at the same time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/display/registry.h"
#include "runtime/error.h"

void registerStartupClasses(rt::Registry& registry);

// A new instance of a registered art class as T; missing art is a fault of
// the build, not of the player's data.
template <class T>
std::shared_ptr<T> createStartupArt(std::string_view className) {
  auto object = rt::Registry::global().createAs<T>(className);
  if (!object) throw rt::Error("the art " + std::string(className) + " is missing");
  return object;
}
