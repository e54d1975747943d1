// The headless display and quality services: a configurable list of modes and a record of every
// request, so the settings page can be driven and checked without a screen.
#pragma once
#include "platform/Display.h"

#include <string>
#include <vector>

namespace Platform {

// Headless display: a configurable mode list and a record of what was asked.
class HeadlessDisplay final : public DisplayService {
public:
    HeadlessDisplay();
    std::vector<DisplayMode> modes;
    ScreenMode screenMode = ScreenMode::ExclusiveFullScreen;
    DisplayMode current{1280, 720, 60};
    int displayWidth = 1920, displayHeight = 1080;
    struct Request {
        int width, height;
        ScreenMode mode;
        int hz;
    };
    std::vector<Request> requests;

    std::vector<DisplayMode> Modes() const override { return modes; }
    DisplayMode CurrentResolution() const override { return current; }
    ScreenMode CurrentScreenMode() const override { return screenMode; }
    void SetScreenMode(ScreenMode m) override { screenMode = m; }
    int MainDisplayWidth() const override { return displayWidth; }
    int MainDisplayHeight() const override { return displayHeight; }
    void SetResolution(int w, int h, ScreenMode m, int hz) override;
    // Parses "1280x720@60,1920x1080@60"; false (and modes unchanged) on a malformed list.
    bool ParseModes(const std::string& text, std::string* error);
};

class HeadlessQuality final : public QualityService {
public:
    std::vector<std::string> names{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    int level = 5;
    int vSync = 1;
    bool lastApplyExpensive = false;
    int startLevel = -1; // tests set it to play a slow renderer
    std::vector<std::string> Names() const override { return names; }
    int StartLevel() const override { return startLevel; }
    int Level() const override { return level; }
    void SetLevel(int l, bool applyExpensive) override;
    int VSyncCount() const override { return vSync; }
    void SetVSyncCount(int c) override { vSync = c; }
    VSyncMode vsyncMode = VSyncMode::On;
    bool adaptive = true; // tests take it away to play a driver without it
    std::vector<VSyncMode> vsyncRequests;
    bool SetVSyncMode(VSyncMode m) override {
        vsyncRequests.push_back(m);
        if (m == VSyncMode::Adaptive && !adaptive) return false;
        vsyncMode = m;
        return true;
    }
    VSyncMode CurrentVSyncMode() const override { return vsyncMode; }
    bool HasAdaptiveVSync() const override { return adaptive; }
};

} // namespace Platform
