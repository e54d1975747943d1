// Keeps a loop to a target frame rate when vertical sync does not: given the time a frame is done,
// it says until when to wait. Frames keep an even beat (each due one period after the last one
// was due); a frame that comes late starts the beat again from itself instead of rushing the next
// ones to catch up. Plain object on seconds, no clock inside.
#pragma once

namespace Platform {

class FramePacer {
public:
    // The time (seconds) to wait until before showing the frame finished at now, for fps frames a
    // second; now itself when there is nothing to wait for (fps 0 or less: no pacing).
    double Due(double now, int fps) {
        if (fps <= 0) {
            last_ = now;
            return now;
        }
        const double period = 1.0 / fps;
        const double due = started_ ? last_ + period : now;
        started_ = true;
        last_ = due > now ? due : now;
        return last_;
    }
    void Reset() { started_ = false; }

private:
    double last_ = 0;
    bool started_ = false;
};

} // namespace Platform
