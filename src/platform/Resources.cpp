/*
 * Loads pictures, sounds, models, templates and record assets by name from the content folder and
 * keeps them in one map per kind. A load looks in its map, checks the name, asks the store of
 * earlier parsed results, and only then checks and reads the file; a good result goes into the map
 * and to the store being filled. An unusable file is marked in missing_ and reported, so CheckFile
 * turns it away quietly the next time. Templates and records enter their maps before their fields
 * are set. TypeRegistry turns type names into new components and records.
 */
#include "platform/Resources.h"

#include "platform/Audio.h"
#include "platform/Content.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/Model.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/TextEscape.h"
#include "platform/Widgets.h"

#include <fstream>

namespace fs = std::filesystem;

namespace Platform {

// ---------------------------------------------------------------- TypeRegistry

TypeRegistry& TypeRegistry::Get() {
    // Built on the first call, so the engine's components are registered before any lookup can
    // run.
    static TypeRegistry registry;
    return registry;
}

TypeRegistry::TypeRegistry() {
    // The engine's own components; the game adds its types in RegisterGameTypes().
    RegisterComponent<AudioSource>();
    RegisterComponent<BoxCollider>();
    RegisterComponent<Rigidbody>();
    RegisterComponent<RectTransform>();
    RegisterComponent<Canvas>();
    RegisterComponent<Image>();
    RegisterComponent<RawImage>();
    RegisterComponent<Text>();
    RegisterComponent<Button>();
    RegisterComponent<InputField>();
    RegisterComponent<Dropdown>();
    RegisterComponent<Slider>();
    RegisterComponent<ScrollRect>();
    RegisterComponent<LayoutGroup>();
    RegisterComponent<MeshRenderer>();
    RegisterComponent<Camera>();
    RegisterComponent<Light>();
    RegisterComponent<ModelRenderer>();
    RegisterComponent<Paint>();
    RegisterComponent<Tint>();
}

// Calls the factory stored under the type name, giving a new component owned by the caller, or
// null for a name nobody registered.
std::unique_ptr<Component> TypeRegistry::MakeComponent(const std::string& type) const {
    auto it = components_.find(type);
    return it == components_.end() ? nullptr : it->second();
}

// Null for an unregistered name; LoadAsset turns that into an "unknown asset type" report.
std::shared_ptr<RecordAsset> TypeRegistry::MakeAsset(const std::string& type) const {
    auto it = assets_.find(type);
    return it == assets_.end() ? nullptr : it->second();
}

// ---------------------------------------------------------------- ContentError

std::string ContentError::ToString() const {
    // One line whatever the names hold: a name with a line break or a NUL must not split a report.
    std::string out = EscapedForLine(file);
    // An error about the file as a whole has no field, and its middle part is dropped: "file:
    // reason" instead of "file: field: reason".
    if (!field.empty()) out += ": " + EscapedForLine(field);
    out += ": " + EscapedForLine(reason);
    return out;
}

// ---------------------------------------------------------------- Resources

std::map<std::string, int>& ContentFileReads() {
    // One map for the whole process, keyed by full path, so the counts of several Resources
    // objects on the same folder add up.
    static std::map<std::string, int> reads;
    return reads;
}

namespace {
// Names become file names inside the content folder: no folders, no way out of it.
bool IsPlainName(const std::string& name) {
    // Tested on the bare name, before a folder and an extension are put round it. The backslash is
    // refused as well because it separates folders on Windows.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

// PNG stores its numbers high byte first: 00 00 01 00 is 256. Each byte is widened to unsigned
// before the shift, since a plain int would be shifted into its sign bit by a first byte of 0x80
// or more.
uint32_t ReadBigEndian32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
} // namespace

Resources::Resources(fs::path contentDir) : dir_(std::move(contentDir)) {}

Resources::~Resources() = default;

// quiet_ silences only the log; the error is still recorded. Logging comes first because the error
// is moved away on the last line.
void Resources::Report(ContentError error) {
    if (!quiet_) Log::Warning(error.ToString());
    errors_.push_back(std::move(error));
}

// The gate before a content file is opened. The first failure is reported and remembered in
// missing_; later calls return false at once without looking at the disk, so a file put right
// afterwards stays refused while its entry remains.
bool Resources::CheckFile(const std::string& file) {
    if (missing_.count(file)) return false;
    std::string problem;
    // Keeps file_size from throwing. When the size cannot be had, the file passes here and the
    // outcome is left to the read.
    std::error_code ec;
    if (!FileSystem::Exists(dir_ / file)) {
        problem = "file not found in the content folder";
    } else if (!InsideContentFolder(dir_ / file)) {
        // A symbolic link out of the folder would read whatever it points at as content.
        problem = "leads outside the content folder (a symbolic link?)";
    } else if (const auto size = fs::file_size(dir_ / file, ec); !ec && size > kMaxContentFileBytes) {
        problem = "is " + std::to_string(size / (1024 * 1024)) + " MB, more than a content file may be (" +
                  std::to_string(kMaxContentFileBytes / (1024 * 1024)) + " MB)";
    }
    if (problem.empty()) return true;
    missing_[file] = true;
    Report({file, "", problem});
    return false;
}

// Both paths are made canonical, which follows symbolic links, and then compared part by part. A
// path that cannot be resolved counts as outside.
bool Resources::InsideContentFolder(const fs::path& path) {
    std::error_code ec;
    // Resolved once and kept. A failure here leaves the path empty, which the test below catches;
    // ec itself is overwritten by the next call.
    if (folderResolved_.empty()) folderResolved_ = fs::canonical(dir_, ec);
    const fs::path resolved = fs::canonical(path, ec);
    if (ec || folderResolved_.empty()) return false;
    // The path is inside when the folder's parts run out before a difference is found. With the
    // folder /data/content, /data/content/pictures/a.png passes, while /data/content2/a.png stops
    // at the part "content", which a plain text prefix test would have let through.
    const auto [end, at] =
        std::mismatch(folderResolved_.begin(), folderResolved_.end(), resolved.begin(), resolved.end());
    return end == folderResolved_.end();
}

// A name with a folder part or ".." would reach outside the content folder: refused, reported once.
bool Resources::AcceptName(const std::string& name, const std::string& file, const char* kind) {
    if (IsPlainName(name)) return true;
    if (!missing_.count(file)) Report({file, "", std::string("not a valid ") + kind + " name"});
    missing_[file] = true;
    return false;
}

// Without a store to take from, the answer is false and the caller reads and parses the file
// itself.
bool Resources::TakeParsed(const std::string& file, nlohmann::json& out) {
    return useParsed_ && useParsed_->TakeDocument(file, out);
}

// The store written to is separate from the one read from, and either may be unset. The document
// is moved, so callers do this as their last use of it.
void Resources::KeepParsed(const std::string& file, nlohmann::json&& doc) {
    if (keepIn_) keepIn_->KeepDocument(file, std::move(doc));
}

// Null sends the caller on to the file. A kept asset is shared by pointer, not parsed again.
std::shared_ptr<const AssetBase> Resources::TakeParsedAsset(const std::string& file) {
    return useParsed_ ? useParsed_->TakeAsset(file) : nullptr;
}

void Resources::KeepParsedAsset(const std::string& file, const std::shared_ptr<const AssetBase>& asset) {
    if (keepIn_) keepIn_->KeepAsset(file, asset);
}

// An empty result means the failure is already reported, so callers just return null. The count
// goes up before the read and therefore includes reads that fail, but not files CheckFile refused.
std::optional<std::string> Resources::ReadContentFile(const std::string& file) {
    if (!CheckFile(file)) return std::nullopt;
    std::string why;
    ++ContentFileReads()[(dir_ / file).string()];
    auto bytes = FileSystem::ReadWholeFile(dir_ / file, &why);
    if (!bytes) {
        missing_[file] = true;
        Report({file, "", "cannot be read: " + why});
    }
    return bytes;
}

// Reads only the size of a picture from its header. The map is searched before the name is
// checked, so an asset put in by Add is found whatever its name and needs no file.
std::shared_ptr<const Picture> Resources::LoadPicture(const std::string& name) {
    if (auto it = pictures_.find(name); it != pictures_.end())
        return std::dynamic_pointer_cast<const Picture>(it->second);
    const std::string file = "pictures/" + name + ".png";
    if (!AcceptName(name, file, "picture")) return nullptr;
    // A kept asset of another type casts to null, and the load goes on to the file.
    if (auto kept = std::dynamic_pointer_cast<const Picture>(TakeParsedAsset(file))) {
        pictures_[name] = kept;
        return kept;
    }
    if (!CheckFile(file)) return nullptr;
    // Counted by hand because this read does not go through ReadContentFile.
    ++ContentFileReads()[(dir_ / file).string()];
    // Only the header is needed here: the backend decodes the pixels when it draws the picture.
    unsigned char head[24] = {};
    // A file that cannot be opened or is shorter than 24 bytes gives a smaller gcount, so both
    // cases end in the bad header report below.
    std::ifstream in(dir_ / file, std::ios::binary);
    in.read(reinterpret_cast<char*>(head), sizeof head);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes are the 8-byte signature, a 4-byte chunk length, the chunk type "IHDR" at 12,
    // the width at 16 and the height at 20. The sizes are read only when signature and type match.
    const bool ok = in.gcount() == sizeof head && std::equal(kSignature, kSignature + 8, head) &&
                    std::equal(head + 12, head + 16, reinterpret_cast<const unsigned char*>("IHDR"));
    const uint32_t w = ok ? ReadBigEndian32(head + 16) : 0, h = ok ? ReadBigEndian32(head + 20) : 0;
    if (!ok || w == 0 || h == 0) {
        missing_[file] = true;
        Report({file, "", "not a PNG picture (bad or truncated header)"});
        return nullptr;
    }
    if (w > kMaxPictureSide || h > kMaxPictureSide) {
        // Decoding it would take gigabytes: refused before anything reads the pixels.
        missing_[file] = true;
        Report({file, "",
                std::to_string(w) + " x " + std::to_string(h) + " pixels, larger than a picture may be (" +
                    std::to_string(kMaxPictureSide) + " on a side)"});
        return nullptr;
    }
    auto picture = std::make_shared<Picture>();
    picture->name = name;
    picture->file = file;
    picture->width = int(w);
    picture->height = int(h);
    pictures_[name] = picture;
    KeepParsedAsset(file, picture);
    return picture;
}

// The common path for assets made from a whole file's bytes. parse returns a new asset, or null
// with the reason in its second argument. A failure is not put in the cache; the mark in missing_
// is what stops the next attempt, inside ReadContentFile.
template <class T, class Parse>
std::shared_ptr<const T> Resources::LoadFromFile(std::map<std::string, std::shared_ptr<const AssetBase>>& cache,
                                                 const std::string& name, const std::string& file, const char* kind,
                                                 Parse parse) {
    if (auto it = cache.find(name); it != cache.end()) return std::dynamic_pointer_cast<const T>(it->second);
    if (!AcceptName(name, file, kind)) return nullptr;
    if (auto kept = std::dynamic_pointer_cast<const T>(TakeParsedAsset(file))) {
        cache[name] = kept;
        return kept;
    }
    auto bytes = ReadContentFile(file);
    if (!bytes) return nullptr;
    std::string why;
    std::shared_ptr<T> asset = parse(*bytes, &why);
    if (!asset) {
        missing_[file] = true;
        Report({file, "", why});
        return nullptr;
    }
    // Set while the asset is still writable: the cache and the callers hold it as const.
    asset->name = name;
    cache[name] = asset;
    KeepParsedAsset(file, asset);
    return asset;
}

std::shared_ptr<const AudioClip> Resources::LoadClip(const std::string& name) {
    return LoadFromFile<AudioClip>(clips_, name, "sounds/" + name + ".wav", "sound", AudioClip::LoadWav);
}

std::shared_ptr<const Model> Resources::LoadModel(const std::string& name) {
    const std::string file = "models/" + name + ".glb";
    // Capturing file by reference is sound because the parser runs before LoadFromFile returns.
    return LoadFromFile<Model>(models_, name, file, "model", [&file](const std::string& bytes, std::string* why) {
        std::shared_ptr<Model> model = Model::FromGlb(bytes, why);
        if (model) model->file = file;
        return model;
    });
}

// Builds a template in two passes: BuildObject makes the object tree and collects pending work,
// then ResolveAll completes it once the tree is registered. The returned pointer is owned by
// templates_, so callers must not delete it.
GameObject* Resources::LoadTemplate(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
    const std::string file = "templates/" + name + ".json";
    if (!AcceptName(name, file, "template")) return nullptr;
    nlohmann::json doc;
    if (!TakeParsed(file, doc)) {
        auto text = ReadContentFile(file);
        if (!text) return nullptr;
        std::string why;
        doc = ParseContentJson(*text, &why);
        if (doc.is_discarded()) {
            missing_[file] = true;
            Report({file, "", why});
            return nullptr;
        }
    }
    // A template is one object; {"objects": [object]} (the scene form with a single root) works too.
    const nlohmann::json* object = &doc;
    std::string path;
    // The scene form is unwrapped only when the object has neither components nor children of its
    // own; otherwise "objects" is not looked at here.
    if (doc.is_object() && doc.contains("objects") && !doc.contains("components") && !doc.contains("children")) {
        const auto& list = doc["objects"];
        if (!list.is_array() || list.size() != 1) {
            missing_[file] = true;
            Report({file, "objects", "a template holds exactly one root object"});
            return nullptr;
        }
        // Points into doc, which must therefore stay in place until object is no longer used.
        object = &list[0];
        path = "objects[0]";
    }
    // An object with nothing in it (a file emptied to {}) places nothing: say so here, not only
    // through whatever goes wrong where a scene uses it.
    if (object->is_object() && !object->contains("components") && !object->contains("children") &&
        !object->contains("template")) {
        missing_[file] = true;
        Report({file, path, "the template is empty: no components, children or template to place"});
        return nullptr;
    }
    // A template that places itself, directly or through others, would never finish building.
    if (!loading_.insert(file).second) {
        // An outer call for this file is still between the insert above and the erase below. If a
        // places b and b places a, the inner load of a ends here with null. The file is not marked
        // in missing_, as the outer load is still deciding its fate.
        Report({file, path, "the template places a copy of itself"});
        return nullptr;
    }
    // The loader is given errors_ itself, and a null root below adds no report of its own.
    ContentLoader loader(*this, file, errors_);
    std::vector<ContentLoader::Pending> pending;
    std::unique_ptr<GameObject> root = loader.BuildObject(*object, path, pending);
    // Erased before the null check, so failure clears the entry too, and before ResolveAll, so a
    // reference back to this template is not taken for a template placing itself.
    loading_.erase(file);
    if (!root) {
        missing_[file] = true;
        return nullptr;
    }
    // The file's name is only a fallback; a "name" in the document wins.
    if (!object->contains("name")) root->name = name;
    // Registered before its fields are set, so references back into this template (or a template
    // that points back here) find it instead of loading it again.
    GameObject* raw = root.get();
    templates_[name] = std::move(root);
    loader.treeRoot_ = raw;
    loader.ResolveAll(pending);
    // Comes last because object points into doc and this moves doc away.
    KeepParsed(file, std::move(doc));
    return raw;
}

// Makes a record of the type the document names, then lets the loader fill its fields. The new
// record is cached before that, and it is returned however LoadRecord leaves it: only a bad
// document or an unknown type gives null.
std::shared_ptr<RecordAsset> Resources::LoadAsset(const std::string& name) {
    if (auto it = assets_.find(name); it != assets_.end()) return it->second;
    const std::string file = "assets/" + name + ".json";
    if (!AcceptName(name, file, "asset")) return nullptr;
    std::string why;
    nlohmann::json doc;
    if (!TakeParsed(file, doc)) {
        auto text = ReadContentFile(file);
        if (!text) return nullptr;
        doc = ParseContentJson(*text, &why);
    }
    // Marks the file, reports the field at fault and yields the null that the checks below return
    // directly.
    auto fail = [&](const std::string& field, const std::string& reason) {
        missing_[file] = true;
        Report({file, field, reason});
        return nullptr;
    };
    if (doc.is_discarded()) return fail("", why);
    if (!doc.is_object()) return fail("", "expected an object {\"type\": ..., fields}");
    if (!doc.contains("type") || !doc["type"].is_string()) return fail("type", "expected the asset's type name");
    const std::string type = doc["type"].get<std::string>();
    std::shared_ptr<RecordAsset> asset = TypeRegistry::Get().MakeAsset(type);
    if (!asset) return fail("type", "unknown asset type \"" + type + "\"");
    asset->name = name;
    assets_[name] = asset;
    // Assets hold each other by shared pointer: a circle would never be freed, so the loader
    // refuses a reference back to an asset whose fields are still being read.
    loading_.insert(name);
    ContentLoader loader(*this, file, errors_);
    loader.LoadRecord(doc, *asset);
    // Records are entered in loading_ by plain name and templates by file path. A path has a slash
    // and an accepted name has none, so a record and a template both called "a" do not clash.
    loading_.erase(name);
    KeepParsed(file, std::move(doc));
    return asset;
}

// Matches the exact type; whatever is not a picture, sound or model is taken for a record.
// Templates are not served here but through LoadTemplate.
std::shared_ptr<const AssetBase> Resources::LoadByType(std::type_index type, const std::string& name) {
    if (type == std::type_index(typeid(Picture))) return LoadPicture(name);
    if (type == std::type_index(typeid(AudioClip))) return LoadClip(name);
    if (type == std::type_index(typeid(Model))) return LoadModel(name);
    return LoadAsset(name);
}

// The loaders spell out these same paths themselves. They must stay alike, because Knows looks in
// the store and on disk under the path given here.
std::string Resources::FileOf(std::type_index type, const std::string& name) {
    if (type == std::type_index(typeid(Picture))) return "pictures/" + name + ".png";
    if (type == std::type_index(typeid(AudioClip))) return "sounds/" + name + ".wav";
    if (type == std::type_index(typeid(GameObject))) return "templates/" + name + ".json";
    if (type == std::type_index(typeid(Model))) return "models/" + name + ".glb";
    return "assets/" + name + ".json";
}

// Tells whether a load has something to start from, without loading or reporting. Each kind has
// its own map, so the type picks which one is searched for the name.
bool Resources::Knows(std::type_index type, const std::string& name) const {
    const bool made = type == std::type_index(typeid(Picture))      ? pictures_.count(name) != 0
                      : type == std::type_index(typeid(AudioClip))  ? clips_.count(name) != 0
                      : type == std::type_index(typeid(GameObject)) ? templates_.count(name) != 0
                      : type == std::type_index(typeid(Model))      ? models_.count(name) != 0
                                                                    : assets_.count(name) != 0;
    if (made || !IsPlainName(name)) return true; // a bad name is refused by the load itself
    const std::string file = FileOf(type, name);
    // Existence is all that is tested: a truncated PNG is known, yet LoadPicture refuses it.
    return (useParsed_ && useParsed_->Holds(file)) || FileSystem::Exists(dir_ / file);
}

// Files a ready-made asset under its actual type, replacing an entry of the same name; later loads
// find it before any name or file check. Null, or a type that fits none of the maps, is ignored.
// The asset's own name field is left as it is.
void Resources::Add(const std::string& name, std::shared_ptr<const AssetBase> asset) {
    if (!asset) return;
    if (dynamic_cast<const Picture*>(asset.get())) {
        pictures_[name] = std::move(asset);
    } else if (dynamic_cast<const AudioClip*>(asset.get())) {
        clips_[name] = std::move(asset);
    } else if (dynamic_cast<const Model*>(asset.get())) {
        models_[name] = std::move(asset);
    } else if (auto record = std::dynamic_pointer_cast<const RecordAsset>(asset)) {
        // Record assets are handed out as writable (the catalogue carries the save record).
        assets_[name] = std::const_pointer_cast<RecordAsset>(record);
    }
}

} // namespace Platform
