// Display, quality and platform services. Game code asks through these interfaces; the desktop
// backend implements them over SDL, the headless one records the calls against a configured mode list.
#pragma once
#include "platform/Signal.h"

#include <string>
#include <vector>

namespace Platform {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    // "1280 x 720 @ 60Hz": the display's text form of a mode.
    std::string ToString() const;
    bool operator==(const DisplayMode&) const = default;
};

// Screen modes as integers: 0 exclusive full screen, 1 full-screen window, 2 maximised, 3 windowed.
enum class ScreenMode : int { ExclusiveFullScreen = 0, FullScreenWindow = 1, MaximizedWindow = 2, Windowed = 3 };

class DisplayService {
public:
    virtual ~DisplayService() = default;
    virtual std::vector<DisplayMode> Modes() const = 0; // supported modes, in the platform's order
    virtual DisplayMode CurrentResolution() const = 0;  // the window's size now
    virtual ScreenMode CurrentScreenMode() const = 0;
    virtual void SetScreenMode(ScreenMode mode) = 0;
    virtual int MainDisplayWidth() const = 0;
    virtual int MainDisplayHeight() const = 0;
    // Asks for a window size (pixels) in a screen mode; hz 0 asks for no particular refresh rate.
    virtual void SetResolution(int width, int height, ScreenMode mode, int hz) = 0;

    // Raised by the window backend when the player asks to switch the window mode (Alt+Enter). The
    // owner of the window-mode setting listens, so the stored choice follows; with no listener, the
    // backend switches between windowed and full screen by itself.
    Signal<> onToggleWindowMode;
};

// Whether a shown frame waits for the display's refresh: never (Off: the loop keeps to the target
// frame rate itself), always (On), or unless it is late, when it is shown at once (Adaptive).
enum class VSyncMode : int { Off = 0, On = 1, Adaptive = 2 };

class QualityService {
public:
    virtual ~QualityService() = default;
    virtual std::vector<std::string> Names() const = 0;
    virtual int Level() const = 0;
    virtual void SetLevel(int level, bool applyExpensiveChanges) = 0;
    // The highest level this machine holds at full frame rate when the player has not chosen one
    // yet; -1 when any level will do (the settings page then starts at its top entry).
    virtual int StartLevel() const { return -1; }
    // The quality's vertical-sync count as the settings page's quality choice leaves it (0 on the
    // desktop); resolution requests carry it as their refresh rate. Whether frames wait for the
    // display is the player's vsync choice below.
    virtual int VSyncCount() const = 0;
    virtual void SetVSyncCount(int count) = 0;
    // Applies the player's vsync choice; false when the driver refused it (the loop then keeps to the
    // target frame rate, as with Off).
    virtual bool SetVSyncMode(VSyncMode mode) = 0;
    virtual VSyncMode CurrentVSyncMode() const = 0;
    // Whether the driver offers adaptive vsync.
    virtual bool HasAdaptiveVSync() const = 0;
};

struct PlatformInfo {
    bool isMobile = false;
    int targetFrameRate = -1; // -1: the platform's default
};

} // namespace Platform
