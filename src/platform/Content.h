// Content files: object trees (templates and scenes) and record assets as JSON, fields set by name.
//   object: {"name": "Car", "active": true, "position": [x,y,z], "rotation": [x,y,z] (Euler degrees),
//            "scale": [x,y,z], "components": [{"type": "VehicleController", "field": value, ...}],
//            "children": [object, ...]}
//   instance: {"template": "Tree", "name": ..., "active": ..., "position": ..., "rotation": ..., "scale": ...,
//              "set": {"Component.field": value, "Child/Path:Component.field": value}, "children": [...]}
//   scene file:  {"objects": [object, ...]}        scene list: scenes.json {"scenes": ["First", ...]}
//   record asset: {"type": "GameAssets", "field": value, ...}
// References: "path/to/object" from the root of the file (a template) or from the scene's roots;
// "." is the root itself; "@Template" or "@Template:path" point into a template; null is none.
// Pictures, clips and record assets in fields are given by name. A component field that is itself
// called "type" is written "<component>Type" ("imageType"), since "type" names the component.
// The full format is documented in content/README.md.
#pragma once
#include "platform/Resources.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <functional>
#include <map>

namespace Platform {

class Scene;

// A scene as the content check reads it, without building it: the objects the scene file writes out
// itself, each placed template as a copy of the template's root alone (the objects below it are the
// template's own, not copied), and a copy of each of those objects' components that a placement sets
// fields of, holding the placement's values. Enough to resolve every reference and check every field
// as the built scene would have them.
struct SceneOutline {
    std::vector<std::unique_ptr<GameObject>> roots;
    std::map<const GameObject*, GameObject*> templateOf; // a placement's root -> its template's root
    // (placement, a component below the template's root) -> the copy the placement's "set" was read into
    std::map<std::pair<const GameObject*, const Component*>, std::unique_ptr<Component>> overridden;

    // The object at path from the roots ("Canvas/Main Menu"), looking into placed templates; the
    // placement whose template holds it goes to placement (nullptr for an object of the outline's own).
    GameObject* Find(std::string_view path, const GameObject*& placement) const;
    // The component as the built scene would hold it at that placement (its override copy, if any).
    Component& AsPlaced(const GameObject* placement, Component& component) const;
    // Points the references of a placement's copies (and of the template's components that refer to
    // them, copied for it) at its copies, as a copy of the whole tree would: once its overrides are
    // known, before they are read.
    void PointAtCopies(GameObject& placement);
    // Every component in the order of the built scene's tree, with its path there ("Garage/Car.Body").
    void Walk(const std::function<void(Component& component, const std::string& path)>& visit) const;
};

class ContentLoader {
public:
    ContentLoader(Resources& resources, std::string file, std::vector<ContentError>& errors)
            : resources_(resources), file_(std::move(file)), errors_(errors) {}

    // Builds a template's object tree (not in any scene).
    std::unique_ptr<GameObject> LoadTree(const nlohmann::json& object);
    // Builds the roots of a scene into it.
    void LoadScene(const nlohmann::json& doc, Scene& scene);
    // Reads a scene as LoadScene does, with the same findings, into an outline instead of building it.
    void OutlineScene(const nlohmann::json& doc, SceneOutline& outline);
    // Sets the fields that the visit function lists from a JSON object (unknown members are errors);
    // path names the object in errors. Use: LoadFields(j, [&](FieldVisitor& v) { rec.Fields(v); }, "").
    void LoadFields(const nlohmann::json& object, const std::function<void(FieldVisitor&)>& visit,
                    const std::string& path);
    void LoadRecord(const nlohmann::json& object, RecordAsset& asset);

private:
    friend class JsonFieldReader; // reads fields for the loader: reports errors, resolves names, loads assets
    friend class Resources;       // builds templates in two steps, registering the tree in between
    struct Pending {
        Component* component;
        const nlohmann::json* json;
        std::string path;
    };
    std::unique_ptr<GameObject> BuildObject(const nlohmann::json& o, const std::string& path,
                                            std::vector<Pending>& pending);
    // A copy of a template placed with overrides: {"template": "Tree", "position": [...], "set": {...}}.
    std::unique_ptr<GameObject> BuildInstance(const nlohmann::json& o, const std::string& path,
                                              std::vector<Pending>& pending);
    void AddOverride(GameObject& instance, const std::string& key, const nlohmann::json& value,
                     const std::string& setPath, std::vector<Pending>& pending);
    void AddChildren(GameObject& object, const nlohmann::json& o, const std::string& path,
                     std::vector<Pending>& pending);
    // The nodes of a glTF model (an object's "model" member) as children of object.
    void AddModel(GameObject& object, const nlohmann::json& name, const std::string& path);
    void ResolveAll(std::vector<Pending>& pending);
    Object* ResolveReference(const std::string& text, RefBase& ref, const std::string& path);
    // The one place a name of another content file given in a field (a picture, sound, record asset
    // or template) is looked up: false, with the field reported, when no such file is there; the
    // absent file is then not reported again on its own.
    bool Refers(std::type_index type, const std::string& name, const std::string& field, const std::string& kind);
    void Error(const std::string& field, const std::string& reason);
    // A scene file is {"objects": [...]} and nothing else; false when it is not one at all.
    bool CheckSceneDocument(const nlohmann::json& doc);

    Resources& resources_;
    std::string file_;
    std::vector<ContentError>& errors_;
    GameObject* treeRoot_ = nullptr;
    Scene* scene_ = nullptr;
    SceneOutline* outline_ = nullptr;
    std::vector<std::string> models_;      // the model files this file's objects are built on
    std::deque<nlohmann::json> overrides_; // one {field: value} per override, read with the other fields
};

// Content files parsed once at launch: the start-up check keeps every document, picture and sound
// it read, and the game's own load takes each from here instead of reading and parsing the file
// again. What is taken is gone from here; what the load never asks for goes with the object.
class ParsedContent {
public:
    void KeepDocument(const std::string& file, nlohmann::json&& doc) { documents_[file] = std::move(doc); }
    // Moves the document of file into out; false when none is kept.
    bool TakeDocument(const std::string& file, nlohmann::json& out);
    void KeepAsset(const std::string& file, std::shared_ptr<const AssetBase> asset) {
        assets_[file] = std::move(asset);
    }
    std::shared_ptr<const AssetBase> TakeAsset(const std::string& file);
    bool Holds(const std::string& file) const { return documents_.count(file) || assets_.count(file); }
    size_t Size() const { return documents_.size() + assets_.size(); }

private:
    std::map<std::string, nlohmann::json> documents_;
    std::map<std::string, std::shared_ptr<const AssetBase>> assets_;
};

// Ends the launch's hand-over once the first scene is built: the parsed files it did not take are let
// go (later loads read their files), and heap the check and the load left free goes back to the system.
void EndParsedHandOver(Resources& resources);

// The deepest nesting of arrays and objects a content file may have (the deepest shipped is about 12).
inline constexpr size_t kMaxNesting = 200;
// True (with the line in why) when text nests deeper than kMaxNesting; counted without parsing.
bool NestedTooDeep(const std::string& text, std::string* why);
// Parses the text of a content file; on failure (not JSON, a number beyond a double's range, nesting
// deeper than kMaxNesting) returns a discarded value and says where it goes wrong.
nlohmann::json ParseContentJson(const std::string& text, std::string* why);

// Reads the scene list (content/scenes.json).
std::vector<std::string> LoadSceneList(Resources& resources);
// Builds scene number index of the list into scene; false if the file is missing or broken.
bool LoadSceneContent(Resources& resources, const std::string& name, Scene& scene);
// Reads scene name as LoadSceneContent does, with the same findings, into an outline instead.
bool OutlineSceneContent(Resources& resources, const std::string& name, SceneOutline& outline);
// Validates a whole content folder: every file, every field; returns every problem found. Scenes are
// read as outlines, none is built. With keep, the files it read are kept there for the game's load
// (Resources::UseParsed).
std::vector<ContentError> CheckContent(const std::filesystem::path& dir, ParsedContent* keep = nullptr);

// What the check read, for the rules that look across files (a car's dashboard on the race screen,
// the garage's race scenes in the scene list, ids unique within a list). Valid while the rules run.
class CheckedContent {
public:
    // One component of a scene or template, with its file and its path in that file ("Garage.MenuManager").
    struct Placed {
        const Component* component;
        std::string file;
        std::string path;
    };
    CheckedContent(const std::vector<std::string>& sceneNames, Resources& resources)
            : sceneNames_(sceneNames), resources_(resources) {}
    // The scene list of scenes.json, scene 0 first.
    const std::vector<std::string>& SceneNames() const { return sceneNames_; }
    // Every component of type T in the scenes (in list order), then in the templates (by name).
    template <class T> std::vector<std::pair<const T*, const Placed*>> All() const {
        std::vector<std::pair<const T*, const Placed*>> found;
        for (const Placed& p : placed_)
            if (const auto* t = dynamic_cast<const T*>(p.component)) found.emplace_back(t, &p);
        return found;
    }
    // A template the check loaded, by name; nullptr when it is absent or broken.
    const GameObject* Template(const std::string& name) const;
    void Add(const GameObject& root, const std::string& file);
    void Add(const Component& component, const std::string& file, const std::string& path) {
        placed_.push_back({&component, file, path});
    }

private:
    const std::vector<std::string>& sceneNames_;
    Resources& resources_;
    std::vector<Placed> placed_;
};

// A rule the game adds to CheckContent that looks across files; it adds every refusal to errors,
// each naming file and field. Rules run once, after every file has been read, in the order added.
using ContentRule = std::function<void(const CheckedContent& content, std::vector<ContentError>& errors)>;
void AddContentRule(ContentRule rule);

// A further check the game adds to CheckContent (authored value ranges): called once for every
// component of the scenes and templates and for every record asset, with its type, a way to visit
// its fields, its file and its path in that file ("Canvas/Panel.GameUI"; "" for an asset).
using ContentCheck =
    std::function<void(std::type_index type, const std::function<void(FieldVisitor&)>& fields, const std::string& file,
                       const std::string& path, std::vector<ContentError>& errors)>;
void AddContentCheck(ContentCheck check);

} // namespace Platform
