/*
 * Keeps a set of named music tracks and fades them in and out, one step per update(). T, N and V
 * run in parallel: one index gives a track, its name and its full volume. The phase calls start a
 * track or queue it for a fade, and update() moves the volumes, so no fade goes on without it. A
 * track is in at most one of PIn, POut and Current. In sequence mode update() also starts the next
 * track when the current one ends.
 */
#include "game/sound/TrackPlayer.h"

#include <algorithm>

#include "runtime/error.h"

namespace {

using TrackList = std::vector<std::shared_ptr<Track>>;

bool contains(const TrackList& list, const std::shared_ptr<Track>& t) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

void removeFrom(TrackList& list, const std::shared_ptr<Track>& t) { std::erase(list, t); }

}  // namespace

size_t TrackPlayer::indexOf(const std::string& name) const {
  const auto it = std::find(N.begin(), N.end(), name);
  if (it == N.end()) throw rt::Error(name + " does not exist");
  return static_cast<size_t>(it - N.begin());
}

size_t TrackPlayer::indexOf(const Track& track) const {
  for (size_t i = 0; i < T.size(); ++i)
    if (T[i].get() == &track) return i;
  // No match gives T.size(), which is no valid index, so callers pass only tracks held in T.
  return T.size();
}

std::shared_ptr<Track> TrackPlayer::getTrack(const std::string& name) const { return T[indexOf(name)]; }

void TrackPlayer::addTrack(const std::string& name, const SoundClass& soundClass, double maxVolume) {
  auto track = std::make_shared<Track>(soundClass);
  track->setVolume(maxVolume);
  T.push_back(std::move(track));
  N.push_back(name);
  V.push_back(maxVolume);
}

void TrackPlayer::playTrack(const std::string& name, bool loop, bool resetPosition) {
  // A track that was not playing starts at 0 as for a fade, then jumps to full volume below; the
  // next update() finds the maximum reached and moves it to Current.
  phaseInTrack(name, loop, resetPosition);
  const size_t i = indexOf(name);
  T[i]->setVolume(V[i]);
}

void TrackPlayer::stop(const std::string& name) {
  // Refers to the entry in T, so erasing from the lists leaves it valid.
  const auto& track = T[indexOf(name)];
  if (track->isPlaying()) track->stop();
  removeFrom(PIn, track);
  removeFrom(POut, track);
  removeFrom(Current, track);
}

void TrackPlayer::setTempVolume(double volume) {
  // V stays as it was, so running fades go on from this volume toward their old limits.
  for (const auto& track : T) track->setVolume(volume);
}

void TrackPlayer::fadeIn(const std::shared_ptr<Track>& track, bool loop, bool resetPosition) {
  if (!contains(PIn, track)) {
    if (track->isPlaying()) {
      // A track caught while fading out turns round from its present volume instead of starting
      // from 0.
      if (track->getVolume() < V[indexOf(*track)]) PIn.push_back(track);
    } else {
      track->setVolume(0);
      track->play(loop, resetPosition);
      PIn.push_back(track);
    }
  }
  removeFrom(POut, track);
  removeFrom(Current, track);
}

void TrackPlayer::phaseInTrack(const std::string& name, bool loop, bool resetPosition) {
  sequencePlaybackMode = false;
  fadeIn(T[indexOf(name)], loop, resetPosition);
}

void TrackPlayer::phaseOut(const std::string& name) {
  const auto& track = T[indexOf(name)];
  if (track->isPlaying() && !contains(POut, track)) POut.push_back(track);
  removeFrom(PIn, track);
  removeFrom(Current, track);
}

void TrackPlayer::phaseOutAll() {
  for (const auto& name : N) phaseOut(name);
  // Without this, update() would take the faded track for one that ended and start the next.
  CurrentInSequence = nullptr;
}

void TrackPlayer::playSequence(const Sequence& names, bool resetPosition) {
  phaseInSequence(names, resetPosition);
  if (CurrentInSequence) CurrentInSequence->setVolume(V[indexOf(*CurrentInSequence)]);
}

std::string TrackPlayer::nameAfter(const std::string& name) const {
  const auto& list = *sequence;
  const auto it = std::find(list.begin(), list.end(), name);
  // The list wraps: after the last name, or for one not in it, comes the first.
  if (it == list.end() || it + 1 == list.end()) return list.front();
  return *(it + 1);
}

void TrackPlayer::phaseInSequence(const Sequence& names, bool resetPosition) {
  if (!names || names->empty()) return;
  sequencePlaybackMode = true;
  sequence = names;
  auto remembered = LastInSequence.find(names);
  std::string name = remembered != LastInSequence.end() && !remembered->second.empty() ? remembered->second
                                                                                        : names->front();
  LastInSequence[names] = name;
  CurrentInSequence = T[indexOf(name)];
  if (CurrentInSequence->isFinished()) {
    CurrentInSequence->resetPosition();
    name = nameAfter(name);
    LastInSequence[names] = name;
    CurrentInSequence = T[indexOf(name)];
  }
  // Not looped, so that the track can end and let update() move on.
  fadeIn(CurrentInSequence, false, resetPosition);
}

void TrackPlayer::pause() {
  paused = true;
  for (const auto& track : T) track->pause();
}

void TrackPlayer::unpause() {
  paused = false;
  for (const auto& track : T) track->unpause();
}

void TrackPlayer::stopAll() {
  for (const auto& name : N) stop(name);
}

void TrackPlayer::destroy() {
  stopAll();
  for (const auto& track : T) track->destroy();
  T.clear();
  N.clear();
  V.clear();
  PIn.clear();
  POut.clear();
  Current.clear();
  LastInSequence.clear();
  sequence = nullptr;
  CurrentInSequence = nullptr;
  sequencePlaybackMode = false;
}

void TrackPlayer::update() {
  if (paused) return;
  // Walks a copy, since PIn shrinks inside the loop.
  for (const auto& track : TrackList(PIn)) {
    const double max = V[indexOf(*track)];
    // With a maximum of 0.5 and a step of 0.2, the volume goes 0.2, 0.4, 0.5.
    track->setVolume(std::clamp(track->getVolume() + phaseSpeed, 0.0, max));
    if (track->getVolume() >= max) {
      removeFrom(PIn, track);
      Current.push_back(track);
    }
  }
  for (const auto& track : TrackList(POut)) {
    const size_t i = indexOf(*track);
    track->setVolume(std::clamp(track->getVolume() - phaseSpeed, 0.0, V[i]));
    if (track->getVolume() <= 0) {
      track->setVolume(0);
      track->stop();
      removeFrom(POut, track);
      if (sequence && std::find(sequence->begin(), sequence->end(), N[i]) != sequence->end())
        LastInSequence[sequence] = N[i];
    }
  }
  if (sequencePlaybackMode && sequence && CurrentInSequence && !CurrentInSequence->isPlaying()) {
    // phaseInSequence picks its track from LastInSequence, so the next name is noted first.
    LastInSequence[sequence] = nameAfter(N[indexOf(*CurrentInSequence)]);
    phaseInSequence(sequence, true);
  }
}
