#include "game/PondraWrapper.h"

PondraWrapper::Settings PondraWrapper::settings;
bool PondraWrapper::inited = false;

// No advertising service is built in: the device counts as unsupported, so
// the facade stays uninitialised.
void PondraWrapper::init() { inited = false; }
