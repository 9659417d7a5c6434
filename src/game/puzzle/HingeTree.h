// The nodes of one level's hinge tree and its build: from the root (the
// last fixed body of the body list) outwards over every joint that joins
// two bodies, depth first. A joint that leads back to a body already in the
// tree closes a ring or doubles a hinge; it is no hinge of the tree, so the
// walk stays linear in the number of joints (the warning comes once).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/puzzle/ConnectionBranch.h"
#include "world/VektPartBatch.h"

class MorvanePart;

class HingeTree {
 public:
  using PartMap = std::map<const VektPartBody*, MorvanePart*>;

  // Replaces the tree. Parts found in `parts` are linked to their nodes
  // both ways, with their snap bodies.
  void build(const VektBodyList& bodies, const VektConstraintList& joints, const PartMap& parts);
  void clear();
  // Null without a fixed body.
  ConnectionBranch* root() const { return nodes.empty() ? nullptr : nodes.front().get(); }
  size_t size() const { return nodes.size(); }

 private:
  void visit(ConnectionBranch& node, int32_t depth, const VektConstraintList& joints, const PartMap& parts);

  std::vector<std::unique_ptr<ConnectionBranch>> nodes;
  std::vector<const VektPartBody*> visited;
  bool loopWarned = false;
};
