// A batch dictionary: one typed list per main list of VektPartList, in the
// same thirteen roles. The part list's load lists are one; every spawned
// world object keeps one of its own. It holds the parts themselves, shared
// with the main lists.
#pragma once

#include <memory>
#include <vector>

class VektPartBody;
class VektPartConstraint;
class VektPartMarker;
class VektPartCamera;
class VektPartKey;
class VektPartCondition;
class VektPartActivator;
class VektPartOverrider;
class VektPartEmitter;
class VektPartGraphic;
class VektPartGroupLink;

template <class T>
using VektTypedList = std::vector<std::shared_ptr<T>>;

using VektBodyList = VektTypedList<VektPartBody>;
using VektConstraintList = VektTypedList<VektPartConstraint>;
using VektMarkerList = VektTypedList<VektPartMarker>;
using VektCameraList = VektTypedList<VektPartCamera>;
using VektKeyList = VektTypedList<VektPartKey>;
using VektConditionList = VektTypedList<VektPartCondition>;
using VektActivatorList = VektTypedList<VektPartActivator>;
using VektOverriderList = VektTypedList<VektPartOverrider>;
using VektEmitterList = VektTypedList<VektPartEmitter>;
using VektGraphicList = VektTypedList<VektPartGraphic>;
using VektGroupLinkList = VektTypedList<VektPartGroupLink>;

struct VektPartBatch {
  VektBodyList BList;
  VektConstraintList CList;
  VektMarkerList MList;
  VektCameraList CMList;
  VektKeyList KList;
  VektConditionList CNList;
  VektActivatorList AList;
  VektOverriderList OList;
  VektEmitterList EList;
  VektGraphicList GList;
  VektGroupLinkList GLList;
  VektBodyList TexturesList;    // bodies with textured shapes
  VektBodyList UpdateBodyList;  // bodies that need a per-frame update

  bool empty() const;
  // Calls f on each of the thirteen lists, in the order above.
  template <class F>
  void forEachList(F&& f) {
    f(BList); f(CList); f(MList); f(CMList); f(KList); f(CNList); f(AList);
    f(OList); f(EList); f(GList); f(GLList); f(TexturesList); f(UpdateBodyList);
  }
};

using VektPartBatchPtr = std::shared_ptr<VektPartBatch>;
