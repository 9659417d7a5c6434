/*
 * A batch counts as empty only when none of its thirteen role lists holds a part.
 */
#include "world/VektPartBatch.h"

bool VektPartBatch::empty() const {
  return BList.empty() && CList.empty() && MList.empty() && CMList.empty() && KList.empty() && CNList.empty() &&
         AList.empty() && OList.empty() && EList.empty() && GList.empty() && GLList.empty() && TexturesList.empty() &&
         UpdateBodyList.empty();
}
