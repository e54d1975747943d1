/*
 * Keeps a click total in a label: Awake writes the starting count, then adds a button listener
 * that raises the count and rewrites the label if there is one.
 */
#include "ClickCounter.h"

#include "platform/Fields.h"

namespace TestSupport {

using Platform::Field;
using Platform::FieldVisitor;

void ClickCounter::Fields(FieldVisitor& v) {
    Field(v, "button", button);
    Field(v, "label", label);
    Field(v, "prefix", prefix);
    Field(v, "clicks", clicks);
}

void ClickCounter::Awake() {
    if (label) label->text = prefix + std::to_string(clicks);
    if (!button) return;
    button->onClick.AddListener([this] {
        ++clicks;
        if (label) label->text = prefix + std::to_string(clicks);
    });
}

} // namespace TestSupport
