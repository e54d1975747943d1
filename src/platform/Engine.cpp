#include "platform/Engine.h"

#include "platform/Content.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/headless/HeadlessDisplay.h"
#include "platform/headless/LocalAds.h"
#include "platform/headless/RecordingAudio.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace Platform {

namespace {

// Walks active, live objects parents first; fn(GameObject&).
template <class Fn> void WalkActive(GameObject& o, Fn& fn) {
    if (!o.ActiveSelf() || o.IsDestroyed()) return;
    fn(o);
    for (size_t i = 0; i < o.ChildCount(); ++i) WalkActive(*o.Child(i), fn);
}
} // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)), resources_(config_.contentDir) {
    if (current_ && !config_.nested) { // checked in every build: two engines would share one set of statics
        std::fprintf(stderr,
                     "Engine: only one Engine may exist at a time; destroy the first one before making another\n");
        std::abort();
    }
    previous_ = current_;
    current_ = this;
    previousJournal_ = std::exchange(PoseJournal::current, &poseJournal_);
    random_.Seed(config_.seed ? *config_.seed : std::random_device{}());
    prefs_ = config_.dataDir.empty() ? std::make_unique<Preferences>()
                                     : std::make_unique<Preferences>(config_.dataDir / "preferences.json");
    LoadBindingsFile();
    display_ = std::make_unique<HeadlessDisplay>();
    quality_ = std::make_unique<HeadlessQuality>();
    audio_ = std::make_unique<RecordingAudioBackend>();
    ads_ = std::make_unique<LocalAdService>();
    scene_ = std::make_unique<Scene>("Empty", -1);
    AudioListener::pause = false;
}

// The player's own key bindings, read for every run (window or headless) so a script can test them.
void Engine::LoadBindingsFile() {
    const std::filesystem::path file = BindingsFile();
    if (file.empty() || !FileSystem::Exists(file)) return;
    std::string error;
    if (auto text = FileSystem::ReadWholeFile(file, &error))
        input_.bindings.LoadJson(*text, file.string());
    else
        Log::Warning(file.string() + ": cannot be read: " + error);
}

std::filesystem::path Engine::BindingsFile() const {
    return config_.dataDir.empty() ? std::filesystem::path() : config_.dataDir / "bindings.json";
}

// A file that does not parse is the player's too: it is moved aside, not written over.
FileResult Engine::SaveBindings() {
    const std::filesystem::path file = BindingsFile();
    if (file.empty()) return {};
    if (auto text = FileSystem::ReadWholeFile(file)) {
        if (!Bindings::Readable(*text)) {
            const std::filesystem::path aside = FileSystem::MoveAside(file);
            Log::Warning(file.string() + ": does not parse; kept as " +
                         (aside.empty() ? std::string("it is (it could not be moved)") : aside.filename().string()));
            if (aside.empty()) return {false, "the old file could not be moved aside", 0};
        }
    }
    FileResult r = FileSystem::WriteAtomic(file, input_.bindings.ToJson());
    if (!r.ok) Log::Warning(file.string() + ": cannot be written: " + r.error);
    return r;
}

Engine::~Engine() {
    if (scene_) {
        for (auto& r : scene_->Roots()) DestroyNow(r.get()); // runs OnDestroy steps
    }
    scene_.reset();
    for (auto& e : routines_) DestroyEntry(*e);
    routines_.clear();
    current_ = previous_;
    PoseJournal::current = previousJournal_;
}

void Engine::NoEngine() {
    std::fprintf(stderr, "Engine::Get(): no engine exists; create a Platform::Engine first\n");
    std::abort();
}

// ---------------------------------------------------------------- scenes

void Engine::LoadScene(int index) { pendingScene_ = index; }

void Engine::LoadScene(const std::string& name) {
    for (size_t i = 0; i < sceneNames_.size(); ++i) {
        if (sceneNames_[i] == name) {
            pendingScene_ = int(i);
            return;
        }
    }
    Log::Warning("LoadScene: no scene named \"" + name + "\"");
}

bool Engine::LoadFirstScene(int index) { return BuildScene(index); }

bool Engine::BuildScene(int index) {
    if (index < 0 || (builder_ == nullptr && size_t(index) >= sceneNames_.size())) {
        Log::Warning("LoadScene: no scene number " + std::to_string(index));
        return false;
    }
    if (scene_) {
        for (auto& r : scene_->Roots()) DestroyNow(r.get());
    }
    scene_.reset();
    ui_.Reset();
    const std::string name = size_t(index) < sceneNames_.size() ? sceneNames_[size_t(index)] : "Scene";
    scene_ = std::make_unique<Scene>(name, index);
    bool ok = builder_ ? builder_(*scene_) : LoadSceneContent(resources_, name, *scene_);
    // Creation steps of everything that is active, parents first, in the order of the file.
    for (size_t i = 0; i < scene_->Roots().size(); ++i) AwakeTree(*scene_->Roots()[i]);
    for (auto& fn : onSceneLoaded) fn(*scene_);
    return ok;
}

void Engine::ApplySceneLoad() {
    if (!pendingScene_) return;
    const int index = *pendingScene_;
    pendingScene_.reset();
    BuildScene(index);
}

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
    auto o = std::make_unique<GameObject>(name);
    GameObject* raw = o.get();
    if (parent) {
        parent->AddChild(std::move(o));
    } else {
        scene_->AddRoot(std::move(o));
    }
    return raw;
}

void Engine::SetAds(std::unique_ptr<AdService> a) {
    assert(a && "Engine::SetAds needs a service; the local stand-in is the default");
    if (a) ads_ = std::move(a);
}

GameObject* Engine::CreateHelperObject(const std::string& name) {
    return scene_->AddHidden(std::make_unique<GameObject>(name));
}

GameObject* Engine::Instantiate(const GameObject& original, GameObject* parent) {
    std::unique_ptr<GameObject> root = CopyObjectTree(original);
    GameObject* raw = root.get();
    if (parent) {
        parent->AddChild(std::move(root));
    } else {
        scene_->AddRoot(std::move(root));
    }
    if (raw->ActiveInHierarchy()) AwakeTree(*raw);
    return raw;
}

void Engine::AwakeTree(GameObject& root) {
    if (!root.ActiveInHierarchy()) return;
    // Index loops: a creation step may add components or children.
    for (size_t i = 0; i < root.components_.size(); ++i) {
        Component* c = root.components_[i].get();
        if (c->awoken_) continue;
        c->awoken_ = true;
        c->Awake();
        if (!root.ActiveInHierarchy()) return; // the step hid its own object
    }
    for (size_t i = 0; i < root.children_.size(); ++i) {
        GameObject* child = root.children_[i].get();
        if (child->ActiveSelf() && !child->IsDestroyed()) AwakeTree(*child);
    }
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    object->destroyed_ = true;
    GameObject::TreeChanged();
    destroyObjects_.emplace_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component) return;
    destroyComponents_.emplace_back(component);
}

void Engine::DestroyNow(GameObject* o) {
    // Destruction steps of the whole subtree, children first, for components that were created.
    for (size_t i = 0; i < o->children_.size(); ++i) DestroyNow(o->children_[i].get());
    for (auto& c : o->components_) {
        StopAllRoutines(*c);
        if (c->awoken_) {
            c->awoken_ = false; // run once
            c->OnDestroy();
        }
    }
}

void Engine::ApplyDestroys() {
    // Components first (their objects may survive), then whole objects.
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& ref : comps) {
        Component* c = ref.Get();
        if (!c) continue;
        StopAllRoutines(*c);
        if (c->awoken_) c->OnDestroy();
        auto& list = c->owner_->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }), list.end());
        GameObject::TreeChanged();
    }
    auto objects = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& ref : objects) {
        GameObject* o = ref.Get();
        if (!o) continue; // already gone with a destroyed parent
        DestroyNow(o);
        if (o->parent_) {
            o->parent_->DetachChild(o);
        } else if (o->scene_) {
            scene_->RemoveRoot(o);
        }
    }
}

// ---------------------------------------------------------------- routines

void Engine::StartRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) return;
    if (!owner.gameObject().ActiveInHierarchy()) {
        Log::Warning("StartRoutine: \"" + owner.gameObject().name +
                     "\" is not active in the scene; routine not started");
        return;
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->owner = &owner;
    entry->ownerToken = owner.Token();
    entry->stack.push_back(routine.Release());
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    Drive(e); // the first segment runs at once
}

void Engine::StopAllRoutines(const Component& owner) {
    for (auto& e : routines_) {
        if (e->owner != &owner || e->stopped) continue;
        e->stopped = true;
        if (!e->running) DestroyEntry(*e);
    }
}

void Engine::DestroyEntry(RoutineEntry& e) {
    e.stopped = true;
    if (e.running) return; // destroyed once the running segment has returned
    for (auto it = e.stack.rbegin(); it != e.stack.rend(); ++it) it->destroy();
    e.stack.clear();
}

void Engine::Drive(RoutineEntry& e) {
    while (!e.stack.empty() && !e.stopped) {
        auto h = e.stack.back();
        e.running = true;
        h.resume();
        e.running = false;
        if (e.stopped) {
            DestroyEntry(e);
            return;
        }
        auto& p = h.promise();
        if (h.done()) {
            h.destroy();
            e.stack.pop_back();
            continue; // the awaiting routine goes on at once
        }
        if (p.wait == Routine::Wait::Child) {
            e.stack.push_back(std::exchange(p.child, {}));
            continue; // the awaited routine's first segment runs at once
        }
        p.waitFrame = time_.frameCount;
        return;
    }
    if (e.stack.empty()) e.stopped = true;
}

void Engine::ResumeRoutines() {
    // Index loop: a routine may start others (they ran their first segment already this frame).
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.stopped || e.stack.empty()) continue;
        if (e.ownerToken.expired() || !e.owner->gameObject().ActiveInHierarchy()) {
            DestroyEntry(e); // routines end when their object leaves the scene or is hidden
            continue;
        }
        auto& p = e.stack.back().promise();
        if (p.waitFrame >= time_.frameCount) continue; // waits count from the next frame on
        bool ready = false;
        switch (p.wait) {
        case Routine::Wait::None:
        case Routine::Wait::NextFrame:
            ready = true;
            break;
        case Routine::Wait::Seconds:
            p.secondsLeft -= time_.deltaTime;
            ready = p.secondsLeft <= 1e-5f;
            break;
        case Routine::Wait::Child:
            break;
        }
        if (ready) Drive(e);
    }
    routines_.erase(
        std::remove_if(routines_.begin(), routines_.end(), [](const auto& e) { return e->stopped && !e->running; }),
        routines_.end());
}

// ---------------------------------------------------------------- the frame

void Engine::RefreshLists() {
    if (lists_.version == GameObject::TreeChanges() || lists_.walking) return;
    lists_.components.clear();
    lists_.updates.clear();
    lists_.fixedUpdates.clear();
    const uint64_t list = ++lists_.rebuilds;
    auto add = [this, list](GameObject& o) {
        for (auto& c : o.components_) {
            lists_.components.push_back(c.get());
            const Component::DefinedSteps steps = c->Steps();
            if (steps.update) lists_.updates.push_back(c.get());
            if (steps.fixedUpdate) lists_.fixedUpdates.push_back(c.get());
        }
        // Shown since the last list (or never listed): its kept pose is stale, so it is drawn where
        // it is rather than blended from there.
        Transform& t = o.transform;
        if (t.listedIn_ + 1 != list) {
            t.shownIn_ = list;
            t.movedInLastStep = false;
        }
        t.listedIn_ = list;
    };
    for (size_t i = 0; i < scene_->Roots().size(); ++i) WalkActive(*scene_->Roots()[i], add);
    lists_.version = GameObject::TreeChanges();
    lists_.startsPending = true;
}

void Engine::DispatchInput() {
    ui_.navigation.DropHidden();
    ui_.Tick(time_.unscaledDeltaTime);
    std::vector<InputEvent> events = input_.Drain();
    if (events.empty()) return;
    // Pointer and widget events find their widget by the layout of the frame the player saw. Keys,
    // typed text and a lost focus read no layout (the focus ring lays out again itself), so a frame
    // with only those skips the walk of every canvas.
    using K = InputEvent::Kind;
    const bool readsLayout = std::any_of(events.begin(), events.end(), [](const InputEvent& ev) {
        return ev.kind != K::KeyDown && ev.kind != K::KeyUp && ev.kind != K::TextInput && ev.kind != K::FocusLost;
    });
    if (readsLayout) ui_.Layout(*scene_, windowWidth_, windowHeight_);
    for (const InputEvent& ev : events) {
        if (onInputEvent) onInputEvent(ev);
        input_.NoteUsed(ev);
        switch (ev.kind) {
        case K::PointerDown:
            ui_.PointerAt(ev.x, ev.y);
            ui_.PointerDown(ui_.HitTest(*scene_, ev.x, ev.y));
            break;
        case K::PointerUp:
            ui_.PointerUp(ui_.HitTest(*scene_, ev.x, ev.y));
            break;
        case K::PointerMove:
            ui_.PointerMove(ui_.HitTest(*scene_, ev.x, ev.y));
            break;
        case K::Scroll:
            ui_.Scroll(ui_.HitTest(*scene_, ev.x, ev.y), ev.amount);
            break;
        case K::WidgetPress:
            ui_.PointerDown(Ui::FindByPath(*scene_, ev.path));
            break;
        case K::WidgetRelease:
            ui_.PointerUp(Ui::FindByPath(*scene_, ev.path));
            break;
        case K::WidgetClick:
            ui_.Click(Ui::FindByPath(*scene_, ev.path));
            break;
        case K::KeyDown:
        case K::KeyUp: {
            const bool down = ev.kind == K::KeyDown;
            // A rebinding takes every key first; editing keys go to a field being typed into, then
            // the focus ring, then the bindings.
            if (input_.Captured(ev.path, down)) break;
            if (!ui_.FieldKey(ev.path, down) && !ui_.navigation.Key(ui_, *scene_, ev.path, down))
                input_.KeyChanged(ev.path, down);
            break;
        }
        case K::TextInput:
            ui_.TextInput(ev.text);
            break;
        case K::TypeInto:
            ui_.Type(Ui::FindByPath(*scene_, ev.path), ev.text);
            break;
        case K::FocusLost: // everything held is let go: pointer first, then keys and pad buttons
            ui_.CancelPointer();
            input_.FocusLost();
            break;
        }
    }
}

// Calls fn for each component that was active in the scene when the phase began, in tree order.
// The list stays as it was for the whole phase (what a component adds runs from the next phase on);
// a component is skipped once it is disabled, or once its object has left the scene, which needs a
// walk up its parents only when the tree has changed since the phase began.
template <class Fn>
void Engine::ForEachActive(std::vector<Component*> PhaseLists::*which, bool recheckActive, Fn&& fn) {
    RefreshLists();
    lists_.walking = true;
    const uint64_t collectedAt = GameObject::TreeChanges();
    const std::vector<Component*>& list = lists_.*which;
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c->enabled) continue;
        if (recheckActive && GameObject::TreeChanges() != collectedAt && !c->gameObject().ActiveInHierarchy()) continue;
        fn(*c);
    }
    lists_.walking = false;
}

void Engine::RunStarts() {
    // Most frames nothing waits for its start step: the walk is skipped until the tree changes or
    // a component that was passed over (disabled, not yet created) is still waiting.
    RefreshLists();
    if (!lists_.startsPending) return;
    ForEachActive(&PhaseLists::components, false, [](Component& c) {
        if (c.started_ || !c.awoken_) return;
        c.started_ = true;
        c.Start();
    });
    bool waiting = false;
    for (const Component* c : lists_.components) waiting = waiting || !c->started_;
    lists_.startsPending = waiting || lists_.version != GameObject::TreeChanges();
}

void Engine::RunFixedStep() {
    // Poses written since the last step began become this step's start poses, so moving objects can
    // be drawn between the two; only what is written during the step is compared afterwards.
    RefreshLists();
    ++fixedSteps_;
    const uint64_t listedBefore = lists_.rebuilds;
    poseJournal_.StartStep();
    ForEachActive(&PhaseLists::fixedUpdates, true, [](Component& c) {
        if (c.started_) c.FixedUpdate();
    });
    RefreshLists(); // the step may have added or shown objects: they have no pose from before it
    poseJournal_.EndStep([listedBefore](const Transform& t) { return t.shownIn_ > listedBefore; });
}

void Engine::RunUpdates() {
    ForEachActive(&PhaseLists::updates, true, [](Component& c) {
        if (c.started_) c.Update();
    });
}

void Engine::RegisterAudioSource(AudioSource* source) {
    if (std::find(audioSources_.begin(), audioSources_.end(), source) == audioSources_.end())
        audioSources_.push_back(source);
}

void Engine::UnregisterAudioSource(AudioSource* source) {
    audioSources_.erase(std::remove(audioSources_.begin(), audioSources_.end(), source), audioSources_.end());
}

void Engine::SyncAudio(float realSeconds) {
    std::vector<Voice> voices;
    voices.reserve(audioSources_.size());
    for (AudioSource* s : audioSources_) {
        GameObject& o = s->gameObject();
        if (!o.ActiveInHierarchy()) {
            if (s->IsPlaying()) s->Stop(); // a hidden object's sound stops
            continue;
        }
        if (!AudioListener::pause || s->ignoreListenerPause) s->Advance(realSeconds);
        Voice v;
        v.id = s->Id();
        v.clip = s->clip.Shared();
        v.loop = s->loop;
        v.playing = s->IsPlaying();
        v.volume = s->volume * AudioListener::Gain(s->group);
        v.pitch = s->pitch;
        v.priority = s->priority;
        v.ignorePause = s->ignoreListenerPause;
        v.playCount = s->PlayCount();
        v.position = s->PlaybackTime();
        v.object = &o;
        voices.push_back(std::move(v));
    }
    audio_->Sync(voices, AudioListener::pause);
}

void Engine::RunFrame(double realSeconds) {
    // The order of one frame, in one place:
    time_.unscaledDeltaTime = float(std::clamp(realSeconds, 0.0, double(FrameTimer::kMaxFrameTime)));
    time_.realtime += realSeconds;
    ++time_.frameCount;
    RunStarts();                      // 0. a scene shown for the first time last frame has not started yet: a
                                      //    press on it must find it started (the garage's car on show, for one)
    DispatchInput();                  // 1. input first: handlers see the state the last frame showed
    if (onFrameInput) onFrameInput(); //    then a replay's recorded actions, where handlers run
    RunStarts();                      // 2. start steps before anything else of a component's first frame
    // 3. the frame's game time and physics steps, counted at the time scale the input left: a
    //    pause (or resume) taken this frame holds (or moves) every object from its first step on
    const FrameTiming timing =
        frameSource ? timer_.Advance(frameSource(realSeconds), 1.0f) : timer_.Advance(realSeconds, time_.timeScale);
    time_.frameSeconds = timing.frameSeconds;
    time_.deltaTime = time_.fixedDeltaTime;
    for (int i = 0; i < timing.steps; ++i) RunFixedStep(); // 4. physics steps from the accumulator
    time_.deltaTime = timing.frameTime;
    time_.time += timing.frameTime;
    time_.blend = timing.blend;
    RunUpdates();                       // 5. per-frame steps
    ResumeRoutines();                   // 6. routines, after Update, with this frame's game time
    SyncAudio(time_.unscaledDeltaTime); // 7. sound follows what the frame decided
    ApplyDestroys();                    // 8. deferred destruction, after every walk of the tree
    if (onFrameEnd) onFrameEnd();       // 9. drawing (backend)
    ApplySceneLoad();                   // 10. a scene switch replaces everything, last
}

} // namespace Platform
