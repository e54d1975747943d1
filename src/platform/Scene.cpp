/*
 * Keeps a scene's root and hidden objects. Adding one clears its parent, sets the scene through
 * its subtree and takes ownership; removing a root hands ownership back to the caller.
 */
#include "platform/Scene.h"

namespace Platform {

Scene::~Scene() {
    // Last created first, so templates' copies go before what they may point at.
    while (!roots_.empty()) roots_.pop_back();
    // hidden_ is destroyed after this body, so hidden objects outlive the roots.
    GameObject::TreeChanged();
}

GameObject* Scene::FindRoot(std::string_view name) const {
    for (const auto& r : roots_)
        if (r->name == name && !r->IsDestroyed()) return r.get();
    return nullptr;
}

GameObject* Scene::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    // "Canvas/Main Menu/Start" looks up root "Canvas", then "Main Menu/Start" below it; without a
    // slash the root itself is the result.
    GameObject* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    return root->Find(path.substr(slash + 1));
}

GameObject* Scene::AddHidden(std::unique_ptr<GameObject> o) {
    o->parent_ = nullptr;
    o->SetSceneRecursive(this);
    hidden_.push_back(std::move(o));
    return hidden_.back().get();
}

void Scene::AddRoot(std::unique_ptr<GameObject> o) {
    o->parent_ = nullptr;
    o->SetSceneRecursive(this);
    roots_.push_back(std::move(o));
}

std::unique_ptr<GameObject> Scene::RemoveRoot(GameObject* o) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it) {
        if (it->get() == o) {
            std::unique_ptr<GameObject> out = std::move(*it);
            roots_.erase(it);
            GameObject::TreeChanged();
            return out;
        }
    }
    return nullptr;
}

} // namespace Platform
