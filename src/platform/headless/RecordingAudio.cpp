/*
 * Compares each call's list of voices with the one kept from the call before and logs an event for
 * every start, restart and stop, stamped with a frame number that counts the calls.
 */
#include "platform/headless/RecordingAudio.h"

#include <map>

namespace Platform {

namespace {
std::string ClipName(const Voice& v) { return v.clip ? v.clip->name : std::string(); }
} // namespace

// ---------------------------------------------------------------- RecordingAudioBackend

void RecordingAudioBackend::Sync(const std::vector<Voice>& voices, bool paused) {
    std::map<VoiceId, const Voice*> before;
    for (const Voice& v : last_) before[v.id] = &v;
    for (const Voice& v : voices) {
        auto it = before.find(v.id);
        const Voice* old = it == before.end() ? nullptr : it->second;
        const bool wasPlaying = old && old->playing;
        // A changed playCount on a voice that stayed playing is logged as another start, with no
        // stop before it.
        if (v.playing && (!wasPlaying || old->playCount != v.playCount)) {
            events_.push_back({frame_, v.Name(), true, v.pitch, v.volume, ClipName(v)});
        } else if (!v.playing && wasPlaying) {
            events_.push_back({frame_, v.Name(), false, v.pitch, v.volume, ClipName(v)});
        }
        if (old) before.erase(it);
    }
    // Sources that vanished (destroyed with their object) stop.
    for (const Voice& v : last_)
        if (before.count(v.id) && v.playing) events_.push_back({frame_, v.name, false, v.pitch, v.volume, ClipName(v)});
    // The map points into last_, so the old list may be replaced only after the last lookup above.
    last_ = voices;
    for (Voice& v : last_) { // kept past this frame: the names now, not the objects
        if (v.name.empty() && v.object) v.name = v.object->Path();
        v.object = nullptr;
    }
    paused_ = paused;
    ++frame_;
}

} // namespace Platform
