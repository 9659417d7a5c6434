/*
 * Builds a marker by loading its save data and nothing else.
 */
#include "world/VektPartMarker.h"

void VektPartMarker::createNew(const codec::Value& saveData_, const VektPointList& /*points*/) { loadSaveData(saveData_); }
