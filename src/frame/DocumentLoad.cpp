/*
 * Stores the byte counts before dispatching, so a listener that asks the object sees the same
 * numbers as its event carries.
 */
#include "frame/DocumentLoad.h"

void DocumentLoad::reportProgress(uint64_t bytesLoaded, uint64_t bytesTotal) {
  loaded = bytesLoaded;
  total = bytesTotal;
  ProgressEvent e(bytesLoaded, bytesTotal);
  dispatchEvent(e);
}

void DocumentLoad::reportError(const std::string& text) {
  IOErrorEvent e(text);
  dispatchEvent(e);
}

void DocumentLoad::reportComplete(uint64_t bytesTotal) {
  // An empty download still counts as whole.
  const uint64_t whole = bytesTotal > 0 ? bytesTotal : 1;
  if (loaded != whole || total != whole) reportProgress(whole, whole);
  // Set after the last progress event, whose listeners therefore still find isComplete() false.
  complete = true;
}

void DocumentLoad::reportShownByPage(double share, int framesAtTarget) {
  LoadingShownEvent e(share, framesAtTarget);
  dispatchEvent(e);
}
