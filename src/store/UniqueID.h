// The unique id text stamped on saved trees.
#pragma once

#include <string>

std::string newUniqueID();
