/*
 * Finds widget references by visiting a record's fields, then shows or hides the objects behind
 * them. Apply hands each step to ForEach, which sends a KindWalk over the record if the step has
 * no path and a PathWalk otherwise. A PathWalk deals with one segment and starts another walk for
 * the rest. The walks hold views of the path and a reference to the callback, so both must outlive
 * them.
 */
#include "ui/PanelSwitch.h"

#include "ui/UIHelper.h"

#include <cassert>

namespace Korvane::Velotrix::PanelSwitch {

namespace {
using Fn = std::function<void(Platform::RefBase&)>;

// Every direct, present reference of exactly one kind (or of any kind for typeid(void)).
class KindWalk final : public Platform::FieldVisitor {
public:
    KindWalk(std::type_index kind, const Fn& fn) : kind_(kind), fn_(fn) {}
    void Reference(std::string_view, Platform::RefBase& ref) override {
        // Kinds are compared for equality, so a reference to a derived type is not taken for its
        // base.
        if ((kind_ == typeid(void) || ref.TargetType() == kind_) && ref.IsSet()) fn_(ref);
    }

private:
    std::type_index kind_;
    const Fn& fn_;
};

// The references at a dotted path; a segment ending in "[]" takes every entry of a list.
class PathWalk final : public Platform::FieldVisitor {
public:
    // "graphicsButtons[].button" gives head_ "graphicsButtons", rest_ "button" and eachEntry_
    // true. Without a dot rest_ stays empty, which marks the last segment.
    PathWalk(std::string_view path, const Fn& fn) : fn_(fn) {
        const size_t dot = path.find('.');
        head_ = path.substr(0, dot);
        rest_ = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
        eachEntry_ = head_.ends_with("[]");
        if (eachEntry_) head_.remove_suffix(2);
    }
    // True once a field of the path's first name was visited (present or not).
    bool FoundField() const { return found_; }

    void Reference(std::string_view name, Platform::RefBase& ref) override {
        if (!Matches(name)) return;
        // Set before the presence check, so an absent widget still counts as a declared field and
        // doesn't trip the assert in ForEach.
        found_ = true;
        if (!ref.IsSet()) return;
        if (rest_.empty()) return fn_(ref);
        // Only a component has fields to go on into; a longer path through a plain object
        // reference takes nothing.
        if (auto* component = dynamic_cast<Platform::Component*>(ref.GetObject())) {
            PathWalk inner(rest_, fn_);
            component->Fields(inner);
        }
    }
    void Record(std::string_view name, Platform::RecordAccess& record) override {
        if (!Matches(name)) return;
        found_ = true;
        // A path ending at a record takes nothing, since fn needs a reference.
        if (rest_.empty()) return;
        PathWalk inner(rest_, fn_);
        record.VisitFields(inner);
    }
    void List(std::string_view name, Platform::ListAccess& list) override;

private:
    // A segment with "[]" matches lists only, and one without it never matches a list.
    bool Matches(std::string_view name) const { return !eachEntry_ && name == head_; }

    std::string_view head_, rest_;
    bool eachEntry_ = false;
    bool found_ = false;
    const Fn& fn_;
};

// One list entry, visited as a field named "[i]": the entry itself, or the rest of the path inside it.
class EntryWalk final : public Platform::FieldVisitor {
public:
    EntryWalk(std::string_view rest, const Fn& fn) : rest_(rest), fn_(fn) {}
    void Reference(std::string_view, Platform::RefBase& ref) override {
        // Entry names are not compared, as every entry is wanted. A reference entry counts only
        // when the path ends here; with more path left, the entry must be a record.
        if (rest_.empty() && ref.IsSet()) fn_(ref);
    }
    void Record(std::string_view, Platform::RecordAccess& record) override {
        if (rest_.empty()) return;
        PathWalk inner(rest_, fn_);
        record.VisitFields(inner);
    }

private:
    std::string_view rest_;
    const Fn& fn_;
};

// Defined down here because it needs the complete EntryWalk, which itself uses PathWalk.
void PathWalk::List(std::string_view name, Platform::ListAccess& list) {
    if (!eachEntry_ || name != head_) return;
    found_ = true;
    EntryWalk entry(rest_, fn_);
    for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, entry);
}
} // namespace

void ForEach(Platform::RecordAccess& record, const Step& step, const Fn& fn) {
    if (step.path.empty()) {
        KindWalk walk(step.kind, fn);
        record.VisitFields(walk);
    } else {
        PathWalk walk(step.path, fn);
        record.VisitFields(walk);
        assert(walk.FoundField() && "a panel step names a field its record's Fields() does not list");
    }
}

void Apply(Platform::RecordAccess& record, Act act, Steps steps) {
    auto run = [&](const Step& step) {
        ForEach(record, step, [&](Platform::RefBase& ref) {
            Platform::GameObject* object = ObjectOf(ref);
            if (!object) return;
            if (act == Act::Hide)
                object->SetActive(false);
            else if (step.selfOnly)
                object->SetActive(true);
            else
                UIHelper::EnableAllParents(object);
        });
    };
    // A default Step has no path and the kind typeid(void), so the KindWalk takes every direct
    // reference.
    if (steps.size() == 0) return run(Step{});
    for (const Step& step : steps) run(step);
}

// A component leads to the object it sits on; any other kind of target gives null, which Apply
// skips.
Platform::GameObject* ObjectOf(const Platform::RefBase& ref) {
    Platform::Object* target = ref.GetObject();
    if (!target) return nullptr;
    if (auto* object = dynamic_cast<Platform::GameObject*>(target)) return object;
    if (auto* component = dynamic_cast<Platform::Component*>(target)) return &component->gameObject();
    return nullptr;
}

} // namespace Korvane::Velotrix::PanelSwitch
