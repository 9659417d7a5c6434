// The content validator: reads the decoded built-in files back and checks
// every rule the puzzle relies on.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "emit.h"
#include "geometry.h"

namespace levelkit {

// The 130 built-in items: the material list, the world objects, the 64 level
// part lists (the store's table), then the 64 start-pose files.
std::vector<std::string> storeItemNames();
std::vector<std::string> startPoseItemNames();

struct DecodedBody {
  std::string uid;
  std::string name;
  bool dynamic = true;
  Polygon polygon;  // solved outline, scene units
  Vec2 centre;      // centre of mass, where the physics body sits
  bool hasStart = false;
  Pose start;       // takes the solved outline to the start pose
  double startAngle = 0;
  Vec2 startAt;
};

struct DecodedJoint {
  std::string uid;
  std::string body1, body2;
  Vec2 anchor1, anchor2;  // scene units
};

struct DecodedLevel {
  int slot = 0;
  Polygon outline;  // scene units, where the silhouette is shown
  std::vector<DecodedBody> bodies;
  std::vector<DecodedJoint> joints;
  int root = -1;
  int find(const std::string& uid) const;
};

// The order a player solves a level in: from the root outwards, each movable
// part after its parent, with the hinge it turns about. The physics
// play-through drags each body to its solved pose in this order.
struct SolveStep {
  int body = -1;    // index into DecodedLevel::bodies
  int parent = -1;
  Vec2 pivot;       // solved pose, scene units
};
std::vector<SolveStep> solveOrder(const DecodedLevel& level);

// Reads one level out of its decoded files; problems go to `problems`,
// prefixed with the item name, and what can be read is returned.
DecodedLevel decodeLevel(int slot, const Tree& parts, const Tree& starts, const Tree& worldObjects,
                         std::vector<std::string>& problems);

// Every rule for one level's files (the level's part list, its start poses
// and the world objects that hold its outline).
std::vector<std::string> validateLevelFiles(int slot, const Tree& parts, const Tree& starts, const Tree& worldObjects);

// Every rule, over all 130 items (a missing item is a problem too).
std::vector<std::string> validateContent(const std::map<std::string, Tree>& items);

// Reads "<dir>/<item>.sol" for every item; decode failures become problems.
std::map<std::string, Tree> readContent(const std::string& dir, std::vector<std::string>& problems);

}  // namespace levelkit
