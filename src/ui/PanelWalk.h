// The walk over a panel record's fields by kind: for each record type a table of its reference fields
// (offset in the record and exact target type), built once from the record's Fields() list, so a field
// added to a record later is covered without touching the panel operations.
// Only direct reference fields are listed: nested records, lists, colours and sprites are never taken.
// Used by the panel records' ActivateAll and DisableAll.
#pragma once
#include "platform/Fields.h"
#include "platform/GameObject.h"

#include <cstddef>
#include <typeindex>
#include <vector>

namespace Korvane::Velotrix::PanelWalk {

struct Slot {
    std::ptrdiff_t offset;       // of the Ref inside the record
    std::type_index targetType;  // exact kind: Image is not RawImage, InputField is not Text
};

std::vector<Slot> CollectSlots(const void* record, Platform::RecordAccess& access);

template <class R> const std::vector<Slot>& Table() {
    static const std::vector<Slot> table = [] {
        R probe{};
        Platform::RecordAccessT<R> access(probe);
        return CollectSlots(&probe, access);
    }();
    return table;
}

// The widget's object of a reference (the object itself for a plain-object reference); null if absent.
Platform::GameObject* ObjectOf(const Platform::RefBase& ref);

// Hides a widget: its object becomes inactive, its ancestors are left alone.
void Hide(const Platform::RefBase& ref);
// Shows a widget with its whole parent chain.
void Show(const Platform::RefBase& ref);
// Shows a widget's object only, leaving its parents as they are.
void ShowSelf(const Platform::RefBase& ref);

// Calls fn for every present reference of kind K in the record, in declaration order.
template <class K, class R, class Fn> void ForEachOfKind(R& record, Fn&& fn) {
    const std::type_index kind(typeid(K));
    for (const Slot& s : Table<R>()) {
        if (s.targetType != kind) continue;
        auto* ref = reinterpret_cast<Platform::RefBase*>(reinterpret_cast<char*>(&record) + s.offset);
        if (ref->IsSet()) fn(*ref);
    }
}

template <class... Kinds, class R> void HideKinds(R& record) {
    (ForEachOfKind<Kinds>(record, [](Platform::RefBase& r) { Hide(r); }), ...);
}
template <class... Kinds, class R> void ShowKinds(R& record) {
    (ForEachOfKind<Kinds>(record, [](Platform::RefBase& r) { Show(r); }), ...);
}

} // namespace Korvane::Velotrix::PanelWalk
