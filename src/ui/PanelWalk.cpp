/*
 * Records where a panel record's references lie, and shows or hides the widget behind a single
 * one. The header's templates build the table once for each record type from a probe, then add the
 * offsets to a real record's address to reach the same references there.
 */
#include "ui/PanelWalk.h"

#include "ui/UIHelper.h"

namespace Korvane::Velotrix::PanelWalk {

namespace {
class SlotCollector final : public Platform::FieldVisitor {
public:
    SlotCollector(const void* base, std::vector<Slot>& out) : base_(static_cast<const char*>(base)), out_(out) {}
    void Reference(std::string_view, Platform::RefBase& ref) override {
        // The distance in bytes from the record's start, so base_ must be the very record that
        // access visits. Slots keep the visiting order, which ForEachOfKind then follows.
        out_.push_back({reinterpret_cast<const char*>(&ref) - base_, ref.TargetType()});
    }

private:
    const char* base_;
    std::vector<Slot>& out_;
};
} // namespace

std::vector<Slot> CollectSlots(const void* record, Platform::RecordAccess& access) {
    std::vector<Slot> slots;
    SlotCollector collector(record, slots);
    access.VisitFields(collector);
    return slots;
}

Platform::GameObject* ObjectOf(const Platform::RefBase& ref) {
    Platform::Object* target = ref.GetObject();
    if (!target) return nullptr;
    if (auto* object = dynamic_cast<Platform::GameObject*>(target)) return object;
    if (auto* component = dynamic_cast<Platform::Component*>(target)) return &component->gameObject();
    return nullptr;
}

void Hide(const Platform::RefBase& ref) {
    if (auto* object = ObjectOf(ref)) object->SetActive(false);
}

void Show(const Platform::RefBase& ref) { UIHelper::EnableAllParents(ObjectOf(ref)); }

void ShowSelf(const Platform::RefBase& ref) {
    if (auto* object = ObjectOf(ref)) object->SetActive(true);
}

} // namespace Korvane::Velotrix::PanelWalk
