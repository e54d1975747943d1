/*
 * Keeps a Text naming the key for the device used last. Each frame Update compares what the last
 * wording was made from with the present values, and calls Shown only if something differs. Shown
 * picks the name, then puts its label into the format.
 */
#include "ui/KeyHint.h"

#include "platform/Engine.h"
#include "platform/Widgets.h"

namespace Korvane::Velotrix {

void KeyHint::Fields(Platform::FieldVisitor& v) {
    Platform::Field(v, "action", action);
    Platform::Field(v, "key", key);
    Platform::Field(v, "padKey", padKey);
    Platform::Field(v, "format", format);
}

std::string KeyHint::Shown() const {
    const Platform::Input& input = Platform::Engine::Get().input();
    const bool pad = input.PadUsedLast();
    std::string name = pad ? padKey : key;
    Platform::Action a;
    if (!action.empty() && Platform::ParseAction(action, &a)) {
        // A known action overrides the fixed keys even when nothing is bound for this device,
        // which leaves the name empty. An action that doesn't parse keeps the fixed key.
        name.clear();
        for (const std::string& k : input.bindings.KeysOf(a))
            if (Platform::Bindings::IsPadKey(k) == pad) {
                name = k;
                break;
            }
    }
    if (name.empty()) return {};
    std::string out = format;
    const std::string label = Platform::KeyLabel(name);
    // The search resumes behind the inserted label, so a label containing "{key}" can't loop
    // forever.
    for (size_t at = out.find("{key}"); at != std::string::npos; at = out.find("{key}", at + label.size()))
        out.replace(at, 5, label);
    return out;
}

void KeyHint::Update() {
    Platform::Text* label = label_.Get();
    if (!label || &label->gameObject() != &gameObject()) {
        label = gameObject().GetComponent<Platform::Text>();
        label_ = label;
    }
    if (!label) return;
    const Platform::Input& input = Platform::Engine::Get().input();
    Named& n = named_;
    if (!n.known || n.bindings != input.bindings.Revision() || n.pad != input.PadUsedLast() || n.action != action ||
        n.key != key || n.padKey != padKey || n.format != format) {
        n = {true, input.bindings.Revision(), input.PadUsedLast(), action, key, padKey, format, Shown()};
    }
    // Compared with the widget itself, so a text changed elsewhere is put back.
    if (label->text != n.shown) label->text = n.shown;
}

} // namespace Korvane::Velotrix
