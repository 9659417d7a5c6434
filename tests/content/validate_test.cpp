/*
 * Checks that the validator accepts a level compiled from a small text source, and that it names
 * the fault once one thing in that level is broken. The source is parsed, built and folded into
 * three trees: parts, start poses and world objects. The table-driven test damages a fresh set of
 * trees in each case and searches the reported problems for an expected phrase. The remaining
 * tests cover the part count required late in the play order and the decoding of damaged blobs.
 */
#include <gtest/gtest.h>

#include <functional>

#include "levelkit/blob.h"
#include "levelkit/emit.h"
#include "levelkit/level.h"
#include "levelkit/validate.h"

using namespace levelkit;

namespace {

// Slot 1 is the first level played: three parts, one of them the tutorial part.
const char* kFish = R"(
outline
  nose -100 0
  *    -80 -28
  *dorsal -30 -40
  *     10 -30
  tailTop 40 -8
  finTop 100 -45
  .      85 0
  finBot 100 45
  tailBot 40 8
  *     10 30
  *belly -30 40
  *    -80 28
end
cut dorsal *-28,0 belly
cut tailTop tailBot
part head -60,0 root
part body 5,0 hinge head
part tail 75,0 hinge body tutorial
)";

struct Files {
  Tree parts, starts, world;
};

// The level is folded before any tree is taken from it, so all three trees describe the same
// folded level.
Files fish() {
  Level level = buildLevel(parseLevelSource(kFish, "slot01.lvl"), 1);
  fold(level);
  return {levelPartList(level), levelStartPoses(level), worldObjectFile({worldObjectPrototype(level)})};
}

// Returns a reference into the tree, so a case that assigns through it edits the file under test.
// An unknown id throws, which keeps a mistyped case from passing without having changed anything.
Tree& record(Tree& parts, const std::string& uid) {
  for (Tree& r : parts["partList"])
    if (r["UID"] == uid) return r;
  throw std::runtime_error("no record " + uid);
}

// Start records spell their key "uid" in lower case, while part records use "UID".
Tree& start(Tree& starts, const std::string& uid) {
  for (Tree& r : starts["InitData"])
    if (r["uid"] == uid) return r;
  throw std::runtime_error("no start record " + uid);
}

}  // namespace

TEST(Validate, AcceptsACompiledLevel) {
  const Files f = fish();
  const auto problems = validateLevelFiles(1, f.parts, f.starts, f.world);
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(Validate, FindsEachBrokenRule) {
  // The message is only a fragment of the expected problem text, so the wording around it can
  // change freely.
  struct Case {
    const char* what;
    std::function<void(Files&)> breakIt;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"missing start pose", [](Files& f) { f.starts["InitData"].erase(0); }, "no start pose for the movable part"},
      {"start at the solved pose",
       [](Files& f) {
         // Every part just inside the snap limits of its solved pose.
         for (Tree& s : f.starts["InitData"]) {
           Tree& b = record(f.parts, s["uid"]);
           Polygon p;
           // Outline points are stored relative to the part's current position: currentX 75 with a
           // TPX entry of 25 gives 100.
           for (size_t i = 0; i < b["TPX"].size(); ++i)
             p.push_back({b["currentX"].get<double>() + b["TPX"][i].get<double>(),
                          b["currentY"].get<double>() + b["TPY"][i].get<double>()});
           const Vec2 c = centroid(p);
           // The start pose is set from the outline's centroid, 3 units off in x and turned by
           // 0.05.
           s["x"] = c.x + 3, s["y"] = c.y, s["r"] = 0.05;
         }
       },
       "starts within snap range"},
      {"off the stage", [](Files& f) { start(f.starts, "tail")["x"] = 2000.0; }, "starts off the stage"},
      {"joint pulled apart", [](Files& f) { start(f.starts, "tail")["r"] = start(f.starts, "tail")["r"].get<double>() + 0.5; },
       "pulled apart in the start pose"},
      {"unknown joint body", [](Files& f) { record(f.parts, "hinge_tail")["saveData"]["cuid"][0] = "fin"; },
       "does not join two parts"},
      {"ring of joints",
       [](Files& f) {
         // A copy, so the original hinge stays. With head-body and body-tail already joined, the
         // added head-tail joint closes the loop.
         Tree extra = record(f.parts, "hinge_tail");
         extra["UID"] = "hinge_extra";
         extra["saveData"]["cuid"] = Tree::array({"head", "tail"});
         f.parts["partList"].push_back(extra);
       },
       "closes a ring"},
      {"parts collide", [](Files& f) { record(f.parts, "body")["saveData"].erase("collisionMask"); }, "would collide"},
      {"no tutorial part", [](Files& f) { record(f.parts, "tail")["saveData"]["name"] = "tail"; }, "tutorialPart"},
      {"two static parts", [](Files& f) { record(f.parts, "tail")["saveData"]["bodyType"] = "STATIC"; }, "static part"},
      {"gap in the tiling", [](Files& f) { record(f.parts, "body")["TPX"][0] = record(f.parts, "body")["TPX"][0].get<double>() - 6; },
       "not shared point for point"},
      {"template missing", [](Files& f) { f.world["partList"].clear(); }, "which WorldObject0Parts lacks"},
      {"template collides", [](Files& f) { f.world["partList"][0]["partList"][0]["saveData"]["collisionMask"] = -1; },
       "collides with parts"},
      {"record without type", [](Files& f) { record(f.parts, "body").erase("type"); }, "has no text type"},
      {"no InitData", [](Files& f) { f.starts = Tree::object(); }, "no \"InitData\""},
  };
  for (const auto& c : cases) {
    // Rebuilt for each case so that no damage carries over to the next.
    Files f = fish();
    c.breakIt(f);
    const auto problems = validateLevelFiles(1, f.parts, f.starts, f.world);
    bool found = false;
    // One break may cause several problems, so a match in any of them counts.
    for (const auto& p : problems) found |= p.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": " << (problems.empty() ? std::string("no problem found") : problems.front());
  }
}

TEST(Validate, CountsPartsAlongThePlayOrder) {
  // The fish is fine as the first level, not as the last one (slot 58).
  Level level = buildLevel(parseLevelSource(kFish, "slot58.lvl"), 58);
  fold(level);
  // Slot 58 goes to both the build and the validator; the fish's three parts fall short of 12.
  const auto problems =
      validateLevelFiles(58, levelPartList(level), levelStartPoses(level), worldObjectFile({worldObjectPrototype(level)}));
  bool found = false;
  for (const auto& p : problems) found |= p.find("the last levels have 12 to 14 parts") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST(Validate, DamagedBlobsAreReportedNotRead) {
  const Files f = fish();
  const std::vector<uint8_t> good = encodeBlob(f.parts);
  EXPECT_EQ(decodeBlob(good, "Level1Parts"), f.parts);  // the stored form round-trips
  std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
  std::vector<uint8_t> flipped = good;
  // XOR with a nonzero value is certain to change the byte, whatever it held.
  flipped[good.size() / 2] ^= 0x5a;
  for (const auto& bad : {cut, flipped, std::vector<uint8_t>{}}) {
    try {
      decodeBlob(bad, "Level1Parts");
      // Reached only when decoding returns normally. The failure is not fatal, so the remaining
      // blobs are still tried.
      ADD_FAILURE() << "damaged blob of " << bad.size() << " bytes was read";
    } catch (const LevelError& e) {
      EXPECT_NE(std::string(e.what()).find("Level1Parts: does not decode"), std::string::npos) << e.what();
    }
  }
}
