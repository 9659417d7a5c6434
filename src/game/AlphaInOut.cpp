/*
 * Fades objects by changing their alpha once per update, from two static lists shared by the whole
 * program. A new request takes the object off the opposite list, so it fades in one direction at a
 * time. Speeds and removal flags outlast the fade and are dropped at a later request, once their
 * object has expired.
 */
#include "game/AlphaInOut.h"

#include <algorithm>

std::vector<AlphaInOut::Object> AlphaInOut::listIn;
std::vector<AlphaInOut::Object> AlphaInOut::listOut;
// owner_less orders the weak keys by ownership, so an expired key keeps its place and can still be
// found and erased.
std::map<std::weak_ptr<rt::DisplayObject>, double, std::owner_less<>> AlphaInOut::speeds;
std::map<std::weak_ptr<rt::DisplayObject>, bool, std::owner_less<>> AlphaInOut::removeChilds;

namespace {

bool contains(const std::vector<AlphaInOut::Object>& list, const AlphaInOut::Object& o) {
  return std::find(list.begin(), list.end(), o) != list.end();
}

void erase(std::vector<AlphaInOut::Object>& list, const AlphaInOut::Object& o) {
  list.erase(std::remove(list.begin(), list.end(), o), list.end());
}

// Entries of objects that are gone.
template <typename Map>
void prune(Map& map) {
  std::erase_if(map, [](const auto& entry) { return entry.first.expired(); });
}

}  // namespace

void AlphaInOut::alphaIn(const Object& object, double speed) {
  if (!object) return;
  prune(speeds);
  // Written even when the fade is running: a second call changes its speed without a second list
  // entry.
  speeds[object] = speed;
  erase(listOut, object);
  if (!contains(listIn, object) && object->alpha() < 1) listIn.push_back(object);
}

void AlphaInOut::alphaOut(const Object& object, double speed, bool removeChild) {
  if (!object) return;
  prune(speeds);
  prune(removeChilds);
  speeds[object] = speed;
  removeChilds[object] = removeChild;
  erase(listIn, object);
  if (!contains(listOut, object) && object->alpha() > 0) listOut.push_back(object);
}

bool AlphaInOut::hasAlphaIn(const Object& object) { return contains(listIn, object); }
bool AlphaInOut::hasAlphaOut(const Object& object) { return contains(listOut, object); }

void AlphaInOut::update() {
  for (size_t i = 0; i < listIn.size();) {
    Object o = listIn[i];
    o->setAlpha(o->alpha() + speeds[o]);
    if (o->alpha() >= 1) {
      o->setAlpha(1);
      listIn.erase(listIn.begin() + static_cast<long>(i));
    } else {
      // Advances just when the entry stays, since an erase moves the next object into slot i.
      ++i;
    }
  }
  for (size_t i = 0; i < listOut.size();) {
    // This copy keeps the object alive past the erase, for the removal from its parent.
    Object o = listOut[i];
    o->setAlpha(o->alpha() - speeds[o]);
    if (o->alpha() <= 0) {
      o->setAlpha(0);
      listOut.erase(listOut.begin() + static_cast<long>(i));
      if (removeChilds[o] && o->parent()) o->parent()->removeChild(*o);
    } else {
      ++i;
    }
  }
}

void AlphaInOut::resetForTests() {
  listIn.clear();
  listOut.clear();
  speeds.clear();
  removeChilds.clear();
}
