// A small hinge tree through the real physics, without a level: a fixed root
// R, A hinged to it, B and C hinged to A, D hinged to B. Each movable part
// has its snap body, a picture object without pictures, and its node.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/MorvaneSounds.h"
#include "game/sound/SoundSkin.h"
#include "game/puzzle/ConnectionBranch.h"
#include "game/puzzle/MorvaneBody.h"
#include "game/puzzle/MorvanePart.h"
#include "game/puzzle/PuzzleDefaults.h"
#include "physics/body.h"
#include "physics/joint.h"
#include "physics/material.h"
#include "physics/space.h"
#include "runtime/trace.h"
#include "world/VektPartBody.h"

// A body part over an engine body made here.
class TestBodyPart : public VektPartBody {
 public:
  TestBodyPart(std::shared_ptr<phys::Body> engineBody, const std::string& uid) : VektPartBody(0, 0) {
    body = std::move(engineBody);
    setUniqueID(uid);
  }
};

class SmallTree : public ::testing::Test {
 protected:
  void SetUp() override {
    MorvaneSounds::soundON = false;
    space.setGravity({0, 0});
    addPart("R", phys::BodyType::Static, {0, 0});
    addPart("A", phys::BodyType::Dynamic, {100, 0});
    addPart("B", phys::BodyType::Dynamic, {200, 0});
    addPart("C", phys::BodyType::Dynamic, {100, 100});
    addPart("D", phys::BodyType::Dynamic, {300, 0});
    hinge("R", "A", {50, 0});
    hinge("A", "B", {150, 0});
    hinge("A", "C", {100, 50});
    hinge("B", "D", {250, 0});
    for (const char* name : {"A", "B", "C", "D"}) {
      auto m = phys::Material::create();
      snapBodies[name] = std::make_unique<MorvaneBody>(parts[name], m, m, m, m);
      pictures[name] = std::make_unique<MorvanePart>(nullptr, nullptr, parts[name], &space, graphics,
                                                     rt::FilterList{}, rt::FilterList{}, nullptr);
      snapBodies[name]->setGraphics(pictures[name].get());
    }
    link("R", nullptr);
    link("A", "R");
    link("B", "A");
    link("C", "A");
    link("D", "B");
  }

  void TearDown() override { MorvaneSounds::resetForTests(); }

  void addPart(const std::string& name, phys::BodyType type, phys::Vec2 at) {
    auto b = phys::Body::create(type, at);
    b->addShape(phys::Shape::box(40, 40));
    b->setSpace(&space);
    parts[name] = std::make_shared<TestBodyPart>(b, name);
  }
  void hinge(const std::string& a, const std::string& b, phys::Vec2 at) {
    auto joint = phys::Joint::pivot(parts[a]->getBody()->worldToLocal(at), parts[b]->getBody()->worldToLocal(at));
    joint->setBodies(parts[a]->getBody(), parts[b]->getBody());
    joint->setSpace(&space);
    joints[a + b] = joint;
  }
  void link(const std::string& name, const char* parent) {
    auto& node = nodes[name];
    node = std::make_unique<ConnectionBranch>();
    node->body = parts[name];
    if (parent) {
      node->from = nodes[parent].get();
      node->from->to.push_back(node.get());
    }
    if (auto it = snapBodies.find(name); it != snapBodies.end()) {
      node->ZMBody = it->second.get();
      node->ZMPart = pictures[name].get();
      it->second->branch = node.get();
      pictures[name]->branch = node.get();
    }
  }

  MorvaneBody& body(const std::string& name) { return *snapBodies.at(name); }
  MorvanePart& picture(const std::string& name) { return *pictures.at(name); }
  phys::Body& engine(const std::string& name) { return *parts.at(name)->getBody(); }
  // Moves a part off its solved pose.
  void place(const std::string& name, double dx, double dy, double dr = 0) {
    auto& b = body(name);
    engine(name).setPosition({b.getSnapPosition().x + dx, b.getSnapPosition().y + dy});
    engine(name).setRotation(b.getSnapRotation() + dr);
  }
  // One frame of the world's loop, in body-list order.
  void frame() {
    for (const char* name : {"A", "B", "C", "D"})
      body(name).update(puzzle::kGlobalFriction, puzzle::kMinSnapDistance, puzzle::kMinSnapRotation);
  }
  void snapAll() {
    for (const char* name : {"A", "B", "C", "D"}) body(name).snap();
  }
  // From now on each effect the parts play is named in the trace: the
  // effect player is given a table without sounds.
  void hearEffects() {
    MorvaneSounds::soundON = true;
    SoundSkin::setAssetClass(std::make_shared<SoundAssetClass>());
    trace.clear();
  }
  // The effects played since hearEffects, in order.
  std::vector<std::string> effectsHeard() const {
    const std::string head = "sound: Sound_", tail = " does not exist";
    std::vector<std::string> names;
    for (const auto& line : trace.lines())
      if (line.starts_with(head) && line.ends_with(tail))
        names.push_back(line.substr(head.size(), line.size() - head.size() - tail.size()));
    return names;
  }

  rt::TraceCapture trace;  // the picture objects have no pictures to switch
  phys::Space space;
  MorvanePart::GraphicList graphics;
  std::map<std::string, std::shared_ptr<TestBodyPart>> parts;
  std::map<std::string, std::shared_ptr<phys::Joint>> joints;
  // The nodes outlive the snap bodies and pictures that unlink them.
  std::map<std::string, std::unique_ptr<ConnectionBranch>> nodes;
  std::map<std::string, std::unique_ptr<MorvaneBody>> snapBodies;
  std::map<std::string, std::unique_ptr<MorvanePart>> pictures;
};
