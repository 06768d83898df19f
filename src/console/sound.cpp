#include "console/sound.h"

#include "console/console.h"
#include "console/run_observer.h"

namespace nova {

void Sound::tone(int frequency, double durationTicks) {
    if (observer_ != nullptr) observer_->toneRequested(frequency, durationTicks);
    // 1 Hz is the first step of the rising sweep: a tick of silence, not an error.
    if ((frequency < 37 && frequency != 1) || frequency > 32767) console_.failLimit(LimitError::toneFrequency);
    if (durationTicks < 0 || durationTicks > 67108864.0) console_.failLimit(LimitError::toneDuration);
}

void Sound::beep() {
    if (observer_ != nullptr) observer_->beeped();
}

void Sound::playMusic(std::string_view music) {
    if (observer_ != nullptr) observer_->musicPlayed(music);
}

}  // namespace nova
