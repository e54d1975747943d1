// Resources: assets by name, loaded once from the content folder and shared for the whole run.
//   pictures/<name>.png   -> Picture          sounds/<name>.wav   -> AudioClip
//   templates/<name>.json -> object tree      assets/<name>.json  -> record asset ({"type": ...})
//   models/<name>.glb     -> Model (glTF 2.0 binary)
// Owned by the Engine. Templates live outside every scene; Engine::Instantiate copies them in.
#pragma once
#include "platform/GameObject.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

namespace Platform {

// A record asset loaded from assets/<name>.json (the game's catalogue, input settings, ...).
class RecordAsset : public AssetBase {
public:
    virtual const char* TypeName() const = 0;
    virtual void Fields(FieldVisitor& v) = 0;
};

// Component and record types by content name. The game registers its types once at start.
class TypeRegistry {
public:
    using ComponentFactory = std::function<std::unique_ptr<Component>()>;
    using AssetFactory = std::function<std::shared_ptr<RecordAsset>()>;
    static TypeRegistry& Get();
    template <class T> void RegisterComponent() {
        components_[T::kTypeName] = [] { return std::make_unique<T>(); };
    }
    template <class T> void RegisterAsset() {
        assets_[T::kTypeName] = [] { return std::make_shared<T>(); };
    }
    std::unique_ptr<Component> MakeComponent(const std::string& type) const;
    std::shared_ptr<RecordAsset> MakeAsset(const std::string& type) const;

private:
    TypeRegistry();
    std::map<std::string, ComponentFactory> components_;
    std::map<std::string, AssetFactory> assets_;
};

// One problem found in content: file, field path and reason.
struct ContentError {
    std::string file;
    std::string field;
    std::string reason;
    std::string ToString() const;
};

class ParsedContent;

// Content files read from disk in this process, by full path, with the number of times each was
// read (start-up figures and tests: the launch reads each file once).
std::map<std::string, int>& ContentFileReads();

class Resources {
public:
    explicit Resources(std::filesystem::path contentDir = {});
    ~Resources();
    const std::filesystem::path& ContentDir() const { return dir_; }

    std::shared_ptr<const class Picture> LoadPicture(const std::string& name);
    std::shared_ptr<const class AudioClip> LoadClip(const std::string& name);
    // models/<name>.glb; nullptr (reported with the file) when absent or not a usable glTF binary.
    std::shared_ptr<const class Model> LoadModel(const std::string& name);
    // The root of a template's object tree; nullptr (with errors logged) if absent or broken.
    GameObject* LoadTemplate(const std::string& name);
    std::shared_ptr<RecordAsset> LoadAsset(const std::string& name);
    template <class T> std::shared_ptr<T> Load(const std::string& name) {
        return std::dynamic_pointer_cast<T>(LoadAsset(name));
    }
    // Finds an asset of the given kind by name (for fields holding pictures, clips or record assets).
    std::shared_ptr<const AssetBase> LoadByType(std::type_index type, const std::string& name);
    // The file an asset of this kind and name comes from ("pictures/<name>.png"; typeid(GameObject)
    // for a template), and whether it can be asked for at all: made in code, loaded already, or
    // its file is in the content folder. Reports nothing.
    static std::string FileOf(std::type_index type, const std::string& name);
    bool Knows(std::type_index type, const std::string& name) const;

    // Errors met while loading, in order (the content check prints them).
    std::vector<ContentError>& Errors() { return errors_; }
    // Registers an asset made in code under a name (tests, generated content).
    void Add(const std::string& name, std::shared_ptr<const AssetBase> asset);
    // Quiet: errors are only collected, not logged (the content check prints them itself).
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    bool Quiet() const { return quiet_; }
    // True while the record asset's own fields are being read (a reference to it would be a circle).
    bool IsLoading(const std::string& assetName) const { return loading_.count(assetName) != 0; }
    // Records one problem and logs it (unless quiet).
    void Report(ContentError error);

    // Hand-over of parsed files between the start-up check and the game's load (see ParsedContent).
    // KeepParsedIn: every file this object reads and parses is also kept in keep (the check's side).
    void KeepParsedIn(ParsedContent* keep) { keepIn_ = keep; }
    // UseParsed: files are taken from parsed before they are read; nullptr lets go of the rest.
    void UseParsed(std::shared_ptr<ParsedContent> parsed) { useParsed_ = std::move(parsed); }
    // The document of a content file ("scenes/Garage.json") if one was handed over (moved into out).
    bool TakeParsed(const std::string& file, nlohmann::json& out);
    // Keeps a document after its file was loaded, when a hand-over is being filled.
    void KeepParsed(const std::string& file, nlohmann::json&& doc);

private:
    // False (reported once) when the file is absent or the name cannot be a file name.
    // The file exists, lies inside the content folder once links are resolved, and is of a sane size;
    // otherwise reported once.
    bool CheckFile(const std::string& file);
    bool InsideContentFolder(const std::filesystem::path& path);
    static constexpr uintmax_t kMaxContentFileBytes = 64u * 1024 * 1024;
    static constexpr uint32_t kMaxPictureSide = 8192;
    bool AcceptName(const std::string& name, const std::string& file, const char* kind);
    std::optional<std::string> ReadContentFile(const std::string& file);
    std::shared_ptr<const AssetBase> TakeParsedAsset(const std::string& file);
    void KeepParsedAsset(const std::string& file, const std::shared_ptr<const AssetBase>& asset);
    // A sound or model by name: from the cache, the content check's hand-over, or read from its file
    // and made by parse(bytes, &why), which names what is wrong with a file it cannot take.
    template <class T, class Parse>
    std::shared_ptr<const T> LoadFromFile(std::map<std::string, std::shared_ptr<const AssetBase>>& cache,
                                          const std::string& name, const std::string& file, const char* kind,
                                          Parse parse);

    std::filesystem::path dir_;
    std::filesystem::path folderResolved_; // dir_ with its links resolved, once asked for
    std::map<std::string, std::shared_ptr<const AssetBase>> pictures_, clips_, models_;
    std::map<std::string, std::shared_ptr<RecordAsset>> assets_;
    std::map<std::string, std::unique_ptr<GameObject>> templates_;
    std::map<std::string, bool> missing_; // names already reported absent
    std::set<std::string> loading_;       // record assets whose fields are being read; templates being built
    std::vector<ContentError> errors_;
    bool quiet_ = false;
    ParsedContent* keepIn_ = nullptr;
    std::shared_ptr<ParsedContent> useParsed_;
};

} // namespace Platform
