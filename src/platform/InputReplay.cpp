/*
 * Turns input events into JSON lines and back. The recorder hangs a hook on the engine and keeps
 * each event it is handed with the frame count of that moment; Text writes them out in that order.
 * The player reads such lines into a list, and BeforeFrame moves a cursor along it, pushing events
 * into the engine's input queue. Both sides share one table of kind names, and playback relies on
 * frame numbers that do not go down.
 */
#include "platform/InputReplay.h"

#include "platform/Engine.h"
#include "platform/FileSystem.h"
#include "platform/TextEscape.h"

#include <nlohmann/json.hpp>
#include <sstream>

namespace Platform {

namespace {
// The order is that of InputEvent::Kind: Text indexes the table with the kind and Parse casts the
// index it finds back, so "Scroll" is entry 3. The assert below checks the count alone; a
// reordered enum would still compile.
constexpr const char* kKindNames[] = {"PointerDown", "PointerUp",     "PointerMove", "Scroll",
                                      "WidgetPress", "WidgetRelease", "WidgetClick", "KeyDown",
                                      "KeyUp",       "TextInput",     "TypeInto",    "FocusLost"};
constexpr int kKindCount = int(sizeof(kKindNames) / sizeof(kKindNames[0]));
static_assert(kKindCount == int(InputEvent::Kind::FocusLost) + 1, "every event kind has a name");
} // namespace

InputRecorder::InputRecorder(Engine& engine) : engine_(engine) {
    engine_.onInputEvent = [this](const InputEvent& e) { events_.emplace_back(engine_.time().frameCount, e); };
}

// The hook holds this recorder's address, so it has to go when the recorder does; the engine must
// outlive the recorder.
InputRecorder::~InputRecorder() { engine_.onInputEvent = nullptr; }

std::string InputRecorder::Text() const {
    std::string out;
    for (const auto& [frame, e] : events_) {
        nlohmann::json j = {{"frame", frame}, {"kind", kKindNames[int(e.kind)]}, {"time", e.time}};
        // Both coordinates are written or neither; Parse reads missing ones as 0.
        if (e.x != 0 || e.y != 0) {
            j["x"] = e.x;
            j["y"] = e.y;
        }
        if (!e.path.empty()) j["path"] = e.path;
        if (!e.text.empty()) j["text"] = e.text;
        // dump() escapes line breaks inside strings, so an event stays on one line, as Parse
        // needs.
        out += j.dump() + "\n";
    }
    return out;
}

bool InputRecorder::Save(const std::filesystem::path& file, std::string* error) const {
    const FileResult r = FileSystem::WriteAtomic(file, Text());
    if (!r.ok && error) *error = file.string() + ": " + r.error;
    return r.ok;
}

bool InputPlayer::Load(const std::filesystem::path& file, std::string* error) {
    std::string why;
    auto text = FileSystem::ReadWholeFile(file, &why);
    if (!text) {
        *error = file.string() + ": cannot read replay: " + why;
        return false;
    }
    return Parse(*text, file.string(), error);
}

bool InputPlayer::Parse(const std::string& text, const std::string& fileName, std::string* error) {
    events_.clear();
    next_ = 0;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    long long lastFrame = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        auto fail = [&](const std::string& why) {
            *error = fileName + ":" + std::to_string(lineNo) + ": " + why;
            return false;
        };
        nlohmann::json j;
        try {
            j = nlohmann::json::parse(line);
        } catch (const nlohmann::json::exception& e) { // a parse error, or a number beyond a double
            std::string what = e.what();
            const size_t tag = what.find("] ");
            return fail("does not parse: " + (tag == std::string::npos ? what : what.substr(tag + 2)));
        }
        if (!j.is_object()) return fail(std::string("is ") + j.type_name() + ", not a JSON object");
        if (!j.contains("frame") || !j["frame"].is_number_integer()) return fail("frame: expected a whole number");
        if (!j.contains("kind") || !j["kind"].is_string()) return fail("kind: expected a name");
        InputEvent e;
        const std::string kind = j["kind"];
        int k = 0;
        while (k < kKindCount && kind != kKindNames[k]) ++k;
        if (k == kKindCount) return fail("kind: unknown event kind " + Quoted(kind));
        e.kind = InputEvent::Kind(k);
        try {
            e.time = j.value("time", 0.0);
            e.x = j.value("x", 0.0f);
            e.y = j.value("y", 0.0f);
            e.path = j.value("path", std::string());
            e.text = j.value("text", std::string());
        } catch (const nlohmann::json::exception&) {
            return fail("a member has the wrong type");
        }
        const long long frame = j["frame"];
        // Equal frames pass, smaller ones do not: 5, 5, 4 fails at the 4. BeforeFrame stops at the
        // first event of a later frame, so one out of order would be held back.
        if (frame < lastFrame) return fail("frames must not go backwards");
        lastFrame = frame;
        events_.emplace_back(frame, std::move(e));
    }
    return true;
}

void InputPlayer::BeforeFrame(Engine& engine) {
    // With frameCount at 41, events up to frame 42 are queued, in file order.
    const long long frame = engine.time().frameCount + 1; // the frame about to run
    while (next_ < events_.size() && events_[next_].first <= frame) engine.input().Push(events_[next_++].second);
}

} // namespace Platform
