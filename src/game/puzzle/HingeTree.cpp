/*
 * Turns a flat list of joints into a tree by recursion: build() picks the root, and visit() links
 * a node to its part, then makes child nodes through the joints that touch its body. The visited
 * list, shared by the whole walk, keeps a body from getting two nodes.
 */
#include "game/puzzle/HingeTree.h"

#include <algorithm>

#include "game/puzzle/MorvaneBody.h"
#include "game/puzzle/MorvanePart.h"
#include "game/puzzle/PuzzleDefaults.h"
#include "physics/body.h"
#include "runtime/trace.h"
#include "world/VektPartBody.h"
#include "world/VektPartConstraint.h"

void HingeTree::clear() {
  nodes.clear();
  visited.clear();
}

void HingeTree::build(const VektBodyList& bodies, const VektConstraintList& joints, const PartMap& parts) {
  clear();
  std::shared_ptr<VektPartBody> root;
  for (const auto& body : bodies)
    if (body && body->isAlive() && body->getBody() && body->getBody()->isStatic()) root = body;
  if (!root) {
    rt::trace("warning: the level has no fixed part, so its parts are not hinged at MorvaneWorld");
    return;
  }
  nodes.push_back(std::make_unique<ConnectionBranch>());
  nodes.back()->body = root;
  visited = {root.get()};
  loopWarned = false;
  visit(*nodes.back(), 0, joints, parts);
  visited.clear();
}

void HingeTree::visit(ConnectionBranch& node, int32_t depth, const VektConstraintList& joints, const PartMap& parts) {
  // Passed by value, depth counts the nodes from the root, itself 1, down to this one. A node past
  // the limit stays as a leaf, unlinked to its part.
  if (++depth > puzzle::kMaxBranchDepth) {
    rt::trace("warning: invalid connections (looped)");
    return;
  }
  if (auto it = parts.find(node.body.get()); it != parts.end()) {
    node.ZMPart = it->second;
    node.ZMBody = it->second->ZMBody;
    it->second->branch = &node;
    if (node.ZMBody) node.ZMBody->branch = &node;
  }
  for (const auto& joint : joints) {
    if (!joint || joint == node.constraint) continue;
    const auto& body1 = joint->vektBody1;
    const auto& body2 = joint->vektBody2;
    if (!body1 || !body2) continue;
    std::shared_ptr<VektPartBody> other;
    if (body1 == node.body)
      other = body2;
    else if (body2 == node.body)
      other = body1;
    else
      continue;
    // With joints A-B, B-C and C-A and root A, C finds A here and warns; back at A, the third
    // joint finds C and is dropped silently.
    if (std::find(visited.begin(), visited.end(), other.get()) != visited.end()) {
      if (!loopWarned) rt::trace("warning: invalid connections (looped)");
      loopWarned = true;
      continue;
    }
    visited.push_back(other.get());
    nodes.push_back(std::make_unique<ConnectionBranch>());
    // Nodes are held by pointer, so this reference and the callers' stay valid while the vector
    // grows in the recursion.
    ConnectionBranch& child = *nodes.back();
    child.body = other;
    child.constraint = joint;
    child.from = &node;
    node.to.push_back(&child);
    visit(child, depth, joints, parts);
  }
}
