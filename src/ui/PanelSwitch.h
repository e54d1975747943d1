// Showing and hiding a panel record's widgets, through the record's Fields() list only.
// A panel's ActivateAll and DisableAll are a short list of steps; each step takes fields by declared
// kind (a walk: every direct reference of exactly that kind, in declaration order) or by path. With
// no steps, every direct reference the record declares is taken, so a new panel needs only Fields().
// Includes the engine's field and object headers; called by the panel records and UIHelper.
#pragma once
#include "platform/Fields.h"
#include "platform/GameObject.h"

#include <functional>
#include <initializer_list>
#include <string_view>
#include <typeindex>

namespace Korvane::Velotrix::PanelSwitch {

// Hide: the widget's object becomes inactive, its ancestors are left alone.
// Show: the widget's object with its whole parent chain (a step may ask for the object only).
enum class Act { Hide, Show };

struct Step {
    std::type_index kind = typeid(void); // a walk over this kind; typeid(void) with a path
    // "mainObject"; "fullscreenMode.button" inside a nested record; "graphicsButtons[].button" for
    // each entry of a list; "scrollRect.content" through a component reference into its fields.
    std::string_view path;
    bool selfOnly = false; // Show sets the object itself active, not its parents
};
using Steps = std::initializer_list<Step>;

template <class K> Step Kind() { return {typeid(K), {}, false}; }
inline Step Path(std::string_view path) { return {typeid(void), path, false}; }
inline Step SelfOnly(std::string_view path) { return {typeid(void), path, true}; }

// Calls fn for every present reference the step takes, in declaration order.
void ForEach(Platform::RecordAccess& record, const Step& step, const std::function<void(Platform::RefBase&)>& fn);

// Runs the steps in order; with no steps, every direct reference field of the record.
void Apply(Platform::RecordAccess& record, Act act, Steps steps = {});
template <class R> void Apply(R& record, Act act, Steps steps = {}) {
    Platform::RecordAccessT<R> access(record);
    Apply(static_cast<Platform::RecordAccess&>(access), act, steps);
}

// The widget's object of a reference (the object itself for a plain-object reference); null if absent.
Platform::GameObject* ObjectOf(const Platform::RefBase& ref);

} // namespace Korvane::Velotrix::PanelSwitch
