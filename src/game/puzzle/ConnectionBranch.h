// One node of a level's hinge tree: a body part, the joint by which it
// hangs from its parent, and the parts that hang from it. "Up" is away from
// the root. The puzzle world owns every node of a level; the links between
// nodes, and to the snap body and picture, own nothing.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class MorvaneBody;
class MorvanePart;
class VektPartBody;
class VektPartConstraint;

class ConnectionBranch {
 public:
  std::shared_ptr<VektPartBody> body;
  MorvaneBody* ZMBody = nullptr;
  MorvanePart* ZMPart = nullptr;
  // None at the root.
  std::shared_ptr<VektPartConstraint> constraint;
  ConnectionBranch* from = nullptr;
  std::vector<ConnectionBranch*> to;

  // The root of this node's tree (itself without a parent).
  ConnectionBranch* getBottomBranch();

  // Visits every node above this one, depth-first, each before its
  // children, in the order of `to`; not this node itself. A visit that
  // returns false skips the nodes above the one visited.
  using Visitor = std::function<bool(ConnectionBranch&)>;
  void forEachAbove(const Visitor& visit);
  // This node first, then as forEachAbove.
  void forEachFromHere(const Visitor& visit);
};
