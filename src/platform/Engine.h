// The engine: owns the services, the active scene and the routines, and runs one frame at a time.
// Backends (headless, SDL) own an Engine and call RunFrame with the real time since the last frame;
// game code reaches the services through Engine::Get().
#pragma once
#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Display.h"
#include "platform/FileSystem.h"
#include "platform/FrameTimer.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct Time {
    float deltaTime = 0;         // game seconds of this frame (0 while the time scale is 0)
    float unscaledDeltaTime = 0; // real seconds of this frame
    float fixedDeltaTime = FrameTimer::kFixedStep;
    float timeScale = 1;
    double time = 0;     // game seconds since start
    double realtime = 0; // real seconds since start
    long long frameCount = 0;
    float blend = 0;         // renderer: fraction between the last two physics poses
    double frameSeconds = 0; // deltaTime as the loop's timer counted it, unrounded (a journal keeps it)
};

struct EngineConfig {
    std::filesystem::path contentDir;
    std::filesystem::path dataDir; // empty: nothing is persisted
    std::optional<uint64_t> seed;
    // A headless engine made and ended while another one runs (a measurement taken inside one of its
    // frames): it is the current engine until it ends, then the other one is again. The two share
    // the process's registries and static settings, so it should be given the same preferences.
    bool nested = false;
};

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine. Asserts when none exists (a test forgot to create one). Inline: game code
    // asks for it many times a physics step.
    static Engine& Get() {
        if (!current_) NoEngine();
        return *current_;
    }
    static Engine* TryGet() { return current_; }

    Time& time() { return time_; }
    Random& random() { return random_; }
    Preferences& prefs() { return *prefs_; }
    Resources& resources() { return resources_; }
    Input& input() { return input_; }
    Ui& ui() { return ui_; }
    DisplayService& display() { return *display_; }
    QualityService& quality() { return *quality_; }
    PlatformInfo& platform() { return platform_; }
    AudioBackend& audio() { return *audio_; }
    AdService& ads() { return *ads_; }
    const std::filesystem::path& DataDir() const { return config_.dataDir; }
    // The player's key bindings file in the data folder (empty without one).
    std::filesystem::path BindingsFile() const;
    // Writes the bindings in force to that file, atomically; a file there that does not parse is moved
    // aside first. Logs and returns the failure.
    FileResult SaveBindings();
    const EngineConfig& Config() const { return config_; }

    void SetDisplay(std::unique_ptr<DisplayService> d) { display_ = std::move(d); }
    void SetQuality(std::unique_ptr<QualityService> q) { quality_ = std::move(q); }
    void SetAudio(std::unique_ptr<AudioBackend> a) { audio_ = std::move(a); }
    // Installs an advertising service (an SDK adapter, or a stand-in with its own loading time).
    void SetAds(std::unique_ptr<AdService> a);

    // --- Scenes ---
    Scene& ActiveScene() { return *scene_; }
    const std::vector<std::string>& SceneNames() const { return sceneNames_; }
    void SetSceneNames(std::vector<std::string> names) { sceneNames_ = std::move(names); }
    // Builds a scene's objects; by default from content (scenes/<name>.json). Tests may replace it.
    using SceneBuilder = std::function<bool(Scene&)>;
    void SetSceneBuilder(SceneBuilder b) { builder_ = std::move(b); }
    // Asks for scene number index of the scene list (the game gives the numbers their meaning); takes
    // effect at the end of the frame.
    void LoadScene(int index);
    void LoadScene(const std::string& name);
    // Loads the first scene at once (before the first frame); false if it could not be built.
    bool LoadFirstScene(int index = 0);
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // --- Objects ---
    // Creates an empty named object at the root of the active scene (or under parent).
    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    // Creates an invisible helper object: it ends with the scene but is not in the scene's tree.
    GameObject* CreateHelperObject(const std::string& name);
    // Copies a template or a live object with all its components into the active scene (under parent
    // when given). References inside the copied tree point at the copies; others are kept.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Marks an object (with its subtree) or a component for destruction at the end of the frame.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    template <class T> T* FindComponent(bool includeInactive = false) {
        return scene_ ? scene_->FindComponent<T>(includeInactive) : nullptr;
    }

    // --- Sound ---
    // Sound sources announce themselves when created and leave when destroyed.
    void RegisterAudioSource(AudioSource* source);
    void UnregisterAudioSource(AudioSource* source);

    // --- Routines ---
    void StartRoutine(Component& owner, Routine routine);
    void StopAllRoutines(const Component& owner);
    size_t RoutineCount() const { return routines_.size(); }

    // --- The frame ---
    // Runs one frame after realSeconds of wall time. The order of its steps is written in RunFrame.
    void RunFrame(double realSeconds);
    // Called by the backend after the frame's steps (drawing); may be empty.
    std::function<void()> onFrameEnd;
    // Raised after a scene switch took effect.
    std::vector<std::function<void(Scene&)>> onSceneLoaded;
    // Sees every input event as the frame consumes it (recording a replay).
    std::function<void(const InputEvent&)> onInputEvent;
    // When set, gives the seconds a frame advances game time by (at time scale 1), in place of the
    // real seconds it is handed: a race replay runs each recorded frame exactly as it ran, and holds
    // (0) while paused. Called once a frame, after its input, when its game time is counted.
    std::function<double(double realSeconds)> frameSource;
    // Called right after the frame's input was handled, before its physics steps: a race replay
    // applies the actions recorded for the frame here, where the player's handlers ran.
    std::function<void()> onFrameInput;
    // The loop's timer: a race journal keeps its accumulator, so a replay steps where the race did.
    FrameTimer& frameTimer() { return timer_; }

    // Runs the creation step of components that became active in the scene (SetActive, AddComponent).
    void AwakeTree(GameObject& root);

private:
    [[noreturn]] static void NoEngine();
    inline static Engine* current_ = nullptr;
    Engine* previous_ = nullptr; // the engine a nested one interrupts
    struct RoutineEntry {
        Component* owner;
        std::weak_ptr<int> ownerToken;
        std::vector<std::coroutine_handle<Routine::promise_type>> stack; // innermost last
        bool stopped = false;
        bool running = false;
    };
    void LoadBindingsFile();
    void DispatchInput();
    void RunStarts();
    void RunFixedStep();
    void RunUpdates();
    void ResumeRoutines();
    void SyncAudio(float realSeconds);
    void ApplyDestroys();
    void ApplySceneLoad();
    bool BuildScene(int index);
    void Drive(RoutineEntry& e);
    void DestroyEntry(RoutineEntry& e);
    // The components of objects active in the scene, in tree order (parents first), those of them
    // whose class has a per-frame or a physics step, and those objects; rebuilt only when the tree
    // has changed since the last phase.
    struct PhaseLists {
        uint64_t version = ~uint64_t(0);
        uint64_t rebuilds = 1; // numbers the lists of shown objects (transforms note theirs)
        std::vector<Component*> components, updates, fixedUpdates;
        bool walking = false;      // a phase is going through the lists: they stay as they are
        bool startsPending = true; // a component of the lists may still wait for its start step
    };
    void RefreshLists();
    template <class Fn> void ForEachActive(std::vector<Component*> PhaseLists::*list, bool recheckActive, Fn&& fn);
    void DestroyNow(GameObject* o);

    EngineConfig config_;
    PoseJournal poseJournal_; // outlives every object of the engine's scenes and resources
    PoseJournal* previousJournal_ = nullptr;
    Time time_;
    FrameTimer timer_;
    Random random_;
    std::unique_ptr<Preferences> prefs_;
    Resources resources_;
    Input input_;
    Ui ui_;
    std::unique_ptr<DisplayService> display_;
    std::unique_ptr<QualityService> quality_;
    std::unique_ptr<AudioBackend> audio_;
    std::unique_ptr<AdService> ads_;
    PlatformInfo platform_;

    std::unique_ptr<Scene> scene_;
    std::vector<std::string> sceneNames_;
    SceneBuilder builder_;
    std::optional<int> pendingScene_;
    bool quitRequested_ = false;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<AudioSource*> audioSources_;
    PhaseLists lists_;
    uint64_t fixedSteps_ = 0; // physics steps run so far
    int windowWidth_ = 1280, windowHeight_ = 720;

public:
    // The window size the UI is laid out for (set by the backend; headless keeps 1280 × 720).
    void SetWindowSize(int w, int h) {
        windowWidth_ = w;
        windowHeight_ = h;
    }
    int WindowWidth() const { return windowWidth_; }
    int WindowHeight() const { return windowHeight_; }
};

} // namespace Platform
