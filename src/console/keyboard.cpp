#include "console/keyboard.h"

#include "console/console.h"
#include "console/run_end.h"

namespace nova {

KeyPress KeyPress::function(int number) {
    // F1-F10 have scan codes 0x3B-0x44; F11 and F12 were added later at 0x85 and 0x86.
    const auto scanCode = static_cast<std::uint8_t>(number <= 10 ? 0x3A + number : 0x85 + (number - 11));
    return {0, scanCode, static_cast<std::uint8_t>(number)};
}

void Keyboard::press(KeyPress key) {
    if (queue_.size() < kQueueSize) queue_.push_back(key);
}

void Keyboard::setFunctionKey(int number, std::string_view text) {
    if (number < 1 || number > 10) console_.failLimit(LimitError::functionKey);
    functionTexts_[static_cast<std::size_t>(number - 1)] = std::string(text.substr(0, kMaxFunctionText));
}

std::string Keyboard::take(KeyPress key) {
    if (key.functionKey >= 1 && key.functionKey <= 10) {
        const std::string& text = functionTexts_[key.functionKey - 1U];
        if (!text.empty()) {
            pending_ = text;
        }
    }
    if (!pending_.empty()) {
        std::string first(1, pending_.front());
        pending_.erase(0, 1);
        return first;
    }
    if (key.code != 0) return std::string(1, static_cast<char>(key.code));
    return std::string{'\0', static_cast<char>(key.scanCode)};
}

std::string Keyboard::pollKey() {
    if (source_ != nullptr) source_->deliverPresses(*this);
    if (!pending_.empty()) {
        std::string next(1, pending_.front());
        pending_.erase(0, 1);
        return next;
    }
    if (queue_.empty()) return {};
    const KeyPress key = queue_.front();
    queue_.pop_front();
    return take(key);
}

std::string Keyboard::waitKey() {
    for (;;) {
        std::string key = pollKey();
        if (!key.empty()) return key;
        // With nothing to deliver presses, no key can ever come. Unwinding the phases is
        // safe (they hold no resources) and keeps them free of end-of-run checks.
        if (source_ == nullptr) throw RunEnd{EndReason::keys};
        source_->waitBetweenPolls();
    }
}

}  // namespace nova
