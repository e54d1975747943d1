/*
 * Turns JSON content into objects, components, records and scenes, and reports what is wrong with
 * it without stopping at the first problem. Loading takes two passes: BuildObject makes the
 * objects and queues every component with its JSON, then ResolveAll reads the queued fields
 * through JsonFieldReader, so a reference may name an object that stands later in the file. The
 * queue points into the parsed document, which must therefore stay alive and unchanged until
 * ResolveAll has run. The same passes fill a live scene, a template's tree or a SceneOutline,
 * where a placed template is a copy of its root alone plus copies of the components that must
 * differ. CheckContent drives all of it over a whole content folder, outlining the listed scenes
 * and loading every template and asset before the added rules run.
 */
#include "platform/Content.h"

#include "platform/Audio.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"
#include "platform/Model.h"
#include "platform/Render.h"
#include "platform/Scene.h"
#include "platform/TextEscape.h"
#include "platform/Widgets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <functional>
#include <limits>
#include <map>
#include <set>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace fs = std::filesystem;
using nlohmann::json;

namespace Platform {

namespace {

// "a.b" + "c" -> "a.b.c"; "list" + "[2]" -> "list[2]".
std::string Join(const std::string& path, std::string_view name) {
    // An empty path stands for the document itself, so its members get no leading dot: "" and
    // "name" give "name".
    if (path.empty()) return std::string(name);
    if (!name.empty() && name.front() == '[') return path + std::string(name);
    return path + "." + std::string(name);
}

// A C++ type as content authors know it: "Text", "VehicleController".
std::string ShortTypeName(std::type_index type) {
    // The demangler allocates its result with malloc, so it is released with free once copied into
    // name; free accepts the null of a failed call, in which case the mangled name is used.
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : type.name();
    std::free(raw);
    // Keeps what follows the last "::", so "Platform::Text" becomes "Text"; a name without a
    // namespace is returned whole.
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The word used for an asset type in messages. JsonFieldReader::Asset also compares the result
// with "asset" to decide whether to look for circular references, so a new kind added here leaves
// that test as well.
std::string AssetKind(std::type_index type) {
    if (type == std::type_index(typeid(Picture))) return "picture";
    if (type == std::type_index(typeid(AudioClip))) return "sound";
    if (type == std::type_index(typeid(Model))) return "model";
    return "asset";
}

// Gives 0 to 15, or -1 for a character that is no hex digit; callers must test for the negative
// value before combining digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
bool ParseHexColor(const std::string& text, Color& out) {
    // Only these two lengths leave an even number of digits after the '#', so the loop below can
    // read text[i + 1] without running past the end.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    float channel[4] = {1, 1, 1, 1};
    // Steps over digit pairs at 1, 3, 5 and, in the long form, 7. The short form never reaches
    // channel 3, so alpha keeps its 1.
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // In "#FF8000" the pair "80" is 8 * 16 + 0 = 128, which becomes 128 / 255, about 0.502.
        channel[c] = float(hi * 16 + lo) / 255.0f;
    }
    // Written only after every digit was accepted, so a malformed colour leaves the caller's value
    // as it was.
    out = {channel[0], channel[1], channel[2], channel[3]};
    return true;
}

// Reads an array of exactly n (or, when min > 0, min..n) numbers.
bool ReadNumbers(const json& j, size_t n, float* out, size_t min = 0) {
    // With min left at 0 the size must equal n. The colour reader passes n = 4 and min = 3, so
    // three or four numbers are accepted there.
    if (!j.is_array() || j.size() > n || j.size() < (min ? min : n)) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        const double d = j[i].get<double>();
        // Tested while still a double, because converting a value beyond float's range is
        // undefined behaviour.
        if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max())) return false;
        // Elements are stored as they are accepted, so a failure can leave out partly filled, and
        // a shorter array leaves its tail untouched. Callers therefore pass a local array, preset
        // where the tail matters.
        out[i] = float(d);
    }
    return true;
}

// An object's own members (name, active flag, transform), read like a record's fields.
struct ObjectMembers {
    // These are the values an object gets when its JSON leaves a member out. BuildInstance
    // replaces them with the template's values before reading. The names visited in Fields must
    // also stand in both kMembers sets, or the loaders report them as unknown.
    std::string name = "GameObject";
    bool active = true;
    glm::vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};
    void Fields(FieldVisitor& v) {
        Field(v, "name", name);
        Field(v, "active", active);
        Field(v, "position", position);
        Field(v, "rotation", rotation);
        Field(v, "scale", scale);
    }
};

// Finds, or points at the copies, the references to objects a placement has copies of.
class PlacedReferences final : public FieldVisitor {
public:
    // The map goes from originals to their copies and is held by reference, so it must outlive the
    // visitor. With remap false the visitor only sets found and changes nothing; with remap true
    // it also redirects each matching reference.
    PlacedReferences(const std::map<const Object*, Object*>& copies, bool remap) : copies_(copies), remap_(remap) {}
    bool found = false;
    void Reference(std::string_view, RefBase& ref) override {
        // A reference that is unset, or that points outside the copied objects, has no entry and
        // stays as it is.
        auto it = copies_.find(ref.GetObject());
        if (it == copies_.end()) return;
        found = true;
        if (remap_) ref.Assign(it->second);
    }
    // Descends into nested records, and List below into each element, so a reference buried in a
    // list of records is found as well.
    void Record(std::string_view, RecordAccess& r) override { r.VisitFields(*this); }
    void List(std::string_view, ListAccess& l) override {
        for (size_t i = 0; i < l.Size(); ++i) l.VisitElement(i, *this);
    }

private:
    const std::map<const Object*, Object*>& copies_;
    bool remap_;
};

} // namespace

// Reads one JSON object into the fields a record or component lists; in element mode it reads a
// single JSON value (a list element) into whatever field is visited.
class JsonFieldReader final : public FieldVisitor {
public:
    // Object mode: fields are members of object; members named in skip belong to the caller.
    JsonFieldReader(ContentLoader& loader, const json& object, std::string path, std::set<std::string> skip = {})
            : loader_(loader), json_(object), path_(std::move(path)), skip_(std::move(skip)) {}
    // Element mode: every field visited is the value itself.
    static JsonFieldReader Element(ContentLoader& loader, const json& value, std::string listPath) {
        // The path given is the list's; Read joins it with the name the element is visited under,
        // which is how an error comes to name a place such as "list[2]".
        JsonFieldReader r(loader, value, std::move(listPath));
        r.element_ = true;
        return r;
    }

    // Reads the field called name from the member called key instead (a field whose name is taken).
    void Alias(std::string name, std::string key) { aliases_[std::move(name)] = std::move(key); }

    // Members of the object that no field took.
    void ReportUnknown() {
        // Must run after the fields were visited, since used_ is filled by those visits; called
        // earlier it would report every member outside skip_. A list element has no members of its
        // own to check here.
        if (element_ || !json_.is_object()) return;
        for (auto it = json_.begin(); it != json_.end(); ++it)
            if (!used_.count(it.key()) && !skip_.count(it.key())) loader_.Error(Join(path_, it.key()), "unknown field");
    }

    // Accepts whole numbers in either JSON spelling, so 3 and 3.0 both give 3, while 2.5 is
    // refused. On an error v keeps its previous value.
    void Value(std::string_view name, int32_t& v) override {
        Read(name, [&](const json& j, const std::string& at) {
            if (j.is_number_integer()) {
                // The parser keeps non-negative integers as unsigned 64-bit values. They are
                // compared in that type because 18446744073709551615 read as a signed value would
                // become -1 and pass the range test.
                const bool fits = j.is_number_unsigned()
                                      ? j.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max())
                                      : j.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                            j.get<int64_t>() <= std::numeric_limits<int32_t>::max();
                if (!fits) return loader_.Error(at, j.dump() + " is out of range for a 32-bit integer");
                v = int32_t(j.get<int64_t>());
            } else if (j.is_number_float() && std::nearbyint(j.get<double>()) == j.get<double>()) {
                const double d = j.get<double>();
                // The range is tested before the cast, since casting a double that does not fit an
                // int32_t is undefined.
                if (d < double(std::numeric_limits<int32_t>::min()) || d > double(std::numeric_limits<int32_t>::max()))
                    return loader_.Error(at, j.dump() + " is out of range for a 32-bit integer");
                v = int32_t(d);
            } else {
                loader_.Error(at, "expected an integer");
            }
        });
    }
    void Value(std::string_view name, float& v) override {
        Read(name, [&](const json& j, const std::string& at) {
            if (!j.is_number()) return loader_.Error(at, "expected a number");
            const double d = j.get<double>();
            // Compared as a double before narrowing, so 1e39 is reported instead of being
            // converted out of range. A value with more digits than a float holds is simply
            // rounded.
            if (std::abs(d) > double(std::numeric_limits<float>::max()))
                return loader_.Error(at, j.dump() + " is out of range for a number");
            v = float(d);
        });
    }
    void Value(std::string_view name, bool& v) override {
        Read(name, [&](const json& j, const std::string& at) {
            if (!j.is_boolean()) return loader_.Error(at, "expected true or false");
            v = j.get<bool>();
        });
    }
    void Value(std::string_view name, std::string& v) override {
        Read(name, [&](const json& j, const std::string& at) {
            if (!j.is_string()) return loader_.Error(at, "expected a string");
            v = j.get<std::string>();
        });
    }
    void Value(std::string_view name, glm::vec2& v) override {
        Read(name, [&](const json& j, const std::string& at) {
            float f[2];
            // The numbers go to a local array first, so a bad vector leaves the field's default
            // intact; the vec3 reader below works the same way.
            if (!ReadNumbers(j, 2, f)) return loader_.Error(at, "expected [x, y]");
            v = {f[0], f[1]};
        });
    }
    void Value(std::string_view name, glm::vec3& v) override {
        Read(name, [&](const json& j, const std::string& at) {
            float f[3];
            if (!ReadNumbers(j, 3, f)) return loader_.Error(at, "expected [x, y, z]");
            v = {f[0], f[1], f[2]};
        });
    }
    void Value(std::string_view name, glm::quat& v) override {
        Read(name, [&](const json& j, const std::string& at) {
            float f[4];
            if (!ReadNumbers(j, 4, f)) return loader_.Error(at, "expected a quaternion [x, y, z, w]");
            // glm's constructor takes w first while the file lists it last: [0, 0, 0, 1] becomes
            // quat(1, 0, 0, 0), the identity rotation.
            const glm::quat q(f[3], f[0], f[1], f[2]);
            // A length this close to zero gives no direction to normalize. Other lengths are
            // accepted and scaled to 1, so [0, 0, 0, 2] is also the identity.
            if (glm::length(q) < 1e-6f) return loader_.Error(at, "a rotation quaternion cannot be all zeros");
            v = glm::normalize(q);
        });
    }
    void Value(std::string_view name, Color& v) override {
        Read(name, [&](const json& j, const std::string& at) {
            if (j.is_string()) {
                if (!ParseHexColor(j.get<std::string>(), v))
                    loader_.Error(at, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
                return;
            }
            // Preset so that a colour of three numbers is opaque: [1, 0, 0] reads as red with
            // alpha 1. Numbers are not limited to 0..1 here.
            float f[4] = {1, 1, 1, 1};
            if (!ReadNumbers(j, 4, f, 3)) return loader_.Error(at, "expected a colour [r, g, b, a] or \"#RRGGBBAA\"");
            v = {f[0], f[1], f[2], f[3]};
        });
    }
    void Enum(std::string_view name, int32_t& v, const EnumInfo& info) override {
        Read(name, [&](const json& j, const std::string& at) {
            std::string names;
            // The list of names is put together for the error messages only.
            for (auto n : info.names) names += (names.empty() ? "" : ", ") + std::string(n);
            if (j.is_string()) {
                const std::string text = j.get<std::string>();
                // The value is the name's position in info.names, matched exactly including case.
                // For CameraStage "Noise" is at index 2, so an enum read here must number its
                // values from 0 in the order of its names.
                auto it = std::find(info.names.begin(), info.names.end(), text);
                if (it == info.names.end())
                    return loader_.Error(at, "unknown value " + Quoted(text) + " (one of " + names + ")");
                v = int32_t(it - info.names.begin());
            } else if (j.is_number_integer()) {
                const int64_t n = j.get<int64_t>();
                // A number is held to the same range as the names: with four names, 0 to 3 pass
                // and 4 or -1 are reported.
                if (n < 0 || n >= int64_t(info.names.size()))
                    return loader_.Error(at, j.dump() + " is not a value of this list (0.." +
                                                 std::to_string(info.names.size() - 1) + ": " + names + ")");
                v = int32_t(n);
            } else {
                loader_.Error(at, "expected a name (one of " + names + ") or its number");
            }
        });
    }
    void Reference(std::string_view name, RefBase& ref) override {
        Read(name, [&](const json& j, const std::string& at) {
            if (j.is_null()) return ref.Reset();
            if (!j.is_string()) return loader_.Error(at, "expected a reference: a path, \"@Template:path\" or null");
            // ResolveReference both assigns ref and reports any failure under this field's path,
            // so its return value is not needed here.
            loader_.ResolveReference(j.get<std::string>(), ref, at);
        });
    }
    void Asset(std::string_view name, AssetRefBase& asset) override {
        Read(name, [&](const json& j, const std::string& at) {
            const std::string kind = AssetKind(asset.AssetType());
            if (j.is_null()) {
                asset.AssignBase(nullptr);
                return;
            }
            if (!j.is_string()) return loader_.Error(at, "expected the name of a " + kind + " or null");
            const std::string assetName = j.get<std::string>();
            // Record assets can refer to other assets, so loading one may come back to a name that
            // is still being loaded. This is tested before LoadByType, which would otherwise be
            // asked for an unfinished asset.
            if (kind == "asset" && loader_.resources_.IsLoading(assetName))
                return loader_.Error(at, "asset " + Quoted(assetName) +
                                             " refers back to itself (assets may not form a circle)");
            // Refers has already reported an unknown name, so leaving quietly avoids a second
            // error for the same field.
            if (!loader_.Refers(asset.AssetType(), assetName, at, kind)) return;
            auto found = loader_.resources_.LoadByType(asset.AssetType(), assetName);
            if (!found) return loader_.Error(at, "no " + kind + " named " + Quoted(assetName));
            const AssetBase& got = *found;
            if (!asset.AssignBase(found))
                loader_.Error(at, "asset " + Quoted(assetName) + " is a " + ShortTypeName(typeid(got)) + ", not a " +
                                      ShortTypeName(asset.AssetType()));
        });
    }
    void Record(std::string_view name, RecordAccess& record) override {
        Read(name, [&](const json& j, const std::string& at) {
            if (!j.is_object())
                return loader_.Error(at, "expected an object with the fields of " + ShortTypeName(record.Type()));
            // The nested reader keeps its own record of used members, so an unknown field inside
            // the record is reported with the full path to it. Members left out keep the record's
            // current values.
            JsonFieldReader inner(loader_, j, at);
            record.VisitFields(inner);
            inner.ReportUnknown();
        });
    }
    void List(std::string_view name, ListAccess& list) override {
        Read(name, [&](const json& j, const std::string& at) {
            if (!j.is_array()) return loader_.Error(at, "expected a list [...]");
            // A list may keep its size in spite of Resize, so the size is asked again afterwards
            // and a mismatch is reported.
            list.Resize(j.size());
            if (list.Size() != j.size())
                loader_.Error(at, "expected exactly " + std::to_string(list.Size()) + " elements, found " +
                                      std::to_string(j.size()));
            // Reads only the elements both sides have: for a list fixed at 4 and a file giving 3,
            // the error is reported and the first 3 are still read.
            const size_t n = std::min(list.Size(), j.size());
            for (size_t i = 0; i < n; ++i) {
                JsonFieldReader element = Element(loader_, j[i], at);
                list.VisitElement(i, element);
            }
        });
    }

private:
    // Finds the field's JSON value (absent members keep their defaults) and reads it with fn.
    template <class Fn> void Read(std::string_view name, Fn&& fn) {
        // In element mode there is no member to look up; the visited name serves only the error
        // path.
        if (element_) return fn(json_, Join(path_, name));
        if (!json_.is_object()) return;
        std::string key(name);
        // With the alias set by ResolveAll, a field called "type" is looked up under a key such as
        // "imageType", and errors then show the key the author wrote.
        if (auto a = aliases_.find(key); a != aliases_.end()) key = a->second;
        auto it = json_.find(key);
        if (it == json_.end()) return;
        // Marked before fn judges the value, so a member of the wrong type gives one error and not
        // an "unknown field" as well.
        used_.insert(key);
        fn(*it, Join(path_, key));
    }

    ContentLoader& loader_;
    // Held by reference: the JSON value must outlive the reader, and the nested readers that refer
    // into it.
    const json& json_;
    std::string path_;
    std::set<std::string> skip_;
    std::set<std::string> used_;
    std::map<std::string, std::string> aliases_;
    bool element_ = false;
};

// ---------------------------------------------------------------- ContentLoader

void ContentLoader::Error(const std::string& field, const std::string& reason) {
    ContentError e{file_, field, reason};
    // Compares addresses: when this loader was given the resources' own error list, Report does
    // the adding, and pushing here too would list the problem twice. With any other list the
    // loader adds the error itself and logs it unless the resources are quiet.
    if (&errors_ == &resources_.Errors()) {
        resources_.Report(std::move(e)); // collected and logged in one place
        return;
    }
    if (!resources_.Quiet()) Log::Warning(e.ToString());
    errors_.push_back(std::move(e));
}

// First pass over one object: makes it with its components, model and children, but leaves the
// components' fields to ResolveAll by adding them to pending. Returns null when the value is no
// object or its template cannot be placed; the error is reported by then and callers just leave
// the object out.
std::unique_ptr<GameObject> ContentLoader::BuildObject(const json& o, const std::string& path,
                                                       std::vector<Pending>& pending) {
    if (!o.is_object()) {
        Error(path, "expected an object {\"name\": ..., \"components\": [...], \"children\": [...]}");
        return nullptr;
    }
    if (o.contains("template")) return BuildInstance(o, path, pending);
    auto object = std::make_unique<GameObject>();
    static const std::set<std::string> kMembers{"name",  "active",     "position", "rotation",
                                                "scale", "components", "children", "model"};
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!kMembers.count(it.key())) Error(Join(path, it.key()), "unknown field");

    // The object's own members are plain values: read them with a reader over a small record.
    ObjectMembers own;
    // Visits only the five own members. Unknown ones were reported by the loop above against
    // kMembers, so ReportUnknown is not called, which would also complain about "components" and
    // "children".
    JsonFieldReader reader(*this, o, path);
    own.Fields(reader);
    object->name = own.name;
    object->transform.SetLocalPosition(own.position);
    object->transform.SetLocalRotation(Transform::Euler(own.rotation));
    object->transform.localScale = own.scale;
    if (!own.active) object->SetActive(false); // not in a scene yet: no creation step runs

    if (auto it = o.find("components"); it != o.end()) {
        const std::string listPath = Join(path, "components");
        if (!it->is_array()) Error(listPath, "expected a list of components [...]");
        // The is_array test in the condition makes a value of the wrong kind, reported just above,
        // count as an empty list.
        for (size_t i = 0; it->is_array() && i < it->size(); ++i) {
            const json& c = (*it)[i];
            std::string at = listPath + "[" + std::to_string(i) + "]";
            // A malformed or unknown component is reported and skipped while the rest of the
            // object still loads.
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                Error(at, "expected a component {\"type\": \"Name\", fields...}");
                continue;
            }
            const std::string type = c["type"].get<std::string>();
            std::unique_ptr<Component> component = TypeRegistry::Get().MakeComponent(type);
            if (!component) {
                Error(at, "unknown component type " + Quoted(type));
                continue;
            }
            // Adds the type to the path, giving places such as "objects[0].components[1](Text)"
            // that are readable without counting list entries.
            at += "(" + type + ")";
            // Read here and not with the component's fields, which is why ResolveAll lists
            // "enabled" among the members to skip.
            if (auto e = c.find("enabled"); e != c.end()) {
                if (e->is_boolean()) {
                    component->enabled = e->get<bool>();
                } else {
                    Error(at + ".enabled", "expected true or false");
                }
            }
            // The object owns the component while pending keeps plain pointers to it and to its
            // JSON, so neither the tree nor the document may go away before ResolveAll.
            pending.push_back({object->AddComponent(std::move(component)), &c, at});
        }
    }
    // The model's nodes are added in this first pass, so by the time references are resolved they
    // can be found like children written in the file. They come before the file's own children.
    if (auto it = o.find("model"); it != o.end()) AddModel(*object, *it, Join(path, "model"));
    AddChildren(*object, o, path, pending);
    return object;
}

void ContentLoader::AddModel(GameObject& object, const json& name, const std::string& path) {
    if (!name.is_string() || name.get<std::string>().empty()) return Error(path, "expected the name of a model");
    // Named in the errors of references the model's nodes were to answer, whether or not it loads.
    models_.push_back(Resources::FileOf(typeid(Model), name.get<std::string>()));
    if (!Refers(typeid(Model), name.get<std::string>(), path, "model")) return;
    std::shared_ptr<const Model> model = resources_.LoadModel(name.get<std::string>());
    if (!model) return Error(path, "the model " + Quoted(name.get<std::string>()) + " does not load");
    // Each node becomes an object with its name and transform; a node with a mesh draws it.
    std::function<std::unique_ptr<GameObject>(int)> build = [&](int index) {
        // The index points into model->nodes, as do node.children and model->roots. Every call
        // makes one node's object and then, recursively, those of its children.
        const Model::Node& node = model->nodes[size_t(index)];
        auto child = std::make_unique<GameObject>(node.name.empty() ? "Node " + std::to_string(index) : node.name);
        child->transform.SetLocalPosition(node.translation);
        child->transform.SetLocalRotation(node.rotation);
        child->transform.localScale = node.scale;
        // A negative mesh index means that the node draws nothing; it still becomes an object,
        // since it carries a transform and may have children or be referred to.
        if (node.mesh >= 0) {
            auto renderer = std::make_unique<ModelRenderer>();
            renderer->model = model;
            renderer->mesh = node.mesh;
            child->AddComponent(std::move(renderer));
        }
        for (int c : node.children) child->AddChild(build(c));
        return child;
    };
    for (int root : model->roots) object.AddChild(build(root));
}

void ContentLoader::AddChildren(GameObject& object, const json& o, const std::string& path,
                                std::vector<Pending>& pending) {
    auto it = o.find("children");
    if (it == o.end()) return;
    const std::string listPath = Join(path, "children");
    if (!it->is_array()) Error(listPath, "expected a list of objects [...]");
    for (size_t i = 0; it->is_array() && i < it->size(); ++i) {
        // BuildObject and AddChildren call each other down the tree, sharing one pending list so
        // that all fields are read after the last object exists.
        auto child = BuildObject((*it)[i], listPath + "[" + std::to_string(i) + "]", pending);
        if (child) object.AddChild(std::move(child));
    }
}

// Places a template: copies it, reads the members written here over the copy, queues the "set"
// entries, then adds the placement's own children. Other objects use "components" and "model"; a
// placement may not, so its member set differs from BuildObject's.
std::unique_ptr<GameObject> ContentLoader::BuildInstance(const json& o, const std::string& path,
                                                         std::vector<Pending>& pending) {
    static const std::set<std::string> kMembers{"template", "name",  "active", "position",
                                                "rotation", "scale", "set",    "children"};
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!kMembers.count(it.key())) Error(Join(path, it.key()), "unknown field");
    const json& name = o["template"];
    if (!name.is_string() || name.get<std::string>().empty()) {
        Error(Join(path, "template"), "expected the name of a template");
        return nullptr;
    }
    if (!Refers(typeid(GameObject), name.get<std::string>(), Join(path, "template"), "template")) return nullptr;
    GameObject* original = resources_.LoadTemplate(name.get<std::string>());
    if (!original) {
        Error(Join(path, "template"), "cannot place the template " + Quoted(name.get<std::string>()));
        return nullptr;
    }
    std::unique_ptr<GameObject> object;
    if (outline_) {
        // Outlined: a copy of the template's root alone (its members and components) stands for the
        // copy of the whole tree; the objects below it are the template's own.
        object = std::make_unique<GameObject>(original->name);
        object->SetActive(original->ActiveSelf());
        object->transform.SetLocalPosition(original->transform.LocalPosition());
        object->transform.SetLocalRotation(original->transform.LocalRotation());
        object->transform.localScale = original->transform.localScale;
        // Every component is cloned in the template's order, because PointAtCopies pairs originals
        // and clones by index.
        for (const auto& c : original->Components()) object->AddComponent(c->Clone());
        // Marks this object as a placement. AddOverride, the path search and the walks use the
        // entry to go on into the template for the objects below the root.
        outline_->templateOf[object.get()] = original;
    } else {
        // For a live scene or a template the whole tree is copied, so objects below the root can
        // be changed in place without touching the template.
        object = CopyObjectTree(*original);
    }

    // Members left out keep the template's own values.
    ObjectMembers own{
        object->name, object->ActiveSelf(), object->transform.LocalPosition(), {}, object->transform.localScale};
    // own starts from the copy's values, so a placement giving only "position" keeps, say, a
    // template scale of 2.
    JsonFieldReader reader(*this, o, path);
    own.Fields(reader);
    object->name = own.name;
    object->transform.SetLocalPosition(own.position);
    // The rotation is kept as a quaternion and own.rotation starts at zero, not at the template's
    // angles, so it may be applied only when the file gives one; otherwise every placement would
    // lose its template's rotation.
    if (o.contains("rotation")) object->transform.SetLocalRotation(Transform::Euler(own.rotation));
    object->transform.localScale = own.scale;
    object->SetActive(own.active); // not in a scene yet: no creation step runs

    if (auto set = o.find("set"); set != o.end()) {
        const std::string setPath = Join(path, "set");
        if (!set->is_object())
            Error(setPath, "expected {\"Component.field\": value, \"Child/Path:Component.field\": value}");
        for (auto it = set->begin(); set->is_object() && it != set->end(); ++it)
            AddOverride(*object, it.key(), it.value(), setPath, pending);
    }
    // Must follow the "set" entries, whose component copies it takes into account. It also
    // precedes ResolveAll, so references written in "set" are read over the redirected ones.
    if (outline_) outline_->PointAtCopies(*object);
    AddChildren(*object, o, path, pending);
    return object;
}

void ContentLoader::AddOverride(GameObject& instance, const std::string& key, const json& value,
                                const std::string& setPath, std::vector<Pending>& pending) {
    // "[object path:]Component.field", the object path below the instance's root.
    const size_t colon = key.find(':');
    // "Body/Wheel:Text.label" splits into the object path "Body/Wheel", the type "Text" and the
    // field "label". Without a colon the path is empty and the component is sought on the
    // instance's root.
    const std::string objectPath = colon == std::string::npos ? "" : key.substr(0, colon);
    const std::string rest = colon == std::string::npos ? key : key.substr(colon + 1);
    const size_t dot = rest.find('.');
    // Refuses a key without a dot, or with nothing before or after it, such as "Text", ".label" or
    // "Text.".
    if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) {
        Error(setPath + "." + key, "expected \"Component.field\" or \"Child/Path:Component.field\"");
        return;
    }
    const std::string type = rest.substr(0, dot), field = rest.substr(dot + 1);
    GameObject* below = &instance; // where the objects below the instance's root are
    if (outline_)
        if (auto it = outline_->templateOf.find(&instance); it != outline_->templateOf.end()) below = it->second;
    // In an outline the root is the placement's own copy, but everything below it is looked up in
    // the shared template, so target may be an object that must not be written to.
    GameObject* target = objectPath.empty() ? &instance : below->Find(objectPath);
    if (!target) {
        Error(setPath + "." + key, "the template has no object " + Quoted(objectPath));
        return;
    }
    Component* component = nullptr;
    for (const auto& c : target->Components())
        if (c->TypeName() == type) {
            // The first component of the type wins when an object has several.
            component = c.get();
            break;
        }
    if (!component) {
        Error(setPath + "." + key,
              "no " + type + " component on " + Quoted(objectPath.empty() ? instance.name : objectPath));
        return;
    }
    if (target != &instance && below != &instance) {
        // Outlined: the field goes into this placement's own copy of the template's component.
        std::unique_ptr<Component>& copy = outline_->overridden[{&instance, component}];
        // The copy is kept under the placement and the template's component, so two "set" entries
        // for one component fill the same copy, and another placement of the same template is not
        // affected.
        if (!copy) copy = component->Clone();
        component = copy.get();
    }
    // Read with the object's other fields, so a reference may name objects built later in the file.
    overrides_.push_back(json::object({{field, value}}));
    // The value was wrapped as {field: value}, the shape ResolveAll reads for any component.
    // pending keeps the wrapper's address, so overrides_ has to leave its elements where they are
    // when it grows.
    pending.push_back(
        {component, &overrides_.back(), setPath + "." + (objectPath.empty() ? "" : objectPath + ":") + type});
}

// Second pass: reads the queued fields in the order they were queued. The caller sets treeRoot_,
// scene_ or outline_ first, since these decide where ResolveReference looks for a plain path.
void ContentLoader::ResolveAll(std::vector<Pending>& pending) {
    for (const Pending& p : pending) {
        JsonFieldReader reader(*this, *p.json, p.path, {"type", "enabled"});
        // "type" names the component, so a field of that name is written "<component>Type"
        // (an Image's type is "imageType").
        std::string prefix = p.component->TypeName();
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold.
        if (!prefix.empty()) prefix[0] = char(std::tolower(static_cast<unsigned char>(prefix[0])));
        reader.Alias("type", prefix + "Type");
        p.component->Fields(reader);
        reader.ReportUnknown();
    }
    // The entries point into the document and the tree, so none is kept beyond this pass.
    pending.clear();
}

// The gate before a load by name: on false the error is already reported and the caller only has
// to return.
bool ContentLoader::Refers(std::type_index type, const std::string& name, const std::string& field,
                           const std::string& kind) {
    if (resources_.Knows(type, name)) return true;
    Error(field, "no " + kind + " named " + Quoted(name));
    return false;
}

// Finds the object a reference names and assigns it, or the component of the wanted type on it, to
// ref. "@Template:path" looks inside a template from anywhere; a plain path is sought in the tree
// being loaded, else in the scene or outline. Returns null after reporting when nothing fits.
Object* ContentLoader::ResolveReference(const std::string& text, RefBase& ref, const std::string& path) {
    GameObject* target = nullptr;
    const GameObject* placement = nullptr; // the outline's placement whose template holds target
    if (text.empty()) {
        Error(path, "empty reference (use null for none)");
        return nullptr;
    }
    if (text.front() == '@') {
        const size_t colon = text.find(':');
        // For "@Car:Body/Wheel" the colon is at 4, so the name is the 3 characters from index 1,
        // "Car", and inner is "Body/Wheel". "@Car" alone has an empty inner path and means the
        // template's root.
        const std::string name = text.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
        const std::string inner = colon == std::string::npos ? "" : text.substr(colon + 1);
        if (!Refers(typeid(GameObject), name, path, "template")) return nullptr;
        GameObject* root = resources_.LoadTemplate(name);
        if (!root) {
            Error(path, "no template named " + Quoted(name));
            return nullptr;
        }
        target = inner.empty() ? root : root->Find(inner);
        if (!target) {
            Error(path, "template " + Quoted(name) + " has no object " + Quoted(inner));
            return nullptr;
        }
    } else if (treeRoot_) {
        target = treeRoot_->Find(text);
        if (!target) {
            // A template built on a model expects the object as one of the model's nodes: name the file.
            std::string models;
            for (const std::string& m : models_) models += (models.empty() ? "" : ", ") + m;
            Error(path, "no object " + Quoted(text) +
                            (models.empty() ? " in this template (paths start below the root; \".\" is the root)"
                                            : " in this template nor a node of that name in " + models));
            return nullptr;
        }
    } else if (scene_ || outline_) {
        // A scene has many roots, so "." names no object here and takes the error path. The
        // outline's search also sets placement when the object found belongs to a placed template.
        target = text == "." ? nullptr : scene_ ? scene_->Find(text) : outline_->Find(text, placement);
        if (!target) {
            Error(path, "no object " + Quoted(text) + " in this scene (paths start at a root object's name)");
            return nullptr;
        }
    } else {
        Error(path, "a record can only refer to objects inside templates (\"@Template:path\")");
        return nullptr;
    }
    // The object exists but may lack the component the reference is typed for; the message then
    // names that type.
    if (!ref.AssignFrom(target)) {
        Error(path, "object " + Quoted(text) + " has no " + ShortTypeName(ref.TargetType()) + " component");
        return nullptr;
    }
    // Inside a placed template of an outline, a component the placement has a copy of is that copy.
    if (placement)
        if (auto* component = dynamic_cast<Component*>(ref.GetObject()))
            ref.Assign(&outline_->AsPlaced(placement, *component));
    return ref.GetObject();
}

std::unique_ptr<GameObject> ContentLoader::LoadTree(const json& object) {
    std::vector<Pending> pending;
    std::unique_ptr<GameObject> root = BuildObject(object, "", pending);
    if (!root) return nullptr;
    // Set only while fields are read and put back afterwards, so a loader that was already
    // resolving against another tree goes on with it. root still owns the tree during this.
    GameObject* previous = std::exchange(treeRoot_, root.get());
    ResolveAll(pending);
    treeRoot_ = previous;
    return root;
}

// Decides whether loading can go on at all: without an "objects" list nothing is read. Unknown
// members beside it are reported but do not stop the load.
bool ContentLoader::CheckSceneDocument(const json& doc) {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        Error("", "expected a scene {\"objects\": [...]}");
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects") Error(it.key(), "unknown field");
    return true;
}

void ContentLoader::LoadScene(const json& doc, Scene& scene) {
    if (!CheckSceneDocument(doc)) return;
    std::vector<Pending> pending;
    const json& objects = doc["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        auto root = BuildObject(objects[i], "objects[" + std::to_string(i) + "]", pending);
        if (root) scene.AddRoot(std::move(root)); // in the scene before fields are set; no creation step yet
    }
    // By now every root is in the scene, so a reference in the first object may name the last one.
    Scene* previous = std::exchange(scene_, &scene);
    ResolveAll(pending);
    scene_ = previous;
}

void ContentLoader::OutlineScene(const json& doc, SceneOutline& outline) {
    if (!CheckSceneDocument(doc)) return;
    // Set before the objects are built, unlike scene_ in LoadScene, because BuildInstance already
    // depends on it to copy only a template's root.
    SceneOutline* previous = std::exchange(outline_, &outline);
    std::vector<Pending> pending;
    const json& objects = doc["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        auto root = BuildObject(objects[i], "objects[" + std::to_string(i) + "]", pending);
        if (root) outline.roots.push_back(std::move(root));
    }
    ResolveAll(pending);
    outline_ = previous;
}

// ---------------------------------------------------------------- scene outlines

namespace {
// GameObject::Find over an outline: a placement's children are its template's, then its own.
GameObject* FindBelow(const SceneOutline& outline, GameObject& node, std::string_view path,
                      const GameObject*& placement) {
    if (path.empty() || path == ".") return &node;
    // For "Body/Wheel/Rim" head is "Body" and rest is "Wheel/Rim"; without a slash head is the
    // whole path and rest is empty.
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (auto t = outline.templateOf.find(&node); t != outline.templateOf.end())
        for (const auto& c : t->second->Children()) {
            // Names may repeat among siblings: when the rest of the path is not found below one
            // child, the search goes on to the next of the same name.
            if (c->name != head || c->IsDestroyed()) continue;
            if (GameObject* found = rest.empty() ? c.get() : c->Find(rest)) {
                // Set only for an object that lives in the template, so the caller knows whose
                // component copies apply. An object of the outline itself leaves it null.
                placement = &node;
                return found;
            }
        }
    for (const auto& c : node.Children()) {
        if (c->name != head || c->IsDestroyed()) continue;
        if (rest.empty() && slash == std::string_view::npos) return c.get();
        if (GameObject* found = FindBelow(outline, *c, rest, placement)) return found;
    }
    return nullptr;
}

void WalkTemplate(const SceneOutline& outline, const GameObject* placement, const GameObject& node,
                  const std::string& path, const std::function<void(Component&, const std::string&)>& visit) {
    // Visits the placement's copy of a component where there is one and the template's own
    // otherwise, so a visitor sees the values that hold for this placement.
    for (const auto& c : node.Components()) visit(outline.AsPlaced(placement, *c), path + "." + c->TypeName());
    for (const auto& child : node.Children())
        if (!child->IsDestroyed()) WalkTemplate(outline, placement, *child, path + "/" + child->name, visit);
}

void WalkOutline(const SceneOutline& outline, const GameObject& node, const std::string& path,
                 const std::function<void(Component&, const std::string&)>& visit) {
    // The root's components are the outline's own clones and need no lookup. The template's
    // objects follow, then the children written at the placement, under paths such as
    // "Car/Body.Text".
    for (const auto& c : node.Components()) visit(*c, path + "." + c->TypeName());
    if (auto t = outline.templateOf.find(&node); t != outline.templateOf.end())
        for (const auto& child : t->second->Children())
            if (!child->IsDestroyed()) WalkTemplate(outline, &node, *child, path + "/" + child->name, visit);
    for (const auto& child : node.Children()) WalkOutline(outline, *child, path + "/" + child->name, visit);
}
} // namespace

GameObject* SceneOutline::Find(std::string_view path, const GameObject*& placement) const {
    placement = nullptr;
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& r : roots) {
        if (r->name != head || r->IsDestroyed()) continue; // the first root of the name, as Scene::Find
        // Only the first root with the name is searched, whereas below it FindBelow tries further
        // children of the same name.
        return slash == std::string_view::npos ? r.get() : FindBelow(*this, *r, path.substr(slash + 1), placement);
    }
    return nullptr;
}

// Makes a placement refer to itself: references within the copied components that lead to the
// template's root or to a copied component are turned to the copies. The template's own components
// stay unchanged, since other placements share them.
void SceneOutline::PointAtCopies(GameObject& placement) {
    GameObject& original = *templateOf.at(&placement);
    std::map<const Object*, Object*> copies{{&original, &placement}};
    // Pairs by position, which holds because BuildInstance cloned the components in this order and
    // nothing has been added to the placement since.
    for (size_t i = 0; i < original.Components().size(); ++i)
        copies[original.Components()[i].get()] = placement.Components()[i].get();
    for (auto& [key, copy] : overridden)
        if (key.first == &placement) copies[key.second] = copy.get();
    // A component below the root that refers to a copied one is copied too, as often as that adds one.
    std::vector<Component*> below;
    // Collects the components of every object below the template's root that is not destroyed; the
    // root's own are in copies already.
    std::function<void(const GameObject&)> gather = [&](const GameObject& o) {
        for (const auto& child : o.Children()) {
            if (child->IsDestroyed()) continue;
            for (const auto& c : child->Components()) below.push_back(c.get());
            gather(*child);
        }
    };
    gather(original);
    // Repeats because each copy can make another necessary. If B refers to A and A to the root,
    // and B comes first, round one copies only A, round two copies B, and round three adds nothing
    // and ends. Each component is copied at most once, so the loop is finite.
    for (bool added = true; added;) {
        added = false;
        for (Component* c : below) {
            if (copies.count(c)) continue;
            // Only asks whether the component refers to something copied; the redirecting waits
            // until the set of copies is complete.
            PlacedReferences find(copies, false);
            c->Fields(find);
            if (!find.found) continue;
            std::unique_ptr<Component>& copy = overridden[{&placement, c}];
            copy = c->Clone();
            copies[c] = copy.get();
            added = true;
        }
    }
    PlacedReferences remap(copies, true);
    // Apart from the template's root, every key is a component, so the cast is valid for the rest.
    // Only the copies are visited, never the originals.
    for (const auto& [from, to] : copies)
        if (from != &original) static_cast<Component*>(to)->Fields(remap);
}

// Answers which component stands for a template's component in this placement: its copy if there
// is one, else the shared original. A null placement means the object belongs to no template, and
// the component is returned unchanged.
Component& SceneOutline::AsPlaced(const GameObject* placement, Component& component) const {
    if (!placement) return component;
    auto it = overridden.find({placement, &component});
    return it == overridden.end() ? component : *it->second;
}

void SceneOutline::Walk(const std::function<void(Component&, const std::string&)>& visit) const {
    for (const auto& r : roots) WalkOutline(*this, *r, r->name, visit);
}

// Reads one JSON object into whatever fields visit lists, then reports the members it did not
// take. It builds no tree, so references depend on what the loader was already set to search.
void ContentLoader::LoadFields(const json& object, const std::function<void(FieldVisitor&)>& visit,
                               const std::string& path) {
    if (!object.is_object()) {
        Error(path, "expected an object {\"field\": value, ...}");
        return;
    }
    JsonFieldReader reader(*this, object, path);
    visit(reader);
    reader.ReportUnknown();
}

void ContentLoader::LoadRecord(const json& object, RecordAsset& asset) {
    if (!object.is_object()) {
        Error("", "expected an object {\"type\": ..., fields}");
        return;
    }
    // "type" belongs to the caller, so it is not reported as unknown. The asset must already exist
    // in its right type, since only its fields are read here.
    JsonFieldReader reader(*this, object, "", {"type"});
    asset.Fields(reader);
    reader.ReportUnknown();
}

// ---------------------------------------------------------------- parsed files handed over

bool ParsedContent::TakeDocument(const std::string& file, json& out) {
    auto it = documents_.find(file);
    if (it == documents_.end()) return false;
    // Moved out and erased, so each document is handed over once. A second request for the file
    // returns false, and ReadJson then reads it from disk.
    out = std::move(it->second);
    documents_.erase(it);
    return true;
}

// Works like TakeDocument for loaded assets, with null meaning that none was kept under this file
// name.
std::shared_ptr<const AssetBase> ParsedContent::TakeAsset(const std::string& file) {
    auto it = assets_.find(file);
    if (it == assets_.end()) return nullptr;
    std::shared_ptr<const AssetBase> asset = std::move(it->second);
    assets_.erase(it);
    return asset;
}

void EndParsedHandOver(Resources& resources) {
    resources.UseParsed(nullptr);
#ifdef __GLIBC__
    // glibc may hold freed memory for later use; this gives what it can back to the system. The
    // call exists only there, hence the guard.
    malloc_trim(0);
#endif
}

// ---------------------------------------------------------------- scene list, scenes, check

namespace {
// Parses a content file; reports (once) and returns null when it is absent or not JSON.
std::optional<json> ReadJson(Resources& resources, const std::string& file) {
    // A document handed over from an earlier parse is used first, without touching the disk or the
    // read count below.
    if (json kept; resources.TakeParsed(file, kept)) return kept;
    std::string why;
    const fs::path full = resources.ContentDir() / file;
    if (!FileSystem::Exists(full)) {
        resources.Report({file, "", "file not found in the content folder"});
        return std::nullopt;
    }
    ++ContentFileReads()[full.string()];
    auto text = FileSystem::ReadWholeFile(full, &why);
    if (!text) {
        resources.Report({file, "", "cannot be read: " + why});
        return std::nullopt;
    }
    json doc = ParseContentJson(*text, &why);
    if (doc.is_discarded()) {
        resources.Report({file, "", why});
        return std::nullopt;
    }
    return doc;
}
} // namespace

namespace {
// Where the text first nests deeper than kMaxNesting arrays and objects, counted without parsing;
// npos when it never does. The readers walk documents recursively: this bounds their depth.
size_t TooDeep(const std::string& text) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so the quote in \" does not end the string.
            // Brackets inside strings are text and must not count as nesting.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Returns the position of the bracket that opens one level too many; exactly
            // kMaxNesting levels are still accepted.
            if (++depth > kMaxNesting) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The depth test in the condition keeps a stray closing bracket from wrapping the
            // unsigned counter; the parser reports such text afterwards.
            --depth;
        }
    }
    return std::string::npos;
}
} // namespace

bool NestedTooDeep(const std::string& text, std::string* why) {
    const size_t at = TooDeep(text);
    if (at == std::string::npos) return false;
    if (why) {
        const size_t line = size_t(std::count(text.begin(), text.begin() + long(at), '\n')) + 1;
        *why = "nested deeper than " + std::to_string(kMaxNesting) + " levels (at line " + std::to_string(line) + ")";
    }
    return true;
}

json ParseContentJson(const std::string& text, std::string* why) {
    // Tested before parsing, and answered with the same discarded value a syntax error gives, so
    // callers need only one test.
    if (NestedTooDeep(text, why)) return json(json::value_t::discarded);
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() && why) {
        // Parse again with exceptions only to name where the text goes wrong.
        *why = "not valid JSON";
        try {
            json again = json::parse(text);
            (void)again;
        } catch (const json::exception& e) { // a parse error, or a number beyond a double's range
            std::string what = e.what();
            // The library's messages begin with an identifier in square brackets; only the text
            // after it is kept for authors.
            const size_t bracket = what.find("] ");
            if (bracket != std::string::npos) what = what.substr(bracket + 2);
            *why = "not valid JSON: " + what;
        }
    }
    return doc;
}

// Returns the names in file order, since a scene's position is its number and the first one starts
// the game. Bad and repeated entries are reported and left out; a missing or malformed file gives
// an empty list.
std::vector<std::string> LoadSceneList(Resources& resources) {
    std::vector<std::string> names;
    const std::string file = "scenes.json";
    auto doc = ReadJson(resources, file);
    if (!doc) return names;
    if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array()) {
        resources.Report({file, "", "expected {\"scenes\": [\"First\", ...]}"});
        return names;
    }
    for (auto it = doc->begin(); it != doc->end(); ++it)
        if (it.key() != "scenes") resources.Report({file, it.key(), "unknown field"});
    const json& list = (*doc)["scenes"];
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = "scenes[" + std::to_string(i) + "]";
        if (!list[i].is_string() || list[i].get<std::string>().empty()) {
            resources.Report({file, at, "expected a scene name"});
            continue;
        }
        const std::string name = list[i].get<std::string>();
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            resources.Report({file, at, "scene " + Quoted(name) + " is listed twice"});
            continue;
        }
        names.push_back(name);
    }
    if (names.empty()) resources.Report({file, "scenes", "no scene listed (scene 0 is the one the game starts on)"});
    // Moves the document away, so it must come after the last use of list, which refers into it.
    // The names are copies and stay valid.
    resources.KeepParsed(file, std::move(*doc));
    return names;
}

namespace {
// Reads the file of scene name and hands its document to read; false if it is missing or broken.
bool ReadSceneContent(Resources& resources, const std::string& name,
                      const std::function<void(ContentLoader&, const json&)>& read) {
    // The name becomes part of a file path, so a slash or ".." is refused to keep the lookup
    // within the scenes folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        resources.Report({"scenes.json", "", "not a valid scene name " + Quoted(name)});
        return false;
    }
    const std::string file = "scenes/" + name + ".json";
    auto doc = ReadJson(resources, file);
    if (!doc) return false;
    if (!doc->is_object() || !doc->contains("objects") || !(*doc)["objects"].is_array()) {
        resources.Report({file, "", "expected a scene {\"objects\": [...]}"});
        return false;
    }
    // Given the resources' own error list, so ContentLoader::Error passes each problem to Report.
    ContentLoader loader(resources, file, resources.Errors());
    read(loader, *doc);
    // Only after read has returned, because the loader's pending entries point into the document
    // while fields are resolved.
    resources.KeepParsed(file, std::move(*doc));
    return true;
}
} // namespace

// True means that the scene file was read as a scene, not that it was free of problems: errors in
// single objects or fields are found in resources.Errors(), and the rest of the scene is loaded
// all the same.
bool LoadSceneContent(Resources& resources, const std::string& name, Scene& scene) {
    return ReadSceneContent(resources, name,
                            [&](ContentLoader& loader, const json& doc) { loader.LoadScene(doc, scene); });
}

bool OutlineSceneContent(Resources& resources, const std::string& name, SceneOutline& outline) {
    return ReadSceneContent(resources, name,
                            [&](ContentLoader& loader, const json& doc) { loader.OutlineScene(doc, outline); });
}

namespace {
std::vector<ContentCheck>& ContentChecks() {
    // Built on first use, so a check can be added during static initialisation in any other source
    // file, whatever the order.
    static std::vector<ContentCheck> checks;
    return checks;
}

void RunContentChecks(Component& component, const std::string& file, const std::string& path,
                      std::vector<ContentError>& errors) {
    // A check gets the type and a function that visits the fields, not the component's class,
    // which lets the same check serve components and record assets.
    for (const auto& check : ContentChecks())
        check(
            typeid(component), [&component](FieldVisitor& v) { component.Fields(v); }, file, path, errors);
}

// Covers a whole template tree by recursion; components in scenes come through SceneOutline::Walk,
// which supplies their paths itself.
void RunContentChecks(const GameObject& root, const std::string& file, std::vector<ContentError>& errors) {
    for (const auto& c : root.Components()) RunContentChecks(*c, file, root.Path() + "." + c->TypeName(), errors);
    for (const auto& child : root.Children()) RunContentChecks(*child, file, errors);
}
} // namespace

void AddContentCheck(ContentCheck check) { ContentChecks().push_back(std::move(check)); }

namespace {
// Rules differ from checks in what they see: a rule runs once, at the end of CheckContent, with
// the components of all scenes and templates gathered.
std::vector<ContentRule>& ContentRules() {
    static std::vector<ContentRule> rules;
    return rules;
}
} // namespace

void AddContentRule(ContentRule rule) { ContentRules().push_back(std::move(rule)); }

const GameObject* CheckedContent::Template(const std::string& name) const {
    const fs::path file = resources_.ContentDir() / "templates" / (name + ".json");
    // The file is looked for first, so a name without a template gives null and LoadTemplate is
    // never asked for it.
    return FileSystem::Exists(file) ? resources_.LoadTemplate(name) : nullptr;
}

void CheckedContent::Add(const GameObject& root, const std::string& file) {
    // Keeps plain pointers to the components, so the tree they belong to must live as long as this
    // content is used.
    for (const auto& c : root.Components()) placed_.push_back({c.get(), file, root.Path() + "." + c->TypeName()});
    for (const auto& child : root.Children()) Add(*child, file);
}

std::vector<ContentError> CheckContent(const fs::path& dir, ParsedContent* keep) {
    Resources resources(dir);
    // The caller gets the problems as a list, so they are not logged as well.
    resources.SetQuiet(true);
    resources.KeepParsedIn(keep);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        resources.Report({dir.string(), "", "not a content folder"});
        return resources.Errors();
    }
    const std::vector<std::string> scenes = LoadSceneList(resources);
    std::vector<ContentError> checked; // problems of the added checks, after the loading problems
    CheckedContent content(scenes, resources);
    std::vector<std::unique_ptr<SceneOutline>> outlines; // kept for the rules across files
    for (size_t i = 0; i < scenes.size(); ++i) {
        const std::string file = "scenes/" + scenes[i] + ".json";
        if (!fs::exists(dir / file, ec)) {
            resources.Report({"scenes.json", "scenes[" + std::to_string(i) + "]", "no scene file " + file});
            continue;
        }
        auto outline = std::make_unique<SceneOutline>();
        // The reason is already in resources.Errors(); an outline that could not be read is left
        // out of the checks and rules.
        if (!OutlineSceneContent(resources, scenes[i], *outline)) continue;
        outline->Walk([&](Component& component, const std::string& path) {
            RunContentChecks(component, file, path, checked);
            content.Add(component, file, path);
        });
        // Moving the unique_ptr leaves the outline at its address, so the component pointers
        // content has just stored remain valid until the rules have run.
        outlines.push_back(std::move(outline));
    }
    // Every file of each kind, sorted so the report reads the same on every machine.
    auto each = [&](const char* folder, const char* extension, auto&& load) {
        std::vector<std::string> names;
        // With the error code passed, a folder that does not exist yields no entries instead of an
        // exception, so content without, say, sounds is fine.
        for (const auto& entry : fs::directory_iterator(dir / folder, ec))
            if (entry.is_regular_file() && entry.path().extension() == extension)
                names.push_back(entry.path().stem().string());
        std::sort(names.begin(), names.end());
        for (const auto& n : names) load(n);
    };
    each("templates", ".json", [&](const std::string& n) {
        GameObject* root = resources.LoadTemplate(n);
        if (!root) return;
        RunContentChecks(*root, "templates/" + n + ".json", checked);
        content.Add(*root, "templates/" + n + ".json");
    });
    each("assets", ".json", [&](const std::string& n) {
        auto asset = resources.LoadAsset(n);
        if (!asset) return;
        RecordAsset& record = *asset;
        for (const auto& check : ContentChecks())
            check(
                typeid(record), [&record](FieldVisitor& v) { record.Fields(v); }, "assets/" + n + ".json", "", checked);
    });
    // Pictures, sounds and models are loaded only for the problems this brings to light; the
    // results are not used. It also covers files that no scene or template refers to.
    each("pictures", ".png", [&](const std::string& n) { resources.LoadPicture(n); });
    each("sounds", ".wav", [&](const std::string& n) { resources.LoadClip(n); });
    each("models", ".glb", [&](const std::string& n) { resources.LoadModel(n); });
    // Runs last, when every scene and template has been added, so a rule can compare across files.
    for (const auto& rule : ContentRules()) rule(content, checked);
    // Loading problems come first and those of checks and rules after them, copied out because
    // resources ends with this function.
    std::vector<ContentError> errors = resources.Errors();
    errors.insert(errors.end(), checked.begin(), checked.end());
    return errors;
}

} // namespace Platform
