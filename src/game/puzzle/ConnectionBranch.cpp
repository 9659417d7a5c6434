/*
 * Follows the tree's links down to the root or up through the children; a ring in them would keep
 * either walk going forever.
 */
#include "game/puzzle/ConnectionBranch.h"

ConnectionBranch* ConnectionBranch::getBottomBranch() {
  ConnectionBranch* node = this;
  while (node->from) node = node->from;
  return node;
}

void ConnectionBranch::forEachAbove(const Visitor& visit) {
  for (ConnectionBranch* child : to) child->forEachFromHere(visit);
}

void ConnectionBranch::forEachFromHere(const Visitor& visit) {
  if (visit(*this)) forEachAbove(visit);
}
