// The built-in data trees of a level, in the stored layouts: the part list,
// the start poses, the world object holding the template outline, and the
// material list. Trees are kept as ordered JSON values until they are written.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "level.h"

namespace levelkit {

using Tree = nlohmann::ordered_json;

// Every part collides with nothing else of its level: the parts share one
// collision group that their mask leaves out, and the template's mask is 0.
inline constexpr int kPartCollisionGroup = 2;
inline constexpr int kPartCollisionMask = ~kPartCollisionGroup;
inline constexpr int kTemplateCollisionMask = 0;

inline constexpr const char* kPartMaterial = "MorvanePart1";
inline constexpr const char* kSnapMaterial = "MorvanePart1_Snap";

std::string templateName(int slot);  // the world object that holds the slot's outline

Tree levelPartList(const Level& level);
Tree levelStartPoses(const Level& level);
Tree worldObjectPrototype(const Level& level);
Tree worldObjectFile(const std::vector<Tree>& prototypes);
Tree materialFile();

}  // namespace levelkit
