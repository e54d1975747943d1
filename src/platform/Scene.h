// A scene: a named, numbered tree of objects. Owns its root objects; everything in it ends with it.
// Created and replaced only by the Engine (load by number or name takes effect at the end of a frame).
#pragma once
#include "platform/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace Platform {

class Scene {
public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
    GameObject* FindRoot(std::string_view name) const;
    // Finds an object by path from a root ("Canvas/Main Menu/Start").
    GameObject* Find(std::string_view path) const;

    // Calls fn for every object of the scene, parents before children (including inactive ones).
    template <class Fn> void ForEachObject(Fn&& fn) const {
        for (const auto& r : roots_) ForEachIn(*r, fn);
    }
    // The first component of kind T on an object active in the scene; nullptr if none.
    template <class T> T* FindComponent(bool includeInactive = false) const {
        T* found = nullptr;
        for (const auto& r : roots_) {
            if (!includeInactive && !r->ActiveSelf()) continue;
            if ((found = r->GetComponentInChildren<T>(includeInactive))) return found;
        }
        return nullptr;
    }

    // Keeps an object that belongs to the scene (ends with it) but is not part of its tree:
    // never found, walked or drawn. Used for invisible helper frames.
    GameObject* AddHidden(std::unique_ptr<GameObject> o);
    // Adds an object (with its subtree) as a root of this scene.
    void AddRoot(std::unique_ptr<GameObject> o);
    std::unique_ptr<GameObject> RemoveRoot(GameObject* o);

private:
    template <class Fn> static void ForEachIn(GameObject& o, Fn& fn) {
        fn(o);
        for (const auto& c : o.Children()) ForEachIn(*c, fn);
    }
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::unique_ptr<GameObject>> hidden_;
};

} // namespace Platform
