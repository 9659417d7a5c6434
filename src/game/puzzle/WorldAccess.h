// Small bridges to the part framework's containers, which hand out some
// lists by reference and some through shared pointers.
#pragma once

#include <memory>

namespace phys {
class Joint;
}
class VektPartBody;

namespace puzzle {

template <class T>
T& deref(T& value) {
  return value;
}
template <class T>
T& deref(const std::shared_ptr<T>& pointer) {
  return *pointer;
}

// A joint part's two body parts and its engine joint; none while the joint
// kind offers no links.
template <class C>
std::shared_ptr<VektPartBody> jointBody1(const C& c) {
  if constexpr (requires { c.vektBody1; })
    return c.vektBody1;
  else
    return nullptr;
}
template <class C>
std::shared_ptr<VektPartBody> jointBody2(const C& c) {
  if constexpr (requires { c.vektBody2; })
    return c.vektBody2;
  else
    return nullptr;
}
template <class C>
std::shared_ptr<phys::Joint> engineJoint(const C& c) {
  if constexpr (requires { c.getConstraint(); })
    return c.getConstraint();
  else
    return nullptr;
}

}  // namespace puzzle
