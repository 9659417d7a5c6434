/*
 * Clips that are playing sit in one shared list, and advanceAll walks a copy of it to move each
 * one on. Frame changes, whether from that walk or from the goto calls, end in enterFrame, which
 * sets the frame number, brings the children into line through syncChildren, then runs the frame's
 * scripts. Scripts therefore see the new frame's children and may call back into the clip.
 * playing_ and membership of the list must agree, so both change together in setPlaying.
 */
#include "runtime/display/movie_clip.h"

#include <algorithm>

namespace rt {

namespace {

// Playing clips in the order they started; clips leave it when they stop or die.
std::vector<MovieClip*>& playingClips() {
  static std::vector<MovieClip*> clips;
  return clips;
}

}  // namespace

// playing_ starts true, so a new clip has to be listed here. Without the entry play() could not
// add it, because setPlaying returns early when the flag is unchanged.
MovieClip::MovieClip() { playingClips().push_back(this); }

MovieClip::~MovieClip() { std::erase(playingClips(), this); }

void MovieClip::setPlaying(bool on) {
  if (on == playing_) return;
  playing_ = on;
  auto& list = playingClips();
  if (on)
    list.push_back(this);
  else
    std::erase(list, this);
}

void MovieClip::advanceAll() {
  // Scripts can add to or erase from the real list during the walk, which would invalidate its
  // iterators. A clip that starts playing meanwhile waits for the next pass.
  auto snapshot = playingClips();
  for (MovieClip* clip : snapshot) {
    // A frame script may stop or destroy clips further down the list.
    auto& live = playingClips();
    if (std::find(live.begin(), live.end(), clip) == live.end()) continue;
    // Keeps a clip held by shared_ptr alive until its scripts return, even if one of them drops
    // the last other reference.
    auto keep = clip->weak_from_this().lock();
    if (clip->totalFrames_ <= 1) continue;
    // Wraps after the last frame: with 3 frames, 2 goes to 3 and 3 goes to 1.
    clip->enterFrame(clip->currentFrame_ >= clip->totalFrames_ ? 1 : clip->currentFrame_ + 1);
  }
}

void MovieClip::gotoAndStop(int frame) {
  // Set before entering the frame, so that a script there which calls play() has the last word.
  setPlaying(false);
  enterFrame(std::clamp(frame, 1, totalFrames_));
}

void MovieClip::gotoAndPlay(int frame) {
  setPlaying(true);
  enterFrame(std::clamp(frame, 1, totalFrames_));
}

void MovieClip::play() { setPlaying(true); }
void MovieClip::stop() { setPlaying(false); }

// On frame 3 of 3 this asks for 4, which clamps to 3, and the scripts of frame 3 run again.
void MovieClip::nextFrame() { gotoAndStop(currentFrame_ + 1); }
void MovieClip::prevFrame() { gotoAndStop(currentFrame_ - 1); }

void MovieClip::setTotalFrames(int frames) { totalFrames_ = std::max(totalFrames_, frames); }

void MovieClip::placeOnFrames(std::shared_ptr<DisplayObject> child, int first, int last, std::string name) {
  if (!child) return;
  first = std::max(1, first);
  last = std::max(first, last);
  if (!name.empty()) child->setName(std::move(name));
  Placement p;
  p.child = std::move(child);
  p.first = first;
  p.last = last;
  timeline_.push_back(std::move(p));
  setTotalFrames(last);
  syncChildren();
}

void MovieClip::setPose(const DisplayObject& child, int frame, const Matrix& matrix, double alpha) {
  for (Placement& p : timeline_)
    if (p.child.get() == &child) {
      p.poses[frame] = Pose{matrix, alpha};
      if (frame == currentFrame_) {
        p.child->setTransformMatrix(matrix);
        p.child->setAlpha(alpha);
      }
    }
}

void MovieClip::addFrameScript(int frame, std::function<void()> script) {
  if (script) scripts_[frame].push_back(std::move(script));
}

void MovieClip::enterFrame(int frame) {
  currentFrame_ = frame;
  syncChildren();
  auto it = scripts_.find(frame);
  if (it != scripts_.end()) {
    // Copied because a script may add another to this same frame, which could reallocate the
    // vector being walked.
    auto scripts = it->second;
    for (auto& s : scripts) s();
  }
}

void MovieClip::syncChildren() {
  // Timeline children sit at the bottom, in placement order.
  int index = 0;
  for (Placement& p : timeline_) {
    bool onFrame = currentFrame_ >= p.first && currentFrame_ <= p.last;
    bool present = p.child->parent() == this;
    if (onFrame) {
      if (!present)
        addChildAt(p.child, std::min(index, numChildren()));
      else if (getChildIndex(*p.child) != index)
        setChildIndex(*p.child, std::min(index, numChildren() - 1));
      auto pose = p.poses.find(currentFrame_);
      // A frame without a pose leaves the child as the last applied one set it.
      if (pose != p.poses.end()) {
        p.child->setTransformMatrix(pose->second.matrix);
        p.child->setAlpha(pose->second.alpha);
      }
      ++index;
    } else if (present) {
      removeChild(*p.child);
    }
  }
}

}  // namespace rt
