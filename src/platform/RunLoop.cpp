/*
 * Drives the engine frame by frame until the presenter's events, the script, the engine, a frame
 * limit or the end of script and replay stops it. Each turn goes through window events, script,
 * frame time, replayed input, RunFrame and Present in that order, so script and replay input is
 * pushed before the frame that should see it. The screenshot and the recording are written after
 * the loop, and a failure of either can turn exit code 0 into 1.
 */
#include "platform/RunLoop.h"

#include "platform/Engine.h"
#include "platform/InputReplay.h"
#include "platform/Log.h"
#include "platform/Presenter.h"
#include "platform/ScriptRunner.h"

#include <cstdio>
#include <memory>

namespace Platform {

int RunGame(Engine& engine, Presenter* presenter, ScriptRunner* script, const RunOptions& options) {
    if (presenter) engine.onFrameEnd = [&] { presenter->Draw(engine); };
    double last = presenter ? presenter->Now() : 0.0;
    long long frame = 0;
    int code = 0;
    std::unique_ptr<InputRecorder> recorder;
    if (!options.record.empty()) recorder = std::make_unique<InputRecorder>(engine);
    for (;;) {
        if (presenter && !presenter->PollEvents(engine)) break;
        if (script && !script->BeforeFrame(engine, presenter)) {
            if (script->Failed()) {
                std::fprintf(stderr, "%s\n", script->Error().c_str());
                code = 2;
            }
            break;
        }
        double dt = options.headlessFrameTime;
        if (presenter) {
            const double now = presenter->Now();
            dt = now - last;
            last = now;
        }
        if (options.replay) options.replay->BeforeFrame(engine);
        engine.RunFrame(dt);
        if (presenter) presenter->Present(engine);
        ++frame;
        if (engine.QuitRequested()) break;
        if (options.frames >= 0 && frame >= options.frames) break;
        // A run without a replay counts as replayed, so a finished script alone ends it. With a
        // frame limit set, neither script nor replay end stops the run.
        const bool replayDone = !options.replay || options.replay->Finished();
        if (script && script->Finished() && options.frames < 0 && replayDone) break;
        if (!script && options.replay && replayDone && options.frames < 0) break;
    }
    if (!options.screenshot.empty() && code == 0) {
        if (!presenter) {
            Log::Line("--screenshot: a headless run has no picture; nothing written");
        } else {
            std::string why;
            if (!presenter->SaveScreenshot(options.screenshot, &why)) {
                Log::Warning("--screenshot " + options.screenshot.string() + ": " + why);
                code = 1;
            }
        }
    }
    if (recorder) {
        std::string why;
        if (!recorder->Save(options.record, &why)) {
            Log::Warning("--record: " + why);
            if (code == 0) code = 1;
        }
    }
    // The hook refers to this call's own parameters, so it must not outlive the call.
    engine.onFrameEnd = nullptr;
    return code;
}

} // namespace Platform
