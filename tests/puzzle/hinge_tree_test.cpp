// The hinge tree's build over body and joint parts: the root, the order of
// the children, and rings or doubled joints, which end with one warning and
// one node per body.
#include <gtest/gtest.h>

#include <string>

#include "game/puzzle/HingeTree.h"
#include "puzzle_fixture.h"
#include "world/VektPartConstraint.h"

namespace {

class HingeTreeBuild : public ::testing::Test {
 protected:
  // The list order is the order of these calls, which decides the root when several bodies are
  // fixed.
  std::shared_ptr<TestBodyPart> body(const std::string& uid, phys::BodyType type = phys::BodyType::Dynamic) {
    auto b = phys::Body::create(type);
    b->addShape(phys::Shape::box(10, 10));
    bodies.push_back(std::make_shared<TestBodyPart>(b, uid));
    return std::static_pointer_cast<TestBodyPart>(bodies.back());
  }
  // Both ends are looked up by id at once, so the bodies must be added before the joint. An
  // unknown id would leave that end null.
  void join(const std::string& a, const std::string& b) {
    auto j = std::make_shared<VektPartConstraint>(0, 0);
    j->vektBody1 = find(a);
    j->vektBody2 = find(b);
    joints.push_back(j);
  }
  std::shared_ptr<VektPartBody> find(const std::string& uid) {
    for (const auto& b : bodies)
      if (b->getUniqueID() == uid) return b;
    return nullptr;
  }
  // "R(A(B) C)": each node's body and its children, depth first.
  static std::string shape(const ConnectionBranch* n) {
    if (!n) return "";
    std::string s = n->body->getUniqueID();
    if (n->to.empty()) return s;
    s += "(";
    for (size_t i = 0; i < n->to.size(); ++i) s += (i ? " " : "") + shape(n->to[i]);
    return s + ")";
  }
  // Compares whole lines, so only this exact warning is counted and other trace output is ignored.
  size_t warnings() const {
    return static_cast<size_t>(std::count(trace.lines().begin(), trace.lines().end(), "warning: invalid connections (looped)"));
  }

  rt::TraceCapture trace;
  VektBodyList bodies;
  VektConstraintList joints;
  HingeTree tree;
};

// Both S and R are fixed, and R wins because it comes later in the list. S has no joints and does
// not show up. A comes before C because its joint was added first.
TEST_F(HingeTreeBuild, HangsFromTheLastFixedBodyInJointOrderDepthFirst) {
  body("S", phys::BodyType::Static);
  body("A");
  body("R", phys::BodyType::Static);
  body("B");
  body("C");
  join("R", "A");
  join("C", "R");  // either end may be the parent
  join("A", "B");
  tree.build(bodies, joints, {});
  EXPECT_EQ(shape(tree.root()), "R(A(B) C)");
  // From B, two levels down, the call leads back to the root.
  EXPECT_EQ(tree.root()->to[0]->to[0]->getBottomBranch(), tree.root());
  // A node keeps the joint that ties it to its parent.
  EXPECT_EQ(tree.root()->to[0]->constraint, joints[0]);
  EXPECT_EQ(warnings(), 0u);
}

// A body is placed once, at the first place a depth-first walk reaches it. In the third case R
// leads to A and A to B before R's own joint to B is tried, so B hangs under A. The surplus joints
// still give a single warning.
TEST_F(HingeTreeBuild, ARingOrADoubledJointIsNoHingeAndWarnsOnce) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> joints;
    const char* tree;
  } cases[] = {
      {{{"R", "A"}, {"A", "B"}, {"B", "C"}, {"C", "A"}}, "R(A(B(C)))"},
      {{{"R", "A"}, {"A", "B"}, {"B", "A"}}, "R(A(B))"},
      {{{"R", "A"}, {"R", "B"}, {"A", "B"}, {"B", "R"}}, "R(A(B))"},
  };
  for (const Case& c : cases) {
    // The fixture is shared by the cases of this loop, so the lists and the trace must be emptied
    // or old bodies and warnings would be counted again.
    bodies.clear();
    joints.clear();
    trace.clear();
    body("R", phys::BodyType::Static);
    for (const char* uid : {"A", "B", "C"}) body(uid);
    for (const auto& [a, b] : c.joints) join(a, b);
    tree.build(bodies, joints, {});
    EXPECT_EQ(shape(tree.root()), c.tree);
    EXPECT_EQ(warnings(), 1u) << c.tree;
  }
}

TEST_F(HingeTreeBuild, AChainOfAHundredAndOnePartsIsCutAtTheDepthLimit) {
  body("R", phys::BodyType::Static);
  std::string previous = "R";
  for (int i = 0; i < 101; ++i) {
    body("P" + std::to_string(i));
    join(previous, "P" + std::to_string(i));
    previous = "P" + std::to_string(i);
  }
  tree.build(bodies, joints, {});
  EXPECT_EQ(warnings(), 1u);
  const ConnectionBranch* n = tree.root();
  // R has depth 1 and P0 depth 2, so P99 sits at depth 101 and P100 is the part left out.
  int depth = 1;
  while (!n->to.empty()) n = n->to[0], ++depth;
  EXPECT_EQ(depth, 101) << "the root has depth 1; the node at depth 101 is cut, with no children";
}

// The root has to be a fixed body, so a joint between two dynamic ones builds nothing.
TEST_F(HingeTreeBuild, WithoutAFixedBodyThereIsNoTree) {
  body("A");
  body("B");
  join("A", "B");
  tree.build(bodies, joints, {});
  EXPECT_EQ(tree.root(), nullptr);
}

}  // namespace
