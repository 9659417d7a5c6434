/*
 * Opens the bytes on first use and remembers a failure, so bad data is tried and traced once.
 */
#include "game/sound/SoundClass.h"

#include <exception>

#include "runtime/trace.h"

std::shared_ptr<rt::Sound> SoundClass::create() const {
  if (!decoded_ && !failed_ && bytes_) {
    try {
      decoded_ = rt::Sound::fromOggVorbis(bytes_);
    } catch (const std::exception& e) {
      failed_ = true;
      rt::trace(name_ + ": " + e.what());
    }
  }
  return decoded_;
}
