// The headless sound backend: no device; it records what starts and stops, for tests.
#pragma once
#include "platform/Audio.h"

#include <string>
#include <vector>

namespace Platform {

// Headless: plays nothing, records what starts and stops (for tests).
class RecordingAudioBackend final : public AudioBackend {
public:
    struct Event {
        long long frame;
        std::string name;
        bool started; // true: started or restarted, false: stopped
        float pitch;
        float volume;
        std::string clip; // the clip's asset name ("" for none)
    };
    void Sync(const std::vector<Voice>& voices, bool paused) override;
    const std::vector<Event>& Events() const { return events_; }
    const std::vector<Voice>& LastVoices() const { return last_; }
    bool LastPaused() const { return paused_; }

private:
    std::vector<Event> events_;
    std::vector<Voice> last_;
    bool paused_ = false;
    long long frame_ = 0;
};

} // namespace Platform
