// Timeline clips: a sprite whose children change with its current frame.
// Frames count from 1. The art builds a clip's timeline in code: each
// timeline child is placed on a span of frames (keeping one instance across
// the span, so a named child such as `inside` is the same object on every
// frame of it) and may take a pose per frame. Children added by code stay on
// every frame, above the timeline's.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/sprite.h"

namespace rt {

class MovieClip : public Sprite {
 public:
  static std::shared_ptr<MovieClip> create() { return std::make_shared<MovieClip>(); }
  MovieClip();
  ~MovieClip() override;

  int currentFrame() const { return currentFrame_; }
  int totalFrames() const { return totalFrames_; }
  bool isPlaying() const { return playing_; }

  // Frame numbers outside 1..totalFrames are clamped.
  void gotoAndStop(int frame);
  void gotoAndPlay(int frame);
  void play();
  void stop();
  void nextFrame();
  void prevFrame();

  // --- building the timeline ---
  // Lengthens the timeline (it never shortens below what is placed).
  void setTotalFrames(int frames);
  // Places child on frames first..last (inclusive), above the timeline
  // children placed before it, under the given instance name.
  void placeOnFrames(std::shared_ptr<DisplayObject> child, int first, int last, std::string name = {});
  void placeOnFrame(std::shared_ptr<DisplayObject> child, int frame, std::string name = {}) {
    placeOnFrames(std::move(child), frame, frame, std::move(name));
  }
  // The child's transform and alpha on one frame of its span.
  void setPose(const DisplayObject& child, int frame, const Matrix& matrix, double alpha = 1);
  // Runs each time the playhead enters the frame.
  void addFrameScript(int frame, std::function<void()> script);

  // Moves every playing clip one frame on (the stage does this each frame).
  static void advanceAll();

 private:
  struct Pose {
    Matrix matrix;
    double alpha = 1;
  };
  struct Placement {
    std::shared_ptr<DisplayObject> child;
    int first = 1, last = 1;
    std::map<int, Pose> poses;
  };
  void enterFrame(int frame);
  void syncChildren();
  void setPlaying(bool on);

  int currentFrame_ = 1;
  int totalFrames_ = 1;
  bool playing_ = true;
  std::vector<Placement> timeline_;
  std::map<int, std::vector<std::function<void()>>> scripts_;
};

}  // namespace rt
